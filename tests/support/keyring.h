#pragma once

// A secret store of the test's own: a private D-Bus session bus (dbus-daemon) with a
// gnome-keyring-daemon on it whose login keyring is unlocked, its files in a temporary home.
// Both are stopped when the keyring goes.

#include "xdesktop.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace qav::test {

class Keyring {
public:
    // The password of the login keyring.
    static constexpr auto kUnlockPassword = "qav-test-login";

    Keyring() = default;
    Keyring(const Keyring &) = delete;
    Keyring &operator=(const Keyring &) = delete;
    ~Keyring();

    // Empty when the bus and the keyring run and the keyring answers, else what did not start.
    QString start();
    void stop();

    QString busAddress() const { return m_address; }
    // The keyring's home: its files lie in .local/share/keyrings below it.
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    // Points this process's session bus at the keyring's bus (before its first use).
    void useInThisProcess() const;
    // The environment of a client of this keyring (secret-tool).
    QProcessEnvironment clientEnvironment() const;
    // `secret-tool lookup` with these attribute pairs: the secret, or nothing when it
    // found none (or could not run).
    std::optional<QString> lookup(const QStringList &attributes) const;

private:
    QTemporaryDir m_dir;
    Child m_bus;
    Child m_daemon;
    QString m_address;
};

} // namespace qav::test
