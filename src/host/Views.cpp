/*
 * Fills the shell's environment with one creating function per view key and, under the same keys,
 * the record lists each view reads. The functions are stored here, not called. The two tables are
 * tied only by the text of their keys, so a view added, removed or renamed must change in both.
 */
#include "Views.h"

#include "accounting/AccountingView.h"
#include "dashboard/DashboardView.h"
#include "frontdesk/FrontDeskViews.h"
#include "personnel/PersonnelViews.h"
#include "reports/ReportsView.h"
#include "restaurant/RestaurantViews.h"
#include "shell/Shell.h"

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;
using namespace orvalia::frontdesk;
using namespace orvalia::restaurant;
using namespace orvalia::personnel;
using namespace orvalia::accounting;
using namespace orvalia::dashboard;
using namespace orvalia::reports;

namespace orvalia::host {

void installViews(ShellEnvironment &environment) {
    // The key need not match the function's name: "hotel" opens the accommodation view. The keys
    // are plain text, so the compiler does not catch a misspelt one.
    environment.views.insert(QStringLiteral("hotel"), createAccommodationView);
    environment.views.insert(QStringLiteral("dashboard"), createDashboardView);
    environment.views.insert(QStringLiteral("guests"), createGuestsView);
    environment.views.insert(QStringLiteral("inventory"), createInventoryView);
    environment.views.insert(QStringLiteral("restaurant"), createRestaurantView);
    environment.views.insert(QStringLiteral("billing"), createBillingView);
    environment.views.insert(QStringLiteral("accounting"), createAccountingView);
    environment.views.insert(QStringLiteral("personnel"), createPersonnelView);
    environment.views.insert(QStringLiteral("reports"), createReportsView);

    // The long histories are read on a worker thread after the start; a view shows that it is
    // loading until the lists it reads are there.
    using enum CollectionId;
    environment.loadInBackground = true;
    // This assignment replaces whatever viewLists held before. Each entry must follow what its
    // view reads: "inventory" waits for the stock movements alone, while "reports" waits for six
    // lists.
    environment.viewLists = {
        {QStringLiteral("dashboard"), {Bookings, Guests, Orders}},
        {QStringLiteral("hotel"), {Bookings, Guests}},
        {QStringLiteral("guests"), {Guests, Bookings}},
        {QStringLiteral("billing"), {Guests, Bookings, Orders}},
        {QStringLiteral("restaurant"), {Orders, Menu, Guests}},
        {QStringLiteral("inventory"), {StockMovements}},
        {QStringLiteral("accounting"), {Transactions, Bookings, Orders, IssuedDocuments}},
        {QStringLiteral("personnel"), {Employees, PayrollRecords}},
        {QStringLiteral("reports"),
         {Transactions, Bookings, Orders, StockMovements, Employees, PayrollRecords}},
    };
}

} // namespace orvalia::host
