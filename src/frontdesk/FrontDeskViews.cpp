#include "FrontDeskViews.h"

#include "AccommodationView.h"
#include "GuestsView.h"

namespace orvalia {

QWidget *createAccommodationView(AppServices &services, QWidget *parent) {
    return new AccommodationView(services, parent);
}

QWidget *createGuestsView(AppServices &services, QWidget *parent) {
    return new GuestsView(services, parent);
}

} // namespace orvalia
