#include "Log.h"

namespace orvalia {

Q_LOGGING_CATEGORY(logStore, "orvalia.store")
Q_LOGGING_CATEGORY(logShell, "orvalia.shell")
Q_LOGGING_CATEGORY(logPrint, "orvalia.print")

} // namespace orvalia
