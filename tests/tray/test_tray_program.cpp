// The real resident, started from a temporary install folder beside stand-in companions.
#include "core/settings.h"
#include "testsupport.h"
#include "xdesktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace qav;
using namespace qav::test;

namespace {

// The resident's info window, once it is shown; empty while there is none.
QString infoWindow(const XDesktop &desktop)
{
    return desktop.visibleWindow(QStringLiteral("^Qavimor 2.0$"));
}

struct Running {
    QProcess process;
    ~Running()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace

class TrayProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // A second start: with a notification area it ends with its message; without one it
    // says nothing and the running copy's info window, closed with OK, comes back.
    void secondStart_data()
    {
        QTest::addColumn<bool>("withTray");
        QTest::newRow("notification area") << true;
        QTest::newRow("no notification area") << false;
    }
    void secondStart()
    {
        QFETCH(bool, withTray);
        XDesktop desktop;
        QCOMPARE(desktop.start(withTray), QString());

        InstallDir install;
        const QString tray = install.addReal(Program::Tray);
        const QString firstScript = install.filePath(QStringLiteral("first.script"));
        const QString secondScript = install.filePath(QStringLiteral("second.script"));
        QVERIFY(writeFile(firstScript, ""));
        QVERIFY(writeFile(secondScript, "Ok\n"));

        Running first;
        first.process.setProcessEnvironment(environment(
            desktop.env() + QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), firstScript}}));
        first.process.start(tray, {});
        QVERIFY(first.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(QStringLiteral("Qavimor 2.0")), 60000);

        if (!withTray) {
            // Shown at start; OK (here: Escape) puts it away.
            QString window;
            QTRY_VERIFY_WITH_TIMEOUT(!(window = infoWindow(desktop)).isEmpty(), 10000);
            xclient(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                     QStringLiteral("Escape")},
                    desktop.display);
            QTRY_VERIFY_WITH_TIMEOUT(!desktop.viewable(window), 10000);
        } else {
            QTest::qWait(500);
            QVERIFY(infoWindow(desktop).isEmpty());
        }

        const RunResult second =
            run(tray, {},
                environment(desktop.env() +
                            QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), secondScript}}),
                QString(), 60000);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 0);
        const QList<QJsonObject> boxes = readJsonLines(secondScript + QStringLiteral(".log"));
        if (withTray) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].value(QLatin1String("title")).toString(), QStringLiteral("Qavimor 2.0"));
            QCOMPARE(boxes[0].value(QLatin1String("text")).toString(),
                     QStringLiteral("Der Qavimor 2.0 läuft bereits in der Taskleiste."));
            QCOMPARE(boxes[0].value(QLatin1String("icon")).toString(), QStringLiteral("Information"));
            QTest::qWait(500);
            QVERIFY(infoWindow(desktop).isEmpty());
        } else {
            QVERIFY(boxes.isEmpty());
            QString window;
            QTRY_VERIFY_WITH_TIMEOUT(!(window = infoWindow(desktop)).isEmpty() && desktop.viewable(window), 10000);
        }

        // The first copy keeps running, without a box of its own.
        QCOMPARE(first.process.state(), QProcess::Running);
        QVERIFY(isProgramRunning(QStringLiteral("Qavimor 2.0")));
        QVERIFY(readJsonLines(firstScript + QStringLiteral(".log")).isEmpty());
    }

    // A copy refused as the second one acts on nothing while its box stays open, not even on a
    // change of date: the first copy is the one that watches.
    void refusedCopyIgnoresMidnightWhileItsBoxIsOpen()
    {
        if (fakeTimeLibrary().isEmpty())
            QSKIP("faketime is not installed");
        // With a notification area a refused copy says that the first one runs.
        XDesktop desktop;
        QCOMPARE(desktop.start(true), QString());
        // The first copy: a stand-in that owns the resident's caption, from a folder of its own.
        InstallDir firstInstall;
        const QString firstTray = firstInstall.addStandIn(Program::Tray);
        Running first;
        QProcessEnvironment firstEnv = environment({{QStringLiteral("QAV_STANDIN_SECONDS"), QStringLiteral("30")}});
        first.process.setProcessEnvironment(firstEnv);
        first.process.start(firstTray, {});
        QVERIFY(first.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(QStringLiteral("Qavimor 2.0")), 60000);

        InstallDir install;
        const QString tray = install.addReal(Program::Tray);
        install.addStandIn(Program::Controller);
        install.addStandIn(Program::Output);
        const QString script = install.filePath(QStringLiteral("second.script"));
        // The box stays open across midnight, long enough for two ticks of a running watch.
        QVERIFY(writeFile(script, "wait:4000\nOk\n"));
        const RunResult second =
            run(tray, {},
                environment(fakeTimeAt(QStringLiteral("2026-12-13 23:59:59")) + desktop.env() +
                            QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), script}}),
                QString(), 15000);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 0);
        const QList<QJsonObject> boxes = readJsonLines(script + QStringLiteral(".log"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].value(QLatin1String("text")).toString(),
                 QStringLiteral("Der Qavimor 2.0 läuft bereits in der Taskleiste."));
        QTest::qWait(300);
        QVERIFY(install.standInStarts().isEmpty());
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // Started shortly before midnight, the resident starts the controller (and, with
    // the multiple control, one per further collection) once the date has changed.
    void midnightStartsTheController()
    {
        const QString library = fakeTimeLibrary();
        if (library.isEmpty())
            QSKIP("faketime is not installed");
        InstallDir install;
        const QString tray = install.addReal(Program::Tray);
        install.addStandIn(Program::Controller);
        install.addStandIn(Program::Output);
        QTemporaryDir collections;
        for (const char *name : {"Jahrestage.qav", "Familie.qav", "Verein.qav"})
            QVERIFY(writeCollection(QDir(collections.path()).filePath(QString::fromLatin1(name)),
                                    {line(QStringLiteral("Anna"), QStringLiteral("14.12.1990"))}));
        WriteSetting(section::Browser, key::Standardsammlung,
                     QDir(collections.path()).filePath(QStringLiteral("Jahrestage.qav")));
        WriteSetting(section::Browser, key::MultiLLTest, QStringLiteral("1"));
        WriteSetting(section::Browser, key::MaxSam, QStringLiteral("2"));
        const QString script = install.filePath(QStringLiteral("tray.script"));
        QVERIFY(writeFile(script, ""));

        Running resident;
        resident.process.setProcessEnvironment(
            environment(fakeTimeBeforeMidnight(QDate(2026, 12, 13)) +
                        QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), script}}));
        resident.process.start(tray, {});
        QVERIFY(resident.process.waitForStarted());

        // The first tick after midnight starts the controllers.
        QVERIFY(install.waitForStarts(3, 40000));
        QTest::qWait(500);
        const QList<QJsonObject> starts = install.standInStarts();
        QCOMPARE(starts.size(), 3);
        QStringList extra;
        int plain = 0;
        for (const QJsonObject &s : starts) {
            QCOMPARE(s.value(QLatin1String("program")).toString(), programFileName(Program::Controller));
            const QJsonArray args = s.value(QLatin1String("args")).toArray();
            if (args.isEmpty()) {
                ++plain;
                QCOMPARE(QDir(s.value(QLatin1String("cwd")).toString()).canonicalPath(),
                         QDir(install.path()).canonicalPath());
            } else {
                extra << args.first().toString();
                QCOMPARE(QDir(s.value(QLatin1String("cwd")).toString()).canonicalPath(),
                         QDir(collections.path()).canonicalPath());
            }
        }
        QCOMPARE(plain, 1);
        extra.sort();
        // "Standardsammlung" is a path, so the standard collection is not skipped.
        QCOMPARE(extra, (QStringList{QStringLiteral("Familie.qav"), QStringLiteral("Jahrestage.qav")}));
        QCOMPARE(resident.process.state(), QProcess::Running);
        QVERIFY(readJsonLines(script + QStringLiteral(".log")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TrayProgramTest)
#include "test_tray_program.moc"
