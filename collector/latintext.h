#pragma once

#include <QString>

namespace qav {

// A text as a collection file (Windows-1252) can hold it. Every character the code page
// holds stays as it is (ó, ö, é); each other character is written on its own in Latin
// letters by ICU's "Any-Latin; Latin-ASCII" transform (Ł -> L, 李 -> li); a character
// without a Latin form (an emoji) is left out. Decomposed accents are composed first,
// so "e" with a combining acute stays "é". `changed` tells whether a character was
// rewritten or left out.
QString LatinText(const QString &text, bool *changed = nullptr);

// The Latin form of one character that the code page does not hold: what LatinText()
// writes for it; empty when it has none.
QString LatinForm(char32_t c);

} // namespace qav
