// The real collector program, copied into a temporary install folder and started with a
// collection on its command line in a temporary HOME: what it opens, the boxes it shows,
// and (on a real X server) the exact bytes a click on its save button writes.

#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"
#include "window/samtabs.h"
#include "xdotool.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QToolButton>

using namespace qav;
using namespace qav::test;

namespace {

// The collector running in the background for one test; killed at the end.
struct RunningCollector {
    QProcess process;
    QString script;

    RunningCollector(const QString &folder, const QStringList &args, const QByteArray &answers = QByteArray())
        : script(QDir(folder).filePath(QStringLiteral("answers.txt")))
    {
        writeFile(script, answers);
        process.setProcessEnvironment(
            environment(QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), script}}));
        process.setWorkingDirectory(folder);
        boundMemory(process);
        process.start(QDir(folder).filePath(programFileName(Program::Collector)), args);
    }
    ~RunningCollector()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QList<QJsonObject> boxes() const { return readJsonLines(script + QStringLiteral(".log")); }
};

} // namespace

class CollectorProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    void missingCollection()
    {
        InstallDir install;
        install.addReal(Program::Collector);
        const QString path = install.filePath(QStringLiteral("fehlt.qav"));
        RunningCollector c(install.path(), {path});
        QVERIFY(c.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(c.boxes().size(), 1, 60000);
        QCOMPARE(c.boxes()[0].value("title").toString(), QStringLiteral("QAV2.0-Sammler: Datei nicht vorhanden"));
        QCOMPARE(c.boxes()[0].value("text").toString(),
                 "Datei: " + path + " existiert nicht.\nKann Sammlung nicht öffnen");
        QTest::qWait(200);
        QCOMPARE(c.process.state(), QProcess::Running);
    }

    // A path with blanks, whole: the program reads it (an old-format file of two lines
    // answers with its box, which proves the reading).
    void opensTheCollectionOfItsCommandLine()
    {
        InstallDir install;
        install.addReal(Program::Collector);
        QVERIFY(QDir().mkpath(install.filePath(QStringLiteral("mit Leer zeichen"))));
        const QString path = install.filePath(QStringLiteral("mit Leer zeichen/zwei -style fusion.dat"));
        QVERIFY(writeFile(path, "Anna 01.02.1960\r\nBernd 24.12.----\r\n"));
        RunningCollector c(install.path(), {path}, "text:\nNo\n");
        QVERIFY(c.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(c.boxes().size(), 3, 60000);
        QCOMPARE(c.boxes()[0].value("title").toString(), QStringLiteral("QAV 2.0 - Import einer alten Sammlung"));
        QCOMPARE(c.boxes()[2].value("title").toString(), QStringLiteral("Qavimor: Fehlerhafte Vorlage "));
        QCOMPARE(c.process.state(), QProcess::Running);
    }

    // On a real X server: the program opens an old-format file named on its command line,
    // and a click on its save button writes the collection format byte for byte beside it.
    void savedByTheToolbarButton()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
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
        install.addReal(Program::Collector);
        const QString dat = install.filePath(QStringLiteral("Familie alt.dat"));
        const QByteArray old = "Anna   01.02.1960\r\nBernd  24.12.----\r\nCarla  05.03.1980\r\n";
        QVERIFY(writeFile(dat, old));
        RunningCollector c(install.path(), {dat}, "text:Import\nYes\n");
        QVERIFY(c.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(c.boxes().size(), 2, 60000);
        const QString window = collectorWindow(60000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(300);
        xdotool({"mousemove", "--window", window, QString::number(save.x()), QString::number(save.y()), "click", "1"});
        const QString saved = install.filePath(QStringLiteral("Familie alt.QAV"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(saved),
                                  QByteArray("\"Anna\",\"01.02.1960\",\"Wassermann\",56,\"Import\"\r\n"
                                             "\"Bernd\",\"24.12.3333\",\"Steinbock\",56,\"Import\"\r\n"
                                             "\"Carla\",\"05.03.1980\",\"Fische\",56,\"Import\"\r\n"),
                                  5000);
        QCOMPARE(readBytes(dat), old);
        QCOMPARE(c.boxes().size(), 2);
    }
};

QTEST_MAIN(CollectorProgramTest)
#include "test_collectorprogram.moc"
