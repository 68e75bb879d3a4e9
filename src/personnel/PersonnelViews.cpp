#include "PersonnelViews.h"

#include "PersonnelView.h"

namespace orvalia {

QWidget *createPersonnelView(AppServices &services, QWidget *parent) {
    return new PersonnelView(services, parent);
}

} // namespace orvalia
