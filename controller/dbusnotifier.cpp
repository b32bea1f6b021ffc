#include "dbusnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>

namespace qav {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, DBusNotifier::kCallTimeoutMs);
}

} // namespace

DBusNotifier::DBusNotifier(QObject *parent) : QObject(parent) {}

Notifier::Delivery DBusNotifier::notify(const Notification &n)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Delivery::NoService;
    // Asking for the capabilities also starts a service that the bus starts on demand.
    const QDBusMessage capabilities = call(QStringLiteral("GetCapabilities"));
    if (capabilities.type() != QDBusMessage::ReplyMessage || capabilities.arguments().isEmpty())
        return Delivery::NoService;
    const QStringList offered = capabilities.arguments().constFirst().toStringList();
    const bool actions = offered.contains(QLatin1String("actions"));

    // Listened to before the notification exists, so no answer to it can be missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), n.desktopEntry);
    // A reminder stays until the user acts: no timeout, kept after an action, and the
    // urgency the services keep on screen however they treat the timeout.
    hints.insert(QStringLiteral("resident"), true);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    const QString body = offered.contains(QLatin1String("body-markup")) ? n.body.toHtmlEscaped() : n.body;
    const QDBusMessage reply = call(QStringLiteral("Notify"), {n.appName, uint(0), n.icon, n.summary, body,
                                                               actions ? n.actions : QStringList(), hints, int(0)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Delivery::NoService;
    m_id = reply.arguments().constFirst().toUInt();
    m_ended = false;
    m_shown = true;
    m_answer = {};
    // A service that leaves the bus, or is replaced, takes the notification with it and
    // never answers: the wait must not go on for it.
    if (!m_watcher) {
        m_watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusNotifier::onOwnerChanged);
    }
    return actions ? Delivery::ShownWithActions : Delivery::Shown;
}

Notifier::Answer DBusNotifier::waitForAction(std::chrono::milliseconds limit)
{
    if (!m_ended) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &DBusNotifier::ended, &loop, &QEventLoop::quit);
        timer.start(limit);
        loop.exec();
    }
    if (m_shown)
        call(QStringLiteral("CloseNotification"), {m_id});
    m_shown = false;
    return m_answer;
}

void DBusNotifier::onActionInvoked(uint id, const QString &key)
{
    if (id != m_id || m_ended)
        return;
    // The notification stays after the action (resident) and is closed by the wait, so
    // no bubble with dead buttons is left behind.
    m_answer = {Answer::End::Action, key};
    m_ended = true;
    Q_EMIT ended();
}

void DBusNotifier::onClosed(uint id, uint reason)
{
    if (id != m_id || m_ended)
        return;
    // Only a close by the user (reason 2) means the reminder was seen; an expired one
    // (1) or one closed for a reason not given must come back.
    m_answer = {reason == 2 ? Answer::End::Dismissed : Answer::End::NotSeen, QString()};
    m_shown = false;
    m_ended = true;
    Q_EMIT ended();
}

void DBusNotifier::onOwnerChanged()
{
    if (m_id == 0 || m_ended)
        return;
    m_answer = {Answer::End::NotSeen, QString()};
    m_shown = false;
    m_ended = true;
    Q_EMIT ended();
}

} // namespace qav
