#pragma once

#include "domain/Decision.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvalia::domain {

class IdSource;

// "Entrée", "Plat", "Dessert", "Boisson", "Autre", in the order of the menu form's choice.
const QStringList &menuCategories();
inline const QString &defaultMenuCategory() {
    static const QString category = QStringLiteral("Plat");
    return category;
}

// A dish or drink of the menu of one day (`restau_menu`). Missing texts read as empty, an
// unreadable price as 0, and an item is available unless the record says false.
struct MenuItem {
    QString id;
    QString name;
    QString category;
    double price = 0;
    bool available = true;
    QString date; // YYYY-MM-DD, possibly empty
    QString details;

    static MenuItem fromJson(const QJsonObject &record);
    QJsonObject toJson() const;

    // Offered for ordering on `day` (YYYY-MM-DD): available, and dated that day or undated.
    bool orderableOn(const QString &day) const;
};

// Every menu item, newest date first; undated items last; equal dates keep their stored order.
QList<MenuItem> menuByDate(const Records &records);
// The items that an order taken on `day` offers, in stored order.
QList<MenuItem> orderableMenu(const Records &records, const QString &day);

// The menu form as the user left it. The price is the text typed ("12 500,50" reads as 12500.5).
struct MenuItemForm {
    QString name;
    QString date;
    QString category = defaultMenuCategory();
    QString price;
    QString details;
    bool available = true;

    // The form on a stored item; a missing date is proposed as `today`.
    static MenuItemForm fromItem(const MenuItem &item, const QString &today);
};

// Saves the menu form: the item `editingId` names, else a new one at the end. Ignored while the
// name or the date is blank or the price is not a number of at least 0.
Decision saveMenuItem(const Records &records, const MenuItemForm &form, const QString &editingId,
                      IdSource &ids);
// "Supprimer le menu "{name}" ?"
QString deleteMenuItemQuestion(const MenuItem &item);
Decision deleteMenuItem(const Records &records, const QString &itemId);

// A table of the dining room (`restau_tables`). `capacity` is absent when not given; a table is
// active unless the record says false.
struct RestaurantTable {
    QString id;
    QString name;
    std::optional<int> capacity;
    bool active = true;
    QString notes;

    static RestaurantTable fromJson(const QJsonObject &record);
    QJsonObject toJson() const;
};

// The tables offered when an order is taken: those whose `active` is not false, in stored order.
QList<RestaurantTable> activeTables(const Records &records);
// Whether an order for this table is neither paid nor added to a client's bill.
bool tableHasPendingOrder(const Records &records, const QString &tableId);

struct TableForm {
    QString name;
    QString capacity = QStringLiteral("4");
    QString notes;

    static TableForm fromTable(const RestaurantTable &table);
};

namespace tableMessages {
inline const QString duplicate = QStringLiteral("Cette table existe déjà.");
inline const QString pendingOrder = QStringLiteral(
    "Cette table possède une commande en attente. Encaissez ou transférez d’abord la commande.");
} // namespace tableMessages

// Saves the table form. Ignored while the name is blank; refused when another table has the
// same name, trimmed and ignoring case. The capacity is kept when it is a whole number of at
// least 1, else left out.
Decision saveTable(const Records &records, const TableForm &form, const QString &editingId, IdSource &ids);
// "Supprimer la table "{name}" ?"
QString deleteTableQuestion(const RestaurantTable &table);
// Refused while the table has a pending order.
Decision deleteTable(const Records &records, const QString &tableId);

} // namespace orvalia::domain
