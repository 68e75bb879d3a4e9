#pragma once

#include "DocumentLines.h"
#include "PdfWriter.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvalia::documents {

// Every line printed in order, 46 body lines a page (financial statements and anything else
// without a layout of its own).
QList<PageContent> layoutGenericDocument(const QStringList &lines, qsizetype wrapWidth);

// The same layout drawn page by page as the lines come: each page is handed over as soon as it
// is full, so that only one page is held at a time. The number of pages, printed on each of them,
// comes from the number of body lines (wrapped) counted beforehand.
class GenericPager {
public:
    using PageDone = std::function<void(PageContent &page)>;

    // `title` is the document's first line (`genericUntitled()` for a document without lines).
    GenericPager(QString title, qsizetype wrapWidth, qsizetype pageCount, PageDone pageDone);

    // A document line, wrapped.
    void addLine(const QString &line);
    // A line already wrapped.
    void addWrappedLine(const QString &line);
    // Hands over the last page (an empty document has one page).
    void finish();

private:
    void startPage();
    void endPage();

    QString m_title;
    qsizetype m_wrapWidth;
    qsizetype m_pageCount;
    PageDone m_pageDone;
    std::optional<PageContent> m_page;
    qsizetype m_linesOnPage = 0;
    qsizetype m_pagesDone = 0;
    float m_y = 0;
};

QString genericUntitled();
// The number of pages of a generic document of that many body lines (wrapped).
qsizetype genericPageCount(qsizetype bodyLines);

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
