#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QMenu;

namespace qav {

// The window the tray menu opens from on Wayland. There a menu becomes a popup only of a
// window of its own program; without one it is a window of its own, which a tiling
// compositor spreads over the whole screen. A panel's call to show the menu (the status
// notifier's ContextMenu and Activate) brings no such window along, so the anchor is one:
// a tiny frameless window of fixed size, which a tiling compositor floats. Once it is active
// (or after kWaitMs) the menu opens at it as its popup, and the anchor goes again when the
// menu closes. Where the compositor cannot grant a popup yet (the program has had no input),
// Qt shows the menu as a small window that belongs to the anchor, which floats as well; that
// one closes when the focus leaves the program.
class MenuAnchor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWaitMs = 1000;
    // How long the focus may be away from the program before an open menu closes (the
    // focus passes through "none" on its way from the anchor to the menu).
    static constexpr int kFocusAwayMs = 400;

    MenuAnchor();
    ~MenuAnchor() override;

    // Whether the tray menu needs an anchor here: on Wayland.
    static bool needed();
    // Opens `menu` from the anchor; nothing while it is open already.
    void popUp(QMenu *menu);

protected:
    bool event(QEvent *event) override;

private:
    void openMenu();
    void menuClosed();

    QPointer<QMenu> m_menu;
    QTimer m_wait;
    QTimer m_focusAway;
};

} // namespace qav
