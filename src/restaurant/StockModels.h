#pragma once

#include "domain/RecordList.h"
#include "domain/reports/ReportTable.h"

#include "domain/restaurant/MovementList.h"
#include "widgets/TableDelegates.h"

#include <QAbstractTableModel>
#include <QJsonArray>

#include <memory>
#include <vector>

namespace orvalia::domain {
class Records;
} // namespace orvalia::domain

namespace orvalia::restaurant {

// The stock table: one row per product, in collection order.
class ProductTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ProductColumn,
        PackagingColumn,
        StockColumn,
        BuyPriceColumn,
        SellPriceColumn,
        ModeColumn,
        ActionsColumn,
        ColumnCount
    };
    // Whether the row's product is counted by hand (true) or sold by the restaurant.
    static constexpr int ManualRole = Qt::UserRole + 40;

    explicit ProductTableModel(QObject *parent = nullptr);

    void setRecords(const domain::Records &records);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    domain::RecordList m_products;
    QString m_currency;
};

// The buttons of a product row: "Inventaire" for the products counted by hand, "Appro." and
// "Suppr." for every product.
class ProductActionsDelegate : public widgets::ChosenRowActionsDelegate {
    Q_OBJECT

public:
    enum Action { Count, Supply, Delete };

    explicit ProductActionsDelegate(QObject *parent = nullptr);

    widgets::RowActionsDelegate *actionsFor(const QModelIndex &index) const override;
    // Where an action's button stands in a cell; empty when the row has no such button.
    QRect buttonRect(const QModelIndex &index, const QRect &cell, Action action) const;

Q_SIGNALS:
    void triggered(const QModelIndex &index, orvalia::restaurant::ProductActionsDelegate::Action action);

private:
    widgets::RowActionsDelegate *m_manual;
    widgets::RowActionsDelegate *m_automatic;
};

// The movements list, newest first, through the three filters. Only the rows on screen are read
// from the records.
class MovementTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        DateColumn,
        ProductColumn,
        TypeColumn,
        QuantityColumn,
        StockAfterColumn,
        ActionsColumn,
        ColumnCount
    };

    explicit MovementTableModel(QObject *parent = nullptr);

    void setRecords(const domain::Records &records);
    void setFilter(const domain::MovementFilter &filter);
    const domain::MovementFilter &filter() const { return m_filter; }

    // The movements as they are exported: date, product, type, quantity (signed; the level
    // counted for an adjustment), stock after, comment; one row read per call.
    static QList<domain::ReportColumn> exportColumns();
    void exportRow(int row, QList<domain::ReportCell> &cells) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    domain::RecordList m_movements;
    domain::RecordList m_products;
    std::shared_ptr<const domain::MovementList> m_list;
    domain::MovementFilter m_filter;
    std::vector<int> m_shown;
};

} // namespace orvalia::restaurant
