#include "symbolnames.h"

#include "collectionfile.h"

#include <array>

namespace qav {

QString symbolMeaning(int symbol)
{
    // In the order of the pictures (tools/make_icons.sh draws each for this meaning).
    static constexpr std::array<const char *, kSymbolCount> kMeanings = {
        "Liebe",     "Stern",       "Geburtstag", "Hochzeit",      "Geschenk",
        "Gedenken",  "Todestag",    "Namenstag",  "Musik",         "Brief",
        "Telefon",   "Reise",       "Anker",      "Sonne",         "Schirm",
        "Kaffee",    "Glück",       "Haustier",   "Sport",         "Lachgesicht",
        "Umzug",     "Fahne",       "Schere",     "Stift",         "Winter",
        "Nacht",     "Blitz",       "weiblich",   "männlich",      "Feiertag",
        "erledigt",  "Jubiläum",    "Gesundheit", "Frieden",       "Pferd",
        "Arbeit",    "Amt",         "Geld",       "Treue",         "Yin und Yang",
        "Wolke",     "Weihnachten", "Technik",    "Kreuz (Karte)", "Pik",
        "Karo",      "Ostern",      "Lilie",      "Wissenschaft",  "Prüfung bestanden",
        "Schreiben", "Urlaub",      "Feier",      "Davidstern",    "Halbmond mit Stern",
        "sonstiges"};
    const int s = symbol >= 1 && symbol <= kSymbolCount ? symbol : kSymbolCount;
    return QString::fromUtf8(kMeanings[size_t(s - 1)]);
}

} // namespace qav
