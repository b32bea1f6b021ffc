// An Android anniversary as a real Radicale stores it: the card PUT through the server, read
// back by the DAV client and read as a contact. Radicale escapes every ";" of the
// X-ANDROID-CUSTOM value ("contact_event\;2015-07-07\;1"); the date is found all the same.

#include "dav/davclient.h"
#include "exchange/vcardimport.h"
#include "realserver.h"

#include <QTest>

using namespace qav;
using qav::test::RealServer;

class TestAndroidCardsServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anniversaryThroughRadicale()
    {
        RealServer radicale(RealServer::Kind::Radicale);
        const QString why = radicale.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:eva\r\nFN:Eva Kern\r\nN:Kern;Eva;;;\r\n"
                                "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2015-07-07;1;;;;;;;;;;;;;\r\n"
                                "END:VCARD\r\n";
        QCOMPARE(radicale.putCard(QStringLiteral("eva.vcf"), card).status / 100, 2);
        const QUrl url = radicale.addressBookUrl().resolved(QUrl(QStringLiteral("eva.vcf")));
        QVERIFY2(radicale.request("GET", url).body.contains("contact_event\\;2015-07-07\\;1"),
                 "Radicale no longer escapes the value: this test shows nothing then");

        dav::DavClient client;
        client.setAccount(radicale.url(), radicale.user(), radicale.password());
        bool done = false;
        QList<dav::Resource> cards;
        client.multiget(radicale.addressBookUrl(), dav::CollectionKind::AddressBook, {url},
                        [&](const dav::Error &e, const QList<dav::Resource> &r) {
                            QVERIFY(!e);
                            cards = r;
                            done = true;
                        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(cards.size(), 1);
        const vcard::Result read = vcard::parse(cards.first().data);
        QCOMPARE(read.skippedCards, 0);
        QCOMPARE(read.entries.size(), 1);
        QCOMPARE(read.entries.first().date, QStringLiteral("07.07.2015"));
        QCOMPARE(read.entries.first().remark, QString::fromUtf8(vcard::kAnniversaryRemark));
    }
};

QTEST_GUILESS_MAIN(TestAndroidCardsServer)
#include "test_androidcards_server.moc"
