// The real output program, copied into a temporary install folder: what it shows and
// writes when started by the controller or by hand, how it ends after a broken
// collection, and its date watch across midnight under faketime.

#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

using namespace qav;
using namespace qav::test;

namespace {

QString lastcall()
{
    return ReadSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QString());
}

// The output running in the background for one test; killed at the end.
struct RunningOutput {
    QProcess process;
    QString script;

    RunningOutput(const QString &folder, const QStringList &args, const QList<std::pair<QString, QString>> &extra = {})
        : script(QDir(folder).filePath(QStringLiteral("answers.txt")))
    {
        writeFile(script, QByteArray());
        process.setProcessEnvironment(
            environment(QList<std::pair<QString, QString>>{{QStringLiteral("QAV_DIALOG_SCRIPT"), script}} + extra));
        process.setWorkingDirectory(folder);
        boundMemory(process);
        process.start(QDir(folder).filePath(programFileName(Program::Output)), args);
    }
    ~RunningOutput()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QList<QJsonObject> boxes() const { return readJsonLines(script + QStringLiteral(".log")); }
};

} // namespace

class OutputProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    void startedWithACollection()
    {
        InstallDir install;
        install.addReal(Program::Output);
        const QDate today = QDate::currentDate();
        const QString collection = install.filePath(QStringLiteral("Meine Familie.qav"));
        QVERIFY(writeCollection(collection, {line("Heute", settingDateText(today).left(6) + QStringLiteral("1970"))}));
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::VersaeumtePruefen), QStringLiteral("0"));
        RunningOutput output(install.path(), {collection});
        QVERIFY(output.process.waitForStarted(5000));
        // The first activation scans and records the day of this output run.
        QTRY_COMPARE_WITH_TIMEOUT(lastcall(), settingDateText(today), 60000);
        QCOMPARE(output.boxes().size(), 0);
        QCOMPARE(output.process.state(), QProcess::Running);
    }

    void argumentThatIsAFolder()
    {
        InstallDir install;
        install.addReal(Program::Output);
        QVERIFY(writeCollection(install.filePath(QStringLiteral("a.qav")), {line("A", "01.01.1970")}));
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        RunningOutput output(install.path(), {install.path() + QStringLiteral("/")});
        QVERIFY(output.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(output.boxes().size(), 1, 60000);
        const QJsonObject box = output.boxes().first();
        QCOMPARE(box.value("title").toString(), QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"));
        QVERIFY(box.value("text").toString().startsWith(QStringLiteral("Die Sammlung wurde nicht gefunden.\n")));
        QCOMPARE(box.value("icon").toString(), QStringLiteral("Critical"));
        // The window stays open; nothing was scanned.
        QTest::qWait(200);
        QCOMPARE(output.process.state(), QProcess::Running);
        QCOMPARE(lastcall(), QStringLiteral("01.01.1990"));
    }

    // A collection that is no regular file: a FIFO would block the scan for ever, a link to
    // /dev/zero never reach an end. Both get the box of a missing collection, as standard
    // collection and as argument, and the window stays usable. The output's memory is
    // bounded, so one that reads them fails here.
    void collectionThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("named");
        QTest::newRow("standard collection is a FIFO") << "fifo" << false;
        QTest::newRow("standard collection links to /dev/zero") << "zero" << false;
        QTest::newRow("argument is a FIFO") << "fifo" << true;
        QTest::newRow("argument links to /dev/zero") << "zero" << true;
    }
    void collectionThatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, named);
        InstallDir install;
        install.addReal(Program::Output);
        const QString path = install.filePath(QStringLiteral("kein Ende.qav"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Standardsammlung), path);
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        RunningOutput output(install.path(), named ? QStringList{path} : QStringList());
        QVERIFY(output.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(output.boxes().size(), 1, 60000);
        const QJsonObject box = output.boxes().first();
        QCOMPARE(box.value("title").toString(), QStringLiteral("QAV 2.0 - Zugriff auf Sammlung nicht möglich"));
        QVERIFY(box.value("text").toString().startsWith(named ? QStringLiteral("Die Sammlung wurde nicht gefunden.\n")
                                                              : QStringLiteral("Die Standardsammlung wurde nicht "
                                                                               "gefunden.\n")));
        QCOMPARE(box.value("icon").toString(), QStringLiteral("Critical"));
        // The window stays open and answers; nothing was scanned.
        QTest::qWait(200);
        QCOMPARE(output.process.state(), QProcess::Running);
        QCOMPARE(output.boxes().size(), 1);
        QCOMPARE(lastcall(), QStringLiteral("01.01.1990"));
    }

    // A collection named like one of Qt's options is the output's argument, not Qt's: it
    // is scanned, or reported as missing under its own name.
    void argumentsThatLookLikeQtOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("exists"); // the collection is there (else: its not-found box)
        QTest::newRow("-style=x.qav") << QStringList{"-style=x.qav"} << true;
        QTest::newRow("-platform, missing") << QStringList{"-platform"} << false;
        QTest::newRow("-platform nothing.qav, missing") << QStringList{"-platform", "nothing.qav"} << false;
        QTest::newRow("-stylesheet=x.qav, missing") << QStringList{"-stylesheet=x.qav"} << false;
        QTest::newRow("-stylesheet x.qav, missing") << QStringList{"-stylesheet", "x.qav"} << false;
        QTest::newRow("-reverse, missing") << QStringList{"-reverse"} << false;
    }
    void argumentsThatLookLikeQtOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, exists);
        InstallDir install;
        install.addReal(Program::Output);
        const QString name = args.join(QLatin1Char(' '));
        if (exists)
            QVERIFY(writeCollection(install.filePath(name), {line("A", "01.01.1970")}));
        // A style sheet Qt would load for "-stylesheet x.qav": it must never be read.
        QVERIFY(writeFile(install.filePath(QStringLiteral("x.qav")), "QWidget { color: red; }"));
        // Without the argument the output would report the missing standard collection.
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        RunningOutput output(install.path(), args);
        QVERIFY(output.process.waitForStarted(5000));
        if (exists) {
            QTRY_COMPARE_WITH_TIMEOUT(lastcall(), settingDateText(QDate::currentDate()), 60000);
            QCOMPARE(output.boxes().size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(output.boxes().size(), 1, 60000);
            QVERIFY(output.boxes().first().value("text").toString().startsWith(
                QStringLiteral("Die Sammlung wurde nicht gefunden.\n")));
            QCOMPARE(lastcall(), QStringLiteral("01.01.1990"));
        }
        QCOMPARE(output.process.state(), QProcess::Running);
    }

    void brokenCollectionEndsTheProgram()
    {
        InstallDir install;
        install.addReal(Program::Output);
        const QString collection = install.filePath(QStringLiteral("kaputt.qav"));
        QVERIFY(writeCollection(collection, {line("A", "01.01.1970"), QByteArray("\"nur\",\"zwei Felder\"")}));
        WriteSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Lastcall), QStringLiteral("01.01.1990"));
        RunningOutput output(install.path(), {collection});
        QVERIFY(output.process.waitForFinished(60000));
        QCOMPARE(output.process.exitCode(), 1);
        const QList<QJsonObject> boxes = output.boxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().value("title").toString(),
                 QStringLiteral("QAV2.0-Ausgabe: Fehler beim öffnen oder verarbeiten der Sammlung"));
        QVERIFY(boxes.first().value("text").toString().startsWith(QStringLiteral(" 62  -  ")));
        // No settings saved, "Lastcall" untouched.
        QCOMPARE(lastcall(), QStringLiteral("01.01.1990"));
        QCOMPARE(ReadSetting(QLatin1String(section::Ausgabe), QLatin1String(key::Breite), QStringLiteral("<none>")),
                 QStringLiteral("<none>"));
    }

    void dateWatchAcrossMidnight()
    {
        if (fakeTimeLibrary().isEmpty())
            QSKIP("faketime is not installed");
        InstallDir install;
        install.addReal(Program::Output);
        const QString collection = install.filePath(QStringLiteral("Jahrestage.qav"));
        QVERIFY(writeCollection(collection, {line("Morgen", "10.03.1970")}));
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::Standardsammlung), collection);
        WriteSetting(QLatin1String(section::Browser), QLatin1String(key::VersaeumtePruefen), QStringLiteral("0"));
        // Shortly before midnight; the clock runs on from there.
        RunningOutput output(install.path(), {}, fakeTimeBeforeMidnight(QDate(2026, 3, 9)));
        QVERIFY(output.process.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(lastcall(), QStringLiteral("09.03.2026"), 30000);
        // Within one tick of the watch after midnight, the window rescans for the new day.
        QTRY_COMPARE_WITH_TIMEOUT(lastcall(), QStringLiteral("10.03.2026"), 30000);
        QCOMPARE(output.boxes().size(), 0);
        QCOMPARE(output.process.state(), QProcess::Running);
    }
};

QTEST_MAIN(OutputProgramTest)
#include "test_outputprogram.moc"
