// The real control centre from a temporary install folder: one copy at a time.

#include "core/companions.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace qav;
using namespace qav::test;

class TestCentreProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartActivatesTheFirst();
    void startsAndListens();
};

void TestCentreProgram::secondStartActivatesTheFirst()
{
    clearSettings();
    InstallDir install;
    // The first copy: a stand-in that owns the control centre's caption.
    const QString first = install.addStandIn(Program::Centre);
    QProcess running;
    running.setProcessEnvironment(environment({{"QAV_STANDIN_SECONDS", "20"}}));
    running.start(first, {});
    QVERIFY(running.waitForStarted());
    QVERIFY(QTest::qWaitFor([] { return isProgramRunning(programCaption(Program::Centre)); }, 60000));

    const RunResult second =
        run(QDir(binDir()).filePath(programFileName(Program::Centre)), {}, environment(), QString(), 60000);
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QJsonObject &e : install.standInEvents())
                if (e.value(QLatin1String("event")).toString() == QLatin1String("activate"))
                    return true;
            return false;
        },
        30000));
    // It ended without writing anything.
    QVERIFY(!QFileInfo::exists(SettingsStore::instance().filePath()));
    running.kill();
    running.waitForFinished();
}

void TestCentreProgram::startsAndListens()
{
    clearSettings();
    InstallDir install;
    const QString centre = install.addReal(Program::Centre);
    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(centre, {QStringLiteral("-style"), QStringLiteral("nonsense")});
    QVERIFY(program.waitForStarted());
    // Generous deadlines: on a busy machine the window takes its time, and the activation
    // is answered once it is shown.
    QVERIFY(QTest::qWaitFor([] { return isProgramRunning(programCaption(Program::Centre)); }, 60000));
    QVERIFY(QTest::qWaitFor([] { return ActivateWindow(programCaption(Program::Centre)); }, 60000));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

QTEST_MAIN(TestCentreProgram)
#include "test_centre_program.moc"
