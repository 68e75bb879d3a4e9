// A printed report: the establishment block and the report's head at the top of every page, then
// the key figures and each table, paginated, a table's header repeated on each page it runs onto.
//
// Lines: 0–3 the establishment block, 4 "RAPPORT", 5 the title, 6 the period, 7 the comparison,
// 8 the moment of printing; then "§TABLE title", "§COLS a | b", "§ALIGN L | R", "§ROW a | b",
// "§TOTAL a | b" (in bold) and "§EMPTY text".
#include "Layouts.h"
#include "PageElements.h"

#include <algorithm>

namespace orvalia::documents {

namespace {

// Baselines run down from kTop, and a table row that would take y below kBottom goes to a new
// page. The columns share kRight - kLeft = 495.
constexpr float kLeft = 50.0f;
constexpr float kRight = 545.0f;
constexpr float kTop = 712.0f;
constexpr float kBottom = 62.0f;
constexpr float kCellPadding = 3.0f;

// rows and totals run in parallel, one flag a row. A column without an entry in rightAligned is
// set to the left.
struct Table {
    QString title;
    QStringList columns;
    QList<bool> rightAligned;
    QList<QStringList> rows;
    QList<bool> totals;
    QString empty;
};

// The line must start with the marker. The result is a view into the line, so it is copied
// wherever it is kept.
QStringView payload(QStringView line, QStringView marker) {
    return line.sliced(marker.size());
}

QList<Table> readTables(const QStringList &lines) {
    QList<Table> tables;
    for (qsizetype i = 9; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        if (line.startsWith(u"§TABLE ")) {
            tables.append(Table{payload(line, u"§TABLE ").toString(), {}, {}, {}, {}, {}});
        } else if (tables.isEmpty()) {
            // Marked lines before the first table have nowhere to go, and tables.last() below
            // needs a table.
            continue;
        } else if (line.startsWith(u"§COLS ")) {
            tables.last().columns = splitCells(payload(line, u"§COLS "));
        } else if (line.startsWith(u"§ALIGN ")) {
            for (const QString &align : splitCells(payload(line, u"§ALIGN ")))
                tables.last().rightAligned.append(align == u"R");
        } else if (line.startsWith(u"§ROW ") || line.startsWith(u"§TOTAL ")) {
            const bool total = line.startsWith(u"§TOTAL ");
            tables.last().rows.append(splitCells(payload(line, total ? u"§TOTAL " : u"§ROW ")));
            tables.last().totals.append(total);
        } else if (line.startsWith(u"§EMPTY ")) {
            tables.last().empty = payload(line, u"§EMPTY ").toString();
        }
    }
    return tables;
}

// The text cut to `max` characters, the last one an ellipsis.
QString fitted(const QString &text, qsizetype max) {
    if (characterCount(text) <= max)
        return text;
    QString cut;
    qsizetype count = 0;
    // Goes by code points, not UTF-16 units, so a surrogate pair is kept or dropped whole. With
    // max 6, "Réservation" becomes "Réser…": five characters and the ellipsis.
    forEachCodePoint(text, [&](char32_t c) {
        if (count++ >= max - 1)
            return;
        if (QChar::requiresSurrogates(c)) {
            cut.append(QChar(QChar::highSurrogate(c)));
            cut.append(QChar(QChar::lowSurrogate(c)));
        } else {
            cut.append(QChar(char16_t(c)));
        }
    });
    return cut + QChar(0x2026);
}

// Lays tables one after the other, with m_y as the next baseline on m_page, the page being drawn.
// newPage resets both, so drawing code must read them anew after a page break. The lines and the
// logo are held by reference and must outlive the object.
class ReportPages {
public:
    ReportPages(const QStringList &lines, const std::optional<LogoImage> &logo)
        : m_lines(lines)
        , m_logo(logo) {
        newPage();
        // The periods' days under the header, whose right side holds their names only.
        for (const qsizetype line : {6, 7}) {
            const QString text = lineAt(lines, line);
            if (const qsizetype days = text.indexOf(u" (du "); days >= 0) {
                // Keeps the label and the days, without the name and the parentheses: "Période :
                // décembre 2026 (du 1 au 31)" gives "Période : du 1 au 31". It relies on " : "
                // after the label and on the closing parenthesis being last.
                const QString dated = text.left(text.indexOf(u" : ") + 3) + text.mid(days + 2).chopped(1);
                m_page->drawText(Font::Regular, 8.0f, kLeft, m_y, palette::muted, dated);
                m_y -= 11.0f;
            }
        }
        m_page->drawText(Font::Oblique, 8.0f, kLeft, m_y, palette::muted, lineAt(lines, 8));
        m_y -= 16.0f;
    }

    void table(const Table &table) {
        // At least one column, so a table without §COLS still prints the first cell of its rows.
        const qsizetype count = std::max<qsizetype>(1, table.columns.size());
        const float size = count > 6 ? 6.6f : 7.6f;
        const float rowHeight = size + 6.0f;
        // Widths in proportion to the longest text of each column, the first one (the names) kept
        // to forty characters.
        QList<float> weights(count, 4.0f);
        for (qsizetype c = 0; c < count; ++c) {
            // A heading counts for 14 characters at most, as it can wrap onto a second line where
            // cells cannot.
            qsizetype longest =
                c < table.columns.size() ? std::min<qsizetype>(characterCount(table.columns.at(c)), 14) : 4;
            for (const QStringList &row : table.rows) {
                if (c < row.size())
                    longest = std::max(longest, characterCount(row.at(c)));
            }
            weights[c] = float(std::clamp<qsizetype>(longest, 4, c == 0 ? 40 : 22));
        }
        float sum = 0;
        for (const float weight : std::as_const(weights))
            sum += weight;
        QList<float> widths;
        // With longest texts of 30, 10 and 10 characters, the columns get 297, 99 and 99 of the
        // 495.
        for (const float weight : std::as_const(weights))
            widths.append((kRight - kLeft) * weight / sum);

        const auto maxChars = [&](qsizetype c) {
            // Takes a character to be 0.51 of the font size wide, an estimate rather than a
            // measure: a column of 99 at size 7.6 holds (99 - 6) / 3.876, so 23 characters.
            return std::max<qsizetype>(3, qsizetype((widths[c] - 2 * kCellPadding) / (size * 0.51f)));
        };
        // The header: up to two lines a label.
        QList<QStringList> headers;
        int headerLines = 1;
        for (qsizetype c = 0; c < count; ++c) {
            QStringList wrapped =
                wrapText(c < table.columns.size() ? table.columns.at(c) : QString(), maxChars(c));
            if (wrapped.size() > 2) {
                wrapped = wrapped.mid(0, 2);
                wrapped[1] = fitted(wrapped[1] + QStringLiteral("  "), maxChars(c));
            }
            headerLines = std::max(headerLines, int(wrapped.size()));
            headers.append(wrapped);
        }
        const float headerHeight = float(headerLines) * (size + 2.0f) + 6.0f;

        // Reads m_page and m_y when called, so it can serve again after newPage. The band is
        // painted before the labels because later operations cover earlier ones; its top lies one
        // font size above the first baseline.
        const auto drawHeader = [&] {
            m_page->fillRect(kLeft, m_y - headerHeight + size, kRight - kLeft, headerHeight,
                             palette::bandFill);
            float x = kLeft;
            for (qsizetype c = 0; c < count; ++c) {
                const bool right = c < table.rightAligned.size() && table.rightAligned.at(c);
                for (qsizetype l = 0; l < headers[c].size(); ++l) {
                    const float y = m_y - float(l) * (size + 2.0f);
                    if (right)
                        drawTextRight(*m_page, Font::Bold, size, x + widths[c] - kCellPadding, y,
                                      palette::brand, headers[c][l]);
                    else
                        m_page->drawText(Font::Bold, size, x + kCellPadding, y, palette::brand,
                                         headers[c][l]);
                }
                x += widths[c];
            }
            m_y -= headerHeight;
        };

        // The title stays with the header and a first row.
        if (m_y - 18.0f - headerHeight - rowHeight < kBottom)
            newPage();
        m_page->drawText(Font::Bold, 10.5f, kLeft, m_y, palette::brand, table.title);
        m_y -= 16.0f;
        drawHeader();
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            // With a one-line header at size 7.6, a continued page goes from 712 to 682.4 before
            // its first row and has room for 45 rows of 13.6.
            if (m_y - rowHeight < kBottom) {
                newPage();
                m_page->drawText(Font::Bold, 9.0f, kLeft, m_y, palette::brand,
                                 QString(table.title + QStringLiteral(" (suite)")));
                m_y -= 14.0f;
                drawHeader();
            }
            const bool total = r < table.totals.size() && table.totals.at(r);
            if (total)
                m_page->fillRect(kLeft, m_y - 4.0f, kRight - kLeft, rowHeight, palette::softFill);
            const Font font = total ? Font::Bold : Font::Regular;
            float x = kLeft;
            const QStringList &row = table.rows.at(r);
            for (qsizetype c = 0; c < count; ++c) {
                // A short row gives blank cells; cells beyond the columns are not drawn.
                const QString text = fitted(c < row.size() ? row.at(c) : QString(), maxChars(c));
                if (c < table.rightAligned.size() && table.rightAligned.at(c))
                    drawTextRight(*m_page, font, size, x + widths[c] - kCellPadding, m_y, palette::dark,
                                  text);
                else
                    m_page->drawText(font, size, x + kCellPadding, m_y, palette::dark, text);
                x += widths[c];
            }
            m_page->drawLine(kLeft, m_y - 4.5f, kRight, m_y - 4.5f, palette::border, 0.4f);
            m_y -= rowHeight;
        }
        // Printed whenever the table carries such a text, even after rows; on a new page it stands
        // without title or header.
        if (!table.empty.isEmpty()) {
            if (m_y - rowHeight < kBottom)
                newPage();
            m_page->drawText(Font::Oblique, size, kLeft + kCellPadding, m_y, palette::muted, table.empty);
            m_y -= rowHeight;
        }
        m_y -= 12.0f;
    }

    QList<PageContent> finish() {
        const qsizetype count = m_pages.size();
        // Footers wait until the end, since each is given the total number of pages.
        for (qsizetype i = 0; i < count; ++i)
            drawPageFooter(m_pages[i], m_lines, i + 1, count);
        // A plain return would copy the member. After this the object has given up its pages, and
        // m_page must not be used.
        return std::move(m_pages);
    }

private:
    void newPage() {
        m_pages.append(PageContent());
        // Appending can move the pages in memory, so the pointer is taken again after each append.
        m_page = &m_pages.last();
        // "Période : décembre 2026 (du … au …)": the name beside the establishment, whose lines
        // are as long; the days go under the header (see the constructor).
        const auto named = [this](qsizetype line) {
            const QString text = lineAt(m_lines, line);
            // Without " (du ", indexOf gives -1 and left(-1) returns the whole text, so an undated
            // line stays complete.
            return text.left(text.indexOf(u" (du "));
        };
        drawDocumentHeader(*m_page, m_lines.mid(0, 4), lineAt(m_lines, 5), {named(6), named(7)}, m_logo);
        m_y = kTop;
    }

    const QStringList &m_lines;
    const std::optional<LogoImage> &m_logo;
    QList<PageContent> m_pages;
    PageContent *m_page = nullptr;
    float m_y = kTop;
};

} // namespace

QList<PageContent> layoutReport(const QStringList &lines, const std::optional<LogoImage> &logo) {
    // The constructor opens the first page, so a report without tables still has one.
    ReportPages pages(lines, logo);
    for (const Table &table : readTables(lines))
        pages.table(table);
    return pages.finish();
}

} // namespace orvalia::documents
