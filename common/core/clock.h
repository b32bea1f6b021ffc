#pragma once

#include <QDate>
#include <QDateTime>

namespace qav {

// The one source of "today" and "now", so tests can fix the date.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    static SystemClock &instance()
    {
        static SystemClock clock;
        return clock;
    }
};

} // namespace qav
