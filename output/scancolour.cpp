// The summary line's colour, apart from the rest of the scan: the scan itself links to Qt
// Core only, so qavimor runs it without the graphics libraries.
#include "scan.h"

namespace qav {

QColor summaryColour(int shown, int days)
{
    if (shown <= 0)
        return QColor(0xFF, 0xFF, 0x80); // light yellow
    if (days == 0)
        return QColor(Qt::white);
    return QColor(0x80, 0xFF, 0x80); // light green
}

} // namespace qav
