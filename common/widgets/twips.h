#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qav {

// Stored positions and sizes are twips (1/1440 inch): 1 px = 1440 / logical DPI twips,
// 15 twips at 96 dpi.
double twipsPerPixel(const QWidget *onScreenOf = nullptr);
int twipsToPx(double twips, const QWidget *onScreenOf = nullptr);
int pxToTwips(int px, const QWidget *onScreenOf = nullptr);
QRect twipsRect(double left, double top, double width, double height, const QWidget *onScreenOf = nullptr);
// A point size from twips-based designs (e.g. 8.25 pt) is kept as points; no conversion.

} // namespace qav
