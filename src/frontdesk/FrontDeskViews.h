#pragma once

class QWidget;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// "Hébergement": the room grid and the bookings, in two tabs.
QWidget *createAccommodationView(widgets::AppServices &services, QWidget *parent);
// "Clients": the guest register and the blank client form.
QWidget *createGuestsView(widgets::AppServices &services, QWidget *parent);
// "Facturation Client": a guest's open stays and orders put on the bill, printed and settled.
QWidget *createBillingView(widgets::AppServices &services, QWidget *parent);

} // namespace orvalia::frontdesk
