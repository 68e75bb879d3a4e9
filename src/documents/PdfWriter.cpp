/*
 * Builds a PDF as bytes: drawing calls become operators in a page's content stream, and a writer
 * wraps those streams into numbered objects. Object numbers follow from the page count before any
 * page exists: with 3 pages and a logo, the pages are 3, 5, 7, their contents 4, 6, 8, the fonts 9
 * to 11 and the logo 12. Each object's offset is recorded as it begins, and the closing
 * cross-reference table is made from those offsets. So the order is constructor, pages, then
 * finish, and only then are the bytes taken.
 */
#include "PdfWriter.h"

#include "WinAnsi.h"

#include <QIODevice>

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

// Pads with zeros to ten digits, because cross-reference entries have a fixed length of 20 bytes:
// 1234 becomes 0000001234, and the caller adds the other ten.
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

// The names must match the /Font dictionary addPage writes and the order in which finish writes
// the fonts. The trailing space parts the name from the size that follows.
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
    // Doubling keeps many small appends cheap, while the first term covers one large piece: with
    // 256 bytes full, one more gives 512, but 1000 more give 1256.
    m_data.resize(std::max(m_size + extra, std::max<qsizetype>(256, m_data.size() * 2)));
}

QByteArray ByteWriter::take() {
    // Cuts off the unused capacity while m_size still holds the length; resetting it first would
    // hand over nothing.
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
    // q and Q enclose the colour, so it does not carry over into later operations; rg sets the
    // fill colour, where the stroking methods use RG.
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
    // The matrix 1 0 0 1 x y only moves the text: (x, y) is the start of its baseline. The fill
    // colour outlasts ET, as there is no q and Q here; the shapes set their own first.
    m_bytes.append(" rg 1 0 0 1 ");
    number(x);
    number(y);
    m_bytes.append("Tm <");
    appendWinAnsiHex(m_bytes, text);
    m_bytes.append("> Tj ET\n");
}

void PageContent::drawLogo(float width, float height, float x, float y) {
    // An image fills the unit square, so the matrix stretches it to width by height and moves it
    // to (x, y). The name resolves only when the file's writer was given a logo.
    m_bytes.append("q ");
    number(width);
    m_bytes.append("0 0 ");
    number(height);
    number(x);
    number(y);
    m_bytes.append("cm /HotelLogo Do Q\n");
}

namespace {
// Wraps a whole page's content: a point drawn at (500, 700) lands at (352, 492.8). The suffix
// restores the state the prefix saved.
constexpr QByteArrayView kA5Prefix = "q 0.704 0 0 0.704 0 0 cm\n";
constexpr QByteArrayView kA5Suffix = "Q\n";
// Bytes gathered before they are handed to the device.
constexpr qsizetype kFlushSize = 256 * 1024;
} // namespace

PdfPageWriter::PdfPageWriter(QIODevice *device, qsizetype pageCount, PageSize size,
                             std::optional<LogoImage> logo, bool a5)
    : m_device(device)
    , m_pageCount(quint64(std::max<qsizetype>(pageCount, 0)))
    , m_size(size)
    , m_logo(std::move(logo))
    , m_a5(a5) {
    const quint64 objectCount = 2 * m_pageCount + (m_logo ? 6 : 5);
    m_offsets.reserve(std::size_t(objectCount + 1));
    // Entry 0 of a PDF's table is no real object; this placeholder makes the index in m_offsets
    // equal the object number.
    m_offsets.push_back(0);
    m_out.reserve(device ? kFlushSize + 64 * 1024 : 1024 + 24 * qsizetype(m_pageCount));

    m_out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

    beginObject(1);
    m_out.append("<< /Type /Catalog /Pages 2 0 R >>");
    endObject();

    beginObject(2);
    m_out.append("<< /Type /Pages /Kids [");
    for (quint64 i = 0; i < m_pageCount; ++i) {
        if (i > 0)
            m_out.append(' ');
        appendInteger(m_out, 2 * i + 3);
        m_out.append(" 0 R");
        flushIfFull();
    }
    m_out.append("] /Count ");
    appendInteger(m_out, m_pageCount);
    m_out.append(" >>");
    endObject();
    flushIfFull();
}

void PdfPageWriter::beginObject(quint64 number) {
    // The offset goes to the next free index whatever `number` is, so objects must be begun in
    // number order. It counts from the start of the file: 262144 bytes flushed and 500 waiting
    // give 262644.
    m_offsets.push_back(m_flushed + m_out.size());
    appendInteger(m_out, number);
    m_out.append(" 0 obj\n");
}

void PdfPageWriter::endObject() {
    m_out.append("\nendobj\n");
}

void PdfPageWriter::flushIfFull() {
    if (!m_device || m_out.size() < kFlushSize)
        return;
    const QByteArrayView bytes = m_out.view();
    // After a failed or short write nothing more is sent, yet the buffer is still emptied and
    // counted, so memory stays bounded and finish reports the failure.
    if (!m_failed && m_device->write(bytes.data(), bytes.size()) != bytes.size())
        m_failed = true;
    m_flushed += bytes.size();
    m_out.clear();
}

void PdfPageWriter::addPage(const PageContent &page) {
    const quint64 i = m_pagesWritten++;
    if (i >= m_pageCount) {
        // A page too many would take the numbers of the fonts, so it is not written, and finish
        // returns false.
        m_failed = true;
        return;
    }
    const quint64 fontF1 = 2 * m_pageCount + 3;
    beginObject(2 * i + 3);
    m_out.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
    appendDecimal(m_out, m_size.width);
    m_out.append(' ');
    appendDecimal(m_out, m_size.height);
    m_out.append("] /Resources << /Font << /F1 ");
    appendInteger(m_out, fontF1);
    m_out.append(" 0 R /F2 ");
    appendInteger(m_out, fontF1 + 1);
    m_out.append(" 0 R /F3 ");
    appendInteger(m_out, fontF1 + 2);
    m_out.append(" 0 R >>");
    if (m_logo) {
        m_out.append(" /XObject << /HotelLogo ");
        appendInteger(m_out, fontF1 + 3);
        m_out.append(" 0 R >>");
    }
    m_out.append(" >> /Contents ");
    appendInteger(m_out, 2 * i + 4);
    m_out.append(" 0 R >>");
    endObject();

    const ByteWriter &content = page.writer();
    beginObject(2 * i + 4);
    m_out.append("<< /Length ");
    // /Length must cover the scaling wrapper too: 1000 bytes of content are declared as 1027 in
    // A5.
    appendInteger(m_out, quint64(content.size() + (m_a5 ? kA5Prefix.size() + kA5Suffix.size() : 0)));
    m_out.append(" >>\nstream\n");
    if (m_a5)
        m_out.append(kA5Prefix);
    m_out.append(content.view());
    if (m_a5)
        m_out.append(kA5Suffix);
    m_out.append("endstream");
    endObject();
    flushIfFull();
}

bool PdfPageWriter::finish() {
    if (m_pagesWritten != m_pageCount)
        m_failed = true;
    const quint64 fontF1 = 2 * m_pageCount + 3;
    const quint64 objectCount = 2 * m_pageCount + (m_logo ? 6 : 5);

    quint64 fontObject = fontF1;
    for (const char *baseFont : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}) {
        beginObject(fontObject++);
        m_out.append("<< /Type /Font /Subtype /Type1 /BaseFont /");
        m_out.append(baseFont);
        m_out.append(" /Encoding /WinAnsiEncoding >>");
        endObject();
    }

    if (m_logo) {
        beginObject(fontF1 + 3);
        m_out.append("<< /Type /XObject /Subtype /Image /Width ");
        appendInteger(m_out, m_logo->width);
        m_out.append(" /Height ");
        appendInteger(m_out, m_logo->height);
        m_out.append(" /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ");
        appendInteger(m_out, quint64(m_logo->jpeg.size()));
        m_out.append(" >>\nstream\n");
        m_out.append(m_logo->jpeg);
        m_out.append("\nendstream");
        endObject();
    }

    // Taken before the table is written, since startxref must point at its first byte and the loop
    // below may flush.
    const qint64 xref = m_flushed + m_out.size();
    m_out.append("xref\n0 ");
    appendInteger(m_out, objectCount + 1);
    m_out.append("\n0000000000 65535 f \n");
    for (quint64 n = 1; n <= objectCount; ++n) {
        // A page announced but never added has no object: its entry points at the start.
        appendOffset(m_out, n < m_offsets.size() ? m_offsets[n] : 0);
        m_out.append(" 00000 n \n");
        flushIfFull();
    }
    m_out.append("trailer\n<< /Size ");
    appendInteger(m_out, objectCount + 1);
    m_out.append(" /Root 1 0 R >>\nstartxref\n");
    appendInteger(m_out, quint64(xref));
    m_out.append("\n%%EOF");
    // The last block may be short of kFlushSize, so it goes out here without the size test;
    // without a device it stays for takeBytes.
    if (m_device) {
        const QByteArrayView bytes = m_out.view();
        if (!m_failed && m_device->write(bytes.data(), bytes.size()) != bytes.size())
            m_failed = true;
        m_flushed += bytes.size();
        m_out.clear();
    }
    return !m_failed;
}

QByteArray writePdf(const QList<PageContent> &pages, PageSize size, const std::optional<LogoImage> &logo,
                    bool a5) {
    PdfPageWriter writer(nullptr, pages.size(), size, logo, a5);
    qsizetype estimate = 1024 + (logo ? logo->jpeg.size() : 0);
    for (const PageContent &page : pages)
        estimate += page.writer().size() + 400;
    writer.reserve(estimate);
    for (const PageContent &page : pages)
        writer.addPage(page);
    // The result can be left aside: without a device no write can fail, and the number announced
    // is that of the pages added.
    writer.finish();
    return writer.takeBytes();
}

} // namespace orvalia::documents
