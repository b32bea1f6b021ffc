#include "dbusnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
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
    const QString body = offered.contains(QLatin1String("body-markup")) ? n.body.toHtmlEscaped() : n.body;
    const QDBusMessage reply = call(QStringLiteral("Notify"), {QString(), uint(0), n.icon, n.summary, body,
                                                               actions ? n.actions : QStringList(), hints, int(-1)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Delivery::NoService;
    m_id = reply.arguments().constFirst().toUInt();
    m_ended = false;
    m_action.clear();
    return actions ? Delivery::ShownWithActions : Delivery::Shown;
}

QString DBusNotifier::waitForAction(std::chrono::milliseconds limit)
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
    if (!m_ended)
        call(QStringLiteral("CloseNotification"), {m_id});
    return m_action;
}

void DBusNotifier::onActionInvoked(uint id, const QString &key)
{
    if (id != m_id || m_ended)
        return;
    m_action = key;
    m_ended = true;
    Q_EMIT ended();
}

void DBusNotifier::onClosed(uint id, uint)
{
    if (id != m_id || m_ended)
        return;
    m_ended = true;
    Q_EMIT ended();
}

} // namespace qav
