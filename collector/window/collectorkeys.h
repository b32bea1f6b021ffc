/*
 * Keeps the main window's key list as one constant string and nothing else. Line breaks split its
 * rows, the empty row separates the window-wide keys from those of the list and the entry page,
 * and the indented rows continue the list's row above them.
 */
#pragma once

// F1 in the collector's main window: its keys, as a short box.

namespace qav {

// The language joins adjacent string literals into one. Every row but the last ends in \n, so a
// new last row needs a \n added to the row before it.
inline constexpr auto kCollectorKeys = "Strg+O: Sammlung öffnen, Strg+N: neue Sammlung\n"
                                       "Strg+S: Sammlung speichern, Strg+Umschalt+S: speichern unter\n"
                                       "Strg+F: Suche, Strg+P: drucken, Esc: Sortierung abbrechen\n"
                                       "Strg+Z: rückgängig, Strg+Umschalt+Z / Strg+Y: wiederherstellen\n"
                                       "Alt+S: Menü \"Server\", Esc: Holen / Schreiben abbrechen\n"
                                       "Alt+Z: Zentrale, Alt+B: Beenden\n"
                                       "Strg+Tab: Reiter \"Sammlung\" / \"Eintrag\" wechseln\n"
                                       "Tab / Umschalt+Tab: nächstes / voriges Element, Leertaste: drücken\n"
                                       "\n"
                                       "In der Liste: Pfeiltasten, Pos1, Ende, Bild auf/ab: Eintrag wählen\n"
                                       "    Einfg: hinzufügen, Entf: löschen\n"
                                       "    Umschalt+F10 / Menütaste: Kontextmenü (bearbeiten, Abblenden, Auswahl..)\n"
                                       "Im Eintrag: Esc zurück zur Liste (verwirft die Eingabe)\n"
                                       "F1: diese Hilfe";

} // namespace qav
