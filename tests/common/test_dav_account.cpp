// The server account in the settings file (section "Server"): what is written and read
// back, that no password ever reaches the file, the accepted certificate per server, and
// stored values that are missing or odd.

#include "core/settings.h"
#include "dav/davaccount.h"
#include "dav/secretstore.h"
#include "testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace qav;
using namespace qav::dav;

Q_DECLARE_METATYPE(qav::dav::DavAccount)

namespace {

const QString kPrint = QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                      "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89");
const QString kOtherPrint = QStringLiteral("00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
                                           "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF");

QByteArray fileBytes()
{
    QFile f(SettingsStore::instance().filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void store(const char *key, const QString &value)
{
    QVERIFY(WriteSetting(QLatin1String(section::Server), QLatin1String(key), value));
}

DavAccount account(const QString &server, const QString &user, const QString &book = QString(),
                   const QString &calendar = QString())
{
    DavAccount a;
    a.server = server.isEmpty() ? QUrl() : QUrl(server);
    a.user = user;
    a.addressBook = book.isEmpty() ? QUrl() : QUrl(book);
    a.calendar = calendar.isEmpty() ? QUrl() : QUrl(calendar);
    return a;
}

} // namespace

class TestDavAccount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::clearSettings(); }

    void roundTrip_data();
    void roundTrip();
    void neverAPassword();
    void oddStoredValues_data();
    void oddStoredValues();
    void fingerprintPerServer_data();
    void fingerprintPerServer();
    void fingerprintValues_data();
    void fingerprintValues();
    void fingerprintKeysReadByQSettings();
    void secretName();
};

void TestDavAccount::roundTrip_data()
{
    QTest::addColumn<DavAccount>("saved");
    QTest::addColumn<QString>("fileLine"); // a line the file holds
    QTest::newRow("nothing") << DavAccount() << "Adresse=";
    QTest::newRow("server and user") << account("https://dav.example.org/", "anna") << "Benutzer=anna";
    QTest::newRow("local server with port")
        << account("http://localhost:5232/", "anna", "http://localhost:5232/anna/kontakte/",
                   "http://localhost:5232/anna/kalender/")
        << "Adressbuch=http://localhost:5232/anna/kontakte/";
    QTest::newRow("path, umlauts, blanks")
        << account("https://dav.example.org/remote.php/dav/", "Jürgen Groß",
                   "https://dav.example.org/remote.php/dav/addressbooks/j%C3%BCrgen/Privat%20und%20so/",
                   "https://dav.example.org/remote.php/dav/calendars/j%C3%BCrgen/personal/")
        << "Benutzer=J\xc3\xbcrgen Gro\xc3\x9f";
    QTest::newRow("IPv6") << account("https://[::1]:8443/", "a;b=c", "https://[::1]:8443/a/b/") << "Benutzer=\"a;b=c\"";
}

void TestDavAccount::roundTrip()
{
    QFETCH(DavAccount, saved);
    QFETCH(QString, fileLine);
    QVERIFY(SaveAccount(saved));
    QCOMPARE(LoadAccount(), saved);
    const QByteArray bytes = fileBytes();
    QVERIFY(bytes.contains("[Server]"));
    QVERIFY2(bytes.contains(fileLine.toUtf8()), bytes.constData());
    // Saving again changes nothing.
    QVERIFY(SaveAccount(LoadAccount()));
    QCOMPARE(fileBytes(), bytes);
}

// A password typed into the address never reaches the file: the address is stored
// without user and password, and the name in the secret store is that of the stored form.
void TestDavAccount::neverAPassword()
{
    const DavAccount typed = account("https://anna:Geheim-42@dav.example.org/dav/", "anna");
    QVERIFY(SaveAccount(typed));
    QVERIFY(!fileBytes().contains("Geheim-42"));
    const DavAccount loaded = LoadAccount();
    QCOMPARE(loaded.server, QUrl("https://dav.example.org/dav/"));
    QCOMPARE(SecretAccountName(typed), SecretAccountName(loaded));
    QCOMPARE(SecretAccountName(loaded), QStringLiteral("anna@https://dav.example.org/dav/"));

    // Nor through a batch of the control centre.
    SettingsBatch batch;
    AddAccount(batch, account("https://dav.example.org/", "anna", "https://x:Geheim-43@dav.example.org/b/"));
    QVERIFY(batch.commit());
    QVERIFY(!fileBytes().contains("Geheim-43"));
    QCOMPARE(LoadAccount().addressBook, QUrl("https://dav.example.org/b/"));
}

void TestDavAccount::oddStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("complete");
    // The other keys: server https://dav.example.org/, user anna, no book.
    QTest::newRow("book: no address") << "Adressbuch"
                                      << "kein Adressbuch"
                                      << "https://dav.example.org/"
                                      << "" << true;
    QTest::newRow("book: relative") << "Adressbuch"
                                    << "/anna/kontakte/"
                                    << "https://dav.example.org/"
                                    << "" << true;
    QTest::newRow("book: another scheme") << "Adressbuch"
                                          << "ftp://dav.example.org/anna/"
                                          << "https://dav.example.org/"
                                          << "" << true;
    QTest::newRow("book: blanks around") << "Adressbuch"
                                         << "  https://dav.example.org/anna/k/  "
                                         << "https://dav.example.org/"
                                         << "https://dav.example.org/anna/k/" << true;
    QTest::newRow("book: with a password") << "Adressbuch"
                                           << "https://anna:pw@dav.example.org/anna/k/"
                                           << "https://dav.example.org/"
                                           << "https://dav.example.org/anna/k/" << true;
    QTest::newRow("server: empty") << "Adresse"
                                   << ""
                                   << ""
                                   << "" << false;
    QTest::newRow("server: blanks") << "Adresse"
                                    << "   "
                                    << ""
                                    << "" << false;
    QTest::newRow("server: with a password") << "Adresse"
                                             << "https://anna:pw@dav.example.org/"
                                             << "https://dav.example.org/"
                                             << "" << true;
    QTest::newRow("user: empty") << "Benutzer"
                                 << ""
                                 << "https://dav.example.org/"
                                 << "" << false;
}

void TestDavAccount::oddStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, server);
    QFETCH(QString, book);
    QFETCH(bool, complete);
    // Never written: an empty account.
    QCOMPARE(LoadAccount(), DavAccount());
    QVERIFY(!LoadAccount().isComplete());
    store(key::Adresse, QStringLiteral("https://dav.example.org/"));
    store(key::Benutzer, QStringLiteral("anna"));
    store(qPrintable(key), stored);
    const DavAccount a = LoadAccount();
    QCOMPARE(a.server, server.isEmpty() ? QUrl() : QUrl(server));
    QCOMPARE(a.addressBook, book.isEmpty() ? QUrl() : QUrl(book));
    QCOMPARE(a.isComplete(), complete);
}

// The accepted certificate belongs to one scheme, host and port: the same server under
// another path or spelling has it, another host or port does not inherit it.
void TestDavAccount::fingerprintPerServer_data()
{
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("same");
    QTest::newRow("same address") << "https://dav.example.org/"
                                  << "https://dav.example.org/" << true;
    QTest::newRow("another path") << "https://dav.example.org/"
                                  << "https://dav.example.org/anna/kalender/" << true;
    QTest::newRow("spelling and default port") << "https://dav.example.org/"
                                               << "HTTPS://DAV.Example.ORG:443/x" << true;
    QTest::newRow("user in the address") << "https://dav.example.org/"
                                         << "https://anna@dav.example.org/" << true;
    QTest::newRow("another port") << "https://dav.example.org/"
                                  << "https://dav.example.org:8443/" << false;
    QTest::newRow("another host") << "https://dav.example.org/"
                                  << "https://example.org/" << false;
    QTest::newRow("a host below") << "https://example.org/"
                                  << "https://dav.example.org/" << false;
    QTest::newRow("another scheme") << "https://dav.example.org/"
                                    << "http://dav.example.org/" << false;
    QTest::newRow("IPv6 loopback") << "https://[::1]:8443/"
                                   << "https://[::1]:8443/dav/" << true;
    QTest::newRow("IPv6 and IPv4 loopback") << "https://[::1]:8443/"
                                            << "https://127.0.0.1:8443/" << false;
    QTest::newRow("international host") << "https://dav.bücher.example/"
                                        << "https://dav.xn--bcher-kva.example/" << true;
}

void TestDavAccount::fingerprintPerServer()
{
    QFETCH(QString, accepted);
    QFETCH(QString, asked);
    QFETCH(bool, same);
    QCOMPARE(AcceptedFingerprint(QUrl(asked)), QString());
    QVERIFY(SaveAcceptedFingerprint(QUrl(accepted), kPrint));
    QCOMPARE(AcceptedFingerprint(QUrl(accepted)), kPrint);
    QCOMPARE(AcceptedFingerprint(QUrl(asked)), same ? kPrint : QString());
    // A second server's certificate is kept beside the first, each for its own.
    if (!same) {
        QVERIFY(SaveAcceptedFingerprint(QUrl(asked), kOtherPrint));
        QCOMPARE(AcceptedFingerprint(QUrl(asked)), kOtherPrint);
        QCOMPARE(AcceptedFingerprint(QUrl(accepted)), kPrint);
    }
    // The account's keys of the control centre leave the certificates alone.
    QVERIFY(SaveAccount(account("https://dav.example.org/", "anna")));
    QCOMPARE(AcceptedFingerprint(QUrl(accepted)), kPrint);
}

void TestDavAccount::fingerprintValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("as written") << kPrint << kPrint;
    QTest::newRow("lower case, blanks") << "  " + kPrint.toLower() + " " << kPrint;
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("too short") << kPrint.left(94) << "";
    QTest::newRow("SHA-1 length") << kPrint.left(59) << "";
    QTest::newRow("no colons") << QString(kPrint).remove(QLatin1Char(':')) << "";
    QTest::newRow("not hex") << QString(kPrint).replace(0, 2, QStringLiteral("XY")) << "";
    QTest::newRow("another separator") << QString(kPrint).replace(QLatin1Char(':'), QLatin1Char('-')) << "";
}

// What a hand-edited file holds: only a whole SHA-256 fingerprint counts; and only one is
// ever written.
void TestDavAccount::fingerprintValues()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    const QUrl server(QStringLiteral("https://dav.example.org/"));
    QCOMPARE(FingerprintKey(server), QStringLiteral("Zertifikat https dav.example.org 443"));
    QVERIFY(WriteSetting(QLatin1String(section::Server), FingerprintKey(server), stored));
    QCOMPARE(AcceptedFingerprint(server), read);

    test::clearSettings();
    QCOMPARE(SaveAcceptedFingerprint(server, stored), !stored.trimmed().isEmpty() ? !read.isEmpty() : true);
    QCOMPARE(AcceptedFingerprint(server), read);
    QCOMPARE(fileBytes().contains(kPrint.toLatin1()), !read.isEmpty());
    // An empty one forgets the accepted certificate.
    QVERIFY(SaveAcceptedFingerprint(server, QString()));
    QCOMPARE(AcceptedFingerprint(server), QString());
    // An address without a host names no server.
    QVERIFY(!SaveAcceptedFingerprint(QUrl(QStringLiteral("dav.example.org")), kPrint));
    QVERIFY(!SaveAcceptedFingerprint(QUrl(QStringLiteral("ftp://dav.example.org/")), kPrint));
}

// The file stays in the dialect QSettings reads: the keys of the certificates hold no '/'
// that QSettings would take for a group.
void TestDavAccount::fingerprintKeysReadByQSettings()
{
    const QList<QUrl> servers = {QUrl("https://dav.example.org:8443/a/b/"), QUrl("https://[::1]:8443/"),
                                 QUrl("https://dav.bücher.example/")};
    for (const QUrl &server : servers)
        QVERIFY(SaveAcceptedFingerprint(server, kPrint));
    QVERIFY(SaveAccount(account("https://dav.example.org:8443/a/b/", "anna", "https://dav.example.org:8443/a/b/c/")));
    QSettings qs(SettingsStore::instance().filePath(), QSettings::IniFormat);
    qs.beginGroup(QStringLiteral("Server"));
    QCOMPARE(qs.value(QStringLiteral("Zertifikat https dav.example.org 8443")).toString(), kPrint);
    QCOMPARE(qs.value(QStringLiteral("Zertifikat https ::1 8443")).toString(), kPrint);
    QCOMPARE(qs.value(QStringLiteral("Zertifikat https dav.xn--bcher-kva.example 443")).toString(), kPrint);
    QCOMPARE(qs.value(QStringLiteral("Adressbuch")).toString(), QStringLiteral("https://dav.example.org:8443/a/b/c/"));
    QCOMPARE(qs.childGroups(), QStringList());
}

void TestDavAccount::secretName()
{
    QCOMPARE(SecretAccountName(QStringLiteral("anna"), QStringLiteral("https://dav.example.org/")),
             QStringLiteral("anna@https://dav.example.org/"));
    QCOMPARE(SecretAccountName(account("https://dav.example.org/", "anna")),
             QStringLiteral("anna@https://dav.example.org/"));
    // Another user or server is another name.
    QVERIFY(SecretAccountName(account("https://dav.example.org/", "anna")) !=
            SecretAccountName(account("https://dav.example.org:8443/", "anna")));
    QVERIFY(SecretAccountName(account("https://dav.example.org/", "anna")) !=
            SecretAccountName(account("https://dav.example.org/", "bert")));
}

QTEST_GUILESS_MAIN(TestDavAccount)
#include "test_dav_account.moc"
