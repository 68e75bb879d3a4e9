// libFuzzer harness for the document engine: any list of lines on any page format must give a
// well-formed PDF, without crash, hang or undefined behaviour.
//
// Input: the first byte picks the page format, the rest is UTF-8 text cut into lines at line
// feeds (invalid UTF-8 included, as a corrupted record could hold).

#include "documents/DocumentEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The checks that need no PDF reader: header, cross-reference table pointing at every object,
// startxref pointing at the table, nothing after %%EOF.
void checkStructure(const QByteArray &pdf) {
    check(pdf.startsWith("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    check(pdf.endsWith("\n%%EOF"));
    const qsizetype startxref = pdf.lastIndexOf("\nstartxref\n");
    check(startxref > 0);
    bool ok = false;
    const qsizetype xref = pdf.mid(startxref + 11, pdf.size() - 6 - (startxref + 11)).toLongLong(&ok);
    check(ok && pdf.mid(xref, 7) == "xref\n0 ");
    const qsizetype countEnd = pdf.indexOf('\n', xref + 7);
    const int size = pdf.mid(xref + 7, countEnd - xref - 7).toInt(&ok);
    check(ok && size >= 8);
    qsizetype entry = countEnd + 1 + 20;
    for (int n = 1; n < size; ++n, entry += 20) {
        const qsizetype offset = pdf.mid(entry, 10).toLongLong(&ok);
        check(ok && pdf.mid(entry + 10, 10) == " 00000 n \n");
        const QByteArray opening = QByteArray::number(n) + " 0 obj\n";
        check(pdf.mid(offset, opening.size()) == opening);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char *const formats[] = {"a4", "a5", "thermal58", "thermal80", "THERMAL58", "letter", ""};
    if (size == 0)
        return 0;
    const QString format = QString::fromLatin1(formats[data[0] % (sizeof formats / sizeof *formats)]);
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        lines.append(QString::fromUtf8(text.constData() + start, end - start));
        start = end + 1;
    }

    checkStructure(orvalia::documents::buildDocumentPdf(lines, format));
    return 0;
}
