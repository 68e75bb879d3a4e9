#pragma once

#include <QString>
#include <QStringList>

namespace orvalia::widgets {

class CommandBridge;
class DialogService;

// Asks the desktop host to save document lines as a PDF where the user chooses, and tells the
// user the outcome: the saved path, nothing when the save dialog was cancelled, or a generic
// failure message (the host's error goes to the diagnostic log only). `bridge` is null when the
// application runs without the desktop host. True when a file was written.
bool savePdf(CommandBridge *bridge, DialogService &dialogs, const QString &defaultName,
             const QStringList &lines, const QString &pageFormat = QStringLiteral("a4"));

} // namespace orvalia::widgets
