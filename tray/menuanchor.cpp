#include "menuanchor.h"

#include "core/companions.h"

#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

namespace qav {

MenuAnchor::MenuAnchor() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("menuAnchor"));
    setWindowTitle(programCaption(Program::Tray));
    setAccessibleName(programCaption(Program::Tray));
    // A fixed size is what makes a tiling compositor float the window instead of tiling it.
    setFixedSize(1, 1);
    m_wait.setSingleShot(true);
    m_wait.setInterval(kWaitMs);
    connect(&m_wait, &QTimer::timeout, this, &MenuAnchor::openMenu);
    m_focusAway.setSingleShot(true);
    m_focusAway.setInterval(kFocusAwayMs);
    connect(&m_focusAway, &QTimer::timeout, this, [this] {
        if (m_menu && m_menu->isVisible() && !QGuiApplication::focusWindow())
            m_menu->close();
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (!focus && m_menu && m_menu->isVisible())
            m_focusAway.start();
    });
}

MenuAnchor::~MenuAnchor()
{
    if (m_menu && m_menu->windowHandle())
        m_menu->windowHandle()->setTransientParent(nullptr);
}

bool MenuAnchor::needed()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void MenuAnchor::popUp(QMenu *menu)
{
    if (m_menu && (m_menu->isVisible() || m_wait.isActive()))
        return;
    m_menu = menu;
    connect(menu, &QMenu::aboutToHide, this, &MenuAnchor::menuClosed, Qt::UniqueConnection);
    show();
    raise();
    activateWindow();
    m_wait.start();
}

bool MenuAnchor::event(QEvent *event)
{
    // Active, the anchor has the keyboard, and the compositor grants its popup the grab.
    if (event->type() == QEvent::WindowActivate && m_wait.isActive()) {
        m_wait.stop();
        QTimer::singleShot(0, this, &MenuAnchor::openMenu);
    }
    return QWidget::event(event);
}

void MenuAnchor::openMenu()
{
    if (!m_menu || !isVisible())
        return;
    m_menu->winId();
    m_menu->windowHandle()->setTransientParent(windowHandle());
    m_menu->popup(mapToGlobal(QPoint(0, 0)));
}

void MenuAnchor::menuClosed()
{
    if (!m_menu)
        return;
    disconnect(m_menu, &QMenu::aboutToHide, this, &MenuAnchor::menuClosed);
    m_focusAway.stop();
    // Once the menu is gone, for a popup must not outlive the window it belongs to.
    QTimer::singleShot(0, this, [this] {
        // The menu opened elsewhere (the info window's button) is a popup of that window again.
        if (m_menu && m_menu->windowHandle())
            m_menu->windowHandle()->setTransientParent(nullptr);
        hide();
    });
}

} // namespace qav
