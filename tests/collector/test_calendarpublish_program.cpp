// The real collector program on a real X server: a collection named on its command line,
// "Als Kalender auf den Server schreiben" by the keyboard alone (Alt+S, K), the password
// typed into its box, the events on a real Radicale and the side file beside the collection.

#include "calendarpublish.h"
#include "core/companions.h"
#include "dav/davaccount.h"
#include "realserver.h"
#include "testsupport.h"
#include "xdotool.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qav;
using namespace qav::test;

class CalendarPublishProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedByTheKeyboard()
    {
        // xdotool drives real X windows, so any other platform skips the test.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The account has a calendar URL and no address-book URL, so the publish writes to
        // server.calendarUrl().
        QVERIFY(dav::SaveAccount({server.url(), server.user(), QUrl(), server.calendarUrl()}));

        InstallDir install;
        install.addReal(Program::Collector);
        const QString collection = install.filePath(QStringLiteral("Familie.qav"));
        // Two entries, so the result box must say two were newly written and the server must hold
        // two members.
        QVERIFY(writeCollection(collection, {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"),
                                             line("Bernd", "24.12.3333", "Steinbock", 12)}));
        const QString script = install.filePath(QStringLiteral("answers.txt"));
        // The script's first line answers the password box with the server's password and its
        // second answers the result box with Ok; every box shown is logged as one JSON line in the
        // file beside it with ".log" added.
        QVERIFY(writeFile(script, "text:" + server.password().toUtf8() + "\nOk\n"));
        QProcess collector;
        QProcessEnvironment env = environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), script}});
        // Without a session bus there is no secret store, so the collector must ask for the
        // password in a box.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        collector.setProcessEnvironment(env);
        collector.setWorkingDirectory(install.path());
        boundMemory(collector);
        // The collection file is the program's only argument.
        collector.start(install.filePath(programFileName(Program::Collector)), {collection});
        QVERIFY(collector.waitForStarted(5000));
        const QString window = collectorWindow(60000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(2000); // the collection is read at the first activation
        xdotool({"windowfocus", "--sync", window});
        // Alt+S opens the server menu with the keyboard alone, and K then picks the calendar item;
        // --clearmodifiers keeps held keys from changing the chord.
        xdotool({"key", "--clearmodifiers", "alt+s"});
        QTest::qWait(500);
        xdotool({"key", "k"});
        const QString log = script + QStringLiteral(".log");
        // Two boxes are expected, in order: the password box, then the publish result with its
        // title and count.
        QTRY_COMPARE_WITH_TIMEOUT(readJsonLines(log).size(), 2, 60000);
        const QList<QJsonObject> boxes = readJsonLines(log);
        QCOMPARE(boxes[0].value("kind").toString(), QStringLiteral("password"));
        QCOMPARE(boxes[1].value("title").toString(), QString::fromUtf8(CalendarPublish::kTitle));
        QVERIFY2(boxes[1].value("text").toString().contains(QStringLiteral("neu geschrieben:  2\n")),
                 qPrintable(boxes[1].value("text").toString()));
        collector.kill();
        collector.waitForFinished(3000);
        // Both events are on the server, and the side file beside the collection keeps two entries
        // under the calendar's key.
        QCOMPARE(server.members(server.calendarUrl()).size(), 2);
        QCOMPARE(LoadPublishState(PublishStatePath(collection))
                     .state.calendars.value(CalendarKey(server.calendarUrl()))
                     .size(),
                 2);
    }
};

QTEST_MAIN(CalendarPublishProgramTest)
#include "test_calendarpublish_program.moc"
