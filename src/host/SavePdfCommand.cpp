#include "SavePdfCommand.h"

#include "CommandDispatcher.h"
#include "documents/DocumentEngine.h"
#include "widgets/FileDialogs.h"

#include <QJsonArray>
#include <QSaveFile>

using namespace orvalia::documents;
using namespace orvalia::widgets;

namespace orvalia::host {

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
    if (dot < nameStart)
        return path + u".pdf";
    if (QStringView(path).mid(dot + 1).compare(u"pdf", Qt::CaseInsensitive) == 0)
        return path;
    return path.left(dot + 1) + u"pdf";
}

namespace {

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
    if (!writeDocumentPdf(lines, pageFormat.toLower(), file)) {
        file.cancelWriting();
        return writeFailure(file);
    }
    if (!file.commit())
        return writeFailure(file);
    return CommandResult::success(path);
}

void SavePdfCommand::registerWith(CommandDispatcher &dispatcher) const {
    using Type = CommandDispatcher::ArgumentType;
    dispatcher.registerCommand(
        QString::fromLatin1(name),
        {{QStringLiteral("defaultName"), Type::Text, true},
         {QStringLiteral("lines"), Type::TextList, true},
         {QStringLiteral("pageFormat"), Type::Text, false}},
        [command = *this](const QJsonObject &arguments) { return command.run(arguments); });
}

} // namespace orvalia::host
