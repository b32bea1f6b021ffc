// The real controller in a temporary install folder whose output is a stand-in that
// records how it was started. Boxes are answered and logged through QAV_DIALOG_SCRIPT.
#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qav;

namespace {

// Writes one value into the Browser section of the settings. Since init clears the settings before
// each test and each data row, only the values a test writes here apply to its run.
void browser(const char *key, const QString &value)
{
    WriteSetting(QLatin1String(section::Browser), QLatin1String(key), value);
}

// An entry whose anniversary lies `offset` days after today (the child uses the real clock).
QByteArray entryIn(int offset)
{
    // Day and month come from today plus offset and are zero-padded to two digits, while the year
    // stays at 1950. For example, 5 March with offset 2 gives "07.03.1950".
    const QDate d = QDate::currentDate().addDays(offset);
    return test::line(
        QStringLiteral("Jemand"),
        QStringLiteral("%1.%2.1950").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')));
}

// Maps the kind names used in the data tables to the lines of a collection. "hit" differs from
// "nohit" only by the entry two days ahead. Any other kind, "empty" included, yields an empty
// list.
QList<QByteArray> collectionOfKind(const QString &kind)
{
    if (kind == QLatin1String("hit"))
        return {entryIn(20), entryIn(2), entryIn(30)};
    if (kind == QLatin1String("nohit"))
        return {entryIn(20), entryIn(30)};
    if (kind == QLatin1String("bad5")) // a hit first, then a date that does not exist
        return {entryIn(2), entryIn(20), entryIn(20), entryIn(20), test::line("E", "31.04.1950"), entryIn(20)};
    return {};
}

} // namespace

// Each test builds a fresh InstallDir holding the real controller and, usually, the output added
// with addStandIn. It then writes settings and collections under m_root, runs the controller and
// checks the starts and dialog boxes it logged.
class TestControllerProgram : public QObject {
    Q_OBJECT

private:
    // Shared by all tests. Since init clears only the settings, files written by one test remain
    // for the next, and each test rewrites the collections its checks rely on.
    QTemporaryDir m_root;
    // Path of the dialog answer file passed as QAV_DIALOG_SCRIPT. The boxes are read back from the
    // same path with ".log" appended, as one JSON object per line.
    QString m_script;

    // What one controller run left behind: the process result, one JSON object per start of the
    // output, and one per box shown.
    struct Outcome {
        test::RunResult result;
        QList<QJsonObject> starts;
        QList<QJsonObject> boxes;
    };

    // Runs the controller of `install` and collects what it started and showed. When no
    // start is expected the stand-in is given a moment in which it would have logged one.
    Outcome runController(const test::InstallDir &install, const QStringList &args, const QString &cwd,
                          const QStringList &answers, bool expectStart)
    {
        m_script = m_root.filePath(QStringLiteral("dialogs.txt"));
        // The old log is removed first, so the boxes read afterwards come only from this run.
        QFile::remove(m_script + QStringLiteral(".log"));
        // Answers are written one per line in the given order. An empty list writes an empty file.
        test::writeFile(m_script, answers.join(QLatin1Char('\n')).toUtf8());
        Outcome o;
        o.result = test::run(install.filePath(programFileName(Program::Controller)), args,
                             test::environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), m_script}}), cwd);
        // The wait's result is not checked. Callers compare the number of starts themselves, so a
        // start that never comes shows up as a failed count.
        install.waitForStarts(1, expectStart ? 30000 : 500);
        o.starts = install.standInStarts();
        o.boxes = test::readJsonLines(m_script + QStringLiteral(".log"));
        return o;
    }

    // Takes the text by value and replaces every '@' with the temporary folder. For example,
    // "@/X/fehlt.qav" becomes "<root>/X/fehlt.qav".
    QString root(QString text) const { return text.replace(QLatin1Char('@'), m_root.path()); }

private Q_SLOTS:
    void initTestCase()
    {
        // Stops the whole suite early if the temporary folder could not be made or the built
        // controller is absent from the binary folder.
        QVERIFY(m_root.isValid());
        QVERIFY(QFileInfo::exists(QDir(test::binDir()).filePath(programFileName(Program::Controller))));
    }
    void init() { test::clearSettings(); }

    // The paths of a run: "@" is a temporary folder; the named collection lies in
    // "@/Meine Daten/Familie.qav", the standard one in "@/Jahrestage.qav".
    void runs_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("kind"); // what both collections hold: hit, nohit, bad5, empty
        QTest::addColumn<QString>("idle"); // Leerlauftest
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("started"); // the output's arguments; "-" for no start
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("box"); // a text the last box holds; empty for no box

        // The "-" marker is what runs() turns into expectStart false. An empty list instead means
        // a start of the output with no arguments is expected.
        const QStringList none{QStringLiteral("-")};
        const QString named = QStringLiteral("@/Meine Daten/Familie.qav");
        // With the idle setting "0" the output is started with no arguments and no box appears,
        // although the collection holds no hit.
        QTest::newRow("no argument, idle test off") << QStringList() << "@"
                                                    << "nohit"
                                                    << "0"
                                                    << "" << QStringList() << QStringList() << 0 << "";
        // The standard column is empty, so no Standardsammlung setting is written. The answer
        // "Yes" is consumed by the question box, whose text must contain "Standardsammlung"
        // followed by a newline.
        QTest::newRow("no argument, default standard collection, hit")
            << QStringList() << "@"
            << "hit"
            << "1"
            << "" << QStringList{"Yes"} << QStringList() << 0 << "Standardsammlung\n";
        QTest::newRow("no argument, no hit") << QStringList() << "@"
                                             << "nohit"
                                             << "1"
                                             << "" << QStringList() << none << 0 << "";
        QTest::newRow("argument with blanks") << QStringList{named} << "@"
                                              << "nohit"
                                              << "0"
                                              << "" << QStringList() << QStringList{named} << 0 << "";
        // Two arguments that together with a blank form the named path are expected to reach the
        // output as that single path.
        QTest::newRow("argument split by its starter") << QStringList{"@/Meine", "Daten/Familie.qav"} << "@"
                                                       << "nohit"
                                                       << "0"
                                                       << "" << QStringList() << QStringList{named} << 0 << "";
        // The bare name is passed on unchanged. runs() also checks that the output starts in the
        // same folder as the controller, "@/Meine Daten".
        QTest::newRow("bare file in the current folder")
            << QStringList{"Familie.qav"} << "@/Meine Daten"
            << "nohit"
            << "0"
            << "" << QStringList() << QStringList{"Familie.qav"} << 0 << "";
        // With the idle setting "1" a missing file ends the run with exit code 0, no start and no
        // box.
        QTest::newRow("missing file in a folder") << QStringList{"@/X/fehlt.qav"} << "@"
                                                  << "hit"
                                                  << "1"
                                                  << "" << QStringList() << none << 0 << "";
        QTest::newRow("missing bare file") << QStringList{"fehlt.qav"} << "@"
                                           << "hit"
                                           << "1"
                                           << "" << QStringList() << none << 0 << "";
        // The same missing file with the idle setting "0" still leads to a start, here with no
        // arguments.
        QTest::newRow("missing bare file, idle test off") << QStringList{"fehlt.qav"} << "@"
                                                          << "hit"
                                                          << "0"
                                                          << "" << QStringList() << QStringList() << 0 << "";
        QTest::newRow("hit, answered Yes")
            << QStringList{named} << "@"
            << "hit"
            << "1"
            << "" << QStringList{"Yes"} << QStringList{named} << 0 << "\n" + named + "\n";
        // Answering "No" leaves the question as the last box and prevents the start.
        QTest::newRow("hit, answered No")
            << QStringList{named} << "@"
            << "hit"
            << "1"
            << "" << QStringList{"No"} << none << 0 << "Soll nun die Ausgabe gestartet werden ?";
        QTest::newRow("no hit") << QStringList{named} << "@"
                                << "nohit"
                                << "1"
                                << "" << QStringList() << none << 0 << "";
        QTest::newRow("empty file") << QStringList{named} << "@"
                                    << "empty"
                                    << "1"
                                    << "" << QStringList() << none << 0 << "";
        // A nonzero exit code makes runs() expect the error title on the last box.
        QTest::newRow("invalid date in the fifth record")
            << QStringList{named} << "@"
            << "bad5"
            << "1"
            << "" << QStringList() << none << 1 << " 13  -  Typen unverträglich\n\nBeheben Sie den Fehler";
        // The standard collection is set to a file in a folder that does not exist, and the run
        // ends with exit code 1.
        QTest::newRow("missing folder") << QStringList() << "@"
                                        << "hit"
                                        << "1"
                                        << "@/weg/jahrestage.qav" << QStringList() << none << 1
                                        << " 76  -  Pfad nicht gefunden\n\nLäßt sich die Standardsammlung nicht öffnen";
    }
    void runs()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, cwd);
        QFETCH(QString, kind);
        QFETCH(QString, idle);
        QFETCH(QString, standard);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, started);
        QFETCH(int, exitCode);
        QFETCH(QString, box);
        // Only args, started and box are rewritten here. cwd is rewritten where it is used.
        for (QString &a : args)
            a = root(a);
        for (QString &a : started)
            a = root(a);
        box = root(box);

        // Both collections get the same content, so each row's outcome does not depend on which of
        // the two the controller reads.
        test::writeCollection(m_root.filePath(QStringLiteral("Meine Daten/Familie.qav")), collectionOfKind(kind));
        test::writeCollection(m_root.filePath(QStringLiteral("Jahrestage.qav")), collectionOfKind(kind));
        browser(key::Leerlauftest, idle);
        browser(key::Basisvorschau, QStringLiteral("7"));
        if (!standard.isEmpty())
            browser(key::Standardsammlung, root(standard));

        test::InstallDir install;
        install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        // Only the "-" marker counts as no start. Both an empty list and a list of paths expect
        // exactly one start.
        const bool expectStart = started != QStringList{QStringLiteral("-")};
        const Outcome o = runController(install, args, root(cwd), answers, expectStart);
        // On a run that did not finish, the controller's error output is printed as the failure
        // message.
        QVERIFY2(o.result.finished, o.result.err.constData());
        QCOMPARE(o.result.exitCode, exitCode);

        if (expectStart) {
            QCOMPARE(o.starts.size(), 1);
            QCOMPARE(o.starts[0].value(QLatin1String("program")).toString(), programFileName(Program::Output));
            QStringList got;
            for (const QJsonValue &v : o.starts[0].value(QLatin1String("args")).toArray())
                got << v.toString();
            QCOMPARE(got, started);
            // The output must start in the same working folder the controller was given.
            QCOMPARE(o.starts[0].value(QLatin1String("cwd")).toString(), root(cwd));
        } else {
            QVERIFY(o.starts.isEmpty());
        }
        // An empty box text means no box at all may have been logged. Otherwise only the last box
        // is checked, and its title follows the expected exit code.
        if (box.isEmpty()) {
            QVERIFY(o.boxes.isEmpty());
        } else {
            QVERIFY(!o.boxes.isEmpty());
            QVERIFY2(o.boxes.last().value(QLatin1String("text")).toString().contains(box),
                     qPrintable(o.boxes.last().value(QLatin1String("text")).toString()));
            const QString title = o.boxes.last().value(QLatin1String("title")).toString();
            QCOMPARE(title, exitCode ? QStringLiteral("QAV2.0-Kontrolleur: Fehler aufgetreten")
                                     : QStringLiteral("QAV 2.0 - Kontrolleur"));
        }
    }

    // A collection that is no regular file: a FIFO would block the reading for ever, a link
    // to /dev/zero never reach an end. The standard collection gets the boxes of a missing
    // file, an argument is taken as a missing file in its folder; either way the run ends.
    // The run is bounded in time and memory, so a controller that reads them fails here.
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
        // The name contains a blank. It is removed first so that mkfifo or link does not fail on
        // what an earlier row left behind.
        const QString path = m_root.filePath(QStringLiteral("kein Ende.qav"));
        QFile::remove(path);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        browser(key::Leerlauftest, QStringLiteral("1"));
        // The standard collection points at the path in every row. Named rows pass the same path
        // as the argument as well.
        browser(key::Standardsammlung, path);

        test::InstallDir install;
        install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        m_script = m_root.filePath(QStringLiteral("dialogs.txt"));
        QFile::remove(m_script + QStringLiteral(".log"));
        // An empty answer file, so no box has a scripted answer.
        test::writeFile(m_script, QByteArray());
        QProcess controller;
        controller.setProcessEnvironment(test::environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), m_script}}));
        controller.setWorkingDirectory(m_root.path());
        // Applies the memory bound to the child, so reading an endless /dev/zero link makes the
        // run fail instead of growing without limit.
        test::boundMemory(controller);
        controller.start(install.filePath(programFileName(Program::Controller)),
                         named ? QStringList{path} : QStringList());
        QVERIFY(controller.waitForStarted(5000));
        // Waits up to 60 seconds. A controller still blocked then is killed, so it does not
        // outlive the test before the check below fails.
        const bool ended = controller.waitForFinished(60000);
        if (!ended) {
            controller.kill();
            controller.waitForFinished(2000);
        }
        QVERIFY2(ended, "the controller did not end");
        // Rules out a crash or a kill as the way the run ended.
        QCOMPARE(controller.exitStatus(), QProcess::NormalExit);
        QFile::remove(path);
        // Gives a late start of the output 300 ms to be logged before checking that there was
        // none.
        install.waitForStarts(1, 300);
        QVERIFY(install.standInStarts().isEmpty());

        const QList<QJsonObject> boxes = test::readJsonLines(m_script + QStringLiteral(".log"));
        // An argument that is no regular file ends the run quietly with exit code 0 and no box.
        if (named) {
            QCOMPARE(controller.exitCode(), 0);
            QVERIFY(boxes.isEmpty());
            return;
        }
        // The standard collection gives exactly two boxes, both with the error title. The first
        // holds only the missing-file text ending in the path, and the second starts with that
        // same text and a blank line.
        QCOMPARE(controller.exitCode(), 1);
        QCOMPARE(boxes.size(), 2);
        const QString missing = QStringLiteral("DIE Datei IST NICHT IM ORDNER ENTHALTEN !\n\n"
                                               "überprüfen Sie das Verzeichnis und den Namen !\n") +
                                path;
        QCOMPARE(boxes.first().value(QLatin1String("text")).toString(), missing);
        QVERIFY(boxes.last().value(QLatin1String("text")).toString().startsWith(missing + QStringLiteral("\n\n")));
        for (const QJsonObject &box : boxes)
            QCOMPARE(box.value(QLatin1String("title")).toString(),
                     QStringLiteral("QAV2.0-Kontrolleur: Fehler aufgetreten"));
    }

    // Without the output in the install folder the run ends with a box of the error family.
    void outputMissing()
    {
        // No output is added to this install folder. The settings are empty after init, and the
        // run takes no arguments and no answers.
        test::InstallDir install;
        install.addReal(Program::Controller);
        const Outcome o = runController(install, {}, m_root.path(), {}, false);
        QVERIFY(o.result.finished);
        QCOMPARE(o.result.exitCode, 1);
        QCOMPARE(o.boxes.size(), 2);
        QCOMPARE(o.boxes.last().value(QLatin1String("title")).toString(),
                 QStringLiteral("QAV2.0-Kontrolleur: Fehler aufgetreten"));
        // The first box must end with the path where the output would lie in the install folder.
        QVERIFY(o.boxes.first()
                    .value(QLatin1String("text"))
                    .toString()
                    .endsWith(install.filePath(programFileName(Program::Output))));
    }

    // ShowLLT "0": nothing of the controller is seen, yet the question and the start happen.
    void hiddenWindow_data()
    {
        QTest::addColumn<QString>("idle");
        QTest::addColumn<int>("boxes");
        // With the idle setting off the run starts the output without a box. With it on, the hit's
        // question is the only box, and the "Yes" answer leads to the start.
        QTest::newRow("idle test off") << "0" << 0;
        QTest::newRow("hit with question") << "1" << 1;
    }
    void hiddenWindow()
    {
        QFETCH(QString, idle);
        QFETCH(int, boxes);
        test::writeCollection(m_root.filePath(QStringLiteral("Jahrestage.qav")), collectionOfKind("hit"));
        browser(key::ShowLLT, QStringLiteral("0"));
        browser(key::Leerlauftest, idle);

        test::InstallDir install;
        install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        const Outcome o = runController(install, {}, m_root.path(), {QStringLiteral("Yes")}, true);
        QVERIFY(o.result.finished);
        QCOMPARE(o.result.exitCode, 0);
        QCOMPARE(o.starts.size(), 1);
        QCOMPARE(o.boxes.size(), boxes);
    }

    // A collection named like one of Qt's options is the controller's argument, not Qt's.
    void argumentsThatLookLikeQtOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("started"); // the output's arguments
        QTest::newRow("-style=x.qav") << QStringList{"-style=x.qav"} << QStringList{"-style=x.qav"};
        // The name is taken whole, including the equals sign, and passed unchanged to the output.
        QTest::newRow("-stylesheet=x.qav") << QStringList{"-stylesheet=x.qav"} << QStringList{"-stylesheet=x.qav"};
        // Missing: the output is started with the (empty) collection path.
        QTest::newRow("-platform nothing.qav") << QStringList{"-platform", "nothing.qav"} << QStringList();
    }
    void argumentsThatLookLikeQtOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, started);
        // Each expected name is written as a collection in the temporary folder, which is also the
        // controller's working folder, so that the named file exists.
        for (const QString &name : started)
            QVERIFY(test::writeCollection(m_root.filePath(name), collectionOfKind("nohit")));
        browser(key::Leerlauftest, QStringLiteral("0"));
        test::InstallDir install;
        install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        const Outcome o = runController(install, args, m_root.path(), {}, true);
        QVERIFY2(o.result.finished, o.result.err.constData());
        QCOMPARE(o.result.exitCode, 0);
        QCOMPARE(o.starts.size(), 1);
        QStringList got;
        for (const QJsonValue &v : o.starts[0].value(QLatin1String("args")).toArray())
            got << v.toString();
        QCOMPARE(got, started);
    }

    // A hidden run that finds no hit shows, plays and starts nothing, so it builds no
    // window system connection at all: it runs where there is no display.
    void hiddenRunWithoutHitNeedsNoDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("standard collection") << QStringList();
        QTest::newRow("named collection") << QStringList{QStringLiteral("@/Meine Daten/Familie.qav")};
        QTest::newRow("named collection missing") << QStringList{QStringLiteral("@/fehlt.qav")};
    }
    void hiddenRunWithoutHitNeedsNoDisplay()
    {
        QFETCH(QStringList, args);
        for (QString &a : args)
            a = root(a);
        test::writeCollection(m_root.filePath(QStringLiteral("Meine Daten/Familie.qav")), collectionOfKind("nohit"));
        test::writeCollection(m_root.filePath(QStringLiteral("Jahrestage.qav")), collectionOfKind("nohit"));
        browser(key::ShowLLT, QStringLiteral("0"));
        browser(key::Leerlauftest, QStringLiteral("1"));
        test::InstallDir install;
        install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        // QT_QPA_PLATFORM is set to "keine" and both display variables are removed, so a
        // controller that opened a window system connection could not get one here.
        QProcessEnvironment env = test::environment({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("keine")}});
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The timeout of 60000 is passed to test::run explicitly.
        const test::RunResult r =
            test::run(install.filePath(programFileName(Program::Controller)), args, env, m_root.path(), 60000);
        QVERIFY2(r.finished, r.err.constData());
        QCOMPARE(r.exitCode, 0);
        // No waitForStarts here: the starts are read right after the controller has ended.
        QVERIFY(install.standInStarts().isEmpty());
    }

    // A real short wave file and no audio device: the sounds are silent and the run ends.
    void sounds_data()
    {
        QTest::addColumn<QString>("idle");
        QTest::addColumn<bool>("starts");
        QTest::newRow("Sound0 before the start without check") << "0" << true;
        QTest::newRow("Sound2 for no hit") << "1" << false;
    }
    void sounds()
    {
        QFETCH(QString, idle);
        QFETCH(bool, starts);
        const QString wave = m_root.filePath(QStringLiteral("kurz.wav"));
        // The wave file is written by test::silentWave with the argument 20. The sound paths below
        // point at it.
        QVERIFY(test::writeFile(wave, test::silentWave(20)));
        test::writeCollection(m_root.filePath(QStringLiteral("Jahrestage.qav")), collectionOfKind("nohit"));
        browser(key::Leerlauftest, idle);
        // Sound is switched on, and Sound0 and Sound2 name the same file.
        browser(key::Sound, QStringLiteral("1"));
        browser(key::Sound0, wave);
        browser(key::Sound2, wave);

        test::InstallDir install;
        install.addReal(Program::Controller);
        install.addStandIn(Program::Output);
        const Outcome o = runController(install, {}, m_root.path(), {}, starts);
        QVERIFY(o.result.finished);
        QCOMPARE(o.result.exitCode, 0);
        // The idle setting "0" expects one start, and "1" with a collection without a hit expects
        // none. Neither row may show a box.
        QCOMPARE(o.starts.size(), starts ? 1 : 0);
        QVERIFY(o.boxes.isEmpty());
    }
};

// The test runner itself needs no GUI. The controller always runs as a separate process started
// from the install folder.
QTEST_GUILESS_MAIN(TestControllerProgram)
#include "test_controller_program.moc"
