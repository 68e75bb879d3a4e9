#pragma once

// Helpers shared by the document engine tests: an independent reader of the files that the
// writer produces (cross-reference table, objects, streams) and the external checks with qpdf
// and pdftotext when those programs are installed.

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvalia::test {

struct PdfObject {
    int number = 0;
    qsizetype offset = 0;
    QByteArray body;   // between "n 0 obj\n" and "\nendobj"
    QByteArray stream; // the stream's bytes, when the object has one
};

// Reads the file through its cross-reference table. On the first inconsistency (offset that does
// not point at its object, wrong /Length, bytes after %%EOF…) `problem` says what is wrong.
struct ParsedPdf {
    QList<PdfObject> objects; // objects[i] is object i + 1
    QString problem;

    // The content streams of the pages, in page order.
    QByteArrayList pageContents() const;
    // The lines of one page's content stream.
    QByteArrayList pageLines(qsizetype page) const;
    qsizetype pageCount() const;
};

ParsedPdf parsePdf(const QByteArray &pdf);

// Runs `qpdf --check` and `pdftotext` on the file when they are installed. Returns a problem, or
// an empty text; `skipped` tells that neither program was found.
QString checkWithExternalTools(const QByteArray &pdf, const QStringList &expectedTexts, bool *skipped);

} // namespace orvalia::test
