#pragma once

class QWidget;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::personnel {

// "Personnels": the staff register and the payroll.
QWidget *createPersonnelView(widgets::AppServices &services, QWidget *parent);

} // namespace orvalia::personnel
