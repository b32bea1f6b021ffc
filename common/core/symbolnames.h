#pragma once

#include <QString>

namespace qav {

// What an entry's symbol (1..56) stands for, as a screen reader says it: the meaning the
// picture is drawn for ("Geburtstag" for the cake), else what it shows. A number out of
// range is the default symbol 56.
QString symbolMeaning(int symbol);

} // namespace qav
