/*
 * Converts between twips and pixels using the logical vertical DPI of the widget's screen. It
 * falls back to the primary screen, then to 96 dpi; results are rounded to whole units.
 */
#include "widgets/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qav {

double twipsPerPixel(const QWidget *w)
{
    const QScreen *screen = w ? w->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dpi this gives 15, so 300 twips become 20 px. A zero or negative DPI also counts as
    // 96.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int twipsToPx(double twips, const QWidget *w)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel(w)));
}

int pxToTwips(int px, const QWidget *w)
{
    return static_cast<int>(std::lround(px * twipsPerPixel(w)));
}

QRect twipsRect(double left, double top, double width, double height, const QWidget *w)
{
    return QRect(twipsToPx(left, w), twipsToPx(top, w), twipsToPx(width, w), twipsToPx(height, w));
}

} // namespace qav
