#pragma once

#include "documents/DocumentEngine.h"
#include "widgets/CommandBridge.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvalia::widgets {
class FileDialogs;
} // namespace orvalia::widgets

namespace orvalia::host {

class CommandDispatcher;

// The host command "save_pdf_text": asks where to save, builds the PDF from the document lines
// and writes it. Answers the written path, the empty text when the user cancels, or the error
// "Échec de l'écriture PDF: …".
class SavePdfCommand {
public:
    static constexpr const char *name = "save_pdf_text";

    using DocumentBuilder = std::function<QByteArray(const QStringList &lines, const QString &pageFormat)>;

    // `files` must outlive the command. The builder defaults to the document engine.
    explicit SavePdfCommand(widgets::FileDialogs &files, DocumentBuilder builder = {});

    // Arguments already checked by the dispatcher: defaultName (text), lines (texts), pageFormat
    // (text, or missing or null for "a4").
    widgets::CommandResult run(const QJsonObject &arguments) const;

    // The same for lines handed one by one (a long document): the PDF is written to the file page
    // by page as the lines come.
    widgets::CommandResult save(const QString &defaultName, const documents::LineSource &lines,
                                const QString &pageFormat) const;

    // Adds a copy of the command, with its argument checks, to the dispatcher.
    void registerWith(CommandDispatcher &dispatcher) const;

    // "facture" → "facture.pdf"; a name already ending in .pdf (in any case) is kept.
    static QString suggestedFileName(const QString &defaultName);
    // Gives the chosen file the .pdf extension: facture.txt → facture.pdf, FACTURE.PDF unchanged.
    static QString withPdfExtension(const QString &path);

private:
    widgets::FileDialogs &m_files;
    DocumentBuilder m_builder;
};

} // namespace orvalia::host
