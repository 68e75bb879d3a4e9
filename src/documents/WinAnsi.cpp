#include "WinAnsi.h"

#include "DocumentLines.h"
#include "PdfWriter.h"

#include <array>

namespace orvalia::documents {

namespace {

// The characters that Windows-1252 places at bytes 80 to 9F, in byte order; 0 marks the five
// bytes that the code page leaves unassigned.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char toWinAnsi(char32_t character) {
    if (character < 0x100)
        return static_cast<char>(character);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == character)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

void appendWinAnsiHex(ByteWriter &out, QStringView text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    forEachCodePoint(text, [&out](char32_t c) {
        const auto byte = static_cast<unsigned char>(toWinAnsi(c));
        out.append(digits[byte >> 4]);
        out.append(digits[byte & 0x0F]);
    });
}

} // namespace orvalia::documents
