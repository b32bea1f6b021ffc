#pragma once

#include "core/clock.h"

namespace qav {

// A clock that stands still unless told to move.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_now(std::move(at)) {}
    explicit FixedClock(QDate day, QTime time = QTime(12, 0)) : m_now(day, time) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &at) { m_now = at; }
    void setDate(const QDate &day) { m_now.setDate(day); }
    void advanceSecs(qint64 secs) { m_now = m_now.addSecs(secs); }

private:
    QDateTime m_now;
};

} // namespace qav
