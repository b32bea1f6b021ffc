// The real collector program on a real X server against the scripted hostile server:
// "Vom Adressbuch-Server holen" by the keyboard (Alt+S, Return) on an answer nested 50 000
// deep, one that never ends and one that trickles a byte at a time. Each ends in its box,
// the program stays alive with its window, and its peak resident size is written to the
// test's log (asserted only far from what it is).

#include "collection/collectionfiles.h"
#include "core/companions.h"
#include "dav/davaccount.h"
#include "realserver.h"
#include "testsupport.h"
#include "xdotool.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qav;
using namespace qav::test;

namespace {

// The peak resident size of a running process in MB; -1 when it cannot be read.
qint64 peakRssMb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

class HostileServerProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        const QString why = m_server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void fetchEndsInItsBox_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("timeouts"); // idle, overall in ms
        QTest::newRow("nested 50 000 deep")
            << "/deep/50000/"
            << "Die Antwort des Servers ist nicht lesbar." << QByteArray("30000,300000");
        // The whole bound must arrive before the deadline, also in a slow (sanitizer) build.
        QTest::newRow("endless") << "/endless/"
                                 << "Die Antwort des Servers ist größer als jede Antwort eines Adressbuchs oder "
                                    "Kalenders und wurde abgebrochen."
                                 << QByteArray("30000,300000");
        // The deadline shortened from minutes to seconds.
        QTest::newRow("trickling") << "/trickle/300/"
                                   << "Der Server hat nicht rechtzeitig geantwortet." << QByteArray("30000,4000");
    }

    void fetchEndsInItsBox()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QByteArray, timeouts);
        const QUrl book = m_server.url().resolved(QUrl(path));
        QVERIFY(dav::SaveAccount({m_server.url(), m_server.user(), book, QUrl()}));
        InstallDir install;
        install.addReal(Program::Collector);
        const QString script = install.filePath(QStringLiteral("answers.txt"));
        QVERIFY(writeFile(script, "text:" + m_server.password().toUtf8() + "\nOk\n"));
        QProcess collector;
        // No secret store: the password is asked for.
        QProcessEnvironment env = environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), script},
                                               {QStringLiteral("QAV_DAV_TIMEOUTS"), QString::fromLatin1(timeouts)}});
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        collector.setProcessEnvironment(env);
        collector.setWorkingDirectory(install.path());
        boundMemory(collector);
        collector.start(install.filePath(programFileName(Program::Collector)), {});
        QVERIFY(collector.waitForStarted(5000));
        const QString window = collectorWindow(60000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(500);
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", "alt+s"});
        QTest::qWait(500);
        xdotool({"key", "Return"});
        const QString log = script + QStringLiteral(".log");
        QTRY_COMPARE_WITH_TIMEOUT(readJsonLines(log).size(), 2, 120000);
        const QList<QJsonObject> boxes = readJsonLines(log);
        QCOMPARE(boxes[0].value("kind").toString(), QStringLiteral("password"));
        QVERIFY2(boxes[1].value("text").toString().startsWith(text), qPrintable(boxes[1].value("text").toString()));
        // Alive, with its window.
        QTest::qWait(300);
        QCOMPARE(collector.state(), QProcess::Running);
        QCOMPARE(collectorWindow(5000), window);
        const qint64 peak = peakRssMb(collector.processId());
        qInfo("%s: peak resident size of the collector %lld MB", qPrintable(path), static_cast<long long>(peak));
        QVERIFY(peak > 0);
        QVERIFY2(peak < 1500, qPrintable(QString::number(peak)));
        collector.kill();
        collector.waitForFinished(3000);
    }

private:
    RealServer m_server{RealServer::Kind::Hostile};
};

QTEST_MAIN(HostileServerProgramTest)
#include "test_hostileserver_program.moc"
