#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace qav {

// One desktop notification as the controller words it.
struct Notification {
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

    virtual ~Notifier() = default;
    virtual Delivery notify(const Notification &notification) = 0;
    // Waits for the notification last shown: the key of the action the user invoked, or
    // an empty text when it was closed or `limit` passed. The notification is closed
    // when the wait ends without an action, so no bubble is left that does nothing.
    virtual QString waitForAction(std::chrono::milliseconds limit) = 0;
};

} // namespace qav
