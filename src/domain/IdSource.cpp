/*
 * Draws record identifiers from the clock and a random generator, keeping the clock by reference,
 * so that clock must outlive the source.
 */
#include "IdSource.h"

#include "Clock.h"
#include "Formatting.h"

#include <QRandomGenerator>

namespace orvalia::domain {

RandomIdSource::RandomIdSource(const Clock &clock, QRandomGenerator *generator)
    : m_clock(clock)
    , m_generator(generator ? generator : QRandomGenerator::system()) {}

QString RandomIdSource::newId() {
    return makeId(m_clock.now().toMSecsSinceEpoch(), m_generator->generateDouble());
}

QString RandomIdSource::newShortId() {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id;
    id.reserve(9);
    // bounded(36) excludes 36, so the index stays between 0 and 35.
    for (int i = 0; i < 9; ++i)
        id += QLatin1Char(alphabet[m_generator->bounded(36)]);
    return id;
}

} // namespace orvalia::domain
