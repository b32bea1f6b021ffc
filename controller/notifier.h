#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace qav {

// One desktop notification as the controller words it.
struct Notification {
    QString appName; // the name the desktop shows as the sender
    QString summary;
    QString body;         // plain text; a service that reads markup gets it escaped
    QString icon;         // a name of the icon theme
    QString desktopEntry; // the desktop file's name without ".desktop"
    QStringList actions;  // key, caption, key, caption, ...
};

// The desktop's notification service as the controller uses it; tests put a recorder in
// its place.
class Notifier {
public:
    enum class Delivery {
        NoService,        // nothing answered: the notification was not shown
        Shown,            // shown, but the service offers no actions
        ShownWithActions, // shown with its actions: waitForAction() can tell a click
    };

    // How the wait for the notification last shown ended.
    struct Answer {
        enum class End {
            Action,    // the user invoked `action`
            Dismissed, // the user closed it
            NotSeen,   // it expired, the service went away or `limit` passed: nobody saw it
        };
        End end = End::NotSeen;
        QString action;
    };

    virtual ~Notifier() = default;
    virtual Delivery notify(const Notification &notification) = 0;
    // Waits for the notification last shown, at most `limit`. The notification is closed
    // when the wait ends while it is still shown, so no bubble is left that does nothing.
    virtual Answer waitForAction(std::chrono::milliseconds limit) = 0;
    // Whether the notification last shown was answered already (before any wait).
    virtual bool answered() const = 0;
};

} // namespace qav
