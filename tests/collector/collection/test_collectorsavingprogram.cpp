// The real programs under the faults of saving: each of the five ignores the file-size
// signal from its start, and (on a real X server, the save button clicked as a user does)
// the real collector saves under a file-size limit, with a link planted at the backup name
// and with a private collection. The test itself leaves SIGXFSZ as the system sets it, so
// the programs meet the limit as they would outside the tests.

#include "core/collectionfile.h"
#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"
#include "window/samtabs.h"
#include "xdotool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <sys/stat.h>

using namespace qav;
using namespace qav::test;

namespace {

const QString kWriteErrorTitle = QStringLiteral("QAV 2.0 - Fehler beim schreiben");

bool fileSizeSignalIgnored(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith("SigIgn:"))
            return (l.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1;
    return false;
}

bool defaultFileSizeSignal()
{
    struct sigaction current {};
    return ::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

// A program of the install folder running in the background for one test; killed at the end.
struct Running {
    QProcess process;
    QString script;

    Running(const QString &folder, const QString &program, const QStringList &args, const QByteArray &answers)
        : script(QDir(folder).filePath(QStringLiteral("answers.txt")))
    {
        writeFile(script, answers);
        process.setProcessEnvironment(
            environment(QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), script}}));
        process.setWorkingDirectory(folder);
        boundMemory(process);
        process.start(program, args);
    }
    ~Running()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QList<QJsonObject> boxes() const { return readJsonLines(script + QStringLiteral(".log")); }
};

} // namespace

class CollectorSavingProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    // Every program that writes (settings, collections, exports, autostart entries) ignores
    // the signal from the start of its main.
    void ignoresTheFileSizeSignal_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("collector") << int(Program::Collector);
        QTest::newRow("control centre") << int(Program::Centre);
        QTest::newRow("output") << int(Program::Output);
        QTest::newRow("tray resident") << int(Program::Tray);
        QTest::newRow("controller") << int(Program::Controller);
    }
    void ignoresTheFileSizeSignal()
    {
        QFETCH(int, program);
        QVERIFY(defaultFileSizeSignal());
        InstallDir install;
        const QString path = install.addReal(Program(program));
        if (Program(program) != Program::Output)
            install.addStandIn(Program::Output); // what the controller may start
        const QString missing = install.filePath(QStringLiteral("fehlt.qav"));
        // The controller and the output end after the box of a missing collection: it
        // stays open a while.
        QVERIFY(writeText(setting::collector::Standardsammlung, missing));
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Leerlauftest), QStringLiteral("1"));
        Running r(install.path(), path, Program(program) == Program::Output ? QStringList{missing} : QStringList(),
                  "wait:4000\n");
        QVERIFY(r.process.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(
            fileSizeSignalIgnored(r.process.processId()) || r.process.state() == QProcess::NotRunning, 5000);
        QVERIFY2(r.process.state() == QProcess::Running, "the program ended before it was looked at");
        QVERIFY(fileSizeSignalIgnored(r.process.processId()));
    }

    // On a real X server: the collector opens an old-format file from its command line and
    // saves it by a click on its save button over the collection of the same name, which
    // has its backup made first.
    void savesUnderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("file-size limit") << "fsize";
        QTest::newRow("link at the backup name") << "link";
        QTest::newRow("private collection") << "private";
    }
    void savesUnderFaults()
    {
        QFETCH(QString, fault);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        // The limit must reach the collector with the system's own handling of the signal.
        QVERIFY(defaultFileSizeSignal());
        WriteSetting(QLatin1String(section::Sammler), QLatin1String(key::Left), QStringLiteral("0"));
        WriteSetting(QLatin1String(section::Sammler), QLatin1String(key::Top), QStringLiteral("0"));
        // Where the save button lies in a window of the same settings, platform and fonts.
        QPoint save;
        {
            FixedClock clock(QDate(2024, 5, 17));
            SamTabs probe(clock);
            probe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&probe));
            QToolButton *b = probe.toolButton(15);
            save = b->mapTo(&probe, b->rect().center());
        }
        InstallDir install;
        const QString collector = install.addReal(Program::Collector);
        // 150 entries: the new collection is several times the size limit, its backup (three
        // entries) and the dialog log well below it.
        QByteArray dat;
        for (int i = 0; i < 150; ++i)
            dat += QStringLiteral("Eintrag %1  01.02.1960\r\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
        const QString datPath = install.filePath(QStringLiteral("Familie.dat"));
        QVERIFY(writeFile(datPath, dat));
        const QString saved = install.filePath(QStringLiteral("Familie.QAV"));
        const QByteArray old = "\"Anna\",\"01.02.1960\",\"Wassermann\",3,\"\"\r\n"
                               "\"Bernd\",\"24.12.3333\",\"Steinbock\",12,\"\"\r\n"
                               "\"Carla\",\"05.03.1980\",\"Fische\",56,\"\"\r\n";
        QVERIFY(writeFile(saved, old));
        const QString backup = install.filePath(QStringLiteral("Familie.qvb"));
        const QString letter = install.filePath(QStringLiteral("Brief.txt"));
        if (fault == QLatin1String("link")) {
            QVERIFY(writeFile(letter, "Lieber Hans"));
            QVERIFY(QFile::link(letter, backup));
        } else if (fault == QLatin1String("private")) {
            QCOMPARE(::chmod(QFile::encodeName(saved).constData(), 0600), 0);
        }
        QString program = collector;
        QStringList args{datPath};
        if (fault == QLatin1String("fsize")) {
            program = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
            QVERIFY2(!program.isEmpty(), "prlimit (util-linux) is missing");
            args = QStringList{QStringLiteral("--fsize=4096"), collector, datPath};
        }
        Running c(install.path(), program, args, "text:Import\nYes\n");
        QVERIFY(c.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(c.boxes().size(), 2, 10000);
        const QString window = collectorWindow(10000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(300);
        xdotool({"mousemove", "--window", window, QString::number(save.x()), QString::number(save.y()), "click", "1"});

        if (fault == QLatin1String("fsize")) {
            // The write fails as on a full disk: the box names it, the program runs on and
            // the old collection and its new backup are whole.
            QTRY_COMPARE_WITH_TIMEOUT(c.boxes().size(), 3, 10000);
            const QJsonObject box = c.boxes().at(2);
            QCOMPARE(box.value("title").toString(), kWriteErrorTitle);
            QVERIFY2(box.value("text").toString().startsWith(QStringLiteral(" 61  -  Datenträger voll\n")),
                     qPrintable(box.value("text").toString()));
            QTest::qWait(300);
            QCOMPARE(c.process.state(), QProcess::Running);
            QCOMPARE(readBytes(saved), old);
            QCOMPARE(readBytes(backup), old);
            QCOMPARE(QDir(install.path()).entryList({QStringLiteral("Familie*")}, QDir::Files | QDir::Hidden),
                     (QStringList{"Familie.dat", "Familie.QAV", "Familie.qvb"}));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(readCollection(saved).entries.size()), 150, 10000);
        QCOMPARE(readBytes(backup), old);
        QVERIFY(!QFileInfo(backup).isSymLink());
        QCOMPARE(c.boxes().size(), 2);
        QCOMPARE(c.process.state(), QProcess::Running);
        if (fault == QLatin1String("link"))
            QCOMPARE(readBytes(letter), QByteArray("Lieber Hans"));
        if (fault == QLatin1String("private")) {
            for (const QString &p : {saved, backup}) {
                struct stat st {};
                QCOMPARE(::stat(QFile::encodeName(p).constData(), &st), 0);
                QCOMPARE(int(st.st_mode & 0777), 0600);
            }
        }
    }
};

QTEST_MAIN(CollectorSavingProgramTest)
#include "test_collectorsavingprogram.moc"
