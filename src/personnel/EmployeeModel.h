#pragma once

#include "domain/RecordList.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QString>

namespace orvalia::personnel {

// The staff register in collection order: staff number, name with nationality and contract,
// job with department, contact, base salary and the row's actions.
class EmployeeTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        NumberColumn,
        NameColumn,
        JobColumn,
        ContactColumn,
        SalaryColumn,
        ActionsColumn,
        ColumnCount
    };

    explicit EmployeeTableModel(QObject *parent = nullptr);

    void setEmployees(const domain::RecordList &employees);
    void setCurrency(const QString &currency);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    domain::RecordList m_employees;
    QString m_currency;
};

} // namespace orvalia::personnel
