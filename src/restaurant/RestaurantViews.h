#pragma once

class QWidget;

namespace orvalia {

struct AppServices;

// "Restauration": tables, the dated menu and the orders.
QWidget *createRestaurantView(AppServices &services, QWidget *parent);
// "Stock & Inventaire": supplies, the stock table and the stock movements.
QWidget *createInventoryView(AppServices &services, QWidget *parent);

} // namespace orvalia
