#include "DerivedValues.h"

#include "Dashboard.h"
#include "IssuedDocuments.h"
#include "Records.h"
#include "frontdesk/Billing.h"
#include "frontdesk/BookingCalendar.h"
#include "frontdesk/BookingList.h"
#include "frontdesk/RecordIndexes.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerList.h"
#include "ledger/Transaction.h"
#include "restaurant/MovementList.h"
#include "restaurant/OrderHistoryList.h"
#include "restaurant/Orders.h"
#include "restaurant/Stock.h"

namespace orvalia::domain {

void computeDerivedValues(const Records &records) {
    // The bookings' totals and digest, the orders' digest, the guests' names.
    dashboardFigures(records);
    activityFeed(records);
    billableOrdersOfGuest(records, QStringLiteral("-"));
    openBookingsOfRoom(records, QStringLiteral("-"));
    guestSearchTexts(records);
    bookingSpans(records);
    bookingCalendar(records);
    // The transactions in date order with their references, the paid bookings and orders.
    prepareLedger(records);
    hasTransactionFor(records, QStringLiteral("-"));
    // The movements by product and in date order with their filter keys.
    movementIndex(records);
    movementList(records);
    // What the searches of the long lists look into.
    bookingSearch(records);
    foldedGuestNames(records);
    ledgerSearch(records);
    orderSearch(records);
    issuedSearch(records);
}

} // namespace orvalia::domain
