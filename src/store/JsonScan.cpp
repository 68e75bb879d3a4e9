/*
 * Cuts the text of a JSON array into the texts of its elements without building JSON values, and
 * converts between raw UTF-8 and the inside of a JSON string. An array lying plainly in memory is
 * scanned in place, and its elements are views into the given text. An array that is itself stored
 * as an escaped string is unescaped in pieces, which a state machine splits as they arrive, so the
 * whole list is never unescaped at once. Both ways find an element's end by counting brackets
 * outside strings, then have the element checked as JSON before handing it on. Positions passed as
 * `at` move forward as text is consumed.
 */
#include "JsonScan.h"

#include "domain/JsonText.h"

#include <limits>

namespace orvalia::store {

// Skips white space; false at the end of the text.
bool skipJsonSpace(QByteArrayView text, qsizetype &at) {
    // These four are the only white space JSON allows. Callers rely on true meaning that text[at]
    // can be read.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
        ++at;
    return at < text.size();
}

// Moves past one JSON value without checking it (the caller does); false when the text ends first.
bool skipJsonValue(QByteArrayView text, qsizetype &at) {
    // Kinds of bracket are not matched, so "{]" counts as closed here; the validity check on the
    // whole element is what refuses it.
    int depth = 0;
    bool inString = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string. After a backslash
            // at the very end, `at` passes the size, but the string is still open and the result
            // is false.
            if (c == '\\')
                ++at;
            else if (c == '"') {
                inString = false;
                // A string that is the value itself ends at its quote; one inside an object or
                // array only resumes the bracket count.
                if (depth == 0) {
                    ++at;
                    return true;
                }
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (depth == 0)
                return true; // the end of the enclosing array
            if (--depth == 0) {
                ++at;
                return true;
            }
            break;
        case ',':
            // A number or word has no closing sign, so it ends at the delimiter, which is left for
            // the caller to read. In "12, 3]" starting at 0, `at` stops at 2, on the comma.
            if (depth == 0)
                return true;
            break;
        default:
            break;
        }
    }
    // Reached when the text runs out: fine for a bare number or word, false inside an open string
    // or bracket.
    return depth == 0 && !inString;
}

bool isValidJson(QByteArrayView element) {
    return domain::isValidJsonText(element);
}

// True only when the text is one whole array and `element` accepted each value. False can come
// after some elements have been handed over, as for "[1,]", where 1 is delivered first, so a
// caller must be ready to drop what it took. The views are valid as long as `text` is.
bool forEachJsonArrayElement(QByteArrayView text, const std::function<bool(QByteArrayView)> &element) {
    qsizetype at = 0;
    if (!skipJsonSpace(text, at) || text[at] != '[')
        return false;
    ++at;
    if (!skipJsonSpace(text, at))
        return false;
    // An empty array succeeds without a call to `element`, provided that only white space follows.
    if (text[at] == ']') {
        ++at;
        return !skipJsonSpace(text, at);
    }
    for (;;) {
        if (!skipJsonSpace(text, at))
            return false;
        const qsizetype start = at;
        if (!skipJsonValue(text, at))
            return false;
        QByteArrayView value = text.sliced(start, at - start);
        // A number or word is cut at its delimiter, so "12 ," first gives "12 " and loses the
        // space here.
        while (!value.isEmpty() && QByteArrayView(" \n\r\t").contains(value.back()))
            value.chop(1);
        // An empty value comes from a missing element, as in "[1,]" or "[,1]". Validity is tested
        // before `element` is called, so it never receives broken text.
        if (value.isEmpty() || !isValidJson(value) || !element(value))
            return false;
        if (!skipJsonSpace(text, at))
            return false;
        if (text[at] == ',') {
            ++at;
            continue;
        }
        // After a value only a comma or the closing bracket may come; this refuses "[\"a\" 1]".
        if (text[at] != ']')
            return false;
        ++at;
        return !skipJsonSpace(text, at);
    }
}

} // namespace orvalia::store

namespace orvalia::store {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Needs four digits from `at` on, and leaves `value` untouched when one is missing or is not
// hexadecimal.
bool readHex4(QByteArrayView text, qsizetype at, char32_t *value) {
    if (at + 4 > text.size())
        return false;
    char32_t result = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0)
            return false;
        result = result * 16 + static_cast<char32_t>(digit);
    }
    *value = result;
    return true;
}

// Writes one to four bytes by the size of the code: the first carries the length mark and the top
// bits, each later one six bits. U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and 0xE9 & 0x3F is 0x29. The
// caller has already replaced lone surrogates, which have no valid UTF-8 form.
void appendUtf8(QByteArray &out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Unescapes the content of a string literal from `at` (past its opening quote) into `out`, until
// the closing quote (`at` then past it) or until `out` holds at least `limit` bytes.
enum class Unescaped { Done, More, Invalid };
// Plain characters are not copied one by one: `runStart` marks where the current run began, and
// the run is appended when an escape, the closing quote or the limit ends it. After More, `at`
// stands between two characters of the content, never inside an escape, so another call with the
// same `at` carries on. `out` is appended to, so the caller empties it between pieces.
Unescaped unescapeJsonString(QByteArrayView text, qsizetype &at, QByteArray &out, qsizetype limit) {
    qsizetype runStart = at;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            out.append(text.sliced(runStart, at - runStart));
            ++at;
            return Unescaped::Done;
        }
        // The cast matters: where char is signed, the bytes of accented letters are negative and
        // would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return Unescaped::Invalid;
        if (c != '\\') {
            ++at;
            // The pending run is counted along with `out`, so a long text without escapes also
            // stops at the limit. The cut may fall inside a UTF-8 sequence, which does no harm to
            // a reader working byte by byte.
            if (at - runStart + out.size() >= limit) {
                out.append(text.sliced(runStart, at - runStart));
                return Unescaped::More;
            }
            continue;
        }
        out.append(text.sliced(runStart, at - runStart));
        if (++at >= text.size())
            return Unescaped::Invalid;
        switch (text[at]) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            char32_t code = 0;
            if (!readHex4(text, at + 1, &code))
                return Unescaped::Invalid;
            // Leaves `at` on the last digit, as the other escapes leave it on their letter, so the
            // shared step after the switch moves past it.
            at += 4;
            if (code >= 0xD800 && code < 0xDC00) {
                char32_t low = 0;
                if (at + 2 < text.size() && text[at + 1] == '\\' && text[at + 2] == 'u' &&
                    readHex4(text, at + 3, &low) && low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    at += 6;
                } else {
                    // A high surrogate alone becomes the replacement character. `at` does not move
                    // further, so whatever follows is decoded on its own.
                    code = 0xFFFD;
                }
            } else if (code >= 0xDC00 && code < 0xE000) {
                code = 0xFFFD;
            }
            appendUtf8(out, code);
            break;
        }
        default:
            return Unescaped::Invalid;
        }
        ++at;
        runStart = at;
        if (out.size() >= limit)
            return Unescaped::More;
    }
    // The text ended before the closing quote.
    return Unescaped::Invalid;
}

// Splits the text of a JSON array given piece by piece into the texts of its elements.
class ArraySplitter {
public:
    // Only a reference to the function is kept, so it must outlive the splitter.
    explicit ArraySplitter(const std::function<bool(QByteArrayView)> &element)
        : m_element(element) {}

    // False when the text is not a JSON array (or when `element` says stop).
    bool feed(QByteArrayView piece) {
        // State, depth and the unfinished element last from one call to the next, so a piece may
        // end anywhere, even between a backslash and the character it escapes. After a false, the
        // splitter must not be fed again.
        for (const char c : piece) {
            if (!take(c))
                return false;
        }
        return true;
    }
    // Tells a complete array from one cut short: feed() is content with "[1,2", but only the
    // closing bracket leads to After.
    bool finish() const { return m_state == State::After; }

private:
    enum class State { Before, Start, Element, Between, After };

    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // The view given to `m_element` points into `m_current`, which is emptied right after, so the
    // receiver must copy what it keeps. Depth and string flags need no reset, as an element only
    // ends at depth 0 outside a string.
    bool complete() {
        QByteArrayView value(m_current);
        while (!value.isEmpty() && isSpace(value.back()))
            value.chop(1);
        const bool accepted = !value.isEmpty() && isValidJson(value) && m_element(value);
        m_current.clear();
        return accepted;
    }

    bool take(char c) {
        switch (m_state) {
        case State::Before:
            if (isSpace(c))
                return true;
            m_state = State::Start;
            return c == '[';
        case State::Start:
            if (isSpace(c))
                return true;
            if (c == ']') {
                m_state = State::After;
                return true;
            }
            // The character already belongs to the element, so it is taken again in the new state.
            // A comma here ends an empty element, which complete() refuses.
            m_state = State::Element;
            return take(c);
        case State::Between:
            if (isSpace(c))
                return true;
            // A "]" right after a comma takes this path too and ends an empty element, so "[1,]"
            // is refused as in the scan in place.
            m_state = State::Element;
            return take(c);
        case State::After:
            return isSpace(c);
        case State::Element:
            break;
        }
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
        } else if (c == '"') {
            m_inString = true;
        } else if (c == '{' || c == '[') {
            // Brackets are counted only outside strings, so the comma in {"a":[1,2]} is at depth 2
            // and does not split the object.
            ++m_depth;
        } else if ((c == '}' || c == ']') && m_depth > 0) {
            --m_depth;
        } else if (m_depth == 0 && (c == ',' || c == ']')) {
            // The state changes before complete() runs; the delimiter itself is not added to the
            // element.
            m_state = c == ',' ? State::Between : State::After;
            return complete();
        }
        // A "}" too many at depth 0 also lands here and makes the element invalid when it is
        // checked.
        m_current += c;
        return true;
    }

    const std::function<bool(QByteArrayView)> &m_element;
    State m_state = State::Before;
    QByteArray m_current;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};

} // namespace

// `at` must stand on the opening quote, and is past the closing one on success. An empty literal
// gives an empty array of bytes, not nullopt.
std::optional<QByteArray> readJsonString(QByteArrayView text, qsizetype &at) {
    if (at >= text.size() || text[at] != '"')
        return std::nullopt;
    ++at;
    QByteArray out;
    // With the largest possible limit the text comes in one go, so anything but Done is a
    // malformed literal.
    if (unescapeJsonString(text, at, out, std::numeric_limits<qsizetype>::max()) != Unescaped::Done)
        return std::nullopt;
    return out;
}

// Three outcomes: nullopt when there is no well-formed string at `at`, true when its content is a
// whole array, false when the string is sound but its content is not an array or `element` refused
// a value. With true or false `at` is past the closing quote, so the caller can go on with the
// text behind it. Elements may have been delivered before a false or a nullopt.
std::optional<bool> forEachJsonArrayElementInString(QByteArrayView text, qsizetype &at,
                                                    const std::function<bool(QByteArrayView)> &element) {
    if (at >= text.size() || text[at] != '"')
        return std::nullopt;
    ++at;
    constexpr qsizetype piece = 64 * 1024;
    ArraySplitter splitter(element);
    QByteArray out;
    bool isArray = true;
    for (;;) {
        out.clear();
        const Unescaped state = unescapeJsonString(text, at, out, piece);
        if (state == Unescaped::Invalid)
            return std::nullopt;
        // Once the content is known not to be an array, the rest of the string is only checked.
        isArray = isArray && splitter.feed(out);
        // The last piece may be empty, when the limit fell just before the closing quote; feeding
        // it changes nothing.
        if (state == Unescaped::Done)
            return isArray && splitter.finish();
    }
}

// Adds no quotes around the text; the caller writes them. Bytes from 0x20 up, UTF-8 sequences
// included, are copied in runs, and only the quote, the backslash and control characters are
// escaped.
void appendJsonEscaped(QByteArray &out, QByteArrayView utf8) {
    static const char hex[] = "0123456789abcdef";
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.sliced(runStart, i - runStart));
        runStart = i + 1;
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    // The run after the last escape, or the whole text when nothing needed one.
    out.append(utf8.sliced(runStart));
}

} // namespace orvalia::store
