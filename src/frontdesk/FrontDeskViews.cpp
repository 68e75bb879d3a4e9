/*
 * Builds each front-desk view behind a plain QWidget pointer, so callers need only the factory
 * functions and not the view classes; the services and the parent are passed straight on.
 */
#include "FrontDeskViews.h"

#include "AccommodationView.h"
#include "BillingView.h"
#include "GuestsView.h"

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

QWidget *createAccommodationView(AppServices &services, QWidget *parent) {
    return new AccommodationView(services, parent);
}

QWidget *createBillingView(AppServices &services, QWidget *parent) {
    return new BillingView(services, parent);
}

QWidget *createGuestsView(AppServices &services, QWidget *parent) {
    return new GuestsView(services, parent);
}

} // namespace orvalia::frontdesk
