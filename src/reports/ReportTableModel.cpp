/*
 * Presents one report table to a Qt view, read only. setTable swaps the table, its columns and the
 * currency within a single model reset; data then formats each cell when asked, and headerData
 * reads the kept columns. Cells are aligned by their own kind, headers by that of their column.
 */
#include "ReportTableModel.h"

#include <QFont>

using namespace orvalia::domain;

namespace orvalia::reports {

ReportTableModel::ReportTableModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void ReportTableModel::setTable(ReportTable table, const QString &currency) {
    // The three fields must change together inside the reset, or a view could read new rows
    // against old columns.
    beginResetModel();
    m_table = std::move(table);
    m_columns = m_table.columns();
    m_currency = currency;
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_table.rowCount());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QList<ReportCell> &row = m_table.rows().at(index.row());
    // A row may hold fewer cells than there are columns; the rest stay blank.
    if (index.column() >= row.size())
        return {};
    const ReportCell &cell = row.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cell.display(m_currency);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (cell.isNumber() ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (m_table.isTotal(index.row())) {
            // Only the weight is set, so the delegate takes the family and size from the view's
            // font.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).label;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (m_columns.at(section).kind == ReportCell::Kind::Text ||
                                            m_columns.at(section).kind == ReportCell::Kind::Date
                                        ? Qt::AlignLeft
                                        : Qt::AlignRight));
    return {};
}

} // namespace orvalia::reports
