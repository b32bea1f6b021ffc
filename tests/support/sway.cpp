/*
 * Runs a headless sway compositor with its bar as tray host for the tests, on a private D-Bus
 * session bus, and lets tests drive and inspect it. start checks the needed tools and writes the
 * bus and sway configuration into a temporary folder. It then starts dbus-daemon and sway, through
 * setpriv as user kNobody when the test runs as root. It waits until sway's IPC and Wayland
 * sockets exist and the bar owns the StatusNotifierWatcher name, then keeps a wtype virtual
 * keyboard alive. The other methods run client programs in the environment from client(): swaymsg
 * for the window tree, grim for screenshots, wtype for keys and gdbus for tray items. launchToken
 * keeps its own Wayland connection, and stop, also run by the destructor, ends the children in the
 * reverse of their start order.
 */
#include "sway.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#ifdef QAV_WAYLAND_ACTIVATION
#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#endif

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace qav::test {

namespace {

// Bounds the wait for the bus address, and with one shared deadline, both sway and its bar coming
// up and the virtual keyboard appearing.
constexpr int kStartMs = 30000;
// The user sway runs as when the test runs as root.
constexpr uid_t kNobody = 65534;

// A session bus any local user may use: sway (and so swaybar) may run as another user than
// the programs whose tray items it shows.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Walks sway's get_tree JSON and keeps only leaf containers, those of type con or floating_con
// with neither tiled nor floating children. Outputs and workspaces are walked through but not
// kept.
void collect(const QJsonObject &node, QList<Sway::View> &into, bool floating)
{
    const QString type = node.value(QStringLiteral("type")).toString();
    if ((type == QLatin1String("con") || type == QLatin1String("floating_con")) &&
        node.value(QStringLiteral("nodes")).toArray().isEmpty() &&
        node.value(QStringLiteral("floating_nodes")).toArray().isEmpty()) {
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        // The values are given in the order of View's members: name, app_id, rect, floating,
        // focused, urgent.
        into.append({node.value(QStringLiteral("name")).toString(), node.value(QStringLiteral("app_id")).toString(),
                     QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                           r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()),
                     floating || type == QLatin1String("floating_con"), node.value(QStringLiteral("focused")).toBool(),
                     node.value(QStringLiteral("urgent")).toBool()});
    }
    // Tiled children inherit the parent's flag, so a tiled leaf inside a floating container still
    // counts as floating.
    for (const QJsonValue child : node.value(QStringLiteral("nodes")).toArray())
        collect(child.toObject(), into, floating);
    // Everything reached through floating_nodes is floating, however deep it sits.
    for (const QJsonValue child : node.value(QStringLiteral("floating_nodes")).toArray())
        collect(child.toObject(), into, true);
}

#ifdef QAV_WAYLAND_ACTIVATION
// Filled by onGlobal during the registry roundtrip in launchToken; it stays null if the compositor
// does not offer the protocol.
struct LauncherGlobals {
    xdg_activation_v1 *activation = nullptr;
};

// Binds version 1 of xdg_activation_v1 when the compositor announces it.
void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        static_cast<LauncherGlobals *>(data)->activation =
            static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
// Removals are ignored, since the registry is destroyed right after one roundtrip.
void onGlobalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// The listener data is launchToken's QByteArray. An empty one means the done event has not arrived
// yet.
void onDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    *static_cast<QByteArray *>(data) = QByteArray(token);
}
const xdg_activation_token_v1_listener kTokenListener = {onDone};
#endif

} // namespace

Sway::~Sway()
{
    stop();
}

QString Sway::start(const QStringList &config)
{
    // All eight tools are checked before anything is made, and the first missing one is named.
    for (const char *tool : {"sway", "swaybar", "swaymsg", "grim", "wtype", "gdbus", "dbus-daemon", "setpriv"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) + QStringLiteral(" (not installed; scripts/setup.sh installs it)");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const bool asRoot = ::geteuid() == 0;
    // sway's own folder: its sockets, its configuration and the bus's socket.
    m_runtime = m_dir.filePath(QStringLiteral("sway"));
    // Owner-only access, as the XDG base directory rules require for XDG_RUNTIME_DIR.
    if (!QDir().mkpath(m_runtime) ||
        !QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("no runtime folder for sway");

    const QString busSocket = m_runtime + QStringLiteral("/bus");
    const QString busConfig = m_dir.filePath(QStringLiteral("bus.conf"));
    // %1 becomes the socket path in the listen address.
    if (!writeFile(busConfig, QString::fromLatin1(kBusConfig).arg(busSocket).toUtf8()))
        return QStringLiteral("no bus configuration");
    // Fixed headless output size and a top bar with a tray on every output. The caller's lines are
    // appended, so they can add to or override these.
    QStringList lines{QStringLiteral("xwayland disable"),
                      QStringLiteral("output HEADLESS-1 resolution %1x%2").arg(kWidth).arg(kHeight),
                      QStringLiteral("bar {"),
                      QStringLiteral("    position top"),
                      QStringLiteral("    tray_output *"),
                      QStringLiteral("}")};
    lines += config;
    const QString swayConfig = m_runtime + QStringLiteral("/config");
    // The file ends with a newline after the last line.
    if (!writeFile(swayConfig, lines.join(QLatin1Char('\n')).toUtf8() + '\n'))
        return QStringLiteral("no sway configuration");

    QProcess &bus = *m_bus.process;
    // PR_SET_PDEATHSIG sends SIGTERM to the daemon if the test process dies, so no bus outlives a
    // crashed test.
    bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --print-address the daemon writes its address as the first line on stdout; --nofork
    // keeps it the child QProcess watches.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + busConfig, QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address")});
    if (!bus.waitForStarted(10000))
        return QStringLiteral("dbus-daemon did not start: ") + bus.errorString();
    const QDeadlineTimer busDeadline(kStartMs);
    // Waits for a whole line, not just any data, or until the daemon stops or the deadline passes.
    while (!bus.canReadLine() && !busDeadline.hasExpired() && bus.state() == QProcess::Running)
        bus.waitForReadyRead(200);
    m_busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    if (m_busAddress.isEmpty())
        return QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus.readAllStandardError());
    if (asRoot) {
        // Only sway's user reaches the socket's folder; it needs to write to the socket too.
        QFile::setPermissions(busSocket, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        // Both the runtime folder and the config file must belong to kNobody, or sway cannot use
        // them.
        for (const QString &path : {m_runtime, swayConfig})
            if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
                return QStringLiteral("cannot hand the runtime folder to nobody");
        // The test's own folder: passable for sway's user, nothing more.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    }

    // A fresh environment rather than the inherited one: only PATH comes from the test, and home,
    // runtime and config all point into the runtime folder.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), m_runtime);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime);
    // Headless backend, no real input devices and the software renderer, so sway runs without a
    // display or GPU.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QProcess &sway = *m_sway.process;
    sway.setProcessEnvironment(env);
    sway.setWorkingDirectory(m_runtime);
    sway.setProcessChannelMode(QProcess::MergedChannels);
    // This log is what start shows when sway fails to come up.
    sway.setStandardOutputFile(m_dir.filePath(QStringLiteral("sway.log")));
    QStringList args{QStringLiteral("sway"), QStringLiteral("--config"), swayConfig};
    if (asRoot)
        args = QStringList{QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                           QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=TERM")} +
               args;
    else
        sway.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Without root, takeFirst moves "sway" out of the list to be the program, leaving the rest as
    // its arguments.
    sway.start(asRoot ? QStringLiteral("setpriv") : args.takeFirst(), args);
    if (!sway.waitForStarted(10000))
        return QStringLiteral("sway did not start: ") + sway.errorString();

    // Up once its socket is there and its bar has become the tray's watcher.
    const QDeadlineTimer deadline(kStartMs);
    for (;;) {
        const QStringList ipc =
            QDir(m_runtime).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System | QDir::Files);
        // Waits for both the IPC socket (its name varies, hence the pattern) and the Wayland
        // socket wayland-1 in the runtime folder.
        if (!ipc.isEmpty() && QFile::exists(m_runtime + QStringLiteral("/wayland-1"))) {
            m_ipcSocket = m_runtime + QLatin1Char('/') + ipc.first();
            const QByteArray names = runClient(
                QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                                          QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                                          QStringLiteral("org.freedesktop.DBus.ListNames")});
            // The bar owns this name once it acts as tray watcher; before that, tray items have
            // nowhere to register.
            if (names.contains("org.kde.StatusNotifierWatcher"))
                break;
        }
        if (sway.state() != QProcess::Running || deadline.hasExpired()) {
            QFile log(m_dir.filePath(QStringLiteral("sway.log")));
            // If the log cannot be opened, readAll gives nothing and the message is just the
            // prefix.
            log.open(QIODevice::ReadOnly);
            return QStringLiteral("sway and its bar did not come up: ") + QString::fromUtf8(log.readAll().right(3000));
        }
        // qWait keeps the test's event loop running between polls.
        QTest::qWait(100);
    }
    // wtype sleeps (its keyboard kept) until it is ended with the desktop.
    QProcess &keyboard = *m_keyboard.process;
    // Runs as a client of this sway, with the same environment as every other client.
    keyboard.setProcessEnvironment(client());
    keyboard.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -s sleeps that many milliseconds, a full day, keeping its virtual keyboard on the seat.
    keyboard.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("86400000")});
    if (!keyboard.waitForStarted(10000))
        return QStringLiteral("wtype did not start: ") + keyboard.errorString();
    // Polls get_inputs until the virtual keyboard shows up, under the deadline sway already used.
    while (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_inputs")}).contains("virtual_keyboard")) {
        if (keyboard.state() != QProcess::Running || deadline.hasExpired())
            return QStringLiteral("no keyboard on sway's seat");
        QTest::qWait(100);
    }
    return QString();
}

void Sway::stop()
{
#ifdef QAV_WAYLAND_ACTIVATION
    // The launcher connection is closed before sway goes.
    if (m_launcher) {
        wl_display_disconnect(m_launcher);
        m_launcher = nullptr;
    }
#endif
    // Keyboard first, then sway, then the bus, which is the reverse of start. Each gets SIGTERM, 5
    // s, then a kill.
    for (Child *c : {&m_keyboard, &m_sway, &m_bus}) {
        QProcess &p = *c->process;
        if (p.state() == QProcess::NotRunning)
            continue;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
}

QProcessEnvironment Sway::client() const
{
    // environment() with these values put in, for Qt programs, swaymsg, grim, wtype and gdbus.
    // DISPLAY is removed so no client falls back to X11.
    QProcessEnvironment env =
        environment({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
                     {QStringLiteral("WAYLAND_DISPLAY"), m_runtime + QStringLiteral("/wayland-1")},
                     {QStringLiteral("SWAYSOCK"), m_ipcSocket},
                     {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress}});
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

QByteArray Sway::runClient(const QString &program, const QStringList &args) const
{
    const RunResult r = run(program, args, client(), QString(), 20000);
    // Failure, timeout and a non-zero exit all give empty bytes, which cannot be told apart from
    // empty output.
    return r.finished && r.exitCode == 0 ? r.out : QByteArray();
}

QByteArray Sway::swaymsg(const QStringList &args) const
{
    return runClient(QStringLiteral("swaymsg"), args);
}

QList<Sway::View> Sway::views() const
{
    QList<View> found;
    // Output that is not valid JSON gives an empty object, and so no views.
    collect(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), found,
            false);
    return found;
}

QImage Sway::screenshot() const
{
    const QString file = m_dir.filePath(QStringLiteral("shot.png"));
    // Removed first, so a shot left from an earlier call cannot be read back.
    QFile::remove(file);
    const RunResult r = run(QStringLiteral("grim"), {file}, client(), QString(), 20000);
    return r.finished && r.exitCode == 0 ? QImage(file) : QImage();
}

bool Sway::keys(const QStringList &wtypeArgs) const
{
    const RunResult r = run(QStringLiteral("wtype"), wtypeArgs, client(), QString(), 20000);
    return r.finished && r.exitCode == 0;
}

QStringList Sway::trayItems() const
{
    const QByteArray reply =
        runClient(QStringLiteral("gdbus"),
                  {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                   QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("--object-path"),
                   QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("--method"),
                   QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                   QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems")});
    QStringList items;
    // gdbus prints a GVariant text with strings in single quotes, and each quoted string is one
    // item: "(<['a', 'b']>,)" gives a and b.
    static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
    for (const QRegularExpressionMatch &m : quoted.globalMatch(QString::fromUtf8(reply)))
        items << m.captured(1);
    return items;
}

QByteArray Sway::launchToken()
{
#ifdef QAV_WAYLAND_ACTIVATION
    // Connected once and reused for every later token until stop.
    if (!m_launcher)
        m_launcher = wl_display_connect(QFile::encodeName(m_runtime + QStringLiteral("/wayland-1")).constData());
    if (!m_launcher)
        return {};
    LauncherGlobals globals;
    wl_registry *registry = wl_display_get_registry(m_launcher);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // One roundtrip delivers the globals, so onGlobal has bound the activation object if it
    // exists.
    wl_display_roundtrip(m_launcher);
    wl_registry_destroy(registry);
    if (!globals.activation)
        return {};
    QByteArray token;
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(globals.activation);
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
    xdg_activation_token_v1_commit(request);
    // The done event may take a few roundtrips; after three without it the token stays empty.
    for (int i = 0; i < 3 && token.isEmpty(); ++i)
        wl_display_roundtrip(m_launcher);
    xdg_activation_token_v1_destroy(request);
    xdg_activation_v1_destroy(globals.activation);
    // Sends the destroy requests at once, as the connection is not read again until the next call.
    wl_display_flush(m_launcher);
    return token;
#else
    return {};
#endif
}

} // namespace qav::test
