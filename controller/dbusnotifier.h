#pragma once

#include "notifier.h"

#include <QObject>

class QDBusServiceWatcher;

namespace qav {

// The freedesktop notification service (org.freedesktop.Notifications) on the session
// bus. Without a session bus, or when nothing owns or starts the service within a few
// seconds, notify() reports NoService.
class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    explicit DBusNotifier(QObject *parent = nullptr);
    Delivery notify(const Notification &notification) override;
    Answer waitForAction(std::chrono::milliseconds limit) override;
    bool answered() const override { return m_ended; }

Q_SIGNALS:
    void ended(); // the awaited notification was acted on or closed

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &key);
    void onClosed(uint id, uint reason);
    void onOwnerChanged();

private:
    uint m_id = 0;
    bool m_ended = false;
    bool m_shown = false; // still on screen as far as the service has told
    Answer m_answer;
    QDBusServiceWatcher *m_watcher = nullptr;
};

} // namespace qav
