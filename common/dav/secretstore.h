#pragma once

// Where the server password lives: the desktop's secret store (Secret Service through
// QtKeychain), never the settings file and never a log. Asynchronous, as the secret store
// may ask the user to unlock it.

#include <QHash>
#include <QString>

#include <functional>

namespace qav::dav {

enum class SecretResult {
    Ok,
    NotFound, // the store answered: no password kept for this account
    NoStore,  // no secret store answered (none running, locked and refused, no D-Bus)
    Locked    // the store answers, but its keyring is locked: what it holds cannot be read
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual void read(const QString &account, std::function<void(SecretResult, const QString &password)> done) = 0;
    virtual void write(const QString &account, const QString &password, std::function<void(SecretResult)> done) = 0;
    // Ok also when no password was kept for the account: the secret store does not tell
    // the two apart.
    virtual void remove(const QString &account, std::function<void(SecretResult)> done) = 0;
};

// The service every password of the suite is kept under in the secret store.
inline constexpr auto kSecretService = "Qavimor 2.0";

// The name a password is kept under: the user and the server ("anna@https://dav.example.org/").
QString SecretAccountName(const QString &user, const QString &server);

// The desktop's secret store, service "Qavimor 2.0". Never falls back to a file: where no
// store answers it reports NoStore and the caller keeps the password in memory only.
class KeychainStore : public SecretStore {
public:
    void read(const QString &account, std::function<void(SecretResult, const QString &)> done) override;
    void write(const QString &account, const QString &password, std::function<void(SecretResult)> done) override;
    void remove(const QString &account, std::function<void(SecretResult)> done) override;
};

// Passwords kept for the life of the program only: the fallback without a secret store,
// and the store of the logic tests. Answers synchronously.
class MemoryStore : public SecretStore {
public:
    void read(const QString &account, std::function<void(SecretResult, const QString &)> done) override;
    void write(const QString &account, const QString &password, std::function<void(SecretResult)> done) override;
    void remove(const QString &account, std::function<void(SecretResult)> done) override;

private:
    QHash<QString, QString> m_passwords;
};

} // namespace qav::dav
