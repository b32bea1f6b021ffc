#pragma once

// A Wayland desktop of the test's own for what only a tiling compositor with a panel shows:
// Debian's sway with its headless back end and no input devices, and a swaybar with a tray
// (swaybar itself is the status notifier watcher) on a D-Bus session bus of the test's own.
// sway refuses to run as root, so a test run as root starts it (and with it swaybar) as the
// user "nobody" in a runtime folder of that user; the programs under test stay the test's
// user and reach the compositor by the socket's full path, and the bus by its address.

#include "xdesktop.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct wl_display;

namespace qav::test {

class Sway {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    // A window in sway's tree.
    struct View {
        QString name;
        QString appId;
        QRect rect;
        bool floating = false;
        bool focused = false;
        bool urgent = false;
    };

    Sway() = default;
    Sway(const Sway &) = delete;
    Sway &operator=(const Sway &) = delete;
    ~Sway();

    // Empty when sway, its bar, the bus and a keyboard run, else what did not start. The
    // keyboard is wtype's virtual one, kept for the whole run: a keyboard that comes and goes
    // with each key sent could send its key before a client has taken it on. `config` lines
    // come after the suite's own (output, bar with tray, no Xwayland).
    QString start(const QStringList &config = {});
    void stop();

    // The environment of a Wayland client of this sway (Qt's wayland platform, the bus).
    QProcessEnvironment client() const;
    // A short client run to its end: its standard output, empty when it failed.
    QByteArray runClient(const QString &program, const QStringList &args) const;
    QByteArray swaymsg(const QStringList &args) const;
    // The windows of the tree, tiled and floating; empty when sway did not answer.
    QList<View> views() const;
    // The whole output (grim); null when it failed.
    QImage screenshot() const;
    // Keys sent as from a keyboard (wtype arguments, such as "-k", "Down").
    bool keys(const QStringList &wtypeArgs) const;
    // The status notifier items the bar's tray shows, as "<bus name>/<object path>".
    QStringList trayItems() const;
    // A launch token as a launcher gets it from the compositor (xdg_activation_v1); empty
    // where none was given. The connection that asked stays open until stop().
    QByteArray launchToken();

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/qavsway.XXXXXX")};
    Child m_bus;
    Child m_sway;
    Child m_keyboard;
    QString m_runtime;
    QString m_busAddress;
    QString m_ipcSocket;
    wl_display *m_launcher = nullptr;
};

} // namespace qav::test
