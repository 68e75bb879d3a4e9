#pragma once

#include "domain/ListSearch.h"
#include "domain/RecordList.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace orvalia::domain {
class Records;
} // namespace orvalia::domain

namespace orvalia::accounting {

// The register of issued documents that a filter keeps (every one by default), newest first. Rows
// are positions in the register; a record is read only when its row is shown.
class IssuedDocumentsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        KindColumn,
        NumberColumn,
        DateColumn,
        PartyColumn,
        AmountColumn,
        ActionsColumn,
        ColumnCount
    };

    explicit IssuedDocumentsModel(const domain::Records &records, QObject *parent = nullptr);
    // Reads the register again.
    void reload();
    void setFilter(const domain::ListFilter &filter);
    const domain::ListFilter &filter() const { return m_filter; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString documentIdAt(int row) const;

private:
    const domain::Records &m_records;
    domain::RecordList m_documents; // as they were when the register was read
    std::vector<qsizetype> m_positions;
    domain::ListFilter m_filter;
};

} // namespace orvalia::accounting
