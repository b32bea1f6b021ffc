#pragma once

// What the two files of the control centre's window share: the window itself in
// frmbrowser.cpp, the building of its tab pages in frmbrowserpages.cpp.

#include <QFont>
#include <QString>

namespace qav::browserparts {

inline QFont designFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace qav::browserparts
