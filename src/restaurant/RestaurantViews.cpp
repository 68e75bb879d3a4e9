#include "RestaurantViews.h"

#include "InventoryView.h"
#include "RestaurantView.h"

namespace orvalia {

QWidget *createRestaurantView(AppServices &services, QWidget *parent) {
    return new RestaurantView(services, {}, parent);
}

QWidget *createInventoryView(AppServices &services, QWidget *parent) {
    return new InventoryView(services, parent);
}

} // namespace orvalia
