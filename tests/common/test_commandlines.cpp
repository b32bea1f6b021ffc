// The real programs that take no argument: whatever they are given, Qt never reads it as
// one of its own options, so no argument can stop a program or change how it looks.
#include "core/companions.h"
#include "testsupport.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qav;
using namespace qav::test;

class CommandLinesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearSettings(); }

    void qtOptionsAreNotQts_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QStringList>("args");
        for (const Program p : {Program::Tray, Program::Collector, Program::Centre}) {
            const QByteArray name = programFileName(p).toUtf8();
            // A platform that does not exist would end the program before its window.
            QTest::newRow(name + ": -platform keine") << int(p) << QStringList{"-platform", "keine"};
            QTest::newRow(name + ": --platform keine") << int(p) << QStringList{"--platform", "keine"};
        }
    }
    void qtOptionsAreNotQts()
    {
        QFETCH(int, program);
        QFETCH(QStringList, args);
        const Program p = Program(program);
        InstallDir install;
        const QString path = install.addReal(p);
        const QString script = install.filePath(QStringLiteral("answers.txt"));
        QVERIFY(writeFile(script, QByteArray()));
        QProcess process;
        process.setProcessEnvironment(environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), script}}));
        process.start(path, args);
        QVERIFY(process.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(isProgramRunning(programCaption(p)) || process.state() != QProcess::Running, 10000);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(isProgramRunning(programCaption(p)));
        const QString log = script + QStringLiteral(".log");
        if (p == Program::Collector) {
            // The collector takes them whole as the path of a collection and reports it missing.
            QTRY_COMPARE_WITH_TIMEOUT(readJsonLines(log).size(), 1, 10000);
            const QJsonObject box = readJsonLines(log).first();
            QCOMPARE(box.value("title").toString(), QStringLiteral("QAV2.0-Sammler: Datei nicht vorhanden"));
            QVERIFY(box.value("text").toString().contains(args.join(QLatin1Char(' ')) + " existiert nicht."));
            QCOMPARE(process.state(), QProcess::Running);
        } else {
            QVERIFY(readJsonLines(log).isEmpty());
        }
        process.kill();
        process.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(CommandLinesTest)
#include "test_commandlines.moc"
