/*
 * Presents the staff records as a read-only table. Records are kept as given and parsed into an
 * Employee when a cell is asked for, so the model holds no second copy that could fall out of
 * step. Views read the main text through the display role, while the second line, the avatar
 * letter and the record's id come through extra roles.
 */
#include "EmployeeModel.h"

#include "domain/Formatting.h"
#include "domain/personnel/Employee.h"
#include "widgets/TableDelegates.h"

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::personnel {

namespace {

QString orDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

} // namespace

EmployeeTableModel::EmployeeTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_currency(defaultCurrencyCode()) {}

// The whole model is reset, so views drop their selection and any index they held; find a row
// again by its record id.
void EmployeeTableModel::setEmployees(const RecordList &employees) {
    beginResetModel();
    m_employees = employees;
    endResetModel();
}

void EmployeeTableModel::setCurrency(const QString &currency) {
    if (currency == m_currency)
        return;
    m_currency = currency;
    // Salaries are formatted in data(), so announcing that one column is enough to redraw them.
    // Without rows the last index would be at row -1, hence the check.
    if (!m_employees.isEmpty())
        Q_EMIT dataChanged(index(0, SalaryColumn), index(rowCount() - 1, SalaryColumn));
}

// A table's cells have no children, so a valid parent gets zero rows, and likewise zero columns
// below.
int EmployeeTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_employees.size());
}

int EmployeeTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EmployeeTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_employees.size())
        return {};
    // Views ask for many roles per cell; the ones not served here leave before the record is
    // parsed.
    if (role != Qt::DisplayRole && role != SecondLineRole && role != AvatarRole && role != RecordIdRole &&
        role != Qt::ToolTipRole)
        return {};
    const Employee employee = Employee::fromJson(m_employees.at(index.row()).toObject());
    // Answered before the column is looked at, so any cell of the row gives the id, including the
    // actions column, which has no other data.
    if (role == RecordIdRole)
        return employee.id;

    switch (index.column()) {
    case NumberColumn:
        return role == Qt::DisplayRole ? QVariant(orDash(employee.employeeNumber)) : QVariant();
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return employee.fullName();
        // One capital letter from the trimmed last name: " martin" gives "M", and a blank name
        // gives "?".
        if (role == AvatarRole)
            return employee.lastName.trimmed().isEmpty() ? QStringLiteral("?")
                                                         : employee.lastName.trimmed().left(1).toUpper();
        // Both halves are always present, each with its own replacement text, so the separator
        // never stands alone.
        if (role == SecondLineRole)
            return QString((employee.nationality.isEmpty() ? QStringLiteral("Nationalité non renseignée")
                                                           : employee.nationality) +
                           QStringLiteral(" • ") +
                           (employee.contractType.isEmpty() ? QStringLiteral("Contrat non renseigné")
                                                            : employee.contractType));
        return {};
    case JobColumn:
        if (role == Qt::DisplayRole)
            return employee.jobTitle;
        if (role == SecondLineRole)
            return employee.department;
        return {};
    case ContactColumn:
        if (role == Qt::DisplayRole)
            return orDash(employee.phone);
        if (role == SecondLineRole)
            return employee.email;
        return {};
    case SalaryColumn:
        return role == Qt::DisplayRole ? QVariant(formatMoney(employee.baseSalary, m_currency)) : QVariant();
    default:
        return {};
    }
}

QVariant EmployeeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn:
        return QStringLiteral("Matricule");
    case NameColumn:
        return QStringLiteral("Personnel");
    case JobColumn:
        return QStringLiteral("Fonction");
    case ContactColumn:
        return QStringLiteral("Contact");
    case SalaryColumn:
        return QStringLiteral("Salaire de base");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

} // namespace orvalia::personnel
