#pragma once

// The server account as the settings file keeps it (section "Server"): everything except
// the password, which lives in a SecretStore.

#include <QString>
#include <QUrl>

namespace qav {
class SettingsBatch;
}

namespace qav::dav {

struct DavAccount {
    QUrl server; // as the user typed it
    QString user;
    QUrl addressBook; // the chosen address book (empty: none chosen)
    QUrl calendar;    // the chosen calendar (empty: none chosen)
    bool isComplete() const { return server.isValid() && !server.isEmpty() && !user.isEmpty(); }
    bool operator==(const DavAccount &) const = default;
};

DavAccount LoadAccount();
// False when the settings could not be written.
bool SaveAccount(const DavAccount &account);
// The account's keys added to a batch that a window writes with its other values. The
// server's address is written without any user or password in it.
void AddAccount(SettingsBatch &batch, const DavAccount &account);

// The name the account's password is kept under in a SecretStore (SecretAccountName of the
// user and the address as it is stored).
QString SecretAccountName(const DavAccount &account);

// The certificate fingerprint the user accepted for a server (scheme, host and port of
// `server`), or empty; remembered per server, so a second account on the same host does
// not ask again and another host never inherits it.
QString AcceptedFingerprint(const QUrl &server);
bool SaveAcceptedFingerprint(const QUrl &server, const QString &fingerprint);

// A SHA-256 fingerprint as "AB:CD:..." (32 pairs of upper-case hex digits), or empty when
// `text` is none (blanks around it and lower-case digits are taken).
QString NormalizedFingerprint(const QString &text);
// The settings key of a server's accepted certificate ("Zertifikat https dav.example.org
// 443"); empty for an address without scheme, host or known port.
QString FingerprintKey(const QUrl &server);

} // namespace qav::dav
