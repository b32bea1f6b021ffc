#pragma once

// What each of the 56 entry symbols stands for, as a screen reader says it.

#include <QString>

namespace qav {

// The symbol's meaning where its picture has one ("Geburtstag" for the cake, "Hochzeit"
// for the rings), else what the picture shows ("Anker"). Any number outside 1..56 is 56,
// "Sonstiges", as the readers of a collection take it.
QString symbolName(int symbol);
// What the picture shows ("Geburtstagstorte").
QString symbolPictureName(int symbol);
// "Symbol 3: Geburtstagstorte", or "Symbol 13" where the picture is the name itself.
QString symbolDescription(int symbol);

} // namespace qav
