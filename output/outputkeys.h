#pragma once

// F1 in the output window: its keys, as a short box.

namespace qav {

inline constexpr auto kOutputKeys = "Alt+D: Menü \"Datei\", Alt+B: \"Bearbeiten\", Alt+A: \"Ansicht\"\n"
                                    "Strg+S: Standardsammlung, Strg+A: andere Sammlung\n"
                                    "Strg+C: Liste kopieren\n"
                                    "F2: Basisdatum ändern (Kalender)\n"
                                    "F3: Schrift und -farbe, Strg+F3: Hintergrundfarbe\n"
                                    "F4: Sammler, Strg+F4: Zentrale\n"
                                    "F5: neu einlesen (Refresh)\n"
                                    "Tab / Umschalt+Tab: Vorschautage und Liste\n"
                                    "Pfeil auf / ab: Vorschautage ändern, in der Liste Eintrag wählen\n"
                                    "F1: diese Hilfe";

} // namespace qav
