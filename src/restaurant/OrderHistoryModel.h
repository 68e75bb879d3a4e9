#pragma once

#include "domain/ListSearch.h"
#include "domain/RecordList.h"
#include "domain/reports/ReportTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelection>
#include <QString>

#include <vector>

namespace orvalia::domain {
class Records;
} // namespace orvalia::domain

namespace orvalia::restaurant {

// The restaurant's history: the paid orders and those added to a client's bill that a filter
// keeps (every one by default), newest first. Rows are positions in the orders; a record is read
// only when its row is shown. The ticked rows
// are kept as ranges of rows, so that ticking the whole history of years is one range.
class OrderHistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        SelectColumn,
        DateColumn,
        ReferenceColumn,
        ClientColumn,
        AmountColumn,
        StatusColumn,
        ActionsColumn,
        ColumnCount
    };

    explicit OrderHistoryModel(const domain::Records &records, QObject *parent = nullptr);
    // Reads the history again; the selection keeps the orders still there.
    void reload();
    // Keeps the orders the filter holds (reads the history again).
    void setFilter(const domain::ListFilter &filter);
    const domain::ListFilter &filter() const { return m_filter; }
    // The positions in the orders of the rows shown, in order.
    const std::vector<qsizetype> &positions() const { return m_positions; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The history as it is exported: date, reference (room or table), client, amount, status (the
    // date as a date, the amount as an amount), one row read per call.
    static QList<domain::ReportColumn> exportColumns();
    void exportRow(int row, QList<domain::ReportCell> &cells) const;

    QString orderIdAt(int row) const;
    // Whether the row's order has an invoice to print again.
    bool hasInvoice(int row) const;
    // The ids of the ticked orders, in row order (each record is read: for the actions on them).
    QStringList selectedIds() const;
    bool hasSelection() const { return !m_selection.isEmpty(); }
    qsizetype selectedCount() const;
    bool allSelected() const;
    void selectAll(bool selected);
    void clearSelection();

Q_SIGNALS:
    void selectionChanged();

private:
    QString referenceText(const QJsonObject &order) const;
    QString clientText(const QJsonObject &order) const;

    const domain::Records &m_records;
    domain::RecordList m_orders; // as they were when the history was read
    std::vector<qsizetype> m_positions;
    domain::ListFilter m_filter;
    QItemSelection m_selection; // rows of the select column

    QHash<QString, QString> m_roomNumbers;
};

} // namespace orvalia::restaurant
