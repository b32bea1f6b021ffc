#include "dav/davaccount.h"

#include "core/settings.h"
#include "dav/secretstore.h"

namespace qav::dav {

namespace {

namespace s = setting::server;

// An address as it is stored: never with a user or password in it, so that a password
// typed into the address never reaches the settings file.
QString storedAddress(const QUrl &url, QUrl::ComponentFormattingOptions form = QUrl::PrettyDecoded)
{
    return url.isEmpty() ? QString() : url.adjusted(QUrl::RemoveUserInfo).toString(form);
}

// A chosen collection: an absolute http or https address, or none. The server named it,
// so it is stored as the server wrote it (percent-encoded).
QUrl collectionUrl(const QString &text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        return QUrl();
    return url.adjusted(QUrl::RemoveUserInfo);
}

} // namespace

DavAccount LoadAccount()
{
    DavAccount account;
    const QString address = readText(s::Adresse).trimmed();
    if (!address.isEmpty())
        account.server = QUrl(address).adjusted(QUrl::RemoveUserInfo);
    account.user = readText(s::Benutzer);
    account.addressBook = collectionUrl(readText(s::Adressbuch));
    account.calendar = collectionUrl(readText(s::Kalender));
    return account;
}

void AddAccount(SettingsBatch &batch, const DavAccount &account)
{
    batch.set(s::Adresse, storedAddress(account.server))
        .set(s::Benutzer, account.user)
        .set(s::Adressbuch, storedAddress(account.addressBook, QUrl::FullyEncoded))
        .set(s::Kalender, storedAddress(account.calendar, QUrl::FullyEncoded));
}

bool SaveAccount(const DavAccount &account)
{
    SettingsBatch batch;
    AddAccount(batch, account);
    return batch.commit();
}

QString SecretAccountName(const DavAccount &account)
{
    return SecretAccountName(account.user, storedAddress(account.server));
}

QString NormalizedFingerprint(const QString &text)
{
    const QString fingerprint = text.trimmed().toUpper();
    if (fingerprint.size() != 32 * 3 - 1)
        return QString();
    for (qsizetype i = 0; i < fingerprint.size(); ++i) {
        const QChar c = fingerprint.at(i);
        const bool ok = i % 3 == 2 ? c == QLatin1Char(':')
                                   : (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!ok)
            return QString();
    }
    return fingerprint;
}

QString FingerprintKey(const QUrl &server)
{
    const QString scheme = server.scheme().toLower();
    // The host in its ASCII form (an international name as "xn--..."), so the key is the
    // same however the address was typed; the store compares keys without regard to case.
    const QString host = server.host(QUrl::FullyEncoded).toLower();
    const int port = server.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    if (scheme.isEmpty() || host.isEmpty() || port < 0)
        return QString();
    // Blanks between the parts: no '/' (which QSettings would take as a group) and nothing
    // a host name can hold.
    return QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(key::Zertifikat), scheme, host).arg(port);
}

QString AcceptedFingerprint(const QUrl &server)
{
    const QString key = FingerprintKey(server);
    if (key.isEmpty())
        return QString();
    return NormalizedFingerprint(ReadSetting(QLatin1String(section::Server), key, QString()));
}

bool SaveAcceptedFingerprint(const QUrl &server, const QString &fingerprint)
{
    const QString key = FingerprintKey(server);
    const QString normalized = NormalizedFingerprint(fingerprint);
    // An empty fingerprint forgets the accepted certificate; anything else must be one.
    if (key.isEmpty() || (normalized.isEmpty() && !fingerprint.trimmed().isEmpty()))
        return false;
    return WriteSetting(QLatin1String(section::Server), key, normalized);
}

} // namespace qav::dav
