/*
 * Reads a PDF backwards from its end, as a PDF reader does: startxref leads to the cross-reference
 * table, and the table leads to each object. It accepts only the exact byte layout the tests
 * expect, and stops at the first deviation with a text in the problem field. The page helpers then
 * find content streams by their fixed position in the object list, so they depend on the order in
 * which objects are numbered. A second, separate check hands the same bytes to command-line tools
 * through a temporary file.
 */
#include "documents/PdfChecks.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orvalia::test {

namespace {

// Returns an empty text on success, otherwise the problem. A program that cannot start also ends
// up in the "did not finish" branch, and output is then left as it was.
QString runTool(const QString &program, const QStringList &arguments, QByteArray *output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("%1 did not finish").arg(program);
    *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("%1 failed (%2): %3")
            .arg(program, QString::number(process.exitCode()),
                 QString::fromUtf8(process.readAllStandardError()));
    }
    return {};
}

} // namespace

ParsedPdf parsePdf(const QByteArray &pdf) {
    ParsedPdf parsed;
    // Returns a copy of the result so far, so the caller still gets the objects read before the
    // failure.
    const auto fail = [&parsed](const QString &problem) {
        parsed.problem = problem;
        return parsed;
    };

    if (!pdf.startsWith(QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")))
        return fail(QStringLiteral("bad header"));
    if (!pdf.endsWith("%%EOF"))
        return fail(QStringLiteral("file does not end right after %%EOF"));

    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        return fail(QStringLiteral("no startxref"));
    // Takes what lies between the startxref line (10 bytes) and the final line break plus %%EOF (1
    // + 5 bytes). For "startxref\n1234\n%%EOF" that is "1234".
    const QByteArray xrefOffsetText = pdf.mid(startxref + 10, pdf.size() - 5 - 1 - (startxref + 10));
    bool ok = false;
    const qsizetype xref = xrefOffsetText.toLongLong(&ok);
    if (!ok || pdf.mid(xref, 5) != "xref\n")
        return fail(QStringLiteral("startxref does not point at xref"));

    const qsizetype countLineEnd = pdf.indexOf('\n', xref + 5);
    const QByteArray countLine = pdf.mid(xref + 5, countLineEnd - xref - 5);
    if (!countLine.startsWith("0 "))
        return fail(QStringLiteral("bad xref subsection line"));
    // The count includes the free entry 0, so a table of size 10 describes objects 1 to 9.
    const int size = countLine.mid(2).toInt();
    qsizetype entry = countLineEnd + 1;
    // Every table entry is exactly 20 bytes long, line end included; the loop below relies on this
    // to step from one to the next.
    if (pdf.mid(entry, 20) != "0000000000 65535 f \n")
        return fail(QStringLiteral("bad free entry"));
    entry += 20;

    const QRegularExpression entryPattern(QStringLiteral("^(\\d{10}) 00000 n \n$"));
    for (int n = 1; n < size; ++n, entry += 20) {
        const auto match = entryPattern.match(QString::fromLatin1(pdf.mid(entry, 20)));
        if (!match.hasMatch())
            return fail(QStringLiteral("bad xref entry %1").arg(n));
        PdfObject object;
        object.number = n;
        object.offset = match.captured(1).toLongLong();
        const QByteArray opening = QByteArray::number(n) + " 0 obj\n";
        if (pdf.mid(object.offset, opening.size()) != opening)
            return fail(QStringLiteral("offset of object %1 does not point at it").arg(n));
        const qsizetype bodyStart = object.offset + opening.size();
        const qsizetype end = pdf.indexOf("\nendobj\n", bodyStart);
        if (end < 0)
            return fail(QStringLiteral("object %1 not closed").arg(n));
        object.body = pdf.mid(bodyStart, end - bodyStart);
        // The searched text is 10 bytes long, which is the distance from here to the first byte of
        // the stream.
        const qsizetype streamStart = object.body.indexOf(">>\nstream\n");
        if (streamStart >= 0) {
            const QRegularExpression lengthPattern(QStringLiteral("/Length (\\d+) >>"));
            // Only the dictionary, up to and including its ">>", is searched, so stream bytes that
            // look like a /Length are not picked up.
            const auto length = lengthPattern.match(QString::fromLatin1(object.body.left(streamStart + 2)));
            if (!length.hasMatch())
                return fail(QStringLiteral("stream of object %1 without /Length").arg(n));
            const qsizetype bytes = length.captured(1).toLongLong();
            object.stream = object.body.mid(streamStart + 10, bytes);
            const QByteArray tail = object.body.mid(streamStart + 10 + bytes);
            // For the data "Hello" before "\nendstream", a /Length of 5 leaves "\nendstream" and 6
            // leaves "endstream"; both pass. A /Length of 4 leaves "o\nendstream" and fails.
            if (tail != "endstream" && tail != "\nendstream")
                return fail(QStringLiteral("/Length of object %1 does not match its stream").arg(n));
        }
        parsed.objects.append(object);
    }
    const QByteArray trailer =
        "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R >>\nstartxref\n";
    // After the loop, entry is just past the table. The second condition ties this trailer to the
    // last startxref in the file, so nothing can sit between the table and the end.
    if (pdf.mid(entry, trailer.size()) != trailer || entry + trailer.size() != startxref + 10)
        return fail(QStringLiteral("bad trailer"));
    return parsed;
}

qsizetype ParsedPdf::pageCount() const {
    // Five objects are shared by the document and each page adds two: 9 objects make 2 pages.
    return objects.isEmpty() ? 0 : (objects.size() - 5) / 2;
}

QByteArrayList ParsedPdf::pageContents() const {
    QByteArrayList contents;
    // Page 0 has its content in objects[3], which is object 4, page 1 in objects[5], and so on.
    for (qsizetype i = 0; i < pageCount(); ++i)
        contents.append(objects.value(2 * i + 3).stream);
    return contents;
}

QByteArrayList ParsedPdf::pageLines(qsizetype page) const {
    // An index outside the list yields a default object, so an unknown page gives no lines. Only
    // the empty piece after a final line break is dropped; blank lines inside the stream remain.
    QByteArrayList lines = objects.value(2 * page + 3).stream.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One installed program is enough for the check to count as run; the missing one is then passed
// over without a message.
QString checkWithExternalTools(const QByteArray &pdf, const QStringList &expectedTexts, bool *skipped) {
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    *skipped = qpdf.isEmpty() && pdftotext.isEmpty();
    if (*skipped)
        return {};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return QStringLiteral("cannot write %1").arg(path);
    // Closing flushes the buffered bytes to disk before another process opens the file.
    file.close();

    QByteArray output;
    if (!qpdf.isEmpty()) {
        if (QString problem = runTool(qpdf, {QStringLiteral("--check"), path}, &output); !problem.isEmpty())
            return problem + QString::fromUtf8(output);
        // A zero exit code alone is not enough; the report must also contain this sentence.
        if (!output.contains("No syntax or stream encoding errors"))
            return QStringLiteral("qpdf --check: ") + QString::fromUtf8(output);
    }
    if (!pdftotext.isEmpty()) {
        // The "-" sends the extracted text to standard output, where runTool() collects it.
        if (QString problem = runTool(pdftotext, {path, QStringLiteral("-")}, &output); !problem.isEmpty())
            return problem;
        const QString text = QString::fromUtf8(output);
        for (const QString &expected : expectedTexts) {
            // This is a plain substring search, so an expected text that the extraction breaks
            // over two lines is not found.
            if (!text.contains(expected))
                return QStringLiteral("pdftotext does not find \"%1\" in:\n%2").arg(expected, text);
        }
    }
    return {};
}

} // namespace orvalia::test
