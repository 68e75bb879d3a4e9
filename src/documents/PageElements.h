#pragma once

#include "DocumentLines.h"
#include "PdfWriter.h"

#include <QStringList>
#include <optional>

namespace orvalia::documents {

namespace palette {
inline constexpr Colour brand{0.18f, 0.06f, 0.42f};
inline constexpr Colour dark{0.22f, 0.25f, 0.31f};
inline constexpr Colour muted{0.43f, 0.47f, 0.54f};
inline constexpr Colour crimson{0.88f, 0.08f, 0.23f};
inline constexpr Colour border{0.86f, 0.86f, 0.91f};
inline constexpr Colour softFill{0.97f, 0.97f, 0.99f};
inline constexpr Colour bandFill{0.95f, 0.93f, 0.99f};
inline constexpr Colour bandStroke{0.78f, 0.72f, 0.90f};
inline constexpr Colour headerGrey{0.29f, 0.33f, 0.40f};
inline constexpr Colour headerRule{0.92f, 0.90f, 0.98f};
inline constexpr Colour footerGrey{0.42f, 0.45f, 0.52f};
inline constexpr Colour footerRule{0.86f, 0.87f, 0.90f};
inline constexpr Colour white{1.0f, 1.0f, 1.0f};
} // namespace palette

// A4 portrait, the page every layout but the receipt draws on.
inline constexpr PageSize kA4{595.0f, 842.0f};
inline constexpr PageSize kA5{420.0f, 595.0f};

// Estimated width of a text: no font metrics, only its number of characters (enough to wrap
// text that starts at the left).
float textWidth(QStringView text, float size);

// Draws a text ending at `right`, placed by the font's real widths, but never starting left of
// x = 20.
void drawTextRight(PageContent &content, Font font, float size, float right, float y, Colour colour,
                   QStringView text);

// Greedy word wrap to at most `max` characters a line; words longer than a line are cut.
QStringList wrapText(QStringView text, qsizetype max);

// The A4 header block: logo or monogram, establishment lines, title and one or two subtitles.
void drawDocumentHeader(PageContent &content, const QStringList &lines, QStringView title,
                        const QStringList &subtitles, const std::optional<LogoImage> &logo);

// The A4 footer: rule, NIF/STAT line and "Page k / n".
void drawPageFooter(PageContent &content, const QStringList &lines, qsizetype page, qsizetype pageCount);

QString pageNumberText(qsizetype page, qsizetype pageCount);

} // namespace orvalia::documents
