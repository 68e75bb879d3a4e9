/*
 * Reads meaning out of document lines: the logo they carry, the kind of document, and cells or
 * label and value pairs. DocumentKindReader takes lines one at a time so that a streamed document
 * can be recognised without being stored; recognizeDocumentKind() runs it over a list. The
 * searches return -1 when nothing matches, which lineAt() turns into an empty string.
 */
#include "DocumentLines.h"

#include "Base64.h"

namespace orvalia::documents {

namespace {

// An unsigned decimal number with an optional single '+', refusing anything beyond 64 bits.
std::optional<quint64> parseUnsigned(QStringView text) {
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const quint64 digit = u - u'0';
        // Tests before multiplying, as the product could wrap round. With the value at
        // 1844674407370955161 a further 5 gives the largest 64-bit number and passes, while a 6 is
        // refused.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

constexpr quint64 kMaxLogoSide = 4096;
constexpr quint64 kMaxLogoPixels = 16'000'000;

} // namespace

// Expects width, "x", height, ":" and Base64 data after the prefix, as in "480x120:" and the data.
// Just the first line with the prefix is tried: if it is malformed, a later one is not looked at.
std::optional<LogoImage> parseLogoLine(const QStringList &lines) {
    const qsizetype index = firstLineStartingWith(lines, kLogoLinePrefix);
    if (index < 0)
        return std::nullopt;
    const QStringView rest = QStringView(lines[index]).mid(kLogoLinePrefix.size());

    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QStringView sizePart = rest.left(colon);
    const QStringView data = rest.mid(colon + 1);

    const qsizetype cross = sizePart.indexOf(u'x');
    if (cross < 0)
        return std::nullopt;
    const auto width = parseUnsigned(sizePart.left(cross));
    const auto height = parseUnsigned(sizePart.mid(cross + 1));
    if (!width || !height)
        return std::nullopt;
    // The sides are checked first, so the product stays at 16,777,216 or less and cannot overflow.
    // 4000x4000 just passes; 4096x4096 exceeds the pixel limit.
    if (*width < 1 || *width > kMaxLogoSide || *height < 1 || *height > kMaxLogoSide ||
        *width * *height > kMaxLogoPixels)
        return std::nullopt;

    auto jpeg = decodeBase64(data);
    // FF D8 opens a JPEG file. The size test must come before the two reads, and the casts matter
    // because char may be signed.
    if (!jpeg || jpeg->size() < 2 || quint8(jpeg->at(0)) != 0xFF || quint8(jpeg->at(1)) != 0xD8)
        return std::nullopt;
    return LogoImage{std::move(*jpeg), quint32(*width), quint32(*height)};
}

// The comparison is case-sensitive, so the format must already be in lower case.
bool isThermalFormat(const QString &pageFormat) {
    return pageFormat == u"thermal58" || pageFormat == u"thermal80";
}

void DocumentKindReader::read(QStringView line) {
    m_invoice = m_invoice || line.startsWith(u"FACTURE ");
    m_paySlip = m_paySlip || line == u"BULLETIN DE PAIE";
    m_clientForm = m_clientForm || line.contains(u"FORMULAIRE CLIENT");
    // Counts from zero, so "RAPPORT" marks a report only as the fifth line; m_lines is therefore
    // raised after the tests.
    m_report = m_report || (m_lines == 4 && line == u"RAPPORT");
    ++m_lines;
}

// The order of the tests is the priority: a document with both an invoice and a report marker is
// an invoice. It may be asked at any point and answers for the lines read so far.
DocumentKind DocumentKindReader::kind(const QString &pageFormat) const {
    if (m_invoice)
        return isThermalFormat(pageFormat) ? DocumentKind::ThermalReceipt : DocumentKind::Invoice;
    if (m_paySlip)
        return DocumentKind::PaySlip;
    if (m_clientForm)
        return DocumentKind::ClientForm;
    if (m_report)
        return DocumentKind::Report;
    return DocumentKind::Generic;
}

DocumentKind recognizeDocumentKind(const QStringList &lines, const QString &pageFormat) {
    DocumentKindReader reader;
    for (const QString &line : lines)
        reader.read(line);
    return reader.kind(pageFormat);
}

// Counts code points, so a character stored as a surrogate pair counts once, unlike in size().
qsizetype characterCount(QStringView text) {
    qsizetype count = 0;
    forEachCodePoint(text, [&count](char32_t) { ++count; });
    return count;
}

bool isWhiteSpace(char16_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Returns a view into the caller's text, which must stay alive while the result is used. For blank
// text the first loop runs to the end and the result is empty.
QStringView trimmedText(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

bool isBlank(QStringView text) {
    return trimmedText(text).isEmpty();
}

QString lineAt(const QStringList &lines, qsizetype position) {
    return position >= 0 && position < lines.size() ? lines[position] : QString();
}

qsizetype firstLineStartingWith(const QStringList &lines, QStringView prefix) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(prefix))
            return i;
    }
    return -1;
}

qsizetype firstLineContaining(const QStringList &lines, QStringView text) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text))
            return i;
    }
    return -1;
}

// Only the line is trimmed, so a searched text with outer spaces never matches.
qsizetype firstLineTrimmedEqual(const QStringList &lines, QStringView text) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (trimmedText(lines[i]) == text)
            return i;
    }
    return -1;
}

// Keeps empty cells so that columns hold their positions: "a | b ||" gives "a", "b" and two empty
// cells, and an empty line gives one empty cell.
QStringList splitCells(QStringView line) {
    QStringList cells;
    qsizetype start = 0;
    while (true) {
        const qsizetype bar = line.indexOf(u'|', start);
        const qsizetype end = bar < 0 ? line.size() : bar;
        cells.append(trimmedText(line.sliced(start, end - start)).toString());
        if (bar < 0)
            break;
        start = bar + 1;
    }
    return cells;
}

// Splits at the first colon, so "Heure : 10:30" keeps "10:30" whole as its value. The label is not
// trimmed and here retains its final space.
LabelValue splitLabelValue(QStringView line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {line.toString(), QString()};
    return {line.left(colon).toString(), trimmedText(line.mid(colon + 1)).toString()};
}

} // namespace orvalia::documents
