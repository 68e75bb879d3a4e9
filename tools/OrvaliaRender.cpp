// orvalia-render: turns document lines into the PDF that the application would save.
//
//   orvalia-render [--format a4|a5|thermal58|thermal80] [-o OUTPUT] [INPUT]
//
// INPUT holds the lines in UTF-8, separated by line feeds (a final line feed ends the last line,
// so an empty input is an empty document); without INPUT, or with "-", the lines are read from
// standard input. The PDF goes to OUTPUT, or to standard output without it.

#include "documents/DocumentEngine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// Exit codes for scripts: 2 when the arguments are wrong, 1 when reading or writing fails, 0 on
// success or after the help text.
constexpr int kUsageError = 2;
constexpr int kIoError = 1;

void printError(const QString &message) {
    // Messages go to stderr because stdout may be carrying the PDF.
    std::fprintf(stderr, "orvalia-render: %s\n", message.toLocal8Bit().constData());
}

void printUsage(std::FILE *stream) {
    std::fputs("Usage: orvalia-render [--format a4|a5|thermal58|thermal80] [-o OUTPUT] [INPUT]\n"
               "Reads document lines (UTF-8, one per line) from INPUT or standard input and writes\n"
               "the PDF to OUTPUT or standard output. The format defaults to a4.\n",
               stream);
}

struct Options {
    QString format = QStringLiteral("a4");
    // Left empty, input means standard input and output means standard output; main treats "-" the
    // same way.
    QString input;
    QString output;
    bool help = false;
};

// Parses the arguments; on a mistake prints why and gives nothing.
std::optional<Options> parseArguments(const QStringList &arguments) {
    Options options;
    bool inputGiven = false;
    bool onlyFiles = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Takes the argument after the option and moves i onto it, so that the loop does not read
        // it again as a file. The next argument is taken whatever it looks like: "-o -f" writes to
        // a file named "-f".
        const auto value = [&](const QString &name) -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                printError(QStringLiteral("l'option %1 attend une valeur").arg(name));
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (!onlyFiles && argument == u"--") {
            // From here on each argument is a file name, which allows an input such as
            // "-notes.txt".
            onlyFiles = true;
        } else if (!onlyFiles && (argument == u"-h" || argument == u"--help")) {
            // Parsing goes on after a help request, so a mistake later in the line still ends in a
            // usage error.
            options.help = true;
        } else if (!onlyFiles && (argument == u"-f" || argument == u"--format")) {
            const auto format = value(argument);
            if (!format)
                return std::nullopt;
            options.format = *format;
        } else if (!onlyFiles && argument.startsWith(u"--format=")) {
            // "--format=" is 9 characters long, so "--format=A5" leaves "A5". "--output=" has the
            // same length.
            options.format = argument.mid(9);
        } else if (!onlyFiles && (argument == u"-o" || argument == u"--output")) {
            const auto output = value(argument);
            if (!output)
                return std::nullopt;
            options.output = *output;
        } else if (!onlyFiles && argument.startsWith(u"--output=")) {
            options.output = argument.mid(9);
        } else if (!onlyFiles && argument.startsWith(u'-') && argument != u"-") {
            printError(QStringLiteral("option inconnue : %1").arg(argument));
            return std::nullopt;
        } else if (!inputGiven) {
            options.input = argument;
            // A separate flag rather than a test for an empty name, so that an empty argument also
            // counts as the single input.
            inputGiven = true;
        } else {
            printError(QStringLiteral("un seul fichier d'entrée est accepté (%1 en trop)").arg(argument));
            return std::nullopt;
        }
    }
    // Lowered before the check, so "A4" is accepted and the engine receives one of the four names
    // exactly as listed.
    options.format = options.format.toLower();
    static const QStringList formats = {QStringLiteral("a4"), QStringLiteral("a5"),
                                        QStringLiteral("thermal58"), QStringLiteral("thermal80")};
    if (!formats.contains(options.format)) {
        printError(
            QStringLiteral("format inconnu : %1 (a4, a5, thermal58 ou thermal80)").arg(options.format));
        return std::nullopt;
    }
    return options;
}

// Lines separated by line feeds; the line feed that ends the input does not start a new line.
QStringList splitLines(const QByteArray &bytes) {
    QStringList lines;
    qsizetype start = 0;
    // For "a\n\nb\n" start goes 0, 2, 3, 5 and the lines are "a", "" and "b"; at 5 the input is
    // used up, so nothing follows the final feed. Without that feed, end falls back to the size
    // and the last line is still kept.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Cutting the bytes before decoding is sound because a line feed byte never occurs inside
        // a longer UTF-8 character. A carriage return stays in the line.
        lines.append(QString::fromUtf8(bytes.constData() + start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const auto options = parseArguments(QCoreApplication::arguments());
    if (!options) {
        printUsage(stderr);
        return kUsageError;
    }
    if (options->help) {
        printUsage(stdout);
        return 0;
    }

    QFile input;
    const bool fromStdin = options->input.isEmpty() || options->input == u"-";
    // The comma sets the file name first and then yields the result of open, so both branches give
    // one bool.
    const bool opened = fromStdin ? input.open(stdin, QIODevice::ReadOnly)
                                  : (input.setFileName(options->input), input.open(QIODevice::ReadOnly));
    if (!opened) {
        printError(
            QStringLiteral("impossible de lire %1 : %2")
                .arg(fromStdin ? QStringLiteral("l'entrée standard") : options->input, input.errorString()));
        return kIoError;
    }
    const QByteArray bytes = input.readAll();
    // readAll returns what it got even when reading fails midway; without this check a truncated
    // input would become a PDF that looks complete.
    if (input.error() != QFileDevice::NoError) {
        printError(QStringLiteral("erreur de lecture : %1").arg(input.errorString()));
        return kIoError;
    }

    // The PDF is complete in memory before the output is touched, so a read error leaves an
    // existing OUTPUT as it was.
    const QByteArray pdf = orvalia::documents::buildDocumentPdf(splitLines(bytes), options->format);

    if (options->output.isEmpty() || options->output == u"-") {
        // fwrite may only fill a buffer, so the flush is what reveals a full disk or a closed
        // pipe.
        if (std::fwrite(pdf.constData(), 1, std::size_t(pdf.size()), stdout) != std::size_t(pdf.size()) ||
            std::fflush(stdout) != 0) {
            printError(QStringLiteral("impossible d'écrire sur la sortie standard"));
            return kIoError;
        }
        return 0;
    }
    // QSaveFile writes to a temporary file and replaces OUTPUT only at commit. If opening, writing
    // or committing fails, the steps after it are skipped and the previous file remains.
    QSaveFile output(options->output);
    if (!output.open(QIODevice::WriteOnly) || output.write(pdf) != pdf.size() || !output.commit()) {
        printError(QStringLiteral("impossible d'écrire %1 : %2").arg(options->output, output.errorString()));
        return kIoError;
    }
    return 0;
}
