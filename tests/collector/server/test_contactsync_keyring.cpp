// The password the control centre keeps in the desktop's secret store (a gnome-keyring of the
// test's own on a private bus) is what the collector's fetch uses: no password box; a
// password the store does not hold is asked for and not written into the store.

#include "annasbook.h"
#include "collection/collectionfiles.h"
#include "dav/davaccount.h"
#include "dav/secretstore.h"
#include "keyring.h"
#include "realserver.h"
#include "server/addressbookfetch.h"
#include "server/serversession.h"
#include "testsupport.h"
#include "window/samtabs.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace qav;
using namespace qav::test;

class ContactSyncKeyringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No keyring is no test: it fails, it does not skip.
        const QString failure = m_keyring.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useInThisProcess();
    }

    void passwordFromTheKeyring_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("kept by the centre") << true;
        QTest::newRow("not kept") << false;
    }
    void passwordFromTheKeyring()
    {
        QFETCH(bool, stored);
        clearSettings();
        RealServer server(RealServer::Kind::Radicale);
        const QString why = startWithAnnasBook(server);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString account = dav::SecretAccountName(dav::LoadAccount());
        dav::KeychainStore keychain;
        if (stored) {
            std::optional<dav::SecretResult> written;
            keychain.write(account, server.password(), [&](dav::SecretResult r) { written = r; });
            QTRY_VERIFY_WITH_TIMEOUT(written.has_value(), 30000);
            QCOMPARE(*written, dav::SecretResult::Ok);
        }

        ScopedDialogs dialogs;
        if (!stored)
            dialogs->answerText(server.password());
        FixedClock clock(QDate(2024, 5, 17));
        SamTabs w(clock);
        w.show();
        QSignalSpy ended(&w.addressBookFetch(), &AddressBookFetch::finished);
        w.fetchContactsAction()->trigger();
        QVERIFY(ended.count() > 0 || ended.wait(60000));
        QStringList kinds;
        for (const DialogRecord &r : dialogs->records())
            kinds << r.kind + QLatin1Char(':') + r.title;
        QStringList expected{QStringLiteral("message:") + QString::fromUtf8(CollectionFiles::kContactsTitle)};
        if (!stored)
            expected.prepend(QStringLiteral("password:") + QString::fromUtf8(ServerSession::kPasswordTitle));
        QCOMPARE(kinds, expected);
        QCOMPARE(w.model().rowCount(), 1);
        if (!stored) {
            // Typed for this program only: the store still holds nothing for the account.
            std::optional<dav::SecretResult> read;
            keychain.read(account, [&](dav::SecretResult r, const QString &) { read = r; });
            QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 30000);
            QCOMPARE(*read, dav::SecretResult::NotFound);
        }
        std::optional<dav::SecretResult> removed;
        keychain.remove(account, [&](dav::SecretResult r) { removed = r; });
        QTRY_VERIFY_WITH_TIMEOUT(removed.has_value(), 30000);
    }

private:
    Keyring m_keyring;
};

QTEST_MAIN(ContactSyncKeyringTest)
#include "test_contactsync_keyring.moc"
