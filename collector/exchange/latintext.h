#pragma once

#include <QString>

namespace qav {

// A text as a collection file (Windows-1252) can hold it. Every character the code page
// holds stays as it is (ó, ö, é); each run of other characters is written in Latin letters
// as one piece by ICU's "Any-Latin; Latin-ASCII" transform, so rules that depend on the
// neighbouring letters apply (Greek "ου" -> "ou") and syllables keep their blanks
// (张伟 -> "Zhang Wei"). Where the run's script has no case, each word then starts with a
// capital letter; the transform's signs for ʿayn and hamza become an apostrophe; whatever has
// no Latin form (an emoji) is left out. Decomposed accents are composed first, so "e" with a
// combining acute stays "é". `changed` tells whether a character was rewritten or left out.
QString LatinText(const QString &text, bool *changed = nullptr);

// The Latin form of one character on its own that the code page does not hold (Ł -> L,
// 李 -> li), as the entry editor suggests it; empty when it has none.
QString LatinForm(char32_t c);

} // namespace qav
