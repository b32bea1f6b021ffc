#pragma once

// The collector window's values in the settings store, as plain data: what the window
// reads when it loads and writes when it closes.

#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace qav {

// The smallest window, in twips: anything smaller snaps back to it.
inline constexpr int kCollectorMinWidthTwips = 7995;
inline constexpr int kCollectorMinHeightTwips = 5505;
// A stored column width of 0 or less, and a column narrower than 1 twip at saving, becomes this.
inline constexpr double kCollectorNarrowColumnTwips = 500;

// A number as the collector stores it: decimal text, a decimal comma read as a point
// ("2461,606"); nothing when the text is no number.
std::optional<double> collectorNumber(const QString &text);

// What the window applies at load. A value that cannot be used is empty, so the window
// keeps its design value for it.
struct CollectorSettings {
    std::optional<double> topTwips;
    std::optional<double> leftTwips;
    std::optional<double> widthTwips;
    std::optional<double> heightTwips;
    std::optional<qint64> background;
    QString fontName;
    std::optional<double> fontSize;
    bool bold = false;
    bool italic = false;
    std::optional<qint64> fontColour;
    std::array<std::optional<double>, 4> columnTwips; // 0 or less already made 500
    QString standardPath;
    bool playSound = false; // "sound" is exactly "1"
    QString sound0;

    // Reads every value with its default; the defaults of columns 3 and 4 are worked out
    // from the list's width.
    static CollectorSettings load(double listWidthTwips);
    // The font of the list from the stored name, size, bold and italic, on top of `base`.
    QFont font(const QFont &base) const;
};

// Where the window goes for a stored top (or left): below 0 gives 0; beyond the screen's
// height (width) gives the screen's height less the window's (its size before the stored
// size is applied). Everything in one unit.
double clampedPlace(double stored, double screenExtent, double windowExtent);

// The values written when the window closes.
struct CollectorWindowValues {
    int leftTwips = 0;
    int topTwips = 0;
    int widthTwips = 0;
    int heightTwips = 0;
    qint64 background = 16777215;
    qint64 fontColour = 0;
    QFont font;
    std::array<double, 4> columnTwips{};
};
// The "Sammler" keys in one write; false when they could not be saved (nothing changed then).
bool SaveCollectorSettings(const CollectorWindowValues &values);

} // namespace qav
