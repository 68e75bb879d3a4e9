#pragma once

#include "domain/Clock.h"

namespace orvalia::test {

// A clock that moves on one millisecond at every reading, as a real one does between two
// readings: what an action writes shows whether it read the time once or several times.
class MovingClock final : public domain::Clock {
public:
    explicit MovingClock(QDateTime start)
        : m_next(std::move(start)) {}
    QDateTime now() const override {
        const QDateTime moment = m_next;
        m_next = m_next.addMSecs(1);
        ++m_readings;
        return moment;
    }
    int readings() const { return m_readings; }

private:
    mutable QDateTime m_next;
    mutable int m_readings = 0;
};

} // namespace orvalia::test
