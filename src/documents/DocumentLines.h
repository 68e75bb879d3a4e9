#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace orvalia::documents {

// The logo carried by a document's logo line: a JPEG file and the pixel size it was declared with.
struct LogoImage {
    QByteArray jpeg;
    quint32 width = 0;
    quint32 height = 0;
};

inline constexpr QStringView kLogoLinePrefix = u"__HOTEL_LOGO_JPEG__:";

// The logo of the first logo line, or nothing when there is no such line or it is malformed.
std::optional<LogoImage> parseLogoLine(const QStringList &lines);

enum class DocumentKind { Invoice, ThermalReceipt, PaySlip, ClientForm, Report, Generic };

// Tells the layout a document's lines call for, reading them one at a time in order, so that a
// long document streamed line by line is recognised as the whole list is: an invoice by a line
// starting "FACTURE ", a pay slip by its title line, a client form by its title anywhere in a line,
// a report by its marker as the fifth line (after the establishment block).
class DocumentKindReader {
public:
    void read(QStringView line);
    // The kind on a (lower-cased) page format: an invoice on a thermal format is a receipt.
    DocumentKind kind(const QString &pageFormat) const;

private:
    bool m_invoice = false;
    bool m_paySlip = false;
    bool m_clientForm = false;
    bool m_report = false;
    qsizetype m_lines = 0;
};

// The layout the lines call for on a (lower-cased) page format.
DocumentKind recognizeDocumentKind(const QStringList &lines, const QString &pageFormat);

bool isThermalFormat(const QString &pageFormat);

// --- Text helpers shared by the layouts -----------------------------------------------------

// Calls f(char32_t) for every character; a lone surrogate counts as one character of its own.
template <typename F> void forEachCodePoint(QStringView text, F &&f) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            f(static_cast<char32_t>(QChar::surrogateToUcs4(unit, text[i + 1].unicode())));
            ++i;
        } else {
            f(static_cast<char32_t>(unit));
        }
    }
}

// Number of characters (Unicode scalar values) of the text.
qsizetype characterCount(QStringView text);

// The Unicode White_Space characters: what separates words and what trimming removes.
bool isWhiteSpace(char16_t c);
QStringView trimmedText(QStringView text);
bool isBlank(QStringView text);

// The line at a position, or the empty text when the list is shorter.
QString lineAt(const QStringList &lines, qsizetype position);

// Position of the first line that begins with the prefix (compared exactly), or -1.
qsizetype firstLineStartingWith(const QStringList &lines, QStringView prefix);
// Position of the first line that contains the text, or -1.
qsizetype firstLineContaining(const QStringList &lines, QStringView text);
// Position of the first line whose trimmed text is exactly the text, or -1.
qsizetype firstLineTrimmedEqual(const QStringList &lines, QStringView text);

// The cells of a table row: the line cut at every '|', each cell trimmed.
QStringList splitCells(QStringView line);

// A totals line read as "label : value": the label as it is before the first ':', the value
// trimmed after it. Without ':', the whole line is the label and the value is empty.
struct LabelValue {
    QString label;
    QString value;
};
LabelValue splitLabelValue(QStringView line);

} // namespace orvalia::documents
