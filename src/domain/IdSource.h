#pragma once

#include <QString>

class QRandomGenerator;

namespace orvalia::domain {

class Clock;

// Makes record identifiers. Random draws come from an injected generator so tests are repeatable.
class IdSource {
public:
    virtual ~IdSource() = default;
    // Time in milliseconds in base 36, "-", and seven random base-36 digits.
    virtual QString newId() = 0;
    // Nine random characters from 0-9 and a-z, used by rooms and bookings.
    virtual QString newShortId() = 0;
};

class RandomIdSource final : public IdSource {
public:
    // Uses the system's cryptographically seeded generator unless another is given.
    explicit RandomIdSource(const Clock &clock, QRandomGenerator *generator = nullptr);
    QString newId() override;
    QString newShortId() override;

private:
    const Clock &m_clock;
    QRandomGenerator *m_generator; // not owned
};

// Predictable identifiers for tests: "id-1", "id-2", … and "short0001", "short0002", …
class SequentialIdSource final : public IdSource {
public:
    QString newId() override { return QStringLiteral("id-%1").arg(++m_next); }
    QString newShortId() override {
        return QStringLiteral("short%1").arg(++m_nextShort, 4, 10, QLatin1Char('0'));
    }

private:
    int m_next = 0;
    int m_nextShort = 0;
};

} // namespace orvalia::domain
