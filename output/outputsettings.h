#pragma once

// The values the output window reads at load and writes at close, as plain data.

#include "core/settings.h"
#include "scan.h"

#include <QDate>
#include <QFont>
#include <QMap>
#include <QString>

namespace qav {

// The setting that holds the width of a column.
const Setting &widthSetting(Column column);

struct OutputSettings {
    bool playSound = false;
    QString sound0;
    int startState = 0; // "Startqav": 0 normal, 1 minimised, 2 maximised, anything else: as last closed
    QString standardCollection;
    ScanSettings scan; // column switches and symbols; the date format is read by each scan
    int previewDays = 7;
    bool lookBack = true;     // "versaeumte pruefen" is exactly "1"
    bool lookBackOff = false; // "versaeumte pruefen" equals false
    QDate lastcall;
    double widthTwips = 8100;
    double heightTwips = 5895;
    int windowState = 1;
    qint64 background = 16777215;
    QString fontName = QStringLiteral("Courier New");
    double fontSize = 8;
    bool bold = false;
    bool italic = false;
    qint64 fontColour = 0;
    QMap<Column, double> widthsTwips;
    // Columns whose width was never stored: they fit their contents instead of taking the
    // tiny default widths (100, 200, 300 twips), which would leave a first list unreadable.
    QList<Column> unsizedColumns;

    // Reads every value with its default; `today` stands in for a missing "Lastcall".
    static OutputSettings load(const QDate &today);
    QFont font() const;
};

// The values written at close.
struct WindowValues {
    int leftTwips = 0, topTwips = 0, widthTwips = 0, heightTwips = 0;
    int windowState = 0;
    qint64 background = 16777215;
    qint64 fontColour = 0;
    QFont font;
    QList<QPair<Column, int>> widthsTwips; // the columns that exist
    QDate today;
};
// One write of all values; false when they could not be saved (nothing was changed then).
bool SaveWindowSettings(const WindowValues &values);

} // namespace qav
