#pragma once

class QWidget;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::restaurant {

// "Restauration": tables, the dated menu and the orders.
QWidget *createRestaurantView(widgets::AppServices &services, QWidget *parent);
// "Stock & Inventaire": supplies, the stock table and the stock movements.
QWidget *createInventoryView(widgets::AppServices &services, QWidget *parent);

} // namespace orvalia::restaurant
