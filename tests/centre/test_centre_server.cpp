// The tab "Server" of the control centre. Its logic without a window, against a discovery
// that answers as the test says and a password store in memory: the checks of the fields,
// the lists found, the busy state and its stop, the questions about a certificate and a
// redirect, the password's way into the store. Then the real window offscreen: controls,
// Alt letters, names, info line, Tab order, and what it saves.

#include "centredisplay.h"
#include "core/settings.h"
#include "dav/davaccount.h"
#include "dav/secretstore.h"
#include "fixedclock.h"
#include "frmbrowser.h"
#include "realserver.h"
#include "serveraccount.h"
#include "testsupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace qav;
using namespace qav::dav;
using namespace qav::test;

// Registers RealServer::Kind with the meta-type system so servers() can use it as a QTest data
// column.
Q_DECLARE_METATYPE(qav::test::RealServer::Kind)

namespace {

// A fixed fingerprint in upper-case, colon-separated form. The tests hand it to the logic in lower
// case and expect this spelling back in the box and in the settings.
const QString kPrint = QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                      "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89");

// A display that only logs its calls in order, so a test can compare the exact sequence of busy,
// ready and status texts.
struct Recorder final : CentreDisplay {
    QStringList events; // "busy", "ready", "status:<text>"
    void ShowBusy() override { events << QStringLiteral("busy"); }
    void ShowReady() override { events << QStringLiteral("ready"); }
    void setStatusText(const QString &t) override { events << QStringLiteral("status:") + t; }
};

// A discovery that answers when the test says so.
class ScriptedProbe final : public ServerProbe {
public:
    // Every discovery request in the order it came in, including the repeats the logic starts
    // after a question.
    QList<Request> requests;
    // Counts calls of stop(). busyAndStop checks that stopping while idle never reaches the probe.
    int stops = 0;
    // Keeps the callback and returns without answering. The setup stays busy until the test calls
    // answer().
    void discover(const Request &request, Done done) override
    {
        requests << request;
        m_pending = std::move(done);
    }
    // Stopping answers at once with a Stopped error, through the same path as any other answer, so
    // the setup leaves its busy state inside stop().
    void stop() override
    {
        ++stops;
        Error stopped;
        stopped.kind = ErrorKind::Stopped;
        answer(stopped);
    }
    // True while a callback waits for its answer.
    bool waiting() const { return bool(m_pending); }
    // The callback is moved out and the slot cleared before it runs. A repeat discover() started
    // from within the callback then keeps its new callback, and a second answer() with nothing
    // pending does nothing.
    void answer(const Error &error, const Discovery &found = {})
    {
        Done done = std::move(m_pending);
        m_pending = nullptr;
        if (done)
            done(error, found);
    }

private:
    Done m_pending;
};

// A store that records what it was asked and answers as it is told.
class RecordingStore final : public SecretStore {
public:
    // Any value other than Ok makes each call answer with it at once, without touching the memory
    // store.
    SecretResult answer = SecretResult::Ok;
    // The log includes the password in clear, so tests can check exactly which password was
    // written under which key.
    QStringList calls; // "read <name>", "write <name> <password>", "remove <name>"
    void read(const QString &account, std::function<void(SecretResult, const QString &)> done) override
    {
        calls << QStringLiteral("read ") + account;
        if (answer != SecretResult::Ok)
            done(answer, QString());
        else
            m_memory.read(account, std::move(done));
    }
    void write(const QString &account, const QString &password, std::function<void(SecretResult)> done) override
    {
        // Logged before the failure check, so a failing store still shows the attempted write.
        calls << QStringLiteral("write %1 %2").arg(account, password);
        if (answer != SecretResult::Ok)
            done(answer);
        else
            m_memory.write(account, password, std::move(done));
    }
    void remove(const QString &account, std::function<void(SecretResult)> done) override
    {
        // Logs the removal before answering, so a test sees it even when the store reports a
        // failure.
        calls << QStringLiteral("remove ") + account;
        if (answer != SecretResult::Ok)
            done(answer);
        else
            m_memory.remove(account, std::move(done));
    }
    // Public so a test can put a password into the store before the setup reads it, without that
    // write appearing in calls.
    MemoryStore m_memory;
};

// Builds one found collection. Collections take events unless the last argument says otherwise.
Collection collection(const QString &url, const QString &name, CollectionKind kind, bool events = true)
{
    Collection c;
    c.url = QUrl(url);
    c.displayName = name;
    c.kind = kind;
    c.supportsEvents = events;
    return c;
}

// Two address books and three calendars, one of them without events. listsFound expects only two
// calendars, so the setup lists only the calendars that take events.
Discovery found()
{
    Discovery d;
    d.addressBooks = {
        collection("https://dav.example.org/anna/privat/", "Privat", CollectionKind::AddressBook),
        collection("https://dav.example.org/anna/verein/", "Verein", CollectionKind::AddressBook),
    };
    d.calendars = {
        collection("https://dav.example.org/anna/termine/", "Termine", CollectionKind::Calendar),
        collection("https://dav.example.org/anna/aufgaben/", "Aufgaben", CollectionKind::Calendar, false),
        collection("https://dav.example.org/anna/geburtstage/", "Geburtstage", CollectionKind::Calendar),
    };
    return d;
}

// The logic with its display, store and probe.
struct Setup {
    // The display, store and dialogs are declared before setup and so are destroyed after it; the
    // setup never outlives what it refers to.
    Recorder display;
    RecordingStore store;
    ScopedDialogs dialogs;
    // Not owned. It points into the probe that setProbe hands to the setup, and stays valid as
    // long as setup lives.
    ScriptedProbe *probe = nullptr;
    std::unique_ptr<ServerAccountSetup> setup;

    // The setup is built first, then the probe is created, its address kept, and ownership moved
    // into the setup.
    Setup()
    {
        setup = std::make_unique<ServerAccountSetup>(display, store);
        auto p = std::make_unique<ScriptedProbe>();
        probe = p.get();
        setup->setProbe(std::move(p));
    }
    // An account typed into the fields.
    void type(const QString &server, const QString &user, const QString &password)
    {
        // The server is set before the user and the password. A changed server or user makes the
        // setup drop its found lists, while a changed password does not.
        setup->setServerText(server);
        setup->setUser(user);
        setup->setPassword(password);
    }
};

// Empty strings become empty QUrls, not QUrl of an empty string, so the result compares equal to
// what account() gives for fields left empty.
DavAccount account(const QString &server, const QString &user, const QString &book = QString(),
                   const QString &calendar = QString())
{
    // Braced in the order server, user, address book, calendar, as DavAccount declares them.
    return {server.isEmpty() ? QUrl() : QUrl(server), user, book.isEmpty() ? QUrl() : QUrl(book),
            calendar.isEmpty() ? QUrl() : QUrl(calendar)};
}

// The name a screen reader would announce, or an empty string when Qt has no accessible interface
// for the widget.
QString nameOf(QWidget *widget)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
    return a ? a->text(QAccessible::Name) : QString();
}

// The real centre window on a fixed clock, with recorded dialogs and a password store in memory.
struct Centre {
    FixedClock clock{QDate(2026, 12, 14)};
    ScopedDialogs dialogs;
    MemoryStore store;
    // Declared last and so destroyed first, while the clock and store it refers to still exist.
    std::unique_ptr<frmBrowser> window;

    // The store is set before start(), so loading the saved account reads its password from this
    // memory store. The window is then shown and activated, because the focus, Alt and Tab tests
    // need an active window.
    frmBrowser &start()
    {
        window = std::make_unique<frmBrowser>(clock);
        window->setPlayer([](const QString &) {});
        window->serverAccount().setStore(store);
        window->start();
        window->show();
        window->activateWindow();
        // Only warns. A test on a machine that won't activate windows then fails at its own check,
        // where the cause is clearer.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
        // Every test of this file starts on the Server tab.
        window->tabs()->setCurrentIndex(frmBrowser::Server);
        return *window;
    }
    // Finds a control by object name. A missing one is warned about and returned as null, so the
    // test fails at its first use.
    template <typename T> T *get(const char *name) const
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    QLineEdit *field(const char *name) const { return get<QLineEdit>(name); }
    QComboBox *combo(const char *name) const { return get<QComboBox>(name); }
    QPushButton *button(const char *name) const { return get<QPushButton>(name); }
};

} // namespace

class TestCentreServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, so a saved account or an accepted fingerprint from an earlier test
    // never carries over.
    void init() { clearSettings(); }

    // The logic
    void fieldsChecked_data();
    void fieldsChecked();
    void plainConnection_data();
    void plainConnection();
    void listsFound();
    void storedChoiceKept();
    void changedAccountForgetsTheLists();
    void retypedAddressKeepsTheChoice();
    void retypedAddressSavedWithItsChoice();
    void busyAndStop();
    void failureShowsItsText();
    void untrustedCertificate_data();
    void untrustedCertificate();
    void certificateOfAnotherServer();
    void redirectToAnotherPort();
    void redirectElsewhere_data();
    void redirectElsewhere();
    void passwordFromTheStore();
    void passwordWrittenOnlyWhenChanged();
    void noStoreSaidOnce();

    // The real window
    void tabAsDesigned();
    void altLettersOnThePage();
    void accessibleNames();
    void infoLine();
    void focusChain();
    void accountSavedWithTheSettings();

    // The real window against real servers
    void realServersListed_data();
    void realServersListed();
    void wrongPassword_data();
    void wrongPassword();
    void silentServer();
    void hostileAnswersSaid_data();
    void hostileAnswersSaid();
    void untrustedCertificateOfARealServer();
    void redirectAskedInEachSearch();
};

// Each row has exactly one field that cannot work. A blank or whitespace-only address or user
// counts as empty.
void TestCentreServer::fieldsChecked_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::newRow("no address") << " "
                                << "anna"
                                << "pw"
                                << "Bitte geben Sie die Adresse des Servers ein.";
    // The same text for every malformed address, with the typed text filled in for %1.
    const QString noAddress = QStringLiteral("\"%1\" ist keine Adresse eines Servers.\nSie beginnt mit https:// (oder "
                                             "http:// für einen Server auf diesem Rechner), zum Beispiel "
                                             "https://dav.example.org/");
    QTest::newRow("no scheme") << "dav.example.org"
                               << "anna"
                               << "pw" << noAddress.arg("dav.example.org");
    QTest::newRow("another scheme") << "ftp://dav.example.org/"
                                    << "anna"
                                    << "pw" << noAddress.arg("ftp://dav.example.org/");
    // This one has a scheme but an empty host, and is refused like one without a scheme.
    QTest::newRow("no host") << "https:///dav/"
                             << "anna"
                             << "pw" << noAddress.arg("https:///dav/");
    QTest::newRow("password in the address")
        << "https://anna:pw@dav.example.org/"
        << "anna"
        << "pw"
        << "Die Adresse darf weder Benutzernamen noch Kennwort enthalten.\nTragen Sie diese in die Felder "
           "\"Benutzername\" und \"Kennwort\" ein.";
    QTest::newRow("no user") << "https://dav.example.org/"
                             << "  "
                             << "pw"
                             << "Bitte geben Sie Ihren Benutzernamen ein.";
    QTest::newRow("no password") << "https://dav.example.org/"
                                 << "anna"
                                 << ""
                                 << "Bitte geben Sie Ihr Kennwort ein.";
}

// A field that cannot work is named in a box, and the server is not asked.
void TestCentreServer::fieldsChecked()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, text);
    Setup s;
    s.type(server, user, password);
    s.setup->connectServer();
    // The checks run before any request, so a bad field never reaches the probe.
    QCOMPARE(s.probe->requests.size(), 0);
    QVERIFY(!s.setup->isBusy());
    // Exactly one box, even though the probe is never asked.
    QCOMPARE(s.dialogs->messages().size(), 1);
    const DialogRecord box = s.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Server"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, MsgIcon::Exclamation);
    QCOMPARE(box.buttons, MsgButtons::Ok);
}

// The answer is carried as an int because the data column is declared with int, and cast back with
// MsgResult().
void TestCentreServer::plainConnection_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    // Plain http to the local machine, by name, IPv4 or IPv6 loopback, is not asked about; only
    // http to another host is.
    QTest::newRow("https") << "https://dav.example.org/" << false << 0;
    QTest::newRow("http, localhost") << "http://localhost:5232/" << false << 0;
    QTest::newRow("http, 127.0.0.1") << "http://127.0.0.1:5232/" << false << 0;
    QTest::newRow("http, ::1") << "http://[::1]:5232/" << false << 0;
    QTest::newRow("http, another host: no") << "http://dav.example.org/" << true << int(MsgResult::No);
    QTest::newRow("http, another host: yes") << "http://dav.example.org/" << true << int(MsgResult::Yes);
}

// Name and password in clear over the network only when the user says so.
void TestCentreServer::plainConnection()
{
    QFETCH(QString, server);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    Setup s;
    s.type(server, "anna", "pw");
    // The answer is queued before connectServer, because the question comes up inside that call.
    if (asked)
        s.dialogs->answer(MsgResult(answer));
    s.setup->connectServer();
    QCOMPARE(s.dialogs->messages().size(), asked ? 1 : 0);
    if (asked) {
        const DialogRecord box = s.dialogs->messages().first();
        QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Unverschlüsselte Verbindung"));
        QCOMPARE(box.text,
                 QStringLiteral("Die Adresse beginnt mit http://: Benutzername und Kennwort gingen unverschlüsselt "
                                "über das Netz.\nVerwenden Sie https://, wenn der Server es anbietet.\n\n"
                                "Trotzdem unverschlüsselt verbinden ?"));
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.defaultButton, MsgResult::No);
    }
    // The search runs when no question was asked or the user said Yes.
    const bool runs = !asked || MsgResult(answer) == MsgResult::Yes;
    QCOMPARE(s.probe->requests.size(), runs ? 1 : 0);
    if (runs) {
        const ServerProbe::Request r = s.probe->requests.first();
        QCOMPARE(r.server, QUrl(server));
        QCOMPARE(r.user, QStringLiteral("anna"));
        QCOMPARE(r.password, QStringLiteral("pw"));
        // The settings were cleared by init(), so no fingerprint has been accepted for this server
        // yet.
        QCOMPARE(r.fingerprint, QString());
        QCOMPARE(r.timeoutMs, ServerAccountSetup::kDefaultTimeoutMs);
    }
}

// The address books and the calendars that take events, each box on its first entry.
void TestCentreServer::listsFound()
{
    Setup s;
    // Spaces around the user name are trimmed before the request and in the saved account, as the
    // checks below show.
    s.type("https://dav.example.org/", " anna ", "pw");
    s.setup->connectServer();
    QVERIFY(s.setup->isBusy());
    // The answer arrives synchronously. Of the three calendars only the two that take events are
    // listed, so index 1 is the third one found.
    s.probe->answer({}, found());
    QVERIFY(!s.setup->isBusy());
    QCOMPARE(s.setup->addressBooks().size(), 2);
    QCOMPARE(s.setup->calendars().size(), 2);
    QCOMPARE(s.setup->calendars().at(1).displayName, QStringLiteral("Geburtstage"));
    QCOMPARE(s.setup->addressBookIndex(), 0);
    QCOMPARE(s.setup->calendarIndex(), 0);
    QCOMPARE(s.probe->requests.first().user, QStringLiteral("anna"));
    // "busy" comes before the connecting text and "ready" before "Bereit.". The found count then
    // replaces the ready text as the last status.
    QCOMPARE(s.display.events, (QStringList{"busy", "status: Verbinde mit dem Server ..", "ready", "status:Bereit.",
                                            "status: Gefunden: 2 Adressbücher und 2 Kalender"}));
    QCOMPARE(s.dialogs->messages().size(), 0);
    s.setup->chooseAddressBook(1);
    s.setup->chooseCalendar(1);
    // The account carries the trimmed user and the URLs of the entries chosen by index.
    QCOMPARE(s.setup->account(), account("https://dav.example.org/", "anna", "https://dav.example.org/anna/verein/",
                                         "https://dav.example.org/anna/geburtstage/"));

    // Nothing at all: said in a box.
    s.setup->connectServer();
    // A search that finds nothing sets both indexes to -1 and clears the chosen URLs, and says so
    // in a box as well as in the status line.
    s.probe->answer({}, Discovery());
    QCOMPARE(s.setup->addressBookIndex(), -1);
    QCOMPARE(s.setup->account().addressBook, QUrl());
    QCOMPARE(s.dialogs->messages().size(), 1);
    QCOMPARE(s.dialogs->messages().first().text,
             QStringLiteral("Der Server nennt für diesen Benutzer weder Adressbücher noch Kalender."));
    QCOMPARE(s.display.events.last(), QStringLiteral("status: Gefunden: 0 Adressbücher und 0 Kalender"));
}

// The stored choice shows before the search (named by its path) and stays chosen after it
// when the server still has it, however the server spells its path's end.
void TestCentreServer::storedChoiceKept()
{
    Setup s;
    // Loading shows the stored choice before any search, named by the last part of its path. The
    // address book's path here ends without a slash.
    s.setup->load(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/verein",
                          "https://dav.example.org/anna/weg/"));
    QCOMPARE(s.setup->addressBooks().size(), 1);
    QCOMPARE(s.setup->addressBooks().first().displayName, QStringLiteral("verein"));
    QCOMPARE(s.setup->calendars().first().displayName, QStringLiteral("weg"));
    s.setup->setPassword("pw");
    s.setup->connectServer();
    s.probe->answer({}, found());
    // The stored address book has no trailing slash, the found one has. They still match, so index
    // 1 stays chosen. The stored calendar is no longer listed, so the first calendar is chosen.
    QCOMPARE(s.setup->addressBookIndex(), 1);
    QCOMPARE(s.setup->calendarIndex(), 0); // the stored one is gone
    QCOMPARE(s.setup->account().calendar, QUrl("https://dav.example.org/anna/termine/"));
}

void TestCentreServer::changedAccountForgetsTheLists()
{
    Setup s;
    s.setup->load(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/verein/",
                          "https://dav.example.org/anna/termine/"));
    // A new password is the same account, so the lists remain.
    s.setup->setPassword("neu");
    QCOMPARE(s.setup->addressBooks().size(), 1); // the password is no other account
    // Another user empties both lists, and the account keeps only server and user.
    s.setup->setUser("bert");
    QVERIFY(s.setup->addressBooks().isEmpty());
    QVERIFY(s.setup->calendars().isEmpty());
    QCOMPARE(s.setup->account(), account("https://dav.example.org/", "bert"));
    s.setup->load(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/verein/"));
    // Another server clears the chosen address book just as another user does.
    s.setup->setServerText("https://anders.example.org/");
    QCOMPARE(s.setup->account().addressBook, QUrl());
}

// The same address typed anew, and a failed search, keep the chosen book and calendar; only a
// successful search replaces them.
void TestCentreServer::retypedAddressKeepsTheChoice()
{
    const QUrl verein("https://dav.example.org/anna/verein/");
    const QUrl termine("https://dav.example.org/anna/termine/");
    Setup s;
    s.setup->load(account("https://dav.example.org/", "anna", verein.toString(), termine.toString()));
    s.setup->setPassword("pw");
    // The address is emptied and typed again one character at a time, ending without the stored
    // trailing slash. The choice returns once the fields name the stored account again.
    s.setup->setServerText("");
    QString typed;
    for (const QChar c : QStringLiteral("https://dav.example.org")) {
        typed += c;
        s.setup->setServerText(typed);
    }
    QCOMPARE(s.setup->addressBooks().size(), 1);
    QCOMPARE(s.setup->account().addressBook, verein);
    QCOMPARE(s.setup->account().calendar, termine);

    // A refused connection gives one box but leaves the chosen book and calendar as they were.
    Error refused;
    refused.kind = ErrorKind::Network;
    s.setup->connectServer();
    s.probe->answer(refused);
    QCOMPARE(s.dialogs->messages().size(), 1);
    QCOMPARE(s.setup->account().addressBook, verein);
    QCOMPARE(s.setup->account().calendar, termine);

    // Another user's fields show nothing; the first user's bring the choice back.
    s.setup->setUser("bert");
    // Under another user's name the account has no address book. Switching back to the first user
    // restores it, so the choice is kept per account and not lost on the way.
    QCOMPARE(s.setup->account().addressBook, QUrl());
    s.setup->setUser("anna");
    QCOMPARE(s.setup->account().addressBook, verein);

    // A successful search replaces it.
    s.setup->connectServer();
    // The found lists include the chosen address book, so the choice survives a successful search.
    s.probe->answer({}, found());
    QCOMPARE(s.setup->account().addressBook, verein); // still on the server
    // A search on another server finds only one address book and no calendar. It replaces the
    // choice, and the calendar becomes empty.
    s.setup->setServerText("https://anders.example.org/");
    s.setup->connectServer();
    Discovery other;
    other.addressBooks = {collection("https://anders.example.org/a/", "A", CollectionKind::AddressBook)};
    s.probe->answer({}, other);
    QCOMPARE(s.setup->account().addressBook, QUrl("https://anders.example.org/a/"));
    QCOMPARE(s.setup->account().calendar, QUrl());
    s.setup->setServerText("https://dav.example.org/");
    // Back on the first server nothing is chosen, because the kept choice was replaced by the last
    // successful search.
    QCOMPARE(s.setup->account().addressBook, QUrl());
}

// The same through the window: the address retyped by the keyboard, a search that fails,
// the window closed: the settings keep the book and the calendar.
void TestCentreServer::retypedAddressSavedWithItsChoice()
{
    // Port 1 on the loopback is used as an address where nothing listens, so the search fails
    // quickly.
    QVERIFY(SaveAccount(
        account("http://127.0.0.1:1/", "anna", "http://127.0.0.1:1/anna/k/", "http://127.0.0.1:1/anna/t/")));
    Centre c;
    frmBrowser &w = c.start();
    QLineEdit *address = c.field("txtAdresse");
    address->setFocus();
    // Ctrl+A then Delete empties the field from the keyboard. With no address there is no account,
    // so the address-book box is empty.
    QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(address, Qt::Key_Delete);
    QCOMPARE(c.combo("cboAdressbuch")->count(), 0);
    // Typing the stored address back brings the stored choice, shown by the last part of its path.
    QTest::keyClicks(address, QStringLiteral("http://127.0.0.1:1/"));
    QCOMPARE(c.combo("cboAdressbuch")->currentText(), QStringLiteral("k"));
    QTest::keyClicks(c.field("txtKennwort"), QStringLiteral("pw"));
    // Called directly rather than through the button, so only the failure path is tested here.
    w.serverAccount().connectServer(); // nothing listens on port 1
    QTRY_VERIFY_WITH_TIMEOUT(!w.serverAccount().isBusy(), 30000);
    QCOMPARE(c.dialogs->messages().size(), 1);
    QCOMPARE(c.dialogs->messages().first().text, QStringLiteral("Der Server ist nicht erreichbar."));
    // Closing saves the settings. After the failed search they still hold the book and calendar
    // loaded at the start.
    QVERIFY(w.close());
    QCOMPARE(LoadAccount(),
             account("http://127.0.0.1:1/", "anna", "http://127.0.0.1:1/anna/k/", "http://127.0.0.1:1/anna/t/"));
}

void TestCentreServer::busyAndStop()
{
    Setup s;
    s.type("https://dav.example.org/", "anna", "pw");
    // Counts the changed signal, which the window uses to update its controls.
    QSignalSpy changed(s.setup.get(), &ServerAccountSetup::changed);
    s.setup->connectServer();
    QVERIFY(s.setup->isBusy());
    // Only "at least once" is checked, since the number of changed signals is not fixed.
    QVERIFY(changed.size() >= 1);
    // A second click while it runs starts nothing.
    s.setup->connectServer();
    QCOMPARE(s.probe->requests.size(), 1);
    // stop() reaches the probe, whose Stopped answer ends the busy state synchronously and sets
    // the status text without a box.
    s.setup->stop();
    QCOMPARE(s.probe->stops, 1);
    QVERIFY(!s.setup->isBusy());
    QCOMPARE(s.display.events.last(), QStringLiteral("status: Verbindung abgebrochen."));
    QCOMPARE(s.dialogs->messages().size(), 0); // the user's own stop needs no box
    // Nothing runs: nothing to stop.
    s.setup->stop();
    // Stopping while idle doesn't call the probe again, so the count stays at 1.
    QCOMPARE(s.probe->stops, 1);
}

void TestCentreServer::failureShowsItsText()
{
    Setup s;
    s.type("https://dav.example.org/", "anna", "falsch");
    s.setup->connectServer();
    Error e;
    e.kind = ErrorKind::Unauthorized;
    e.httpStatus = 401;
    e.url = QUrl("https://dav.example.org/.well-known/carddav");
    // A 401 on the discovery URL is answered as Unauthorized. The box must show ErrorText's
    // wording and never the typed password.
    s.probe->answer(e);
    QVERIFY(!s.setup->isBusy());
    QCOMPARE(s.dialogs->messages().size(), 1);
    const DialogRecord box = s.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Verbindung zum Server fehlgeschlagen"));
    QCOMPARE(box.text, ErrorText(e));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY(!box.text.contains(QLatin1String("falsch")));
    // A failed search is not retried on its own.
    QCOMPARE(s.probe->requests.size(), 1);
}

void TestCentreServer::untrustedCertificate_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(MsgResult::No);
    QTest::newRow("yes") << int(MsgResult::Yes);
}

// Shown with its fingerprint, No by default; Yes remembers it for this server and asks the
// server again with it.
void TestCentreServer::untrustedCertificate()
{
    QFETCH(int, answer);
    const bool yes = MsgResult(answer) == MsgResult::Yes;
    Setup s;
    s.type("https://dav.example.org:8443/dav/", "anna", "pw");
    s.setup->connectServer();
    Error e;
    e.kind = ErrorKind::UntrustedCert;
    e.url = QUrl("https://dav.example.org:8443/.well-known/carddav");
    // The error carries the fingerprint in lower case. The box and the accepted setting show the
    // upper-case kPrint, as compared below.
    e.fingerprint = kPrint.toLower();
    // Queued before the probe answers, because the question is asked inside the answer's callback.
    s.dialogs->answer(MsgResult(answer));
    s.probe->answer(e);
    QCOMPARE(s.dialogs->messages().size(), 1);
    const DialogRecord box = s.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Zertifikat des Servers"));
    // The server is named by the host and port of the error's URL, not by the typed address with
    // its path.
    QCOMPARE(box.text, QStringLiteral("Der Server dav.example.org:8443 weist sich mit einem Zertifikat aus, dem dieses "
                                      "System nicht vertraut.\n\nSHA-256-Fingerabdruck des Zertifikats:\n%1\n\n"
                                      "Vertrauen Sie ihm nur, wenn der Betreiber des Servers Ihnen denselben "
                                      "Fingerabdruck genannt hat.\nDiesem Zertifikat für diesen Server vertrauen ?")
                           .arg(kPrint));
    QCOMPARE(box.icon, MsgIcon::Question);
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    QCOMPARE(box.defaultButton, MsgResult::No);
    // Stored only on Yes, and looked up by scheme, host and port alone. The typed path plays no
    // part.
    QCOMPARE(AcceptedFingerprint(QUrl("https://dav.example.org:8443/")), yes ? kPrint : QString());
    // Asked again only after the answer has gone back to the event loop.
    QCOMPARE(s.probe->requests.size(), 1);
    QTRY_COMPARE(s.probe->requests.size(), yes ? 2 : 1);
    // A short wait after the retry to confirm that no further request follows.
    QTest::qWait(20);
    QCOMPARE(s.probe->requests.size(), yes ? 2 : 1);
    // After Yes the repeat is pending in the probe, so the setup is busy again. After No it is
    // idle.
    QCOMPARE(s.setup->isBusy(), yes);
    if (!yes)
        return;
    // The repeat carries the accepted fingerprint so the probe can accept that certificate.
    QCOMPARE(s.probe->requests.last().fingerprint, kPrint);
    s.probe->answer({}, found());
    QCOMPARE(s.setup->addressBooks().size(), 2);

    // The next search of this server, also of another user, takes it from the settings.
    Setup again;
    again.type("https://dav.example.org:8443/", "bert", "pw2");
    again.setup->connectServer();
    QCOMPARE(again.probe->requests.first().fingerprint, kPrint);
    // Another port of the same host has none.
    Setup other;
    other.type("https://dav.example.org/", "anna", "pw");
    other.setup->connectServer();
    QCOMPARE(other.probe->requests.first().fingerprint, QString());
}

// A certificate without a fingerprint to show cannot be accepted: the failure's own text.
void TestCentreServer::certificateOfAnotherServer()
{
    // With no fingerprint in the error there is nothing to show or remember, so the plain failure
    // box with only Ok appears.
    Setup s;
    s.type("https://dav.example.org/", "anna", "pw");
    s.setup->connectServer();
    Error e;
    e.kind = ErrorKind::UntrustedCert;
    e.url = QUrl("https://dav.example.org/");
    s.probe->answer(e);
    QCOMPARE(s.dialogs->messages().size(), 1);
    QCOMPARE(s.dialogs->messages().first().title,
             QStringLiteral("QAV20-Zentrale: Verbindung zum Server fehlgeschlagen"));
    QCOMPARE(s.dialogs->messages().first().text, ErrorText(e));
    QCOMPARE(s.dialogs->messages().first().buttons, MsgButtons::Ok);
}

void TestCentreServer::redirectElsewhere_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(MsgResult::No);
    QTest::newRow("yes") << int(MsgResult::Yes);
}

// A redirect to another port of the same host is not asked about: the password would not go
// there, so "Ja" could only end in "not accepted"; the box says to enter the address.
void TestCentreServer::redirectToAnotherPort()
{
    // The typed address has no port, so the box names the server with the default https port 443.
    Setup s;
    s.type("https://example.org/", "anna", "pw");
    s.setup->connectServer();
    Error e;
    e.kind = ErrorKind::RedirectElsewhere;
    e.httpStatus = 301;
    e.url = QUrl("https://example.org:8443/dav/");
    // The target differs only in port. The box has only Ok, and no repeat is started.
    s.probe->answer(e);
    QCOMPARE(s.dialogs->messages().size(), 1);
    const DialogRecord box = s.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Weiterleitung"));
    QCOMPARE(box.text, QStringLiteral("Der Server example.org:443 leitet an eine andere Adresse weiter:\n"
                                      "https://example.org:8443/dav/\n\nDorthin wird das Kennwort nicht gesendet. "
                                      "Ist es die richtige Adresse, tragen Sie sie im Feld \"Adresse\" ein und "
                                      "verbinden Sie erneut."));
    QCOMPARE(box.buttons, MsgButtons::Ok);
    // The probe was asked once, and the setup is idle after the box.
    QCOMPARE(s.probe->requests.size(), 1); // not searched again
    QVERIFY(!s.setup->isBusy());
}

void TestCentreServer::redirectElsewhere()
{
    QFETCH(int, answer);
    const bool yes = MsgResult(answer) == MsgResult::Yes;
    Setup s;
    s.type("https://example.org/", "anna", "pw");
    s.setup->connectServer();
    Error e;
    e.kind = ErrorKind::RedirectElsewhere;
    e.httpStatus = 301;
    // A target on another host, the case where the user is asked whether to follow.
    e.url = QUrl("https://dav.example.net/remote.php/dav/");
    // Queued before the answer because the question is asked inside the probe's callback.
    s.dialogs->answer(MsgResult(answer));
    s.probe->answer(e);
    QCOMPARE(s.dialogs->messages().size(), 1);
    const DialogRecord box = s.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Weiterleitung"));
    QCOMPARE(box.text, QStringLiteral("Der Server example.org:443 leitet an eine andere Adresse weiter:\n"
                                      "https://dav.example.net/remote.php/dav/\n\nDieser Weiterleitung folgen ?"));
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    QCOMPARE(box.defaultButton, MsgResult::No);
    // The repeat after Yes is started asynchronously, so the count is waited for. After No it
    // stays at 1.
    QTRY_COMPARE(s.probe->requests.size(), yes ? 2 : 1);
    if (!yes)
        return;
    // The repeat allows exactly the one target the user agreed to.
    QCOMPARE(s.probe->requests.last().redirectsAllowed, QList<QUrl>{e.url});
    // The same redirect once more is a loop: its failure, no third search.
    s.probe->answer(e);
    QCOMPARE(s.dialogs->messages().size(), 2);
    QCOMPARE(s.dialogs->messages().last().title,
             QStringLiteral("QAV20-Zentrale: Verbindung zum Server fehlgeschlagen"));
    QCOMPARE(s.dialogs->messages().last().text, ErrorText(e));
    // A short wait to confirm that no third search is started.
    QTest::qWait(20);
    QCOMPARE(s.probe->requests.size(), 2);
    // Agreed for one search only: the next asks again.
    s.setup->connectServer();
    // A new search starts with no allowed redirects, so the same redirect would be asked about
    // again.
    QCOMPARE(s.probe->requests.last().redirectsAllowed, QList<QUrl>());
}

// The stored account's password shows in the field; an account without server or user
// asks the store nothing.
void TestCentreServer::passwordFromTheStore()
{
    // The store's key is the user, "@", and the server address. It is written with an empty
    // callback and without being logged in calls.
    Setup s;
    s.store.m_memory.write("anna@https://dav.example.org/", "Kw-1", {});
    // An account without server, then one without user: neither has a key, so the store is not
    // asked.
    s.setup->load(account("", "anna"));
    s.setup->load(account("https://dav.example.org/", ""));
    QCOMPARE(s.store.calls, QStringList());
    s.setup->load(account("https://dav.example.org/", "anna"));
    // A complete account reads its key exactly once, and the password field takes the answer.
    QCOMPARE(s.store.calls, QStringList{"read anna@https://dav.example.org/"});
    QCOMPARE(s.setup->password(), QStringLiteral("Kw-1"));
    // Nothing kept: an empty field.
    s.setup->load(account("https://dav.example.org/", "bert"));
    QCOMPARE(s.setup->password(), QString());
}

void TestCentreServer::passwordWrittenOnlyWhenChanged()
{
    Setup s;
    s.store.m_memory.write("anna@https://dav.example.org/", "Kw-1", {});
    s.setup->load(account("https://dav.example.org/", "anna"));
    // The read made by load() is cleared so only the save calls remain.
    s.store.calls.clear();
    s.setup->savePassword(); // unchanged
    QCOMPARE(s.store.calls, QStringList());
    s.setup->setPassword("Kw-2");
    // Two saves give one write. After the first, the new password counts as stored.
    s.setup->savePassword();
    s.setup->savePassword();
    QCOMPARE(s.store.calls, QStringList{"write anna@https://dav.example.org/ Kw-2"});
    // An emptied field removes it.
    s.setup->setPassword("");
    s.setup->savePassword();
    QCOMPARE(s.store.calls.last(), QStringLiteral("remove anna@https://dav.example.org/"));
    // Another user: the password under the new name, none left under the old.
    s.setup->setPassword("Kw-3");
    s.setup->savePassword();
    s.store.calls.clear();
    // Renaming the user writes under the new key first and removes the old key after. The order is
    // part of the expected list.
    s.setup->setUser("bert");
    s.setup->savePassword();
    QCOMPARE(s.store.calls,
             (QStringList{"write bert@https://dav.example.org/ Kw-3", "remove anna@https://dav.example.org/"}));
    // The memory store answers synchronously, so nothing is pending and waitForStore returns true
    // at once.
    QVERIFY(!s.setup->isStoring());
    QVERIFY(s.setup->waitForStore(10));
    // No account: nothing to keep it under.
    s.store.calls.clear();
    // Without a server there is no key, so the save asks the store nothing and shows no box.
    s.setup->setServerText("");
    s.setup->savePassword();
    QCOMPARE(s.store.calls, QStringList());
    QCOMPARE(s.dialogs->messages().size(), 0);
}

// Without a store: said once, in the centre's words; the password stays in the field.
void TestCentreServer::noStoreSaidOnce()
{
    Setup s;
    // Every store call now answers NoStore.
    s.store.answer = SecretResult::NoStore;
    s.setup->load(account("https://dav.example.org/", "anna"));
    // A failing read when the account loads shows no box but marks the store as missing.
    QCOMPARE(s.dialogs->messages().size(), 0); // reading at the start says nothing
    QVERIFY(s.setup->storeMissing());
    // With nothing typed there is nothing lost, so no box.
    s.setup->savePassword(); // nothing typed: nothing to say
    QCOMPARE(s.dialogs->messages().size(), 0);
    s.setup->setPassword("Kw-nur-im-Speicher");
    // Two saves with the store missing give one box, so the message comes once.
    s.setup->savePassword();
    s.setup->savePassword();
    QCOMPARE(s.dialogs->messages().size(), 1);
    const DialogRecord box = s.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Kennwort nicht gespeichert"));
    QCOMPARE(box.text, QStringLiteral("Kein Schlüsselbund der Arbeitsfläche hat geantwortet, das Kennwort wurde daher "
                                      "nicht gespeichert.\nEs gilt nur, solange die Zentrale geöffnet ist; der "
                                      "Sammler fragt danach, wenn er es braucht."));
    QCOMPARE(box.icon, MsgIcon::Exclamation);
    QVERIFY(!box.text.contains(QLatin1String("Kw-nur")));
    // The password stays in the setup and is still used for searching.
    QCOMPARE(s.setup->password(), QStringLiteral("Kw-nur-im-Speicher"));
    // The search uses it all the same.
    s.setup->connectServer();
    QCOMPARE(s.probe->requests.first().password, QStringLiteral("Kw-nur-im-Speicher"));
}

void TestCentreServer::tabAsDesigned()
{
    Centre c;
    frmBrowser &w = c.start();
    // The tab widget has seven tabs, and the Server tab sits at the index frmBrowser::Server.
    QCOMPARE(w.tabs()->count(), 7);
    QCOMPARE(w.tabs()->tabText(frmBrowser::Server), QStringLiteral("Server"));
    QCOMPARE(w.tabs()->currentIndex(), int(frmBrowser::Server));
    QCOMPARE(c.field("txtKennwort")->echoMode(), QLineEdit::Password);
    QCOMPARE(c.button("cmdVerbinden")->text(), QStringLiteral("&Verbinden"));
    QCOMPARE(c.button("cmdAbbrechen")->text(), QStringLiteral("Abbre&chen"));
    QCOMPARE(c.get<QGroupBox>("frmeZugang")->title(), QStringLiteral("Zugang"));
    QCOMPARE(c.get<QGroupBox>("frmeAuswahl")->title(), QStringLiteral("Auswahl"));
    // Nothing runs: no stop, no bar; nothing found: the boxes are empty and off.
    QVERIFY(c.button("cmdVerbinden")->isEnabled());
    QVERIFY(!c.button("cmdAbbrechen")->isEnabled());
    QVERIFY(c.get<QProgressBar>("prgServer")->isHidden());
    QVERIFY(!c.combo("cboAdressbuch")->isEnabled());
    QCOMPARE(c.combo("cboAdressbuch")->count(), 0);
    // The window keeps its designed size with the tab.
    QCOMPARE(w.minimumSize(), w.maximumSize());

    // Verbinden with empty fields: the box, through the dialogs.
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    QCOMPARE(c.dialogs->messages().size(), 1);
    QCOMPARE(c.dialogs->messages().first().text, QStringLiteral("Bitte geben Sie die Adresse des Servers ein."));
}

// The Alt letters of the page and of the buttons below the tabs are all different, and each
// reaches its control.
void TestCentreServer::altLettersOnThePage()
{
    // The saved account gives both boxes an entry. The boxes are enabled only with entries, and
    // disabled ones can't take the focus by their Alt letters.
    QVERIFY(SaveAccount(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/k/",
                                "https://dav.example.org/anna/t/")));
    Centre c;
    frmBrowser &w = c.start();
    QHash<QChar, QStringList> letters;
    // Only visible widgets count, so controls on the other tabs are left out.
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            text = box->title();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        // Only the first "&" is looked at, and "&&" is skipped because it stands for a literal
        // ampersand.
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // Lowercased, so the same letter in upper and lower case counts as a clash.
        if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) != QLatin1Char('&'))
            letters[text.at(amp + 1).toLower()] << text;
    }
    for (auto it = letters.cbegin(); it != letters.cend(); ++it)
        QVERIFY2(it.value().size() == 1, qPrintable(it.value().join(QLatin1Char(','))));
    // Nine distinct letters: seven on the Server page and two on the buttons below the tabs.
    QCOMPARE(letters.size(), 9); // the seven of the page and "&Ausgabe", "Sammlun&g"

    // The list ends with the address field again, to check that focus moves back from a box to a
    // field.
    const QList<std::pair<Qt::Key, const char *>> keys = {{Qt::Key_D, "txtAdresse"},  {Qt::Key_U, "txtBenutzer"},
                                                          {Qt::Key_O, "txtKennwort"}, {Qt::Key_B, "cboAdressbuch"},
                                                          {Qt::Key_L, "cboKalender"}, {Qt::Key_D, "txtAdresse"}};
    for (const auto &[key, name] : keys) {
        QTest::keyClick(&w, key, Qt::AltModifier);
        // Waited for, since the focus change may arrive through queued events.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
    // Alt+V runs the search: its fields are checked first (no password yet).
    QTest::keyClick(&w, Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(c.dialogs->messages().size(), 1);
    QCOMPARE(c.dialogs->messages().first().text, QStringLiteral("Bitte geben Sie Ihr Kennwort ein."));
}

void TestCentreServer::accessibleNames()
{
    Centre c;
    c.start();
    const QList<std::pair<const char *, const char *>> names = {
        {"txtAdresse", "Adresse"},     {"txtBenutzer", "Benutzername"},
        {"txtKennwort", "Kennwort"},   {"cmdVerbinden", "Verbinden"},
        {"cmdAbbrechen", "Abbrechen"}, {"cboAdressbuch", "Adressbuch"},
        {"cboKalender", "Kalender"},   {"prgServer", "Verbindung zum Server läuft"},
    };
    for (const auto &[control, name] : names)
        QVERIFY2(nameOf(c.get<QWidget>(control)) == QString::fromUtf8(name), control);
}

void TestCentreServer::infoLine()
{
    // An account with its choices: the boxes take the mouse and the focus.
    QVERIFY(SaveAccount(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/k/",
                                "https://dav.example.org/anna/t/")));
    Centre c;
    frmBrowser &w = c.start();
    const QList<std::pair<const char *, const char *>> texts = {
        {"txtAdresse", " Adresse des Servers, z.B. https://dav.example.org/ oder http://localhost:5232/"},
        {"txtBenutzer", " Ihr Benutzername auf dem Server"},
        {"txtKennwort", " Ihr Kennwort; es liegt im Schlüsselbund der Arbeitsfläche, nie in einer Datei"},
        {"cmdVerbinden", " Verbindet mit dem Server und sucht Adressbücher und Kalender"},
        {"cboAdressbuch", " Aus diesem Adressbuch holt der Sammler die Geburtstage"},
        {"cboKalender", " In diesen Kalender schreibt der Sammler die Erinnerungen"},
    };
    for (const auto &[control, text] : texts) {
        QWidget *widget = c.get<QWidget>(control);
        // Cleared before each check, so a text left from the previous control cannot pass.
        w.setInfoText(QString());
        // Hovering over the centre, then processing events, delivers the enter event that sets the
        // info line.
        QTest::mouseMove(widget, widget->rect().center());
        QCoreApplication::processEvents();
        QVERIFY2(w.infoText() == QString::fromUtf8(text), control);
        // The keyboard shows the same text.
        w.setInfoText(QString());
        // Focus by Tab sets the same text, without any mouse movement.
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY2(w.infoText() == QString::fromUtf8(text), control);
    }
    // The labels say what their fields say.
    for (QLabel *label : w.tabs()->widget(frmBrowser::Server)->findChildren<QLabel *>()) {
        if (!label->buddy())
            continue;
        w.setInfoText(QString());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(label, &enter);
        QVERIFY2(!w.infoText().isEmpty(), qPrintable(label->text()));
    }
}

// Tab goes round the page: the fields, the command, the boxes, then the buttons below.
void TestCentreServer::focusChain()
{
    QVERIFY(SaveAccount(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/k/",
                                "https://dav.example.org/anna/t/")));
    Centre c;
    frmBrowser &w = c.start();
    // The walk starts on the tab bar and ends when Tab brings the focus back to it.
    w.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    QStringList chain;
    // At most 20 presses, so a chain that never returns to the tab bar ends and fails the
    // comparison instead of looping.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain << QApplication::focusWidget()->objectName();
        if (QApplication::focusWidget() == w.tabs()->tabBar())
            break;
    }
    // The page's fields, the button, the two boxes, then the two buttons below the tabs and the
    // tab bar.
    QCOMPARE(chain, (QStringList{"txtAdresse", "txtBenutzer", "txtKennwort", "cmdVerbinden", "cboAdressbuch",
                                 "cboKalender", "SSCommand4", "cmdSammlung", "qt_tabwidget_tabbar"}));
    // And back.
    QStringList back;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back << QApplication::focusWidget()->objectName();
        if (QApplication::focusWidget() == w.tabs()->tabBar())
            break;
    }
    QCOMPARE(back, (QStringList{"cmdSammlung", "SSCommand4", "cboKalender", "cboAdressbuch", "cmdVerbinden",
                                "txtKennwort", "txtBenutzer", "txtAdresse", "qt_tabwidget_tabbar"}));
}

// What the tab shows is saved with the centre's other settings, in one write, and without
// the password; the password goes to the store.
void TestCentreServer::accountSavedWithTheSettings()
{
    QVERIFY(SaveAccount(account("https://dav.example.org/", "anna", "https://dav.example.org/anna/k/",
                                "https://dav.example.org/anna/t/")));
    Centre c;
    frmBrowser &w = c.start();
    QCOMPARE(c.field("txtAdresse")->text(), QStringLiteral("https://dav.example.org/"));
    QCOMPARE(c.field("txtBenutzer")->text(), QStringLiteral("anna"));
    QCOMPARE(c.combo("cboAdressbuch")->currentText(), QStringLiteral("k"));
    // The box shows the last part of the path; the tool tip holds the full URL, on the box and on
    // its item.
    QCOMPARE(c.combo("cboAdressbuch")->toolTip(), QStringLiteral("https://dav.example.org/anna/k/"));
    QCOMPARE(c.combo("cboAdressbuch")->itemData(0, Qt::ToolTipRole).toString(),
             QStringLiteral("https://dav.example.org/anna/k/"));
    QCOMPARE(c.combo("cboKalender")->currentText(), QStringLiteral("t"));
    // Typed into the password field so that closing has a changed password to save.
    QTest::keyClicks(c.field("txtKennwort"), QStringLiteral("Kw-Fenster-9"));
    // Closing saves the settings and the password.
    QVERIFY(w.close());
    QCOMPARE(LoadAccount(), account("https://dav.example.org/", "anna", "https://dav.example.org/anna/k/",
                                    "https://dav.example.org/anna/t/"));
    // The settings file is read raw. It must contain the Browser section and never the password
    // text.
    QFile file(SettingsStore::instance().filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains("Kw-Fenster-9"));
    QVERIFY(bytes.contains("[Browser]"));
    QString stored;
    // The memory store answers synchronously, so the password is set when read() returns.
    c.store.read(QStringLiteral("anna@https://dav.example.org/"), [&](SecretResult, const QString &p) { stored = p; });
    QCOMPARE(stored, QStringLiteral("Kw-Fenster-9"));

    // Edited and read back with " Lesen  der Einstellungen ": the stored account again.
    Centre again;
    // A new window has its own empty memory store, so the password is written into it after start.
    frmBrowser &w2 = again.start();
    again.store.write(QStringLiteral("anna@https://dav.example.org/"), QStringLiteral("Kw-Fenster-9"), {});
    // One more letter in the user field is another account, so its lists are dropped.
    QTest::keyClicks(again.field("txtBenutzer"), QStringLiteral("x"));
    QVERIFY(again.combo("cboAdressbuch")->count() == 0); // another account's lists are gone
    // Reading the settings again restores the stored user, the choice and the password from the
    // store.
    w2.loadSettings();
    QCOMPARE(again.field("txtBenutzer")->text(), QStringLiteral("anna"));
    QCOMPARE(again.field("txtKennwort")->text(), QStringLiteral("Kw-Fenster-9"));
    QCOMPARE(again.combo("cboAdressbuch")->count(), 1);
}

namespace {

// Answers every request with the same bytes and keeps the request heads: a redirect, or
// the end of one.
class FixedAnswerServer final : public QTcpServer {
public:
    // Port 0 lets the system choose a free port, which serverPort() then gives.
    FixedAnswerServer(const QHostAddress &address, QByteArray answer) : m_answer(std::move(answer))
    {
        listen(address, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // All pending connections are taken in one go, since several may have queued before
            // the signal was handled.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes are gathered per socket until the blank line that ends the request
                    // head. A body is never read.
                    m_seen[socket] += socket->readAll();
                    if (!m_seen[socket].contains("\r\n\r\n"))
                        return;
                    // The head is kept without its closing blank line, one entry per request.
                    heads << m_seen[socket].left(m_seen[socket].indexOf("\r\n\r\n"));
                    m_seen[socket].clear();
                    // The fixed answer goes out and the connection closes, matching its
                    // "Connection: close".
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // One entry per request head received, so a test can tell whether a search reached this
    // server.
    QList<QByteArray> heads;

private:
    QByteArray m_answer;
    QHash<QTcpSocket *, QByteArray> m_seen;
};

// The two server kinds that the real-server tests run against.
void servers()
{
    QTest::addColumn<RealServer::Kind>("kind");
    QTest::newRow("Radicale") << RealServer::Kind::Radicale;
    QTest::newRow("Xandikos") << RealServer::Kind::Xandikos;
}

// The account typed into the tab as a user types it, and "Verbinden" pressed.
void typeAccount(Centre &c, const QString &server, const QString &user, const QString &password)
{
    // Each field is selected, cleared with Delete and typed into, as a user would. Typing the user
    // and password after the address keeps the account changes in that order.
    for (const auto &[name, text] :
         {std::pair{"txtAdresse", server}, std::pair{"txtBenutzer", user}, std::pair{"txtKennwort", password}}) {
        QLineEdit *field = c.field(name);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
}

// Matches by the full URL kept as tool tip data, not by the shown name. Returns -1 when absent.
int indexOfUrl(QComboBox *combo, const QUrl &url)
{
    for (int i = 0; i < combo->count(); ++i)
        if (QUrl(combo->itemData(i, Qt::ToolTipRole).toString()) == url)
            return i;
    return -1;
}

} // namespace

void TestCentreServer::realServersListed_data()
{
    servers();
}

// The boxes list the address book and the calendar the server has, by their names, with
// their addresses as tool tips; closing saves the choice.
void TestCentreServer::realServersListed()
{
    QFETCH(RealServer::Kind, kind);
    RealServer server(kind);
    // start() returns an error text, and an empty text on success.
    const QString failure = server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Centre c;
    frmBrowser &w = c.start();
    typeAccount(c, server.url().toString(), server.user(), server.password());
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    // Real servers get up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!w.serverAccount().isBusy(), 30000);
    QCOMPARE(c.dialogs->messages().size(), 0);
    QComboBox *books = c.combo("cboAdressbuch");
    QComboBox *calendars = c.combo("cboKalender");
    QVERIFY(books->isEnabled());
    QVERIFY(calendars->isEnabled());
    const int book = indexOfUrl(books, server.addressBookUrl());
    const int calendar = indexOfUrl(calendars, server.calendarUrl());
    QVERIFY2(book >= 0, qPrintable(server.addressBookUrl().toString()));
    QVERIFY2(calendar >= 0, qPrintable(server.calendarUrl().toString()));
    QVERIFY(!books->itemText(book).isEmpty());
    // Only this kind is checked for its exact collection names. For the other, a non-empty name is
    // enough.
    if (kind == RealServer::Kind::Radicale) {
        QCOMPARE(books->itemText(book), QStringLiteral("Kontakte"));
        QCOMPARE(calendars->itemText(calendar), QStringLiteral("Geburtstage"));
    }
    QVERIFY(w.statusText().startsWith(QLatin1String(" Gefunden: ")));
    // Chosen with the keyboard where the server has more than one.
    books->setFocus(Qt::TabFocusReason);
    // Arrow keys step the box one entry at a time toward the wanted index, as a keyboard user
    // would choose.
    while (books->currentIndex() != book)
        QTest::keyClick(books, books->currentIndex() < book ? Qt::Key_Down : Qt::Key_Up);
    calendars->setFocus(Qt::TabFocusReason);
    while (calendars->currentIndex() != calendar)
        QTest::keyClick(calendars, calendars->currentIndex() < calendar ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(books->toolTip(), server.addressBookUrl().toString());
    // Closing saves the chosen book and calendar with the account.
    QVERIFY(w.close());
    const DavAccount saved = LoadAccount();
    QCOMPARE(saved.server, server.url());
    QCOMPARE(saved.user, server.user());
    QCOMPARE(saved.addressBook, server.addressBookUrl());
    QCOMPARE(saved.calendar, server.calendarUrl());
}

void TestCentreServer::wrongPassword_data()
{
    servers();
}

void TestCentreServer::wrongPassword()
{
    QFETCH(RealServer::Kind, kind);
    RealServer server(kind);
    const QString failure = server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Centre c;
    frmBrowser &w = c.start();
    // A prefix makes the password wrong while keeping the correct user name.
    typeAccount(c, server.url().toString(), server.user(), QStringLiteral("falsch-") + server.password());
    // Return in the password field starts the search like the button.
    QTest::keyClick(c.field("txtKennwort"), Qt::Key_Return); // Enter in a field searches too
    QTRY_VERIFY_WITH_TIMEOUT(!c.dialogs->messages().isEmpty(), 30000);
    QVERIFY(!w.serverAccount().isBusy());
    QCOMPARE(c.dialogs->messages().size(), 1);
    const DialogRecord box = c.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Verbindung zum Server fehlgeschlagen"));
    QCOMPARE(box.text, QStringLiteral("Der Server hat den Benutzernamen oder das Kennwort nicht angenommen."));
    QCOMPARE(box.icon, MsgIcon::Critical);
    // After a failed search both lists stay empty and Verbinden is usable again.
    QCOMPARE(c.combo("cboAdressbuch")->count(), 0);
    QVERIFY(c.button("cmdVerbinden")->isEnabled());
}

// A server that takes the connection and never answers: the window shows that it waits and
// stays usable, "Abbrechen" ends the wait (by the keyboard alone), and a time-out ends it too.
void TestCentreServer::hostileAnswersSaid_data()
{
    // Each row is a path on the hostile server and the box text its answer must lead to.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("nested 50 000 deep") << "/deep/50000/"
                                        << "Die Antwort des Servers ist nicht lesbar.";
    QTest::newRow("redirect loop") << "/loop/"
                                   << "Der Server leitet die Anfrage im Kreis weiter und antwortet nie "
                                      "(Weiterleitungsschleife).";
    QTest::newRow("cut off") << "/cut/"
                             << "Die Antwort des Servers brach mittendrin ab. Versuchen Sie es später noch einmal.";
}

// "Verbinden" against the scripted hostile server: the box says what went wrong, and the
// window lives on, ready again.
void TestCentreServer::hostileAnswersSaid()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    RealServer hostile(RealServer::Kind::Hostile);
    const QString why = hostile.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    Centre c;
    frmBrowser &w = c.start();
    // The path is resolved against the server's address, so each row reaches a different hostile
    // answer.
    typeAccount(c, hostile.url().resolved(QUrl(path)).toString(), "anna", "pw");
    // Space on the focused button presses it from the keyboard.
    c.button("cmdVerbinden")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c.button("cmdVerbinden"), Qt::Key_Space);
    // Up to a minute, for deep nesting or a redirect loop.
    QTRY_VERIFY_WITH_TIMEOUT(!w.serverAccount().isBusy(), 60000);
    QCOMPARE(c.dialogs->messages().size(), 1);
    QCOMPARE(c.dialogs->messages().first().title,
             QStringLiteral("QAV20-Zentrale: Verbindung zum Server fehlgeschlagen"));
    QCOMPARE(c.dialogs->messages().first().text, text);
    QVERIFY(w.isVisible());
    QVERIFY(c.button("cmdVerbinden")->isEnabled());
}

void TestCentreServer::silentServer()
{
    QTcpServer silent;
    // Any free port on the loopback. Connections are accepted but never answered.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The sockets are kept so they stay open until qDeleteAll at the end.
    QList<QTcpSocket *> connections; // taken, never read
    connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            connections << s;
    });
    Centre c;
    frmBrowser &w = c.start();
    typeAccount(c, QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), "anna", "pw");
    c.button("cmdVerbinden")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c.button("cmdVerbinden"), Qt::Key_Space);
    // Busy right after the key press: the busy state starts within the press, not later.
    QVERIFY(w.serverAccount().isBusy());
    QVERIFY(w.isBusy());
    QCOMPARE(w.statusText(), QStringLiteral(" Verbinde mit dem Server .."));
    QVERIFY(!c.button("cmdVerbinden")->isEnabled());
    QVERIFY(c.button("cmdAbbrechen")->isEnabled());
    QVERIFY(c.get<QProgressBar>("prgServer")->isVisible());
    QVERIFY(c.field("txtAdresse")->isReadOnly());
    QVERIFY(!c.combo("cboAdressbuch")->isEnabled());
    // While busy, the keyboard moves to Abbrechen so it can be stopped at once.
    QCOMPARE(QApplication::focusWidget(), c.button("cmdAbbrechen"));
    // Waits until the server has really taken the connection, so the stop interrupts a live
    // connection.
    QTRY_VERIFY_WITH_TIMEOUT(!connections.isEmpty(), 10000);
    // Escape on the page stops it as well; Enter in a field starts it again, and the
    // keyboard is on "Abbrechen" then.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!w.serverAccount().isBusy());
    // After the stop the focus goes back to Verbinden.
    QCOMPARE(QApplication::focusWidget(), c.button("cmdVerbinden"));
    QTest::keyClick(c.field("txtKennwort"), Qt::Key_Return);
    QVERIFY(w.serverAccount().isBusy());
    QCOMPARE(QApplication::focusWidget(), c.button("cmdAbbrechen"));

    // The window goes on: another tab, typing there.
    w.tabs()->setCurrentIndex(frmBrowser::Ablauf);
    QLineEdit *days = c.field("txtBasis");
    days->setFocus(Qt::TabFocusReason);
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("12"));
    QCOMPARE(days->text(), QStringLiteral("12"));
    QTest::qWait(500);
    QVERIFY(w.serverAccount().isBusy());
    w.tabs()->setCurrentIndex(frmBrowser::Server);
    c.button("cmdAbbrechen")->setFocus(Qt::TabFocusReason);
    // Stopped from the keyboard on the Server page. All controls go back to their idle state and
    // no box appears.
    QTest::keyClick(c.button("cmdAbbrechen"), Qt::Key_Space);
    QTRY_VERIFY(!w.serverAccount().isBusy());
    QVERIFY(!w.isBusy());
    QCOMPARE(w.statusText(), QStringLiteral(" Verbindung abgebrochen."));
    QVERIFY(c.button("cmdVerbinden")->isEnabled());
    QVERIFY(!c.button("cmdAbbrechen")->isEnabled());
    QVERIFY(c.get<QProgressBar>("prgServer")->isHidden());
    QVERIFY(!c.field("txtAdresse")->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), c.button("cmdVerbinden"));
    QCOMPARE(c.dialogs->messages().size(), 0);

    // Left alone, the search gives up after its time-out, with a box.
    w.serverAccount().setTimeout(1500);
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    QVERIFY(w.serverAccount().isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!w.serverAccount().isBusy(), 20000);
    QCOMPARE(c.dialogs->messages().size(), 1);
    QCOMPARE(c.dialogs->messages().first().text, QStringLiteral("Der Server hat nicht rechtzeitig geantwortet."));
    // The kept connections are deleted here.
    qDeleteAll(connections);
}

// Radicale with a certificate made for the test: asked with the certificate's fingerprint;
// No finds nothing and remembers nothing, Yes finds the lists and remembers it, so the next
// search asks no more.
void TestCentreServer::untrustedCertificateOfARealServer()
{
    // A server whose certificate this system does not trust, with its fingerprint known to the
    // test.
    RealServer server(RealServer::Kind::RadicaleTls);
    const QString failure = server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(!server.certificateFingerprint().isEmpty());
    Centre c;
    frmBrowser &w = c.start();
    typeAccount(c, server.url().toString(), server.user(), server.password());
    // No is queued before the click, because the question comes up during the search.
    c.dialogs->answer(MsgResult::No);
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!c.dialogs->messages().isEmpty(), 30000);
    QTRY_VERIFY(!w.serverAccount().isBusy());
    const DialogRecord box = c.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("QAV20-Zentrale: Zertifikat des Servers"));
    QVERIFY(box.text.contains(server.certificateFingerprint()));
    // The box names the loopback host with the server's port.
    QVERIFY(box.text.contains(QStringLiteral("127.0.0.1:%1").arg(server.url().port())));
    QCOMPARE(box.defaultButton, MsgResult::No);
    // A short wait to confirm that No starts no repeat and no second box.
    QTest::qWait(100);
    QCOMPARE(c.dialogs->messages().size(), 1);
    QCOMPARE(c.combo("cboAdressbuch")->count(), 0);
    // After No no fingerprint is remembered for this server.
    QCOMPARE(AcceptedFingerprint(server.url()), QString());

    // Yes, queued for the second search's question, remembers the fingerprint and repeats the
    // search with it.
    c.dialogs->answer(MsgResult::Yes);
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.combo("cboAdressbuch")->count() > 0, 30000);
    QTRY_VERIFY(!w.serverAccount().isBusy());
    // Two boxes in all: the question after No and the question after Yes.
    QCOMPARE(c.dialogs->messages().size(), 2);
    QCOMPARE(AcceptedFingerprint(server.url()), server.certificateFingerprint());
    QVERIFY(indexOfUrl(c.combo("cboAdressbuch"), server.addressBookUrl()) >= 0);

    // A third search asks nothing, because the remembered fingerprint is sent with the request.
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.serverAccount().isBusy(), 30000);
    QCOMPARE(c.dialogs->messages().size(), 2);
    QVERIFY(indexOfUrl(c.combo("cboKalender"), server.calendarUrl()) >= 0);
}

// A server that sends the search to another host: asked, followed after Yes, and asked again
// in the next search (an agreement holds for one search).
void TestCentreServer::redirectAskedInEachSearch()
{
    // 127.0.0.2 is the loopback too, but another host than the account's.
    FixedAnswerServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")),
                                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Answers every request with 404, so following the redirect ends in a failure box.
    QVERIFY(elsewhere.isListening());
    // The target lies on another loopback host, with this server's port.
    const QUrl target(QStringLiteral("http://127.0.0.2:%1/dav/").arg(elsewhere.serverPort()));
    // Answers every request with a permanent redirect to the target.
    FixedAnswerServer redirecting(QHostAddress::LocalHost,
                                  "HTTP/1.1 301 Moved Permanently\r\nLocation: " + target.toEncoded() +
                                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QVERIFY(redirecting.isListening());
    Centre c;
    frmBrowser &w = c.start();
    typeAccount(c, QStringLiteral("http://127.0.0.1:%1/").arg(redirecting.serverPort()), "anna", "pw");
    // Yes is queued before the click, because the question comes up inside the search.
    c.dialogs->answer(MsgResult::Yes);
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    // Two boxes: the redirect question and the failure after the 404.
    QTRY_VERIFY_WITH_TIMEOUT(c.dialogs->messages().size() >= 2, 30000);
    QTRY_VERIFY(!w.serverAccount().isBusy());
    const DialogRecord question = c.dialogs->messages().first();
    QCOMPARE(question.title, QStringLiteral("QAV20-Zentrale: Weiterleitung"));
    QVERIFY(question.text.contains(target.toString()));
    QCOMPARE(question.defaultButton, MsgResult::No);
    // The other server received at least one request, so the redirect was followed.
    QVERIFY(!elsewhere.heads.isEmpty()); // followed
    QCOMPARE(c.dialogs->messages().at(1).title, QStringLiteral("QAV20-Zentrale: Verbindung zum Server fehlgeschlagen"));

    // The number of requests the other server has had so far, to compare after the next search.
    const qsizetype followed = elsewhere.heads.size();
    // No this time: the same question is asked again in the new search, and nothing reaches the
    // other server.
    c.dialogs->answer(MsgResult::No);
    QTest::mouseClick(c.button("cmdVerbinden"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.dialogs->messages().size() >= 3, 30000);
    QTRY_VERIFY(!w.serverAccount().isBusy());
    QCOMPARE(c.dialogs->messages().at(2).title, QStringLiteral("QAV20-Zentrale: Weiterleitung"));
    // A short wait to confirm that no further box follows.
    QTest::qWait(100);
    QCOMPARE(c.dialogs->messages().size(), 3);
    QCOMPARE(elsewhere.heads.size(), followed);
}

QTEST_MAIN(TestCentreServer)
#include "test_centre_server.moc"
