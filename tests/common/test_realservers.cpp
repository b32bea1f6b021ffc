// The servers the bridge's tests talk to: each starts, serves the user's address book and
// calendar, and refuses a wrong password — Xandikos included, whose login the test harness
// puts in front of it.

#include "realserver.h"

#include <QTest>

using qav::test::HttpAnswer;
using qav::test::RealServer;

// The body asks only for resourcetype, and the requests send "Depth: 0", so only the collection
// itself is described.
static const QByteArray kPropfind =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><propfind xmlns=\"DAV:\"><prop><resourcetype/></prop></propfind>";

class RealServersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesTheUsersCollections_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Radicale") << int(RealServer::Kind::Radicale);
        QTest::newRow("Xandikos") << int(RealServer::Kind::Xandikos);
        QTest::newRow("Radicale over TLS") << int(RealServer::Kind::RadicaleTls);
    }
    void servesTheUsersCollections()
    {
        QFETCH(int, kind);
        // The kind travels through the data table as an int and is cast back here.
        RealServer server(static_cast<RealServer::Kind>(kind));
        // start returns an empty string on success, otherwise the reason it failed, which is shown
        // in the failure.
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        for (const QUrl &collection : {server.addressBookUrl(), server.calendarUrl()}) {
            const HttpAnswer answer = server.request("PROPFIND", collection, kPropfind, {{"Depth", "0"}});
            // 207 is WebDAV's Multi-Status answer to a successful PROPFIND.
            QCOMPARE(answer.status, 207);
        }
        // The raw request helper is used so that the wrong password is sent instead of the
        // server's own login.
        const HttpAnswer refused = qav::test::httpRequest("PROPFIND", server.addressBookUrl(), kPropfind,
                                                          {{"Depth", "0"}, {"Content-Type", "application/xml"}},
                                                          server.user(), QStringLiteral("falsch"));
        QCOMPARE(refused.status, 401);

        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eins\r\nFN:Anna Muster\r\nN:Muster;Anna;;;\r\n"
                                "BDAY:1960-03-12\r\nEND:VCARD\r\n";
        // 201 means the card was stored as a new resource.
        QCOMPARE(server.putCard(QStringLiteral("eins.vcf"), card).status, 201);
        const auto members = server.members(server.addressBookUrl());
        QCOMPARE(members.size(), 1);
        QVERIFY(members.first().contains("BDAY:1960-03-12"));
        QCOMPARE(server.count(QStringLiteral("PUT")), 1);
        if (server.kind() == RealServer::Kind::RadicaleTls)
            QCOMPARE(server.certificateFingerprint().size(), 32 * 3 - 1);
    }

    void plainWebServerAnswers()
    {
        RealServer server(RealServer::Kind::PlainHttp);
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(qav::test::httpRequest("GET", server.url()).status, 200);
    }
};

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(RealServersTest)
#include "test_realservers.moc"
