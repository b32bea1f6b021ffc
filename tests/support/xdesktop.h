#pragma once

// A desktop of the test's own for what only a real X server with a window manager shows
// (placement with frames, focus, a notification area): Xvfb on a display it picks itself,
// openbox, and optionally trayer as the notification area.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace qav::test {

// A process of the test that is ended (and waited for) when the test ends, however it ends.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child();
};

// The output of a short X client run on `display`; empty when it failed.
QString xclient(const QString &program, const QStringList &args, const QString &display);

struct XDesktop {
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    Child xserver;
    Child wm;
    Child tray;
    QString display;

    // Empty when the desktop runs, else what did not start.
    QString start(bool withTray = false);
    // The environment of a Qt program on this desktop.
    QList<std::pair<QString, QString>> env() const;
    // The first visible window whose name matches `pattern` (xdotool); empty while none.
    QString visibleWindow(const QString &pattern) const;
    bool viewable(const QString &window) const;
};

} // namespace qav::test
