#pragma once

#include "domain/reports/ReportTable.h"

#include <QAbstractTableModel>

namespace orvalia::reports {

// One table of a report as the view shows it: amounts through the application's formatting,
// numbers aligned to the right, totals in bold.
class ReportTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ReportTableModel(QObject *parent = nullptr);

    void setTable(domain::ReportTable table, const QString &currency);
    const domain::ReportTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    domain::ReportTable m_table;
    QList<domain::ReportColumn> m_columns;
    QString m_currency;
};

} // namespace orvalia::reports
