#include "Views.h"

#include "FrontDeskViews.h"
#include "Shell.h"

namespace orvalia {

void installViews(ShellEnvironment &environment) {
    environment.views.insert(QStringLiteral("hotel"), createAccommodationView);
    environment.views.insert(QStringLiteral("guests"), createGuestsView);
}

} // namespace orvalia
