#pragma once

// What an assistive technology would be told, caught in the test's own process: Qt's
// accessibility switched on (the offscreen platform never switches it on itself; Qt's own
// tests switch its platform accessibility on the same way) and every event recorded in
// place of the platform's bridge.

#include <QAccessible>
#include <QList>
#include <QString>

// The two entry points of Qt's platform layer Qt's own tests use for this.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility *accessibility() const;
};

namespace qav::test {

struct HeardEvent {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QObject *object = nullptr; // the view (or widget) that sent it
    int child = -1;
    QString name; // the target's name as a screen reader would read it
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
    QRect rect;
};

// Records the events while it lives; one at a time.
class AccessibilityRecorder {
public:
    AccessibilityRecorder()
    {
        instance() = this;
        QPlatformIntegration().accessibility()->setActive(true);
        m_previous = QAccessible::installUpdateHandler(&AccessibilityRecorder::heard);
    }
    ~AccessibilityRecorder()
    {
        QAccessible::installUpdateHandler(m_previous);
        QPlatformIntegration().accessibility()->setActive(false);
        instance() = nullptr;
    }
    AccessibilityRecorder(const AccessibilityRecorder &) = delete;
    AccessibilityRecorder &operator=(const AccessibilityRecorder &) = delete;

    QList<HeardEvent> events;
    void clear() { events.clear(); }
    // The events of one kind.
    QList<HeardEvent> of(QAccessible::Event type) const
    {
        QList<HeardEvent> found;
        for (const HeardEvent &e : events)
            if (e.type == type)
                found << e;
        return found;
    }

private:
    static AccessibilityRecorder *&instance()
    {
        static AccessibilityRecorder *recorder = nullptr;
        return recorder;
    }
    static void heard(QAccessibleEvent *event)
    {
        AccessibilityRecorder *r = instance();
        if (!r)
            return;
        HeardEvent e;
        e.type = event->type();
        e.object = event->object();
        e.child = event->child();
        if (QAccessibleInterface *target = event->accessibleInterface()) {
            e.name = target->text(QAccessible::Name);
            e.description = target->text(QAccessible::Description);
            e.role = target->role();
            e.rect = target->rect();
        }
        r->events << e;
    }
    QAccessible::UpdateHandler m_previous = nullptr;
};

} // namespace qav::test
