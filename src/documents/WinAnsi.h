#pragma once

#include <QByteArray>
#include <QStringView>

namespace orvalia::documents {

class ByteWriter;

// The byte that stands for one character in the WinAnsiEncoding (Windows-1252) of the PDF
// standard fonts; characters that the encoding cannot show become '?'.
char toWinAnsi(char32_t character);

// Appends the text as upper-case hexadecimal digits of its WinAnsi bytes, two per character,
// ready to go between the angle brackets of a PDF string.
void appendWinAnsiHex(ByteWriter &out, QStringView text);

} // namespace orvalia::documents
