#include "ListSearch.h"

#include "SearchText.h"
#include "ledger/Ledger.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace orvalia::domain {

namespace {

constexpr qint64 msPerDay = 86'400'000;
// QDate's Julian day number of 1970-01-01.
constexpr qint64 epochJulian = 2440588;

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

qint64 localJulianDay(qint64 msecsSinceEpoch) {
    // The local offset is asked at both ends of a block of 32 UTC days and kept when it is the
    // same (the daylight-saving rules change it at most twice a year): asking it costs a reading
    // of the time zone, and long lists are mostly in date order.
    constexpr qint64 blockDays = 32;
    thread_local qint64 cachedBlock = std::numeric_limits<qint64>::min();
    thread_local qint64 cachedOffset = 0;
    thread_local bool cachedSteady = false;
    const qint64 block = floorDiv(floorDiv(msecsSinceEpoch, msPerDay), blockDays);
    if (block != cachedBlock) {
        const qint64 start = block * blockDays * msPerDay;
        const int first = QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc();
        const int last = QDateTime::fromMSecsSinceEpoch(start + blockDays * msPerDay - 1).offsetFromUtc();
        cachedBlock = block;
        cachedOffset = first * 1000LL;
        cachedSteady = first == last;
    }
    if (!cachedSteady)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).date().toJulianDay();
    return floorDiv(msecsSinceEpoch + cachedOffset, msPerDay) + epochJulian;
}

qint64 shownJulianDay(const QString &dateOrMoment) {
    qint64 instant = 0;
    if (!ledgerInstant(dateOrMoment, instant))
        return 0;
    // A day alone is read as midnight UTC: it is shown as that very day.
    if (dateOrMoment.size() == 10)
        return floorDiv(instant, msPerDay) + epochJulian;
    return localJulianDay(instant);
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

void skipSpace(QByteArrayView text, qsizetype &at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
}

// Moves past the string literal whose opening quote is at `at`; false when it does not end.
bool skipString(QByteArrayView text, qsizetype &at) {
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *from = begin + at + 1;
    while (from < end) {
        const auto *quote =
            static_cast<const char *>(std::memchr(from, '"', static_cast<std::size_t>(end - from)));
        if (!quote)
            return false;
        // A quote after an odd number of backslashes is part of the text.
        const char *back = quote;
        while (back > from && back[-1] == '\\')
            --back;
        if ((quote - back) % 2 == 0) {
            at = quote + 1 - begin;
            return true;
        }
        from = quote + 1;
    }
    return false;
}

// Moves past one value; false when the text ends first.
bool skipValue(QByteArrayView text, qsizetype &at) {
    if (at >= text.size())
        return false;
    const char first = text[at];
    if (first == '"')
        return skipString(text, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                if (!skipString(text, at))
                    return false;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            ++at;
            if (depth == 0)
                return true;
        }
        return false;
    }
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && !isSpace(text[at]))
        ++at;
    return true;
}

// The members of the object at `at`, as key and value texts; false when it is not a plain object.
bool readMembers(QByteArrayView text, qsizetype at,
                 QList<std::pair<QByteArrayView, QByteArrayView>> &members) {
    skipSpace(text, at);
    if (at >= text.size() || text[at] != '{')
        return false;
    ++at;
    skipSpace(text, at);
    if (at < text.size() && text[at] == '}')
        return true;
    while (at < text.size()) {
        skipSpace(text, at);
        if (at >= text.size() || text[at] != '"')
            return false;
        const qsizetype keyStart = at + 1;
        if (!skipString(text, at))
            return false;
        const QByteArrayView key = text.sliced(keyStart, at - 1 - keyStart);
        if (key.contains('\\'))
            return false;
        skipSpace(text, at);
        if (at >= text.size() || text[at] != ':')
            return false;
        ++at;
        skipSpace(text, at);
        const qsizetype valueStart = at;
        if (!skipValue(text, at))
            return false;
        members.append({key, text.sliced(valueStart, at - valueStart)});
        skipSpace(text, at);
        if (at >= text.size())
            return false;
        if (text[at] == '}')
            return true;
        if (text[at] != ',')
            return false;
        ++at;
    }
    return false;
}

QByteArrayView memberValue(const QList<std::pair<QByteArrayView, QByteArrayView>> &members,
                           QLatin1StringView key) {
    // The last one wins, as when the text is read as a value.
    for (auto it = members.crbegin(); it != members.crend(); ++it) {
        if (it->first == QByteArrayView(key.data(), key.size()))
            return it->second;
    }
    return {};
}

// The text of a value as textField reads it: a string unescaped, a number written without a
// needless ".0", anything else empty.
QString valueText(QByteArrayView value) {
    if (value.isEmpty())
        return {};
    if (value.front() == '"') {
        const QByteArrayView inside = value.sliced(1, value.size() - 2);
        if (!inside.contains('\\'))
            return QString::fromUtf8(inside);
        // Escapes are rare: the string is read by the JSON reader.
        const QByteArray wrapped = '[' + value.toByteArray() + ']';
        return QJsonDocument::fromJson(wrapped).array().at(0).toString();
    }
    const char first = value.front();
    if (first != '-' && (first < '0' || first > '9'))
        return {};
    bool ok = false;
    const double number = value.toByteArray().toDouble(&ok);
    if (!ok)
        return {};
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number);
}

} // namespace

StoredFields::StoredFields(const QJsonObject &record)
    : m_record(record) {}

StoredFields::StoredFields(const RecordList &list, qsizetype position) {
    if (list.keepsTexts()) {
        m_idKey = list.idKey(position);
        m_text = list.text(position);
        if (readText(m_text))
            return;
        m_members.clear();
    }
    m_record = list.at(position).toObject();
}

bool StoredFields::readText(QByteArrayView text) {
    m_members.reserve(24);
    m_fromText = readMembers(text, 0, m_members);
    return m_fromText;
}

quint64 StoredFields::idKey() const {
    return m_fromText ? m_idKey : recordKey(textField(m_record, QLatin1StringView("id")));
}

QByteArrayView StoredFields::storedValue(QLatin1StringView key) const {
    return m_fromText ? memberValue(m_members, key) : QByteArrayView();
}

QList<QByteArrayView> StoredFields::storedValues(QLatin1StringView arrayKey, QLatin1StringView key) const {
    QList<QByteArrayView> values;
    const QByteArrayView array = storedValue(arrayKey);
    if (array.isEmpty() || array.front() != '[')
        return values;
    QList<std::pair<QByteArrayView, QByteArrayView>> members;
    members.reserve(8);
    qsizetype at = 1;
    while (at < array.size()) {
        skipSpace(array, at);
        if (at >= array.size() || array[at] == ']')
            break;
        const qsizetype start = at;
        if (!skipValue(array, at))
            break;
        members.clear();
        values.append(readMembers(array.sliced(start, at - start), 0, members) ? memberValue(members, key)
                                                                               : QByteArrayView());
        skipSpace(array, at);
        if (at < array.size() && array[at] == ',')
            ++at;
    }
    return values;
}

QString StoredFields::text(QLatin1StringView key) const {
    if (!m_fromText)
        return textField(m_record, key);
    return valueText(memberValue(m_members, key));
}

QStringList StoredFields::texts(QLatin1StringView arrayKey, QLatin1StringView key) const {
    QStringList texts;
    if (!m_fromText) {
        for (const QJsonValue &element : m_record.value(arrayKey).toArray())
            texts.append(textField(element.toObject(), key));
        return texts;
    }
    for (const QByteArrayView value : storedValues(arrayKey, key))
        texts.append(valueText(value));
    return texts;
}

qint64 storedJulianDay(QByteArrayView stored) {
    // The two forms the application writes, read where they stand: "YYYY-MM-DD" and
    // "YYYY-MM-DDTHH:MM:SS.sssZ"; anything else through the text.
    const auto number = [&stored](qsizetype at, int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = stored[at + i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const qsizetype length = stored.size() - 2;
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"' &&
        (length == 10 || length == 24) && stored[5] == '-' && stored[8] == '-') {
        const int year = number(1, 4);
        const int month = number(6, 2);
        const int day = number(9, 2);
        const QDate date(year, month, day);
        if (year >= 0 && month >= 1 && day >= 1 && date.isValid()) {
            if (length == 10)
                return date.toJulianDay();
            const int hour = number(12, 2);
            const int minute = number(15, 2);
            const int second = number(18, 2);
            const int milli = number(21, 3);
            if (stored[11] == 'T' && stored[14] == ':' && stored[17] == ':' && stored[20] == '.' &&
                stored[24] == 'Z' && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
                second < 60 && milli >= 0) {
                const qint64 msecs = (date.toJulianDay() - epochJulian) * msPerDay +
                                     ((hour * 60 + minute) * 60 + second) * 1000LL + milli;
                return localJulianDay(msecs);
            }
        }
    }
    return shownJulianDay(valueText(stored));
}

void SearchKeys::Source::addText(const StoredFields &fields, QLatin1StringView key,
                                 QLatin1StringView prefix) {
    if (fields.fromText()) {
        storedTexts.append({prefix, fields.storedValue(key)});
        return;
    }
    const QString text = fields.text(key);
    texts.append(prefix.isEmpty() ? text : prefix + text);
}

void SearchKeys::Source::addTexts(const StoredFields &fields, QLatin1StringView arrayKey,
                                  QLatin1StringView key) {
    if (!fields.fromText()) {
        texts.append(fields.texts(arrayKey, key));
        return;
    }
    for (const QByteArrayView value : fields.storedValues(arrayKey, key))
        storedTexts.append({{}, value});
}

void SearchKeys::Source::setReference(const StoredFields &fields, QLatin1StringView key) {
    if (fields.fromText())
        storedReference = fields.storedValue(key);
    else
        reference = fields.text(key);
}

void SearchKeys::reserve(qsizetype rows) {
    m_rows.reserve(static_cast<std::size_t>(rows));
    m_rowTexts.reserve(rows, rows * 3);
    m_references.reserve(rows, rows * 17);
}

qint32 SearchKeys::textSlot(const QString &text) {
    const auto stored = m_storedSlots.constFind(text);
    if (stored != m_storedSlots.cend())
        return *stored;
    const QString folded = foldForSearch(text);
    qint32 slot = m_foldedSlots.value(folded, -1);
    if (slot < 0) {
        slot = static_cast<qint32>(m_texts.size());
        m_texts.append(folded);
        m_foldedSlots.insert(folded, slot);
    }
    m_storedSlots.insert(text, slot);
    return slot;
}

qint32 SearchKeys::storedTextSlot(const StoredText &text) {
    if (text.value.isEmpty())
        return -1;
    QVarLengthArray<char, 128> key;
    key.append(text.prefix.data(), text.prefix.size());
    key.append(text.value.data(), text.value.size());
    const auto found = m_rawSlots.constFind(QByteArray::fromRawData(key.constData(), key.size()));
    if (found != m_rawSlots.cend())
        return *found;
    const QString value = valueText(text.value);
    const qint32 slot = value.isEmpty() && text.prefix.isEmpty()
                            ? -1
                            : textSlot(text.prefix.isEmpty() ? value : text.prefix + value);
    m_rawSlots.insert(QByteArray(key.constData(), key.size()), slot);
    return slot;
}

qint32 SearchKeys::linkSlot(int kind, const QString &id) {
    if (id.isEmpty())
        return -1;
    const auto k = static_cast<std::size_t>(kind);
    const auto found = m_linkSlots[k].constFind(id);
    if (found != m_linkSlots[k].cend())
        return *found;
    const auto slot = static_cast<qint32>(m_linkIds[k].size());
    m_linkIds[k].append(id);
    m_linkSlots[k].insert(id, slot);
    return slot;
}

void SearchKeys::insert(qsizetype position, const Source &source) {
    Row row;
    row.idKey = source.idKey;
    // Julian day numbers of any day written with four digits fit in 32 bits.
    row.day = static_cast<qint32>(source.day);
    row.lastDay = static_cast<qint32>(source.lastDay == 0 ? source.day : source.lastDay);
    for (int kind = 0; kind < linkCount; ++kind) {
        row.links[static_cast<std::size_t>(kind)] =
            linkSlot(kind, source.links[static_cast<std::size_t>(kind)]);
    }
    QVarLengthArray<qint32, 8> texts;
    for (const QString &text : source.texts) {
        if (!text.isEmpty())
            texts.append(textSlot(text));
    }
    for (const StoredText &text : source.storedTexts) {
        const qint32 slot = storedTextSlot(text);
        if (slot >= 0)
            texts.append(slot);
    }
    // An id is plain ASCII: folded as it is stored, without a text made of it.
    QVarLengthArray<char, 32> reference;
    const QByteArrayView stored = source.storedReference;
    const bool plain = stored.size() >= 2 && stored.front() == '"' &&
                       std::all_of(stored.begin() + 1, stored.end() - 1,
                                   [](char c) { return c != '\\' && static_cast<unsigned char>(c) < 0x80; });
    if (source.reference.isEmpty() && plain) {
        for (qsizetype i = 1; i + 1 < stored.size(); ++i) {
            const char c = stored[i];
            reference.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
    } else {
        const QString text = source.reference.isEmpty() ? valueText(stored) : source.reference;
        const QByteArray folded = foldForSearch(text).toUtf8();
        reference.append(folded.constData(), folded.size());
    }
    m_rows.insert(m_rows.begin() + position, row);
    m_rowTexts.insert(position, texts.constData(), texts.size());
    m_references.insert(position, reference.constData(), reference.size());
}

void SearchKeys::removeAt(qsizetype position) {
    m_rows.erase(m_rows.begin() + position);
    m_rowTexts.removeAt(position);
    m_references.removeAt(position);
}

void SearchKeys::replace(qsizetype position, const Source &source) {
    removeAt(position);
    insert(position, source);
}

qsizetype SearchKeys::find(quint64 idKey, qsizetype hint) const {
    if (hint >= 0 && hint < size() && m_rows[static_cast<std::size_t>(hint)].idKey == idKey)
        return hint;
    const auto it =
        std::find_if(m_rows.begin(), m_rows.end(), [idKey](const Row &row) { return row.idKey == idKey; });
    return it == m_rows.end() ? -1 : it - m_rows.begin();
}

SearchKeys::Matcher::Matcher(const SearchKeys &keys, const QStringList &words,
                             const std::array<QStringList, linkCount> &linkTexts)
    : m_keys(keys) {
    for (const QString &word : words) {
        Word found;
        found.utf8 = word.toUtf8();
        found.inText.resize(static_cast<std::size_t>(keys.m_texts.size()));
        for (qsizetype i = 0; i < keys.m_texts.size(); ++i)
            found.inText[static_cast<std::size_t>(i)] = keys.m_texts.at(i).contains(word);
        for (int kind = 0; kind < linkCount; ++kind) {
            const QStringList &texts = linkTexts[static_cast<std::size_t>(kind)];
            std::vector<char> &in = found.inLink[static_cast<std::size_t>(kind)];
            in.resize(static_cast<std::size_t>(texts.size()));
            for (qsizetype i = 0; i < texts.size(); ++i)
                in[static_cast<std::size_t>(i)] = texts.at(i).contains(word);
        }
        m_words.append(std::move(found));
    }
}

bool SearchKeys::Matcher::matches(qsizetype position) const {
    const Row &row = m_keys.row(position);
    const auto [texts, textCount] = m_keys.m_rowTexts.at(position);
    for (const Word &word : m_words) {
        bool found = false;
        for (qsizetype i = 0; i < textCount && !found; ++i)
            found = word.inText[static_cast<std::size_t>(texts[i])];
        for (int kind = 0; kind < linkCount && !found; ++kind) {
            const qint32 slot = row.links[static_cast<std::size_t>(kind)];
            const std::vector<char> &in = word.inLink[static_cast<std::size_t>(kind)];
            found =
                slot >= 0 && static_cast<std::size_t>(slot) < in.size() && in[static_cast<std::size_t>(slot)];
        }
        if (found)
            continue;
        const auto [reference, length] = m_keys.m_references.at(position);
        if (std::string_view(reference, static_cast<std::size_t>(length))
                .find(std::string_view(word.utf8.constData(), static_cast<std::size_t>(word.utf8.size()))) ==
            std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace orvalia::domain
