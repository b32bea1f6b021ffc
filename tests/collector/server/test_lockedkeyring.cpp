// A locked keyring that holds the password is said to be locked, not to hold nothing: the
// password box of the collector names it. (A gnome-keyring of the test's own, locked over
// the Secret Service's own D-Bus call; no prompter opens it.)

#include "dav/davaccount.h"
#include "dav/secretstore.h"
#include "keyring.h"
#include "server/serversession.h"
#include "testsupport.h"
#include "widgets/scripteddialogs.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QTest>

#include <optional>

using namespace qav;
using namespace qav::test;

class LockedKeyringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // start() yields an empty string when the keyring came up, otherwise the reason, which the
        // failed check prints.
        const QString failure = m_keyring.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useInThisProcess();
    }

    void lockedIsSaid()
    {
        // Settings are cleared first, so the account saved below is the only one the session sees.
        clearSettings();
        const dav::DavAccount account{QUrl(QStringLiteral("http://127.0.0.1:1/")), QStringLiteral("anna"),
                                      QUrl(QStringLiteral("http://127.0.0.1:1/anna/k/")), QUrl()};
        QVERIFY(dav::SaveAccount(account));
        dav::KeychainStore keychain;
        std::optional<dav::SecretResult> written;
        // The write is asynchronous: the callback fills `written`, and the macro below polls up to
        // 30 s for it before requiring Ok.
        keychain.write(dav::SecretAccountName(account), QStringLiteral("geheim"),
                       [&](dav::SecretResult r) { written = r; });
        QTRY_VERIFY_WITH_TIMEOUT(written.has_value(), 30000);
        QCOMPARE(*written, dav::SecretResult::Ok);

        // The login collection is locked through the Secret Service's own Lock call on the session
        // bus; any reply other than a ReplyMessage fails with the bus's error text.
        QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
        const QDBusMessage locked = service.call(
            QStringLiteral("Lock"),
            QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")}));
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        std::optional<dav::SecretResult> read;
        // After the lock, the read must report Locked rather than an empty result, which is the
        // distinction this test holds.
        keychain.read(dav::SecretAccountName(account), [&](dav::SecretResult r, const QString &) { read = r; });
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 60000);
        QCOMPARE(*read, dav::SecretResult::Locked);

        // The scripted dialogs answer the next text box with the same password and record every
        // box shown.
        ScopedDialogs dialogs;
        dialogs->answerText(QStringLiteral("geheim"));
        ServerSession session(nullptr);
        std::optional<bool> ready;
        // prepare reports through its callback; true means the typed password was taken, and
        // exactly one box, the password box, must have been shown with the locked-keyring note at
        // its end.
        session.prepare([&](bool r) { ready = r; });
        QTRY_VERIFY_WITH_TIMEOUT(ready.has_value(), 60000);
        QVERIFY(*ready);
        QCOMPARE(dialogs->records().size(), 1);
        QVERIFY2(dialogs->records().first().text.endsWith(
                     QStringLiteral("(Der Schlüsselbund ist gesperrt und wurde nicht geöffnet: das Kennwort gilt "
                                    "nur, solange das Programm läuft.)")),
                 qPrintable(dialogs->records().first().text));
    }

private:
    Keyring m_keyring;
};

QTEST_MAIN(LockedKeyringTest)
#include "test_lockedkeyring.moc"
