// Publishing a collection to a real calendar server (Radicale and Xandikos, started for the
// test): what arrives there is read back by the test's own plain requests, not through the
// client under test, and the requests are counted in the server's own log.

#include "collection/collectionmodel.h"
#include "collectorrows.h"
#include "core/settings.h"
#include "dav/davaccount.h"
#include "exchange/icalexport.h"
#include "fixedclock.h"
#include "realserver.h"
#include "recordingdisplay.h"
#include "server/calendarpublish.h"
#include "testsupport.h"
#include "widgets/scripteddialogs.h"
#include "window/samtabs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qav;
using namespace qav::test;

namespace {

QList<CollectorRow> family()
{
    return {makeRow(QStringLiteral("Max Muster"), QStringLiteral("24.12.1960"), QStringLiteral("Onkel")),
            makeRow(QStringLiteral("Jörg Weiß"), QStringLiteral("17.05.----")),
            makeRow(QStringLiteral("Carla"), QStringLiteral("05.03.1980"), QStringLiteral("Kollegin; Büro, 2. Stock")),
            makeRow(QStringLiteral("Schalttag"), QStringLiteral("29.02.1996")),
            // A name long enough to be folded, twice in the list ("-2" UID).
            makeRow(QStringLiteral("Großtante Wilhelmine von Hohenzollern-Sigmaringen zu Überlingen am See"),
                    QStringLiteral("01.01.1930")),
            makeRow(QStringLiteral("Großtante Wilhelmine von Hohenzollern-Sigmaringen zu Überlingen am See"),
                    QStringLiteral("01.01.1930"))};
}

const QDateTime kNow(QDate(2025, 5, 17), QTime(10, 30), Qt::UTC);

// The lines of the VEVENT with `uid` in a calendar: unfolded, without DTSTAMP (the time of
// writing), in order. A server may fold or order differently; the lines stay the same.
QStringList eventLines(const QByteArray &ical, const QString &uid)
{
    QByteArray text = ical;
    text.replace("\r\n", "\n");
    text.replace("\n ", "");
    text.replace("\n\t", "");
    QStringList current;
    bool inEvent = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line == QLatin1String("BEGIN:VEVENT")) {
            inEvent = true;
            current.clear();
        }
        if (!inEvent)
            continue;
        // The suite's mark is only in the published events, not in the file export.
        if (!line.startsWith(QLatin1String("DTSTAMP")) && !line.startsWith(QLatin1String(kEventMark)))
            current << line;
        if (line == QLatin1String("END:VEVENT")) {
            inEvent = false;
            if (current.contains(QStringLiteral("UID:") + uid)) {
                current.sort();
                return current;
            }
        }
    }
    return {};
}

// The UID of every event on the server, with the path of its resource.
QMap<QString, QString> uidsOnServer(const QMap<QString, QByteArray> &members)
{
    QMap<QString, QString> uids;
    for (auto m = members.cbegin(); m != members.cend(); ++m) {
        QByteArray text = m.value();
        text.replace("\r\n ", "");
        for (const QByteArray &line : text.split('\n'))
            if (line.startsWith("UID:"))
                uids.insert(QString::fromUtf8(line.mid(4)).trimmed(), m.key());
    }
    return uids;
}

// One collection with its window-less publish, against one server.
struct Fixture {
    explicit Fixture(RealServer &s) : server(s), clock(kNow)
    {
        model.appendRows(family());
        collection = dir.filePath(QStringLiteral("Familie.QAV"));
        model.setCurrentPath(collection);
        model.setShownName(QStringLiteral("Familie.QAV"));
        client.setAccount(server.url(), server.user(), server.password());
    }
    // Runs one publish to the end; false when it did not start or end.
    bool publish()
    {
        dialogs->clear();
        QSignalSpy finished(&publisher, &CalendarPublish::finished);
        if (!publisher.start(client, server.calendarUrl(), QStringLiteral("Geburtstage")))
            return false;
        return finished.wait(60000);
    }
    QString lastBox()
    {
        const QList<DialogRecord> boxes = dialogs->messages();
        return boxes.isEmpty() ? QString() : boxes.last().text;
    }
    QString statePath() const { return PublishStatePath(collection); }
    CalendarState state() const
    {
        return LoadPublishState(statePath()).state.calendars.value(CalendarKey(server.calendarUrl()));
    }

    RealServer &server;
    QTemporaryDir dir;
    QString collection;
    ScopedDialogs dialogs;
    CollectionModel model;
    RecordingDisplay display;
    FixedClock clock;
    dav::DavClient client;
    CalendarPublish publisher{model, display, clock};
};

// A calendar server on the loopback that lists an empty calendar and takes every PUT
// without ever answering it.
class HangingServer : public QObject {
public:
    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    int puts() const { return m_puts; }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            buffer.remove(0, end + 4 + length);
            if (head.startsWith("PUT ")) {
                ++m_puts; // never answered
                continue;
            }
            const QByteArray body = "<?xml version=\"1.0\"?>\n<d:multistatus xmlns:d=\"DAV:\"/>\n";
            socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; charset=utf-8\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_puts = 0;
};

} // namespace

class CalendarPublishServerTest : public QObject {
    Q_OBJECT
private:
    static void servers()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Radicale") << int(RealServer::Kind::Radicale);
        QTest::newRow("Xandikos") << int(RealServer::Kind::Xandikos);
    }

private Q_SLOTS:
    void initTestCase() { clearSettings(); }

    // Publish, read back, publish again without a change, remove an entry, and an event
    // another client changed on the server.
    void publishAndReadBack_data() { servers(); }
    void publishAndReadBack()
    {
        QFETCH(int, kind);
        RealServer server(static_cast<RealServer::Kind>(kind));
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);

        // First publish: one event per entry, as the file export writes it (29 February
        // gives two, so 7 events for 6 entries).
        int since = int(server.requests().size());
        QVERIFY(f.publish());
        QCOMPARE(f.publisher.summary().created, 7);
        QVERIFY2(f.publisher.summary().failures.isEmpty(), qPrintable(f.lastBox()));
        QCOMPARE(server.count(QStringLiteral("PUT"), since), 7);
        QVERIFY(f.lastBox().startsWith(QStringLiteral("Kalender: Geburtstage\n\nneu geschrieben:  7\ngeändert:  0\n"
                                                      "gelöscht:  0\nunverändert:  0\nKonflikte:  0\n"
                                                      "andere Fehler:  0")));
        QCOMPARE(f.dialogs->messages().last().icon, MsgIcon::Information);
        QCOMPARE(f.display.status(), QStringLiteral("Bereit."));
        QVERIFY(f.display.statusTexts.contains(QStringLiteral(" Kalender wird geschrieben.. 0 %")));
        QVERIFY(!f.display.busy);

        const QByteArray file = CalendarBytes(f.model.rows(), CalendarOptions{CalendarAlarmDays(), kNow});
        const QStringList uids = CalendarUids(f.model.rows());
        const QStringList eventUids = uids + QStringList{LeapDayMarchUid(uids.at(3))};
        QMap<QString, QByteArray> members = server.members(server.calendarUrl());
        QCOMPARE(members.size(), 7);
        QMap<QString, QString> onServer = uidsOnServer(members);
        QCOMPARE(QSet<QString>(onServer.keyBegin(), onServer.keyEnd()),
                 QSet<QString>(eventUids.begin(), eventUids.end()));
        for (const QString &uid : eventUids) {
            const QByteArray stored = members.value(onServer.value(uid));
            QCOMPARE(stored.count("BEGIN:VEVENT"), 1);
            QVERIFY(stored.contains(QByteArray(kEventMark) + ":1"));
            const QStringList expected = eventLines(file, uid);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(eventLines(stored, uid), expected);
            // The resource's name is the UID.
            QVERIFY2(QUrl::fromPercentEncoding(onServer.value(uid).toUtf8()).endsWith(uid + QStringLiteral(".ics")),
                     qPrintable(onServer.value(uid)));
        }
        // The server's copies read as calendars by python3-icalendar too.
        readableByPythonIcalendar(members);
        QCOMPARE(f.state().size(), 7);

        // Again, an hour later: nothing sent but the answers' checks.
        f.clock.advanceSecs(3600);
        since = int(server.requests().size());
        QVERIFY(f.publish());
        QCOMPARE(server.count(QStringLiteral("PUT"), since), 0);
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 0);
        QCOMPARE(f.publisher.summary().unchanged, 7);

        // An entry removed in the collection is deleted on the server; nothing else changes.
        const QString carla = uids.at(2);
        f.model.removeEntries(2, 1);
        since = int(server.requests().size());
        QVERIFY(f.publish());
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 1);
        QCOMPARE(server.count(QStringLiteral("PUT"), since), 0);
        QCOMPARE(f.publisher.summary().deleted, 1);
        QCOMPARE(f.publisher.summary().unchanged, 6);
        members = server.members(server.calendarUrl());
        QCOMPARE(members.size(), 6);
        QVERIFY(!uidsOnServer(members).contains(carla));
        QVERIFY(!f.state().contains(carla));

        // Another client changes Jörg's event; a year later the suite would change it too
        // (its open year starts in the new year): a conflict, and the other client's
        // version stays. The other events are changed as planned.
        const QString joerg = uids.at(1);
        const QUrl joergUrl = f.state().value(joerg).url;
        QByteArray theirs = members.value(uidsOnServer(members).value(joerg));
        theirs.replace("SUMMARY:Jörg Weiß", "SUMMARY:Jörg Weiß (vom Telefon)");
        QVERIFY(theirs.contains("(vom Telefon)"));
        QVERIFY(server.request("PUT", joergUrl, theirs, {{"Content-Type", "text/calendar; charset=utf-8"}}).status /
                    100 ==
                2);
        const QByteArray theirsStored = server.members(server.calendarUrl()).value(uidsOnServer(members).value(joerg));
        const PublishedEvent before = f.state().value(joerg);
        f.clock.set(kNow.addYears(1));
        since = int(server.requests().size());
        QVERIFY(f.publish());
        QCOMPARE(f.publisher.summary().conflicts, QStringList{QStringLiteral("Jörg Weiß")});
        QCOMPARE(f.publisher.summary().changed, 0);
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 0);
        QVERIFY2(f.lastBox().contains(QStringLiteral("Konflikte:  1\n")), qPrintable(f.lastBox()));
        QVERIFY2(f.lastBox().contains(QStringLiteral("Jemand hat diese Termine auf dem Server geändert.\nSie bleiben "
                                                     "dort so, wie sie auf dem Server stehen:\n   Jörg Weiß")),
                 qPrintable(f.lastBox()));
        QCOMPARE(f.dialogs->messages().last().icon, MsgIcon::Exclamation);
        members = server.members(server.calendarUrl());
        QCOMPARE(members.value(uidsOnServer(members).value(joerg)), theirsStored);
        QCOMPARE(f.state().value(joerg), before);
    }

    // A changed event goes with If-Match and its new ETag is kept; a stop keeps what was
    // done, and the next publish finishes the rest without writing anything twice.
    void changeAndStop_data() { servers(); }
    void changeAndStop()
    {
        QFETCH(int, kind);
        RealServer server(static_cast<RealServer::Kind>(kind));
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);
        QList<CollectorRow> many;
        for (int i = 0; i < 200; ++i)
            many << makeRow(QStringLiteral("Person %1").arg(i), QStringLiteral("%1.%2.19%3")
                                                                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                                                    .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                                                    .arg(i % 90 + 10));
        f.model.clear();
        f.model.appendRows(many);
        f.client.setMaxParallel(2);

        // Stop after a few events went through.
        QSignalSpy finished(&f.publisher, &CalendarPublish::finished);
        QVERIFY(f.publisher.start(f.client, server.calendarUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(f.display.statusTexts.size() >= 3 || !finished.isEmpty(), 30000);
        f.publisher.stop();
        QVERIFY(finished.wait(30000) || !finished.isEmpty());
        const PublishSummary stopped = f.publisher.summary();
        QVERIFY2(stopped.notDone > 0, qPrintable(f.lastBox()));
        QVERIFY(f.lastBox().contains(
            QStringLiteral("Abgebrochen: %1 Termine wurden nicht geschrieben oder gelöscht.").arg(stopped.notDone)));
        QCOMPARE(f.state().size(), stopped.created);
        QVERIFY(f.display.statusTexts.contains(QStringLiteral(" Schreiben wird abgebrochen..")));

        // The rest: a request stopped after the server took it is there already, exactly as
        // the suite would write it, and is taken back, never written twice.
        const int since = int(server.requests().size());
        QVERIFY(f.publish());
        const PublishSummary rest = f.publisher.summary();
        QCOMPARE(rest.unchanged, stopped.created + rest.adopted);
        QCOMPARE(rest.created + rest.unchanged, 200);
        QVERIFY(rest.conflicts.isEmpty());
        QVERIFY(rest.failures.isEmpty());
        // (Requests the stop cut off may still reach the server's log after `since`.)
        QVERIFY(server.count(QStringLiteral("PUT"), since) >= rest.created);
        QCOMPARE(server.members(server.calendarUrl()).size(), 200);
        QCOMPARE(f.state().size(), 200);

        // Another reminder time: every event the suite knows is changed in place, with
        // the ETag it was last given; the others are left alone.
        QVERIFY(writeText(setting::collector::Basisvorschau, QStringLiteral("3")));
        const int known = int(f.state().size());
        QVERIFY(f.publish());
        QCOMPARE(known, 200);
        QCOMPARE(f.publisher.summary().changed, known);
        QVERIFY(f.publisher.summary().conflicts.isEmpty());
        const QMap<QString, QByteArray> members = server.members(server.calendarUrl());
        int withThreeDays = 0;
        for (const QByteArray &m : members)
            withThreeDays += m.contains("TRIGGER:-P3D");
        QCOMPARE(withThreeDays, known);
        clearSettings();
    }

    // The window closes while a publish runs: what was done is in the side file at once,
    // and no box is shown.
    void stopNowKeepsWhatWasDone()
    {
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);
        QList<CollectorRow> many;
        for (int i = 0; i < 100; ++i)
            many << makeRow(QStringLiteral("Person %1").arg(i), QStringLiteral("01.01.1950"));
        f.model.clear();
        f.model.appendRows(many);
        f.client.setMaxParallel(1);
        QSignalSpy finished(&f.publisher, &CalendarPublish::finished);
        QVERIFY(f.publisher.start(f.client, server.calendarUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(f.display.statusTexts.size() >= 3, 30000);
        f.publisher.stopNow();
        QVERIFY(!f.publisher.isRunning());
        QCOMPARE(finished.size(), 1);
        QVERIFY(f.dialogs->messages().isEmpty());
        const int created = f.publisher.summary().created;
        QVERIFY(created > 0);
        QCOMPARE(f.state().size(), created);
        QCOMPARE(f.publisher.summary().notDone, 100 - created);
        // The stopped requests' late answers change nothing.
        QTest::qWait(300);
        QCOMPARE(f.state().size(), created);
        QCOMPARE(finished.size(), 1);
    }

    // The side file cannot be written: said before the first request, and nothing is sent.
    void sideFileNotWritten()
    {
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);
        QVERIFY(QDir().mkdir(f.statePath())); // a folder where the file belongs
        const int since = int(server.requests().size());
        f.dialogs->clear();
        QVERIFY(!f.publisher.start(f.client, server.calendarUrl(), QStringLiteral("Geburtstage")));
        QVERIFY(!f.publisher.isRunning());
        const QList<DialogRecord> boxes = f.dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Die Datei\n") + f.statePath() +
                     QStringLiteral("\nkann nicht geschrieben werden:\n 75  -  Fehler beim Zugriff auf Pfad/Datei\n\n"
                                    "In ihr wird vermerkt, welche Termine auf dem Server von der Sammlung stammen. Es "
                                    "wurde nichts an den Server geschickt.\nBeheben Sie den Fehler und versuchen Sie "
                                    "es erneut !"));
        QCOMPARE(boxes.first().icon, MsgIcon::Critical);
        QCOMPARE(server.requests().size(), since);
        QCOMPARE(server.members(server.calendarUrl()).size(), 0);
    }

    // A side file that cannot be read, or lost: a box says so; the suite's events that are
    // on the server as it would write them are taken back, one that differs only on the
    // user's word (one question, default No), and nothing is written twice.
    void lostSideFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("deleted"); // lost, else broken
        QTest::newRow("Radicale, broken") << int(RealServer::Kind::Radicale) << false;
        QTest::newRow("Radicale, lost") << int(RealServer::Kind::Radicale) << true;
        QTest::newRow("Xandikos, broken") << int(RealServer::Kind::Xandikos) << false;
        QTest::newRow("Xandikos, lost") << int(RealServer::Kind::Xandikos) << true;
    }
    void lostSideFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, deleted);
        RealServer server(static_cast<RealServer::Kind>(kind));
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);
        QVERIFY(f.publish());
        const QMap<QString, QByteArray> before = server.members(server.calendarUrl());
        const auto loseSideFile = [&] {
            if (deleted) {
                QVERIFY(QFile::remove(f.statePath()));
                return;
            }
            QFile side(f.statePath());
            QVERIFY(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
            side.write("{ kaputt");
        };
        loseSideFile();

        // The same collection: every event is taken back, nothing is sent.
        int since = int(server.requests().size());
        QVERIFY(f.publish());
        QList<DialogRecord> boxes = f.dialogs->messages();
        QCOMPARE(boxes.size(), deleted ? 1 : 2);
        if (!deleted)
            QCOMPARE(boxes.first().text,
                     QStringLiteral("Die Datei ") + f.statePath() +
                         QStringLiteral("\nkann nicht gelesen werden oder ist beschädigt.\n\n"
                                        "Termine der Sammlung, die schon auf dem Server stehen, werden an ihrem "
                                        "Inhalt wiedererkannt;\nandere Termine werden nicht überschrieben und nicht "
                                        "gelöscht."));
        QCOMPARE(f.publisher.summary().adopted, 7);
        QCOMPARE(f.publisher.summary().unchanged, 7);
        QVERIFY(f.publisher.summary().conflicts.isEmpty());
        QVERIFY2(boxes.last().text.endsWith(
                     QStringLiteral("\n\nDie Datei, die die Termine der Sammlung verzeichnet, fehlte oder war "
                                    "unbrauchbar.\n7 Termine der Sammlung standen schon so auf dem Server und wurden "
                                    "übernommen.")),
                 qPrintable(boxes.last().text));
        QCOMPARE(server.count(QStringLiteral("PUT"), since), 0);
        QCOMPARE(server.members(server.calendarUrl()), before);
        QCOMPARE(f.state().size(), 7);

        // Lost again, and a year later (Jörg's open year moves): his event is the suite's
        // but not as it would write it now. Asked once, No: left as it is, a conflict.
        loseSideFile();
        f.clock.set(kNow.addYears(1));
        QVERIFY(f.publish());
        boxes = f.dialogs->messages();
        QCOMPARE(boxes.size(), deleted ? 2 : 3);
        const DialogRecord question = boxes.at(boxes.size() - 2);
        QCOMPARE(question.defaultButton, MsgResult::No);
        QCOMPARE(question.text,
                 QStringLiteral("Im Kalender \"Geburtstage\" stehen 1 Termine, die von Qavimor geschrieben wurden,\n"
                                "aber nicht in der Datei ") +
                     f.statePath() +
                     QStringLiteral("\nverzeichnet sind (die Datei fehlt oder ist unbrauchbar).\n\n"
                                    "Sollen sie als Termine dieser Sammlung übernommen werden ?\n(Übernommene Termine "
                                    "werden an die Sammlung angepasst, Termine ohne Eintrag gelöscht.)"));
        QCOMPARE(f.publisher.summary().conflicts, QStringList{QStringLiteral("Jörg Weiß")});
        QCOMPARE(server.members(server.calendarUrl()), before);

        // Yes: his event is written anew in its place.
        loseSideFile();
        f.dialogs->clear();
        if (!deleted)
            f.dialogs->answer(MsgResult::Ok); // the box about the broken file
        f.dialogs->answer(MsgResult::Yes);
        QSignalSpy finished(&f.publisher, &CalendarPublish::finished);
        QVERIFY(f.publisher.start(f.client, server.calendarUrl(), QStringLiteral("Geburtstage")));
        QVERIFY(finished.wait(60000));
        QCOMPARE(f.publisher.summary().changed, 1);
        QVERIFY(f.publisher.summary().conflicts.isEmpty());
        QCOMPARE(server.members(server.calendarUrl()).size(), 7);
        QCOMPARE(f.state().size(), 7);
    }

    // An entry keeps its event across its own edits: a changed date goes to the same
    // resource with If-Match; when another client changed that event, nothing new is
    // written for the entry, and the box says so. Never two events for one entry.
    void oneEventPerEntry_data() { servers(); }
    void oneEventPerEntry()
    {
        QFETCH(int, kind);
        RealServer server(static_cast<RealServer::Kind>(kind));
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);
        QVERIFY(f.publish());
        const QStringList uids = CalendarUids(f.model.rows());
        const QUrl maxUrl = f.state().value(uids.at(0)).url;
        const QUrl carlaUrl = f.state().value(uids.at(2)).url;

        // Max's date changes: his event is changed in place, and keeps its UID.
        CollectorRow max = f.model.row(0);
        max.date = QStringLiteral("25.12.1960");
        f.model.setRow(0, max);
        int since = int(server.requests().size());
        QVERIFY(f.publish());
        QCOMPARE(f.publisher.summary().changed, 1);
        QCOMPARE(f.publisher.summary().created, 0);
        QCOMPARE(f.publisher.summary().deleted, 0);
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 0);
        QMap<QString, QByteArray> members = server.members(server.calendarUrl());
        QCOMPARE(members.size(), 7);
        QVERIFY(members.value(maxUrl.path()).contains("DTSTART;VALUE=DATE:19601225"));
        QVERIFY(members.value(maxUrl.path()).contains(("UID:" + uids.at(0)).toUtf8()));

        // Another client edits Carla's event, then her date changes here: a conflict, her
        // event stays theirs, and no second one is written, in this publish or the next.
        QByteArray theirs = members.value(carlaUrl.path());
        theirs.replace("SUMMARY:Carla", "SUMMARY:Carla (vom Telefon)");
        QVERIFY(server.request("PUT", carlaUrl, theirs, {{"Content-Type", "text/calendar; charset=utf-8"}}).status /
                    100 ==
                2);
        const QByteArray theirsStored = server.members(server.calendarUrl()).value(carlaUrl.path());
        CollectorRow carla = f.model.row(2);
        carla.date = QStringLiteral("06.03.1980");
        f.model.setRow(2, carla);
        for (int round = 0; round < 2; ++round) {
            since = int(server.requests().size());
            QVERIFY(f.publish());
            QCOMPARE(f.publisher.summary().conflicts, QStringList{QStringLiteral("Carla")});
            QCOMPARE(f.publisher.summary().created, 0);
            QCOMPARE(server.count(QStringLiteral("PUT"), since), 1);
            QCOMPARE(server.count(QStringLiteral("DELETE"), since), 0);
            members = server.members(server.calendarUrl());
            QCOMPARE(members.size(), 7);
            QCOMPARE(members.value(carlaUrl.path()), theirsStored);
        }
    }

    // A side file names resources outside the calendar, or inside it but not the suite's:
    // none of them is deleted.
    void sideFileCannotDelete_data()
    {
        QTest::addColumn<QString>("where"); // the href, relative to the calendar
        QTest::newRow("climbs out of the calendar") << "../kontakte/opfer.vcf";
        QTest::newRow("climbs out, encoded") << "%2e%2e/kontakte/opfer.vcf";
        QTest::newRow("another client's event in the calendar") << "fremd.ics";
    }
    void sideFileCannotDelete()
    {
        QFETCH(QString, where);
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:opfer\r\nFN:Opfer\r\nN:Opfer;;;;\r\nEND:VCARD\r\n";
        QVERIFY(server.putCard(QStringLiteral("opfer.vcf"), card).status / 100 == 2);
        const QByteArray event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Telefon//DE\r\nBEGIN:VEVENT\r\n"
                                 "UID:fremd\r\nDTSTAMP:20250101T000000Z\r\nDTSTART;VALUE=DATE:20250301\r\n"
                                 "SUMMARY:Fremd\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        QVERIFY(server.putEvent(QStringLiteral("fremd.ics"), event).status / 100 == 2);
        Fixture f(server);
        QVERIFY(f.publish());
        QCOMPARE(server.members(server.calendarUrl()).size(), 8);
        const QMap<QString, QByteArray> victims = server.members(server.addressBookUrl());
        QCOMPARE(victims.size(), 1);

        // The side file names the victim, with its real ETag, as an event of a gone entry.
        const QUrl href(server.calendarUrl().toString() + where);
        const QUrl real = where == QLatin1String("fremd.ics")
                              ? href
                              : server.addressBookUrl().resolved(QUrl(QStringLiteral("opfer.vcf")));
        const QString etag = QString::fromLatin1(server.request("GET", real).headers.value("etag"));
        QVERIFY(!etag.isEmpty());
        PublishState state = LoadPublishState(f.statePath()).state;
        state.calendars[CalendarKey(server.calendarUrl())].insert(
            QStringLiteral("weg@qavimor"), PublishedEvent{href, etag, "x", QStringLiteral("Weg"), {}});
        QFile side(f.statePath());
        QVERIFY(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
        side.write(PublishStateBytes(state));
        side.close();

        const int since = int(server.requests().size());
        QVERIFY(f.publish());
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 0);
        QCOMPARE(server.members(server.addressBookUrl()), victims);
        QCOMPARE(server.members(server.calendarUrl()).size(), 8);
        if (where == QLatin1String("fremd.ics")) {
            QCOMPARE(f.publisher.summary().notRecognised, QStringList{QStringLiteral("Weg")});
            QVERIFY2(f.lastBox().contains(QStringLiteral("Nicht gelöscht, weil der Server sie nicht als Termine der "
                                                         "Sammlung ausweist:\n   Weg")),
                     qPrintable(f.lastBox()));
            QVERIFY(!f.state().contains(QStringLiteral("weg@qavimor")));
        } else {
            // Such a side file is refused as a whole; the events are taken back by their content.
            QVERIFY(f.dialogs->messages().first().text.contains(QStringLiteral("beschädigt")));
            QCOMPARE(f.publisher.summary().adopted, 7);
        }
    }

    // A publish that would delete many of the suite's events asks first (default No).
    void manyDeletionsAsked()
    {
        RealServer server(RealServer::Kind::Radicale);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        Fixture f(server);
        QList<CollectorRow> many;
        for (int i = 0; i < 10; ++i)
            many << makeRow(QStringLiteral("Person %1").arg(i), QStringLiteral("01.01.1950"));
        f.model.clear();
        f.model.appendRows(many);
        QVERIFY(f.publish());
        f.model.removeEntries(0, 7);

        int since = int(server.requests().size());
        QVERIFY(f.publish()); // the scripted answer is the default, No
        const QList<DialogRecord> boxes = f.dialogs->messages();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral(
                     "Im Kalender \"Geburtstage\" würden 7 von 10 Terminen der Sammlung gelöscht:\n\n   Person")),
                 qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().defaultButton, MsgResult::No);
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 0);
        QCOMPARE(f.publisher.summary().deletionsKept, 7);
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("Auf Ihre Antwort hin nicht gelöscht: 7 Termine.")));
        QCOMPARE(f.state().size(), 10);

        f.dialogs->clear();
        f.dialogs->answer(MsgResult::Yes);
        QSignalSpy finished(&f.publisher, &CalendarPublish::finished);
        since = int(server.requests().size());
        QVERIFY(f.publisher.start(f.client, server.calendarUrl(), QStringLiteral("Geburtstage")));
        QVERIFY(finished.wait(60000));
        QCOMPARE(server.count(QStringLiteral("DELETE"), since), 7);
        QCOMPARE(server.members(server.calendarUrl()).size(), 3);
    }

    // A server that takes PUTs and never answers them: after the first time-out the rest
    // is not sent, and one box says so.
    void hungWritesStopAfterTheFirstTimeout()
    {
        HangingServer server;
        QVERIFY(server.listen());
        QTemporaryDir dir;
        const QString collection = dir.filePath(QStringLiteral("Familie.QAV"));
        QVERIFY(writeFile(collection, "\"Anna\",\"01.02.1960\",\"Wassermann\",3,\"\"\r\n"));
        CollectionModel model;
        QList<CollectorRow> many;
        for (int i = 0; i < 21; ++i)
            many << makeRow(QStringLiteral("Person %1").arg(i), QStringLiteral("01.01.1950"));
        model.appendRows(many);
        model.setCurrentPath(collection);
        model.setShownName(QStringLiteral("Familie.QAV"));
        ScopedDialogs dialogs;
        RecordingDisplay display;
        FixedClock clock(kNow);
        dav::DavClient client;
        client.setAccount(server.url(), QStringLiteral("anna"), QStringLiteral("geheim"));
        client.setTimeout(300);
        client.setMaxParallel(4);
        CalendarPublish publisher(model, display, clock);
        QSignalSpy finished(&publisher, &CalendarPublish::finished);
        const QUrl calendar = server.url().resolved(QUrl(QStringLiteral("/anna/kalender/")));
        QVERIFY(publisher.start(client, calendar, QStringLiteral("Geburtstage")));
        QVERIFY(finished.wait(30000));
        QTest::qWait(700); // time for requests sent after the stop to arrive; none come
        QVERIFY2(server.puts() <= 5, qPrintable(QString::number(server.puts())));
        const PublishSummary s = publisher.summary();
        QVERIFY(s.timedOut);
        // The requests under way at the time-out time out too; nothing after them is sent.
        QVERIFY(!s.failures.isEmpty() && s.failures.size() <= 4);
        for (const PublishSummary::Failure &f : s.failures)
            QCOMPARE(f.error.kind, dav::ErrorKind::Timeout);
        QCOMPARE(s.notDone, 21 - int(s.failures.size()));
        const QList<DialogRecord> boxes = dialogs->messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(
                     QStringLiteral("Abgebrochen: %1 Termine wurden nicht geschrieben oder gelöscht.").arg(s.notDone)),
                 qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.endsWith(
                     QStringLiteral("Nach der ersten Zeitüberschreitung wurde nichts mehr gesendet.")),
                 qPrintable(boxes.first().text));
        QVERIFY(!publisher.isRunning());
    }

    // The main path in the real window: the command of the "Server" menu, the password
    // asked for (no secret store here), the progress and the summary in the window's
    // panel and box, the side file beside the collection, taken along by "Speichern
    // unter". Over TLS with a certificate of its own: asked about first, then accepted.
    void throughTheWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Radicale") << int(RealServer::Kind::Radicale);
        QTest::newRow("Radicale over TLS, certificate accepted") << int(RealServer::Kind::RadicaleTls);
    }
    void throughTheWindow()
    {
        QFETCH(int, kind);
        RealServer server(static_cast<RealServer::Kind>(kind));
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        clearSettings();
        dav::DavAccount account;
        account.server = server.url();
        account.user = server.user();
        account.calendar = server.calendarUrl();
        QVERIFY(dav::SaveAccount(account));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Familie.qav"));
        QVERIFY(writeCollection(path, {line("Anna", "01.02.1960", "Wassermann", 3, "Tante"),
                                       line("Bernd", "24.12.3333", "Steinbock", 12),
                                       line("Carla", "05.03.1980", "Fische", 56, "Kollegin")}));
        FixedClock clock(kNow);
        ScopedDialogs dialogs;
        SamTabs w(clock);
        w.show();
        dialogs->answerText(path);
        w.toolButton(12)->click();
        QCOMPARE(w.panelText(2), QStringLiteral("3  Einträge"));

        QAction *publish = w.publishCalendarAction();
        QVERIFY(publish);
        QVERIFY(w.serverButton()->menu()->actions().contains(publish));
        QCOMPARE(publish->text(), QStringLiteral("Als &Kalender auf den Server schreiben"));
        QVERIFY(w.serverButton()->isEnabled());

        dialogs->clear();
        const bool tls = server.kind() == RealServer::Kind::RadicaleTls;
        dialogs->answerText(server.password()); // the password box
        if (tls)
            dialogs->answer(MsgResult::Yes); // the certificate box
        QSignalSpy finished(&w.calendarPublish(), &CalendarPublish::finished);
        QStringList panelTexts;
        dialogs->onShow = [&](const DialogRecord &) { panelTexts << w.panelText(5); };
        publish->trigger();
        if (w.calendarPublish().isRunning()) {
            QVERIFY(w.stopServerAction()->isVisible());
            QCOMPARE(w.stopServerAction()->text(), QStringLiteral("Schreiben abbrechen"));
            QVERIFY(!w.serverButton()->isEnabled());
        }
        QVERIFY(finished.wait(60000));
        const QList<DialogRecord> records = dialogs->records();
        QStringList kinds;
        for (const DialogRecord &r : records)
            kinds << r.kind + QLatin1Char(':') + r.title;
        QStringList expected{QStringLiteral("password:QAV 2.0 - Kennwort für den Server")};
        if (tls)
            expected << QStringLiteral("message:QAV 2.0 - Zertifikat nicht vertrauenswürdig");
        expected << QStringLiteral("message:QAV 2.0 - Kalender auf dem Server");
        QCOMPARE(kinds, expected);
        QVERIFY2(records.last().text.contains(QStringLiteral("neu geschrieben:  3\n")),
                 qPrintable(records.last().text));
        QCOMPARE(records.last().icon, MsgIcon::Information);
        // The box is shown with the work done and the window ready again.
        QCOMPARE(panelTexts.last(), QStringLiteral("Bereit."));
        QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
        QVERIFY(!w.stopServerAction()->isVisible());
        QVERIFY(w.serverButton()->isEnabled());
        QCOMPARE(server.members(server.calendarUrl()).size(), 3);
        QCOMPARE(
            LoadPublishState(PublishStatePath(path)).state.calendars.value(CalendarKey(server.calendarUrl())).size(),
            3);

        // "Speichern unter": the side file goes along; the collection file is as before.
        const QString copy = dir.filePath(QStringLiteral("Kopie.qav"));
        dialogs->clear();
        dialogs->answerText(copy);
        w.toolButton(14)->click();
        QCOMPARE(w.panelText(1), QStringLiteral("Kopie.qav"));
        QCOMPARE(LoadPublishState(PublishStatePath(copy)).state, LoadPublishState(PublishStatePath(path)).state);

        // Published again from the new name, a day later: nothing sent.
        clock.set(kNow.addDays(1));
        dialogs->clear();
        const int since = int(server.requests().size());
        finished.clear();
        publish->trigger();
        QVERIFY(finished.wait(60000));
        QCOMPARE(server.count(QStringLiteral("PUT"), since), 0);
        QVERIFY2(dialogs->messages().last().text.contains(QStringLiteral("unverändert:  3\n")),
                 qPrintable(dialogs->messages().last().text));
        w.close();
    }

    // A collection named on the command line: once it is read, the Server menu (and so
    // the command) can be reached, by Alt+S too.
    void serverMenuAfterTheCommandLine()
    {
        clearSettings();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Familie.qav"));
        QVERIFY(writeCollection(path, {line("Anna", "01.02.1960", "Wassermann", 3, "Tante")}));
        FixedClock clock(kNow);
        ScopedDialogs dialogs;
        SamTabs w(clock, path);
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(w.panelText(2), QStringLiteral("1  Einträge"), 10000);
        QVERIFY(w.serverButton()->isEnabled());
    }

    // An unnamed collection is not published: the box says to save it, and no password
    // is asked for.
    void unnamedInTheWindow()
    {
        clearSettings();
        FixedClock clock(kNow);
        ScopedDialogs dialogs;
        SamTabs w(clock);
        w.show();
        w.publishCalendarAction()->trigger();
        const QList<DialogRecord> records = dialogs->records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().title, QStringLiteral("QAV 2.0 - Kalender auf dem Server"));
        QVERIFY(records.first().text.startsWith(QStringLiteral("Die Sammlung hat noch keinen Namen.")));
        QCOMPARE(w.panelText(5), QStringLiteral("Bereit."));
    }

private:
    static void readableByPythonIcalendar(const QMap<QString, QByteArray> &members)
    {
        QTemporaryDir dir;
        int n = 0;
        for (const QByteArray &m : members) {
            const QString path = dir.filePath(QStringLiteral("%1.ics").arg(n++));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(m);
            f.close();
            QProcess python;
            python.start(QStringLiteral("/usr/bin/python3"),
                         {QString::fromLocal8Bit(qgetenv("QAV_SOURCE_DIR")) +
                              QStringLiteral("/tests/collector/exchange/ical_read.py"),
                          path});
            QVERIFY(python.waitForFinished(30000));
            QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
            const QJsonArray events = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
            QCOMPARE(events.size(), 1);
        }
    }
};

QTEST_MAIN(CalendarPublishServerTest)
#include "test_calendarpublish_server.moc"
