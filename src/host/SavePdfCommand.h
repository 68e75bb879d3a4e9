#pragma once

#include "documents/DocumentEngine.h"
#include "widgets/CommandBridge.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvalia::widgets {
class DialogService;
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

    // Saves a document already written, the file at `pdfPath`, where the user chooses: the same
    // bytes, copied. Answers as `run`.
    widgets::CommandResult saveWritten(const QString &defaultName, const QString &pdfPath) const;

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

// How the program saves a document: written to a temporary file page by page, shown in the
// preview over `host`, and from there saved where the user chooses (the very bytes shown) or
// printed. The outcome of a save is told as `widgets::savePdf` tells it. While a long document
// is written, the window shows its progress (`lineCount`, the number of lines, when known). True
// when a file was written.
bool previewThenSave(QWidget *host, widgets::DialogService &dialogs, const SavePdfCommand &command,
                     const QString &defaultName, const documents::LineSource &lines,
                     const QString &pageFormat, qsizetype lineCount = 0);

// Whether a document in that page format goes without the preview under these settings: a receipt
// (58 or 80 mm) when the till is set to print receipts at once ("skipReceiptPreview").
bool skipsPreview(const QJsonObject &settings, const QString &pageFormat);

} // namespace orvalia::host
