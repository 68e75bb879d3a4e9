#pragma once

#include "domain/restaurant/Menu.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace orvalia::restaurant {

// The dated menu, newest day first: the name with its category, availability and day, the
// details, the price and the row's actions. A row per item, so years of menus cost a screenful.
class MenuTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, DetailsColumn, PriceColumn, ActionsColumn, ColumnCount };

    explicit MenuTableModel(QObject *parent = nullptr);

    void setMenu(const domain::Records &records);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<domain::MenuItem> m_items;
    QString m_currency;
};

// "Plat • Disponible • 02/03/2026"; an undated item shows "Date non renseignée".
QString menuItemLine(const domain::MenuItem &item);

} // namespace orvalia::restaurant
