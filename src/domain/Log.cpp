/*
 * Defines the logging categories that the header declares, one per area.
 */
#include "Log.h"

namespace orvalia::domain {

Q_LOGGING_CATEGORY(logStore, "orvalia.store")
Q_LOGGING_CATEGORY(logShell, "orvalia.shell")
Q_LOGGING_CATEGORY(logPrint, "orvalia.print")

} // namespace orvalia::domain
