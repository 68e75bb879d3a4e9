#include "PdfWriter.h"

#include "WinAnsi.h"

#include <array>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

namespace orvalia::documents {

namespace {

void appendInteger(ByteWriter &out, quint64 value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr - buffer.data());
}

void appendOffset(ByteWriter &out, qsizetype offset) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), quint64(offset));
    const auto digits = result.ptr - buffer.data();
    for (auto i = digits; i < 10; ++i)
        out.append('0');
    out.append(buffer.data(), digits);
}

void appendColour(ByteWriter &out, Colour colour) {
    appendDecimal(out, colour.r);
    out.append(' ');
    appendDecimal(out, colour.g);
    out.append(' ');
    appendDecimal(out, colour.b);
}

const char *fontResource(Font font) {
    switch (font) {
    case Font::Regular:
        return "/F1 ";
    case Font::Bold:
        return "/F2 ";
    case Font::Oblique:
        return "/F3 ";
    }
    return "/F1 ";
}

} // namespace

void ByteWriter::reserve(qsizetype capacity) {
    if (capacity > m_data.size())
        m_data.resize(capacity);
}

void ByteWriter::append(const char *bytes, qsizetype count) {
    if (m_size + count > m_data.size())
        grow(count);
    std::memcpy(m_data.data() + m_size, bytes, std::size_t(count));
    m_size += count;
}

void ByteWriter::grow(qsizetype extra) {
    m_data.resize(std::max(m_size + extra, std::max<qsizetype>(256, m_data.size() * 2)));
}

QByteArray ByteWriter::take() {
    m_data.truncate(m_size);
    m_size = 0;
    return std::exchange(m_data, QByteArray());
}

void appendDecimal(QByteArray &out, float value) {
    ByteWriter writer;
    appendDecimal(writer, value);
    out.append(writer.view());
}

void appendDecimal(ByteWriter &out, float value) {
    // A float needs at most 39 digits before the point.
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    out.append(buffer.data(), result.ptr - buffer.data());
}

void PageContent::number(float value) {
    appendDecimal(m_bytes, value);
    m_bytes.append(' ');
}

void PageContent::fillRect(float x, float y, float width, float height, Colour colour) {
    m_bytes.append("q ");
    appendColour(m_bytes, colour);
    m_bytes.append(" rg ");
    number(x);
    number(y);
    number(width);
    number(height);
    m_bytes.append("re f Q\n");
}

void PageContent::strokeRect(float x, float y, float width, float height, Colour colour, float lineWidth) {
    m_bytes.append("q ");
    appendColour(m_bytes, colour);
    m_bytes.append(" RG ");
    number(lineWidth);
    m_bytes.append("w ");
    number(x);
    number(y);
    number(width);
    number(height);
    m_bytes.append("re S Q\n");
}

void PageContent::drawLine(float x1, float y1, float x2, float y2, Colour colour, float lineWidth) {
    m_bytes.append("q ");
    appendColour(m_bytes, colour);
    m_bytes.append(" RG ");
    number(lineWidth);
    m_bytes.append("w ");
    number(x1);
    number(y1);
    m_bytes.append("m ");
    number(x2);
    number(y2);
    m_bytes.append("l S Q\n");
}

void PageContent::drawText(Font font, float size, float x, float y, Colour colour, QStringView text) {
    m_bytes.append("BT ");
    m_bytes.append(fontResource(font));
    number(size);
    m_bytes.append("Tf ");
    appendColour(m_bytes, colour);
    m_bytes.append(" rg 1 0 0 1 ");
    number(x);
    number(y);
    m_bytes.append("Tm <");
    appendWinAnsiHex(m_bytes, text);
    m_bytes.append("> Tj ET\n");
}

void PageContent::drawLogo(float width, float height, float x, float y) {
    m_bytes.append("q ");
    number(width);
    m_bytes.append("0 0 ");
    number(height);
    number(x);
    number(y);
    m_bytes.append("cm /HotelLogo Do Q\n");
}

QByteArray writePdf(const QList<PageContent> &pages, PageSize size, const std::optional<LogoImage> &logo,
                    bool a5) {
    static constexpr QByteArrayView a5Prefix = "q 0.704 0 0 0.704 0 0 cm\n";
    static constexpr QByteArrayView a5Suffix = "Q\n";

    const quint64 pageCount = quint64(pages.size());
    const quint64 fontF1 = 2 * pageCount + 3;
    const quint64 objectCount = 2 * pageCount + (logo ? 6 : 5);

    qsizetype estimate = 1024 + (logo ? logo->jpeg.size() : 0);
    for (const PageContent &page : pages)
        estimate += page.writer().size() + 400;
    ByteWriter out;
    out.reserve(estimate);

    std::vector<qsizetype> offsets;
    offsets.reserve(objectCount + 1);
    offsets.push_back(0);
    const auto beginObject = [&](quint64 number) {
        offsets.push_back(out.size());
        appendInteger(out, number);
        out.append(" 0 obj\n");
    };
    const auto endObject = [&] { out.append("\nendobj\n"); };

    out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

    beginObject(1);
    out.append("<< /Type /Catalog /Pages 2 0 R >>");
    endObject();

    beginObject(2);
    out.append("<< /Type /Pages /Kids [");
    for (quint64 i = 0; i < pageCount; ++i) {
        if (i > 0)
            out.append(' ');
        appendInteger(out, 2 * i + 3);
        out.append(" 0 R");
    }
    out.append("] /Count ");
    appendInteger(out, pageCount);
    out.append(" >>");
    endObject();

    for (quint64 i = 0; i < pageCount; ++i) {
        beginObject(2 * i + 3);
        out.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
        appendDecimal(out, size.width);
        out.append(' ');
        appendDecimal(out, size.height);
        out.append("] /Resources << /Font << /F1 ");
        appendInteger(out, fontF1);
        out.append(" 0 R /F2 ");
        appendInteger(out, fontF1 + 1);
        out.append(" 0 R /F3 ");
        appendInteger(out, fontF1 + 2);
        out.append(" 0 R >>");
        if (logo) {
            out.append(" /XObject << /HotelLogo ");
            appendInteger(out, fontF1 + 3);
            out.append(" 0 R >>");
        }
        out.append(" >> /Contents ");
        appendInteger(out, 2 * i + 4);
        out.append(" 0 R >>");
        endObject();

        const ByteWriter &content = pages[qsizetype(i)].writer();
        beginObject(2 * i + 4);
        out.append("<< /Length ");
        appendInteger(out, quint64(content.size() + (a5 ? a5Prefix.size() + a5Suffix.size() : 0)));
        out.append(" >>\nstream\n");
        if (a5)
            out.append(a5Prefix);
        out.append(content.view());
        if (a5)
            out.append(a5Suffix);
        out.append("endstream");
        endObject();
    }

    quint64 fontObject = fontF1;
    for (const char *baseFont : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}) {
        beginObject(fontObject++);
        out.append("<< /Type /Font /Subtype /Type1 /BaseFont /");
        out.append(baseFont);
        out.append(" /Encoding /WinAnsiEncoding >>");
        endObject();
    }

    if (logo) {
        beginObject(fontF1 + 3);
        out.append("<< /Type /XObject /Subtype /Image /Width ");
        appendInteger(out, logo->width);
        out.append(" /Height ");
        appendInteger(out, logo->height);
        out.append(" /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ");
        appendInteger(out, quint64(logo->jpeg.size()));
        out.append(" >>\nstream\n");
        out.append(logo->jpeg);
        out.append("\nendstream");
        endObject();
    }

    const qsizetype xref = out.size();
    out.append("xref\n0 ");
    appendInteger(out, objectCount + 1);
    out.append("\n0000000000 65535 f \n");
    for (quint64 n = 1; n <= objectCount; ++n) {
        appendOffset(out, offsets[n]);
        out.append(" 00000 n \n");
    }
    out.append("trailer\n<< /Size ");
    appendInteger(out, objectCount + 1);
    out.append(" /Root 1 0 R >>\nstartxref\n");
    appendInteger(out, quint64(xref));
    out.append("\n%%EOF");
    return out.take();
}

} // namespace orvalia::documents
