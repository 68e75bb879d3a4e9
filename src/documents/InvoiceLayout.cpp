/*
 * Turns the text lines of an invoice into A4 pages. Marker lines such as "CLIENT :", "DÉTAILS" and
 * "Sous-total HT" split the list into title, client and item parts; the item lines become rows,
 * and the rows help decide the table's columns. Drawing runs from the top of the page down and
 * opens a continuation page when a row or the closing totals would reach too low. Footers come
 * last, because they print a page total known only once the pages are laid out.
 */
#include "Layouts.h"
#include "PageElements.h"

#include <array>

namespace orvalia::documents {

namespace {

struct Column {
    QStringView title;
    float width;
};

// The table's shape, chosen once per invoice from its rows and its title.
struct InvoiceColumns {
    // In each shape the widths add up to 495, the width of the table frame, so the last column
    // ends at x = 545.
    QList<Column> columns;
    qsizetype descriptionColumn = 0;
    // Counted in characters, not points: the limit given to `wrapText` for the description.
    qsizetype wrapWidth = 0;

    // The left edge is 50 plus the widths of the columns before j: in the four-column shape,
    // left(2) = 50 + 265 + 55 = 370.
    float left(qsizetype j) const {
        float x = 50.0f;
        for (qsizetype i = 0; i < j; ++i)
            x += columns[i].width;
        return x;
    }
};

InvoiceColumns chooseColumns(const QList<QStringList> &rows, bool accommodation) {
    // One row of four cells is enough to give the whole table four columns, and this is decided
    // before the accommodation shape is considered. Shorter rows then leave their last cells
    // empty.
    const bool fourColumns =
        std::any_of(rows.begin(), rows.end(), [](const QStringList &row) { return row.size() >= 4; });
    if (fourColumns)
        return {{{u"DESCRIPTION", 265.0f}, {u"QTÉ", 55.0f}, {u"P.U", 85.0f}, {u"TOTAL", 90.0f}}, 0, 43};
    if (accommodation)
        return {{{u"DESCRIPTION", 230.0f}, {u"PÉRIODE", 175.0f}, {u"MONTANT", 90.0f}}, 0, 34};
    return {{{u"TYPE", 100.0f}, {u"DESCRIPTION", 305.0f}, {u"MONTANT", 90.0f}}, 1, 49};
}

void drawInvoiceTableHeader(PageContent &content, const InvoiceColumns &table, float top) {
    content.fillRect(50.0f, top - 24.0f, 495.0f, 24.0f, palette::bandFill);
    content.strokeRect(50.0f, top - 24.0f, 495.0f, 24.0f, palette::border, 0.7f);
    content.drawText(Font::Bold, 7.0f, 58.0f, top - 16.0f, palette::brand, table.columns[0].title);
    const qsizetype count = table.columns.size();
    for (qsizetype j = 1; j < count; ++j) {
        const float x = table.left(j);
        const Column &column = table.columns[j];
        content.drawLine(x, top - 24.0f, x, top, palette::border, 0.6f);
        // Titles are aligned like the cells below them: figures start at column 1 in the
        // four-column shape, but fill only the last column in the three-column ones.
        if (j == count - 1 || count == 4)
            drawTextRight(content, Font::Bold, 7.0f, x + column.width - 8.0f, top - 16.0f, palette::brand,
                          column.title);
        else
            content.drawText(Font::Bold, 7.0f, x + 8.0f, top - 16.0f, palette::brand, column.title);
    }
}

// The detail rows: lines cut at '|' into three cells or more, with the fallbacks for invoices
// whose details were written as plain lines.
QList<QStringList> invoiceRows(const QStringList &itemLines, bool accommodation) {
    QList<QStringList> rows;
    for (const QString &line : itemLines) {
        QStringList cells = splitCells(line);
        if (cells.size() >= 3)
            rows.append(std::move(cells));
    }
    // Once one line has split into three cells, only such lines are kept. The fallbacks below
    // apply when none has.
    if (!rows.isEmpty() || itemLines.isEmpty())
        return rows;

    // The first three lines are taken as description, period and amount, in the order of the
    // accommodation columns. The label is 9 characters long, so "Montant : 80 000" becomes "80
    // 000".
    if (accommodation && itemLines.size() > 2) {
        QStringView amount = itemLines[2];
        if (amount.startsWith(u"Montant :"))
            amount = amount.mid(9);
        rows.append({itemLines[0], itemLines[1], trimmedText(amount).toString()});
        return rows;
    }
    for (const QString &line : itemLines)
        rows.append({line, QString(), QString()});
    return rows;
}

} // namespace

QList<PageContent> layoutInvoice(const QStringList &lines, const std::optional<LogoImage> &logo) {
    const qsizetype t = firstLineStartingWith(lines, u"FACTURE ");
    const QString title = lineAt(lines, t);
    const QString firstSubtitle = lineAt(lines, t + 1);
    const QString secondSubtitle = lineAt(lines, t + 2);
    const QString continuedTitle = title + QStringLiteral(" - SUITE");
    const bool accommodation = title.contains(u"HÉBERGEMENT");

    const qsizetype clientLine = firstLineStartingWith(lines, u"CLIENT :");
    // The 8 is the length of "CLIENT :"; trimming then removes the space after it.
    const QString clientName = clientLine >= 0 ? trimmedText(QStringView(lines[clientLine]).mid(8)).toString()
                                               : QStringLiteral("Client non renseigné");
    qsizetype details = firstLineTrimmedEqual(lines, u"DÉTAILS");
    if (details < 0)
        details = t + 3;

    QStringList clientDetails;
    if (clientLine >= 0) {
        for (qsizetype i = clientLine + 1; i < details && i < lines.size(); ++i) {
            if (!isBlank(lines[i]))
                clientDetails.append(lines[i]);
        }
    }

    const qsizetype subtotalLine = firstLineStartingWith(lines, u"Sous-total HT");
    // The items stop where the totals begin; without a subtotal line they run to the end of the
    // list.
    const qsizetype itemsEnd = subtotalLine >= 0 ? subtotalLine : lines.size();
    QStringList itemLines;
    for (qsizetype i = details + 1; i < itemsEnd; ++i) {
        if (!isBlank(lines[i]))
            itemLines.append(lines[i]);
    }

    const QList<QStringList> rows = invoiceRows(itemLines, accommodation);
    const InvoiceColumns table = chooseColumns(rows, accommodation);
    const qsizetype columnCount = table.columns.size();

    QList<PageContent> pages;
    PageContent page;

    drawDocumentHeader(page, lines, title, {firstSubtitle, secondSubtitle}, logo);
    page.fillRect(50.0f, 635.0f, 495.0f, 76.0f, palette::softFill);
    page.strokeRect(50.0f, 635.0f, 495.0f, 76.0f, palette::border, 0.8f);
    page.drawText(Font::Bold, 7.5f, 64.0f, 694.0f, palette::brand, u"CLIENT");
    page.drawText(Font::Bold, 12.0f, 64.0f, 675.0f, palette::dark, clientName);
    if (clientDetails.size() >= 1)
        page.drawText(Font::Regular, 8.5f, 64.0f, 658.0f, palette::muted, clientDetails[0]);
    if (clientDetails.size() >= 2)
        page.drawText(Font::Regular, 8.5f, 64.0f, 644.0f, palette::muted, clientDetails[1]);
    // The first two details have a line each on the left; from the third on they share one line,
    // set against the right side of the box.
    if (clientDetails.size() > 2) {
        drawTextRight(page, Font::Regular, 8.0f, 530.0f, 649.0f, palette::muted,
                      clientDetails.mid(2).join(QStringLiteral("   •   ")));
    }
    page.drawText(Font::Bold, 9.0f, 50.0f, 604.0f, palette::dark, u"DÉTAILS DE LA PRESTATION");
    drawInvoiceTableHeader(page, table, 588.0f);

    // Stores the page being drawn and starts a fresh one in the same variable. The table header is
    // left to the caller, since the totals can open a page too and need no header.
    const auto startContinuationPage = [&] {
        pages.append(std::move(page));
        page = PageContent();
        drawDocumentHeader(page, lines, continuedTitle, {firstSubtitle}, logo);
    };

    // The table header drawn from 588 is 24 points high, so rows start at 564; on a continuation
    // page 692 gives 668 in the same way.
    float y = 564.0f;
    const Font descriptionFont = table.descriptionColumn == 0 ? Font::Bold : Font::Regular;
    for (const QStringList &row : rows) {
        const QStringList description = wrapText(row.value(table.descriptionColumn), table.wrapWidth);
        // The height grows by 11 points per description line: one line needs 23 and is raised to
        // 27, two need 34.
        const float h = std::max(27.0f, float(description.size()) * 11.0f + 12.0f);
        // Tested before any part of the row is drawn, so a row is moved whole. At y = 195 a
        // 27-point row would end at 168, under the limit of 170, and goes to a new page.
        if (y - h < 170.0f) {
            startContinuationPage();
            drawInvoiceTableHeader(page, table, 692.0f);
            y = 668.0f;
        }
        page.strokeRect(50.0f, y - h, 495.0f, h, palette::border, 0.5f);
        for (qsizetype j = 0; j < columnCount; ++j) {
            const float x = table.left(j);
            const float width = table.columns[j].width;
            if (j >= 1)
                page.drawLine(x, y - h, x, y, palette::border, 0.5f);
            const QString cell = row.value(j);
            // The description is tested first, so the `j == 0` case further down is reached only
            // in the shape whose first column is TYPE.
            if (j == table.descriptionColumn) {
                for (qsizetype k = 0; k < description.size(); ++k)
                    page.drawText(descriptionFont, 8.2f, x + 7.0f, y - 16.0f - 11.0f * float(k),
                                  palette::dark, description[k]);
            } else if (j == columnCount - 1) {
                drawTextRight(page, Font::Bold, 8.0f, x + width - 7.0f, y - 17.0f, palette::dark, cell);
            } else if (j == 0 || columnCount == 3) {
                page.drawText(Font::Bold, 8.0f, x + 7.0f, y - 17.0f, palette::dark, cell);
            } else {
                drawTextRight(page, Font::Regular, 8.0f, x + width - 7.0f, y - 17.0f, palette::dark, cell);
            }
        }
        y -= h;
    }

    float top = y - 18.0f;
    // The band with the amount in words is the lowest block, at top - 158. With top at 245 it ends
    // at 87, above the closing sentence at 62 and the footer rule at 48.
    if (top < 245.0f) {
        startContinuationPage();
        top = 680.0f;
    }
    page.fillRect(328.0f, top - 98.0f, 217.0f, 98.0f, palette::softFill);
    page.strokeRect(328.0f, top - 98.0f, 217.0f, 98.0f, palette::border, 0.8f);

    float b = top - 23.0f;
    for (const QStringView prefix : {u"Sous-total HT", u"TVA "}) {
        const qsizetype index = firstLineStartingWith(lines, prefix);
        // A missing line takes up no space, so the total moves up: `b` ends at top - 69 with both
        // lines present and at top - 46 with one.
        if (index < 0)
            continue;
        const LabelValue total = splitLabelValue(lines[index]);
        page.drawText(Font::Bold, 8.2f, 342.0f, b, palette::muted, total.label);
        drawTextRight(page, Font::Regular, 8.8f, 531.0f, b, palette::dark, total.value);
        b -= 23.0f;
    }
    if (const qsizetype index = firstLineStartingWith(lines, u"TOTAL TTC"); index >= 0) {
        const LabelValue total = splitLabelValue(lines[index]);
        page.drawLine(342.0f, b + 9.0f, 531.0f, b + 9.0f, palette::brand, 1.4f);
        page.drawText(Font::Bold, 10.5f, 342.0f, b - 2.0f, palette::dark, total.label);
        drawTextRight(page, Font::Bold, 11.0f, 531.0f, b - 2.0f, palette::crimson, total.value);
    }

    QString words;
    if (const qsizetype index = firstLineStartingWith(lines, u"Montant en lettres"); index >= 0) {
        QStringView rest = lines[index];
        // The label is 20 characters long and is cut only when its colon is there; otherwise the
        // whole line is kept.
        if (rest.startsWith(u"Montant en lettres :"))
            rest = rest.mid(20);
        words = trimmedText(rest).toString();
    }
    const float boxBottom = top - 158.0f;
    page.fillRect(50.0f, boxBottom, 495.0f, 45.0f, palette::bandFill);
    page.strokeRect(50.0f, boxBottom, 495.0f, 45.0f, palette::bandStroke, 0.8f);
    page.drawText(Font::Bold, 7.2f, 64.0f, boxBottom + 29.0f, palette::brand, u"MONTANT EN LETTRES");
    const QStringList sentence =
        wrapText(QString(QStringLiteral("Arrêtée la présente facture à la somme de : ") + words), 88);
    page.drawText(Font::Bold, 8.2f, 64.0f, boxBottom + 15.0f, palette::dark, sentence[0]);
    if (sentence.size() > 1)
        page.drawText(Font::Bold, 8.2f, 64.0f, boxBottom + 4.0f, palette::dark, sentence[1]);
    // This must follow the last drawing on `page`, whose content is moved away. It also ensures
    // the list has a page for `pages.last()` below.
    pages.append(std::move(page));

    const qsizetype pageCount = pages.size();
    for (qsizetype k = 0; k < pageCount; ++k)
        drawPageFooter(pages[k], lines, k + 1, pageCount);
    pages.last().drawText(Font::Oblique, 7.8f, 50.0f, 62.0f, palette::muted,
                          u"Merci de votre visite et à très bientôt.");
    return pages;
}

} // namespace orvalia::documents
