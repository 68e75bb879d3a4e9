/*
 * Checks JSON text and reads values out of it in place, leaving Qt's parser for the shapes that a
 * simple scan does not cover. isValidJsonText is the strict pass; the other scanners trust a text
 * it has accepted and look only at quotes, backslashes, brackets and separators. The text
 * constructor of RecordFields notes each top-level field as a pair of views into the caller's
 * buffer, and a lookup then decodes just the value asked for through jsonTextValue. When that scan
 * gives up, the whole text is parsed instead, and m_fromObject tells every lookup which of the two
 * sources answers.
 */
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <optional>

namespace orvalia::domain {

namespace {

// As deep as Qt's own parser goes.
constexpr int deepestNesting = 1024;

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

void skipSpace(const char *&p, const char *end) {
    while (p < end && isSpace(*p))
        ++p;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves past one UTF-8 sequence of two to four bytes starting at `p`: shortest form, no surrogate,
// at most U+10FFFF.
bool skipUtf8Sequence(const char *&p, const char *end) {
    const auto lead = static_cast<unsigned char>(*p);
    int length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    // The high bits of the lead byte give the length, its low bits the start of the code point. A
    // stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up fits no branch and fails.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return false;
    }
    // Tested before the loop, so that p[i] stays inside the text when a sequence is cut off at its
    // end.
    if (end - p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(p[i]);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // A longer form than needed decodes below `smallest`: C0 AF gives 0x2F, under 0x80, and is
    // refused.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    p += length;
    return true;
}

// Checks a string literal whose opening quote is at `p`, and moves past its closing quote.
bool checkString(const char *&p, const char *end) {
    ++p;
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            ++p;
            return true;
        }
        if (c == '\\') {
            if (++p >= end)
                return false;
            // A unicode escape takes four hex digits; any other character after a backslash stands
            // for itself, as Qt’s parser reads it.
            if (*p == 'u') {
                // The count includes the `u` itself, on which p still stands, hence five
                // characters for four digits.
                if (end - p < 5 || !isHexDigit(p[1]) || !isHexDigit(p[2]) || !isHexDigit(p[3]) ||
                    !isHexDigit(p[4]))
                    return false;
                p += 5;
            } else {
                ++p;
            }
        } else if (c < 0x80) { // control characters included, as Qt's parser takes them
            ++p;
        } else if (!skipUtf8Sequence(p, end)) {
            return false;
        }
    }
    return false;
}

// Checks a number (-, integer part without leading zeros, fraction, exponent) and moves past it.
bool checkNumber(const char *&p, const char *end) {
    if (p < end && *p == '-')
        ++p;
    if (p >= end)
        return false;
    // A leading zero ends the integer part. For "012" the scan stops at the 1, and the caller then
    // refuses it because no separator or end follows.
    if (*p == '0') {
        ++p;
    } else if (isDigit(*p)) {
        while (p < end && isDigit(*p))
            ++p;
    } else {
        return false;
    }
    if (p < end && *p == '.') { // "1." is taken as Qt's parser takes it
        ++p;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        // An exponent needs at least one digit, unlike the fraction above.
        if (p >= end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    return true;
}

// The length is compared first, so the view made of the text never reaches past `end`. What
// follows the word is the caller's concern: "truex" passes here and fails at the x.
bool checkWord(const char *&p, const char *end, QByteArrayView word) {
    if (end - p < word.size() || QByteArrayView(p, word.size()) != word)
        return false;
    p += word.size();
    return true;
}

// Moves past one value of a text known to be valid JSON; false when the text ends first.
bool skipValue(const char *&p, const char *end) {
    if (p >= end)
        return false;
    if (*p == '"') {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        for (++p; p < end; ++p) {
            if (*p == '\\')
                ++p;
            else if (*p == '"')
                return ++p <= end;
        }
        return false;
    }
    // A number or literal has no closing mark of its own: it runs up to a separator, a closing
    // bracket, white space or the end of the text.
    if (*p != '{' && *p != '[') {
        while (p < end && *p != ',' && *p != '}' && *p != ']' && !isSpace(*p))
            ++p;
        return true;
    }
    // One counter serves both kinds of bracket, as a valid text has them properly paired. For
    // [{"a":"]"}] it goes 1, 2, 1, 0: the bracket within the string is not counted.
    int depth = 0;
    for (; p < end; ++p) {
        switch (*p) {
        case '"':
            // Leaves p on the closing quote; the outer loop's own step moves past it.
            for (++p; p < end && *p != '"'; ++p) {
                if (*p == '\\')
                    ++p;
            }
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0) {
                ++p;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// Whole numbers are tried as 64-bit integers first, since a double cannot hold each one above
// 2^53: 9007199254740993 would become 9007199254740992. One too large for qint64 goes on to the
// double below.
std::optional<QJsonValue> numberValue(QByteArrayView text) {
    const char *first = text.data();
    const char *last = first + text.size();
    const bool integral = !text.contains('.') && !text.contains('e') && !text.contains('E');
    if (integral) {
        qint64 whole = 0;
        const auto [end, error] = std::from_chars(first, last, whole);
        if (error == std::errc() && end == last)
            return QJsonValue(whole);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last)
        return std::nullopt; // out of range: left to the parser, which decides what it is
    return QJsonValue(number);
}

// The value of one JSON text, parsed by Qt: the rare field that holds an escape or a container.
QJsonValue parsedValue(QByteArrayView text) {
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    // The brackets turn any value, even a bare string, into an array, which QJsonDocument takes as
    // a document.
    wrapped.append('[').append(text).append(']');
    const QJsonArray array = QJsonDocument::fromJson(wrapped).array();
    return array.isEmpty() ? QJsonValue(QJsonValue::Undefined) : array.at(0);
}

} // namespace

// A loop over three states instead of recursion, so a nesting level costs one byte of
// `containers`. For {"a":[1]} the brace leads to Key, the colon to Value, the inner bracket to
// Value again, and the 1 to After, where both closings are taken.
bool isValidJsonText(QByteArrayView text) {
    enum class Expect { Value, Key, After };
    const char *p = text.data();
    const char *end = p + text.size();
    char containers[deepestNesting];
    int depth = 0;
    Expect expect = Expect::Value;
    for (;;) {
        skipSpace(p, end);
        switch (expect) {
        case Expect::Value:
            if (p >= end)
                return false;
            switch (*p) {
            case '{':
            case '[': {
                // Also the bound of `containers`: without this test the next opening would be
                // written past its end.
                if (depth == deepestNesting)
                    return false;
                const char open = *p++;
                containers[depth++] = open;
                skipSpace(p, end);
                // The only place where a bracket may close straight after its opening. After a
                // comma it may not, which is how "[1,]" fails: the bracket is then read as a
                // number.
                if (p < end && *p == (open == '{' ? '}' : ']')) {
                    ++p;
                    --depth;
                    expect = Expect::After;
                } else {
                    expect = open == '{' ? Expect::Key : Expect::Value;
                }
                // Goes to the next turn of the outer loop, past the line below that would set
                // After for a finished value.
                continue;
            }
            case '"':
                if (!checkString(p, end))
                    return false;
                break;
            case 't':
                if (!checkWord(p, end, "true"))
                    return false;
                break;
            case 'f':
                if (!checkWord(p, end, "false"))
                    return false;
                break;
            case 'n':
                if (!checkWord(p, end, "null"))
                    return false;
                break;
            default:
                if (!checkNumber(p, end))
                    return false;
                break;
            }
            expect = Expect::After;
            break;
        case Expect::Key:
            if (p >= end || *p != '"' || !checkString(p, end))
                return false;
            skipSpace(p, end);
            if (p >= end || *p != ':')
                return false;
            ++p;
            expect = Expect::Value;
            break;
        case Expect::After:
            // The outermost value is complete and the white space after it skipped, so anything
            // left over, as in "1 2", makes the text invalid.
            if (depth == 0)
                return p == end;
            if (p >= end)
                return false;
            if (*p == ',') {
                ++p;
                // The innermost open container decides what a comma announces: another key in an
                // object, another value in an array.
                expect = containers[depth - 1] == '{' ? Expect::Key : Expect::Value;
            } else if (*p == (containers[depth - 1] == '{' ? '}' : ']')) {
                ++p;
                // The state stays After: a closed container is itself a finished value of the one
                // around it.
                --depth;
            } else {
                return false;
            }
            break;
        }
    }
}

RecordFields::RecordFields(QJsonObject object)
    : m_object(std::move(object))
    , m_fromObject(true) {}

RecordFields::RecordFields(QByteArrayView text) {
    const char *p = text.data();
    const char *end = p + text.size();
    const auto parseWhole = [&] {
        // Drops the fields gathered before the scan gave up, as lookups now go to the object
        // alone. A text that holds no object leaves that object empty, so every field is missing.
        m_fields.clear();
        m_object = QJsonDocument::fromJson(text.toByteArray()).object();
        m_fromObject = true;
    };
    skipSpace(p, end);
    if (p >= end || *p != '{') {
        parseWhole();
        return;
    }
    ++p;
    skipSpace(p, end);
    if (p < end && *p == '}')
        return;
    for (;;) {
        skipSpace(p, end);
        if (p >= end || *p != '"') {
            parseWhole();
            return;
        }
        const char *keyStart = ++p;
        while (p < end && *p != '"' && *p != '\\')
            ++p;
        if (p >= end || *p == '\\') {
            parseWhole(); // an escaped key: rare enough to leave to the parser
            return;
        }
        const QByteArrayView key(keyStart, p - keyStart);
        ++p;
        skipSpace(p, end);
        if (p >= end || *p != ':') {
            parseWhole();
            return;
        }
        ++p;
        skipSpace(p, end);
        const char *valueStart = p;
        if (!skipValue(p, end)) {
            parseWhole();
            return;
        }
        // For {"id": "a1"} the key is kept without its quotes and the value with them, so that
        // jsonTextValue can tell its kind.
        m_fields.append({key, QByteArrayView(valueStart, p - valueStart)});
        skipSpace(p, end);
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        if (p < end && *p == '}')
            return;
        parseWhole();
        return;
    }
}

const RecordFields::Field *RecordFields::find(QLatin1StringView key) const {
    // The last of fields written twice, as the parser keeps it.
    for (auto it = m_fields.crbegin(); it != m_fields.crend(); ++it) {
        if (it->key == QByteArrayView(key.data(), key.size()))
            return &*it;
    }
    return nullptr;
}

bool RecordFields::contains(QLatin1StringView key) const {
    return m_fromObject ? m_object.contains(key) : find(key) != nullptr;
}

QByteArrayView RecordFields::storedValue(QLatin1StringView key) const {
    if (m_fromObject)
        return {};
    const Field *field = find(key);
    return field ? field->value : QByteArrayView();
}

QJsonValue RecordFields::value(QLatin1StringView key) const {
    if (m_fromObject)
        return m_object.value(key);
    const Field *field = find(key);
    return field ? jsonTextValue(field->value) : QJsonValue(QJsonValue::Undefined);
}

// The first character settles the kind. A string must start and end exactly at its quotes, as the
// views cut by skipValue do, since one character is taken off each end.
QJsonValue jsonTextValue(QByteArrayView text) {
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    switch (text.front()) {
    case '"': {
        const QByteArrayView content = text.sliced(1, text.size() - 2);
        if (!content.contains('\\'))
            return QJsonValue(QString::fromUtf8(content));
        return parsedValue(text);
    }
    case 't':
        return QJsonValue(true);
    case 'f':
        return QJsonValue(false);
    case 'n':
        return QJsonValue(QJsonValue::Null);
    case '{':
    case '[':
        return parsedValue(text);
    default:
        return numberValue(text).value_or(parsedValue(text));
    }
}

QList<QByteArrayView> jsonArrayElements(QByteArrayView arrayText) {
    QList<QByteArrayView> elements;
    const char *p = arrayText.data();
    const char *end = p + arrayText.size();
    skipSpace(p, end);
    if (p >= end || *p != '[')
        return elements;
    ++p;
    for (;;) {
        skipSpace(p, end);
        if (p >= end || *p == ']')
            return elements;
        const char *start = p;
        // An element that is cut off ends the list; the ones before it are still returned.
        if (!skipValue(p, end))
            return elements;
        elements.append(QByteArrayView(start, p - start));
        skipSpace(p, end);
        if (p < end && *p == ',')
            ++p;
    }
}

} // namespace orvalia::domain
