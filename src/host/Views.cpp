#include "Views.h"

#include "Shell.h"

namespace orvalia {

void installViews(ShellEnvironment &environment) {
    Q_UNUSED(environment);
}

} // namespace orvalia
