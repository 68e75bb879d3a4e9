/*
 * Turns the text lines of a pay slip into A4 pages. The parts are found by their labels, with
 * positions counted from the title or the personnel line when a label is absent. The personnel box
 * comes first, then the table rows, which may continue on further pages, then the totals, the
 * amount in words and the signature places on the last page. Footers are added at the end, when
 * the number of pages is known.
 */
#include "Layouts.h"
#include "PageElements.h"

#include <array>

namespace orvalia::documents {

namespace {

struct PaySlipColumn {
    QStringView title;
    float left;
    float width;
};

// The columns touch: each left edge plus its width is the next left edge, and the last ends at 480
// + 65 = 545, the right side of the frame. A changed width must be carried into the edges that
// follow.
constexpr std::array<PaySlipColumn, 4> kColumns = {{
    {u"DÉSIGNATION", 50.0f, 280.0f},
    {u"GAINS", 330.0f, 75.0f},
    {u"DÉDUCTIONS", 405.0f, 75.0f},
    {u"NET À PAYER", 480.0f, 65.0f},
}};

void drawPaySlipTableHeader(PageContent &content, float top) {
    content.fillRect(50.0f, top - 26.0f, 495.0f, 26.0f, palette::bandFill);
    content.strokeRect(50.0f, top - 26.0f, 495.0f, 26.0f, palette::border, 0.7f);
    content.drawText(Font::Bold, 7.0f, 58.0f, top - 17.0f, palette::brand, kColumns[0].title);
    for (std::size_t j = 1; j < kColumns.size(); ++j) {
        const PaySlipColumn &column = kColumns[j];
        content.drawLine(column.left, top - 26.0f, column.left, top, palette::border, 0.6f);
        drawTextRight(content, Font::Bold, 6.8f, column.left + column.width - 7.0f, top - 17.0f,
                      palette::brand, column.title);
    }
}

// A prefix that is not found reaches `lineAt` as position -1, so this relies on an empty text
// being returned for it.
QString firstLineOrEmpty(const QStringList &lines, QStringView prefix) {
    return lineAt(lines, firstLineStartingWith(lines, prefix));
}

} // namespace

QList<PageContent> layoutPaySlip(const QStringList &lines, const std::optional<LogoImage> &logo) {
    static const QString title = QStringLiteral("BULLETIN DE PAIE");
    // The whole line must equal the title here, unlike the prefix searches below.
    const qsizetype t = lines.indexOf(title);
    const QString firstSubtitle = lineAt(lines, t + 1);
    const QString secondSubtitle = lineAt(lines, t + 2);

    qsizetype personnel = firstLineStartingWith(lines, u"Personnel :");
    if (personnel < 0)
        personnel = t + 3;
    const qsizetype tableHeader = firstLineStartingWith(lines, u"DÉSIGNATION |");
    // Without a table header, the rows are looked for after the personnel line and the two lines
    // printed with it in the information box.
    const qsizetype firstRow = tableHeader >= 0 ? tableHeader + 1 : personnel + 3;
    const qsizetype grossLine = firstLineStartingWith(lines, u"Salaire brut :");
    const qsizetype rowsEnd = grossLine >= 0 ? grossLine : lines.size();

    QList<QStringList> rows;
    for (qsizetype i = firstRow; i < rowsEnd; ++i) {
        // Lines without a '|' are passed over, so plain text between the rows does not become a
        // row.
        if (lines[i].contains(u'|'))
            rows.append(splitCells(lines[i]));
    }

    QList<PageContent> pages;
    PageContent page;
    drawDocumentHeader(page, lines, title, {firstSubtitle, secondSubtitle}, logo);
    page.fillRect(50.0f, 635.0f, 495.0f, 76.0f, palette::softFill);
    page.strokeRect(50.0f, 635.0f, 495.0f, 76.0f, palette::border, 0.8f);
    page.drawText(Font::Bold, 8.0f, 64.0f, 692.0f, palette::brand, u"INFORMATIONS DU PERSONNEL");
    page.drawText(Font::Bold, 10.5f, 64.0f, 672.0f, palette::dark, lineAt(lines, personnel));
    page.drawText(Font::Regular, 8.5f, 64.0f, 653.0f, palette::muted, lineAt(lines, personnel + 1));
    drawTextRight(page, Font::Regular, 8.5f, 530.0f, 653.0f, palette::muted, lineAt(lines, personnel + 2));
    drawPaySlipTableHeader(page, 606.0f);

    static const QString continuedTitle = QStringLiteral("BULLETIN DE PAIE - SUITE");
    const auto startContinuationPage = [&] {
        pages.append(std::move(page));
        page = PageContent();
        drawDocumentHeader(page, lines, continuedTitle, {firstSubtitle}, logo);
    };

    // The table header drawn from 606 is 26 points high, which leaves 580 for the first row; 690
    // gives 664 on a continuation page.
    float y = 580.0f;
    for (const QStringList &row : rows) {
        const QStringList designation = wrapText(row.value(0), 46);
        // One line needs 11 + 11 = 22 points and is raised to 25; two lines need 33.
        const float h = std::max(25.0f, float(designation.size()) * 11.0f + 11.0f);
        // The row moves whole to a new page: at y = 209 a 25-point row would end at 184, under the
        // limit of 185.
        if (y - h < 185.0f) {
            startContinuationPage();
            drawPaySlipTableHeader(page, 690.0f);
            y = 664.0f;
        }
        page.strokeRect(50.0f, y - h, 495.0f, h, palette::border, 0.5f);
        for (qsizetype j = 0; j < qsizetype(kColumns.size()); ++j) {
            const PaySlipColumn &column = kColumns[std::size_t(j)];
            if (j >= 1)
                page.drawLine(column.left, y - h, column.left, y, palette::border, 0.5f);
            // The separator is drawn before this test, so a row with too few cells still shows its
            // full grid.
            if (j >= row.size())
                continue;
            if (j == 0) {
                for (qsizetype k = 0; k < designation.size(); ++k)
                    page.drawText(Font::Bold, 8.0f, 57.0f, y - 16.0f - 11.0f * float(k), palette::dark,
                                  designation[k]);
            } else if (!row[j].isEmpty()) {
                drawTextRight(page, Font::Regular, 8.0f, column.left + column.width - 7.0f, y - 16.0f,
                              palette::dark, row[j]);
            }
        }
        y -= h;
    }

    float top = y - 18.0f;
    // With top at 280 the words band ends at 120, above the signature captions, which are fixed at
    // 92.
    if (top < 280.0f) {
        startContinuationPage();
        top = 675.0f;
    }
    page.fillRect(310.0f, top - 100.0f, 235.0f, 100.0f, palette::softFill);
    page.strokeRect(310.0f, top - 100.0f, 235.0f, 100.0f, palette::border, 0.8f);

    float b = top - 25.0f;
    for (const QStringView prefix : {u"Salaire brut :", u"Total déductions :"}) {
        const LabelValue total = splitLabelValue(firstLineOrEmpty(lines, prefix));
        page.drawText(Font::Bold, 8.2f, 324.0f, b, palette::muted, total.label);
        drawTextRight(page, Font::Regular, 8.8f, 531.0f, b, palette::dark, total.value);
        // `b` moves down even when the line is missing, so the net amount keeps its place: from a
        // top of 675, the two totals stand at 650 and 627, and `b` is 604 for the net.
        b -= 23.0f;
    }
    const LabelValue net = splitLabelValue(firstLineOrEmpty(lines, u"NET À PAYER :"));
    page.drawLine(324.0f, b + 10.0f, 531.0f, b + 10.0f, palette::brand, 1.4f);
    page.drawText(Font::Bold, 10.0f, 324.0f, b - 2.0f, palette::dark, net.label);
    drawTextRight(page, Font::Bold, 11.0f, 531.0f, b - 2.0f, palette::crimson, net.value);

    QString words;
    // The 20 is the length of the label with its colon.
    if (const qsizetype index = firstLineStartingWith(lines, u"Montant en lettres :"); index >= 0)
        words = trimmedText(QStringView(lines[index]).mid(20)).toString();
    const float boxBottom = top - 160.0f;
    page.fillRect(50.0f, boxBottom, 495.0f, 45.0f, palette::bandFill);
    page.strokeRect(50.0f, boxBottom, 495.0f, 45.0f, palette::bandStroke, 0.8f);
    page.drawText(Font::Bold, 7.2f, 64.0f, boxBottom + 29.0f, palette::brand, u"MONTANT EN LETTRES");
    const QStringList wordLines = wrapText(words, 88);
    // Index 0 exists even when no amount in words was found, because `wrapText` returns one empty
    // line for an empty text.
    page.drawText(Font::Bold, 8.2f, 64.0f, boxBottom + 14.0f, palette::dark, wordLines[0]);
    if (wordLines.size() > 1)
        page.drawText(Font::Bold, 8.2f, 64.0f, boxBottom + 3.0f, palette::dark, wordLines[1]);

    // The status is printed with its label, and its place is left blank when the line is absent.
    if (const qsizetype status = firstLineStartingWith(lines, u"Statut :"); status >= 0)
        page.drawText(Font::Bold, 8.5f, 50.0f, boxBottom - 24.0f, palette::dark, lines[status]);

    page.drawText(Font::Bold, 8.0f, 80.0f, 92.0f, palette::muted, u"Signature de l'employeur");
    drawTextRight(page, Font::Bold, 8.0f, 510.0f, 92.0f, palette::muted, u"Signature du personnel");
    page.drawLine(70.0f, 78.0f, 205.0f, 78.0f, palette::border, 0.8f);
    page.drawLine(390.0f, 78.0f, 525.0f, 78.0f, palette::border, 0.8f);
    // The signatures are drawn just before this, so they appear on the last page only.
    pages.append(std::move(page));

    const qsizetype pageCount = pages.size();
    for (qsizetype k = 0; k < pageCount; ++k)
        drawPageFooter(pages[k], lines, k + 1, pageCount);
    return pages;
}

} // namespace orvalia::documents
