/*
 * Builds the view behind a plain QWidget pointer, so that callers need only the light header.
 */
#include "PersonnelViews.h"

#include "PersonnelView.h"

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::personnel {

QWidget *createPersonnelView(AppServices &services, QWidget *parent) {
    return new PersonnelView(services, parent);
}

} // namespace orvalia::personnel
