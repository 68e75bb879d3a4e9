#include "Views.h"

#include "frontdesk/FrontDeskViews.h"
#include "shell/Shell.h"

namespace orvalia {

void installViews(ShellEnvironment &environment) {
    environment.views.insert(QStringLiteral("hotel"), createAccommodationView);
    environment.views.insert(QStringLiteral("guests"), createGuestsView);
}

} // namespace orvalia
