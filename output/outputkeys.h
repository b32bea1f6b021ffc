/*
 * Holds the key summary that the output window's F1 help box shows, kept as one compile-time
 * string constant.
 */
#pragma once

// F1 in the output window: its keys, as a short box.

namespace qav {

// Adjacent literals join into one string: each \n ends a line of the box, and the four leading
// blanks continue the calendar line. The umlauts are UTF-8 bytes, so the window decodes the text
// with QString::fromUtf8, and inline constexpr gives every includer the same one definition.
inline constexpr auto kOutputKeys = "Alt+D: Menü \"Datei\", Alt+B: \"Bearbeiten\", Alt+A: \"Ansicht\"\n"
                                    "Strg+S: Standardsammlung, Strg+A: andere Sammlung\n"
                                    "Strg+C: Liste kopieren, Strg+P: Liste drucken\n"
                                    "F2: Basisdatum ändern (Kalender)\n"
                                    "F3: Schrift und -farbe, Strg+F3: Hintergrundfarbe\n"
                                    "F4: Sammler, Strg+F4: Zentrale\n"
                                    "F5: neu einlesen (Refresh)\n"
                                    "Alt+A, Y: Symbole anzeigen, Alt+A, O: nach einer Spalte sortieren\n"
                                    "Tab / Umschalt+Tab: Vorschautage, Knöpfe der Werkzeugleisten, Liste\n"
                                    "Eingabe oder Leertaste: den Knopf drücken, der den Fokus hat\n"
                                    "Pfeil auf / ab: Vorschautage ändern, in der Liste Eintrag wählen\n"
                                    "Im Kalender: Pfeiltasten Tag, Bild auf / ab Monat, Strg+Bild auf / ab Jahr,\n"
                                    "    Pos1 / Ende Anfang / Ende des Monats\n"
                                    "F1: diese Hilfe";

} // namespace qav
