#pragma once

// The accessibility events of the test's own process, as the bridge to a screen reader
// receives them, recorded with what the object said at that moment. Qt sends events only
// while the platform's accessibility is active; the offscreen platform's is switched on
// here as Qt's own accessibility tests do.

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

QT_BEGIN_NAMESPACE
// Qt's platform classes, declared only as far as the switch needs them.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration *platform_integration;
};
QT_END_NAMESPACE

namespace qav::test {

// What a screen reader reads of `object` (its name unless `text` says otherwise); empty
// where it has no accessible interface.
inline QString accessibleText(QObject *object, QAccessible::Text text = QAccessible::Name)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(text) : QString();
}

struct HeardEvent {
    QPointer<QObject> object; // the widget (or view) that sent it
    QAccessible::Event type = QAccessible::InvalidEvent;
    int child = -1;      // the item of a view, else -1
    QString name;        // the object's (or its item's) accessible name at the event
    QString description; // and its description
    QAccessible::Role role = QAccessible::NoRole;
    QRect rect;
};

// One at a time; it records from its construction to its destruction.
class AccessibilityEvents {
public:
    AccessibilityEvents()
    {
        s_current = this;
        m_previous = QAccessible::installUpdateHandler(&AccessibilityEvents::handle);
        if (QGuiApplicationPrivate::platform_integration)
            if (QPlatformAccessibility *a = QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(true);
    }
    ~AccessibilityEvents()
    {
        QAccessible::installUpdateHandler(m_previous);
        if (QGuiApplicationPrivate::platform_integration)
            if (QPlatformAccessibility *a = QGuiApplicationPrivate::platform_integration->accessibility())
                a->setActive(false);
        s_current = nullptr;
    }
    AccessibilityEvents(const AccessibilityEvents &) = delete;
    AccessibilityEvents &operator=(const AccessibilityEvents &) = delete;

    void clear() { m_events.clear(); }
    const QList<HeardEvent> &events() const { return m_events; }
    // The events of one kind, in order.
    QList<HeardEvent> of(QAccessible::Event type) const
    {
        QList<HeardEvent> found;
        for (const HeardEvent &e : m_events)
            if (e.type == type)
                found.append(e);
        return found;
    }
    // The names `object` had at each event of `type`, in order.
    QStringList names(const QObject *object, QAccessible::Event type) const
    {
        QStringList result;
        for (const HeardEvent &e : m_events)
            if (e.object == object && e.type == type)
                result.append(e.name);
        return result;
    }
    bool heard(const QObject *object, QAccessible::Event type) const
    {
        for (const HeardEvent &e : m_events)
            if (e.object == object && e.type == type)
                return true;
        return false;
    }
    // The objects that got the focus event, in order.
    QList<QObject *> focused() const
    {
        QList<QObject *> result;
        for (const HeardEvent &e : m_events)
            if (e.type == QAccessible::Focus)
                result.append(e.object.data());
        return result;
    }

private:
    static void handle(QAccessibleEvent *event)
    {
        if (!s_current)
            return;
        HeardEvent heard;
        heard.object = event->object();
        heard.type = event->type();
        heard.child = event->child();
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            heard.name = iface->text(QAccessible::Name);
            heard.description = iface->text(QAccessible::Description);
            heard.role = iface->role();
            heard.rect = iface->rect();
        }
        s_current->m_events.append(heard);
    }

    static inline AccessibilityEvents *s_current = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
    QList<HeardEvent> m_events;
};

} // namespace qav::test
