/*
 * Turns the invoice's text lines into one receipt page as tall as its content needs. The lines are
 * first sorted into three lists of entries, header, items and totals, with long texts already
 * wrapped, so that the page height can be added up before anything is drawn. Drawing then walks
 * the lists from the top, lowering y from entry to entry, as PDF coordinates rise from the bottom.
 */
#include "Layouts.h"
#include "PageElements.h"

namespace orvalia::documents {

namespace {

// One printed row: text at the left, amount at the right. An amount that is present but empty
// differs from none, and the totals are styled by that difference.
struct ReceiptEntry {
    QString text;
    std::optional<QString> amount;
    bool bold = false;

    // A row without text or amount only leaves a small gap.
    bool takesLine() const { return !text.isEmpty() || amount.has_value(); }
};

struct ReceiptGeometry {
    qsizetype charactersPerLine;
    float lineHeight;
    float margin;
    float fontSize;
};

ReceiptGeometry geometryFor(float pageWidth) {
    if (pageWidth < 190.0f)
        return {35, 10.4f, 8.0f, 7.4f};
    return {50, 11.2f, 10.0f, 8.2f};
}

void addWrapped(QList<ReceiptEntry> &entries, QStringView text, qsizetype width, bool bold) {
    // Each wrapped piece becomes an entry of its own, so counting entries counts printed rows.
    for (QString &line : wrapText(text, width))
        entries.append({std::move(line), std::nullopt, bold});
}

} // namespace

ReceiptPage layoutThermalReceipt(const QStringList &lines, float pageWidth,
                                 const std::optional<LogoImage> &logo) {
    const ReceiptGeometry g = geometryFor(pageWidth);
    const qsizetype cpl = g.charactersPerLine;

    // The title line must exist, since lines[t] is read below with no fallback.
    const qsizetype t = firstLineStartingWith(lines, u"FACTURE ");
    qsizetype details = firstLineTrimmedEqual(lines, u"DÉTAILS");
    if (details < 0)
        details = t + 3;
    const qsizetype subtotal = firstLineStartingWith(lines, u"Sous-total HT");
    const qsizetype itemsEnd = subtotal >= 0 ? subtotal : lines.size();

    QList<ReceiptEntry> header;
    addWrapped(header, lineAt(lines, 0), cpl, true);
    for (qsizetype i = 1; i < t; ++i) {
        if (!isBlank(lines[i]))
            addWrapped(header, lines[i], cpl, false);
    }
    addWrapped(header, lines[t], cpl, true);
    for (qsizetype i = t + 1; i <= t + 2 && i < lines.size(); ++i)
        addWrapped(header, lines[i], cpl, false);
    if (const qsizetype client = firstLineStartingWith(lines, u"CLIENT :"); client >= 0) {
        addWrapped(header, lines[client], cpl, true);
        for (qsizetype i = client + 1; i < details && i < lines.size(); ++i) {
            if (!isBlank(lines[i]))
                addWrapped(header, lines[i], cpl, false);
        }
    }

    QList<ReceiptEntry> items;
    for (qsizetype i = details + 1; i < itemsEnd; ++i) {
        if (isBlank(lines[i]))
            continue;
        const QStringList cells = splitCells(lines[i]);
        if (cells.size() == 1) {
            addWrapped(items, lines[i], cpl, false);
        } else if (cells.size() == 2) {
            addWrapped(items, cells[0], cpl, false);
            items.append({QString(), cells[1], true});
        } else {
            // Cells A, B, C, D give A in bold, then "B — C", then D alone at the right.
            addWrapped(items, cells.first(), cpl, true);
            addWrapped(items, cells.mid(1, cells.size() - 2).join(QStringLiteral(" — ")), cpl, false);
            items.append({QString(), cells.last(), true});
        }
        items.append(ReceiptEntry{});
    }

    QList<ReceiptEntry> totals;
    for (const QString &line : lines) {
        const bool grandTotal = line.startsWith(u"TOTAL TTC");
        if (!grandTotal && !line.startsWith(u"Sous-total HT") && !line.startsWith(u"TVA "))
            continue;
        // Splits at the first colon: "TVA 10 % : 12,00" gives "TVA 10 %" and "12,00". Without a
        // colon the amount is an empty string rather than none, which keeps the row in the style
        // of a total.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            totals.append({trimmedText(line).toString(), QString(), grandTotal});
        else
            totals.append({trimmedText(QStringView(line).left(colon)).toString(),
                           trimmedText(QStringView(line).mid(colon + 1)).toString(), grandTotal});
    }
    if (const qsizetype words = firstLineStartingWith(lines, u"Montant en lettres"); words >= 0)
        addWrapped(totals, lines[words], cpl, false);

    const float lh = g.lineHeight;
    const float m = g.margin;
    const float fs = g.fontSize;
    const float right = pageWidth - m;

    float itemsHeight = 0.0f;
    for (const ReceiptEntry &entry : items)
        itemsHeight += entry.takesLine() ? lh : 4.0f;
    const float logoAllowance = logo ? 54.0f : 24.0f;
    // Must cover every downward step taken below. 28 is the sum of the fixed ones (13 + 3 + 7 + 3
    // + 2), and the allowance holds two line heights plus, with a logo, up to 26 for it. For 13
    // header and total rows at 11.2, items of 100 and no logo: 28 + 24 + 145.6 + 100 = 297.6.
    const float height =
        std::max(160.0f, 28.0f + logoAllowance + lh * float(header.size() + totals.size()) + itemsHeight);

    ReceiptPage page;
    page.height = height;
    PageContent &content = page.content;
    float y = height - 13.0f;

    if (logo) {
        const float w = float(logo->width);
        const float h = float(logo->height);
        // Fits the logo into 24 by 22 with its proportions kept: 200 by 100 gives 0.12, so 24 by
        // 12. Both sides must be above zero.
        const float s = std::min(24.0f / w, 22.0f / h);
        const float drawnWidth = w * s;
        const float drawnHeight = h * s;
        content.drawLogo(drawnWidth, drawnHeight, (pageWidth - drawnWidth) / 2.0f, y - drawnHeight + 5.0f);
        y -= drawnHeight + 4.0f;
    }

    for (qsizetype i = 0; i < header.size(); ++i) {
        const ReceiptEntry &entry = header[i];
        const float size = i == 0 ? fs + 2.0f : entry.bold ? fs + 0.5f : fs;
        const Colour colour = entry.text.startsWith(u"FACTURE ") ? palette::brand : palette::dark;
        content.drawText(entry.bold ? Font::Bold : Font::Regular, size, m, y, colour, entry.text);
        y -= lh;
    }

    y -= 3.0f;
    content.drawLine(m, y, right, y, palette::brand, 0.8f);
    y -= 7.0f;

    for (const ReceiptEntry &entry : items) {
        if (!entry.text.isEmpty())
            content.drawText(entry.bold ? Font::Bold : Font::Regular, fs, m, y,
                             entry.bold ? palette::brand : palette::dark, entry.text);
        if (entry.amount)
            drawTextRight(content, Font::Bold, fs, right, y, palette::dark, *entry.amount);
        // The same steps as in the sum for itemsHeight; the two must change together.
        y -= entry.takesLine() ? lh : 4.0f;
    }

    y -= 3.0f;
    content.drawLine(m, y, right, y, palette::brand, 0.8f);
    y -= lh;

    for (const ReceiptEntry &entry : totals) {
        // Only the pieces of the amount in words come without an amount.
        if (!entry.amount) {
            content.drawText(Font::Regular, fs - 0.4f, m, y, palette::muted, entry.text);
        } else {
            const Font font = entry.bold ? Font::Bold : Font::Regular;
            content.drawText(font, fs, m, y, entry.bold ? palette::crimson : palette::muted, entry.text);
            drawTextRight(content, font, fs, right, y, entry.bold ? palette::crimson : palette::dark,
                          *entry.amount);
        }
        y -= lh;
    }

    y -= 2.0f;
    content.drawLine(m, y, right, y, palette::brand, 0.8f);
    content.drawText(Font::Regular, fs - 0.4f, m, y - lh, palette::muted, u"Merci de votre visite.");
    return page;
}

} // namespace orvalia::documents
