#pragma once

class QWidget;

namespace orvalia {

struct AppServices;

// "Personnels": the staff register and the payroll.
QWidget *createPersonnelView(AppServices &services, QWidget *parent);

} // namespace orvalia
