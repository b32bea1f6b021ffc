/*
 * Gives the German names of the 56 entry symbols from one fixed table, where each symbol has a
 * picture name and an optional meaning. Any number outside 1..56 is taken as 56. symbolName
 * prefers the meaning, symbolPictureName always gives the picture, and symbolDescription adds the
 * picture to "Symbol n" only when a meaning exists.
 */
#include "symbolnames.h"

#include "collectionfile.h"

#include <array>

namespace qav {

namespace {

struct SymbolText {
    const char *picture;
    const char *meaning; // nullptr: the picture is its own name
};

// In the order of the symbol pictures 1..56 (tools/make_icons.sh draws them).
constexpr std::array<SymbolText, 56> kSymbols{{
    {"Herz", "Liebe"},
    {"Stern", nullptr},
    {"Geburtstagstorte", "Geburtstag"},
    {"Eheringe", "Hochzeit"},
    {"Geschenk", nullptr},
    {"Kerze", "Gedenken"},
    {"Kreuz", "Todestag"},
    {"Blume", "Namenstag"},
    {"Musik", nullptr},
    {"Brief", nullptr},
    {"Telefon", nullptr},
    {"Flugzeug", "Reise"},
    {"Anker", nullptr},
    {"Sonne", nullptr},
    {"Schirm", nullptr},
    {"Kaffee", nullptr},
    {"Kleeblatt", "Glück"},
    {"Pfote", "Haustier"},
    {"Fußball", "Sport"},
    {"Lachgesicht", nullptr},
    {"Haus", "Umzug, Einzug"},
    {"Fahne", nullptr},
    {"Schere", nullptr},
    {"Stift", nullptr},
    {"Schneeflocke", "Winter"},
    {"Mond und Sterne", "Nacht"},
    {"Blitz", nullptr},
    {"weiblich", nullptr},
    {"männlich", nullptr},
    {"Glocke", "Hochzeitsglocke, Feiertag"},
    {"Haken", "erledigt"},
    {"Krone", "Jubiläum"},
    {"Äskulapstab", "Gesundheit"},
    {"Frieden", nullptr},
    {"Pferd", nullptr},
    {"Hämmer", "Arbeit"},
    {"Waage", "Recht, Amt"},
    {"Euro", "Geld"},
    {"Unendlich", "Treue"},
    {"Yin und Yang", nullptr},
    {"Wolke", nullptr},
    {"Tannenbaum", "Weihnachten"},
    {"Zahnrad", "Technik"},
    // The card suits: "Kreuz" alone would be taken for symbol 7.
    {"Kreuz (Kartenspiel)", nullptr},
    {"Pik", nullptr},
    {"Karo", nullptr},
    {"Osterei", "Ostern"},
    {"Lilie", nullptr},
    {"Atom", "Wissenschaft"},
    {"Victory-Hand", "Prüfung bestanden"},
    {"Schreibende Hand", nullptr},
    {"Heiße Quellen", "Urlaub, Kur"},
    {"Luftballons", "Feier, Party"},
    {"Davidstern", nullptr},
    {"Halbmond mit Stern", nullptr},
    {"Fragezeichen", "Sonstiges"},
}};
// Ties the table to kSymbolCount, so a symbol added to only one of them stops the build.
static_assert(kSymbols.size() == size_t(kSymbolCount));

const SymbolText &text(int symbol)
{
    // Out-of-range numbers such as 0 or 57 map to the last entry, "Fragezeichen" / "Sonstiges".
    const int s = symbol >= 1 && symbol <= kSymbolCount ? symbol : kSymbolCount;
    return kSymbols[size_t(s - 1)];
}

} // namespace

QString symbolName(int symbol)
{
    const SymbolText &t = text(symbol);
    // The literals are read as UTF-8, so umlauts such as in "Glück" come through.
    return QString::fromUtf8(t.meaning ? t.meaning : t.picture);
}

QString symbolPictureName(int symbol)
{
    return QString::fromUtf8(text(symbol).picture);
}

QString symbolDescription(int symbol)
{
    // Clamped here too, so the number spoken matches the entry used: 99 gives "Symbol 56:
    // Fragezeichen".
    const int s = symbol >= 1 && symbol <= kSymbolCount ? symbol : kSymbolCount;
    const QString number = QStringLiteral("Symbol %1").arg(s);
    // Symbol 3 has the meaning "Geburtstag", so its picture is added: "Symbol 3:
    // Geburtstagstorte". Symbol 2 has no meaning, so it stays "Symbol 2", because symbolName
    // already says "Stern".
    return text(s).meaning ? number + QStringLiteral(": ") + symbolPictureName(s) : number;
}

} // namespace qav
