#pragma once

#include "domain/RecordList.h"

#include "domain/personnel/Payroll.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace orvalia::personnel {

// The pay slip history, newest `createdAt` first: period, employee, gross, net, status and the
// row's actions.
class PaySlipTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        PeriodColumn,
        EmployeeColumn,
        GrossColumn,
        NetColumn,
        StatusColumn,
        ActionsColumn,
        ColumnCount
    };
    // Whether the slip on a row is paid (bool).
    static constexpr int PaidRole = Qt::UserRole + 20;

    explicit PaySlipTableModel(QObject *parent = nullptr);

    void setRecords(const domain::RecordList &records, const domain::RecordList &employees,
                    const QString &currency);
    const domain::PayrollRecord &slipAt(int row) const { return m_slips.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<domain::PayrollRecord> m_slips;
    QHash<QString, QString> m_names; // employee id → "{lastName} {firstName}"
    QString m_currency;
};

} // namespace orvalia::personnel
