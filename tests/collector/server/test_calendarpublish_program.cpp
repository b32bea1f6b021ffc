// The real collector program on a real X server: a collection named on its command line,
// "Als Kalender auf den Server schreiben" by the keyboard alone (Alt+S, K), the password
// typed into its box, the events on a real Radicale and the side file beside the collection.

#include "collection/collectionmodel.h"
#include "core/collectionfile.h"
#include "core/companions.h"
#include "dav/davaccount.h"
#include "fixedclock.h"
#include "realserver.h"
#include "recordingdisplay.h"
#include "server/calendarpublish.h"
#include "testsupport.h"
#include "widgets/scripteddialogs.h"
#include "xdotool.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace qav;
using namespace qav::test;

class CalendarPublishProgramTest : public QObject {
    Q_OBJECT

    // Starts the real collector on `collection` with the dialog script `script` and asks it
    // by the keyboard to write the collection to the calendar (Alt+S, K).
    static void startPublish(QProcess &collector, const InstallDir &install, const QString &collection,
                             const QString &script)
    {
        QProcessEnvironment env = environment({{QStringLiteral("QAV_DIALOG_SCRIPT"), script}});
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        collector.setProcessEnvironment(env);
        collector.setWorkingDirectory(install.path());
        boundMemory(collector);
        collector.start(install.filePath(programFileName(Program::Collector)), {collection});
        QVERIFY(collector.waitForStarted(5000));
        const QString window = collectorWindow(60000);
        QVERIFY2(!window.isEmpty(), "the collector's window did not show");
        QTest::qWait(2000); // the collection is read at the first activation
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", "alt+s"});
        QTest::qWait(500);
        xdotool({"key", "k"});
    }

private Q_SLOTS:
    void publishedByTheKeyboard()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(dav::SaveAccount({server.url(), server.user(), QUrl(), server.calendarUrl()}));

        InstallDir install;
        install.addReal(Program::Collector);
        const QString collection = install.filePath(QStringLiteral("Familie.qav"));
        QVERIFY(writeCollection(collection, {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"),
                                             line("Bernd", "24.12.3333", "Steinbock", 12)}));
        const QString script = install.filePath(QStringLiteral("answers.txt"));
        QVERIFY(writeFile(script, "text:" + server.password().toUtf8() + "\nOk\n"));
        QProcess collector;
        startPublish(collector, install, collection, script);
        if (QTest::currentTestFailed())
            return;
        const QString log = script + QStringLiteral(".log");
        QTRY_COMPARE_WITH_TIMEOUT(readJsonLines(log).size(), 2, 60000);
        const QList<QJsonObject> boxes = readJsonLines(log);
        QCOMPARE(boxes[0].value("kind").toString(), QStringLiteral("password"));
        QCOMPARE(boxes[1].value("title").toString(), QString::fromUtf8(CalendarPublish::kTitle));
        QVERIFY2(boxes[1].value("text").toString().contains(QStringLiteral("neu geschrieben:  2\n")),
                 qPrintable(boxes[1].value("text").toString()));
        collector.kill();
        collector.waitForFinished(3000);
        QCOMPARE(server.members(server.calendarUrl()).size(), 2);
        QCOMPARE(LoadPublishState(PublishStatePath(collection))
                     .state.calendars.value(CalendarKey(server.calendarUrl()))
                     .size(),
                 2);
    }

    // The real collector killed (SIGKILL) in the middle of a publish: its side file already
    // knows what reached the server, the events it did not record yet are taken back by
    // their content, and the next publish leaves exactly one event per entry, also after
    // entries were removed in between.
    void killedDuringAPublish()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (the xvfb variant of this test runs it)");
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(dav::SaveAccount({server.url(), server.user(), QUrl(), server.calendarUrl()}));

        InstallDir install;
        install.addReal(Program::Collector);
        const QString collection = install.filePath(QStringLiteral("Familie.qav"));
        constexpr int kEntries = 300;
        QList<QByteArray> lines;
        for (int i = 0; i < kEntries; ++i)
            lines << line(QStringLiteral("Person %1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("%1.%2.19%3")
                              .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                              .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                              .arg(i % 90 + 10),
                          QStringLiteral("Steinbock"), 1);
        QVERIFY(writeCollection(collection, lines));
        const QString script = install.filePath(QStringLiteral("answers.txt"));
        QVERIFY(writeFile(script, "text:" + server.password().toUtf8() + "\n"));
        QProcess collector;
        startPublish(collector, install, collection, script);
        if (QTest::currentTestFailed())
            return;
        // Killed once the server has taken a good part of the events.
        QTRY_VERIFY_WITH_TIMEOUT(server.count(QStringLiteral("PUT")) >= 120, 120000);
        collector.kill();
        QVERIFY(collector.waitForFinished(5000));
        const int taken = server.count(QStringLiteral("PUT"));
        QVERIFY2(taken < kEntries, "the publish ended before the kill");
        const CalendarState recorded =
            LoadPublishState(PublishStatePath(collection)).state.calendars.value(CalendarKey(server.calendarUrl()));
        QVERIFY2(recorded.size() >= 100, qPrintable(QString::number(recorded.size())));

        // The first 50 entries (written before the kill) are removed; the next publish, in
        // this process, deletes their events and writes the rest, with no conflict.
        QList<CollectorRow> rows;
        for (const CollectionEntry &e : readCollection(collection).entries)
            rows << CollectorRow{e.name, e.date, e.zodiac, e.remark, e.symbol, false};
        CollectionModel model;
        model.appendRows(rows.mid(50));
        model.setCurrentPath(collection);
        model.setShownName(QStringLiteral("Familie.qav"));
        ScopedDialogs dialogs;
        dialogs->answer(MsgResult::Yes); // delete the 50
        RecordingDisplay display;
        FixedClock clock(QDateTime::currentDateTimeUtc());
        dav::DavClient client;
        client.setAccount(server.url(), server.user(), server.password());
        CalendarPublish publisher(model, display, clock);
        QSignalSpy finished(&publisher, &CalendarPublish::finished);
        QVERIFY(publisher.start(client, server.calendarUrl()));
        QVERIFY(finished.wait(120000));
        const PublishSummary s = publisher.summary();
        QVERIFY2(s.conflicts.isEmpty() && s.failures.isEmpty(), qPrintable(dialogs->messages().last().text));
        QCOMPARE(s.deleted, 50);
        QCOMPARE(server.members(server.calendarUrl()).size(), kEntries - 50);
        QCOMPARE(LoadPublishState(PublishStatePath(collection))
                     .state.calendars.value(CalendarKey(server.calendarUrl()))
                     .size(),
                 kEntries - 50);
    }
};

QTEST_MAIN(CalendarPublishProgramTest)
#include "test_calendarpublish_program.moc"
