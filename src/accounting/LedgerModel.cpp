/*
 * Turns a shared ledger and a list of positions into table cells, formatting dates and amounts
 * when a view asks for them. setLedger installs a ledger with its currency and shows all of it;
 * setRows then replaces that choice, so a filter has to be applied again after each new ledger.
 * Both wrap the swap in a model reset, which makes attached views drop the indexes they hold. A
 * cell read goes from table row through m_rows to a ledger position.
 */
#include "LedgerModel.h"

#include "domain/Formatting.h"
#include "widgets/Style.h"
#include "widgets/TableDelegates.h"

#include <QColor>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::accounting {

LedgerModel::LedgerModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void LedgerModel::setLedger(std::shared_ptr<const Ledger> ledger, const QString &currency) {
    beginResetModel();
    m_ledger = std::move(ledger);
    m_currency = currency;
    // Positions chosen for the previous ledger mean nothing in a new one, so that choice is
    // dropped here. A null ledger leaves no rows.
    m_rows = LedgerPositions::every(m_ledger ? m_ledger->size() : 0);
    endResetModel();
}

void LedgerModel::setRows(LedgerPositions rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Gives a default LedgerRow when no ledger is set or the row is outside the table, such as -1 for
// no selection.
LedgerRow LedgerModel::entryRow(int row) const {
    if (!m_ledger || row < 0 || row >= rowCount())
        return {};
    return m_ledger->row(m_rows.at(row));
}

int LedgerModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() || !m_ledger ? 0 : static_cast<int>(m_rows.size());
}

int LedgerModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LedgerModel::data(const QModelIndex &index, int role) const {
    if (!m_ledger || !index.isValid() || index.row() >= rowCount())
        return {};
    const qsizetype position = m_rows.at(index.row());
    // setRows takes positions unchecked; one at or past the ledger's end gives an empty cell here.
    if (position >= m_ledger->size())
        return {};
    const Ledger::Entry &entry = m_ledger->entry(position);
    const bool revenue = entry.kind == Ledger::Kind::Revenue;
    const bool expense = entry.kind == Ledger::Kind::Expense;
    switch (role) {
    case Qt::TextAlignmentRole:
        if (index.column() == RevenueColumn || index.column() == ExpenseColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (index.column() == RevenueColumn && revenue)
            return palette::green;
        if (index.column() == ExpenseColumn && expense)
            return palette::red;
        if (index.column() == DateColumn || index.column() == CategoryColumn)
            return palette::slate500;
        return {};
    // Answered before the column is looked at, so each cell of a row gives the same id.
    case RecordIdRole:
        return m_ledger->row(position).id;
    case Qt::DisplayRole:
    // Both roles go on to the column switch and differ only for the description, which the tooltip
    // shows whole.
    case Qt::ToolTipRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case DateColumn:
        return formatDate(m_ledger->row(position).date);
    case DescriptionColumn: {
        const QString description = m_ledger->row(position).description;
        return role == Qt::ToolTipRole ? description : oneLine(description);
    }
    case CategoryColumn:
        return m_ledger->row(position).category;
    case RevenueColumn:
        return revenue ? formatMoney(entry.amount, m_currency) : QStringLiteral("-");
    case ExpenseColumn:
        return expense ? formatMoney(entry.amount, m_currency) : QStringLiteral("-");
    default:
        return {};
    }
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole && (section == RevenueColumn || section == ExpenseColumn))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DateColumn:
        return QStringLiteral("Date");
    case DescriptionColumn:
        return QStringLiteral("Description");
    case CategoryColumn:
        return QStringLiteral("Catégorie");
    case RevenueColumn:
        return QStringLiteral("Recette");
    case ExpenseColumn:
        return QStringLiteral("Dépense");
    default:
        return {};
    }
}

} // namespace orvalia::accounting
