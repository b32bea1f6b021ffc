// The controller's run driven in this process: a fixed clock, recorded program starts and
// sounds, scripted dialogs, and the real status window on the offscreen platform.
#include "controller.h"
#include "core/companions.h"
#include "core/settings.h"
#include "fixedclock.h"
#include "frmstart.h"
#include "testsupport.h"
#include "widgets/twips.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace qav;
using Item = StatusDisplay::Item;

Q_DECLARE_METATYPE(qav::Notifier::Delivery)

namespace {

struct Start {
    QString program;
    QString argument;
};

// One controller with everything it does recorded.
struct Harness {
    explicit Harness(const QDate &today, StatusDisplay *display = nullptr)
        : clock(today), controller(clock, display ? *display : none)
    {
        controller.setStarter([this](Program program, const QString &argument) {
            starts.append({programPath(program), argument});
            guiBeforeStart = guiBeforeStart && guiBuilt;
            return startSucceeds;
        });
        controller.setPlayer([this](const QString &file) {
            sounds.append(file);
            guiBeforeSound = guiBeforeSound && guiBuilt;
        });
        controller.setGuiHook([this] { guiBuilt = true; });
    }
    int run(const QString &argument) { return controller.run(argument); }

    FixedClock clock;
    StatusDisplay none;
    Controller controller;
    QList<Start> starts;
    QStringList sounds;
    bool startSucceeds = true;
    bool guiBuilt = false; // the program would have built its application
    bool guiBeforeStart = true;
    bool guiBeforeSound = true;
};

void browser(const char *key, const QString &value)
{
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key), value);
}

QDate day(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

const QString kFixTail = QStringLiteral("\n\nBeheben Sie den Fehler und starten Sie den Kontrolleur erneut.\n"
                                        "Wenn Sie den Fehler nicht beheben können, wenden Sie sich an den Autor !");

// Stands in for the desktop's notification service: records what is sent and answers as
// the test says.
struct RecordingNotifier final : Notifier {
    Delivery delivery = Delivery::ShownWithActions;
    QString action;             // the user's answer; empty: closed; "expired": not seen
    bool answeredEarly = false; // the answer came while the question was open
    QList<Notification> sent;
    QList<std::chrono::milliseconds> waits;
    Delivery notify(const Notification &n) override
    {
        sent.append(n);
        return delivery;
    }
    Answer waitForAction(std::chrono::milliseconds limit) override
    {
        waits.append(limit);
        if (action.isEmpty())
            return {Answer::End::Dismissed, QString()};
        if (action == QLatin1String("expired"))
            return {Answer::End::NotSeen, QString()};
        return {Answer::End::Action, action};
    }
    bool answered() const override { return answeredEarly; }
};

// Records where the eye goes and which labels turn bold.
struct EyeTrail final : StatusDisplay {
    QList<int> eye;
    QList<Item> boldOn;
    void moveEye(int top) override { eye.append(top); }
    void setBold(Item item, bool bold) override
    {
        if (bold)
            boldOn.append(item);
    }
};

} // namespace

class TestController : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;

    QString collection(const QString &name, const QList<QByteArray> &lines)
    {
        const QString path = m_dir.filePath(name);
        test::writeCollection(path, lines);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        test::clearSettings();
        m_oldCurrent = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(m_oldCurrent); }

    // Worked examples, the year end in both directions, 29 February, N = 0 and look-back.
    void hitTest_data()
    {
        // The columns are the frozen day, the look-back switch, the stored Lastcall (empty: none
        // written), the preview days N, the entry's date with "----" for an unknown year, the
        // expected distance in days and whether the output must start.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("lookBack"); // "versaeumte pruefen"
        QTest::addColumn<QString>("lastcall");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("hit");

        // From 10.03.1997 with N 7 the window covers 10.03 through 17.03. The 17th has span 7 and
        // hits, the 18th has span 8 and misses. The 9th is next reached on 09.03.1998, 364 days
        // on.
        const QDate march10 = day("10.03.1997");
        QTest::newRow("on the day") << march10 << "0"
                                    << "" << 7 << "10.03.1950" << 0 << true;
        QTest::newRow("last day of the window") << march10 << "0"
                                                << "" << 7 << "17.03.1960" << 7 << true;
        QTest::newRow("one day beyond") << march10 << "0"
                                        << "" << 7 << "18.03.1960" << 8 << false;
        QTest::newRow("the day before: next year's") << march10 << "0"
                                                     << "" << 7 << "09.03.1960" << 364 << false;
        // A negative N looks backwards. 03.03 lies 7 days before 10.03 and hits. 11.03 was last
        // reached on 11.03.1996, 364 days back, and misses.
        QTest::newRow("back: 7 days before") << march10 << "0"
                                             << "" << -7 << "03.03.1971" << 7 << true;
        QTest::newRow("back: the day after") << march10 << "0"
                                             << "" << -7 << "11.03.1971" << 364 << false;
        // With N 0 only the day itself hits. An entry of unknown year still yields span 0, also on
        // 24 December.
        QTest::newRow("N 0, unknown year") << march10 << "0"
                                           << "" << 0 << "10.03.----" << 0 << true;
        QTest::newRow("N 0, the day after") << march10 << "0"
                                            << "" << 0 << "11.03.1950" << 1 << false;
        QTest::newRow("N 0, 24 December, unknown year") << day("24.12.2026") << "0"
                                                        << "" << 0 << "24.12.----" << 0 << true;

        // The window reaches over the year end.
        QTest::newRow("forward over the year end") << day("28.12.1997") << "0"
                                                   << "" << 7 << "02.01.1960" << 5 << true;
        // From 28.12.1997 the next 02.01 is five days away (29, 30 and 31 December, then 1 and 2
        // January). Looking back from 02.01.1997, 31.12.1996 lies two days earlier.
        QTest::newRow("back over the year end") << day("02.01.1997") << "0"
                                                << "" << -7 << "31.12.1960" << 2 << true;
        // With look-back on, the window starts at Lastcall 28.12.1996 instead of today. 31.12 is 3
        // days after it and 01.01 is 4, both inside 7. 05.01 is 8 and misses, although it is only
        // three days after today.
        QTest::newRow("look-back from last year: 31 December") << day("02.01.1997") << "1"
                                                               << "28.12.1996" << 7 << "31.12.1960" << 3 << true;
        QTest::newRow("look-back from last year: 1 January") << day("02.01.1997") << "1"
                                                             << "28.12.1996" << 7 << "01.01.1960" << 4 << true;
        QTest::newRow("look-back from last year: beyond") << day("02.01.1997") << "1"
                                                          << "28.12.1996" << 7 << "05.01.1960" << 8 << false;

        // 29 February.
        QTest::newRow("29.02 in a leap year") << day("29.02.1996") << "0"
                                              << "" << 0 << "29.02.1960" << 0 << true;
        // 1997 has no 29 February, so the day counts as 1 March. It has span 0 on 01.03 and span 1
        // on 28.02, so on 28.02 it hits only with N 1. Looking back one day from 02.03 also
        // reaches it.
        QTest::newRow("29.02 counts as 1 March") << day("01.03.1997") << "0"
                                                 << "" << 0 << "29.02.1960" << 0 << true;
        QTest::newRow("29.02 not yet on 28.02") << day("28.02.1997") << "0"
                                                << "" << 0 << "29.02.1960" << 1 << false;
        QTest::newRow("29.02 within a day of 28.02") << day("28.02.1997") << "0"
                                                     << "" << 1 << "29.02.1960" << 1 << true;
        QTest::newRow("29.02 of an unknown year") << day("01.03.1997") << "0"
                                                  << "" << 0 << "29.02.----" << 0 << true;
        QTest::newRow("29.02 looking back from 2 March") << day("02.03.1997") << "0"
                                                         << "" << -1 << "29.02.1960" << 1 << true;

        // Negative N with look-back: days up to |N| before "Lastcall", none after it.
        const QDate march15 = day("15.03.1997");
        // From Lastcall 10.03.1997 with N -7 the window runs from 03.03 to 10.03. 12.03 was last
        // reached on 12.03.1996, 363 days before Lastcall, so it misses although it falls between
        // Lastcall and today.
        QTest::newRow("look-back, N -7: 7 before") << march15 << "1"
                                                   << "10.03.1997" << -7 << "03.03.1950" << 7 << true;
        QTest::newRow("look-back, N -7: on Lastcall") << march15 << "1"
                                                      << "10.03.1997" << -7 << "10.03.1950" << 0 << true;
        QTest::newRow("look-back, N -7: 8 before") << march15 << "1"
                                                   << "10.03.1997" << -7 << "02.03.1950" << 8 << false;
        QTest::newRow("look-back, N -7: after Lastcall") << march15 << "1"
                                                         << "10.03.1997" << -7 << "12.03.1950" << 363 << false;
        // A positive N with look-back also counts from Lastcall: 16.03 is 6 days after 10.03. With
        // look-back on but no Lastcall stored, the count starts from today.
        QTest::newRow("look-back, N 7: from Lastcall") << march15 << "1"
                                                       << "10.03.1997" << 7 << "16.03.1950" << 6 << true;
        QTest::newRow("look-back, no Lastcall: today") << march15 << "1"
                                                       << "" << 0 << "15.03.1950" << 0 << true;
    }
    void hitTest()
    {
        QFETCH(QDate, today);
        QFETCH(QString, lookBack);
        QFETCH(QString, lastcall);
        QFETCH(int, days);
        QFETCH(QString, entry);
        QFETCH(int, span);
        QFETCH(bool, hit);

        // The idle test is on and the question is off, so a hit starts the output at once. The
        // number of starts alone then tells a hit from a miss.
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::VersaeumtePruefen, lookBack);
        browser(key::Basisvorschau, QString::number(days));
        // Lastcall is kept in the Ausgabe section, unlike every other switch these tests write.
        // Rows without one leave it unset after init has cleared the settings.
        if (!lastcall.isEmpty())
            WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), lastcall);
        const QString path = collection(QStringLiteral("hit.qav"), {test::line(QStringLiteral("A"), entry)});

        // This is the day the run should count from: Lastcall only when look-back is on and one is
        // stored, otherwise today. The static check below uses the same day, so its expected span
        // matches what the run decides.
        const QDate ref = lastcall.isEmpty() || lookBack == QLatin1String("0") ? today : day(qPrintable(lastcall));
        // The distance is checked on its own before the full run, so a wrong span and a wrong hit
        // decision fail at different checks.
        const auto occurrence = Controller::entryOccurrence(entry, ref, days);
        QVERIFY(occurrence);
        QCOMPARE(occurrence->span, span);

        // Every message box the run would show is collected instead of shown. An empty record list
        // proves the run ended without a box.
        test::ScopedDialogs dialogs;
        Harness h(today);
        QCOMPARE(h.run(path), 0);
        QCOMPARE(h.starts.size(), hit ? 1 : 0);
        QVERIFY(dialogs->records().isEmpty());
    }

    // The check remembers per day of the year whether it is due; a day (and a month)
    // holding several entries, a not-due one first, must still give the hit of the due one.
    void hitTableWithSeveralEntriesPerDay_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<bool>("hit");
        // Today is 10.03.1997.
        QTest::newRow("not due, then due in the same month") << 7 << QStringList{"09.03.1960", "12.03.1970"} << true;
        QTest::newRow("one day twice not due, then a due day of its month")
            << 7 << QStringList{"20.03.1950", "20.03.1960", "15.03.1970"} << true;
        QTest::newRow("the same day of other months first")
            << 7 << QStringList{"12.02.1960", "12.04.1960", "12.03.1960"} << true;
        QTest::newRow("unknown and known year on a day not due, then due")
            << 7 << QStringList{"01.03.----", "01.03.1960", "17.03.----"} << true;
        // Here 18.03 (not due) and 10.03 (due) each appear twice, so a day judged once must be
        // judged the same way on its second appearance.
        QTest::newRow("a due day again after a not-due one")
            << 7 << QStringList{"18.03.1960", "10.03.1960", "18.03.1961", "10.03.1961"} << true;
        // With N 0 only 10.03 hits. The year 1999 of the last entry lies after today and still
        // counts as an anniversary.
        QTest::newRow("the due entry last of many")
            << 0 << QStringList{"09.03.1960", "11.03.1960", "09.03.1961", "11.03.1961", "10.04.1960", "10.03.1999"}
            << true;
        // Looking back 7 days from 10.03, 11.03 was last reached almost a year ago, while 05.03
        // lies five days back.
        QTest::newRow("looking back: not due, then due")
            << -7 << QStringList{"11.03.1960", "11.03.1961", "05.03.1960"} << true;
        // 31.03 is 21 days ahead, far beyond 7, so nothing in this row is due.
        QTest::newRow("only entries not due")
            << 7 << QStringList{"09.03.1960", "09.03.1961", "18.03.1960", "31.03.1960"} << false;
    }
    void hitTableWithSeveralEntriesPerDay()
    {
        QFETCH(int, days);
        QFETCH(QStringList, dates);
        QFETCH(bool, hit);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::VersaeumtePruefen, QStringLiteral("0"));
        browser(key::Basisvorschau, QString::number(days));
        QList<QByteArray> lines;
        // Each date becomes one record named "E", in list order, so the not-due entries are read
        // before the due one.
        for (const QString &date : std::as_const(dates))
            lines << test::line(QStringLiteral("E"), date);
        const QString path = collection(QStringLiteral("tabelle.qav"), lines);

        test::ScopedDialogs dialogs;
        Harness h(day("10.03.1997"));
        QCOMPARE(h.run(path), 0);
        QCOMPARE(h.starts.size(), hit ? 1 : 0);
        QVERIFY(dialogs->records().isEmpty());
    }

    // Old Mac files end their lines with a lone CR: each line is still its own record, so
    // the due entry behind a not-due one is found.
    void lineEndsOfEveryKind_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }
    void lineEndsOfEveryKind()
    {
        QFETCH(QByteArray, end);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::VersaeumtePruefen, QStringLiteral("0"));
        const QString path = m_dir.filePath(QStringLiteral("mac.qav"));
        // Three records are joined by the same end, with none after the last. No Basisvorschau is
        // written, so the default of 7 days applies, as startWithoutCheck's Tage label shows. Only
        // the middle 12.03 is due; 20.03 and 25.03 lie 10 and 15 days ahead. Exactly one start
        // therefore means the middle record was read on its own.
        QVERIFY(test::writeFile(path, test::line(QStringLiteral("Später"), QStringLiteral("20.03.1950")) + end +
                                          test::line(QStringLiteral("Fällig"), QStringLiteral("12.03.1950")) + end +
                                          test::line(QStringLiteral("Später"), QStringLiteral("25.03.1950"))));

        test::ScopedDialogs dialogs;
        Harness h(day("10.03.1997"));
        QCOMPARE(h.run(path), 0);
        QCOMPARE(h.starts.size(), 1);
        QVERIFY(dialogs->records().isEmpty());
    }

    // The application is asked for before the first box, sound or start, and only then: a
    // run without any of them needs none.
    void guiOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("idle");   // Leerlauftest
        QTest::addColumn<QString>("entry");  // the collection's one entry; empty: a broken line
        QTest::addColumn<QString>("sound2"); // the sound for no hit
        QTest::addColumn<QString>("ask");    // LeerlauftestSA
        QTest::addColumn<bool>("gui");
        // This is the only row where the run must end without asking for the application: there is
        // no hit, no Sound2 to play and no box to show.
        QTest::newRow("no hit, silent") << "1"
                                        << "20.03.1950"
                                        << ""
                                        << "1" << false;
        // The no-hit sound alone is enough to need the application.
        QTest::newRow("no hit, with its sound") << "1"
                                                << "20.03.1950"
                                                << "/x/nichts.wav"
                                                << "1" << true;
        QTest::newRow("hit, question") << "1"
                                       << "11.03.1950"
                                       << ""
                                       << "1" << true;
        QTest::newRow("hit, no question") << "1"
                                          << "11.03.1950"
                                          << ""
                                          << "0" << true;
        // A record with only two fields makes the collection unreadable, so an error box appears
        // and needs the application.
        QTest::newRow("broken collection: error box") << "1"
                                                      << ""
                                                      << ""
                                                      << "1" << true;
        // With the idle test off the output is started, which needs the application too.
        QTest::newRow("idle test off") << "0"
                                       << "20.03.1950"
                                       << ""
                                       << "1" << true;
    }
    void guiOnlyWhenNeeded()
    {
        QFETCH(QString, idle);
        QFETCH(QString, entry);
        QFETCH(QString, sound2);
        QFETCH(QString, ask);
        QFETCH(bool, gui);
        browser(key::Leerlauftest, idle);
        browser(key::LeerlauftestSA, ask);
        browser(key::VersaeumtePruefen, QStringLiteral("0"));
        browser(key::Sound2, sound2);
        const QString path =
            collection(QStringLiteral("g.qav"),
                       {entry.isEmpty() ? QByteArray("\"nur\",\"zwei\"") : test::line(QStringLiteral("A"), entry)});
        test::ScopedDialogs dialogs;
        // Every box is answered Yes, so the hit-with-question row goes on to start the output.
        dialogs->answer(MsgResult::Yes);
        Harness h(day("10.03.1997"));
        bool guiBeforeBox = true;
        // This runs at each box shown. Like the harness flags, it turns false for good once a box
        // appears before the hook has fired.
        dialogs->onShow = [&](const DialogRecord &) { guiBeforeBox = guiBeforeBox && h.guiBuilt; };
        h.run(path);
        // The comparison is exact: the application must be asked for when one of the rows' reasons
        // applies, and never otherwise.
        QCOMPARE(h.guiBuilt, gui);
        QVERIFY(h.guiBeforeStart);
        QVERIFY(h.guiBeforeSound);
        QVERIFY(guiBeforeBox);
    }

    void argumentTakenWhole()
    {
        // argumentText joins the arguments with single blanks, so a path the command line split at
        // a blank comes back whole. A single argument keeps its double blank. An empty list gives
        // a null string.
        QCOMPARE(Controller::argumentText({QStringLiteral("/home/a/Meine"), QStringLiteral("Daten/Familie.qav")}),
                 QStringLiteral("/home/a/Meine Daten/Familie.qav"));
        QCOMPARE(Controller::argumentText({QStringLiteral("/x/a  b.qav")}), QStringLiteral("/x/a  b.qav"));
        QCOMPARE(Controller::argumentText({}), QString());
    }

    // With the idle test off the output is started at once with CollectionPath.
    void commandLine_data()
    {
        QTest::addColumn<QString>("argument"); // "@" stands for the temporary folder
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks in the path") << "@/Meine Daten/Familie.qav"
                                            << "@/Meine Daten/"
                                            << "@/Meine Daten/Familie.qav";
        // A missing file keeps only its folder text, with the trailing slash, as the collection
        // path. A missing bare name leaves both the folder and the path empty.
        QTest::newRow("missing file in a folder") << "@/X/fehlt.qav"
                                                  << "@/X/"
                                                  << "@/X/";
        QTest::newRow("missing bare file") << "fehlt.qav"
                                           << ""
                                           << "";
        // A bare name that exists in the current folder is kept as given, with an empty folder. A
        // relative path keeps its relative folder "sub/".
        QTest::newRow("bare file in the current folder") << "da.qav"
                                                         << ""
                                                         << "da.qav";
        QTest::newRow("relative path") << "sub/da.qav"
                                       << "sub/"
                                       << "sub/da.qav";
        // A folder named without a file is not taken as a collection. Its parent becomes the
        // folder, and the path is that folder alone.
        QTest::newRow("a folder is no file") << "@/Meine Daten"
                                             << "@/"
                                             << "@/";
        // Quotes, blanks, the dollar sign and brackets stay in the folder and the path character
        // for character.
        QTest::newRow("quotes stay") << "@/\"q\" $(x).qav"
                                     << "@/"
                                     << "@/\"q\" $(x).qav";
    }
    void commandLine()
    {
        QFETCH(QString, argument);
        QFETCH(QString, folder);
        QFETCH(QString, path);
        const QString root = m_dir.path();
        // '@' expands to the temporary folder in all three values, so the expected texts match the
        // absolute paths the controller builds.
        argument.replace(QLatin1Char('@'), root);
        folder.replace(QLatin1Char('@'), root);
        path.replace(QLatin1Char('@'), root);
        // These empty collections make the rows that expect an existing file find one. Bare and
        // relative names find them once the current folder moves there.
        collection(QStringLiteral("Meine Daten/Familie.qav"), {});
        collection(QStringLiteral("da.qav"), {});
        collection(QStringLiteral("sub/da.qav"), {});
        collection(QStringLiteral("\"q\" $(x).qav"), {});
        QVERIFY(QDir::setCurrent(root));

        Harness h(day("10.03.1997"));
        // Leerlauftest is never written here, so after init's clearing the idle test is off. Every
        // row, even a missing file, gives one start of the output. The start's argument is the
        // resolved collection path, not the raw argument.
        QCOMPARE(h.run(argument), 0);
        QCOMPARE(h.controller.commandFolder(), folder);
        QCOMPARE(h.controller.collectionPath(), path);
        QCOMPARE(h.starts.size(), 1);
        QCOMPARE(h.starts[0].program, programPath(Program::Output));
        QCOMPARE(h.starts[0].argument, path);
    }

    // Idle test off: NO(0), the start text, the eye beside it, and the output started.
    void startWithoutCheck_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("lookBack");
        QTest::newRow("standard collection") << false << "1";
        QTest::newRow("named collection, look-back off") << true << "0";
    }
    void startWithoutCheck()
    {
        QFETCH(bool, named);
        QFETCH(QString, lookBack);
        browser(key::VersaeumtePruefen, lookBack);
        // Sound0 is the only sound set, and the run must play it exactly once before the output
        // starts.
        browser(key::Sound0, QStringLiteral("/x/start.wav"));
        const QString path = collection(QStringLiteral("s.qav"), {});

        // The real status window serves as the display. The harness only holds a reference to it,
        // and the window lives until the test ends.
        frmSTART window;
        Harness h(day("10.03.1997"), &window);
        QCOMPARE(h.run(named ? path : QString()), 0);
        // noMark(0) is shown in both rows. noMark(1) is shown only when look-back is off, and the
        // Befehl label only when a collection was named.
        QCOMPARE(window.noMark(0)->isVisibleTo(&window), true);
        QCOMPARE(window.noMark(1)->isVisibleTo(&window), lookBack == QLatin1String("0"));
        QCOMPARE(window.label(Item::Befehl)->isVisibleTo(&window), named);
        QCOMPARE(window.label(Item::Info)->text(), QStringLiteral("Ausgabe wird gestartet! Moment bitte.."));
        QVERIFY(window.label(Item::Info)->font().bold());
        QVERIFY(!window.label(Item::Leer)->font().bold());
        QCOMPARE(window.label(Item::Lese)->text(), QString());
        // Tage shows 7 because Basisvorschau is never written, so the default preview is
        // displayed.
        QCOMPARE(window.label(Item::Tage)->text(), QStringLiteral("7"));
        // The eye's y in pixels must equal 2640 twips converted for this window, since positions
        // are given in twips.
        QCOMPARE(window.eye()->y(), twipsToPx(2640, &window));
        QCOMPARE(h.sounds, QStringList{QStringLiteral("/x/start.wav")});
        QCOMPARE(h.starts.size(), 1);
        QCOMPARE(h.starts[0].argument, named ? path : QString());
        // The window is not visible once run has returned, whatever it showed meanwhile.
        QVERIFY(!window.isVisible());
    }

    // A hit: the question with its exact lines, then the output and Sound1 - or nothing.
    void hitQuestion_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("yes");
        QTest::newRow("named, Yes") << true << true;
        QTest::newRow("named, No") << true << false;
        QTest::newRow("standard, Yes") << false << true;
    }
    void hitQuestion()
    {
        QFETCH(bool, named);
        QFETCH(bool, yes);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::Sound1, QStringLiteral("/x/hit.wav"));
        browser(key::Sound2, QStringLiteral("/x/none.wav"));
        // 12.03.1950 is two days after 10.03, inside the default 7 days, so every row has a hit.
        const QString path =
            collection(QStringLiteral("Familie.qav"), {test::line(QStringLiteral("A"), QStringLiteral("12.03.1950"))});
        // In the standard rows the same file is stored as Standardsammlung and run gets no
        // argument, so the question must name it differently.
        if (!named)
            browser(key::Standardsammlung, path);

        frmSTART window;
        test::ScopedDialogs dialogs;
        dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        bool shownDuringQuestion = false;
        QString infoDuringQuestion;
        // The window state is captured at the moment the box appears. After run the window is
        // hidden and Info has moved on.
        dialogs->onShow = [&](const DialogRecord &) {
            shownDuringQuestion = window.isVisible();
            infoDuringQuestion = window.label(Item::Info)->text();
        };
        Harness h(day("10.03.1997"), &window);
        QCOMPARE(h.run(named ? path : QString()), 0);

        QCOMPARE(dialogs->records().size(), 1);
        const DialogRecord &q = dialogs->records().first();
        QCOMPARE(q.title, QStringLiteral("QAV 2.0 - Kontrolleur"));
        QCOMPARE(q.icon, MsgIcon::Question);
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        // A named collection is shown by its path on its own line. The standard one is shown only
        // by the word Standardsammlung.
        const QString where =
            named ? QStringLiteral("\n") + path + QStringLiteral("\n") : QStringLiteral("Standardsammlung\n");
        QCOMPARE(q.text, QStringLiteral("Der Kontrolleur meldet mindestens einen Treffer in:\n") + where +
                             QStringLiteral("\nSoll nun die Ausgabe gestartet werden ?"));
        QVERIFY(shownDuringQuestion);
        QCOMPARE(infoDuringQuestion, QStringLiteral("Treffer. Ausgabe wäre erfolgreich! "));
        // The eye stands at 2760 twips after a hit, and the Lese label has been emptied.
        QCOMPARE(window.eye()->y(), twipsToPx(2760, &window));
        QCOMPARE(window.label(Item::Lese)->text(), QString());

        // Yes starts the output with the run's argument and plays Sound1 only. No leaves no start
        // and no sound at all; Sound2 is never played, because there was a hit.
        if (yes) {
            QCOMPARE(h.starts.size(), 1);
            QCOMPARE(h.starts[0].argument, named ? path : QString());
            QCOMPARE(h.sounds, QStringList{QStringLiteral("/x/hit.wav")});
            QCOMPARE(window.label(Item::Info)->text(), QStringLiteral("Ausgabe wird gestartet.. "));
            QCOMPARE(h.controller.outcome(), Controller::Outcome::OutputStarted);
        } else {
            QVERIFY(h.starts.isEmpty());
            QVERIFY(h.sounds.isEmpty());
            QCOMPARE(h.controller.outcome(), Controller::Outcome::None);
        }
        QVERIFY(!window.isVisible());
    }

    // Open, notify or both; a service without actions or none at all falls back to the
    // window; the question stays where the output opens at once.
    void hitReport_data()
    {
        // Treffermeldung chooses the report: the rows name "0" window, "1" notification and "2"
        // both.
        QTest::addColumn<QString>("report");
        QTest::addColumn<Notifier::Delivery>("delivery");
        QTest::addColumn<bool>("question"); // LeerlauftestSA
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("outputRuns"); // still running when the action comes
        QTest::addColumn<bool>("notified");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("waited");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("raises");

        using D = Notifier::Delivery;
        // The window row sends no notification: the question is asked, answered Yes, and the
        // output starts once.
        QTest::newRow("window") << "0" << D::ShownWithActions << true << true << "default" << false << false << true
                                << false << 1 << 0;
        // A clicked notification starts the output without the question box, although
        // LeerlauftestSA is on. The controller waits exactly once before that.
        QTest::newRow("notification, clicked: no question")
            << "1" << D::ShownWithActions << true << true << "default" << false << true << false << true << 1 << 0;
        // A closed notification with the question off starts nothing.
        QTest::newRow("notification, closed")
            << "1" << D::ShownWithActions << false << true << "" << false << true << false << true << 0 << 0;
        // An expired notification shows no box either, yet the output still starts.
        QTest::newRow("notification, expired: window")
            << "1" << D::ShownWithActions << true << true << "expired" << false << true << false << true << 1 << 0;
        // Without a service the notification is still sent once. The controller then falls back to
        // the question box and never waits.
        QTest::newRow("notification, no service")
            << "1" << D::NoService << true << true << "default" << false << true << true << false << 1 << 0;
        // A service that shows notifications but offers no actions gets no wait; with the question
        // off the output simply starts.
        QTest::newRow("notification, service without actions")
            << "1" << D::Shown << false << true << "default" << false << true << false << false << 1 << 0;
        // In both mode with the question off, the output starts at once. The later click first
        // tries to raise it, and since it still runs, no second start follows.
        QTest::newRow("both, clicked, output runs")
            << "2" << D::ShownWithActions << false << true << "default" << true << true << false << true << 1 << 1;
        // When raising fails, the click starts a second output: two starts and one raise. An
        // action named "anzeigen" behaves here as "default" does.
        QTest::newRow("both, clicked, output gone")
            << "2" << D::ShownWithActions << false << true << "anzeigen" << false << true << false << true << 2 << 1;
        // Answering No leaves no output, so the later click starts one directly without trying to
        // raise it.
        QTest::newRow("both, answered No, clicked later")
            << "2" << D::ShownWithActions << true << false << "default" << false << true << true << true << 1 << 0;
        // The output is already open from the automatic start, and the expired notification
        // changes nothing.
        QTest::newRow("both, expired: the output is open")
            << "2" << D::ShownWithActions << false << true << "expired" << false << true << false << true << 1 << 0;
        // No followed by an expired notification leaves the run without any start.
        QTest::newRow("both, answered No, expired")
            << "2" << D::ShownWithActions << true << false << "expired" << false << true << true << true << 0 << 0;
        // A closed notification after an automatic start keeps that single start and raises
        // nothing.
        QTest::newRow("both, closed") << "2" << D::ShownWithActions << false << true << "" << false << true << false
                                      << true << 1 << 0;
    }
    void hitReport()
    {
        QFETCH(QString, report);
        QFETCH(Notifier::Delivery, delivery);
        QFETCH(bool, question);
        QFETCH(bool, yes);
        QFETCH(QString, action);
        QFETCH(bool, outputRuns);
        QFETCH(bool, notified);
        QFETCH(bool, asked);
        QFETCH(bool, waited);
        QFETCH(int, starts);
        QFETCH(int, raises);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, question ? QStringLiteral("1") : QStringLiteral("0"));
        browser(key::Treffermeldung, report);
        // On 10.03.1997 with 7 days, Cem is today and Ada two days ahead. Bea is twenty days ahead
        // and out of range, so two hits are reported.
        const QString path = collection(QStringLiteral("Familie.qav"),
                                        {test::line(QStringLiteral("Ada"), QStringLiteral("12.03.1950")),
                                         test::line(QStringLiteral("Bea"), QStringLiteral("30.03.1950")),
                                         test::line(QStringLiteral("Cem"), QStringLiteral("10.03.1961"))});
        test::ScopedDialogs dialogs;
        dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        RecordingNotifier notifier;
        notifier.delivery = delivery;
        notifier.action = action;
        Harness h(day("10.03.1997"));
        // The notifier is a local object the controller only points at. It outlives the run, so
        // every call can be recorded.
        h.controller.setNotifier(&notifier);
        int raised = 0;
        // Each raise attempt is counted. It reports success only for the output, and only in rows
        // where the output still runs.
        h.controller.setRaiser([&](Program program) {
            ++raised;
            return program == Program::Output && outputRuns;
        });
        QCOMPARE(h.run(path), 0);

        QCOMPARE(notifier.sent.size(), notified ? 1 : 0);
        if (notified) {
            QCOMPARE(notifier.sent[0].summary, QStringLiteral("2 Jahrestage in den nächsten 7 Tagen"));
            // Cem comes before Ada because he is nearer. Bea, out of range, is not named.
            QCOMPARE(notifier.sent[0].body, QStringLiteral("Cem, Ada"));
            // Whenever a notification went out, the application had been asked for before the run
            // ended.
            QVERIFY(h.guiBuilt);
        }
        QCOMPARE(dialogs->records().size(), asked ? 1 : 0);
        QCOMPARE(notifier.waits.size(), waited ? 1 : 0);
        // The wait is given exactly kActionWait, read in milliseconds.
        if (waited)
            QCOMPARE(notifier.waits[0], std::chrono::milliseconds(Controller::kActionWait));
        QCOMPARE(h.starts.size(), starts);
        // Every start, a second one included, is the output program with the collection path.
        for (const Start &s : std::as_const(h.starts)) {
            QCOMPARE(s.program, programPath(Program::Output));
            QCOMPARE(s.argument, path);
        }
        QCOMPARE(raised, raises);
        // The outcome is OutputStarted whenever at least one start happened and None otherwise. In
        // these rows it is never Failed.
        QCOMPARE(h.controller.outcome(), starts > 0 ? Controller::Outcome::OutputStarted : Controller::Outcome::None);
    }

    // With both, the notification's action taken while the question is open, then Yes:
    // the one start answers both, though the new output cannot be raised yet.
    void bothActionDuringQuestionStartsOnce()
    {
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("1"));
        browser(key::Treffermeldung, QStringLiteral("2"));
        const QString path = collection(QStringLiteral("Familie.qav"),
                                        {test::line(QStringLiteral("Ada"), QStringLiteral("12.03.1950"))});
        test::ScopedDialogs dialogs;
        dialogs->answer(MsgResult::Yes);
        RecordingNotifier notifier;
        notifier.action = QStringLiteral("default");
        // answered reports true, so the notification's action counts as taken while the question
        // box is open.
        notifier.answeredEarly = true;
        Harness h(day("10.03.1997"));
        h.controller.setNotifier(&notifier);
        int raised = 0;
        // A raise would find nothing running, so the raiser fails. The count must stay zero.
        h.controller.setRaiser([&](Program) {
            ++raised;
            return false;
        });
        QCOMPARE(h.run(path), 0);
        QCOMPARE(dialogs->records().size(), 1);
        // The Yes answer and the early action share a single start; no raise is tried for the
        // output that has just been started.
        QCOMPARE(h.starts.size(), 1);
        QCOMPARE(raised, 0);
        QCOMPARE(notifier.waits.size(), 1); // the wait takes the bubble back
        QCOMPARE(h.controller.outcome(), Controller::Outcome::OutputStarted);
    }

    // With missed days checked from the last run four days back, the summary names the days
    // the check covered: one of the two was two days ago, not in the next 7 days.
    void hitNotificationForMissedDays()
    {
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::VersaeumtePruefen, QStringLiteral("1"));
        browser(key::Basisvorschau, QStringLiteral("7"));
        browser(key::Treffermeldung, QStringLiteral("1"));
        // Lastcall lies four days before today with look-back on, so the checked days run from
        // 06.03 to 13.03, that is Lastcall plus 7.
        QVERIFY(
            WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("06.03.1997")));
        const QString path = collection(QStringLiteral("Familie.qav"),
                                        {test::line(QStringLiteral("Bea"), QStringLiteral("12.03.1950")),
                                         test::line(QStringLiteral("Ada"), QStringLiteral("08.03.1950"))});
        test::ScopedDialogs dialogs;
        RecordingNotifier notifier;
        Harness h(day("10.03.1997"));
        h.controller.setNotifier(&notifier);
        QCOMPARE(h.run(path), 0);
        QCOMPARE(notifier.sent.size(), 1);
        QCOMPARE(notifier.sent[0].summary, QStringLiteral("2 Jahrestage vom 06.03. bis 13.03."));
        // Ada (08.03, two days after Lastcall) comes before Bea (12.03). In both this test and
        // hitReport, the names follow their distance from the first day checked.
        QCOMPARE(notifier.sent[0].body, QStringLiteral("Ada, Bea"));
    }

    // The notification's words: the count, the preview days as set, the nearest names.
    void hitNotificationText_data()
    {
        // count is the number of hits, names how many of them carry a name. ref is the first day
        // checked, handed on to hitNotification.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QDate>("ref"); // the first day checked; invalid: today (28.02.1997)
        // A single hit uses the singular.
        QTest::newRow("one") << 1 << 1 << 7 << "1 Jahrestag in den nächsten 7 Tagen"
                             << "N1" << QDate();
        QTest::newRow("three") << 3 << 3 << 14 << "3 Jahrestage in den nächsten 14 Tagen"
                               << "N1, N2, N3" << QDate();
        // At most five names are shown: with eight names the body lists N1 to N5 and counts the
        // other three.
        QTest::newRow("more than shown") << 8 << 8 << 7 << "8 Jahrestage in den nächsten 7 Tagen"
                                         << "N1, N2, N3, N4, N5 und 3 weitere" << QDate();
        // The summary counts all hits, but the body lists only the names given, so a nameless hit
        // adds to the count alone.
        QTest::newRow("a nameless one counts") << 2 << 1 << 7 << "2 Jahrestage in den nächsten 7 Tagen"
                                               << "N1" << QDate();
        // N 1 and N 0 get their own wording, and a negative N reads as the last days.
        QTest::newRow("tomorrow") << 1 << 1 << 1 << "1 Jahrestag bis morgen"
                                  << "N1" << QDate();
        QTest::newRow("today") << 2 << 2 << 0 << "2 Jahrestage heute"
                               << "N1, N2" << QDate();
        QTest::newRow("looking back") << 2 << 2 << -5 << "2 Jahrestage in den letzten 5 Tagen"
                                      << "N1, N2" << QDate();
        // Missed days: the check starts at the last run (Lastcall), not today.
        QTest::newRow("missed days, ahead from the last run") << 2 << 2 << 7 << "2 Jahrestage vom 24.02. bis 03.03."
                                                              << "N1, N2" << day("24.02.1997");
        // From 24.02.1997, 4 days end on 28.02, which is today, so the summary reads "seit dem".
        // The 7 days of the row above end on 03.03 and get a from-to range.
        QTest::newRow("missed days up to today") << 1 << 1 << 4 << "1 Jahrestag seit dem 24.02."
                                                 << "N1" << day("24.02.1997");
        // N 0 with ref on Lastcall names that single day.
        QTest::newRow("missed days, today only on the last run") << 1 << 1 << 0 << "1 Jahrestag am 24.02."
                                                                 << "N1" << day("24.02.1997");
        // N -3 from 24.02 reaches back to 21.02.
        QTest::newRow("missed days, looking back from the last run")
            << 1 << 1 << -3 << "1 Jahrestag vom 21.02. bis 24.02."
            << "N1" << day("24.02.1997");
    }
    void hitNotificationText()
    {
        QFETCH(int, count);
        QFETCH(int, names);
        QFETCH(int, days);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QDate, ref);
        const QDate today = day("28.02.1997");
        QStringList list;
        for (int i = 1; i <= names; ++i)
            list << QStringLiteral("N%1").arg(i);
        // hitNotification builds only the text, without running anything. Rows with an invalid ref
        // use today, so only the missed-day rows have ref before today.
        const Notification n = Controller::hitNotification(count, list, ref.isValid() ? ref : today, days, today);
        QCOMPARE(n.summary, summary);
        QCOMPARE(n.body, body);
        // Icon, desktop entry, application name and the two actions are the same in every row.
        QCOMPARE(n.icon, QStringLiteral("qavimor"));
        QCOMPARE(n.desktopEntry, QStringLiteral("qavimor-qav_output"));
        QCOMPARE(n.appName, QStringLiteral("Qavimor 2.0"));
        QCOMPARE(n.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Anzeigen")}));
    }

    // The settings that decide about the question, the sounds and the window.
    void checkSettings_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("ask");   // LeerlauftestSA
        QTest::addColumn<QString>("sound"); // "sound"
        QTest::addColumn<QString>("show");  // ShowLLT
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("starts");
        QTest::addColumn<QStringList>("sounds");
        const QStringList hitSound{QStringLiteral("/x/hit.wav")};
        const QStringList noHitSound{QStringLiteral("/x/none.wav")};
        // A hit without a question starts the output and plays Sound1.
        QTest::newRow("hit without question") << "12.03.1950"
                                              << "0"
                                              << "1"
                                              << "1" << 0 << 1 << hitSound;
        // Sound "0" silences both sounds; the start itself is unaffected.
        QTest::newRow("hit, sounds off") << "12.03.1950"
                                         << "0"
                                         << "0"
                                         << "1" << 0 << 1 << QStringList();
        // With ShowLLT "0" the question is still asked, but the window is not visible while the
        // box is open.
        QTest::newRow("hit, window hidden") << "12.03.1950"
                                            << "1"
                                            << "1"
                                            << "0" << 1 << 1 << hitSound;
        // Without a hit no question is asked, even with LeerlauftestSA on, and Sound2 plays.
        QTest::newRow("no hit") << "20.03.1950"
                                << "1"
                                << "1"
                                << "1" << 0 << 0 << noHitSound;
        QTest::newRow("no hit, window hidden") << "20.03.1950"
                                               << "1"
                                               << "1"
                                               << "0" << 0 << 0 << noHitSound;
        QTest::newRow("no hit, sounds off") << "20.03.1950"
                                            << "1"
                                            << "0"
                                            << "1" << 0 << 0 << QStringList();
    }
    void checkSettings()
    {
        QFETCH(QString, entry);
        QFETCH(QString, ask);
        QFETCH(QString, sound);
        QFETCH(QString, show);
        QFETCH(int, questions);
        QFETCH(int, starts);
        QFETCH(QStringList, sounds);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, ask);
        browser(key::Sound, sound);
        browser(key::ShowLLT, show);
        browser(key::Sound1, QStringLiteral("/x/hit.wav"));
        browser(key::Sound2, QStringLiteral("/x/none.wav"));
        const QString path = collection(QStringLiteral("c.qav"), {test::line(QStringLiteral("A"), entry)});

        frmSTART window;
        test::ScopedDialogs dialogs;
        bool windowShown = false;
        // This stores whether the status window was visible when the box appeared.
        dialogs->onShow = [&](const DialogRecord &) { windowShown = window.isVisible(); };
        Harness h(day("10.03.1997"), &window);
        QCOMPARE(h.run(path), 0);
        QCOMPARE(dialogs->records().size(), questions);
        // Visibility is compared only when a box appeared; otherwise windowShown stays at its
        // initial false.
        if (questions)
            QCOMPARE(windowShown, show == QLatin1String("1"));
        QCOMPARE(h.starts.size(), starts);
        QCOMPARE(h.sounds, sounds);
    }

    // No file is read: nothing named, another kind of file, an empty collection.
    void nothingToRead_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("sounds");
        // A missing bare name ends with no sound at all. A missing file inside a folder plays the
        // no-hit sound.
        QTest::newRow("missing bare file: nothing at all") << "fehlt.qav" << 0;
        QTest::newRow("missing file in a folder: no hit") << "@/X/fehlt.qav" << 1;
        // The backup copy and the text file both hold an entry for today, yet they are not read,
        // so still no start follows.
        QTest::newRow("backup copy: not read") << "@/hit.qvb" << 1;
        QTest::newRow("text file: not read") << "@/hit.txt" << 1;
        QTest::newRow("empty collection") << "@/leer.qav" << 1;
    }
    void nothingToRead()
    {
        QFETCH(QString, argument);
        QFETCH(int, sounds);
        argument.replace(QLatin1Char('@'), m_dir.path());
        // Every file written here holds a record for today, so any start would show that a file
        // was read.
        const QList<QByteArray> hit{test::line(QStringLiteral("A"), QStringLiteral("10.03.1950"))};
        collection(QStringLiteral("hit.qvb"), hit);
        collection(QStringLiteral("hit.txt"), hit);
        collection(QStringLiteral("leer.qav"), {});
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::Sound2, QStringLiteral("/x/none.wav"));
        // The current folder moves so that "fehlt.qav" is looked up in the temporary folder, where
        // no such file exists.
        QVERIFY(QDir::setCurrent(m_dir.path()));

        test::ScopedDialogs dialogs;
        Harness h(day("10.03.1997"));
        QCOMPARE(h.run(argument), 0);
        QVERIFY(h.starts.isEmpty());
        QCOMPARE(h.sounds.size(), sounds);
        QVERIFY(dialogs->records().isEmpty());
    }

    // Every failure: its boxes, then the end without output or sound.
    void errorPath_data()
    {
        QTest::addColumn<QString>("standard"); // Standardsammlung; "@" = the temporary folder
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("lastcall");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<QString>("detail"); // "@" = the temporary folder, "%" = the output's path

        // This is the not-found detail. The rows append the name as the controller tried it.
        const QString missing = QStringLiteral("DIE Datei IST NICHT IM ORDNER ENTHALTEN !\n\n"
                                               "überprüfen Sie das Verzeichnis und den Namen !\n");
        QTest::newRow("53 missing file") << "@/fehlt.qav"
                                         << "7"
                                         << "" << false << missing + "@/fehlt.qav";
        // No Standardsammlung is stored, so the bare "Jahrestage.qav" is looked up in the current
        // folder, the temporary one, which holds no such file.
        QTest::newRow("53 missing default file") << ""
                                                 << "7"
                                                 << "" << false << missing + "Jahrestage.qav";
        // The folder "weg" does not exist, which gives the longer text for code 76.
        QTest::newRow("76 missing folder")
            << "@/weg/jahrestage.qav"
            << "7"
            << "" << false
            << " 76  -  Pfad nicht gefunden\n\nLäßt sich die Standardsammlung nicht öffnen so ist vermutlich das "
               "Verzeichnis gelöscht,\n oder der Eintrag in der Registierung fehlerhaft.\nWählen Sie in der Zentrale "
               "eine (neue) Standardsammlung aus !";
        // 31.04 is not a date, and it sits in the fifth of six records.
        QTest::newRow("13 invalid date in the fifth record") << "@/fuenf.qav"
                                                             << "7"
                                                             << "" << false << " 13  -  Typen unverträglich";
        // 1997 is not a leap year, so 29.02.1997 is rejected.
        QTest::newRow("13 29 February of a common year") << "@/feb.qav"
                                                         << "7"
                                                         << "" << false << " 13  -  Typen unverträglich";
        // A record with only two fields gives code 62.
        QTest::newRow("62 short record") << "@/kurz.qav"
                                         << "7"
                                         << "" << false << " 62  -  Einlesen hinter Dateiende";
        // The unquoted x in the fourth field gives code 13.
        QTest::newRow("13 symbol no number") << "@/symbol.qav"
                                             << "7"
                                             << "" << false << " 13  -  Typen unverträglich";
        // A preview that is not a number gives 13; one too large gives 6.
        QTest::newRow("13 preview no number") << "@/gut.qav"
                                              << "sieben"
                                              << "" << false << " 13  -  Typen unverträglich";
        QTest::newRow("6 preview out of range") << "@/gut.qav"
                                                << "99999"
                                                << "" << false << " 6  -  Überlauf";
        // A stored Lastcall that is not a date gives 13.
        QTest::newRow("13 unreadable Lastcall") << "@/gut.qav"
                                                << "7"
                                                << "gestern" << false << " 13  -  Typen unverträglich";
        // Here the collection is fine, but the starter fails, and the detail ends with the
        // output's program path.
        QTest::newRow("53 output missing") << "@/gut.qav"
                                           << "7"
                                           << "" << true << missing + "%";
    }
    void errorPath()
    {
        QFETCH(QString, standard);
        QFETCH(QString, preview);
        QFETCH(QString, lastcall);
        QFETCH(bool, startFails);
        QFETCH(QString, detail);
        const QString root = m_dir.path();
        standard.replace(QLatin1Char('@'), root);
        // '%' stands for the output's program path and '@' for the temporary folder.
        detail.replace(QLatin1Char('@'), root).replace(QLatin1Char('%'), programPath(Program::Output));
        // The good record is due today; each broken file places it before its bad record.
        const QByteArray good = test::line(QStringLiteral("Treffer"), QStringLiteral("10.03.1950"));
        collection(QStringLiteral("gut.qav"), {good});
        // Four good records, then the bad one, then one more good record.
        collection(QStringLiteral("fuenf.qav"), {good, good, good, good, test::line("E", "31.04.1950"), good});
        collection(QStringLiteral("feb.qav"), {good, test::line("F", "29.02.1997")});
        collection(QStringLiteral("kurz.qav"), {good, "\"Nur\",\"10.03.1950\""});
        collection(QStringLiteral("symbol.qav"), {good, "\"A\",\"10.03.1950\",\"\",x,\"\""});
        QVERIFY(QDir::setCurrent(root));
        // Standardsammlung is stored only when the row names one. Otherwise it stays unset, and
        // the default name applies.
        if (!standard.isEmpty())
            browser(key::Standardsammlung, standard);
        // Basisvorschau is written in every row, so only the two preview rows carry a bad value.
        browser(key::Basisvorschau, preview);
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        browser(key::Sound1, QStringLiteral("/x/hit.wav"));
        browser(key::Sound2, QStringLiteral("/x/none.wav"));
        if (!lastcall.isEmpty())
            WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), lastcall);

        test::ScopedDialogs dialogs;
        Harness h(day("10.03.1997"));
        h.startSucceeds = !startFails;
        // A run without an argument reads Standardsammlung and must end with 1 and outcome Failed.
        QCOMPARE(h.run(QString()), 1);
        QCOMPARE(h.controller.outcome(), Controller::Outcome::Failed);
        // No sound plays at all, not even Sound1 for the good records read before the failure.
        QVERIFY(h.sounds.isEmpty());
        // Only the failing-start row reaches a start at all.
        QCOMPARE(h.starts.size(), startFails ? 1 : 0);

        const QList<DialogRecord> boxes = dialogs->records();
        // Not-found details come as two boxes: the bare detail first, then the detail with the
        // closing lines. Every other error shows one box with both.
        const bool notFound = detail.startsWith(QLatin1String("DIE Datei"));
        QCOMPARE(boxes.size(), notFound ? 2 : 1);
        for (const DialogRecord &box : boxes) {
            QCOMPARE(box.title, QStringLiteral("QAV2.0-Kontrolleur: Fehler aufgetreten"));
            QCOMPARE(box.icon, MsgIcon::Critical);
            QCOMPARE(box.buttons, MsgButtons::Ok);
        }
        if (notFound)
            QCOMPARE(boxes.first().text, detail);
        QCOMPARE(boxes.last().text, detail + kFixTail);
    }

    // With no standard collection stored the controller checks "Jahrestage.qav" in its
    // current folder, spelled as every other program spells it.
    void defaultStandardCollection()
    {
        // The test uses its own temporary folder, so the files in m_dir play no part in what the
        // default name finds.
        QTemporaryDir dir;
        QVERIFY(test::writeCollection(dir.filePath(QStringLiteral("Jahrestage.qav")),
                                      {test::line(QStringLiteral("Treffer"), QStringLiteral("10.03.1950"))}));
        // The current folder holds the default-named collection, which has a hit for today.
        QVERIFY(QDir::setCurrent(dir.path()));
        browser(key::Leerlauftest, QStringLiteral("1"));
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        test::ScopedDialogs dialogs;
        Harness h(day("10.03.1997"));
        // No question is asked and no box appears. The output starts with an empty argument, as
        // with any standard-collection run.
        QCOMPARE(h.run(QString()), 0);
        QCOMPARE(dialogs->records().size(), 0);
        QCOMPARE(h.starts.size(), 1);
        QCOMPARE(h.starts.first().argument, QString());
    }

    // A failed start without check is reported in the same family and ends the run.
    void failedStartWithoutCheck()
    {
        // Nothing is written, so the idle test is off and the run goes straight to starting the
        // output.
        test::ScopedDialogs dialogs;
        Harness h(day("10.03.1997"));
        h.startSucceeds = false;
        QCOMPARE(h.run(QString()), 1);
        // Two boxes appear, as in errorPath's "53 output missing" row, and the last one names the
        // output's program path.
        QCOMPARE(dialogs->records().size(), 2);
        QCOMPARE(dialogs->records().last().title, QStringLiteral("QAV2.0-Kontrolleur: Fehler aufgetreten"));
        QVERIFY(dialogs->records().last().text.contains(programPath(Program::Output)));
    }

    // The details of the codes that a local file rarely gives.
    void otherDetails()
    {
        // errorDetail takes a code and a name. 55 and 68 have fixed texts, while 70 uses the
        // numbered form also seen in errorPath's rows for 13, 62 and 6.
        QCOMPARE(Controller::errorDetail(55, QString()), QStringLiteral("Datei ist bereits geöffnet!"));
        QCOMPARE(Controller::errorDetail(68, QString()),
                 QStringLiteral(" Gerät nicht aktiv oder existiert nicht !\nÜberprüfen Sie ggf. Netzwerkverbindung."));
        QCOMPARE(Controller::errorDetail(70, QString()), QStringLiteral(" 70  -  Zugriff verweigert"));
    }

    // The eye walks beside each step that runs; the step's label turns bold meanwhile.
    void statusSteps_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("idle");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QList<int>>("eye");
        QTest::addColumn<QList<Item>>("bold");
        // In every row the three settings labels turn bold in this order, while the eye passes
        // 1080, 1560 and 2160 twips.
        const QList<Item> settings{Item::Basisvorschau, Item::Tage, Item::Yester};
        // Without the check the eye ends at 2640 and Info turns bold. Only the named row adds Leer
        // before Info.
        QTest::newRow("standard, no check")
            << false << "0"
            << "" << QList<int>{1080, 1560, 2160, 2640} << (settings + QList<Item>{Item::Info});
        QTest::newRow("named, no check") << true << "0"
                                         << "" << QList<int>{1080, 1560, 2160, 2640}
                                         << (settings + QList<Item>{Item::Leer, Item::Info});
        // With the check the eye goes back up to 600, then to 2760 on a hit. Yester turns bold a
        // second time during the check.
        QTest::newRow("named, check, hit") << true << "1"
                                           << "10.03.1950" << QList<int>{1080, 1560, 2160, 600, 2760}
                                           << (settings + QList<Item>{Item::Leer, Item::Yester, Item::Info});
        // Without a hit the eye stays at 600 and Info never turns bold.
        QTest::newRow("standard, check, no hit")
            << false << "1"
            << "20.03.1950" << QList<int>{1080, 1560, 2160, 600} << (settings + QList<Item>{Item::Yester});
    }
    void statusSteps()
    {
        QFETCH(bool, named);
        QFETCH(QString, idle);
        QFETCH(QString, entry);
        QFETCH(QList<int>, eye);
        QFETCH(QList<Item>, bold);
        browser(key::Leerlauftest, idle);
        browser(key::LeerlauftestSA, QStringLiteral("0"));
        // In the no-check rows the entry is empty, and the file is never read.
        const QString path = collection(QStringLiteral("w.qav"), {test::line(QStringLiteral("A"), entry)});
        // The standard rows run without an argument and read the same file through this setting.
        browser(key::Standardsammlung, path);

        // The trail records raw moveEye values, so the expected positions are twips, not pixels.
        EyeTrail trail;
        Harness h(day("10.03.1997"), &trail);
        QCOMPARE(h.run(named ? path : QString()), 0);
        QCOMPARE(trail.eye, eye);
        QCOMPARE(trail.boldOn, bold);
    }

    // The window as designed: borderless, title bar label, pictures hidden at the start.
    void windowAtStart()
    {
        frmSTART window;
        QCOMPARE(window.windowTitle(), QStringLiteral("QAV 2.0 - Kontrolleur"));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        // The size is 3120 by 3375 twips, converted for this window.
        QCOMPARE(window.size(), QSize(twipsToPx(3120, &window), twipsToPx(3375, &window)));
        // The title label is found by its object name. It must exist before its text and colours
        // are read.
        auto *title = window.findChild<QLabel *>(QStringLiteral("Label5"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("QAV 2.0 - Kontrolleur"));
        QCOMPARE(title->palette().color(QPalette::Window), QColor(0, 0, 0x80));
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
        // The Lese label starts bold with its text. Later, run empties it, as startWithoutCheck
        // and hitQuestion check.
        QCOMPARE(window.label(Item::Lese)->text(), QStringLiteral("Lese Einstellungen.."));
        QVERIFY(window.label(Item::Lese)->font().bold());
        QCOMPARE(window.label(Item::Yester)->text(), QStringLiteral("Rückblick"));
        QCOMPARE(window.label(Item::Leer)->text(), QStringLiteral("Leerlauftest"));
        // The Befehl label and both noMarks are hidden until run decides to show them.
        QVERIFY(!window.label(Item::Befehl)->isVisibleTo(&window));
        QVERIFY(!window.noMark(0)->isVisibleTo(&window));
        QVERIFY(!window.noMark(1)->isVisibleTo(&window));
        // The eye picture is 32 by 32 pixels and starts at 600 twips, the place statusSteps sees
        // it return to during the check.
        QCOMPARE(window.eye()->pixmap().size(), QSize(32, 32));
        QCOMPARE(window.eye()->y(), twipsToPx(600, &window));
        // Building the window does not show it.
        QVERIFY(!window.isVisible());
    }
};

// QTEST_MAIN creates the application object that the linked Qt modules call for before running the
// slots. The frmSTART windows built in several tests need it.
QTEST_MAIN(TestController)
#include "test_controller.moc"
