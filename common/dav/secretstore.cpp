#include "dav/secretstore.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <qt6keychain/keychain.h>

namespace qav::dav {

namespace {

SecretResult resultOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError: return SecretResult::Ok;
    case QKeychain::EntryNotFound: return SecretResult::NotFound;
    // No backend, a locked store the user did not open, no D-Bus, anything else: the
    // password cannot be kept there, and the caller keeps it in memory.
    default: return SecretResult::NoStore;
    }
}

// Every job of this store: the secret store only, never the file QtKeychain would otherwise
// fall back to (it holds the password in clear), and gone once it has answered.
// Whether the Secret Service's default keyring is locked. A locked keyring that is not
// opened reads as "nothing stored", which is not what the user must hear.
bool defaultKeyringLocked()
{
    QDBusInterface properties(QStringLiteral("org.freedesktop.secrets"),
                              QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    if (!properties.isValid())
        return false;
    const QDBusReply<QDBusVariant> locked = properties.call(
        QStringLiteral("Get"), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"));
    return locked.isValid() && locked.value().variant().toBool();
}

template <typename JobType> JobType *newJob(const QString &account)
{
    auto *job = new JobType(QString::fromLatin1(kSecretService));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

} // namespace

QString SecretAccountName(const QString &user, const QString &server)
{
    return user + QLatin1Char('@') + server;
}

void KeychainStore::read(const QString &account, std::function<void(SecretResult, const QString &)> done)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(account);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *finished) {
        SecretResult result = resultOf(*finished);
        if (result != SecretResult::Ok && defaultKeyringLocked())
            result = SecretResult::Locked;
        const QString password =
            result == SecretResult::Ok ? static_cast<QKeychain::ReadPasswordJob *>(finished)->textData() : QString();
        if (done)
            done(result, password);
    });
    job->start();
}

void KeychainStore::write(const QString &account, const QString &password, std::function<void(SecretResult)> done)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(account);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *finished) {
        if (done)
            done(resultOf(*finished));
    });
    job->start();
}

void KeychainStore::remove(const QString &account, std::function<void(SecretResult)> done)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(account);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *finished) {
        if (done)
            done(resultOf(*finished));
    });
    job->start();
}

void MemoryStore::read(const QString &account, std::function<void(SecretResult, const QString &)> done)
{
    const auto found = m_passwords.constFind(account);
    if (!done)
        return;
    if (found == m_passwords.constEnd())
        done(SecretResult::NotFound, QString());
    else
        done(SecretResult::Ok, *found);
}

void MemoryStore::write(const QString &account, const QString &password, std::function<void(SecretResult)> done)
{
    m_passwords.insert(account, password);
    if (done)
        done(SecretResult::Ok);
}

void MemoryStore::remove(const QString &account, std::function<void(SecretResult)> done)
{
    m_passwords.remove(account);
    if (done)
        done(SecretResult::Ok);
}

} // namespace qav::dav
