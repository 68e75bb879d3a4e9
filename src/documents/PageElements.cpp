/*
 * Provides the drawing pieces the layouts share: text wrapping, right-aligned text, and the header
 * and footer of an A4 page. Wrapping and the estimated width count characters, while right
 * alignment uses the font's own widths. The header can be drawn as soon as a page is opened, but
 * the footer needs the page total and so suits a pass over finished pages.
 */
#include "PageElements.h"

#include "FontMetrics.h"

namespace orvalia::documents {

float textWidth(QStringView text, float size) {
    return float(characterCount(text)) * size * 0.51f;
}

void drawTextRight(PageContent &content, Font font, float size, float right, float y, Colour colour,
                   QStringView text) {
    const float x = right - measuredTextWidth(font, text, size);
    // A text held at 20 runs past `right`: with right = 100 and a width of 90, x would be 10,
    // becomes 20, and the text ends at 110.
    content.drawText(font, size, x < 20.0f ? 20.0f : x, y, colour, text);
}

QStringList wrapText(QStringView text, qsizetype max) {
    QStringList result;
    QString current;
    qsizetype currentLength = 0;

    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && isWhiteSpace(text[i].unicode()))
            ++i;
        if (i == size)
            break;
        const qsizetype start = i;
        while (i < size && !isWhiteSpace(text[i].unicode()))
            ++i;
        const QStringView word = text.sliced(start, i - start);
        const qsizetype wordLength = characterCount(word);

        // The 1 stands for the joining space. With max = 10, "chambre double lit" closes "chambre"
        // because 7 + 1 + 6 = 14, then keeps "double lit", which is exactly 10.
        if (currentLength > 0 && currentLength + 1 + wordLength > max) {
            result.append(current);
            current.clear();
            currentLength = 0;
        }
        // A line in progress was closed just above, since such a word cannot fit beside it, so the
        // pieces stay in order. Each piece is a line of its own: with max = 5, "abcdefghijkl"
        // gives "abcde", "fghij" and "kl", and the next word starts a new line.
        if (wordLength > max) {
            // Cut by characters so that a surrogate pair is never split.
            QString piece;
            qsizetype pieceLength = 0;
            forEachCodePoint(word, [&](char32_t c) {
                if (QChar::requiresSurrogates(c)) {
                    piece.append(QChar(QChar::highSurrogate(c)));
                    piece.append(QChar(QChar::lowSurrogate(c)));
                } else {
                    piece.append(QChar(char16_t(c)));
                }
                if (++pieceLength == max) {
                    result.append(piece);
                    piece.clear();
                    pieceLength = 0;
                }
            });
            if (pieceLength > 0)
                result.append(piece);
            continue;
        }
        if (currentLength > 0) {
            current.append(u' ');
            ++currentLength;
        }
        current.append(word);
        currentLength += wordLength;
    }
    if (currentLength > 0)
        result.append(current);
    // Blank text still gives one empty line, so callers can read index 0 and a blank line keeps
    // its place in a document.
    if (result.isEmpty())
        result.append(QString());
    return result;
}

void drawDocumentHeader(PageContent &content, const QStringList &lines, QStringView title,
                        const QStringList &subtitles, const std::optional<LogoImage> &logo) {
    if (logo) {
        const float w = float(logo->width);
        const float h = float(logo->height);
        // The smaller ratio fits the logo into a 42-point square without distorting it: 840 by 420
        // pixels give s = 0.05, so 42 by 21 points, centred at y = 770 + 10.5. Both sizes are
        // divisors here and must be above zero.
        const float s = std::min(42.0f / w, 42.0f / h);
        const float drawnWidth = w * s;
        const float drawnHeight = h * s;
        content.drawLogo(drawnWidth, drawnHeight, 50.0f + (42.0f - drawnWidth) / 2.0f,
                         770.0f + (42.0f - drawnHeight) / 2.0f);
    } else {
        content.fillRect(50.0f, 772.0f, 38.0f, 38.0f, palette::brand);
        content.drawText(Font::Bold, 12.0f, 60.0f, 786.0f, palette::white, u"OV");
    }

    if (lines.isEmpty())
        content.drawText(Font::Bold, 20.0f, 98.0f, 792.0f, palette::brand, u"HÔTEL");
    else
        content.drawText(Font::Bold, 20.0f, 98.0f, 792.0f, palette::brand, lines[0]);
    if (lines.size() >= 2)
        content.drawText(Font::Bold, 8.5f, 98.0f, 776.0f, palette::headerGrey, lines[1]);
    if (lines.size() >= 3)
        content.drawText(Font::Regular, 8.2f, 98.0f, 762.0f, palette::headerGrey, lines[2]);
    if (lines.size() >= 4)
        content.drawText(Font::Regular, 7.8f, 98.0f, 748.0f, palette::headerGrey, lines[3]);

    drawTextRight(content, Font::Bold, 16.0f, 545.0f, 792.0f, palette::crimson, title);

    for (qsizetype i = 0; i < subtitles.size() && i < 2; ++i) {
        drawTextRight(content, i == 0 ? Font::Bold : Font::Regular, 8.5f, 545.0f, 772.0f - 14.0f * float(i),
                      palette::headerGrey, subtitles[i]);
    }

    content.drawLine(50.0f, 730.0f, 545.0f, 730.0f, palette::headerRule, 1.4f);
}

QString pageNumberText(qsizetype page, qsizetype pageCount) {
    return QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" / ") +
           QString::number(pageCount);
}

void drawPageFooter(PageContent &content, const QStringList &lines, qsizetype page, qsizetype pageCount) {
    content.drawLine(50.0f, 48.0f, 545.0f, 48.0f, palette::footerRule, 0.8f);
    content.drawText(Font::Bold, 7.2f, 50.0f, 33.0f, palette::footerGrey, lineAt(lines, 3));
    drawTextRight(content, Font::Regular, 7.2f, 545.0f, 33.0f, palette::footerGrey,
                  pageNumberText(page, pageCount));
}

} // namespace orvalia::documents
