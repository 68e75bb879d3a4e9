/*
 * Turns document lines into a PDF, either as one byte array or streamed into a device. Both ways
 * lower-case the format, recognise the kind and choose a layout. The streamed way surveys the
 * lines first, hands kinds with their own layout to buildDocumentPdf(), and reads generic
 * documents a second time to write their pages.
 */
#include "DocumentEngine.h"

#include "DocumentLines.h"
#include "Layouts.h"
#include "PageElements.h"
#include "PdfWriter.h"

#include <QIODevice>

namespace orvalia::documents {

namespace {

qsizetype wrapWidthFor(bool a5) {
    return a5 ? 60 : 88;
}

// What the first reading of a streamed document finds: its kind and the logo line that
// `parseLogoLine` would find in the whole list, the title and the number of body lines.
struct LineSurvey {
    DocumentKindReader kind;
    bool any = false;
    QString title;
    QString logoLine;
    qsizetype bodyLines = 0;
};

LineSurvey survey(const LineSource &lines, qsizetype wrapWidth) {
    LineSurvey found;
    lines([&](const QString &line) {
        if (!found.any) {
            found.any = true;
            found.title = line;
        }
        found.kind.read(line);
        // Null means not found yet, so the first logo line wins, as in parseLogoLine().
        if (found.logoLine.isNull() && line.startsWith(kLogoLinePrefix))
            found.logoLine = line;
        // Counted after wrapping, at the width later given to the pager; the page count rests on
        // the two agreeing.
        found.bodyLines += wrapText(line, wrapWidth).size();
    });
    return found;
}

} // namespace

QByteArray buildDocumentPdf(const QStringList &lines, const QString &pageFormat) {
    const QString format = pageFormat.toLower();
    const std::optional<LogoImage> logo = parseLogoLine(lines);
    const DocumentKind kind = recognizeDocumentKind(lines, format);

    // Arises for an invoice on a thermal format alone. Other kinds asked for on thermal paper go
    // on below and come out as A4.
    if (kind == DocumentKind::ThermalReceipt) {
        const float width = format == u"thermal58" ? kThermal58Width : kThermal80Width;
        ReceiptPage receipt = layoutThermalReceipt(lines, width, logo);
        return writePdf({std::move(receipt.content)}, {width, receipt.height}, logo, false);
    }

    const bool a5 = format == u"a5";
    QList<PageContent> pages;
    switch (kind) {
    case DocumentKind::Invoice:
        pages = layoutInvoice(lines, logo);
        break;
    case DocumentKind::PaySlip:
        pages = layoutPaySlip(lines, logo);
        break;
    case DocumentKind::ClientForm:
        pages = layoutClientForm(lines, logo);
        break;
    case DocumentKind::Report:
        pages = layoutReport(lines, logo);
        break;
    // Receipts have already returned above; the label keeps the switch complete.
    case DocumentKind::ThermalReceipt:
    case DocumentKind::Generic:
        pages = layoutGenericDocument(lines, wrapWidthFor(a5));
        break;
    }
    return writePdf(pages, a5 ? kA5 : kA4, logo, a5);
}

// The returned function owns the list, so it can outlive the caller's copy and be called
// repeatedly.
LineSource linesOf(QStringList lines) {
    return [lines = std::move(lines)](const LineSink &sink) {
        for (const QString &line : lines)
            sink(line);
    };
}

bool writeDocumentPdf(const LineSource &lines, const QString &pageFormat, QIODevice &device) {
    const QString format = pageFormat.toLower();
    const bool a5 = format == u"a5";
    const qsizetype wrapWidth = wrapWidthFor(a5);
    const LineSurvey found = survey(lines, wrapWidth);

    if (found.kind.kind(format) != DocumentKind::Generic) {
        // Invoices, receipts, pay slips, forms and reports are a few pages: laid out from the whole
        // list.
        QStringList all;
        lines([&all](const QString &line) { all.append(line); });
        const QByteArray pdf = buildDocumentPdf(all, pageFormat);
        // A partial write counts as a failure too.
        return device.write(pdf) == pdf.size();
    }

    const std::optional<LogoImage> logo =
        found.logoLine.isNull() ? std::nullopt : parseLogoLine(QStringList{found.logoLine});
    const qsizetype pageCount = genericPageCount(found.bodyLines);
    // The page count is needed before the first page is written, hence the survey. The writer is
    // declared before the pager, whose callback refers to it, and so is destroyed after it.
    PdfPageWriter writer(&device, pageCount, a5 ? kA5 : kA4, logo, a5);
    GenericPager pager(found.any ? found.title : genericUntitled(), wrapWidth, pageCount,
                       [&writer](PageContent &page) { writer.addPage(page); });
    lines([&pager](const QString &line) { pager.addLine(line); });
    // The pager finishes first, while the writer can still take pages from it.
    pager.finish();
    return writer.finish();
}

} // namespace orvalia::documents
