/*
 * Copies each list and then its derived values, so that a report can read them apart from the
 * source.
 */
#include "RecordsSnapshot.h"

using namespace orvalia::domain;

namespace orvalia::reports {

RecordsSnapshot::RecordsSnapshot(const Records &source)
    : m_settings(source.settings()) {
    for (const CollectionId id : allCollections) {
        // Settings came whole through the initialiser, so its list slot stays empty.
        if (id == CollectionId::Settings)
            continue;
        m_lists[static_cast<std::size_t>(id)] = source.list(id);
        adoptDerived(id, source.derivedValues(id));
    }
}

} // namespace orvalia::reports
