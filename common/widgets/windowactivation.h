#pragma once

#include <QByteArray>

class QWindow;

namespace qav {

// How the desktop's own activation protocol was asked to bring a window forward.
enum class DesktopActivation {
    // Not at all: no such protocol here (X11, a compositor without it, a build without
    // Wayland support); Qt's own activation is all there is.
    None,
    // With the launch token the starting program handed over.
    LaunchToken,
    // With a token this program requested itself: the compositor decides whether that
    // earns the focus or only marks the window as wanting attention.
    OwnToken,
};

// Asks a Wayland compositor that offers xdg_activation_v1 to activate `window` (shown, so it
// has a surface): with `launchToken` where a launcher handed one over, else with a token
// requested for the occasion. Qt 6.4 passes no token on by itself, so without this a
// compositor never hears that the window wants to come forward.
DesktopActivation requestDesktopActivation(QWindow *window, const QByteArray &launchToken);

} // namespace qav
