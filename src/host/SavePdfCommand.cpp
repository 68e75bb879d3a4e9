/*
 * Turns document lines into a PDF at the place the user chooses. Three ways of saving share the
 * same steps, which are asking for a name, forcing the extension and writing through a file that
 * replaces its target only on commit. They differ in their input: a JSON list built in memory, a
 * stream of lines, or a PDF already on disk. The preview path writes a temporary PDF first, then
 * offers that file for saving, so the lines are not laid out again.
 */
#include "SavePdfCommand.h"

#include "CommandDispatcher.h"
#include "documents/DocumentEngine.h"
#include "widgets/FileDialogs.h"

#include "widgets/DialogService.h"
#include "widgets/PdfPreview.h"
#include "widgets/PdfSave.h"
#include "widgets/ProgressLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QTemporaryFile>

using namespace orvalia::documents;
using namespace orvalia::widgets;

namespace orvalia::host {

// An empty builder selects the document engine. Only `run` uses the builder; `save` writes through
// the engine directly.
SavePdfCommand::SavePdfCommand(FileDialogs &files, DocumentBuilder builder)
    : m_files(files)
    , m_builder(builder ? std::move(builder) : DocumentBuilder(&buildDocumentPdf)) {}

QString SavePdfCommand::suggestedFileName(const QString &defaultName) {
    if (defaultName.toLower().endsWith(u".pdf"))
        return defaultName;
    return defaultName + u".pdf";
}

QString SavePdfCommand::withPdfExtension(const QString &path) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: in "/home/a.b/facture" the dot is at 7 and
    // the name starts at 10, so ".pdf" is appended. With no slash the name starts at 0, and a
    // missing dot gives -1, which also lands here.
    if (dot < nameStart)
        return path + u".pdf";
    if (QStringView(path).mid(dot + 1).compare(u"pdf", Qt::CaseInsensitive) == 0)
        return path;
    return path.left(dot + 1) + u"pdf";
}

namespace {

// A missing or null format becomes "a4"; a text is only lowercased, so "A4" and "a4" are the same
// to the builder.
QString pageFormatOf(const QJsonValue &format) {
    return format.isString() ? format.toString().toLower() : QStringLiteral("a4");
}

CommandResult writeFailure(const QSaveFile &file) {
    return CommandResult::failure(QStringLiteral("Échec de l'écriture PDF: ") + file.errorString());
}

} // namespace

CommandResult SavePdfCommand::run(const QJsonObject &arguments) const {
    const QString chosen = m_files.saveFileName(suggestedFileName(arguments.value(u"defaultName").toString()),
                                                QStringLiteral("Document PDF"), QStringLiteral("pdf"));
    // Cancelling is a success with an empty path, which callers must tell apart from a written
    // file.
    if (chosen.isEmpty())
        return CommandResult::success(QString());
    const QString path = withPdfExtension(chosen);
    const QString pageFormat = pageFormatOf(arguments.value(u"pageFormat"));

    QStringList lines;
    const QJsonArray array = arguments.value(u"lines").toArray();
    lines.reserve(array.size());
    for (const QJsonValue &line : array)
        lines.append(line.toString());

    const QByteArray pdf = m_builder(lines, pageFormat);

    // The file is replaced only once the whole document is on disk, so that a failed write never
    // leaves a truncated PDF in place of the previous one.
    QSaveFile file(path);
    // The tests run in order, so a short write is never committed; the uncommitted temporary file
    // is discarded when `file` goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return writeFailure(file);
    return CommandResult::success(path);
}

CommandResult SavePdfCommand::save(const QString &defaultName, const LineSource &lines,
                                   const QString &pageFormat) const {
    const QString chosen = m_files.saveFileName(suggestedFileName(defaultName),
                                                QStringLiteral("Document PDF"), QStringLiteral("pdf"));
    if (chosen.isEmpty())
        return CommandResult::success(QString());
    const QString path = withPdfExtension(chosen);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(file);
    // Pages already reach the temporary file while lines are still coming, so a failure midway has
    // to cancel the writing to leave an existing file at `path` as it was.
    if (!writeDocumentPdf(lines, pageFormat.toLower(), file)) {
        file.cancelWriting();
        return writeFailure(file);
    }
    if (!file.commit())
        return writeFailure(file);
    return CommandResult::success(path);
}

CommandResult SavePdfCommand::saveWritten(const QString &defaultName, const QString &pdfPath) const {
    const QString chosen = m_files.saveFileName(suggestedFileName(defaultName),
                                                QStringLiteral("Document PDF"), QStringLiteral("pdf"));
    if (chosen.isEmpty())
        return CommandResult::success(QString());
    const QString path = withPdfExtension(chosen);

    QFile written(pdfPath);
    if (!written.open(QIODevice::ReadOnly))
        return CommandResult::failure(QStringLiteral("Échec de l'écriture PDF: ") + written.errorString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(file);
    // A long statement is copied a block at a time.
    while (!written.atEnd()) {
        // Blocks of 1 MiB bound the memory used whatever the document's length.
        const QByteArray block = written.read(1024 * 1024);
        if (block.isEmpty() || file.write(block) != block.size()) {
            file.cancelWriting();
            return writeFailure(file);
        }
    }
    if (!file.commit())
        return writeFailure(file);
    return CommandResult::success(path);
}

bool previewThenSave(QWidget *host, DialogService &dialogs, const SavePdfCommand &command,
                     const QString &defaultName, const LineSource &lines, const QString &pageFormat,
                     qsizetype lineCount) {
    // The temporary file is removed when this object is destroyed, so it lasts through the preview
    // and any save made from it.
    QTemporaryFile written(QDir::tempPath() + QStringLiteral("/orvalia-apercu-XXXXXX.pdf"));
    bool ready = written.open();
    if (ready) {
        // The lines are read twice, to count the pages and to draw them.
        ProgressLayer progress(host, QStringLiteral("Préparation du document…"));
        qint64 handed = 0;
        // `handed` runs on across both readings, hence the doubled total: with 10000 lines the
        // first report is 2048 of 20000 and the ninth and last is 18432. The step of 2048 keeps
        // reports rare beside the work on the lines.
        const LineSource counted = [&](const LineSink &sink) {
            lines([&](const QString &line) {
                if (++handed % 2048 == 0)
                    progress.advance(handed, 2 * qint64(lineCount));
                sink(line);
            });
        };
        // The flush matters because saving reopens the file by its name, and bytes still in this
        // object's buffer would be missing from the copy. The progress layer ends with this block,
        // before an alert or the preview is shown.
        ready = writeDocumentPdf(counted, pageFormat.toLower(), written) && written.flush();
    }
    if (!ready) {
        dialogs.showAlertAndWait(QStringLiteral(
            "Impossible de préparer l'aperçu du document : l'espace du dossier temporaire est peut-être "
            "insuffisant."));
        return false;
    }
    // Writing left the position at the end; the preview is handed the file from its start.
    written.seek(0);
    const QString name = SavePdfCommand::suggestedFileName(defaultName);
    PreviewActions actions;
    // The action captures locals by reference, so it is valid only while this function is running.
    actions.save = [&] {
        return tellPdfSaveOutcome(dialogs, command.saveWritten(defaultName, written.fileName()));
    };
    return runPdfPreview(host, QStringLiteral("Aperçu : ") + name, written, actions);
}

// Both conditions are needed: an "a4" document is previewed whatever the setting, and a receipt is
// too when the setting is missing or not a boolean.
bool skipsPreview(const QJsonObject &settings, const QString &pageFormat) {
    const QString format = pageFormat.toLower();
    return (format == u"thermal58" || format == u"thermal80") &&
           settings.value(QStringLiteral("skipReceiptPreview")).toBool(false);
}

void SavePdfCommand::registerWith(CommandDispatcher &dispatcher) const {
    using Type = CommandDispatcher::ArgumentType;
    // The handler holds its own copy of the command, so the registering object may go, but the
    // file choosers it refers to must outlive the dispatcher's use of it.
    dispatcher.registerCommand(
        QString::fromLatin1(name),
        {{QStringLiteral("defaultName"), Type::Text, true},
         {QStringLiteral("lines"), Type::TextList, true},
         {QStringLiteral("pageFormat"), Type::Text, false}},
        [command = *this](const QJsonObject &arguments) { return command.run(arguments); });
}

} // namespace orvalia::host
