/*
 * Holds the pay slip history in memory, ready for a table view. setRecords replaces the slips, the
 * employee names and the currency together inside a model reset, and the view then pulls cells
 * through data and headerData. Drawing a cell therefore reads only these three members, never the
 * stored collections. A row number is a position in the sorted list and holds only until the next
 * setRecords; RecordIdRole gives the id that outlasts it.
 */
#include "PaySlipModel.h"

#include "domain/Formatting.h"
#include "widgets/TableDelegates.h"

#include <algorithm>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::personnel {

PaySlipTableModel::PaySlipTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_currency(defaultCurrencyCode()) {}

void PaySlipTableModel::setRecords(const RecordList &records, const RecordList &employees,
                                   const QString &currency) {
    beginResetModel();
    m_slips.clear();
    m_slips.reserve(records.size());
    for (const QJsonValue &value : records)
        m_slips << PayrollRecord::fromJson(value.toObject());
    // ISO moments compare as texts; slips saved in the same instant keep their stored order.
    std::stable_sort(m_slips.begin(), m_slips.end(), [](const PayrollRecord &a, const PayrollRecord &b) {
        return a.createdAt > b.createdAt;
    });
    // Names are rebuilt from scratch, so an employee no longer in the list loses the entry here;
    // data takes a missing id as a deleted employee.
    m_names.clear();
    for (const QJsonValue &value : employees) {
        const Employee employee = Employee::fromJson(value.toObject());
        m_names.insert(employee.id, employee.fullName());
    }
    m_currency = currency;
    endResetModel();
}

int PaySlipTableModel::rowCount(const QModelIndex &parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_slips.size());
}

int PaySlipTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PaySlipTableModel::data(const QModelIndex &index, int role) const {
    // Guards the access to m_slips below, which must not be given a row past the end.
    if (!index.isValid() || index.row() >= m_slips.size())
        return {};
    const PayrollRecord &slip = m_slips.at(index.row());
    if (role == RecordIdRole)
        return slip.id;
    if (role == PaidRole)
        return slip.isPaid();
    if (role == BadgeToneRole && index.column() == StatusColumn)
        return slip.isPaid() ? QStringLiteral("green") : QStringLiteral("amber");
    // The same missing name that makes the display text fall back to deletedEmployee also turns
    // the cell into a grey badge; known employees get no tone.
    if (role == BadgeToneRole && index.column() == EmployeeColumn && !m_names.contains(slip.employeeId))
        return QStringLiteral("grey");
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case PeriodColumn:
        return slip.period;
    case EmployeeColumn:
        return m_names.value(slip.employeeId, payrollMessages::deletedEmployee);
    case GrossColumn:
        return formatMoney(slip.grossSalary, m_currency);
    case NetColumn:
        return formatMoney(slip.netPay, m_currency);
    case StatusColumn:
        return payStatusText(slip.isPaid());
    // ActionsColumn ends here: it has no text.
    default:
        return {};
    }
}

QVariant PaySlipTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case PeriodColumn:
        return QStringLiteral("Période");
    case EmployeeColumn:
        return QStringLiteral("Personnel");
    case GrossColumn:
        return QStringLiteral("Brut");
    case NetColumn:
        return QStringLiteral("Net");
    case StatusColumn:
        return QStringLiteral("Statut");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

} // namespace orvalia::personnel
