/*
 * Keeps the edited state of a server account form (address text, user, password, found collection
 * lists and the choice in each) and emits changed() whenever what the form shows may differ. load
 * fills it from a stored account and asks the secret store for the kept password; connectServer
 * checks the entered address and starts a search through a ServerProbe, a DavProbe unless setProbe
 * replaced it, whose answer reaches finished. finished shows the found collections, or asks about
 * an untrusted certificate or a redirect and runs the search again, or reports the failure.
 * savePassword writes or removes the password asynchronously and counts the open answers, so
 * waitForStore can run a local event loop until they arrive. A load generation number and QPointer
 * guards keep answers that come late from changing the state.
 */
#include "serveraccount.h"

#include "centredisplay.h"
#include "core/settings.h"
#include "dav/multistatus.h"
#include "widgets/dialogs.h"

#include <QHostAddress>
#include <QTimer>

#include <utility>

namespace qav {

using dav::Collection;
using dav::CollectionKind;
using dav::ErrorKind;
using dav::SecretResult;

namespace {

// Two addresses name the same collection when they differ only in a trailing slash or in "." and
// ".." path segments: "/cal/home/" and "/cal/./home" match.
bool sameCollection(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments) ==
           b.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
}

// Scheme and host compare without case, the port exactly, so an address without a port (-1) does
// not match the same server written with 443.
bool sameServer(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

// A stored choice before the server was asked: its name is the last part of its path.
QList<Collection> storedChoice(const QUrl &url, CollectionKind kind)
{
    // No stored address gives an empty list, which load turns into a choice index of -1.
    if (url.isEmpty())
        return {};
    Collection c;
    c.url = url;
    c.kind = kind;
    c.displayName = url.adjusted(QUrl::StripTrailingSlash).fileName();
    if (c.displayName.isEmpty())
        c.displayName = url.toString();
    return {c};
}

// The first index whose address matches by sameCollection, -1 if none does.
int indexOf(const QList<Collection> &list, const QUrl &url)
{
    for (int i = 0; i < list.size(); ++i)
        if (sameCollection(list.at(i).url, url))
            return i;
    return -1;
}

// Only the name "localhost" or a literal loopback address counts; any other host name is not
// resolved here, so a name that points to the loopback counts as remote.
bool isLocalHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// "host:port" as a box names a server.
QString serverName(const QUrl &url)
{
    const int port = url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    const QString host = url.host().contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(url.host()) : url.host();
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// Only a count of exactly 1 takes the singular: 1 and 3 give " Gefunden: 1 Adressbuch und 3
// Kalender", 0 books give "0 Adressbücher".
QString countText(qsizetype books, qsizetype calendars)
{
    const QString b = books == 1 ? QStringLiteral("1 Adressbuch") : QStringLiteral("%1 Adressbücher").arg(books);
    return QStringLiteral(" Gefunden: %1 und %2 Kalender").arg(b).arg(calendars);
}

} // namespace

// ---- DavProbe ----------------------------------------------------------------------------

DavProbe::DavProbe() = default;

DavProbe::~DavProbe() = default;

void DavProbe::discover(const Request &request, Done done)
{
    // A client of its own for each search: a redirect agreed to holds for that search only.
    // (Never called from a client's own answer: a new search starts from the event loop.)
    m_client = std::make_unique<dav::DavClient>();
    // Assigning m_client above destroys the client of any earlier search before this one is set
    // up.
    m_client->setAccount(request.server, request.user, request.password);
    m_client->setAcceptedFingerprint(request.fingerprint);
    for (const QUrl &url : request.redirectsAllowed)
        m_client->allowRedirectTo(url);
    // A timeout of zero or less leaves the client's own default.
    if (request.timeoutMs > 0)
        m_client->setTimeout(request.timeoutMs);
    m_client->discover(std::move(done));
}

void DavProbe::stop()
{
    // Before the first search there is no client and nothing to stop.
    if (m_client)
        m_client->abort();
}

// ---- ServerAccountSetup -----------------------------------------------------------------

ServerAccountSetup::ServerAccountSetup(CentreDisplay &display, dav::SecretStore &store, QObject *parent)
    : QObject(parent), m_display(display), m_store(&store), m_probe(std::make_unique<DavProbe>())
{
}

ServerAccountSetup::~ServerAccountSetup()
{
    // The probe goes first: no answer of a search reaches a half-destroyed setup.
    m_probe.reset();
}

// A null probe makes run do nothing, so no search can start.
void ServerAccountSetup::setProbe(std::unique_ptr<ServerProbe> probe)
{
    m_probe = std::move(probe);
}

void ServerAccountSetup::load(const dav::DavAccount &account)
{
    m_serverText = account.server.toString();
    m_user = account.user;
    // The password field starts empty; the store's answer below may fill it later.
    m_password.clear();
    m_passwordEdited = false;
    m_books = storedChoice(account.addressBook, CollectionKind::AddressBook);
    m_calendars = storedChoice(account.calendar, CollectionKind::Calendar);
    m_bookIndex = m_books.isEmpty() ? -1 : 0;
    m_calendarIndex = m_calendars.isEmpty() ? -1 : 0;
    // The lists belong to the loaded server and user; accountEdited compares the fields' key
    // against this one to hide or restore them.
    m_listsKey = accountKey();
    m_keptBooks.clear();
    m_keptCalendars.clear();
    // The store answer below carries this number and is dropped once m_loadGeneration has moved
    // on.
    const quint64 generation = ++m_loadGeneration;
    m_storedKnown = false;
    m_storedName.clear();
    m_storedPassword.clear();
    Q_EMIT changed();
    // An incomplete account has no store name to ask for, so m_storedKnown stays false and
    // savePassword finds nothing known to be stored.
    if (!account.isComplete())
        return;
    // The password of the stored account, so the field shows that one is kept. An answer
    // that comes after the user typed one, or after the next load, changes nothing shown.
    const QString name = dav::SecretAccountName(account);
    m_store->read(name, [self = QPointer(this), generation, name](SecretResult result, const QString &password) {
        if (!self || generation != self->m_loadGeneration)
            return;
        // The flag follows every answer for the current load: NoStore sets it, any other answer
        // clears it.
        self->m_storeMissing = result == SecretResult::NoStore;
        // A locked keyring says nothing about what it holds.
        if (result == SecretResult::NoStore || result == SecretResult::Locked)
            return;
        self->m_storedKnown = true;
        self->m_storedName = name;
        // Any answer other than Ok records that the store holds no password for this name, which
        // lets savePassword skip removing one.
        self->m_storedPassword = result == SecretResult::Ok ? password : QString();
        if (!self->m_passwordEdited && result == SecretResult::Ok) {
            self->m_password = password;
            Q_EMIT self->changed();
        }
    });
}

// Builds the account from the fields: trimmed address and user, and for each list an index out of
// range leaves that collection address empty.
dav::DavAccount ServerAccountSetup::account() const
{
    dav::DavAccount a;
    const QString address = m_serverText.trimmed();
    // An empty address leaves the server URL empty rather than parsing an empty text.
    if (!address.isEmpty())
        a.server = QUrl(address);
    a.user = m_user.trimmed();
    if (m_bookIndex >= 0 && m_bookIndex < m_books.size())
        a.addressBook = m_books.at(m_bookIndex).url;
    if (m_calendarIndex >= 0 && m_calendarIndex < m_calendars.size())
        a.calendar = m_calendars.at(m_calendarIndex).url;
    return a;
}

void ServerAccountSetup::setServerText(const QString &text)
{
    // The same text returns early, so it neither emits changed() nor moves the lists.
    if (text == m_serverText)
        return;
    m_serverText = text;
    accountEdited();
    Q_EMIT changed();
}

void ServerAccountSetup::setUser(const QString &user)
{
    // The same text returns early, as in setServerText.
    if (user == m_user)
        return;
    m_user = user;
    accountEdited();
    Q_EMIT changed();
}

void ServerAccountSetup::setPassword(const QString &password)
{
    // The password is marked edited even when the text is unchanged, so a late store answer from
    // load no longer overwrites the field.
    m_password = password;
    m_passwordEdited = true;
    Q_EMIT changed();
}

QString ServerAccountSetup::accountKey() const
{
    const QString address = m_serverText.trimmed();
    // Two address texts that dav::collectionUrl maps to the same URL give the same key; the
    // newline keeps the address and the user apart.
    const QString server = address.isEmpty() ? QString() : dav::collectionUrl(QUrl(address)).toString();
    return server + u'\n' + m_user.trimmed();
}

// Hides the found lists while the fields name another account than the one they were found for,
// and brings them back with their choices when the fields return to it: lists found for user "a",
// typing "ab" hides them, deleting the "b" restores them.
void ServerAccountSetup::accountEdited()
{
    const bool shown = !m_books.isEmpty() || !m_calendars.isEmpty();
    if (accountKey() == m_listsKey) {
        // Shown lists already belong to this key, so nothing is restored over them.
        if (!shown) {
            m_books = std::exchange(m_keptBooks, {});
            m_calendars = std::exchange(m_keptCalendars, {});
            m_bookIndex = m_keptBookIndex;
            m_calendarIndex = m_keptCalendarIndex;
        }
        return;
    }
    // Lists that are already hidden stay in m_kept*, so passing through a second, different key
    // does not lose them.
    if (shown) {
        m_keptBooks = std::exchange(m_books, {});
        m_keptCalendars = std::exchange(m_calendars, {});
        m_keptBookIndex = std::exchange(m_bookIndex, -1);
        m_keptCalendarIndex = std::exchange(m_calendarIndex, -1);
    }
}

void ServerAccountSetup::chooseAddressBook(int index)
{
    // An index out of range, such as -1 from an empty box, clears the choice.
    m_bookIndex = index >= 0 && index < m_books.size() ? index : -1;
    Q_EMIT changed();
}

void ServerAccountSetup::chooseCalendar(int index)
{
    m_calendarIndex = index >= 0 && index < m_calendars.size() ? index : -1;
    Q_EMIT changed();
}

void ServerAccountSetup::connectServer()
{
    // A second press during a search does nothing.
    if (m_busy)
        return;
    QWidget *parent = m_display.dialogParent();
    const QString title = QString::fromUtf8(kServerTitle);
    const QString address = m_serverText.trimmed();
    // StrictMode turns an address that QUrl would otherwise tolerate into an invalid one, so it
    // fails the check below.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (address.isEmpty()) {
        dialogs().message(parent, title, QStringLiteral("Bitte geben Sie die Adresse des Servers ein."),
                          MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        dialogs().message(parent, title,
                          QStringLiteral("\"%1\" ist keine Adresse eines Servers.\n"
                                         "Sie beginnt mit https:// (oder http:// für einen Server auf diesem "
                                         "Rechner), zum Beispiel https://dav.example.org/")
                              .arg(address),
                          MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (!url.userInfo().isEmpty()) {
        // A password in the address would go into the settings file.
        dialogs().message(parent, title,
                          QStringLiteral("Die Adresse darf weder Benutzernamen noch Kennwort enthalten.\n"
                                         "Tragen Sie diese in die Felder \"Benutzername\" und \"Kennwort\" ein."),
                          MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (m_user.trimmed().isEmpty()) {
        dialogs().message(parent, title, QStringLiteral("Bitte geben Sie Ihren Benutzernamen ein."),
                          MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    // The password is not trimmed: blanks in it are part of it, and a password of blanks only
    // passes this check.
    if (m_password.isEmpty()) {
        dialogs().message(parent, title, QStringLiteral("Bitte geben Sie Ihr Kennwort ein."), MsgIcon::Exclamation,
                          MsgButtons::Ok);
        return;
    }
    // Plain http passes without a question only for this machine; for any other host the user must
    // answer Yes.
    if (scheme == QLatin1String("http") && !isLocalHost(url.host())) {
        const MsgResult answer = dialogs().message(
            parent, QString::fromUtf8(kPlainTitle),
            QStringLiteral("Die Adresse beginnt mit http://: Benutzername und Kennwort gingen unverschlüsselt über "
                           "das Netz.\nVerwenden Sie https://, wenn der Server es anbietet.\n\n"
                           "Trotzdem unverschlüsselt verbinden ?"),
            MsgIcon::Question, MsgButtons::YesNo, MsgResult::No);
        if (answer != MsgResult::Yes)
            return;
    }
    // Each connect starts from the fingerprint remembered for this address and with no agreed
    // redirects; askCertificate and askRedirect add to these for the repeated runs.
    m_server = url;
    m_fingerprint = dav::AcceptedFingerprint(url);
    m_redirects.clear();
    run();
}

void ServerAccountSetup::run()
{
    if (!m_probe)
        return;
    // The request is built from the fields at each run, so a run repeated after a question uses
    // what the fields hold then.
    ServerProbe::Request request;
    request.server = m_server;
    request.user = m_user.trimmed();
    request.password = m_password;
    request.fingerprint = m_fingerprint;
    request.redirectsAllowed = m_redirects;
    request.timeoutMs = m_timeoutMs;
    // m_busy is set before the search starts, so finished can tell the answer of a running search
    // from one that comes when none runs.
    m_busy = true;
    m_display.ShowBusy();
    m_display.setStatusText(QString::fromUtf8(kBusyText));
    Q_EMIT changed();
    // The QPointer drops an answer that arrives after this object is gone.
    m_probe->discover(request, [self = QPointer(this)](const dav::Error &error, const dav::Discovery &found) {
        if (self)
            self->finished(error, found);
    });
}

void ServerAccountSetup::stop()
{
    // stop leaves m_busy set; only finished clears it, when the search's answer comes back.
    if (m_busy && m_probe)
        m_probe->stop();
}

void ServerAccountSetup::finished(const dav::Error &error, const dav::Discovery &found)
{
    // An answer while no search runs is ignored.
    if (!m_busy)
        return;
    m_busy = false;
    // The busy state ends before any dialog below, so the questions about a certificate or
    // redirect come up with the form ready again.
    m_display.ShowReady();
    m_display.setStatusText(QStringLiteral("Bereit."));
    Q_EMIT changed();
    switch (error.kind) {
    case ErrorKind::None: showFound(found); return;
    case ErrorKind::Stopped: m_display.setStatusText(QString::fromUtf8(kStoppedText)); return;
    // A Yes starts the same search again with the accepted fingerprint or redirect; a No ends it
    // without a further message.
    case ErrorKind::UntrustedCert:
        if (askCertificate(error))
            // Again from the start, once this answer has returned to the event loop.
            QTimer::singleShot(0, this, &ServerAccountSetup::run);
        return;
    case ErrorKind::RedirectElsewhere:
        if (askRedirect(error))
            QTimer::singleShot(0, this, &ServerAccountSetup::run);
        return;
    // Any other error reaches the message below.
    default: break;
    }
    dialogs().message(m_display.dialogParent(), QString::fromUtf8(kFailedTitle), dav::ErrorText(error),
                      MsgIcon::Critical, MsgButtons::Ok);
}

bool ServerAccountSetup::askCertificate(const dav::Error &error)
{
    // Returns true only when the user trusts the certificate; an error without a fingerprint
    // leaves nothing to ask about, so the failure is shown instead.
    const QString fingerprint = dav::NormalizedFingerprint(error.fingerprint);
    // The certificate may belong to an address reached by redirect: the error's own address is
    // named and saved when it has a host, otherwise the address entered.
    const QUrl server = error.url.isValid() && !error.url.host().isEmpty() ? error.url : m_server;
    QWidget *parent = m_display.dialogParent();
    if (fingerprint.isEmpty()) {
        dialogs().message(parent, QString::fromUtf8(kFailedTitle), dav::ErrorText(error), MsgIcon::Critical,
                          MsgButtons::Ok);
        return false;
    }
    const MsgResult answer = dialogs().message(
        parent, QString::fromUtf8(kCertificateTitle),
        QStringLiteral("Der Server %1 weist sich mit einem Zertifikat aus, dem dieses System nicht vertraut.\n\n"
                       "SHA-256-Fingerabdruck des Zertifikats:\n%2\n\n"
                       "Vertrauen Sie ihm nur, wenn der Betreiber des Servers Ihnen denselben Fingerabdruck "
                       "genannt hat.\nDiesem Zertifikat für diesen Server vertrauen ?")
            .arg(serverName(server), fingerprint),
        MsgIcon::Question, MsgButtons::YesNo, MsgResult::No);
    if (answer != MsgResult::Yes)
        return false;
    // Remembered for this server; where the file cannot take it, it holds for this search.
    if (!dav::SaveAcceptedFingerprint(server, fingerprint))
        dialogs().message(parent, QString::fromUtf8(kCertificateTitle),
                          QStringLiteral("Der Fingerabdruck konnte nicht gespeichert werden.\nDatei: %1\n\n"
                                         "Er gilt nur für diese Verbindung.")
                              .arg(SettingsStore::instance().filePath()),
                          MsgIcon::Critical, MsgButtons::Ok);
    m_fingerprint = fingerprint;
    return true;
}

bool ServerAccountSetup::askRedirect(const dav::Error &error)
{
    QWidget *parent = m_display.dialogParent();
    bool agreed = false;
    // Any agreed redirect with the same scheme, host and port as the new target counts as already
    // agreed.
    for (const QUrl &url : std::as_const(m_redirects))
        agreed = agreed || sameServer(url, error.url);
    // Asked once per search: a second redirect to the same place is a loop.
    if (agreed || !error.url.isValid()) {
        dialogs().message(parent, QString::fromUtf8(kFailedTitle), dav::ErrorText(error), MsgIcon::Critical,
                          MsgButtons::Ok);
        return false;
    }
    if (error.url.host().compare(m_server.host(), Qt::CaseInsensitive) == 0) {
        // Another port or scheme of the same host: the password goes to the account's own
        // address only, so following could only end in "not accepted". The user decides by
        // entering that address.
        dialogs().message(parent, QString::fromUtf8(kRedirectTitle),
                          QStringLiteral("Der Server %1 leitet an eine andere Adresse weiter:\n%2\n\n"
                                         "Dorthin wird das Kennwort nicht gesendet. Ist es die richtige Adresse, "
                                         "tragen Sie sie im Feld \"Adresse\" ein und verbinden Sie erneut.")
                              .arg(serverName(m_server), error.url.toString(QUrl::RemoveUserInfo)),
                          MsgIcon::Information, MsgButtons::Ok);
        return false;
    }
    // A redirect to another host is followed only after a Yes, and the target is shown without
    // user info.
    const MsgResult answer =
        dialogs().message(parent, QString::fromUtf8(kRedirectTitle),
                          QStringLiteral("Der Server %1 leitet an eine andere Adresse weiter:\n%2\n\n"
                                         "Dieser Weiterleitung folgen ?")
                              .arg(serverName(m_server), error.url.toString(QUrl::RemoveUserInfo)),
                          MsgIcon::Question, MsgButtons::YesNo, MsgResult::No);
    if (answer != MsgResult::Yes)
        return false;
    // The list goes into the next request, so the new client allows this target.
    m_redirects << error.url;
    return true;
}

void ServerAccountSetup::showFound(const dav::Discovery &found)
{
    // The choices are read before the lists are replaced; a collection found again stays chosen,
    // otherwise the first entry of its list is.
    const QUrl book = account().addressBook;
    const QUrl calendar = account().calendar;
    m_books = found.addressBooks;
    m_calendars.clear();
    // Reminders are events: a calendar that takes only tasks or journal entries is no choice.
    for (const Collection &c : found.calendars)
        if (c.supportsEvents)
            m_calendars << c;
    m_bookIndex = indexOf(m_books, book);
    if (m_bookIndex < 0 && !m_books.isEmpty())
        m_bookIndex = 0;
    m_calendarIndex = indexOf(m_calendars, calendar);
    if (m_calendarIndex < 0 && !m_calendars.isEmpty())
        m_calendarIndex = 0;
    // The new lists belong to the fields as they are now, and lists kept from another account are
    // dropped.
    m_listsKey = accountKey();
    m_keptBooks.clear();
    m_keptCalendars.clear();
    m_display.setStatusText(countText(m_books.size(), m_calendars.size()));
    Q_EMIT changed();
    if (m_books.isEmpty() && m_calendars.isEmpty())
        dialogs().message(m_display.dialogParent(), QString::fromUtf8(kServerTitle),
                          QStringLiteral("Der Server nennt für diesen Benutzer weder Adressbücher noch Kalender."),
                          MsgIcon::Information, MsgButtons::Ok);
}

void ServerAccountSetup::savePassword()
{
    const dav::DavAccount a = account();
    // Only a complete account with a valid server has a store name.
    if (!a.isComplete() || !a.server.isValid())
        return;
    const QString name = dav::SecretAccountName(a);
    // The stored state counts only when a load or an earlier write confirmed it for this very
    // name.
    const bool sameName = m_storedKnown && name == m_storedName;
    // Nothing is written when the store already holds this exact password.
    if (sameName && m_password == m_storedPassword)
        return;
    if (m_password.isEmpty()) {
        // An emptied field: the store keeps no password for the account any more.
        if (sameName && !m_storedPassword.isEmpty()) {
            ++m_pendingWrites;
            m_store->remove(name, [self = QPointer(this), name](SecretResult result) {
                if (!self)
                    return;
                // Unless the store is missing, the password counts as gone after any answer.
                if (result != SecretResult::NoStore)
                    self->m_storedPassword.clear();
                self->storeAnswered();
            });
        }
        return;
    }
    // The password of the account saved before, when the account changed: it is not left
    // behind in the store.
    const QString previous = m_storedKnown && !m_storedPassword.isEmpty() && !sameName ? m_storedName : QString();
    // The copy lets the callback record exactly the text that was written, even if the field
    // changes in the meantime.
    const QString password = m_password;
    ++m_pendingWrites;
    m_store->write(name, password, [self = QPointer(this), name, password, previous](SecretResult result) {
        if (!self)
            return;
        if (result == SecretResult::Ok) {
            self->m_storeMissing = false;
            self->m_storedKnown = true;
            self->m_storedName = name;
            self->m_storedPassword = password;
            if (!previous.isEmpty() && previous != name) {
                // The removal is counted before this write is counted off below, so
                // m_pendingWrites never reaches zero between the two.
                ++self->m_pendingWrites;
                self->m_store->remove(previous, [self](SecretResult) {
                    if (self)
                        self->storeAnswered();
                });
            }
        } else {
            self->m_storeMissing = true;
            // A missing store is reported once for the life of this object; later failures only
            // set the flag.
            if (!self->m_noStoreReported) {
                self->m_noStoreReported = true;
                dialogs().message(self->m_display.dialogParent(), QString::fromUtf8(kNoStoreTitle),
                                  QString::fromUtf8(kNoStoreText), MsgIcon::Exclamation, MsgButtons::Ok);
            }
        }
        if (self)
            self->storeAnswered();
    });
}

// Counts one store answer off; when the last one comes while waitForStore waits, its loop ends.
void ServerAccountSetup::storeAnswered()
{
    // An answer with none counted leaves the count at zero.
    if (m_pendingWrites > 0)
        --m_pendingWrites;
    if (m_pendingWrites == 0 && m_waitLoop)
        m_waitLoop->quit();
}

// Returns at once when no answer is open; otherwise runs a local event loop, in which the store
// answers arrive, until the last one or the timeout, and returns whether none is still open.
bool ServerAccountSetup::waitForStore(int timeoutMs)
{
    if (m_pendingWrites == 0)
        return true;
    QEventLoop loop;
    m_waitLoop = &loop;
    // The timer is bound to the loop, so after an early end it fires into nothing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Cleared so that a later answer does not touch a loop that is gone.
    m_waitLoop = nullptr;
    return m_pendingWrites == 0;
}

} // namespace qav
