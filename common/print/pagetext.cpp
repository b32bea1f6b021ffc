/*
 * Shared helpers for printed pages: raising a paged device's margins to a floor, the page number
 * line, flattening and eliding a text to a width, painting symbol pictures, and scaling a font.
 * Only paintSymbol keeps state between calls, a picture cache filled on first use.
 */
#include "print/pagetext.h"

#include "core/collectionfile.h"
#include "widgets/toolbarpictures.h"

#include <QColor>
#include <QFontMetricsF>
#include <QIcon>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace qav::print {

void ensureMargins(QPagedPaintDevice &device)
{
    // Read and set in millimetres so they compare directly with kMinimumMarginMm; margins 5, 12,
    // 5, 12 become 10, 12, 10, 12.
    const QMarginsF m = device.pageLayout().margins(QPageLayout::Millimeter);
    const QMarginsF wanted(std::max(m.left(), kMinimumMarginMm), std::max(m.top(), kMinimumMarginMm),
                           std::max(m.right(), kMinimumMarginMm), std::max(m.bottom(), kMinimumMarginMm));
    // The device is only changed when some margin actually rose.
    if (wanted != m)
        device.setPageMargins(wanted, QPageLayout::Millimeter);
}

QString pageNumberText(int page, int pages)
{
    return QStringLiteral("Seite %1 von %2").arg(page).arg(pages);
}

QString fittedText(const QString &text, const QFont &font, QPagedPaintDevice *device, double width)
{
    QString line = text;
    // Breaks and tabs become blanks first, so the measured width is the width of the single line
    // painted.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QFontMetricsF metrics(font, device);
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    return metrics.elidedText(line, Qt::ElideRight, std::max(0.0, width));
}

QColor dimmedColour()
{
    return QColor(0x80, 0x80, 0x80);
}

void paintSymbol(QPainter &painter, const QRectF &target, int symbol, bool dimmed)
{
    // Program-wide cache, one pixmap per symbol and look: dimmed pictures sit kSymbolCount + 1
    // slots after the normal ones; slot 0 of each half stays empty, as s is at least 1.
    static std::array<QPixmap, 2 * (kSymbolCount + 1)> pictures;
    // A number outside 1..kSymbolCount, such as 0 or 99, paints picture kSymbolCount.
    const int s = symbol >= 1 && symbol <= kSymbolCount ? symbol : kSymbolCount;
    QPixmap &picture = pictures[size_t(s + (dimmed ? kSymbolCount + 1 : 0))];
    if (picture.isNull()) {
        const QIcon icon = suitePicture(QStringLiteral(":/qav/symbols/%1.png").arg(s, 2, 10, QLatin1Char('0')));
        picture = icon.pixmap(QSize(64, 64), dimmed ? QIcon::Disabled : QIcon::Normal);
    }
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

QFont scaledFont(const QFont &font, double factor, bool bold)
{
    QFont f = font;
    // A pixel-sized font has no point size (pointSizeF is -1), so 10 points is the base then.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    f.setPointSizeF(size * factor);
    if (bold)
        f.setBold(true);
    return f;
}

} // namespace qav::print
