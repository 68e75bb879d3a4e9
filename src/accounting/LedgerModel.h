#pragma once

#include "domain/ledger/Ledger.h"

#include <QAbstractTableModel>

#include <memory>

namespace orvalia::accounting {

// "Grand Livre des Mouvements": every ledger entry, newest first, with its date, description,
// stored category and its amount under "Recette" or "Dépense". Rows are read only when shown.
class LedgerModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { DateColumn, DescriptionColumn, CategoryColumn, RevenueColumn, ExpenseColumn, ColumnCount };

    explicit LedgerModel(QObject *parent = nullptr);

    void setLedger(std::shared_ptr<const domain::Ledger> ledger, const QString &currency);
    const domain::Ledger *ledger() const { return m_ledger.get(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const domain::Ledger> m_ledger;
    QString m_currency;
};

} // namespace orvalia::accounting
