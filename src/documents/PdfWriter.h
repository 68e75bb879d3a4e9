#pragma once

#include "DocumentLines.h"

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <optional>
#include <vector>

class QIODevice;

namespace orvalia::documents {

// All geometry, sizes and colours of a page are single-precision numbers; they are written with
// two decimals.
struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

enum class Font { Regular, Bold, Oblique };

struct PageSize {
    float width = 0;
    float height = 0;
};

// A growing byte text for page contents and whole files. QByteArray's own append goes through
// its general insert path and costs about a hundred nanoseconds per call; documents are built
// from many small pieces, so this keeps its own length and grows geometrically.
class ByteWriter {
public:
    void reserve(qsizetype capacity);
    void append(char c) {
        if (m_size == m_data.size())
            grow(1);
        m_data.data()[m_size++] = c;
    }
    void append(const char *bytes, qsizetype count);
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(m_data.constData(), m_size); }
    // A copy of the bytes written so far.
    QByteArray bytes() const { return m_data.first(m_size); }
    // Hands the bytes over and leaves the writer empty.
    QByteArray take();
    // Forgets the bytes written and keeps the room they took.
    void clear() { m_size = 0; }

private:
    void grow(qsizetype extra);

    QByteArray m_data; // m_data.size() is the capacity; m_size bytes are used
    qsizetype m_size = 0;
};

// Appends a number with exactly two decimals, never through the locale: on a French desktop
// printf would write "1,50" and break the file.
void appendDecimal(ByteWriter &out, float value);
void appendDecimal(QByteArray &out, float value);

// The content stream of one page. Every operation appends one line ending with a line feed.
class PageContent {
public:
    PageContent() { m_bytes.reserve(8192); }

    void fillRect(float x, float y, float width, float height, Colour colour);
    void strokeRect(float x, float y, float width, float height, Colour colour, float lineWidth);
    void drawLine(float x1, float y1, float x2, float y2, Colour colour, float lineWidth);
    void drawText(Font font, float size, float x, float y, Colour colour, QStringView text);
    // Draws the /HotelLogo image into a box whose lower-left corner is (x, y).
    void drawLogo(float width, float height, float x, float y);

    QByteArray bytes() const { return m_bytes.bytes(); }
    const ByteWriter &writer() const { return m_bytes; }

private:
    void number(float value);

    ByteWriter m_bytes;
};

// Writes a PDF 1.4 file one page at a time: the pages, the three standard fonts and the optional
// logo. The number of pages is known from the start; each page added is written at once, so a
// document of thousands of pages never holds more than the page being drawn. Into a device, the
// bytes go out in blocks as they come; without one, they are kept and taken at the end. A5
// documents are drawn in A4 coordinates and scaled onto the smaller page here.
class PdfPageWriter {
public:
    // `device`, when given, must be open for writing and outlive the writer.
    PdfPageWriter(QIODevice *device, qsizetype pageCount, PageSize size, std::optional<LogoImage> logo,
                  bool a5);

    // Writes the next page; exactly `pageCount` pages are added before `finish`.
    void addPage(const PageContent &page);
    // Writes the fonts, the logo and the cross-reference table. False when the device refused a
    // write (at any point) or the pages added were not the number announced.
    bool finish();
    // Room for the whole file when written without a device (the pages' sizes are known).
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }
    // The whole file, when written without a device.
    QByteArray takeBytes() { return m_out.take(); }

private:
    void beginObject(quint64 number);
    void endObject();
    void flushIfFull();

    QIODevice *m_device;
    quint64 m_pageCount;
    PageSize m_size;
    std::optional<LogoImage> m_logo;
    bool m_a5;
    quint64 m_pagesWritten = 0;
    ByteWriter m_out;
    qint64 m_flushed = 0; // bytes already handed to the device
    bool m_failed = false;
    std::vector<qint64> m_offsets;
};

// Assembles the pages into a PDF file in memory (the writer above, without a device).
QByteArray writePdf(const QList<PageContent> &pages, PageSize size, const std::optional<LogoImage> &logo,
                    bool a5);

} // namespace orvalia::documents
