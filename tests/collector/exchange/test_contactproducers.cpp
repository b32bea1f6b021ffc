// Contacts files as real producers write them, taken in by the collector's "open": KDE's
// KContacts (fixture files its VCardConverter wrote, see fixtures/kcontacts_writer.cpp),
// Evolution's libebook-contacts and python3-vobject (written at run time by
// contacts_producers.py), and the documented forms of phones, Apple and Outlook where no
// producer is at hand (code pages, 2.1 base64, a phone export with photos).

#include "collection/collectionfiles.h"
#include "collection/collectionmodel.h"
#include "contactfilecase.h"
#include "exchange/latintext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qav;
using namespace qav::test;
using Outcome = CollectionFiles::Outcome;

namespace {

// The producers' files are read on a day of 2026.
struct Case : ContactFileCase {
    // Only the clock differs from ContactFileCase's default day in 2024; the temporary folder,
    // model, recording display and scripted dialogs are the base's, built fresh for each Case.
    Case() : ContactFileCase(QDate(2026, 5, 17)) {}
};

// Joins the expected lines of a box with newlines, the form the box texts are compared in; an
// empty QString in the list stands for an empty line, as in the oversized-card text.
QString summary(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Each test builds its own Case, so model, dialogs and clock start fresh; only m_produced, filled
// once in initTestCase, is shared by all tests.
class ContactProducersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_produced;

private Q_SLOTS:
    // python3-vobject and libebook-contacts write their files once for all tests.
    void initTestCase()
    {
        // Without the temporary folder the script would have nowhere to write, and every test that
        // reads from m_produced would fail later with a less clear message.
        QVERIFY(m_produced.isValid());
        // The script gets the folder as its one argument and writes its files there; the tests
        // later read them by name (libebook-base64.vcf, vobject-emoji-fn.vcf and so on).
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QT_TESTCASE_SOURCEDIR "/collector/exchange/contacts_producers.py"), m_produced.path()});
        // Waits up to 60 seconds; in Qt Test a failure in initTestCase skips the whole class, so
        // no test runs against files that were never written.
        QVERIFY(python.waitForFinished(60000));
        // A crash or a non-zero exit fails here with the script's standard error as the message.
        QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
                 python.readAllStandardError().constData());
    }
    // Runs before every test function, so no setting stored by an earlier test carries over into
    // how the next file is read.
    void init() { clearSettings(); }

    // A phone or macOS export of 900 contacts with a 75 KB photo each (94 MB): the photos are
    // passed over as the file is read, whatever its size. Some photos stand folded in base64
    // as 3.0 writes them, some unfolded on one line as a data URI of 4.0.
    void addressBookWithPhotos()
    {
        Case c;
        const QString path = c.dir.filePath(QStringLiteral("Adressbuch.vcf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 75 × 1024 = 76800 bytes of one repeated byte, which base64 turns into 102400 characters;
        // the same photo goes into every card.
        const QByteArray photo = QByteArray(75 * 1024, '\x5A').toBase64();
        QByteArray folded = "PHOTO;ENCODING=b;TYPE=JPEG:";
        // Cuts the base64 into pieces of 74 characters and puts CR LF and a blank before every
        // piece after the first, the vCard line folding; 102400 / 74 gives 1384 pieces on 1384
        // physical lines.
        for (qsizetype i = 0; i < photo.size(); i += 74)
            folded += (i == 0 ? QByteArray() : QByteArray("\r\n ")) + photo.mid(i, 74);
        // The 4.0 form keeps the whole photo on one physical line of more than 100 KB, so the
        // reader also has to pass over a single very long line.
        const QByteArray oneLine = "PHOTO:data:image/jpeg;base64," + photo;
        constexpr int kCards = 900;
        for (int i = 0; i < kCards; ++i) {
            // i % 10 == 9 holds for i = 9, 19, …, 899, so 90 of the 900 cards are 4.0 and 810 are
            // 3.0.
            const bool four = i % 10 == 9;
            const QByteArray text =
                card({"BEGIN:VCARD", four ? "VERSION:4.0" : "VERSION:3.0", four ? oneLine : folded,
                      "FN:Kontakt " + QByteArray::number(i), "BDAY:" + QByteArray::number(1950 + i % 50) + "-03-05",
                      "LOGO;ENCODING=b;TYPE=PNG:" + photo.left(1000), "END:VCARD"});
            // Each card is written straight to the file rather than built up in memory, and a
            // short write fails at once.
            QCOMPARE(f.write(text), text.size());
        }
        QVERIFY(f.flush());
        // Confirms the file really holds what the test is about; roughly 810 × 107 KB plus 90 ×
        // 103 KB is about 96 MB.
        QVERIFY(f.size() > 94 * 1000 * 1000);
        f.close();
        // open() returns an empty record unless exactly one box was shown, so a second box or none
        // fails the title check below.
        const DialogRecord box = c.open(path);
        QCOMPARE(box.title, kInfoTitle);
        QCOMPARE(box.text,
                 summary({"Aus den Kontakten wurden 900 Jahrestage übernommen.", "Kein Kontakt wurde übersprungen."}));
        QCOMPARE(c.model.rowCount(), kCards);
        // 5 March gives Fische; a BDAY is entered with symbol 3 and the remark Geburtstag.
        QCOMPARE(shown(c.model).constFirst(), QStringLiteral("Kontakt 0|05.03.1950|Fische|3|Geburtstag"));
        QCOMPARE(shown(c.model).constLast(), QStringLiteral("Kontakt 899|05.03.1999|Fische|3|Geburtstag"));
        // Removes the 94 MB file as soon as the checks pass; if a check fails first, the temporary
        // folder still removes it when c is destroyed.
        QVERIFY(QFile::remove(path));
    }

    // A card of more dates than a card may hold stops the import with a box that names the
    // card; nothing of the file is taken.
    void oversizedCardIsNamed()
    {
        Case c;
        // The first card is complete. The second, Übervoll, is left open, so the ANNIVERSARY lines
        // below all belong to it.
        QByteArray bytes = card(
            {"BEGIN:VCARD", "FN:Erste", "BDAY:19700102", "END:VCARD", "BEGIN:VCARD", "FN:Übervoll", "BDAY:19700102"});
        // 1,000,002 lines of at most 23 bytes each are reserved ahead, so the byte array is not
        // reallocated again and again while a million lines are appended.
        bytes.reserve(bytes.size() + 1'000'002 * 23);
        // i runs from 0 to 1,000,000 inclusive, giving 1,000,001 anniversaries plus the BDAY:
        // 1,000,002 dates. Each value is valid: i % 9000 steps the year from 1000 to 9999, and i /
        // 9000 % 28 steps the day from 01 to 28, so i = 1 gives 10010101 and i = 9000 gives
        // 10000102.
        for (int i = 0; i <= 1'000'000; ++i)
            bytes += "ANNIVERSARY:" + QByteArray::number(10000101 + i % 9000 * 10000 + i / 9000 % 28) + "\r\n";
        // Closes Übervoll and adds a valid third card; that even the first and third cards are not
        // taken shows the whole import is stopped.
        bytes += card({"END:VCARD", "BEGIN:VCARD", "FN:Dritte", "BDAY:19700102", "END:VCARD"});
        const QString path = c.write(QStringLiteral("Voll.vcf"), bytes);
        const DialogRecord box = c.open(path);
        QCOMPARE(box.title, kErrorTitle);
        QCOMPARE(box.icon, MsgIcon::Critical);
        // The box names the card by its FN and its place in the file, then the path, an empty line
        // and the note that nothing was taken.
        QCOMPARE(box.text, summary({"Der Kontakt „Übervoll“ (der 2. der Datei) ist zu groß für eine Kontaktdatei "
                                    "(mehr als 1000000 Daten und Bezeichnungen):",
                                    path, QString(), "Es wurde nichts übernommen."}));
        // Row count, entry count and the modified flag all stay as they were before the import.
        QCOMPARE(c.model.rowCount(), 0);
        QCOMPARE(c.model.entryCount(), qint64(0));
        QVERIFY(!c.model.isModified());
    }

    // KContacts writes a 3.0 anniversary as X-KADDRESSBOOK-X-Anniversary and a date field
    // of KAddressBook's own as X-KADDRESSBOOK-X-Name, in 4.0 the anniversary as ANNIVERSARY.
    void kcontacts_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("3.0") << "kcontacts-3.0.vcf";
        QTest::newRow("4.0") << "kcontacts-4.0.vcf";
    }
    void kcontacts()
    {
        QFETCH(QString, fixture);
        Case c;
        // The fixtures live in the source tree; their copy in the Case's temporary folder is the
        // file that gets opened.
        const QString path = QStringLiteral(QT_TESTCASE_SOURCEDIR "/collector/fixtures/") + fixture;
        QVERIFY(QFile::exists(path));
        const DialogRecord box = c.open(c.write(QStringLiteral("kde.vcf"), readBytes(path)));
        // Both fixtures must give these same four rows in this order, so the 3.0 and the 4.0 form
        // have to produce identical entries.
        QCOMPARE(shown(c.model), (QStringList{"Anna Schmidt|02.01.1970|Steinbock|3|Geburtstag",
                                              "Anna Schmidt|29.06.2001|Krebs|4|Jahrestag",
                                              "Bernd Weber|10.06.1995|Zwillinge|4|Jahrestag",
                                              "Carla Kern|06.12.2001|Schütze|56|Namenstag"}));
        QCOMPARE(box.text,
                 summary({"Aus den Kontakten wurden 4 Jahrestage übernommen.", "Kein Kontakt wurde übersprungen."}));
    }

    // Names in the code page their CHARSET names (a phone's 2.1 export), in Latin letters;
    // a code page nobody knows is named in the box, and the name comes from N instead.
    void codePages_data()
    {
        // Each row gives one FN line with its CHARSET parameter as raw bytes, and the Latin name
        // the row is expected to show.
        QTest::addColumn<QByteArray>("fn");
        QTest::addColumn<QString>("name");
        // The bytes as Python's codecs write them: "Иван Петров".encode("windows-1251") ...
        QTest::newRow("Windows-1251") << QByteArray("FN;CHARSET=Windows-1251:\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2")
                                      << "Ivan Petrov";
        QTest::newRow("KOI8-R") << QByteArray("FN;CHARSET=KOI8-R:\xE9\xD7\xC1\xCE") << "Ivan";
        QTest::newRow("ISO-8859-2") << QByteArray("FN;CHARSET=ISO-8859-2:\xA3ucja \xAF\xF3\xB3\xE6") << "Lucja Zólc";
        QTest::newRow("ISO-8859-7, quoted-printable")
            << QByteArray("FN;CHARSET=ISO-8859-7;ENCODING=QUOTED-PRINTABLE:=C5=EB=DD=ED=E7") << "Elene";
        QTest::newRow("ISO-8859-15 euro sign") << QByteArray("FN;CHARSET=ISO-8859-15:Euro \xA4") << "Euro €";
        QTest::newRow("Shift_JIS") << QByteArray("FN;CHARSET=Shift_JIS:\x8E\x52\x93\x63\x91\xBE\x98\x59")
                                   << "Shan Tian Tai Lang";
        QTest::newRow("GB2312") << QByteArray("FN;CHARSET=GB2312:\xD5\xC5\xCE\xB0") << "Zhang Wei";
        QTest::newRow("Big5") << QByteArray("FN;CHARSET=Big5:\xA7\xF5\xA4\x70\xC0\x73") << "Li Xiao Long";
        // The parameter name in lower case and its value in double quotes must still select the
        // code page.
        QTest::newRow("lower case name, quoted")
            << QByteArray("FN;charset=\"windows-1251\":\xC8\xE2\xE0\xED") << "Ivan";
    }
    void codePages()
    {
        QFETCH(QByteArray, fn);
        QFETCH(QString, name);
        Case c;
        // N holds other words than FN, so the expected name shows the readable FN won over N.
        const DialogRecord box = c.open(
            c.write(QStringLiteral("telefon.vcf"),
                    card({"BEGIN:VCARD", "VERSION:2.1", "N:Nachname;Vorname", fn, "BDAY:19700102", "END:VCARD"})));
        QCOMPARE(shown(c.model), QStringList{name + "|02.01.1970|Steinbock|3|Geburtstag"});
        // startsWith leaves the lines that may follow free, such as the count of names rewritten
        // in Latin letters.
        QVERIFY(box.text.startsWith(QStringLiteral("Aus den Kontakten wurde 1 Jahrestag übernommen.")));
        // No "unbekannt" in the box means the code page was recognized.
        QVERIFY2(!box.text.contains(QStringLiteral("unbekannt")), qPrintable(box.text));
    }

    void unknownCodePage()
    {
        Case c;
        // Card 1 has an unreadable FN beside a readable N. Card 2 has N and FN both unreadable,
        // under two unknown names. Card 3 has an unreadable FN and no date.
        const QByteArray text = card(
            {"BEGIN:VCARD", "VERSION:2.1", "N:Petrov;Ivan", "FN;CHARSET=X-UNBEKANNT:\xC8\xE2", "BDAY:19700102",
             "END:VCARD", "BEGIN:VCARD", "VERSION:2.1", "N;CHARSET=X-ALT:\xC8", "FN;CHARSET=X-UNBEKANNT:\xC8",
             "BDAY:19700103", "END:VCARD", "BEGIN:VCARD", "VERSION:2.1", "FN;CHARSET=X-UNBEKANNT:\xC8", "END:VCARD"});
        const DialogRecord box = c.open(c.write(QStringLiteral("telefon.vcf"), text));
        // Card 1's name comes from N, given name first; card 2 has no readable name left and gets
        // "Kontakt ohne Namen".
        QCOMPARE(shown(c.model), (QStringList{"Ivan Petrov|02.01.1970|Steinbock|3|Geburtstag",
                                              "Kontakt ohne Namen|03.01.1970|Steinbock|3|Geburtstag"}));
        // Card 3 is skipped for lack of a date and is not among the 2 contacts counted for unknown
        // character sets; the names are listed in the order they were met.
        QCOMPARE(
            box.text,
            summary({"Aus den Kontakten wurden 2 Jahrestage übernommen.", "1 Kontakt ohne Datum wurde übersprungen.",
                     "Bei 2 Kontakten wurden Texte in unbekanntem Zeichensatz (X-UNBEKANNT, X-ALT) nicht gelesen."}));
        Case one;
        // "END:VCARD" is 9 bytes and CR LF 2 more, so +11 keeps exactly the first card with its
        // line end; its box uses the singular forms.
        const DialogRecord single =
            one.open(one.write(QStringLiteral("k.vcf"), text.left(text.indexOf("END:VCARD") + 11)));
        QCOMPARE(single.text,
                 summary({"Aus den Kontakten wurde 1 Jahrestag übernommen.", "Kein Kontakt wurde übersprungen.",
                          "Bei 1 Kontakt wurde ein Text in unbekanntem Zeichensatz (X-UNBEKANNT) nicht gelesen."}));
    }

    // Base64 text: Evolution's FN;ENCODING=b (libebook-contacts) and a phone's 2.1 BASE64.
    void base64Names()
    {
        Case c;
        QByteArray text = readBytes(m_produced.filePath(QStringLiteral("libebook-base64.vcf")));
        // Makes sure the produced file really holds an FN in base64, so the test cannot pass on
        // plain text alone.
        QVERIFY(text.contains("FN;ENCODING=b:SsO8cmdlbiBNw7xsbGVy"));
        // The added CR LF puts the first appended BEGIN:VCARD on a line of its own even if the
        // produced file does not end with a line break.
        text += "\r\n" + card({"BEGIN:VCARD", "VERSION:2.1",
                               "N;CHARSET=UTF-8;ENCODING=BASE64:" + QByteArray("Müller;Anna;;;").toBase64(),
                               "BDAY:19700102", "END:VCARD", "BEGIN:VCARD", "VERSION:2.1",
                               "FN;CHARSET=Windows-1251;BASE64:" + QByteArray("\xC8\xE2\xE0\xED").toBase64(),
                               "BDAY:19700103", "END:VCARD"});
        c.open(c.write(QStringLiteral("b64.vcf"), text));
        // The produced card gives two rows, a birthday and an anniversary; the appended cards give
        // Anna Müller from N, given name first, and Ivan from the FN in the code page.
        QCOMPARE(
            shown(c.model),
            (QStringList{"Jürgen Müller|04.03.1985|Fische|3|Geburtstag", "Jürgen Müller|29.06.2001|Krebs|4|Jahrestag",
                         "Anna Müller|02.01.1970|Steinbock|3|Geburtstag", "Ivan|03.01.1970|Steinbock|3|Geburtstag"}));
    }

    // Each run of characters Windows-1252 cannot hold is written in Latin letters as one
    // piece; names of a script without case start each word with a capital letter.
    void transliteration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latin");
        QTest::newRow("Greek, whole words")
            << QStringLiteral("Ουρανία Παπαδοπούλου") << QStringLiteral("Ourania Papadopoulou");
        QTest::newRow("Chinese keeps its syllables") << QStringLiteral("张伟") << QStringLiteral("Zhang Wei");
        QTest::newRow("Japanese in Han characters")
            << QStringLiteral("山田太郎") << QStringLiteral("Shan Tian Tai Lang");
        QTest::newRow("Devanagari") << QStringLiteral("राहुल") << QStringLiteral("Rahula");
        QTest::newRow("Arabic ʿayn as an apostrophe") << QStringLiteral("سعاد") << QStringLiteral("S'ad");
        QTest::newRow("Cyrillic keeps its case") << QStringLiteral("Иван Петров") << QStringLiteral("Ivan Petrov");
        QTest::newRow("Korean") << QStringLiteral("김민준") << QStringLiteral("Gimminjun");
        QTest::newRow("Windows-1252 letters stay around a run")
            << QStringLiteral("Łucja Żółć, José 张伟") << QStringLiteral("Lucja Zólc, José Zhang Wei");
        QTest::newRow("an emoji has no Latin form") << QStringLiteral("Anna 🎂") << QStringLiteral("Anna ");
    }
    void transliteration()
    {
        QFETCH(QString, text);
        QFETCH(QString, latin);
        bool changed = false;
        // changed must be set in every row, including the emoji row, where characters are only
        // dropped.
        QCOMPARE(LatinText(text, &changed), latin);
        QVERIFY(changed);
    }

    // An FN of only an emoji (python3-vobject wrote it) gives way to N, then ORG, then
    // NICKNAME.
    void nameWhenFnHasNoLatinForm()
    {
        Case c;
        QByteArray text = readBytes(m_produced.filePath(QStringLiteral("vobject-emoji-fn.vcf")));
        // Checks that the produced card has an FN of only an emoji and a plain N, so the first
        // expected row's name must come from N.
        QVERIFY(text.contains("FN:\xF0\x9F\x8E\x82\r\nN:Kuchen;Karl;;;"));
        // Card 1 falls back past an emoji N to ORG, taking only its first part. Card 2 reaches
        // NICKNAME, whose escaped comma belongs to the first nickname. Card 3 has nothing usable
        // and gets "Kontakt ohne Namen".
        text += card({"BEGIN:VCARD",
                      "VERSION:3.0",
                      "FN:🎉",
                      "N:🎉;;;;",
                      "ORG:Bäckerei Korn;Verkauf",
                      "NICKNAME:Backstube",
                      "BDAY:19800101",
                      "END:VCARD",
                      "BEGIN:VCARD",
                      "VERSION:3.0",
                      "FN:🎉",
                      "NICKNAME:Kuchenfee\\, die,Fee",
                      "BDAY:19800102",
                      "END:VCARD",
                      "BEGIN:VCARD",
                      "VERSION:3.0",
                      "FN:🎉",
                      "NICKNAME:🎈",
                      "BDAY:19800103",
                      "END:VCARD"});
        c.open(c.write(QStringLiteral("emoji.vcf"), text));
        QCOMPARE(shown(c.model), (QStringList{"Karl Kuchen|03.02.1971|Wassermann|3|Geburtstag",
                                              "Bäckerei Korn|01.01.1980|Steinbock|3|Geburtstag",
                                              "Kuchenfee, die|02.01.1980|Steinbock|3|Geburtstag",
                                              "Kontakt ohne Namen|03.01.1980|Steinbock|3|Geburtstag"}));
    }

    // The box counts the contacts whose names were rewritten, not their entries.
    void rewrittenNamesCountContacts()
    {
        Case c;
        QByteArray text;
        // 13 cards, each with a name Windows-1252 cannot hold and two dates: 26 entries from 13
        // rewritten names.
        for (int i = 0; i < 13; ++i)
            text += card({"BEGIN:VCARD", "VERSION:3.0", "FN:Łucja " + QByteArray::number(i), "BDAY:19700102",
                          "ANNIVERSARY:20000505", "END:VCARD"});
        // One 2.1 card with a name that needs rewriting and four contact_event dates, one without
        // a year (--12-06): 4 entries, 1 name.
        text += card({"BEGIN:VCARD", "VERSION:2.1", "N:Wróbel;Łukasz;;;",
                      "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2010-06-05;1;;;;;;;;;;;;;",
                      "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;--12-06;0;Imieniny Łukasza;;;;;;;;;;;;",
                      "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;1971-03-04;2;;;;;;;;;;;;;",
                      "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;1970-01-02;3;;;;;;;;;;;;;", "END:VCARD"});
        const DialogRecord box = c.open(c.write(QStringLiteral("k.vcf"), text));
        // 26 + 4 = 30 rows, but 13 + 1 = 14 names rewritten, since the count goes by contact, not
        // by entry.
        QCOMPARE(c.model.rowCount(), 30);
        QCOMPARE(box.text,
                 summary({"Aus den Kontakten wurden 30 Jahrestage übernommen.", "Kein Kontakt wurde übersprungen.",
                          "14 Namen wurden in lateinische Schrift umgeschrieben."}));
        Case android;
        const DialogRecord one =
            android.open(android.write(QStringLiteral("a.vcf"), text.mid(text.lastIndexOf("BEGIN"))));
        QCOMPARE(one.text,
                 summary({"Aus den Kontakten wurden 4 Jahrestage übernommen.", "Kein Kontakt wurde übersprungen.",
                          "1 Name wurde in lateinische Schrift umgeschrieben."}));
    }

    // Apple's 1604 for "no year" is the open year also where a program lost its mark
    // (python3-vobject wrote the file).
    void appleYearWithoutMark()
    {
        Case c;
        const QByteArray text = readBytes(m_produced.filePath(QStringLiteral("vobject-1604.vcf")));
        // Confirms the produced file carries the year 1604 with no other mark beside it.
        QVERIFY(text.contains("BDAY;VALUE=date:1604-03-03"));
        c.open(c.write(QStringLiteral("apple.vcf"), text));
        // Both dates come out with the open year "----"; the zodiac still follows day and month.
        QCOMPARE(shown(c.model),
                 (QStringList{"Ohne Jahr|03.03.----|Fische|3|Geburtstag", "Ohne Jahr|04.07.----|Krebs|4|Jahrestag"}));
    }

    // A year alone beside a usable date (python3-vobject wrote it) is counted in the box.
    void unusableDatesAreCounted()
    {
        Case c;
        QByteArray text = readBytes(m_produced.filePath(QStringLiteral("vobject-year-only.vcf")));
        // The produced card's BDAY is a year alone; the row kept comes from its other date, an
        // anniversary.
        QVERIFY(text.contains("BDAY:1985\r\n"));
        const DialogRecord box = c.open(c.write(QStringLiteral("jahr.vcf"), text));
        QCOMPARE(shown(c.model), QStringList{"Jahr Allein|05.06.2010|Zwillinge|4|Jahrestag"});
        QCOMPARE(box.text, summary({"Aus den Kontakten wurde 1 Jahrestag übernommen.",
                                    "Kein Kontakt wurde übersprungen.", "1 unbrauchbares Datum wurde übersprungen."}));

        Case more;
        // Adds card B with one good BDAY and three dates that cannot be read, and a card whose
        // only date is a year, which is skipped as a contact without a date.
        text += card({"BEGIN:VCARD", "VERSION:4.0", "FN:B", "BDAY:19700102", "ANNIVERSARY;VALUE=text:im Mai",
                      "item1.X-ABDATE:2001-02-30", "item1.X-ABLabel:Falsch",
                      "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;1985;1;;;;;;;;;;;;;", "END:VCARD",
                      "BEGIN:VCARD", "VERSION:4.0", "FN:Nur ein Jahr", "BDAY:1985", "END:VCARD"});
        const DialogRecord box2 = more.open(more.write(QStringLiteral("jahr.vcf"), text));
        // Two entries in all: the produced card's anniversary and B's birthday.
        QCOMPARE(box2.text,
                 summary({"Aus den Kontakten wurden 2 Jahrestage übernommen.",
                          "1 Kontakt ohne Datum wurde übersprungen.", "4 unbrauchbare Daten wurden übersprungen."}));
    }

    // UTF-16 without a byte order mark (python3-vobject's text encoded so), known by the
    // zero bytes of its ASCII letters.
    void utf16WithoutMark_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("little endian") << "vobject-utf16le.vcf";
        QTest::newRow("big endian") << "vobject-utf16be.vcf";
    }
    void utf16WithoutMark()
    {
        QFETCH(QString, file);
        Case c;
        const QByteArray text = readBytes(m_produced.filePath(file));
        // The first ten bytes must spell BEGIN in UTF-16 with no byte order mark before them, in
        // either byte order.
        QVERIFY(text.startsWith(QByteArray("B\0E\0G\0I\0N\0", 10)) ||
                text.startsWith(QByteArray("\0B\0E\0G\0I\0N", 10)));
        const DialogRecord box = c.open(c.write(QStringLiteral("utf16.vcf"), text));
        // The information title shows the file was read as a contacts file and not refused.
        QCOMPARE(box.title, kInfoTitle);
        QCOMPARE(shown(c.model), QStringList{"Jürgen Müller|30.07.1965|Löwe|3|Geburtstag"});
    }
};

QTEST_MAIN(ContactProducersTest)
#include "test_contactproducers.moc"
