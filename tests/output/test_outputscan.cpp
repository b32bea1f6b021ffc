// The due-anniversary scan as the user sees it: cells of the real window's list, its
// summary line and status panels, with a fixed clock.

#include "calendarwindow.h"
#include "core/dates.h"
#include "outputtesthelpers.h"
#include "scan.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

using namespace qav;
using namespace qav::test;

namespace {
// All ten columns in the order the window shows them when no setting hides any. "Dif. Tage"
// appears twice: column 2 is the span from the base date to the occurrence, and column 7 is the
// days elapsed up to today. The megabyte test looks up "Bemerkung" here to get column 6.
const QStringList kAllHeaders{"Jahrestag", "Datum",     "Dif. Tage", "Wochentag",   "Alter",
                              "Tierkreis", "Bemerkung", "Dif. Tage", "Dif. Wochen", "Dif. Monate"};
}

// Each test builds an OutputCase from a fixed today, a day window (negative looks back) and
// collection lines, optionally with a last-call date. It then calls start() and checks what the
// user would see: model cells, headers, the summary line and its colour, the status panels and the
// recorded dialog boxes.
class OutputScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Today is Monday 10.03.1997 with a 7-day window. Bernd is due today (span 0), Hund in 2 days
    // and Anna in exactly 7. Anna's row shows that the last day of the window counts. Clara at 8
    // days falls outside, which makes the panel " 3 /  4": rows shown over entries read.
    void workedExamplesLookingAhead()
    {
        OutputCase c(d("10.03.1997"), 7,
                     {line("Anna", "17.03.1960", "", 3, "Tante"), line("Bernd", "10.03.1996"),
                      line("Hund", "12.03.----"), line("Clara", "18.03.1950")});
        c.start();
        QCOMPARE(c.dialogs->messages().size(), 0);
        QStringList headers;
        for (int col = 0; col < c.model()->columnCount(); ++col)
            headers << c.model()->headerData(col, Qt::Horizontal).toString();
        QCOMPARE(headers, kAllHeaders);
        // Sorted by the days column; Clara (8 days) is outside the window.
        QCOMPARE(c.names(), (QStringList{"Bernd", "Hund", "Anna"}));
        // The elapsed counts fit counting boundaries crossed rather than full units. For Anna,
        // Thursday 17.03.1960 to Monday 10.03.1997 is 13507 days. Counting the first Sunday after
        // 3 days plus 13504/7 more gives 1930 weeks, and (1997-1960)*12 + (3-3) gives 444 months.
        QCOMPARE(c.rowTexts(0), (QStringList{"Bernd", "10.03.1996", "00", "Montag", "1  Jahr", "Fische", "",
                                             "365  Tage", "52  Wochen", "12  Monate"}));
        // An entry without a year gets a sign and a weekday but no age and no elapsed cells.
        QCOMPARE(c.rowTexts(1), (QStringList{"Hund", "12.03.----", "02", "Mittwoch", "", "Fische", "", "", "", ""}));
        QCOMPARE(c.rowTexts(2), (QStringList{"Anna", "17.03.1960", "07", "Montag", "37  Jahre", "Fische", "Tante",
                                             "13507  Tage", "1930  Wochen", "444  Monate"}));
        QCOMPARE(c.summary(), QStringLiteral("3 mal im positiven Zeitraum von 7 Tagen"));
        // Light green marks a non-empty ahead window. The empty case expects yellow and the
        // due-today captions expect white.
        QCOMPARE(c.summaryColour(), QColor(0x80, 0xFF, 0x80));
        QCOMPARE(c.window->panelText(2), QStringLiteral(" 3 /  4"));
        QCOMPARE(c.window->panelText(1), c.path());
        QVERIFY(!c.window->isBusy());
        // A finished scan records today as the last output day.
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("10.03.1997"));
        // Symbols are hidden by default: no pictures.
        QVERIFY(c.model()->index(0, 0).data(Qt::DecorationRole).isNull());
    }

    void workedExamplesLookingBack()
    {
        // With -7 the window runs back from today. 05.03 lies 5 days back and is shown with an
        // unsigned "05". 12.03 lies ahead, so it is not counted.
        OutputCase c(d("10.03.1997"), -7, {line("Fünf", "05.03.1980"), line("Zwölf", "12.03.1980")});
        c.start();
        QCOMPARE(c.names(), QStringList{"Fünf"});
        QCOMPARE(c.cell(0, 2), QStringLiteral("05"));
        QCOMPARE(c.cell(0, 4), QStringLiteral("17  Jahre"));
        QCOMPARE(c.summary(), QStringLiteral("1 mal im negativen Zeitraum von -7 Tagen"));
        QCOMPARE(c.window->panelText(2), QStringLiteral(" 1 /  2"));
    }

    void emptyCollection()
    {
        // An empty collection still completes a scan. Lastcall is first set to 1990 so that the
        // test can see the scan move it to today.
        OutputCase c(d("10.03.1997"), 7, {});
        setAusgabe(key::Lastcall, QStringLiteral("01.01.1990"));
        c.start();
        QCOMPARE(c.rows(), 0);
        QCOMPARE(c.summary(), QStringLiteral("** Kein passender Eintrag für gewählten Zeitraum **"));
        QCOMPARE(c.summaryColour(), QColor(0xFF, 0xFF, 0x80));
        // With no rows the panel shows "--" in place of the row count.
        QCOMPARE(c.window->panelText(2), QStringLiteral(" -- /  0"));
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("10.03.1997"));
        // Nothing to copy.
        QVERIFY(!c.window->toolbarButton(9)->isEnabled());
        // Copy is offered neither in the toolbar nor in the menu when the list is empty.
        QVERIFY(!c.window->menuAction(QStringLiteral("mnucopy"))->isEnabled());
    }

    void todayCaptions_data()
    {
        // A window of 0 days shows only entries due today, and the summary becomes a caption
        // counting them.
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one") << 1 << QStringLiteral("*** HEUTE  EIN  EINTRAG ***");
        QTest::newRow("two") << 2 << QStringLiteral("*** HEUTE  2  EINTRÄGE ***");
    }
    void todayCaptions()
    {
        QFETCH(int, entries);
        QFETCH(QString, caption);
        // "Morgen" is due tomorrow and must be left out by the 0-day window. The loop adds 1 or 2
        // entries for 10.06 with distinct years 1950+i.
        QList<QByteArray> lines{line("Morgen", "11.06.1970")};
        for (int i = 0; i < entries; ++i)
            lines << line(QStringLiteral("Heute %1").arg(i), "10.06.19" + QByteArray::number(50 + i));
        OutputCase c(d("10.06.2005"), 0, lines);
        c.start();
        QCOMPARE(c.rows(), entries);
        QCOMPARE(c.summary(), caption);
        QCOMPARE(c.summaryColour(), QColor(Qt::white));
    }

    void unknownYearOnItsDay()
    {
        // 24.12.2010 was a Friday. The entry still gets its sign and remark while the age and
        // elapsed cells stay empty.
        OutputCase c(d("24.12.2010"), 0, {line("Heiligabend", "24.12.----", "", 1, "Bescherung")});
        c.start();
        QCOMPARE(c.rowTexts(0), (QStringList{"Heiligabend", "24.12.----", "00", "Freitag", "", "Steinbock",
                                             "Bescherung", "", "", ""}));
    }

    // The unknown year however the file writes it: "----", or 3333 with blanks around.
    void unknownYearAsWritten_data()
    {
        // Each spelling of an unknown year must come out as the same normalised date cell and the
        // same row as "12.03.----".
        QTest::addColumn<QString>("date");
        QTest::newRow("dashes") << "12.03.----";
        QTest::newRow("3333") << "12.03.3333";
        QTest::newRow("3333 and a blank behind") << "12.03.3333 ";
        QTest::newRow("dashes between blanks") << " 12.03.---- ";
    }
    void unknownYearAsWritten()
    {
        QFETCH(QString, date);
        OutputCase c(d("10.03.1997"), 7, {line("Hund", date)});
        c.start();
        QCOMPARE(c.rows(), 1);
        QCOMPARE(c.rowTexts(0), (QStringList{"Hund", "12.03.----", "02", "Mittwoch", "", "Fische", "", "", "", ""}));
    }

    void signBoundaries_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("sign");
        // Each pair is a sign's first or last day: the date, then the sign expected on it. The row
        // is named after the date.
        const char *cases[][2] = {{"20.01.", "Steinbock"}, {"21.01.", "Wassermann"}, {"23.07.", "Krebs"},
                                  {"24.07.", "Löwe"},      {"21.05.", "Stier"},      {"22.05.", "Zwillinge"},
                                  {"22.11.", "Skorpion"},  {"23.11.", "Schütze"},    {"21.12.", "Schütze"},
                                  {"22.12.", "Steinbock"}, {"19.02.", "Wassermann"}, {"20.02.", "Fische"}};
        for (const auto &c : cases)
            QTest::newRow(c[0]) << QString::fromUtf8(c[0]) << QString::fromUtf8(c[1]);
    }
    void signBoundaries()
    {
        QFETCH(QString, date);
        QFETCH(QString, sign);
        // Today is that day in 2001 with a window of 0, so the single entry (year 1975) is due
        // today and its sign cell can be read.
        const QDate today = parseDayMonthYear(date + QStringLiteral("2001"));
        OutputCase c(today, 0, {line("Eintrag", date + QStringLiteral("1975"))});
        c.start();
        QCOMPARE(c.cell(0, 5), sign);
    }

    void elapsedCounts_data()
    {
        // The entry date here is a full date relative to today, so only the three elapsed cells
        // (columns 7 to 9) are compared.
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("elapsed");
        // Today is Tuesday, 14 March 2023.
        QTest::newRow("yesterday") << "13.03.2023" << -7 << QStringList{"1  Tag", "0  Wochen", "0  Monate"};
        // Saturday 11.03 to Tuesday 14.03 is 3 days and crosses Sunday 12.03, hence 1 week.
        // "yesterday" crosses no Sunday and stays at 0 weeks.
        QTest::newRow("one Sunday between") << "11.03.2023" << -7 << QStringList{"3  Tage", "1  Woche", "0  Monate"};
        // 28.02 to 14.03 is 14 days, crosses two Sundays (05.03 and 12.03) and one month boundary.
        QTest::newRow("previous month") << "28.02.2023" << -28 << QStringList{"14  Tage", "2  Wochen", "1  Monat"};
        // In a look-ahead the entry date lies after today, and the elapsed cells count that
        // distance forward. These rows keep the plural form "Tage" for 1.
        QTest::newRow("tomorrow") << "15.03.2023" << 7 << QStringList{"1  Tage", "0  Wochen", "0  Monate"};
        QTest::newRow("next week") << "21.03.2023" << 7 << QStringList{"7  Tage", "1  Wochen", "0  Monate"};
    }
    void elapsedCounts()
    {
        QFETCH(QString, date);
        QFETCH(int, days);
        QFETCH(QStringList, elapsed);
        OutputCase c(d("14.03.2023"), days, {line("Eintrag", date)});
        c.start();
        QCOMPARE(c.rows(), 1);
        QCOMPARE(c.rowTexts(0).mid(7), elapsed);
    }

    // Several files are scanned in turn into one window, to show for each kind of file whether the
    // list is kept, replaced or emptied. ScanCollection takes the path by reference and may change
    // it.
    void fileKinds()
    {
        OutputCase c(d("10.03.1997"), 7, {line("Anna", "17.03.1960")});
        OutputWindow &w = c.start();
        QCOMPARE(c.rows(), 1);
        const QByteArray bytes =
            serializeCollection({{"Bernd", "11.03.1970", "", 1, ""}, {"Carl", "12.03.1970", "", 1, ""}});

        // A version 1 file: its box, the list unchanged.
        const QString dat = c.dir.filePath(QStringLiteral("alt.dat"));
        // The same serialized bytes are written under each extension, so only the file name
        // decides the outcome.
        QVERIFY(writeFile(dat, bytes));
        QString path = dat;
        w.ScanCollection(path);
        QCOMPARE(c.dialogs->messages().size(), 1);
        QCOMPARE(c.dialogs->messages().at(0).title, QStringLiteral("QAV20-Ausgabe: Vorlage der Versionen 1.x"));
        QCOMPARE(c.dialogs->messages().at(0).text,
                 QStringLiteral("Keine gültige Sammlung für diese Version.\n"
                                "Konvertieren Sie alte Vorlagen erst mit dem Sammler."));
        QCOMPARE(c.dialogs->messages().at(0).icon, MsgIcon::Critical);
        QCOMPARE(c.names(), QStringList{"Anna"});
        // A version 1 file keeps both the old list and the caller's path.
        QCOMPARE(path, dat);

        // A backup copy is read like a collection.
        const QString qvb = c.dir.filePath(QStringLiteral("Jahrestage.qvb"));
        QVERIFY(writeFile(qvb, bytes));
        path = qvb;
        w.ScanCollection(path);
        QCOMPARE(c.names(), (QStringList{"Bernd", "Carl"}));
        // A .qvb is accepted silently, so the box count stays at 1.
        QCOMPARE(c.dialogs->messages().size(), 1);

        // A foreign type: its box, the list emptied, the caller's path emptied, nothing written.
        setAusgabe(key::Lastcall, QStringLiteral("01.01.1990"));
        const QString txt = c.dir.filePath(QStringLiteral("liste.txt"));
        QVERIFY(writeFile(txt, bytes));
        path = txt;
        // A foreign extension empties the list and the caller's path and leaves Lastcall at its
        // earlier value.
        w.ScanCollection(path);
        QCOMPARE(c.dialogs->messages().size(), 2);
        QCOMPARE(c.dialogs->messages().at(1).title, QStringLiteral("QAV20-Ausgabe: fremder Dateityp"));
        QCOMPARE(c.dialogs->messages().at(1).text,
                 QStringLiteral("Keine gültige Dateiendung.\nFalls es sich um eine korrekte Sammlung für\n"
                                "den QAV 2.0 handelt, muß die Dateikennung\n .QAV  oder  .QVB (Sicherheitskopie)\n"
                                "lauten."));
        QCOMPARE(c.rows(), 0);
        QVERIFY(path.isEmpty());
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("01.01.1990"));
        QVERIFY(!w.isBusy());

        // A file that does not exist: its box, the list keeps its rows.
        path = qvb;
        // The .qvb is scanned again first so that the list holds two rows before the missing file
        // is tried.
        w.ScanCollection(path);
        path = c.dir.filePath(QStringLiteral("fehlt.qav"));
        w.ScanCollection(path);
        QCOMPARE(c.dialogs->messages().size(), 3);
        QCOMPARE(c.dialogs->messages().at(2).title,
                 QStringLiteral("QAV20-Ausgabe: Zugriff auf Sammlung nicht möglich"));
        QCOMPARE(c.dialogs->messages().at(2).text,
                 QStringLiteral("Die Sammlung wurde nicht gefunden.\n"
                                "Eine Ausgabe kann nicht erfolgen, da die Sammlung nicht durchsucht werden kann.\n\n"
                                "Wählen Sie eine andere Sammlung aus !"));
        // A missing file leaves the previous two rows in place.
        QCOMPARE(c.rows(), 2);
    }

    void invalidDateInFifthRecord()
    {
        // The fifth record, 31.02.1960, is no real date. Drei (01.01) is read but lies outside the
        // window. Sechs comes after the broken record and is never read.
        OutputCase c(d("10.03.1997"), 7,
                     {line("Eins", "11.03.1960"), line("Zwei", "12.03.1960"), line("Drei", "01.01.1960"),
                      line("Vier", "13.03.1960"), line("Kaputt", "31.02.1960"), line("Sechs", "14.03.1960")});
        c.start();
        QCOMPARE(c.dialogs->messages().size(), 1);
        const DialogRecord box = c.dialogs->messages().at(0);
        QCOMPARE(box.title, QStringLiteral("QAV20-Ausgabe: Fehler beim lesen der Sammlung"));
        // The box uses the Exclamation icon and does not end the program; failureEndsTheProgram
        // covers the fatal kind.
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.text, QStringLiteral("Das Datum von: Kaputt\n"
                                          "ist gar kein Datum bzw. kann nicht interpretiert werden!\n"
                                          "Wert:31.02.1960\n"
                                          "Die Ausgabe kann somit unvollständig oder fehlerhaft erfolgen !\n"
                                          "Öffnen Sie den Sammler mit dieser Sammlung und beheben Sie den Fehler !\n"
                                          "Die Sammlung wird nicht weiter durchsucht."));
        QCOMPARE(c.names(), (QStringList{"Eins", "Zwei", "Vier"}));
        // The entry total is 4 because only the records before the broken one are counted.
        QCOMPARE(c.window->panelText(2), QStringLiteral(" 3 /  4"));
        QCOMPARE(c.summary(), QStringLiteral("3 mal im positiven Zeitraum von 7 Tagen"));
        // The first activation still counts as done after a scan stopped this way.
        QVERIFY(c.window->firstActivationDone());
    }

    // A name or remark of megabytes: each cell shows a readable start of it, its tool tip
    // a little more, both bounded, and so do the row click and the box about a broken
    // date; the collection file stays as it was.
    void megabyteFieldsAreShownCut()
    {
        // The name is about 3 million characters (600000 times five) and the remark 4 Mi
        // characters. The third line repeats the name with a broken date so that the box text is
        // tested too.
        const QString name = QStringLiteral("Riesig ") + QStringLiteral("Wort ").repeated(600000);
        const QString remark = QStringLiteral("x").repeated(4 * 1024 * 1024);
        OutputCase c(d("10.03.1997"), 7,
                     {line(name, "11.03.1960", "", 1, remark), line("Klein", "12.03.1960", "", 1, "kurz"),
                      line(name, "31.02.1960")});
        // The file's bytes are taken before the scan so that the end of the test can prove nothing
        // was written back.
        QFile file(c.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        OutputWindow &w = c.start();
        QCOMPARE(c.rows(), 2);
        const int remarkColumn = int(kAllHeaders.indexOf(QStringLiteral("Bemerkung")));
        for (const int column : {0, remarkColumn}) {
            const QString shown = c.cell(0, column);
            // The cell text is exactly kCellTextLength long, including the closing ellipsis
            // U+2026.
            QCOMPARE(shown.size(), kCellTextLength);
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QCOMPARE(shown.chopped(1), (column == 0 ? name : remark).left(kCellTextLength - 1));
            const QString tip = c.model()->index(0, column).data(Qt::ToolTipRole).toString();
            QVERIFY(tip.size() > shown.size());
            // The limit allows kTipTextLength characters, one more per kTipLineLength of them, and
            // one for the ellipsis. The failure message prints the actual length.
            QVERIFY2(tip.size() <= kTipTextLength + kTipTextLength / kTipLineLength + 1,
                     qPrintable(QString::number(tip.size())));
            QVERIFY(tip.endsWith(QChar(0x2026)));
        }
        QCOMPARE(c.cell(1, 0), QStringLiteral("Klein"));
        // A short name gets no tool tip at all.
        QVERIFY(c.model()->index(1, 0).data(Qt::ToolTipRole).isNull());

        QCOMPARE(c.dialogs->messages().size(), 1);
        const QString box = c.dialogs->messages().at(0).text;
        QVERIFY(
            box.startsWith(QStringLiteral("Das Datum von: ") + name.left(kCellTextLength - 1) + QChar(0x2026) + u'\n'));

        QTreeView *view = w.reportView();
        view->scrollToTop();
        const QRect first = view->visualRect(c.model()->index(0, 0));
        // The click lands 40 pixels into the first cell of the top row. The summary line then
        // shows that entry's cut name followed by its date.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 40, first.center().y()));
        QVERIFY(c.summary().startsWith(c.cell(0, 0) + QStringLiteral("  ~  *11.03.1960")));
        // The summary stays bounded even though the name runs to megabytes.
        QVERIFY(c.summary().size() < 2 * kCellTextLength);

        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must match its earlier bytes exactly.
        QVERIFY(file.readAll() == before);
    }

    // The occurrence is the one the controller finds: across the year end both ways, and
    // 29 February on 1 March in a common year. Weekday and age belong to that occurrence.
    void yearEndAndLeapDay_data()
    {
        // The optional fourth argument of OutputCase is the last-call date. When it is valid, the
        // window counts from it rather than from today.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("lastcall");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("age");
        // Counting from 28.12.1996, 31.12 is 3 days ahead and was a Tuesday. The age counts to
        // 1996, giving 16.
        QTest::newRow("31 Dec seen from 28 Dec, today 2 Jan") << d("02.01.1997") << d("28.12.1996") << 7 << "31.12.1980"
                                                              << "03"
                                                              << "Dienstag"
                                                              << "16  Jahre";
        // The same base date makes 01.01.1997 4 days ahead, a Wednesday, and the age 17, since the
        // occurrence is in the new year.
        QTest::newRow("1 Jan seen from 28 Dec, today 2 Jan") << d("02.01.1997") << d("28.12.1996") << 7 << "01.01.1980"
                                                             << "04"
                                                             << "Mittwoch"
                                                             << "17  Jahre";
        // From 28.12.1997, 02.01 lies in 1998: 5 days, a Friday, age 8.
        QTest::newRow("2 Jan seen from 28 Dec") << d("28.12.1997") << QDate() << 7 << "02.01.1990"
                                                << "05"
                                                << "Freitag"
                                                << "8  Jahre";
        // Looking back from 03.01.1997, 30.12.1996 is 4 days back, a Monday, one year after 1995.
        QTest::newRow("30 Dec looking back from 3 Jan") << d("03.01.1997") << QDate() << -7 << "30.12.1995"
                                                        << "04"
                                                        << "Montag"
                                                        << "1  Jahr";
        // 2023 has no 29 February, so the occurrence is 01.03.2023. From 25.02 that is 4 days (26,
        // 27, 28, 1), a Wednesday.
        QTest::newRow("29 Feb in a common year") << d("25.02.2023") << QDate() << 7 << "29.02.1964"
                                                 << "04"
                                                 << "Mittwoch"
                                                 << "59  Jahre";
        // 2024 is a leap year, so the day itself occurs, 4 days after 25.02, on a Thursday.
        QTest::newRow("29 Feb in a leap year") << d("25.02.2024") << QDate() << 7 << "29.02.1964"
                                               << "04"
                                               << "Donnerstag"
                                               << "60  Jahre";
        QTest::newRow("29 Feb of an unknown year") << d("25.02.2023") << QDate() << 7 << "29.02.----"
                                                   << "04"
                                                   << "Mittwoch"
                                                   << "";
        // Looking back from 03.03.2023, the 01.03 occurrence is 2 days back.
        QTest::newRow("29 Feb looking back in a common year") << d("03.03.2023") << QDate() << -7 << "29.02.1964"
                                                              << "02"
                                                              << "Mittwoch"
                                                              << "59  Jahre";
    }
    void yearEndAndLeapDay()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, lastcall);
        QFETCH(int, days);
        QFETCH(QString, date);
        QFETCH(QString, span);
        QFETCH(QString, weekday);
        QFETCH(QString, age);
        OutputCase c(today, days, {line("Eintrag", date)}, lastcall);
        c.start();
        QCOMPARE(c.dialogs->messages().size(), 0);
        QCOMPARE(c.rows(), 1);
        QCOMPARE(c.cell(0, 1), date);
        QCOMPARE(c.cell(0, 2), span);
        QCOMPARE(c.cell(0, 3), weekday);
        QCOMPARE(c.cell(0, 4), age);
        // The controller's rule says the same.
        const Occurrence o = EntryDate::parse(date)->occurrence(lastcall.isValid() ? lastcall : today, days);
        QVERIFY(o.due);
        QCOMPARE(o.span, span.toInt());
    }

    // The elapsed columns count to today whatever the base date: a look-back from the last
    // output run, and a day chosen in the calendar. Span and age follow the base date.
    void elapsedColumnsWithAnotherBaseDate_data()
    {
        // The look-back case starts from a last call three days ago. The calendar case starts with
        // no last call and changes the base date afterwards.
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("cells"); // span, age, elapsed days, weeks, months
        QTest::newRow("look-back three days")
            << false << "09.03.1960" << QStringList{"02", "37  Jahre", "13515  Tage", "1931  Wochen", "444  Monate"};
        QTest::newRow("calendar: 1 June")
            << true << "03.06.1990" << QStringList{"02", "7  Jahre", "2472  Tage", "353  Wochen", "81  Monate"};
    }
    void elapsedColumnsWithAnotherBaseDate()
    {
        QFETCH(bool, calendar);
        QFETCH(QString, date);
        QFETCH(QStringList, cells);
        const QDate today = d("10.03.1997");
        OutputCase c(today, 7, {line("Eintrag", date)}, calendar ? QDate() : d("07.03.1997"));
        OutputWindow &w = c.start();
        if (calendar) {
            // Seen from today, 03.06 is far outside the 7-day window, so nothing shows before the
            // calendar is used.
            QCOMPARE(c.rows(), 0);
            // The click is queued before the menu action fires. The check just after trigger()
            // relies on the calendar running its own event loop until OK closes it.
            QTimer::singleShot(0, &w, [&] {
                w.calendar()->setCurrentDate(d("01.06.1997"));
                QTest::mouseClick(w.calendar()->okButton(), Qt::LeftButton);
            });
            w.menuAction(QStringLiteral("mnuKalender"))->trigger();
            QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("01.06.1997"));
        } else {
            QCOMPARE(w.baseDateLabel()->text(), QStringLiteral("07.03.1997"));
        }
        QCOMPARE(c.rows(), 1);
        const QStringList row = c.rowTexts(0);
        QCOMPARE((QStringList{row.at(2), row.at(4), row.at(7), row.at(8), row.at(9)}), cells);
    }

    void dateFormatAndSwitchedColumns()
    {
        OutputCase c(d("10.03.1997"), 7, {line("Anna", "17.03.1960", "", 60, "Tante")});
        // These settings are written after the case is built but before start(), so the window
        // reads them when it opens.
        setBrowser(key::Datumformatierung, QStringLiteral("dd.mm.yyyy (dddd)"));
        setBrowser(key::Wochentag, QStringLiteral("0"));
        setBrowser(key::Vergangenes, QStringLiteral("false"));
        setBrowser(key::Sternzeichen, QStringLiteral("1"));
        setBrowser(key::Rem, QStringLiteral("true"));
        setBrowser(key::NoBild, QStringLiteral("0"));
        c.start();
        QStringList headers;
        for (int col = 0; col < c.model()->columnCount(); ++col)
            headers << c.model()->headerData(col, Qt::Horizontal).toString();
        // The weekday and the three elapsed columns are switched off, while sign and remark stay
        // on.
        QCOMPARE(headers, (QStringList{"Jahrestag", "Datum", "Dif. Tage", "Alter", "Tierkreis", "Bemerkung"}));
        // The "dddd" part adds the weekday name in brackets after the date.
        QCOMPARE(c.rowTexts(0), (QStringList{"Anna", "17.03.1960 (Donnerstag)", "07", "37  Jahre", "Fische", "Tante"}));
        // Symbols shown from the start; a symbol number above 56 shows picture 56.
        QVERIFY(!c.window->symbolButton()->isEnabled());
        // The entry's symbol number is 60. Its icon is drawn at 32x32 and compared pixel by pixel
        // with the resource, after converting the resource to the same image format.
        const QImage shown = c.model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(32, 32).toImage();
        const QImage expected = QImage(QStringLiteral(":/qav/symbols/56.png")).convertToFormat(shown.format());
        QCOMPARE(shown, expected);
    }

    void failureEndsTheProgram()
    {
        // The second record has only two fields, which makes the scan fail with code 62.
        OutputCase c(d("10.03.1997"), 7, {line("Anna", "17.03.1960"), QByteArray("\"kurz\",\"12.03.1960\"")});
        setAusgabe(key::Lastcall, QStringLiteral("01.01.1990"));
        // The window is created before start() so the spy is connected before the scan can emit
        // fatalError.
        c.create();
        QSignalSpy ended(c.window.get(), &OutputWindow::fatalError);
        c.start();
        // QTRY waits for the signal in case it is emitted after start() returns.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(c.dialogs->messages().size(), 1);
        const DialogRecord box = c.dialogs->messages().at(0);
        QCOMPARE(box.title, QStringLiteral("QAV2.0-Ausgabe: Fehler beim öffnen oder verarbeiten der Sammlung"));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral(" 62  -  ")), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\n\nBeheben Sie den Fehler und starten Sie den Qavimor erneut ! \n"
                                                 "Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den "
                                                 "Autor !")));
        QVERIFY(!c.window->isBusy());
        // Neither the scan nor the closing writes anything.
        c.window->close();
        // Lastcall keeps its 1990 value, and Breite is still unset after closing.
        QCOMPARE(ausgabe(key::Lastcall), QStringLiteral("01.01.1990"));
        QCOMPARE(ausgabe(key::Breite), QStringLiteral("<none>"));
    }

    void errorDetails_data()
    {
        // Each row gives an error code and the detail text expected from scanNotices for a failed
        // scan. Code 70 has no text of its own and takes defaultDetail.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::newRow("55") << 55 << QStringLiteral("Datei ist bereits geöffnet!");
        QTest::newRow("53") << 53
                            << QStringLiteral("Die Datei wurde nicht im Verzeichnis gefunden !\n\n"
                                              "überprüfen Sie das Verzeichnis und den Namen !");
        QTest::newRow("68") << 68
                            << QStringLiteral(" Gerät nicht aktiv oder existiert nicht !\n"
                                              "Überprüfen Sie ggf. Netzwerkverbindung.");
        QTest::newRow("9") << 9 << QStringLiteral("Zuviele Einträge in der Sammlung enthalten !(out of Range)\n");
        QTest::newRow("70") << 70 << defaultDetail(70);
    }
    void errorDetails()
    {
        QFETCH(int, code);
        QFETCH(QString, detail);
        // Only the outcome and the code are filled in; no window or file takes part.
        ScanResult r;
        r.outcome = ScanResult::Outcome::Failed;
        r.errorCode = code;
        const QList<ScanNotice> boxes = scanNotices(r);
        // Code 53 is the only code here that yields two boxes: first its own "file not present"
        // box, then the usual closing box.
        QCOMPARE(boxes.size(), code == 53 ? 2 : 1);
        if (code == 53) {
            QCOMPARE(boxes.first().title, QStringLiteral("QAV2.0-Ausgabe: DATEI NICHT VORHANDEN !"));
            QCOMPARE(boxes.first().text, detail);
        }
        // The last box always opens with the detail, followed by the advice to fix the error.
        QVERIFY(boxes.last().text.startsWith(detail + QStringLiteral("\n\nBeheben Sie")));
    }
};

QTEST_MAIN(OutputScanTest)
#include "test_outputscan.moc"
