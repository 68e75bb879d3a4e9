#pragma once

#include "AppServices.h"

#include <QString>
#include <QStringList>

namespace orvalia::widgets {

class CommandBridge;
class DialogService;
struct CommandResult;

// Asks the desktop host to save document lines as a PDF where the user chooses, and tells the
// user the outcome: the saved path, nothing when the save dialog was cancelled, or a generic
// failure message (the host's error goes to the diagnostic log only). `bridge` is null when the
// application runs without the desktop host. True when a file was written.
bool savePdf(CommandBridge *bridge, DialogService &dialogs, const QString &defaultName,
             const QStringList &lines, const QString &pageFormat = QStringLiteral("a4"));

// Tells the user the outcome of a save as `savePdf` does; true when a file was written.
bool tellPdfSaveOutcome(DialogService &dialogs, const CommandResult &result);

// The source's lines as the engine reads them: a value typed on several lines never splits one.
PdfLines::Source singleLineSource(PdfLines::Source source);

} // namespace orvalia::widgets
