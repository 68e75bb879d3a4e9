#pragma once

class QWidget;

namespace orvalia {

struct AppServices;

// "Hébergement": the room grid and the bookings, in two tabs.
QWidget *createAccommodationView(AppServices &services, QWidget *parent);
// "Clients": the guest register and the blank client form.
QWidget *createGuestsView(AppServices &services, QWidget *parent);
// "Facturation Client": a guest's open stays and orders put on the bill, printed and settled.
QWidget *createBillingView(AppServices &services, QWidget *parent);

} // namespace orvalia
