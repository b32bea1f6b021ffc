/*
 * Gets a DAV client ready for the configured account and handles the dialogs around a server
 * request. prepare() reloads the account and sets the accepted certificate fingerprint. It then
 * takes a password from a program-wide in-memory store of typed passwords, or else from the secret
 * store, or else asks the user; done(true) follows only once the client has the account and a
 * password. askToRetry() turns a certificate or redirect error into a yes/no answer and adjusts
 * the client so the caller can repeat the request. m_passwordTyped links prepare() and
 * askForPassword() to showError(), which drops a refused typed password.
 */
#include "server/serversession.h"

#include "collection/collectionfiles.h"

#include "widgets/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace qav {

namespace {

// The server as a box names it: scheme, host and port, never a user or a password.
QString shownServer(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace

dav::MemoryStore &ServerSession::typedPasswords()
{
    // A function-local static, so one store is shared by every session for the program's life. Its
    // entries are keyed by secretName().
    static dav::MemoryStore store;
    return store;
}

ServerSession::ServerSession(QWidget *dialogParent, dav::SecretStore *store, QObject *parent)
    : QObject(parent), m_parent(dialogParent), m_store(store), m_client(std::make_unique<dav::DavClient>())
{
    // Without a given store the session makes and owns a keychain store. m_store then points into
    // m_ownStore, which lives as long as the session.
    if (!m_store) {
        m_ownStore = std::make_unique<dav::KeychainStore>();
        m_store = m_ownStore.get();
    }
}

ServerSession::~ServerSession() = default;

QString ServerSession::secretName() const
{
    return dav::SecretAccountName(m_account);
}

void ServerSession::prepare(std::function<void(bool)> done)
{
    // Read anew each time: the control centre may have changed the account meanwhile.
    m_account = dav::LoadAccount();
    if (!m_account.isComplete()) {
        askToSetUp(QString::fromUtf8(kSetUpTitle),
                   {QString::fromUtf8(kNoAccountLine), QString::fromUtf8(kSetUpInCentreLine)});
        done(false);
        return;
    }
    m_client->setAcceptedFingerprint(dav::AcceptedFingerprint(m_account.server));
    // A password typed earlier in this program comes first: it is what the user last gave.
    bool typed = false;
    QString password;
    // Only an answer given during this call is used, because typed is checked as soon as read
    // returns.
    typedPasswords().read(secretName(), [&](dav::SecretResult r, const QString &p) {
        typed = r == dav::SecretResult::Ok;
        password = p;
    });
    if (typed) {
        m_passwordTyped = true;
        m_client->setAccount(m_account.server, m_account.user, password);
        done(true);
        return;
    }
    // The secret store answers through a callback. The QPointer lets that callback see a session
    // destroyed in the meantime and return without calling done.
    QPointer<ServerSession> self(this);
    m_store->read(secretName(), [self, done](dav::SecretResult result, const QString &stored) {
        if (!self)
            return;
        if (result == dav::SecretResult::Ok) {
            self->m_passwordTyped = false;
            self->m_client->setAccount(self->m_account.server, self->m_account.user, stored);
            done(true);
            return;
        }
        // Any other result (no store, locked, nothing stored) leads to the dialog, and the result
        // picks the reason line shown there.
        self->askForPassword(result, done);
    });
}

void ServerSession::askForPassword(dav::SecretResult why, std::function<void(bool)> done)
{
    QStringList prompt{QStringLiteral("Kennwort für den Benutzer \"%1\" auf dem Server").arg(m_account.user),
                       shownServer(m_account.server), QString()};
    prompt << (why == dav::SecretResult::NoStore
                   ? QStringLiteral(
                         "(Es antwortet kein Schlüsselbund: das Kennwort gilt nur, solange das Programm läuft.)")
               : why == dav::SecretResult::Locked
                   ? QStringLiteral("(Der Schlüsselbund ist gesperrt und wurde nicht geöffnet: das Kennwort gilt nur, "
                                    "solange das Programm läuft.)")
                   : QStringLiteral("(Im Schlüsselbund ist dafür kein Kennwort gespeichert; es gilt nur, solange das "
                                    "Programm läuft.)"));
    const std::optional<QString> typed =
        dialogs().password(m_parent, QString::fromUtf8(kPasswordTitle), boxText(prompt));
    // Cancel or an empty entry ends with done(false), and nothing is stored.
    if (!typed || typed->isEmpty()) {
        done(false);
        return;
    }
    // The password is kept only in the in-memory store, not the keychain, so it holds while the
    // program runs. m_passwordTyped lets showError() forget it if the server refuses it.
    typedPasswords().write(secretName(), *typed, [](dav::SecretResult) {});
    m_passwordTyped = true;
    m_client->setAccount(m_account.server, m_account.user, *typed);
    done(true);
}

bool ServerSession::askToRetry(const dav::Error &error)
{
    if (error.kind == dav::ErrorKind::UntrustedCert && !error.fingerprint.isEmpty()) {
        // The error's own URL is used when it has a host, else the account's server. Resolving "/"
        // cuts it to the server root for the box.
        const QUrl server = error.url.isValid() && !error.url.host().isEmpty() ? error.url : m_account.server;
        const QString text = boxText({
            QStringLiteral("Der Server %1 weist sich mit einem Zertifikat aus,")
                .arg(shownServer(server.resolved(QUrl(QStringLiteral("/"))))),
            QStringLiteral("dem das System nicht vertraut."),
            QString(),
            QStringLiteral("SHA-256-Fingerabdruck des Zertifikats:"),
            error.fingerprint,
            QString(),
            QStringLiteral("Vergleichen Sie ihn mit dem Fingerabdruck, den der Betreiber des Servers nennt."),
            QStringLiteral("Nur wenn beide gleich sind: Zertifikat für diesen Server annehmen ?"),
        });
        if (dialogs().message(m_parent, QString::fromUtf8(kCertificateTitle), text, MsgIcon::Question,
                              MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
            return false;
        // Remembered for the server; should the settings not take it, it still holds for
        // this program's life.
        dav::SaveAcceptedFingerprint(server, error.fingerprint);
        // Returning true tells the caller to repeat the request, which now accepts this
        // fingerprint.
        m_client->setAcceptedFingerprint(error.fingerprint);
        return true;
    }
    // Only the host is compared, case-insensitively, so a change of port or scheme on the same
    // host lands here.
    if (error.kind == dav::ErrorKind::RedirectElsewhere && error.url.isValid() &&
        error.url.host().compare(m_account.server.host(), Qt::CaseInsensitive) == 0) {
        // Another port or scheme of the same host: the password goes to the account's own
        // address only, so following could only end in "not accepted".
        dialogs().message(
            m_parent, QString::fromUtf8(kRedirectTitle),
            boxText({QStringLiteral("Der Server %1 leitet die Anfrage weiter an:").arg(shownServer(m_account.server)),
                     shownServer(error.url), QString(),
                     QStringLiteral("Dorthin wird das Kennwort nicht gesendet. Ist es die richtige "
                                    "Adresse, tragen Sie sie in der Zentrale unter \"Server\" ein.")}),
            MsgIcon::Information);
        return false;
    }
    if (error.kind == dav::ErrorKind::RedirectElsewhere && error.url.isValid()) {
        const QString text =
            boxText({QStringLiteral("Der Server %1 leitet die Anfrage weiter an:").arg(shownServer(m_account.server)),
                     shownServer(error.url), QString(), QStringLiteral("Der Weiterleitung folgen ?")});
        if (dialogs().message(m_parent, QString::fromUtf8(kRedirectTitle), text, MsgIcon::Question, MsgButtons::YesNo,
                              MsgResult::No) != MsgResult::Yes)
            return false;
        // Only this one URL is allowed as a redirect target.
        m_client->allowRedirectTo(error.url);
        return true;
    }
    // Any other error, or a redirect without a valid URL, gets no retry.
    return false;
}

void ServerSession::showError(const QString &title, const dav::Error &error)
{
    // Only a typed password is forgotten. One from the keychain stays, and prepare() will take it
    // again.
    if (error.kind == dav::ErrorKind::Unauthorized && m_passwordTyped) {
        // The typed password was refused: the next attempt asks again.
        typedPasswords().remove(secretName(), [](dav::SecretResult) {});
        m_passwordTyped = false;
    }
    QStringList text{dav::ErrorText(error)};
    if (error.url.isValid() && !error.url.isEmpty())
        text << shownServer(error.url);
    text << QString() << QStringLiteral("Es wurde nichts verändert.");
    dialogs().message(m_parent, title, boxText(text), MsgIcon::Critical);
}

void ServerSession::askToSetUp(const QString &title, const QStringList &what)
{
    QStringList text = what;
    // Without an m_openCentre callback the box only informs. With one, it offers to open the
    // control centre, with Yes as the default.
    if (!m_openCentre) {
        dialogs().message(m_parent, title, boxText(text), MsgIcon::Information);
        return;
    }
    text << QString() << QStringLiteral("Zentrale jetzt öffnen ?");
    if (dialogs().message(m_parent, title, boxText(text), MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes) ==
        MsgResult::Yes)
        m_openCentre();
}

void ServerSession::abort()
{
    m_client->abort();
}

} // namespace qav
