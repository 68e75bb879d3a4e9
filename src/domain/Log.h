#pragma once

#include <QLoggingCategory>

namespace orvalia::domain {

// Diagnostics for whoever supports the installation, on the standard error stream; the user is
// told through the in-window dialogs, never through these.
Q_DECLARE_LOGGING_CATEGORY(logStore) // "orvalia.store": stored values that could not be read or written
Q_DECLARE_LOGGING_CATEGORY(logShell) // "orvalia.shell": settings, backup, restore and reset
Q_DECLARE_LOGGING_CATEGORY(logPrint) // "orvalia.print": documents that could not be saved

} // namespace orvalia::domain
