#include "DocumentEngine.h"

#include "DocumentLines.h"
#include "Layouts.h"
#include "PageElements.h"
#include "PdfWriter.h"

namespace orvalia::documents {

QByteArray buildDocumentPdf(const QStringList &lines, const QString &pageFormat) {
    const QString format = pageFormat.toLower();
    const std::optional<LogoImage> logo = parseLogoLine(lines);
    const DocumentKind kind = recognizeDocumentKind(lines, format);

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
    case DocumentKind::ThermalReceipt:
    case DocumentKind::Generic:
        pages = layoutGenericDocument(lines, a5 ? 60 : 88);
        break;
    }
    return writePdf(pages, a5 ? kA5 : kA4, logo, a5);
}

} // namespace orvalia::documents
