#include "Layouts.h"
#include "PageElements.h"

namespace orvalia::documents {

namespace {

constexpr qsizetype kBodyLinesPerPage = 46;
constexpr qsizetype kMaxHeadingLength = 37;

bool isHeading(const QString &line) {
    return characterCount(line) <= kMaxHeadingLength && line == line.toUpper();
}

} // namespace

QList<PageContent> layoutGenericDocument(const QStringList &lines, qsizetype wrapWidth) {
    QStringList body;
    for (const QString &line : lines)
        body.append(wrapText(line, wrapWidth));

    const QString title = lines.isEmpty() ? QStringLiteral("ORVALIA") : lines[0];
    const qsizetype pageCount =
        std::max<qsizetype>(1, (body.size() + kBodyLinesPerPage - 1) / kBodyLinesPerPage);

    QList<PageContent> pages;
    pages.reserve(pageCount);
    for (qsizetype page = 0; page < pageCount; ++page) {
        PageContent content;
        content.drawText(Font::Bold, 18.0f, 50.0f, 792.0f, palette::brand, title);
        content.drawLine(50.0f, 774.0f, 545.0f, 774.0f, palette::border, 0.8f);

        float y = 748.0f;
        const qsizetype first = page * kBodyLinesPerPage;
        const qsizetype last = std::min(body.size(), first + kBodyLinesPerPage);
        for (qsizetype i = first; i < last; ++i) {
            const QString &line = body[i];
            if (line.isEmpty()) {
                y -= 8.0f;
            } else if (isHeading(line)) {
                content.drawText(Font::Bold, 10.5f, 50.0f, y, palette::brand, line);
                y -= 18.0f;
            } else {
                content.drawText(Font::Regular, 9.0f, 50.0f, y, palette::dark, line);
                y -= 14.0f;
            }
        }
        drawTextRight(content, Font::Regular, 7.2f, 545.0f, 33.0f, palette::muted,
                      pageNumberText(page + 1, pageCount));
        pages.append(std::move(content));
    }
    return pages;
}

} // namespace orvalia::documents
