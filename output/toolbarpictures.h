#pragma once

#include <QIcon>

namespace qav {

// The pictures of the output's toolbars, by their number 1..16 (drawn, so they scale and
// need no files): 1 report, 2 small pictures, 3 large pictures, 4 list, 5 font, 6 background
// colour, 7 open a collection, 8 standard collection, 9 copy, 10 control centre,
// 14 calendar, 15 symbols, 16 collector.
QIcon toolbarPicture(int number);

} // namespace qav
