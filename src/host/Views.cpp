#include "Views.h"

#include "accounting/AccountingView.h"
#include "frontdesk/FrontDeskViews.h"
#include "personnel/PersonnelViews.h"
#include "restaurant/RestaurantViews.h"
#include "shell/Shell.h"

namespace orvalia {

void installViews(ShellEnvironment &environment) {
    environment.views.insert(QStringLiteral("hotel"), createAccommodationView);
    environment.views.insert(QStringLiteral("guests"), createGuestsView);
    environment.views.insert(QStringLiteral("inventory"), createInventoryView);
    environment.views.insert(QStringLiteral("restaurant"), createRestaurantView);
    environment.views.insert(QStringLiteral("accounting"), createAccountingView);
    environment.views.insert(QStringLiteral("personnel"), createPersonnelView);
}

} // namespace orvalia
