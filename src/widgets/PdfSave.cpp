/*
 * Flattens document lines with oneLine, sends them to the desktop host through the bridge and
 * turns the reply into a dialog and a bool. savePdf stops with an alert when it has no bridge;
 * otherwise it hands the reply to tellPdfSaveOutcome, which also works alone on a result obtained
 * elsewhere. singleLineSource applies the same flattening to lines pushed one at a time instead of
 * held in a list.
 */
#include "PdfSave.h"

#include "domain/Formatting.h"
#include "domain/Log.h"

#include "CommandBridge.h"
#include "DialogService.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

using namespace orvalia::domain;

namespace orvalia::widgets {

bool savePdf(CommandBridge *bridge, DialogService &dialogs, const QString &defaultName,
             const QStringList &lines, const QString &pageFormat) {
    if (!bridge) {
        dialogs.showAlert(
            QStringLiteral("L'enregistrement d'un PDF à l'emplacement de votre choix n'est possible "
                           "que dans l'application de bureau installée."));
        return false;
    }

    // The engine reads one line per document line: a value typed on several lines never splits one.
    QStringList single;
    single.reserve(lines.size());
    for (const QString &line : lines)
        single << oneLine(line);
    const QJsonObject arguments{{QStringLiteral("defaultName"), defaultName},
                                {QStringLiteral("lines"), QJsonArray::fromStringList(single)},
                                {QStringLiteral("pageFormat"), pageFormat}};
    return tellPdfSaveOutcome(dialogs, bridge->invoke(QStringLiteral("save_pdf_text"), arguments));
}

bool tellPdfSaveOutcome(DialogService &dialogs, const CommandResult &result) {
    if (result.ok && result.value.isString()) {
        const QString path = result.value.toString();
        // A cancelled save arrives as an ok reply with an empty path, so it is neither announced
        // nor logged as a failure.
        if (path.isEmpty())
            return false;
        dialogs.showAlertAndWait(QStringLiteral("Fichier PDF enregistré avec succès :\n") + path);
        return true;
    }

    // An ok reply whose value is not a string ends up here too, with a fixed text for the log in
    // place of result.error.
    const QString error = result.ok ? QStringLiteral("réponse inattendue de l'hôte") : result.error;
    qCWarning(logPrint).noquote() << "PDF save error:" << error;
    dialogs.showAlertAndWait(QStringLiteral(
        "Impossible d'enregistrer le PDF. Vérifiez les droits du dossier choisi puis réessayez."));
    return false;
}

PdfLines::Source singleLineSource(PdfLines::Source source) {
    // The returned function owns the wrapped source and can outlive this call. The inner lambda
    // only borrows the sink, so the source must not keep it after returning.
    return [source = std::move(source)](const PdfLines::Sink &sink) {
        source([&sink](const QString &line) { sink(oneLine(line)); });
    };
}

} // namespace orvalia::widgets
