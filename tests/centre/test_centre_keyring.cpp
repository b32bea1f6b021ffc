// The server password in the desktop's secret store: a gnome-keyring of the test's own on a
// private session bus. What KeychainStore writes, reads and removes (also as secret-tool, a
// second client, reads it); no store at all; and the control centre's real window saving an
// account: the password is in the keyring and in no file.

#include "core/settings.h"
#include "dav/davaccount.h"
#include "dav/secretstore.h"
#include "fixedclock.h"
#include "frmbrowser.h"
#include "keyring.h"
#include "testsupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

using namespace qav;
using namespace qav::dav;
using namespace qav::test;

namespace {

constexpr auto kChildArgument = "--store-without-bus";

struct ReadResult {
    SecretResult result = SecretResult::NoStore;
    QString password;
};

// The store's answers, waited for (the store answers through the event loop).
ReadResult readSecret(SecretStore &store, const QString &account)
{
    ReadResult r;
    bool done = false;
    store.read(account, [&](SecretResult result, const QString &password) {
        r = {result, password};
        done = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 30000); }();
    return r;
}

SecretResult writeSecret(SecretStore &store, const QString &account, const QString &password)
{
    SecretResult r = SecretResult::NoStore;
    bool done = false;
    store.write(account, password, [&](SecretResult result) {
        r = result;
        done = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 30000); }();
    return r;
}

SecretResult removeSecret(SecretStore &store, const QString &account)
{
    SecretResult r = SecretResult::NoStore;
    bool done = false;
    store.remove(account, [&](SecretResult result) {
        r = result;
        done = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 30000); }();
    return r;
}

// Every regular file below the folders whose bytes hold the text in any of the forms a
// program might write it: UTF-8, Latin-1, UTF-16.
QStringList filesHolding(const QStringList &folders, const QString &text, int *filesRead = nullptr)
{
    QList<QByteArray> forms = {text.toUtf8(), text.toLatin1()};
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    forms << utf16;
    QStringList found;
    int count = 0;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (!info.isFile() || info.isSymLink()) // no socket, FIFO or link
                continue;
            QFile f(info.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                found << info.filePath() + QStringLiteral(" (unreadable)");
                continue;
            }
            const QByteArray bytes = f.readAll();
            ++count;
            for (const QByteArray &form : forms)
                if (bytes.contains(form)) {
                    found << info.filePath();
                    break;
                }
        }
    }
    if (filesRead)
        *filesRead = count;
    return found;
}

QStringList testFolders()
{
    QStringList folders = {QDir::homePath()};
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        if (qEnvironmentVariableIsSet(name))
            folders << qEnvironmentVariable(name);
    return folders;
}

// The real window started and shown on its tab "Server".
void showServerTab(frmBrowser &w)
{
    w.start();
    w.show();
    w.tabs()->setCurrentIndex(frmBrowser::Server);
}

// The child: the store's three answers with a session bus that is not there.
int storeWithoutBus(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString account = QString::fromLocal8Bit(argv[2]);
    KeychainStore store;
    QStringList answers;
    store.read(account, [&](SecretResult r, const QString &) {
        answers << QStringLiteral("read=%1").arg(int(r));
        store.write(account, QStringLiteral("Kw-ohne-Bus-7"), [&](SecretResult w) {
            answers << QStringLiteral("write=%1").arg(int(w));
            store.remove(account, [&](SecretResult d) {
                answers << QStringLiteral("remove=%1").arg(int(d));
                app.quit();
            });
        });
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    const QByteArray line = answers.join(QLatin1Char(' ')).toUtf8() + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return 0;
}

} // namespace

class TestCentreKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_keyring.stop(); }
    void init() { clearSettings(); }

    void writeReadRemove_data();
    void writeReadRemove();
    void unknownAccount();
    void noStoreWithoutBus_data();
    void noStoreWithoutBus();
    void centreKeepsThePasswordInTheKeyringOnly();
    void centreMovesThePasswordWithTheAccount();

private:
    Keyring m_keyring;
};

void TestCentreKeyring::initTestCase()
{
    // No keyring is no test: it fails, it does not skip.
    const QString failure = m_keyring.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_keyring.useInThisProcess();
}

void TestCentreKeyring::writeReadRemove_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "anna@https://dav.example.org/"
                           << "Kw-einfach-1";
    QTest::newRow("umlauts, blanks, quotes") << "jürgen groß@http://localhost:5232/"
                                             << " Pässwort \"mit\" Blanks ☺ ";
    QTest::newRow("long, with a line break") << "b@https://[::1]:8443/dav/" << QString(300, QLatin1Char('x')) + "\n;=";
}

void TestCentreKeyring::writeReadRemove()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    KeychainStore store;
    QCOMPARE(writeSecret(store, account, password), SecretResult::Ok);
    const ReadResult read = readSecret(store, account);
    QCOMPARE(read.result, SecretResult::Ok);
    QCOMPARE(read.password, password);
    // A second client finds it under the suite's service and the account's name.
    const auto looked = m_keyring.lookup(
        {QStringLiteral("server"), QString::fromLatin1(kSecretService), QStringLiteral("user"), account});
    QVERIFY(looked);
    QCOMPARE(*looked, password);

    // A second write replaces it.
    QCOMPARE(writeSecret(store, account, QStringLiteral("Kw-neu-2")), SecretResult::Ok);
    QCOMPARE(readSecret(store, account).password, QStringLiteral("Kw-neu-2"));

    QCOMPARE(removeSecret(store, account), SecretResult::Ok);
    QCOMPARE(readSecret(store, account).result, SecretResult::NotFound);
    QVERIFY(!m_keyring.lookup(
        {QStringLiteral("server"), QString::fromLatin1(kSecretService), QStringLiteral("user"), account}));
}

void TestCentreKeyring::unknownAccount()
{
    KeychainStore store;
    QCOMPARE(writeSecret(store, QStringLiteral("anna@https://dav.example.org/"), QStringLiteral("Kw-3")),
             SecretResult::Ok);
    // Another account, even one that differs only in the server or the user, has none.
    for (const char *account : {"anna@https://dav.example.org:8443/", "Anna@https://dav.example.org/", "niemand"}) {
        const ReadResult r = readSecret(store, QString::fromUtf8(account));
        QCOMPARE(r.result, SecretResult::NotFound);
        QCOMPARE(r.password, QString());
    }
    // Removing what is not there removes nothing else (the secret store does not say whether
    // there was one).
    QCOMPARE(removeSecret(store, QStringLiteral("niemand")), SecretResult::Ok);
    QCOMPARE(readSecret(store, QStringLiteral("anna@https://dav.example.org/")).password, QStringLiteral("Kw-3"));
    QCOMPARE(removeSecret(store, QStringLiteral("anna@https://dav.example.org/")), SecretResult::Ok);
}

void TestCentreKeyring::noStoreWithoutBus_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::newRow("any desktop") << "";
    // There the library asks KWallet and, when it may, falls back to a file.
    QTest::newRow("KDE") << "KDE";
}

// No bus answers: every call says NoStore, and nothing is written to a file instead (the
// insecure fallback of the library would keep the password in clear). A process of its
// own, whose session bus address leads nowhere.
void TestCentreKeyring::noStoreWithoutBus()
{
    QFETCH(QString, desktop);
    QTemporaryDir world;
    QVERIFY(world.isValid());
    const QString home = world.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QProcessEnvironment env = environment({
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + world.filePath("kein-bus")},
        {QStringLiteral("HOME"), home},
        {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
        {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share")},
        {QStringLiteral("XDG_CURRENT_DESKTOP"), desktop},
    });
    const RunResult r = run(QCoreApplication::applicationFilePath(),
                            {QString::fromLatin1(kChildArgument), QStringLiteral("anna@https://dav.example.org/")}, env,
                            QString(), 90000);
    QVERIFY2(r.finished && r.exitCode == 0, r.err.constData());
    const QString noStore = QString::number(int(SecretResult::NoStore));
    QCOMPARE(QString::fromUtf8(r.out).trimmed(), QStringLiteral("read=%1 write=%1 remove=%1").arg(noStore));
    QCOMPARE(filesHolding({world.path()}, QStringLiteral("Kw-ohne-Bus-7")), QStringList());
}

// The real window: the account typed into the tab "Server" and the window closed. The
// password is in the keyring, where another client reads it too, and in no file of the
// test's home, config or runtime folders or the keyring's (whose file holds it encrypted).
void TestCentreKeyring::centreKeepsThePasswordInTheKeyringOnly()
{
    const QString password = QStringLiteral("Kw-Zentrale-%1-ß").arg(QCoreApplication::applicationPid());
    const QString name = QStringLiteral("anna@https://dav.example.org/");
    FixedClock clock(QDate(2026, 12, 14));
    ScopedDialogs dialogs;
    {
        frmBrowser w(clock);
        showServerTab(w);
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtAdresse")),
                         QStringLiteral("https://dav.example.org/"));
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtBenutzer")), QStringLiteral("anna"));
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtKennwort")), password);
        QVERIFY(w.close());
    }
    QCOMPARE(dialogs->messages().size(), 0);
    KeychainStore store;
    const ReadResult read = readSecret(store, name);
    QCOMPARE(read.result, SecretResult::Ok);
    QCOMPARE(read.password, password);
    const auto looked =
        m_keyring.lookup({QStringLiteral("server"), QString::fromLatin1(kSecretService), QStringLiteral("user"), name});
    QVERIFY(looked);
    QCOMPARE(*looked, password);

    // The account itself is in the settings file, the password in none.
    QCOMPARE(LoadAccount().user, QStringLiteral("anna"));
    int filesRead = 0;
    const QStringList folders = testFolders() << m_keyring.home();
    QCOMPARE(filesHolding(folders, password, &filesRead), QStringList());
    QVERIFY(filesHolding(folders, QStringLiteral("[Server]")).contains(SettingsStore::instance().filePath()));
    QVERIFY(QFileInfo::exists(m_keyring.home() + QStringLiteral("/.local/share/keyrings/login.keyring")));
    QVERIFY(filesRead >= 2);

    // The next start shows that a password is kept; emptying the field removes it.
    {
        frmBrowser w(clock);
        showServerTab(w);
        auto *field = w.findChild<QLineEdit *>(QStringLiteral("txtKennwort"));
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), password, 30000);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QVERIFY(w.close());
    }
    QCOMPARE(readSecret(store, name).result, SecretResult::NotFound);
    QCOMPARE(dialogs->messages().size(), 0);
}

// Another user or server is another account: the password moves to its name, and none is
// left under the old one.
void TestCentreKeyring::centreMovesThePasswordWithTheAccount()
{
    KeychainStore store;
    QVERIFY(SaveAccount({QUrl(QStringLiteral("https://dav.example.org/")), QStringLiteral("anna"), QUrl(), QUrl()}));
    QCOMPARE(writeSecret(store, QStringLiteral("anna@https://dav.example.org/"), QStringLiteral("Kw-alt-4")),
             SecretResult::Ok);
    FixedClock clock(QDate(2026, 12, 14));
    ScopedDialogs dialogs;
    {
        frmBrowser w(clock);
        showServerTab(w);
        auto *password = w.findChild<QLineEdit *>(QStringLiteral("txtKennwort"));
        QTRY_COMPARE_WITH_TIMEOUT(password->text(), QStringLiteral("Kw-alt-4"), 30000);
        auto *user = w.findChild<QLineEdit *>(QStringLiteral("txtBenutzer"));
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("bert"));
        QVERIFY(w.close());
    }
    QCOMPARE(readSecret(store, QStringLiteral("bert@https://dav.example.org/")).password, QStringLiteral("Kw-alt-4"));
    QCOMPARE(readSecret(store, QStringLiteral("anna@https://dav.example.org/")).result, SecretResult::NotFound);
    QCOMPARE(SecretAccountName(LoadAccount()), QStringLiteral("bert@https://dav.example.org/"));
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChildArgument) == 0)
        return storeWithoutBus(argc, argv);
    QApplication app(argc, argv);
    TestCentreKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_centre_keyring.moc"
