#pragma once

#include "domain/Records.h"

#include <array>

namespace orvalia::reports {

// A copy of the collections taken on the interface thread, with the values already derived from
// them, to be read by a report on a worker thread while the application goes on changing its own.
// The lists share their records with the originals (nothing is copied record by record).
class RecordsSnapshot final : public domain::Records {
public:
    explicit RecordsSnapshot(const domain::Records &source);

    const domain::RecordList &list(domain::CollectionId id) const override {
        return m_lists[static_cast<std::size_t>(id)];
    }
    const QJsonObject &settings() const override { return m_settings; }

private:
    std::array<domain::RecordList, domain::collectionCount> m_lists;
    QJsonObject m_settings;
};

} // namespace orvalia::reports
