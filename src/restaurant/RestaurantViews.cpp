/*
 * Builds the restaurant and inventory screens behind plain QWidget pointers, and gives
 * RestaurantView a callable for its orders panel, so that an OrdersTab is made only when the view
 * runs it.
 */
#include "RestaurantViews.h"

#include "InventoryView.h"
#include "OrdersTab.h"
#include "RestaurantView.h"

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::restaurant {

QWidget *createRestaurantView(AppServices &services, QWidget *parent) {
    return new RestaurantView(
        services,
        [](AppServices &shared) {
            auto *tab = new OrdersTab(shared);
            return OrdersPanel{tab, [tab] { tab->newOrder(); }};
        },
        parent);
}

QWidget *createInventoryView(AppServices &services, QWidget *parent) {
    return new InventoryView(services, parent);
}

} // namespace orvalia::restaurant
