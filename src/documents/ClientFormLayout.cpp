/*
 * Lays out a blank client form: reads the title, date and field labels from the lines, then draws
 * them over as many pages as needed, with a writing line under each label.
 */
#include "Layouts.h"
#include "PageElements.h"

namespace orvalia::documents {

namespace {

constexpr qsizetype kFieldsPerPage = 17;
constexpr Colour kWritingLine{0.78f, 0.80f, 0.85f};

} // namespace

QList<PageContent> layoutClientForm(const QStringList &lines, const std::optional<LogoImage> &logo) {
    const qsizetype j = firstLineContaining(lines, u"FORMULAIRE CLIENT");
    const QString title = lineAt(lines, j);
    const QString continuedTitle = title + QStringLiteral(" - SUITE");
    const QString dateLine =
        j + 1 < lines.size() ? lines[j + 1] : QStringLiteral("Date : ____ / ____ / ______");

    const qsizetype blankForm = firstLineContaining(lines, u"FORMULAIRE VIERGE");
    QStringList fields;
    // Fields start after the blank-form marker or, without it, after the title and the date line.
    // Empty lines and rows of underscores are dropped because the writing lines are drawn below.
    for (qsizetype i = blankForm >= 0 ? blankForm + 1 : j + 2; i < lines.size(); ++i) {
        const QStringView field = trimmedText(lines[i]);
        if (!field.isEmpty() && !field.startsWith(u"___"))
            fields.append(field.toString());
    }

    // Rounds up: 17 fields take one page and 18 take (18 + 16) / 17 = 2. Without fields there is
    // still one page.
    const qsizetype pageCount = std::max<qsizetype>(1, (fields.size() + kFieldsPerPage - 1) / kFieldsPerPage);
    QList<PageContent> pages;
    pages.reserve(pageCount);
    for (qsizetype k = 0; k < pageCount; ++k) {
        PageContent page;
        drawDocumentHeader(page, lines, k == 0 ? title : continuedTitle, {dateLine}, logo);
        page.fillRect(50.0f, 667.0f, 495.0f, 42.0f, palette::bandFill);
        page.strokeRect(50.0f, 667.0f, 495.0f, 42.0f, palette::bandStroke, 0.8f);
        page.drawText(Font::Bold, 8.0f, 64.0f, 691.0f, palette::brand,
                      u"FORMULAIRE VIERGE À COMPLÉTER PAR LE CLIENT");
        page.drawText(Font::Regular, 7.6f, 64.0f, 678.0f, palette::muted,
                      u"Merci de renseigner lisiblement chaque information demandée ci-dessous.");
        // Page coordinates grow upwards, so y decreases. The seventeenth field lands at 640 - 16 *
        // 31 = 144 with its writing line at 129; changing kFieldsPerPage or the step moves that
        // lower end.
        float y = 640.0f;
        const qsizetype last = std::min(fields.size(), (k + 1) * kFieldsPerPage);
        for (qsizetype f = k * kFieldsPerPage; f < last; ++f) {
            page.drawText(Font::Bold, 7.5f, 58.0f, y, palette::dark, fields[f]);
            page.drawLine(58.0f, y - 15.0f, 537.0f, y - 15.0f, kWritingLine, 0.7f);
            y -= 31.0f;
        }
        drawPageFooter(page, lines, k + 1, pageCount);
        pages.append(std::move(page));
    }
    return pages;
}

} // namespace orvalia::documents
