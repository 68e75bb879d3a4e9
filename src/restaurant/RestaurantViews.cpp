#include "RestaurantViews.h"

#include "InventoryView.h"
#include "OrdersTab.h"
#include "RestaurantView.h"

namespace orvalia {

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

} // namespace orvalia
