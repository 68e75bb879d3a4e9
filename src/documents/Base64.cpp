/*
 * Turns Base64 text into bytes by collecting six bits per character and emitting a byte whenever
 * eight are there; the size is checked before anything is allocated.
 */
#include "Base64.h"

namespace orvalia::documents {

namespace {

int sextet(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

} // namespace

std::optional<QByteArray> decodeBase64(QStringView text) {
    qsizetype end = text.indexOf(u'=');
    if (end < 0)
        end = text.size();
    // Three characters give 18 / 8 = 2 bytes, exactly what the loop writes; a single one gives 0
    // and is refused.
    const qsizetype expected = end * 6 / 8;
    if (expected > kMaxDecodedBase64 || expected == 0)
        return std::nullopt;

    QByteArray bytes(expected, Qt::Uninitialized);
    char *out = bytes.data();
    quint32 bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const int value = sextet(text[i].unicode());
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | quint32(value);
        count += 6;
        if (count >= 8) {
            // Older bits may overflow out of the top, since just the lowest `count` bits are still
            // needed.
            count -= 8;
            *out++ = static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

} // namespace orvalia::documents
