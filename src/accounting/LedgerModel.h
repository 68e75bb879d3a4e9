#pragma once

#include "domain/ledger/LedgerList.h"

#include <QAbstractTableModel>

#include <memory>

namespace orvalia::accounting {

// "Grand Livre des Mouvements": the ledger entries a filter keeps (every one by default), newest
// first, with their date, description, stored category and amount under "Recette" or "Dépense".
// Rows are positions in the ledger; an entry's texts are read only when its row is shown.
class LedgerModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { DateColumn, DescriptionColumn, CategoryColumn, RevenueColumn, ExpenseColumn, ColumnCount };

    explicit LedgerModel(QObject *parent = nullptr);

    // Every entry of the ledger is shown until rows are chosen.
    void setLedger(std::shared_ptr<const domain::Ledger> ledger, const QString &currency);
    // The positions in the ledger of the rows shown, in order.
    void setRows(domain::LedgerPositions rows);
    const domain::Ledger *ledger() const { return m_ledger.get(); }
    const domain::LedgerPositions &rows() const { return m_rows; }
    // The ledger's row shown at a row of the table.
    domain::LedgerRow entryRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const domain::Ledger> m_ledger;
    domain::LedgerPositions m_rows;
    QString m_currency;
};

} // namespace orvalia::accounting
