#pragma once

#include "DocumentLines.h"
#include "PdfWriter.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace orvalia::documents {

// Every line printed in order, 46 body lines a page (financial statements and anything else
// without a layout of its own).
QList<PageContent> layoutGenericDocument(const QStringList &lines, qsizetype wrapWidth);

QList<PageContent> layoutInvoice(const QStringList &lines, const std::optional<LogoImage> &logo);

QList<PageContent> layoutPaySlip(const QStringList &lines, const std::optional<LogoImage> &logo);

QList<PageContent> layoutClientForm(const QStringList &lines, const std::optional<LogoImage> &logo);

// A report of a period: its figures and tables, paginated (see ReportLayout.cpp for its lines).
QList<PageContent> layoutReport(const QStringList &lines, const std::optional<LogoImage> &logo);

// An invoice on a thermal roll of the given width in points: one page as tall as the receipt.
struct ReceiptPage {
    PageContent content;
    float height = 0;
};
ReceiptPage layoutThermalReceipt(const QStringList &lines, float pageWidth,
                                 const std::optional<LogoImage> &logo);

inline constexpr float kThermal58Width = 4176.0f / 25.4f;
inline constexpr float kThermal80Width = 5760.0f / 25.4f;

} // namespace orvalia::documents
