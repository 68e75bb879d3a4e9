/*
 * Prints document lines in order, with the title at the top and a page number at the bottom of
 * each page. The lines are wrapped first, the number of wrapped lines gives the page total, and a
 * pager then fills pages and passes each finished one to a callback. The pager holds one open
 * page, so lines must be fed in order and followed by `finish`.
 */
#include "Layouts.h"
#include "PageElements.h"

namespace orvalia::documents {

namespace {

constexpr qsizetype kBodyLinesPerPage = 46;
constexpr qsizetype kMaxHeadingLength = 37;

// A line without letters, such as "2 500", equals its upper-case form too and so counts as a
// heading.
bool isHeading(const QString &line) {
    return characterCount(line) <= kMaxHeadingLength && line == line.toUpper();
}

} // namespace

QString genericUntitled() {
    return QStringLiteral("ORVALIA");
}

// Rounds up: 46 lines give 91 / 46 = 1 page, 47 give 92 / 46 = 2.
qsizetype genericPageCount(qsizetype bodyLines) {
    return std::max<qsizetype>(1, (bodyLines + kBodyLinesPerPage - 1) / kBodyLinesPerPage);
}

GenericPager::GenericPager(QString title, qsizetype wrapWidth, qsizetype pageCount, PageDone pageDone)
    : m_title(std::move(title))
    , m_wrapWidth(wrapWidth)
    , m_pageCount(pageCount)
    , m_pageDone(std::move(pageDone)) {}

void GenericPager::addLine(const QString &line) {
    for (const QString &part : wrapText(line, m_wrapWidth))
        addWrappedLine(part);
}

void GenericPager::startPage() {
    m_page.emplace();
    m_page->drawText(Font::Bold, 18.0f, 50.0f, 792.0f, palette::brand, m_title);
    m_page->drawLine(50.0f, 774.0f, 545.0f, 774.0f, palette::border, 0.8f);
    m_y = 748.0f;
    m_linesOnPage = 0;
}

void GenericPager::endPage() {
    ++m_pagesDone;
    drawTextRight(*m_page, Font::Regular, 7.2f, 545.0f, 33.0f, palette::muted,
                  pageNumberText(m_pagesDone, m_pageCount));
    // The callback may move the content out, so the page is dropped right after.
    m_pageDone(*m_page);
    m_page.reset();
}

void GenericPager::addWrappedLine(const QString &line) {
    if (m_page && m_linesOnPage == kBodyLinesPerPage)
        endPage();
    if (!m_page)
        startPage();
    ++m_linesOnPage;
    if (line.isEmpty()) {
        m_y -= 8.0f;
    } else if (isHeading(line)) {
        m_page->drawText(Font::Bold, 10.5f, 50.0f, m_y, palette::brand, line);
        m_y -= 18.0f;
    } else {
        m_page->drawText(Font::Regular, 9.0f, 50.0f, m_y, palette::dark, line);
        m_y -= 14.0f;
    }
}

void GenericPager::finish() {
    if (!m_page && m_pagesDone == 0)
        startPage();
    if (m_page)
        endPage();
}

QList<PageContent> layoutGenericDocument(const QStringList &lines, qsizetype wrapWidth) {
    QStringList body;
    for (const QString &line : lines)
        body.append(wrapText(line, wrapWidth));

    const qsizetype pageCount = genericPageCount(body.size());
    QList<PageContent> pages;
    pages.reserve(pageCount);
    GenericPager pager(lines.isEmpty() ? genericUntitled() : lines[0], wrapWidth, pageCount,
                       [&pages](PageContent &page) { pages.append(std::move(page)); });
    for (const QString &line : body)
        pager.addWrappedLine(line);
    pager.finish();
    return pages;
}

} // namespace orvalia::documents
