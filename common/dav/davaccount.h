#pragma once

// The server account as the settings file keeps it (section "Server"): everything except
// the password, which lives in a SecretStore.

#include <QString>
#include <QUrl>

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

// The certificate fingerprint the user accepted for a server (scheme, host and port of
// `server`), or empty; remembered per server, so a second account on the same host does
// not ask again and another host never inherits it.
QString AcceptedFingerprint(const QUrl &server);
bool SaveAcceptedFingerprint(const QUrl &server, const QString &fingerprint);

} // namespace qav::dav
