// The date watch and the multiple control, driven by a fixed clock, with stand-in
// controllers and outputs in a temporary install folder.
#include "core/settings.h"
#include "datewatch.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {

// The day the World's clock starts on; every expected date below is relative to it.
const QDate kDay(2026, 12, 13);

// The "args" array of one logged start; a start without arguments gives an empty list.
QStringList argsOf(const QJsonObject &start)
{
    QStringList out;
    for (const QJsonValue &v : start.value(QLatin1String("args")).toArray())
        out << v.toString();
    return out;
}

QString canonical(const QString &path)
{
    // Resolves symlinks so a path logged by a child and the temporary folder compare equal; a path
    // that does not exist gives an empty string.
    return QDir(path).canonicalPath();
}

// Lets a started program show up in the log if one was started after all.
void settle()
{
    // Runs the event loop meanwhile, so a start that should not happen has time to reach the log
    // before its absence is asserted.
    QTest::qWait(300);
}

void touch(const QString &folder, const QStringList &names)
{
    // Each file holds one collection line; a failed write fails the test but returns only from
    // touch.
    for (const QString &n : names)
        QVERIFY(
            writeCollection(QDir(folder).filePath(n), {line(QStringLiteral("Anna"), QStringLiteral("01.01.1990"))}));
}

} // namespace

class DateWatchTest : public QObject {
    Q_OBJECT
private:
    // Setup of one test: an install folder with the controller, a clock two seconds before
    // midnight of kDay, and a watch on both that counts beeps instead of sounding them. Members
    // are built in declaration order, so install and clock exist before watch takes them.
    struct World {
        InstallDir install;
        FixedClock clock{kDay, QTime(23, 59, 58)};
        DateWatch watch{clock, install.path()};
        int beeps = 0;
        World()
        {
            install.addStandIn(Program::Controller);
            watch.setBeeper([this] { ++beeps; });
        }
        // One second past midnight of the following day, so the next tick sees a change of date.
        void nextDay() { clock.set(QDateTime(clock.today().addDays(1), QTime(0, 0, 1))); }
    };

private Q_SLOTS:
    void init() { clearSettings(); }

    void unchangedDateOnlySetsTheDate()
    {
        ScopedDialogs dialogs;
        World w;
        // With no Lastcall written, loading takes today as the last seen date.
        w.watch.loadSettings();
        QCOMPARE(w.watch.lastSeenDate(), kDay);
        w.watch.tick();
        // 23:59:58 plus one second is 23:59:59, still kDay, so the second tick finds no change
        // either.
        w.clock.advanceSecs(1); // still the same day
        w.watch.tick();
        settle();
        QCOMPARE(w.beeps, 0);
        QVERIFY(w.install.standInStarts().isEmpty());
        QVERIFY(dialogs->records().isEmpty());
        QCOMPARE(w.watch.lastSeenDate(), kDay);
        QVERIFY(w.watch.isTimerActive());
    }

    void dateChangeStartsTheControllerOnce()
    {
        ScopedDialogs dialogs;
        World w;
        // Kept to show that starting the controller in the install folder leaves the test's own
        // current folder alone.
        const QString before = QDir::currentPath();
        w.watch.loadSettings();
        // No tick() here: the change must be found by the watch's own timer.
        w.nextDay();
        // The watch's own timer notices the change (the event loop must run for it).
        QTRY_VERIFY_WITH_TIMEOUT(!w.install.standInStarts().isEmpty(), 5000);
        // The controller runs in the install folder; the resident stays where it was.
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(w.beeps, 1);
        const QJsonObject start = w.install.standInStarts().first();
        QCOMPARE(start.value(QLatin1String("program")).toString(), programFileName(Program::Controller));
        // The plain start has no arguments, unlike the multiple control's starts, which each carry
        // a file name.
        QVERIFY(argsOf(start).isEmpty());
        QCOMPARE(canonical(start.value(QLatin1String("cwd")).toString()), canonical(w.install.path()));
        QCOMPARE(w.watch.lastSeenDate(), kDay.addDays(1));
        QVERIFY(w.watch.isTimerActive());
        // A second tick on the same new day must neither start the controller again nor beep.
        w.watch.tick();
        settle();
        QCOMPARE(w.install.standInStarts().size(), 1);
        QCOMPARE(w.beeps, 1);
        QVERIFY(dialogs->records().isEmpty());
    }

    // An open output only comes to the front; the watch stays alive for the next day.
    void openOutputIsActivatedAndTheWatchGoesOn()
    {
        ScopedDialogs dialogs;
        World w;
        // The same executable is placed under the output's file name and started directly by the
        // test.
        const QString output = w.install.addStandIn(Program::Output);
        QProcess outputProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QAV_STANDIN_SECONDS"), QStringLiteral("30"));
        outputProcess.setProcessEnvironment(env);
        outputProcess.start(output, {});
        QVERIFY(outputProcess.waitForStarted());
        // The output is found by its caption, so the test first waits until that caption is seen
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(programCaption(Program::Output)), 5000);

        w.watch.loadSettings();
        w.nextDay();
        w.watch.tick();
        // Counts logged "activate" events; each comparison adds 1 when it matches.
        auto activations = [&] {
            int n = 0;
            for (const QJsonObject &e : w.install.standInEvents())
                n += e.value(QLatin1String("event")).toString() == QLatin1String("activate");
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(activations(), 1, 3000);
        QCOMPARE(w.beeps, 1);
        QCOMPARE(w.watch.lastSeenDate(), kDay.addDays(1));
        QVERIFY(w.watch.isTimerActive());
        QVERIFY(w.watch.isOn());
        // The one logged start is the output's own: the watch activated the output instead of
        // starting the controller.
        QCOMPARE(w.install.standInStarts().size(), 1); // only the output's own start

        outputProcess.kill();
        outputProcess.waitForFinished();
        // Only once the caption is gone does the next day lead to a controller start.
        QTRY_VERIFY_WITH_TIMEOUT(!isProgramRunning(programCaption(Program::Output)), 3000);
        w.nextDay();
        w.watch.tick();
        QVERIFY(w.install.waitForStarts(2));
        QCOMPARE(w.install.standInStarts().last().value(QLatin1String("program")).toString(),
                 programFileName(Program::Controller));
        QCOMPARE(w.beeps, 2);
        // Still one activation: the second day started the controller rather than activating
        // anything.
        QCOMPARE(activations(), 1);
    }

    void missingControllerIsReportedOncePerDay()
    {
        ScopedDialogs dialogs;
        World w;
        // Without the controller file, the date change cannot start it and must report instead.
        QVERIFY(QFile::remove(w.install.filePath(programFileName(Program::Controller))));
        w.watch.loadSettings();
        w.nextDay();
        // Two ticks on the new day and one an hour later, so the box must come only once that day.
        w.watch.tick();
        w.watch.tick();
        w.clock.advanceSecs(3600);
        w.watch.tick();
        QCOMPARE(dialogs->messages().size(), 1);
        const DialogRecord box = dialogs->messages().first();
        QCOMPARE(box.title, QStringLiteral("QAV 2.0 - Programm nicht gefunden"));
        QCOMPARE(box.text, QStringLiteral("Der Kontrolleur wurde nicht gefunden.\n"
                                          "Dieses Programm muss sich im Installationsverz. befinden !\n\n"
                                          "Im Notfall den QAV 2.0 neu installieren."));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        // One beep for the date change, one for the box.
        QCOMPARE(w.beeps, 2); // the change, then the box
        QVERIFY(w.watch.isTimerActive());
        QCOMPARE(w.watch.lastSeenDate(), kDay.addDays(1));

        // The next day is noticed again, and the box comes once more.
        w.nextDay();
        w.watch.tick();
        // The report is limited per day, so the next day's tick shows the box again.
        QCOMPARE(dialogs->messages().size(), 2);
    }

    void multipleControl_data()
    {
        // In each row the expected names are the first in case-insensitive name order, not in
        // creation order: multipleControl creates the five in another order, and Schule.QAV counts
        // despite its upper-case extension.
        QTest::addColumn<QString>("maxSam");
        QTest::addColumn<int>("files");            // collections besides the standard one
        QTest::addColumn<bool>("fullPath");        // "Standardsammlung" as a path (else bare)
        QTest::addColumn<QStringList>("expected"); // names handed to the extra controllers

        const QStringList five{QStringLiteral("Kollegen.qav"), QStringLiteral("Nachbarn.qav"),
                               QStringLiteral("Schule.QAV"), QStringLiteral("Verein.qav"),
                               QStringLiteral("Zirkel.qav")};
        // "Jahrestage.qav" is the standard collection; as a bare name it is left out, so MaxSam 2
        // takes Kollegen.qav and Nachbarn.qav.
        QTest::newRow("MaxSam 2, bare standard skipped") << "2" << 5 << false << five.mid(0, 2);
        QTest::newRow("MaxSam 0: every file") << "0" << 5 << false << five;
        QTest::newRow("MaxSam below 0: every file") << "-3" << 5 << false << five;
        QTest::newRow("MaxSam 3 of 5") << "3" << 5 << false << five.mid(0, 3);
        // A value that is no number falls back to 3, as maxSamLimit shows for "zwei".
        QTest::newRow("MaxSam no number: 3") << "viele" << 5 << false << five.mid(0, 3);
        // A full path is not the bare name: the standard collection gets its controller too.
        QTest::newRow("MaxSam 2, full path not skipped")
            << "2" << 5 << true << QStringList{QStringLiteral("Jahrestage.qav"), five.at(0)};
        // Two-digit numbers make text order equal number order; 29 files with MaxSam 40 are capped
        // at the first 25.
        QStringList many;
        for (int i = 1; i <= 29; ++i)
            many << QStringLiteral("S%1.qav").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("MaxSam 40: at most 25") << "40" << 29 << false << many.mid(0, 25);
        // With no files not even Jahrestage.qav is created, so only the plain start is expected.
        QTest::newRow("no collection") << "3" << 0 << true << QStringList();
    }

    void multipleControl()
    {
        QFETCH(QString, maxSam);
        QFETCH(int, files);
        QFETCH(bool, fullPath);
        QFETCH(QStringList, expected);
        ScopedDialogs dialogs;
        World w;
        // With a bare name the collections lie where the watch stands: the install folder.
        QTemporaryDir other;
        // With a full path the collections lie in a folder of their own, which is then the
        // expected working folder of each extra controller.
        const QString folder = fullPath ? other.path() : w.install.path();
        QStringList names;
        if (files == 5)
            names =
                QStringList{QStringLiteral("Zirkel.qav"), QStringLiteral("Kollegen.qav"), QStringLiteral("Schule.QAV"),
                            QStringLiteral("Verein.qav"), QStringLiteral("Nachbarn.qav")};
        else
            for (int i = 1; i <= files; ++i)
                names << QStringLiteral("S%1.qav").arg(i, 2, 10, QLatin1Char('0'));
        // The standard collection is added whenever other files exist.
        if (files > 0)
            names << QStringLiteral("Jahrestage.qav");
        touch(folder, names);
        // Neither a text file nor a folder ending in ".qav" is a collection.
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("Notizen.txt")), "x"));
        // A folder named like a collection must be skipped too.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Ablage.qav")));

        // All three keys are written before loadSettings, so the watch reads them when loading.
        WriteSetting(section::Browser, key::MultiLLTest, QStringLiteral("1"));
        WriteSetting(section::Browser, key::MaxSam, maxSam);
        WriteSetting(section::Browser, key::Standardsammlung,
                     fullPath ? QDir(folder).filePath(QStringLiteral("Jahrestage.qav"))
                              : QStringLiteral("Jahrestage.qav"));
        w.watch.loadSettings();
        w.nextDay();
        w.watch.tick();
        // One plain controller start plus one per expected collection; 15 s because these starts
        // run side by side.
        QVERIFY(w.install.waitForStarts(1 + expected.size(), 15000));
        // The wait lets any surplus start reach the log, so the exact count below also catches too
        // many.
        settle();
        const QList<QJsonObject> starts = w.install.standInStarts();
        QCOMPARE(starts.size(), 1 + expected.size());
        // Processes start side by side: compare as sets of (args, cwd), the plain start first in kind.
        QStringList started;
        int plain = 0;
        for (const QJsonObject &s : starts) {
            QCOMPARE(s.value(QLatin1String("program")).toString(), programFileName(Program::Controller));
            const QStringList args = argsOf(s);
            // The plain start runs in the install folder; each extra one carries exactly one file
            // name and runs in the collections' folder.
            if (args.isEmpty()) {
                ++plain;
                QCOMPARE(canonical(s.value(QLatin1String("cwd")).toString()), canonical(w.install.path()));
                continue;
            }
            QCOMPARE(args.size(), 1);
            QCOMPARE(canonical(s.value(QLatin1String("cwd")).toString()), canonical(folder));
            started << args.first();
        }
        QCOMPARE(plain, 1);
        // The order of starts is not fixed, so both lists are sorted the same way before
        // comparing.
        started.sort(Qt::CaseInsensitive);
        QStringList want = expected;
        want.sort(Qt::CaseInsensitive);
        QCOMPARE(started, want);
        QVERIFY(w.watch.isTimerActive());
        QVERIFY(dialogs->records().isEmpty());
    }

    // The menu's call skips nothing; with a bare "Standardsammlung" it scans the install folder.
    void menuMultipleControlWithoutFolder()
    {
        World w;
        touch(w.install.path(), {QStringLiteral("Jahrestage.qav"), QStringLiteral("Familie.qav")});
        WriteSetting(section::Browser, key::MaxSam, QStringLiteral("0"));
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        // With false nothing is skipped, so Jahrestage.qav starts too; the return value is the
        // number of controllers started.
        QCOMPARE(StartMultipleControl(w.install.path(), false), 2);
        // The resident's own current folder stays where it was.
        QCOMPARE(QDir::current().canonicalPath(), canonical(elsewhere.path()));
        QDir::setCurrent(before);
        QVERIFY(w.install.waitForStarts(2));
        QStringList started;
        for (const QJsonObject &s : w.install.standInStarts())
            started << argsOf(s);
        started.sort();
        QCOMPARE(started, (QStringList{QStringLiteral("Familie.qav"), QStringLiteral("Jahrestage.qav")}));
    }

    void aFolderThatCannotBeEnteredStartsNothing()
    {
        World w;
        touch(w.install.path(), {QStringLiteral("Familie.qav")});
        WriteSetting(section::Browser, key::Standardsammlung,
                     w.install.filePath(QStringLiteral("fehlt/Jahrestage.qav")));
        // The standard collection lies in a folder "fehlt" that does not exist; though Familie.qav
        // lies in the install folder, nothing starts.
        QCOMPARE(StartMultipleControl(w.install.path(), true), 0);
    }

    void maxSamLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("25") << "25" << 25;
        // Values above 25 are capped at 25, while 0 and negatives pass unchanged; blanks are
        // trimmed, 2.6 rounds to 3, and empty, text or too huge a number give 3.
        QTest::newRow("26") << "26" << 25;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("blanks") << " 4 " << 4;
        QTest::newRow("decimal rounds") << "2.6" << 3;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("text") << "zwei" << 3;
        QTest::newRow("huge") << "99999999999999" << 3;
    }
    void maxSamLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QCOMPARE(multipleControlLimit(text), limit);
    }

    void startSettings_data()
    {
        QTest::addColumn<QString>("control");  // "Datumkontrolle", empty: unset
        QTest::addColumn<QString>("lookBack"); // "versaeumte pruefen", empty: unset
        QTest::addColumn<QString>("lastcall"); // empty: unset
        QTest::addColumn<QDate>("lastSeen");
        QTest::addColumn<bool>("on");
        // With no key written, the watch is on and the last seen date is today.
        QTest::newRow("defaults") << ""
                                  << ""
                                  << "" << kDay << true;
        // With look-back on, an older Lastcall becomes the last seen date, so the first tick
        // counts a change.
        QTest::newRow("look-back from an older Lastcall") << "1"
                                                          << "1"
                                                          << "10.12.2026" << QDate(2026, 12, 10) << true;
        // Lastcall is read both as dd.MM.yyyy and in ISO form.
        QTest::newRow("look-back, ISO date") << "1"
                                             << "1"
                                             << "2026-12-01" << QDate(2026, 12, 1) << true;
        // Look-back switched off ignores Lastcall.
        QTest::newRow("no look-back") << "1"
                                      << "0"
                                      << "10.12.2026" << kDay << true;
        // A Lastcall that is no date falls back to today.
        QTest::newRow("Lastcall no date") << "1"
                                          << "1"
                                          << "gestern" << kDay << true;
        QTest::newRow("watch off") << "0"
                                   << "1"
                                   << "" << kDay << false;
        // Of these rows only "1" and an unset key leave the watch on; "ja" does not.
        QTest::newRow("watch other value") << "ja"
                                           << "1"
                                           << "" << kDay << false;
    }
    void startSettings()
    {
        QFETCH(QString, control);
        QFETCH(QString, lookBack);
        QFETCH(QString, lastcall);
        QFETCH(QDate, lastSeen);
        QFETCH(bool, on);
        // An empty column means the key is not written at all; init has removed the settings file
        // beforehand.
        if (!control.isEmpty())
            WriteSetting(section::Browser, key::Datumkontrolle, control);
        if (!lookBack.isEmpty())
            WriteSetting(section::Browser, key::VersaeumtePruefen, lookBack);
        if (!lastcall.isEmpty())
            WriteSetting(section::Ausgabe, key::Lastcall, lastcall);
        World w;
        w.watch.loadSettings();
        QCOMPARE(w.watch.lastSeenDate(), lastSeen);
        QCOMPARE(w.watch.isOn(), on);
        // The timer runs exactly when the watch is on.
        QCOMPARE(w.watch.isTimerActive(), on);
    }

    // The watch first ticks once the start-up has read its settings: a resident refused as
    // the second copy builds one but never starts it.
    void noTickBeforeTheSettingsAreRead()
    {
        ScopedDialogs dialogs;
        World w;
        // Built but not yet loaded: the timer has not started.
        QVERIFY(!w.watch.isTimerActive());
        w.nextDay();
        // A full interval plus 400 ms after the change must pass with no start, beep or dialog.
        QTest::qWait(DateWatch::kIntervalMs + 400);
        QVERIFY(w.install.standInStarts().isEmpty());
        QCOMPARE(w.beeps, 0);
        QVERIFY(dialogs->records().isEmpty());
        w.watch.loadSettings();
        // Only loadSettings starts the timer.
        QVERIFY(w.watch.isTimerActive());
    }

    // A missed day is checked by the first tick after start.
    void lookBackFirstTickCountsAsChange()
    {
        ScopedDialogs dialogs;
        // Two days before kDay; with only Lastcall written, the first tick must count as a change.
        WriteSetting(section::Ausgabe, key::Lastcall, QStringLiteral("11.12.2026"));
        World w;
        w.watch.loadSettings();
        w.watch.tick();
        QVERIFY(w.install.waitForStarts(1));
        QCOMPARE(w.beeps, 1);
        // The last seen date becomes today, not the day after Lastcall.
        QCOMPARE(w.watch.lastSeenDate(), kDay);
    }

    // Switched off, a change of date goes unnoticed until the watch is switched on.
    void switchedOffWatchNoticesNothing()
    {
        ScopedDialogs dialogs;
        WriteSetting(section::Browser, key::Datumkontrolle, QStringLiteral("0"));
        World w;
        w.watch.loadSettings();
        w.nextDay();
        QTest::qWait(DateWatch::kIntervalMs + 400);
        QVERIFY(w.install.standInStarts().isEmpty());
        // The spy exists before setOn, so a change handled right after switching on is not missed.
        QSignalSpy handled(&w.watch, &DateWatch::dateChangeHandled);
        w.watch.setOn(true);
        // Switching on lets the next timer tick find the change that happened while off.
        QVERIFY(handled.wait(DateWatch::kIntervalMs + 2000));
        QVERIFY(w.install.waitForStarts(1));
        QCOMPARE(w.beeps, 1);
    }
};

QTEST_MAIN(DateWatchTest)
#include "test_datewatch.moc"
