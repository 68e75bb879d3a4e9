/*
 * Serves the menu to a table view from a copy of its own. `setMenu` replaces the items and the
 * currency together, and `data` then answers by column and role from that copy, so later changes
 * to the records show only after another `setMenu`.
 */
#include "MenuModel.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "widgets/TableDelegates.h"

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

QString menuItemLine(const MenuItem &item) {
    const QString day = item.date.isEmpty() ? QStringLiteral("Date non renseignée") : formatDate(item.date);
    return QStringList{item.category,
                       item.available ? QStringLiteral("Disponible") : QStringLiteral("Indisponible"), day}
        .join(QStringLiteral(" • "));
}

// The default currency only serves until the first `setMenu`, while there are no rows.
MenuTableModel::MenuTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_currency(defaultCurrencyCode()) {}

void MenuTableModel::setMenu(const Records &records) {
    // The items and the currency change inside one reset, so a view never formats new prices with
    // the old currency.
    beginResetModel();
    m_items = menuByDate(records);
    m_currency = records.currency();
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int MenuTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int MenuTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MenuTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const MenuItem &item = m_items.at(index.row());
    // Answered before the columns are told apart, so each cell of a row, the actions cell
    // included, gives the item's id.
    if (role == RecordIdRole)
        return item.id;
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item.name;
        // The name cell carries a second text under its own role, for a delegate that draws two
        // lines.
        if (role == SecondLineRole)
            return menuItemLine(item);
        return {};
    case DetailsColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item.details;
        return {};
    case PriceColumn:
        return role == Qt::DisplayRole ? QVariant(formatMoney(item.price, m_currency)) : QVariant();
    // The actions column ends here: it has no text of its own.
    default:
        return {};
    }
}

QVariant MenuTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Menu");
    case DetailsColumn:
        return QStringLiteral("Détail");
    case PriceColumn:
        return QStringLiteral("Prix");
    default:
        return QString();
    }
}

} // namespace orvalia::restaurant
