#pragma once

#include <QIcon>

namespace qav {

// The pictures of the suite's toolbars, by their number 1..27 (drawn, so they scale and
// need no files): 1 report, 2 small pictures, 3 large pictures, 4 list, 5 font, 6 background
// colour, 7 open a collection, 8 standard collection, 9 copy, 10 control centre,
// 14 calendar, 15 symbols, 16 collector, 17 export, 18 search, 19 add a collection, 20 save
// under a new name, 21 save, 22 new collection, 23 start the output, 24..27 sort by day and
// month up and down, by age up and down.
QIcon toolbarPicture(int number);

// A picture of the suite's resources (":/qav/..."), with its twice-as-large variant
// (NAME@2x.png) beside it whatever the screen the program started on, so a window moved to
// a screen at 150 % or 200 % still gets it sharp. Show it through QIcon::pixmap.
QIcon suitePicture(const QString &resource);

} // namespace qav
