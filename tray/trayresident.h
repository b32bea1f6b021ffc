#pragma once

#include "core/clock.h"
#include "core/companions.h"
#include "datewatch.h"
#include "frminfo.h"
#include "menuanchor.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace qav {

// The tray resident: its icon, popup menu and info window around the date watch. Without a
// system tray it keeps watching and offers its menu from the info window, which then stays
// reachable instead of hiding.
class TrayResident : public QObject {
    Q_OBJECT
public:
    static constexpr auto kTipActive = "Qavimor 2.0 - aktiv";
    static constexpr auto kTipAsleep = "Qavimor 2.0 - schläft";
    static constexpr auto kIconActive = ":/qav/tray_active.png";
    static constexpr auto kIconAsleep = ":/qav/tray_inactive.png";
    static constexpr auto kExitQuestion =
        "Wollen Sie den QAV 2.0 wirklich beenden\nund somit aus der Taskleiste entfernen ?";
    static constexpr auto kAlreadyRunning = "Der Qavimor 2.0 läuft bereits in der Taskleiste.";
    // How long a controller started from a picture may take to answer activation before a
    // click on a picture starts another.
    static constexpr int kPictureStartMs = 4000;

    TrayResident(const Clock &clock, const QString &installFolder, QObject *parent = nullptr);
    ~TrayResident() override;

    // Start-up after the running-copy test: reads the settings, shows the icon and hides the
    // window (or shows it with its menu button when there is no tray).
    void start(bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable());

    // A second start of the resident: without a notification area it brings the running
    // copy's info window back through `activate` (true: done); with one, or when the
    // running copy does not answer, the caller says that it runs (false).
    static bool secondStartActivates(bool trayAvailable, const std::function<bool()> &activate);
    // Another start asked for the running copy: without a notification area the info
    // window comes back whole; with one the window comes to the front as it is.
    void activate(bool restore);

    frmInfo *window() const { return m_window.get(); }
    QMenu *menu() const { return m_menu.get(); }
    // A menu item by its name ("puEXIT", "puControl", ...).
    QAction *action(const QString &name) const;
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    DateWatch &watch() { return m_watch; }
    bool hasTray() const { return m_trayAvailable; }
    QString iconTip() const { return m_tray->toolTip(); }

    // The system beep and the desktop's opener of files; tests replace them.
    void setBeeper(std::function<void()> beep);
    void setUrlOpener(std::function<bool(const QUrl &)> open) { m_openUrl = std::move(open); }

public Q_SLOTS:
    // The icon's clicks: a single click counts once the double-click interval has passed.
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void showMenu(QAction *defaultAction);
    void showInfo(int heightTwips);
    void dismissInfo();
    void askExit();
    void startCompanion(qav::Program program);
    void openTips();
    void multipleControl();
    void onPictureClicked(int index);

Q_SIGNALS:
    // The user confirmed "Beenden".
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void showSwitch(bool on);
    void setTrayAvailable(bool available);

    QString m_installFolder;
    DateWatch m_watch;
    std::unique_ptr<frmInfo> m_window;
    std::unique_ptr<QMenu> m_menu;
    // Made on first use, only where the menu needs a window to open from (Wayland).
    std::unique_ptr<MenuAnchor> m_anchor;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer m_leftClick;
    QTimer m_rightClick;
    QTimer m_trayProbe;
    // Runs from a picture's start of the controller until the controller answers activation.
    QTimer m_pictureStart;
    bool m_trayAvailable = false;
    bool m_asking = false;
    std::function<void()> m_beep;
    std::function<bool(const QUrl &)> m_openUrl;
};

} // namespace qav
