#pragma once

// The rules of the control centre's two number fields. The fields take any text while the
// user types; these rules say what a text counts as and what it becomes when the field is
// left.

#include <QString>

namespace qav {

// The number a text stands for: the longest leading part that forms a decimal number
// (blanks anywhere are skipped; an optional sign, digits, an optional point with further
// digits). Reading stops at the first other character; a text without such a part is 0.
// "12abc" is 12, "abc" is 0, "2,5" is 2, " - 3" is -3.
double numericValue(const QString &text);

// The preview days field (`txtBasis`) when it is left: empty becomes "0", above 28 becomes
// "28", below -28 becomes "-28"; any other text stays as typed.
QString previewDaysOnLeave(const QString &text);

// The field of the most collections of the multiple control (`txtAnzahlS`) when it is left:
// empty becomes "0", above 25 becomes "25", below 0 becomes "0"; any other text stays.
QString collectionCountOnLeave(const QString &text);

// The preview days as stored: the whole part of the field's number, kept within -28..28.
// The readers take only a whole number in that range, and a field that was never left (the
// window closed while it had the focus) has had no check.
int previewDaysToStore(const QString &text);

} // namespace qav
