/*
 * Starts a private D-Bus session bus and a gnome-keyring-daemon on it, both with files under the
 * temporary folder, then polls until the Secret Service answers with a default collection. start
 * must succeed first: clientEnvironment, useInThisProcess and lookup all rely on the bus address
 * it reads from dbus-daemon's first output line. stop ends the daemon, then the bus, and the
 * destructor calls it. lookup runs secret-tool in clientEnvironment so that it sees the same bus
 * and home.
 */
#include "keyring.h"

#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <optional>

#include <csignal>

#include <sys/prctl.h>

namespace qav::test {

namespace {

// Whether the keyring's Secret Service answers on the bus with a default collection (the
// unlocked login keyring) that a client stores into.
bool answers(const QString &address)
{
    // A named private connection leaves the process's own session bus alone, and disconnecting it
    // by this name lets the next poll of start connect afresh.
    const QString name = QStringLiteral("qav-keyring-probe");
    bool ok = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected() && bus.interface() &&
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
            call << QStringLiteral("default");
            // Waits at most 2000 ms, so one probe cannot stall the polling loop in start.
            const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 2000);
            // The Secret Service answers "/" when no collection carries the alias, so the keyring
            // is not yet usable.
            ok = reply.isValid() && reply.value().path() != QLatin1String("/");
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return ok;
}

} // namespace

Keyring::~Keyring()
{
    stop();
}

QString Keyring::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    // The runtime folder is made owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    if (!QDir().mkpath(home() + QStringLiteral("/.local/share")) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("no folders for the keyring");

    // The bus listens in the test's own folder only, and says where once it does.
    QProcess &bus = *m_bus.process;
    // Both end with the test, also when it crashes.
    for (QProcess *p : {m_bus.process.get(), m_daemon.process.get()})
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Keeps stderr apart, so the line read from stdout is only the address and stderr is left for
    // the error message.
    bus.setProcessChannelMode(QProcess::SeparateChannels);
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
               QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
    if (!bus.waitForStarted(10000))
        return QStringLiteral("dbus-daemon did not start: ") + bus.errorString();
    const QDeadlineTimer busDeadline(10000);
    // Waits up to 10 s in 200 ms slices for the address line, and stops early if dbus-daemon
    // exits.
    while (!bus.canReadLine() && !busDeadline.hasExpired() && bus.state() == QProcess::Running)
        bus.waitForReadyRead(200);
    // trimmed drops the newline; when nothing came, the address stays empty and start fails.
    m_address = QString::fromUtf8(bus.readLine()).trimmed();
    if (m_address.isEmpty())
        return QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus.readAllStandardError());

    QProcess &daemon = *m_daemon.process;
    // Needs m_address already set, since the daemon must register on this bus and not on the
    // user's.
    daemon.setProcessEnvironment(clientEnvironment());
    daemon.setProcessChannelMode(QProcess::SeparateChannels);
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!daemon.waitForStarted(10000))
        return QStringLiteral("gnome-keyring-daemon did not start: ") + daemon.errorString();
    // --unlock reads the login keyring's password from its input, to its end.
    daemon.write(kUnlockPassword);
    daemon.waitForBytesWritten(5000);
    // Closing the input gives --unlock the end of the password it reads to.
    daemon.closeWriteChannel();

    const QDeadlineTimer deadline(20000);
    // Each try opens a new probe connection, for up to 20 s or until the daemon exits.
    while (!answers(m_address)) {
        if (deadline.hasExpired() || daemon.state() != QProcess::Running)
            return QStringLiteral("gnome-keyring-daemon does not answer: ") +
                   QString::fromUtf8(daemon.readAllStandardError());
        // The event loop of the processes runs meanwhile (their pipes).
        daemon.waitForFinished(100);
    }
    return QString();
}

void Keyring::stop()
{
    // The keyring first, then its bus (the keyring would end with the bus anyway).
    for (Child *child : {&m_daemon, &m_bus}) {
        QProcess &p = *child->process;
        // A child that never started or has already ended is skipped, so calling stop again (as
        // the destructor does after an explicit stop) does nothing.
        if (p.state() == QProcess::NotRunning)
            continue;
        p.terminate();
        // Waits up to 5 s after SIGTERM before killing, and another 5 s after the kill, so each
        // child takes at most about 10 s.
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
}

void Keyring::useInThisProcess() const
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

QProcessEnvironment Keyring::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    // Every path points into the temporary folder, so the client and the daemon share one home and
    // never touch the user's keyrings.
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    // Arguments and output in UTF-8 (the tests run in the C locale).
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

std::optional<QString> Keyring::lookup(const QStringList &attributes) const
{
    const RunResult r = run(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes,
                            clientEnvironment(), QString(), 15000);
    if (!r.finished || r.exitCode != 0)
        return std::nullopt;
    // Returned without trimming, exactly as secret-tool printed it.
    return QString::fromUtf8(r.out);
}

} // namespace qav::test
