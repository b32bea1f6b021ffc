#pragma once

// What every printed form of the suite shares: the room kept at the paper's edge, the
// page number line, cutting a text to a width, and the symbol pictures on paper.

#include <QFont>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace qav::print {

// Dimmed rows: printed grey, as the list shows them, or left out.
enum class DimmedRows { AsShown, LeftOut };

// At least this much paper is kept free at each edge, whatever the printer allows: text
// printed up to the edge of what a printer reaches is cut off by the next one.
inline constexpr double kMinimumMarginMm = 10.0;
// Raises each of the device's margins that is smaller to kMinimumMarginMm (before painting).
void ensureMargins(QPagedPaintDevice &device);

// "Seite 1 von 3".
QString pageNumberText(int page, int pages);

// One line of `text` (line breaks become blanks) cut with "…" to `width` in `font` on `device`.
QString fittedText(const QString &text, const QFont &font, QPagedPaintDevice *device, double width);

// The grey of dimmed rows on paper.
QColor dimmedColour();

// Paints the picture of symbol 1..56 into `target` (a square), greyed for a dimmed row.
void paintSymbol(QPainter &painter, const QRectF &target, int symbol, bool dimmed);

// The font scaled by `factor` (point size), optionally bold.
QFont scaledFont(const QFont &font, double factor, bool bold = false);

} // namespace qav::print
