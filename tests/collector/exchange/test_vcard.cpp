// Birthdays and anniversaries from contacts files: the reading of vCard 2.1, 3.0 and 4.0
// into entries, and the collector's open and add of such a file with scripted dialogs.

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "contactfilecase.h"
#include "core/cp1252.h"
#include "exchange/latintext.h"
#include "exchange/vcardimport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

#include <sys/stat.h>

using namespace qav;
using namespace qav::test;
using Outcome = CollectionFiles::Outcome;

namespace {

// One entry as "name|date|zodiac|symbol|remark".
QString shown(const vcard::Entry &e)
{
    // Joins the five fields with '|' so a whole entry compares as one string in QCOMPARE, with the
    // symbol written in decimal. For example, an entry Anna, 02.01.1970, Steinbock, 3, Geburtstag
    // becomes "Anna|02.01.1970|Steinbock|3|Geburtstag", which is the form every expected list in
    // this test uses.
    return QStringList{e.name, e.date, e.zodiac, QString::number(e.symbol), e.remark}.join(QLatin1Char('|'));
}

// Maps the entries one by one in their given order, so comparing two such lists also checks the
// order in which the reader produced the entries, not just which entries it produced.
QStringList shown(const QList<vcard::Entry> &entries)
{
    QStringList out;
    for (const vcard::Entry &e : entries)
        out << shown(e);
    return out;
}

using Case = ContactFileCase;

// Three cards as a phone exports them: one birthday with year, one without, one card
// without any date.
QByteArray phoneExport()
{
    // The first card yields a birthday with a year. The second yields a birthday without a year
    // and an anniversary. The third has no date and counts as skipped. Tests that use this text
    // therefore expect three entries, one skipped contact, and a summary saying exactly that.
    return card({"BEGIN:VCARD", "VERSION:3.0", "FN:Anna Schmidt", "N:Schmidt;Anna;;;", "BDAY:1970-01-02", "END:VCARD",
                 "BEGIN:VCARD", "VERSION:3.0", "FN:Bernd Weber", "BDAY:--12-24", "ANNIVERSARY:19950610", "END:VCARD",
                 "BEGIN:VCARD", "VERSION:3.0", "FN:Pizza Service", "TEL:0123", "END:VCARD"});
}

} // namespace

// QTest runs each private slot as a test function. A slot named with "_data" fills the rows for
// the slot of the same name without the suffix, and QFETCH reads the current row's columns.
class VCardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init before every test function, so each one starts right after clearSettings,
    // whatever the previous test left behind.
    void init() { clearSettings(); }

    // ---- Card texts to entries --------------------------------------------------------

    void cards_data()
    {
        // The raw file bytes handed to vcard::parse.
        QTest::addColumn<QByteArray>("text");
        // The expected entries in the shown() form, in the reader's order.
        QTest::addColumn<QStringList>("entries");
        // Every card counted between BEGIN and END, including cards that give no entry.
        QTest::addColumn<int>("cards");
        // Cards that gave no entry at all. They are counted in both cards and skipped.
        QTest::addColumn<int>("skipped");

        // A compact YYYYMMDD date becomes DD.MM.YYYY, and the zodiac sign follows from day and
        // month alone. For example, 19700102 gives 02.01.1970 and Steinbock.
        QTest::newRow("4.0 with year") << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Anna Schmidt", "BDAY:19700102",
                                                "END:VCARD"})
                                       << QStringList{"Anna Schmidt|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        // A date without a year, in the form --MMDD, keeps "----" in the year's place. Day and
        // month still give the sign: 15 March gives Fische.
        QTest::newRow("4.0 without year, --MMDD")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Anna", "BDAY:--0315", "END:VCARD"})
            << QStringList{"Anna|15.03.----|Fische|3|Geburtstag"} << 1 << 0;
        // The VALUE=date parameter (in lower case here) does not change the value, and the dashed
        // --MM-DD form reads like the compact one.
        QTest::newRow("4.0 without year, --MM-DD")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Anna", "BDAY;VALUE=date:--03-15", "END:VCARD"})
            << QStringList{"Anna|15.03.----|Fische|3|Geburtstag"} << 1 << 0;
        // Without FN, the name is built from the N fields (family;given;additional;prefix;suffix)
        // in the order prefix, given, additional, family, suffix. For example,
        // "Schmidt;Anna;Maria;Dr.;jun." gives "Dr. Anna Maria Schmidt jun.".
        QTest::newRow("3.0 extended, name from N")
            << card({"BEGIN:VCARD", "VERSION:3.0", "N:Schmidt;Anna;Maria;Dr.;jun.", "BDAY:1970-01-02", "END:VCARD"})
            << QStringList{"Dr. Anna Maria Schmidt jun.|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        // The omit-year mark equals the date's year, so the year is treated as open and shown as
        // "----".
        QTest::newRow("Apple without year")
            << card({"BEGIN:VCARD", "VERSION:3.0", "FN:Carla", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-05", "END:VCARD"})
            << QStringList{"Carla|05.03.----|Fische|3|Geburtstag"} << 1 << 0;
        // The mark only drops a year that matches it. Here 1980 differs from 1604, so 1980 is
        // kept.
        QTest::newRow("Apple mark, but a real year")
            << card({"BEGIN:VCARD", "VERSION:3.0", "FN:Carla", "BDAY;X-APPLE-OMIT-YEAR=1604:1980-03-05", "END:VCARD"})
            << QStringList{"Carla|05.03.1980|Fische|3|Geburtstag"} << 1 << 0;
        // A quoted-printable line ending in '=' continues on the next physical line with nothing
        // inserted. The FN value wins over the N value for the name.
        QTest::newRow("2.1 quoted-printable UTF-8 umlauts, soft line break")
            << card({"BEGIN:VCARD", "VERSION:2.1",
                     "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4D=C3=BC=6C=6C=65=72;=4A=C3=BC=72=67=65=6E;;;",
                     "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4A=C3=BC=72=67=65=6E=20=4D=C3=BC=",
                     "=6C=6C=65=72=20=C3=9F", "BDAY:1965-07-30", "END:VCARD"})
            << QStringList{"Jürgen Müller ß|30.07.1965|Löwe|3|Geburtstag"} << 1 << 0;
        // QUOTED-PRINTABLE given as a bare parameter without ENCODING= is still honoured, and
        // CHARSET=ISO-8859-1 decodes each byte as one character.
        QTest::newRow("2.1 quoted-printable Latin-1, bare parameter")
            << card({"BEGIN:VCARD", "VERSION:2.1", "FN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:J=FCrgen M=FCller",
                     "BDAY:19650730", "END:VCARD"})
            << QStringList{"Jürgen Müller|30.07.1965|Löwe|3|Geburtstag"} << 1 << 0;
        // A byte that is not valid UTF-8 and has no CHARSET falls back to Windows-1252 decoding.
        QTest::newRow("2.1 Windows-1252 without charset")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:J\xFCrgen\r\nBDAY:19650730\r\nEND:VCARD\r\n")
            << QStringList{"Jürgen|30.07.1965|Löwe|3|Geburtstag"} << 1 << 0;
        // LF and CR LF may be mixed. A line starting with a blank or a tab continues the previous
        // one, and the break and that one character are removed: "Anna Le" + "na Sch" + "midt"
        // gives "Anna Lena Schmidt". A folded BDAY value is joined the same way.
        QTest::newRow("folded lines, CR LF and LF, blank and tab")
            << QByteArray(
                   "BEGIN:VCARD\nVERSION:4.0\r\nFN:Anna Le\r\n na Sch\n\tmidt\r\nBDAY:1970-\r\n 01-02\nEND:VCARD")
            << QStringList{"Anna Lena Schmidt|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        // In a 2.1 card the leading blank of a continuation line stays. "Anna" and " Lena" give
        // "Anna Lena", whereas in 3.0 and 4.0 the blank is dropped, as in the previous row.
        QTest::newRow("2.1 folding keeps the blank")
            << card({"BEGIN:VCARD", "VERSION:2.1", "FN:Anna", " Lena", "BDAY:19700102", "END:VCARD"})
            << QStringList{"Anna Lena|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        QTest::newRow("escaped characters, double quote")
            << card({"BEGIN:VCARD", "VERSION:3.0", R"(FN:M\"uller\, Anna \"Anni\"\; a\\b\nc)", "BDAY:1970-01-02",
                     "END:VCARD"})
            << QStringList{"M'uller, Anna 'Anni'; a\\b c|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        // One card can give several entries: the birthday with symbol 3 and remark Geburtstag,
        // then the anniversary with symbol 4 and remark Jahrestag. Cards still counts 1.
        QTest::newRow("anniversary and birthday")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Eltern", "BDAY:19400101", "ANNIVERSARY:19600305", "END:VCARD"})
            << QStringList{"Eltern|01.01.1940|Steinbock|3|Geburtstag", "Eltern|05.03.1960|Fische|4|Jahrestag"} << 1
            << 0;
        // A group prefix such as "item2." is ignored, and X-ANNIVERSARY reads like ANNIVERSARY.
        // Both give 05.03.1960, and the duplicate collapses into one entry.
        QTest::newRow("X-ANNIVERSARY in a group, the same day twice is one entry")
            << card({"BEGIN:VCARD", "VERSION:3.0", "FN:Eltern", "item2.X-ANNIVERSARY:1960-03-05",
                     "ANNIVERSARY:19600305", "END:VCARD"})
            << QStringList{"Eltern|05.03.1960|Fische|4|Jahrestag"} << 1 << 0;
        // 29 February is valid in 1996. Without a year it is accepted too, since the open year may
        // be a leap year.
        QTest::newRow("29 February with year and without")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Schaltjahr", "BDAY:19960229", "ANNIVERSARY:--0229", "END:VCARD"})
            << QStringList{"Schaltjahr|29.02.1996|Fische|3|Geburtstag", "Schaltjahr|29.02.----|Fische|4|Jahrestag"} << 1
            << 0;
        // 1997 is not a leap year, so the date is rejected. The card then has no usable date: no
        // entry, and it counts as skipped.
        QTest::newRow("29 February of a common year is no date")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Falsch", "BDAY:19970229", "END:VCARD"}) << QStringList{} << 1
            << 1;
        // A card with no date property at all is counted once in cards and once in skipped.
        QTest::newRow("card without date is skipped")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:Pizza", "TEL:0123", "END:VCARD"}) << QStringList{} << 1 << 1;
        // For a date-time, only the date before 'T' is kept. The zone offset does not shift the
        // day, so 23:10 at +01:00 still stays on 15.10.1953.
        QTest::newRow("date and time, the date taken")
            << card({"BEGIN:VCARD", "VERSION:4.0", "FN:A", "BDAY:19531015T231000Z", "END:VCARD", "BEGIN:VCARD",
                     "VERSION:3.0", "FN:B", "BDAY;VALUE=date-time:1953-10-15T23:10:00+01:00", "END:VCARD"})
            << QStringList{"A|15.10.1953|Waage|3|Geburtstag", "B|15.10.1953|Waage|3|Geburtstag"} << 2 << 0;
        // Four cards, all skipped. Rejected values are: VALUE=text, a time only (T102200), a year
        // only (1985), a day only (---15), a year and month (1985-06), the year 0099, and a
        // date-like value typed as text.
        QTest::newRow("texts, times and parts of a date are skipped") << card({"BEGIN:VCARD",
                                                                               "VERSION:4.0",
                                                                               "FN:A",
                                                                               "BDAY;VALUE=text:circa 1800",
                                                                               "END:VCARD",
                                                                               "BEGIN:VCARD",
                                                                               "VERSION:4.0",
                                                                               "FN:B",
                                                                               "BDAY:T102200",
                                                                               "ANNIVERSARY:1985",
                                                                               "END:VCARD",
                                                                               "BEGIN:VCARD",
                                                                               "VERSION:4.0",
                                                                               "FN:C",
                                                                               "BDAY:---15",
                                                                               "ANNIVERSARY:1985-06",
                                                                               "END:VCARD",
                                                                               "BEGIN:VCARD",
                                                                               "VERSION:4.0",
                                                                               "FN:D",
                                                                               "BDAY:0099-01-02",
                                                                               "ANNIVERSARY;VALUE=text:1985-06-01",
                                                                               "END:VCARD"})
                                                                      << QStringList{} << 4 << 4;
        // BEGIN, END, VERSION and property names are matched regardless of case. Bernd's card has
        // no date, which gives 3 cards, 1 skipped and 2 entries.
        QTest::newRow("several cards, lower case names")
            << card({"begin:vcard", "version:3.0", "fn:Anna", "bday:1970-01-02", "end:vcard", "BEGIN:VCARD",
                     "VERSION:3.0", "FN:Bernd", "END:VCARD", "Begin:VCard", "Version:4.0", "Fn:Carla",
                     "Anniversary:20010601", "End:VCard"})
            << QStringList{"Anna|02.01.1970|Steinbock|3|Geburtstag", "Carla|01.06.2001|Zwillinge|4|Jahrestag"} << 3
            << 1;
        // After AGENT the inner BEGIN/END does not count as a card, and its FN and BDAY are not
        // taken. The inner END does not close the outer card either, so the outer BDAY that
        // follows still belongs to Chef.
        QTest::newRow("a nested card belongs to the card around it")
            << card({"BEGIN:VCARD", "VERSION:2.1", "FN:Chef", "AGENT:", "BEGIN:VCARD", "FN:Sekretariat",
                     "BDAY:19800101", "END:VCARD", "BDAY:19500505", "END:VCARD"})
            << QStringList{"Chef|05.05.1950|Stier|3|Geburtstag"} << 1 << 0;
        // With neither FN nor N, the entry gets the fixed name "Kontakt ohne Namen" instead of
        // being dropped.
        QTest::newRow("no name at all") << card({"BEGIN:VCARD", "VERSION:4.0", "BDAY:19700102", "END:VCARD"})
                                        << QStringList{"Kontakt ohne Namen|02.01.1970|Steinbock|3|Geburtstag"} << 1
                                        << 0;
        // The NOTE value is quoted-printable, so each line ending in '=' pulls in the next one.
        // "BDAY:19990909=", "END:VCARD=" and "weiter" are therefore note text: no 1999 entry
        // appears, and the card does not end early.
        QTest::newRow("a quoted-printable note does not end early")
            << card({"BEGIN:VCARD", "VERSION:2.1", "FN:Anna", "NOTE;ENCODING=QUOTED-PRINTABLE:Merke=", "BDAY:19990909=",
                     "END:VCARD=", "weiter", "BDAY:19700102", "END:VCARD"})
            << QStringList{"Anna|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        // Neither VERSION nor END is required. A card cut off at the end of the data is still
        // counted, and its birthday is still taken.
        QTest::newRow("cut off inside a card") << QByteArray("BEGIN:VCARD\r\nFN:Anna\r\nBDAY:19700102\r\n")
                                               << QStringList{"Anna|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
        // The UTF-8 byte order mark is skipped before the first BEGIN, and the rest is decoded as
        // UTF-8.
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF"
                          "BEGIN:VCARD\r\nFN:J\xC3\xBCrgen\r\nBDAY:19700102\r\nEND:VCARD\r\n")
            << QStringList{"Jürgen|02.01.1970|Steinbock|3|Geburtstag"} << 1 << 0;
    }
    // The dates other programs write besides BDAY and ANNIVERSARY, the birthday first in
    // every card, the year 0000 and the year Apple leaves out as the open year.
    void otherExporters_data()
    {
        // Each row is a single card, so the test can expect cards to be 1.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("entries");

        // Wraps the given lines in one 3.0 card named Eva Kern. Rows can then list only the date
        // properties under test.
        const auto one = [](const QList<QByteArray> &lines) {
            return card(QList<QByteArray>{"BEGIN:VCARD", "VERSION:3.0", "FN:Eva Kern"} + lines +
                        QList<QByteArray>{"END:VCARD"});
        };
        // X-ABDATE takes its meaning from the X-ABLabel in the same group (item1). The special
        // anniversary label makes it an anniversary with symbol 4 and remark Jahrestag.
        QTest::newRow("Apple: X-ABDATE labelled as the anniversary")
            << one({"item1.X-ABDATE;type=pref:2004-06-12", "item1.X-ABLabel:_$!<Anniversary>!$_"})
            << QStringList{"Eva Kern|12.06.2004|Zwillinge|4|Jahrestag"};
        // The label applies even when it comes before the date in its group. A label of the card's
        // own choosing gives symbol 56, with the label as the remark.
        QTest::newRow("iCloud: a label of its own, given before the date")
            << one({"item2.X-ABLabel:Hochzeitstag", "item2.X-ABDATE:1999-08-21"})
            << QStringList{"Eva Kern|21.08.1999|Löwe|56|Hochzeitstag"};
        // The omit-year mark works on X-ABDATE as it does on BDAY: 1604 with mark 1604 becomes
        // "----".
        QTest::newRow("Apple without year")
            << one({"item1.X-ABDATE;X-APPLE-OMIT-YEAR=1604:1604-11-03", "item1.X-ABLabel:_$!<Anniversary>!$_"})
            << QStringList{"Eva Kern|03.11.----|Skorpion|4|Jahrestag"};
        // The special "Other" label and a date whose group has no label both become symbol 56 with
        // remark Sonstiges.
        QTest::newRow("Apple's other label, and a date without label")
            << one({"item1.X-ABDATE:2001-01-01", "item1.X-ABLabel:_$!<Other>!$_", "item3.X-ABDATE:2002-02-02"})
            << QStringList{"Eva Kern|01.01.2001|Steinbock|56|Sonstiges", "Eva Kern|02.02.2002|Wassermann|56|Sonstiges"};
        // Each group pairs its own date and label. The escaped comma in a label is unescaped. The
        // item3 group has a label but no date, so it gives no entry.
        QTest::newRow("Google: --MM-DD, labels of each group, escaped")
            << one({"item1.X-ABDATE:--05-17", "item1.X-ABLabel:Kennenlernen", "item2.X-ABDATE:20100605",
                    "item2.X-ABLabel:Tanzkurs\\, Abschluss", "item3.TEL:0123", "item3.X-ABLabel:Büro"})
            << QStringList{"Eva Kern|17.05.----|Stier|56|Kennenlernen",
                           "Eva Kern|05.06.2010|Zwillinge|56|Tanzkurs, Abschluss"};
        // X-MS-ANNIVERSARY is read as an anniversary, and its compact date works.
        QTest::newRow("Outlook") << one({"X-MS-ANNIVERSARY:20100605"})
                                 << QStringList{"Eva Kern|05.06.2010|Zwillinge|4|Jahrestag"};
        // X-EVOLUTION-ANNIVERSARY is read as an anniversary too.
        QTest::newRow("Evolution") << one({"X-EVOLUTION-ANNIVERSARY:2010-06-05"})
                                   << QStringList{"Eva Kern|05.06.2010|Zwillinge|4|Jahrestag"};
        // In a contact_event value the fields after the type are date;kind;label. The expected
        // output shows kind 3 as the birthday, 1 as the anniversary, 0 with the label as remark,
        // and 2 as Sonstiges. The nickname line gives nothing, and the birthday moves to the
        // front.
        QTest::newRow("Android: anniversary, birthday, custom label, other")
            << one({"X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2010-06-05;1;;;;;;;;;;;;;",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;--12-06;0;Namenstag;;;;;;;;;;;;",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;1971-03-04;2;;;;;;;;;;;;;",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;1970-01-02;3;;;;;;;;;;;;;",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Evi;1;;;;;;;;;;;;;"})
            << QStringList{"Eva Kern|02.01.1970|Steinbock|3|Geburtstag", "Eva Kern|05.06.2010|Zwillinge|4|Jahrestag",
                           "Eva Kern|06.12.----|Schütze|56|Namenstag", "Eva Kern|04.03.1971|Fische|56|Sonstiges"};
        // With every ';' escaped as "\;", the fields still split in the same places. The
        // anniversary and the labelled date are found, and the nickname is again ignored.
        QTest::newRow("Android as Radicale stores it: every ';' escaped")
            << one({"X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event\\;2015-07-07\\;1\\;\\;\\;\\;\\;\\;"
                    "\\;\\;\\;\\;\\;\\;\\;",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event\\;--12-06\\;0\\;Namenstag\\;\\;",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname\\;Evi\\;1\\;\\;"})
            << QStringList{"Eva Kern|07.07.2015|Krebs|4|Jahrestag", "Eva Kern|06.12.----|Schütze|56|Namenstag"};
        // In a 2.1 card the quoted-printable, UTF-8 value is decoded before its fields are split.
        // The name comes from N as "Eva Kern".
        QTest::newRow("Android 2.1, quoted-printable label")
            << card({"BEGIN:VCARD", "VERSION:2.1", "N:Kern;Eva;;;",
                     "X-ANDROID-CUSTOM;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:vnd.android.cursor.item/contact_event;"
                     "2001-02-03;0;=4A=C3=A4hrung;;;;;;;;;;;;",
                     "END:VCARD"})
            << QStringList{"Eva Kern|03.02.2001|Wassermann|56|Jährung"};
        // The birthday is moved first. All other entries keep the card's order: the anniversary
        // before the labelled X-ABDATE.
        QTest::newRow("the birthday first, whatever the card's order")
            << one({"ANNIVERSARY:19950610", "item1.X-ABDATE:2000-01-01", "item1.X-ABLabel:Einzug", "BDAY:1970-01-02"})
            << QStringList{"Eva Kern|02.01.1970|Steinbock|3|Geburtstag", "Eva Kern|10.06.1995|Zwillinge|4|Jahrestag",
                           "Eva Kern|01.01.2000|Steinbock|56|Einzug"};
        // The birthday comes first even when its line follows the anniversary.
        QTest::newRow("a birthday after the anniversary comes first")
            << one({"ANNIVERSARY:19950610", "BDAY:1970-01-02"})
            << QStringList{"Eva Kern|02.01.1970|Steinbock|3|Geburtstag", "Eva Kern|10.06.1995|Zwillinge|4|Jahrestag"};
        // The same holds for a birthday given as a contact_event of kind 3.
        QTest::newRow("an Android birthday after the anniversary comes first")
            << one({"X-MS-ANNIVERSARY:19950610",
                    "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;1970-01-02;3;;;;;;;;;;;;;"})
            << QStringList{"Eva Kern|02.01.1970|Steinbock|3|Geburtstag", "Eva Kern|10.06.1995|Zwillinge|4|Jahrestag"};
        // Three exporters' forms of the same anniversary on the same day give one entry.
        QTest::newRow("the same anniversary from several exporters is one entry")
            << one({"ANNIVERSARY:19950610", "X-MS-ANNIVERSARY:1995-06-10", "item1.X-ABDATE:1995-06-10",
                    "item1.X-ABLabel:_$!<Anniversary>!$_"})
            << QStringList{"Eva Kern|10.06.1995|Zwillinge|4|Jahrestag"};
        // Duplicates are only merged when the label matches too. The same day under Verlobung and
        // under Umzug stays as two entries.
        QTest::newRow("one day under two labels is two entries")
            << one({"item1.X-ABDATE:1995-06-10", "item1.X-ABLabel:Verlobung", "item2.X-ABDATE:1995-06-10",
                    "item2.X-ABLabel:Umzug"})
            << QStringList{"Eva Kern|10.06.1995|Zwillinge|56|Verlobung", "Eva Kern|10.06.1995|Zwillinge|56|Umzug"};
        // The year 0000 is read as the open year, in both the dashed and the compact form.
        QTest::newRow("the year 0000 is the open year")
            << one({"BDAY:0000-01-02", "X-MS-ANNIVERSARY:00000605"})
            << QStringList{"Eva Kern|02.01.----|Steinbock|3|Geburtstag", "Eva Kern|05.06.----|Zwillinge|4|Jahrestag"};
        // A label's double quotes become apostrophes, as in names.
        QTest::newRow("a label's double quote becomes an apostrophe")
            << one({"item1.X-ABDATE:2000-01-01", "item1.X-ABLabel:\"Tag X\""})
            << QStringList{"Eva Kern|01.01.2000|Steinbock|56|'Tag X'"};
        // A long digit string is no year (and never overflows into one).
        QTest::newRow("Apple's mark with eleven digits") << one({"BDAY;X-APPLE-OMIT-YEAR=99999999999:1605-03-05"})
                                                         << QStringList{"Eva Kern|05.03.1605|Fische|3|Geburtstag"};
        // 4294968901 equals 4294967296 + 1605. A 32-bit wrap would turn the mark into 1605 and
        // drop the year. The expected 05.03.1605 shows that the mark is not taken as 1605.
        QTest::newRow("Apple's mark 2^32 + 1605 is not 1605") << one({"BDAY;X-APPLE-OMIT-YEAR=4294968901:1605-03-05"})
                                                              << QStringList{"Eva Kern|05.03.1605|Fische|3|Geburtstag"};
        // Year 1604 is the open year even without the omit-year mark, on BDAY and on a labelled
        // X-ABDATE alike. A real year next to the mark stays, as cards_data shows.
        QTest::newRow("Apple's 1604 without its mark is the open year")
            << one({"BDAY;VALUE=date:1604-03-03", "item1.X-ABDATE:1604-07-04", "item1.X-ABLabel:_$!<Anniversary>!$_"})
            << QStringList{"Eva Kern|03.03.----|Fische|3|Geburtstag", "Eva Kern|04.07.----|Krebs|4|Jahrestag"};
    }
    // Runs each exporter row. A row whose expected list is empty must count its one card as
    // skipped.
    void otherExporters()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        const vcard::Result r = vcard::parse(text);
        QCOMPARE(shown(r.entries), entries);
        QCOMPARE(r.cards, 1);
        // A card whose only date is one of these is not "without a date".
        QCOMPARE(r.skippedCards, entries.isEmpty() ? 1 : 0);
    }

    // A card of many dates and a file of many cards are read in one pass; read step by
    // step, the entries come card by card.
    void readStepByStep()
    {
        // One card with 80000 date lines and the birthday last. This checks both the merging of
        // duplicates at scale and the move of the birthday to the front.
        QByteArray many = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Viele\r\n";
        // The loop covers 40000 consecutive days from 1900-01-01, each written once as ANNIVERSARY
        // and once as X-ANNIVERSARY.
        for (int i = 0; i < 40000; ++i) {
            // Every date twice: the second is the same entry.
            const QByteArray date = QDate(1900, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1();
            many += "ANNIVERSARY:" + date + "\r\nX-ANNIVERSARY:" + date + "\r\n";
        }
        many += "BDAY:1970-01-02\r\nEND:VCARD\r\n";
        const vcard::Result r = vcard::parse(many);
        // 40000 distinct anniversaries plus the birthday give 40001 entries.
        QCOMPARE(r.entries.size(), 40001);
        QCOMPARE(shown(r.entries.first()), QStringLiteral("Viele|02.01.1970|Steinbock|3|Geburtstag"));
        // Index 1 is the first anniversary (i = 0 gives 01.01.1900), so the remaining entries keep
        // the card's order.
        QCOMPARE(r.entries.at(1).date, QStringLiteral("01.01.1900"));

        // 3000 four-line cards, read incrementally through vcard::Reader instead of vcard::parse.
        QByteArray cards;
        for (int i = 0; i < 3000; ++i)
            cards += card({"BEGIN:VCARD", "FN:K" + QByteArray::number(i), "BDAY:19700102", "END:VCARD"});
        // The reader takes a QIODevice. A QBuffer over the bytes stands in for a file and has a
        // known size for position() to reach.
        QBuffer device(&cards);
        QVERIFY(device.open(QIODevice::ReadOnly));
        vcard::Reader reader(&device);
        QList<int> batches;
        qsizetype lastPosition = 0;
        // read(100) returns true while data remains. Each step's entries are taken out, and
        // takeEntries is expected to empty them, since the batches must sum to exactly 3000.
        while (reader.read(100)) {
            batches << int(reader.takeEntries().size());
            // The position must grow strictly with every step, otherwise the progress shown would
            // stall.
            QVERIFY(reader.position() > lastPosition);
            lastPosition = reader.position();
        }
        // The entries of the last step are taken after read has returned false, so none are lost.
        batches << int(reader.takeEntries().size());
        // At the end the whole buffer has been consumed.
        QCOMPARE(reader.position(), reader.size());
        QCOMPARE(std::accumulate(batches.begin(), batches.end(), 0), 3000);
        // 3000 cards × 4 lines / 100 = 120. There must be at least that many batches, so no single
        // step takes in much more than 100 card lines.
        QVERIFY(batches.size() >= 3000 * 4 / 100);
        // result() still reports all 3000 cards, although the entries were taken out in batches.
        QCOMPARE(reader.result().cards, 3000);
    }

    // Besides the entries and counts, each row must be recognised as vCard data.
    void cards()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        QFETCH(int, cards);
        QFETCH(int, skipped);
        const vcard::Result r = vcard::parse(text);
        QVERIFY(r.isVCard);
        QCOMPARE(shown(r.entries), entries);
        QCOMPARE(r.cards, cards);
        QCOMPARE(r.skippedCards, skipped);
    }

    // Inputs that contain no card: empty data, a line of the collection format, a calendar, and
    // binary bytes.
    void notAVCard_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a collection") << QByteArray("\"Anna\",\"01.02.1960\",\"Wassermann\",3,\"\"\r\n");
        // BEGIN:VCALENDAR does not count as a card, even though it starts with BEGIN.
        QTest::newRow("a calendar") << card({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "END:VEVENT", "END:VCALENDAR"});
        // The explicit length 7 keeps the leading NUL byte, which the const char* constructor
        // would stop at.
        QTest::newRow("binary") << QByteArray("\0\xFF\xFE\r\r\n=", 7);
    }
    // Non-vCard data must give isVCard false, no entries and zero cards, so the caller can report
    // the file as unusable.
    void notAVCard()
    {
        QFETCH(QByteArray, text);
        const vcard::Result r = vcard::parse(text);
        QVERIFY(!r.isVCard);
        QVERIFY(r.entries.isEmpty());
        QCOMPARE(r.cards, 0);
    }

    // The file is read in blocks: a line end, a folded line, a quoted-printable soft break
    // or a UTF-16 character split between two blocks reads as if it were not. Every offset
    // of a card against the block size (a power of two) is tried by cards of differing length.
    void blockBoundaries_data()
    {
        // The encoding and line-end form into which the same card text is converted.
        QTest::addColumn<QString>("form");
        QTest::newRow("UTF-8, CR LF") << "crlf";
        QTest::newRow("UTF-8, lone CR") << "cr";
        QTest::newRow("UTF-16LE with its mark") << "utf16le-mark";
        QTest::newRow("UTF-16BE without a mark") << "utf16be";
    }
    void blockBoundaries()
    {
        QFETCH(QString, form);
        QByteArray text;
        QStringList expected;
        int i = 0;
        // The loop writes about 1.2 MiB of cards. The pad of i % 97 'x' plus the growing number
        // shifts each card's start against any power-of-two block size. Every card contains a
        // two-byte and a four-byte UTF-8 sequence, a folded FN, and a NOTE with two soft breaks.
        while (text.size() < 1200 * 1024) {
            const QByteArray pad(i % 97, 'x');
            text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:K\xC3\xB6nig \xF0\x9F\x8E\x82 " + pad + "\r\n " +
                    QByteArray::number(i) + "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nb=\r\nc\r\nBDAY:1970-01-0" +
                    QByteArray::number(1 + i % 9) + "\r\nEND:VCARD\r\n";
            // The expected name is "König " followed by the pad and the number: the four-byte
            // character is gone and a single blank remains. The BDAY day cycles from 1 to 9.
            expected << QStringLiteral("König %1%2|0%3.01.1970")
                            .arg(QString::fromLatin1(pad), QString::number(i), QString::number(1 + i % 9));
            ++i;
        }
        // Every CR LF becomes a lone CR, which the reader must also accept as a line end.
        if (form == QLatin1String("cr"))
            text.replace("\r\n", "\r");
        const QString decoded = QString::fromUtf8(text);
        // The FF FE mark, followed by the string's UTF-16 code units copied as raw bytes.
        if (form == QLatin1String("utf16le-mark"))
            text = QByteArray("\xFF\xFE") +
                   QByteArray(reinterpret_cast<const char *>(decoded.utf16()), decoded.size() * 2);
        // Each UTF-16 unit is written high byte first, with no mark. The reader must recognise
        // this form from the bytes alone, and a surrogate pair can straddle a block boundary.
        if (form == QLatin1String("utf16be")) {
            text.clear();
            for (QChar c : decoded)
                text += char(c.unicode() >> 8), text += char(c.unicode() & 0xFF);
        }
        const vcard::Result r = vcard::parse(text);
        QStringList got;
        for (const vcard::Entry &e : r.entries)
            got << e.name + QLatin1Char('|') + e.date;
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got, expected);
        // Every name lost its four-byte character, so each card counts as one changed name.
        QCOMPARE(r.changedNames, expected.size());
    }

    // A huge property (a photo, or a name of megabytes) is passed over without being
    // assembled; the card around it still counts.
    void hugePropertiesArePassedOver()
    {
        // A 3 MiB photo value, and an FN folded over 2000 continuation lines (100 + 2000 × 74 =
        // 148100 characters).
        const QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + QByteArray(3 * 1024 * 1024, 'A');
        QByteArray folded = "FN:" + QByteArray(100, 'x');
        for (int i = 0; i < 2000; ++i)
            folded += "\r\n " + QByteArray(74, 'x');
        const vcard::Result r = vcard::parse(
            card({"BEGIN:VCARD", "VERSION:3.0", photo, folded, "N:Schmidt;Anna", "BDAY:1970-01-02", "END:VCARD"}));
        // Neither huge value reaches an entry. The name comes from N ("Schmidt;Anna" gives "Anna
        // Schmidt"), and the birthday after both is still read.
        QCOMPARE(shown(r.entries), QStringList{"Anna Schmidt|02.01.1970|Steinbock|3|Geburtstag"});
    }

    // ---- Names a collection can hold -------------------------------------------------

    // Each character Windows-1252 does not hold is written on its own in Latin letters;
    // every character it holds stays.
    void latinText_data()
    {
        // The input text, the expected output, and whether LatinText must report a change.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Polish") << QStringLiteral("Łukasz Wróbel") << QStringLiteral("Lukasz Wróbel") << true;
        QTest::newRow("Chinese") << QStringLiteral("李小龍") << QStringLiteral("Li Xiao Long") << true;
        QTest::newRow("one character") << QStringLiteral("李") << QStringLiteral("Li") << true;
        // í exists in Windows-1252 and stays, while ř does not and becomes r.
        QTest::newRow("Czech, the accent Windows-1252 holds stays")
            << QStringLiteral("Antonín Dvořák") << QStringLiteral("Antonín Dvorák") << true;
        QTest::newRow("Greek") << QStringLiteral("Ελένη") << QStringLiteral("Elene") << true;
        QTest::newRow("Turkish") << QStringLiteral("İlkay Gündoğan") << QStringLiteral("Ilkay Gündogan") << true;
        // A character with no Latin letters is dropped entirely, but the blank before it remains.
        QTest::newRow("an emoji has no Latin form") << QStringLiteral("Anna 🎂!") << QStringLiteral("Anna !") << true;
        // Every character here exists in Windows-1252, including €, Œ and Š, so nothing changes
        // and the flag stays false.
        QTest::newRow("Western European stays") << QStringLiteral("Jörg Weiß, Ærø, José, Œuvre, Šárka €")
                                                << QStringLiteral("Jörg Weiß, Ærø, José, Œuvre, Šárka €") << false;
        // An e followed by a combining acute accent is composed into é. This does not count as a
        // change.
        QTest::newRow("a decomposed accent is composed")
            << QStringLiteral("Jose\u0301") << QStringLiteral("José") << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void latinText()
    {
        QFETCH(QString, text);
        QFETCH(QString, latin);
        QFETCH(bool, changed);
        // The flag starts at the opposite of the expected value, so the check proves LatinText
        // sets it in both directions.
        bool wasChanged = !changed;
        QCOMPARE(LatinText(text, &wasChanged), latin);
        QCOMPARE(wasChanged, changed);
        // A round trip through Windows-1252 must return the result unchanged, so the result holds
        // only characters that the encoding can store.
        QCOMPARE(fromCp1252(toCp1252(latin)), latin);
    }

    // Contacts taken in: the list shows the names as they are saved, the summary says how
    // many were rewritten, and the file holds them without a "?".
    void namesWindows1252CannotHold()
    {
        Case c;
        const QByteArray contacts = card({"BEGIN:VCARD",
                                          "VERSION:3.0",
                                          "FN:Łukasz Wróbel",
                                          "BDAY:1980-04-05",
                                          "ANNIVERSARY:2010-06-05",
                                          "END:VCARD",
                                          "BEGIN:VCARD",
                                          "VERSION:3.0",
                                          "FN:李小龍",
                                          "BDAY:1940-11-27",
                                          "END:VCARD",
                                          "BEGIN:VCARD",
                                          "VERSION:3.0",
                                          "FN:Zoë Ölmann",
                                          "BDAY:1975-07-01",
                                          "END:VCARD",
                                          "BEGIN:VCARD",
                                          "VERSION:3.0",
                                          "FN:Anna 🎂",
                                          "item1.X-ABDATE:2001-01-01",
                                          "item1.X-ABLabel:Geburt 👶",
                                          "END:VCARD"});
        // The scripted file dialog answers with the written path, which c.write returns.
        c.dialogs->answerText(c.write("Kontakte.vcf", contacts));
        QCOMPARE(c.files.Open(), Outcome::Done);
        // Łukasz's card gives two rows, both rewritten. The emoji in "Anna 🎂" and in the label
        // "Geburt 👶" is removed along with the blank before it. Zoë Ölmann stays unchanged.
        QCOMPARE(shown(c.model),
                 (QStringList{"Lukasz Wróbel|05.04.1980|Widder|3|Geburtstag",
                              "Lukasz Wróbel|05.06.2010|Zwillinge|4|Jahrestag",
                              "Li Xiao Long|27.11.1940|Schütze|3|Geburtstag",
                              "Zoë Ölmann|01.07.1975|Krebs|3|Geburtstag", "Anna|01.01.2001|Steinbock|56|Geburt"}));
        QCOMPARE(c.boxes().size(), 1);
        // "3 Namen" matches the three cards whose names changed. The second Łukasz row and the
        // changed label are not counted on their own.
        QCOMPARE(c.boxes().at(0).text, QStringLiteral("Aus den Kontakten wurden 5 Jahrestage übernommen.\n"
                                                      "Kein Kontakt wurde übersprungen.\n"
                                                      "3 Namen wurden in lateinische Schrift umgeschrieben."));
        // Saving writes the collection next to the contacts as Kontakte.QAV.
        QCOMPARE(c.files.Save(), Outcome::Done);
        const QByteArray saved = readBytes(c.dir.filePath("Kontakte.QAV"));
        QVERIFY(!saved.contains('?'));
        // The literal is split after \xF3 because a hex escape would otherwise swallow the
        // following b, which is also a hex digit. The accents are stored as single Windows-1252
        // bytes.
        QVERIFY(saved.contains("\"Lukasz Wr\xF3"
                               "bel\",\"05.04.1980\""));
        QVERIFY(saved.contains("\"Zo\xEB \xD6lmann\""));
    }

    // ---- The collector's open and add ------------------------------------------------

    void dialogsOfferContacts()
    {
        // Both the open dialog and the add dialog must offer the same six filters. The collection
        // filter comes first and is preselected, and contacts are fourth.
        for (bool forAdd : {false, true}) {
            const FileDialogOptions o = CollectionFiles::readDialogOptions(QStringLiteral("t"), forAdd);
            QStringList descriptions;
            for (const FileFilter &f : o.filters)
                descriptions << f.description;
            QCOMPARE(descriptions.size(), 6);
            QCOMPARE(descriptions.at(0), QStringLiteral("QAV-Sammlungen (*.QAV)"));
            QCOMPARE(descriptions.at(3), QStringLiteral("Kontakte (*.vcf)"));
            QCOMPARE(o.filters.at(3).patterns, QStringLiteral("*.vcf"));
            QCOMPARE(o.filterIndex, 0);
        }
    }

    // Opened, contacts become a new collection that is saved beside them under ".QAV",
    // never over the contacts file.
    void openContacts_data()
    {
        // The contacts file chosen, and the name of the collection expected next to it.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("vcf") << "Kontakte.vcf"
                             << "Kontakte.QAV";
        // The extension is recognised regardless of case, and the .QAV name keeps the base name.
        QTest::newRow("VCF") << "Telefon.VCF"
                             << "Telefon.QAV";
    }
    void openContacts()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, savedName);
        Case c;
        // The phone export is written to the temporary directory, and the open dialog answers with
        // its path.
        const QString p = c.write(fileName, phoneExport());
        c.dialogs->answerText(p);
        QCOMPARE(c.files.Open(), Outcome::Done);
        QCOMPARE(c.display.beeps, 0); // the file-type check passes "VCF"
        // The three entries come from the first two cards. The yearless birthday shows "----".
        QCOMPARE(shown(c.model), (QStringList{"Anna Schmidt|02.01.1970|Steinbock|3|Geburtstag",
                                              "Bernd Weber|24.12.----|Steinbock|3|Geburtstag",
                                              "Bernd Weber|10.06.1995|Zwillinge|4|Jahrestag"}));
        QCOMPARE(c.model.entryCount(), qint64(3));
        const QString saved = c.dir.filePath(savedName);
        // Both the shown name and the path point to the .QAV next to the contacts, so the next
        // Save never writes into the .vcf. The model is modified because nothing has been saved
        // there yet.
        QCOMPARE(c.model.shownName(), saved);
        QCOMPARE(c.model.currentPath(), saved);
        QVERIFY(c.model.isModified());
        // Exactly one information box, with only an OK button, carries the summary. It counts
        // three entries and the single dateless card as skipped.
        QCOMPARE(c.boxes().size(), 1);
        const DialogRecord box = c.boxes().at(0);
        QCOMPARE(box.title, kInfoTitle);
        QCOMPARE(box.icon, MsgIcon::Information);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QCOMPARE(box.text, QStringLiteral("Aus den Kontakten wurden 3 Jahrestage übernommen.\n"
                                          "1 Kontakt ohne Datum wurde übersprungen."));
        // Once the import is done, neither the busy state nor the filling state is left on the
        // display.
        QVERIFY(!c.display.busy);
        QVERIFY(!c.display.filling);

        QCOMPARE(c.files.Save(), Outcome::Done);
        // The contacts file is unchanged after saving. The collection file holds the rows in CSV
        // form, with the open year written as 3333 where the list shows "----".
        QCOMPARE(readBytes(p), phoneExport());
        QCOMPARE(readBytes(saved), QByteArray("\"Anna Schmidt\",\"02.01.1970\",\"Steinbock\",3,\"Geburtstag\"\r\n"
                                              "\"Bernd Weber\",\"24.12.3333\",\"Steinbock\",3,\"Geburtstag\"\r\n"
                                              "\"Bernd Weber\",\"10.06.1995\",\"Zwillinge\",4,\"Jahrestag\"\r\n"));
        // After a successful save the model is no longer modified.
        QVERIFY(!c.model.isModified());
    }

    // A path given on the command line opens contacts the same way as the dialog, without asking
    // for a file.
    void openFromCommandLine()
    {
        Case c;
        const QString p = c.write("Kontakte.vcf", phoneExport());
        QCOMPARE(c.files.OpenFromCommandLine(p), Outcome::Done);
        QCOMPARE(c.model.rowCount(), 3);
        // The path again points to the .QAV beside the .vcf, and the model stays modified until it
        // is saved.
        QCOMPARE(c.model.currentPath(), c.dir.filePath("Kontakte.QAV"));
        QVERIFY(c.model.isModified());
    }

    // The wording of the summary for one entry, for none, and for a rewritten name.
    void summaryWording_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("summary");
        const QByteArray one = card({"BEGIN:VCARD", "FN:A", "BDAY:19700102", "END:VCARD"});
        const QByteArray none = card({"BEGIN:VCARD", "FN:B", "END:VCARD"});
        // One entry uses the singular, and "Kein Kontakt" appears when nothing was skipped.
        QTest::newRow("one, none skipped")
            << one << "Aus den Kontakten wurde 1 Jahrestag übernommen.\nKein Kontakt wurde übersprungen.";
        // Two dateless cards give "kein Jahrestag" and the plural form for the skipped contacts.
        QTest::newRow("none, two skipped") << none + none
                                           << "Aus den Kontakten wurde kein Jahrestag übernommen.\n"
                                              "2 Kontakte ohne Datum wurden übersprungen.";
        // The third line only appears when at least one name was rewritten. Here Łucja is the only
        // one.
        QTest::newRow("one name rewritten")
            << card({"BEGIN:VCARD", "FN:Łucja", "BDAY:19700102", "END:VCARD"}) + one
            << "Aus den Kontakten wurden 2 Jahrestage übernommen.\nKein Kontakt wurde übersprungen.\n"
               "1 Name wurde in lateinische Schrift umgeschrieben.";
    }
    void summaryWording()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, summary);
        Case c;
        c.dialogs->answerText(c.write("k.vcf", text));
        // Each variant opens successfully, even when it yields no entry.
        QCOMPARE(c.files.Open(), Outcome::Done);
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes().at(0).text, summary);
        // Nothing taken: nothing to save.
        QCOMPARE(c.model.isModified(), c.model.rowCount() > 0);
    }

    // Added to an open collection, the entries go behind its rows; the collection stays the
    // target of the next save.
    void addContacts()
    {
        // One row is opened first, then the contacts are added to it.
        Case c;
        const QString collection =
            c.write("Familie.qav", line("Dora", "01.01.2001", "Steinbock", 12, "Tante") + "\r\n");
        c.dialogs->answerText(collection);
        QCOMPARE(c.files.Open(), Outcome::Done);
        // A freshly opened collection starts unmodified, so the later modified flag comes from the
        // add.
        QVERIFY(!c.model.isModified());
        // The dialog records are cleared between the two commands, so the single box checked
        // afterwards is the add's summary.
        c.dialogs->clear();
        c.dialogs->answerText(c.write("Kontakte.vcf", phoneExport()));
        QCOMPARE(c.files.Add(), Outcome::Done);
        // The existing Dora row stays first, and the contacts' three entries follow in the file's
        // order.
        QCOMPARE(shown(c.model),
                 (QStringList{"Dora|01.01.2001|Steinbock|12|Tante", "Anna Schmidt|02.01.1970|Steinbock|3|Geburtstag",
                              "Bernd Weber|24.12.----|Steinbock|3|Geburtstag",
                              "Bernd Weber|10.06.1995|Zwillinge|4|Jahrestag"}));
        QCOMPARE(c.model.entryCount(), qint64(4));
        // The target of the next save is still Familie.qav, not a name derived from the .vcf.
        QCOMPARE(c.model.currentPath(), collection);
        QVERIFY(c.model.isModified());
        QCOMPARE(c.boxes().size(), 1);
        QCOMPARE(c.boxes().at(0).title, kInfoTitle);
    }

    // A ".vcf" that holds no contacts adds nothing and says why; its size alone is never a
    // reason (a card too large: test_contactproducers).
    void unusableContactsFile_data()
    {
        // Whether the file is extended with zero bytes before reading.
        QTest::addColumn<bool>("sparse");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("no vCard") << false << "Die Datei enthält keine Kontakte im vCard-Format:";
        QTest::newRow("no vCard, 65 MB of zero bytes behind")
            << true << "Die Datei enthält keine Kontakte im vCard-Format:";
    }
    void unusableContactsFile()
    {
        // Each variant is checked both as an open and as an add to an already opened collection.
        QFETCH(bool, sparse);
        QFETCH(QString, firstLine);
        for (bool add : {false, true}) {
            Case c;
            const QString collection = c.write("Familie.qav", line("Dora", "01.01.2001") + "\r\n");
            if (add) {
                c.dialogs->answerText(collection);
                QCOMPARE(c.files.Open(), Outcome::Done);
                c.dialogs->clear();
            }
            // The file has a BDAY line but no BEGIN:VCARD, so it is not vCard data.
            const QString p = c.write("Notiz.vcf", "Einkaufen: Brot, Milch\r\nBDAY:19700102\r\n");
            if (sparse) {
                QFile f(p);
                // Resizing extends the file with zero bytes to 65 MiB. The error message must
                // still be the "no vCard" one, not one about the file's size.
                QVERIFY(f.resize(65 * 1024 * 1024));
            }
            c.dialogs->answerText(p);
            QCOMPARE(add ? c.files.Add() : c.files.Open(), Outcome::Failed);
            QCOMPARE(c.boxes().size(), 1);
            const DialogRecord box = c.boxes().at(0);
            QCOMPARE(box.title, kErrorTitle);
            QCOMPARE(box.icon, MsgIcon::Critical);
            // The error box states the reason, the path, and that nothing was taken.
            QCOMPARE(box.text, firstLine + "\n" + p + "\n\nEs wurde nichts übernommen.");
            // On add, the opened collection keeps its one row. On open, the model stays empty and
            // unmodified.
            QCOMPARE(c.model.rowCount(), add ? 1 : 0);
            if (!add)
                QVERIFY(!c.model.isModified());
            // A failed import leaves the display's filling state off.
            QVERIFY(!c.display.filling);
        }
    }

    // A long import shows in panel 5 how far the file is read and lets window events run
    // at every step, with the rows of the cards read so far in the list; a command started
    // meanwhile is ignored.
    void longImportShowsProgress()
    {
        Case c;
        // 20000 cards of about 60 bytes each, enough to produce many progress steps.
        const int n = 20000;
        QByteArray bytes;
        bytes.reserve(n * 60);
        for (int i = 0; i < n; ++i)
            bytes += card(
                {"BEGIN:VCARD", "VERSION:3.0", "FN:Kontakt " + QByteArray::number(i), "BDAY:19700102", "END:VCARD"});
        // The percentage shown and the number of list rows at each point where events could run.
        struct Step {
            int percent;
            int rows;
        };
        QList<Step> steps;
        QList<Outcome> during;
        const QString prefix = QStringLiteral(" Kontakte werden gelesen.. ");
        // Runs whenever the import lets window events run. Only calls made while the files object
        // is busy and the status shows the reading text are recorded.
        c.display.onProcessEvents = [&] {
            if (!c.files.isBusy() || !c.display.status().startsWith(prefix))
                return;
            // The status reads, for example, " Kontakte werden gelesen.. 37 %". The rest after the
            // prefix is "37 %", and chopped(2) removes " %" to leave 37.
            const QString rest = c.display.status().mid(prefix.size());
            QVERIFY(rest.endsWith(QStringLiteral(" %")));
            steps.append({rest.chopped(2).toInt(), c.model.rowCount()});
            // On the first step only, all four commands are tried while the import is running.
            // Each must return Ignored.
            if (during.isEmpty())
                during << c.files.Open() << c.files.Add() << c.files.Save() << c.files.New();
        };
        c.dialogs->answerText(c.write("Viele.vcf", bytes));
        QCOMPARE(c.files.Open(), Outcome::Done);
        QCOMPARE(c.model.rowCount(), n);
        QCOMPARE(c.model.entryCount(), qint64(n));
        // After the import the status is back to "Bereit.", and every card is a row.
        QCOMPARE(c.display.status(), QStringLiteral("Bereit."));
        QCOMPARE(during, QList<Outcome>(4, Outcome::Ignored));

        // Both the percentage and the row count may only grow from step to step. At least 50
        // distinct percentages must appear, and none of them is 100 while reading.
        QSet<int> percents;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            percents.insert(steps.at(i).percent);
            if (i > 0) {
                QVERIFY(steps.at(i).percent >= steps.at(i - 1).percent);
                QVERIFY(steps.at(i).rows >= steps.at(i - 1).rows);
            }
        }
        QVERIFY2(percents.size() >= 50, qPrintable(QString::number(percents.size())));
        QVERIFY(steps.constLast().percent < 100);
        // Halfway through the file, about half the rows are in the list.
        const Step half = *std::find_if(steps.begin(), steps.end(), [](const Step &s) { return s.percent >= 50; });
        QVERIFY2(half.rows > n / 3 && half.rows < n * 2 / 3, qPrintable(QString::number(half.rows)));
    }

    // A FIFO named like contacts is never read (it would block): the not-found path.
    void fifoIsNotRead()
    {
        Case c;
        const QString p = c.dir.filePath("Kontakte.vcf");
        // Creates a FIFO with mode 0600 under a contacts name. Opening it must fail with an error
        // box, not wait for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        c.dialogs->answerText(p);
        QCOMPARE(c.files.Open(), Outcome::Failed);
        QVERIFY(c.boxes().size() >= 1);
        QCOMPARE(c.boxes().constLast().title, kErrorTitle);
        // Nothing is added to the list from the FIFO.
        QCOMPARE(c.model.rowCount(), 0);
    }
};

// QTEST_MAIN supplies main, which creates the application and runs the slots. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(VCardTest)
#include "test_vcard.moc"
