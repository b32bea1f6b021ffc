// The real resident, started from a temporary install folder beside stand-in companions.
#include "core/settings.h"
#include "testsupport.h"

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

// A process of the test that is ended (and waited for) when the test ends, however it ends.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child()
    {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
};

// The output of a short X client run on `display`.
QString xclient(const QString &program, const QStringList &args, const QString &display)
{
    const RunResult r = run(program, args, environment({{QStringLiteral("DISPLAY"), display}}), QString(), 10000);
    return r.finished && r.exitCode == 0 ? QString::fromUtf8(r.out) : QString();
}

// A real X desktop (Xvfb with openbox), with a notification area (trayer's system tray)
// or without one: the offscreen platform has none at all.
struct XDesktop {
    Child xserver;
    Child wm;
    Child tray;
    QString display;

    static QString missingTool(bool withTray)
    {
        QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop"),
                          QStringLiteral("xdotool"), QStringLiteral("xwininfo")};
        if (withTray)
            tools << QStringLiteral("trayer");
        for (const QString &tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return QString();
    }

    // Empty when the desktop runs, else what did not start.
    QString start(bool withTray)
    {
        xserver.process->setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
        xserver.process->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                       QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
        xserver.process->start();
        if (!xserver.process->waitForStarted(10000))
            return QStringLiteral("Xvfb");
        QDeadlineTimer ready(60000);
        QByteArray number;
        while (!number.endsWith('\n') && !ready.hasExpired() && xserver.process->state() == QProcess::Running) {
            xserver.process->waitForReadyRead(200);
            number += xserver.process->readAllStandardOutput();
        }
        if (!number.endsWith('\n'))
            return QStringLiteral("Xvfb display");
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

        wm.process->setProcessEnvironment(environment({{QStringLiteral("DISPLAY"), display}}));
        wm.process->start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        if (!wm.process->waitForStarted(10000))
            return QStringLiteral("openbox");
        while (!xclient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                        display)
                    .contains(QLatin1String("window id")) &&
               !ready.hasExpired())
            QTest::qWait(100);
        if (ready.hasExpired())
            return QStringLiteral("openbox check");
        if (!withTray)
            return QString();
        tray.process->setProcessEnvironment(environment({{QStringLiteral("DISPLAY"), display}}));
        tray.process->start(QStandardPaths::findExecutable(QStringLiteral("trayer")), {});
        if (!tray.process->waitForStarted(10000))
            return QStringLiteral("trayer");
        // The tray is there once its panel window is.
        while (xclient(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")}, display)
                   .trimmed()
                   .isEmpty() &&
               !ready.hasExpired())
            QTest::qWait(100);
        QTest::qWait(300);
        return ready.hasExpired() ? QStringLiteral("trayer window") : QString();
    }

    QList<std::pair<QString, QString>> env() const
    {
        return {{QStringLiteral("DISPLAY"), display}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
    }

    // The resident's info window, once it is shown; empty while there is none.
    QString infoWindow() const
    {
        return xclient(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Qavimor 2.0$")},
                       display)
            .section(QLatin1Char('\n'), 0, 0)
            .trimmed();
    }
    bool viewable(const QString &window) const
    {
        return xclient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, display)
            .contains(QLatin1String("IsViewable"));
    }
};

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
        if (const QString tool = XDesktop::missingTool(withTray); !tool.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/setup.sh installs it)")));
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
            QTRY_VERIFY_WITH_TIMEOUT(!(window = desktop.infoWindow()).isEmpty(), 10000);
            xclient(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                     QStringLiteral("Escape")},
                    desktop.display);
            QTRY_VERIFY_WITH_TIMEOUT(!desktop.viewable(window), 10000);
        } else {
            QTest::qWait(500);
            QVERIFY(desktop.infoWindow().isEmpty());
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
            QVERIFY(desktop.infoWindow().isEmpty());
        } else {
            QVERIFY(boxes.isEmpty());
            QString window;
            QTRY_VERIFY_WITH_TIMEOUT(!(window = desktop.infoWindow()).isEmpty() && desktop.viewable(window), 10000);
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
        if (const QString tool = XDesktop::missingTool(true); !tool.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/setup.sh installs it)")));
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
