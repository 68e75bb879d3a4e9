#include "ListSearch.h"

#include "SearchText.h"
#include "ledger/Ledger.h"

#include <QDateTime>
#include <QJsonArray>
#include <QVarLengthArray>

#include <algorithm>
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

// A value as written in a stored text, read as textField reads a field.
QString storedText(QByteArrayView value) {
    return fieldText(jsonTextValue(value));
}

} // namespace

StoredFields::StoredFields(const QJsonObject &record)
    : m_fields(record)
    , m_idKey(recordKey(textField(record, QLatin1StringView("id")))) {}

StoredFields::StoredFields(const RecordList &list, qsizetype position)
    : m_fields(list.fieldsAt(position))
    , m_idKey(list.keepsTexts() ? list.idKey(position)
                                : recordKey(textField(m_fields, QLatin1StringView("id")))) {}

QList<QByteArrayView> StoredFields::storedValues(QLatin1StringView arrayKey, QLatin1StringView key) const {
    QList<QByteArrayView> values;
    for (const QByteArrayView element : jsonArrayElements(storedValue(arrayKey))) {
        const RecordFields fields(element);
        values.append(fields.storedValue(key));
    }
    return values;
}

QString StoredFields::text(QLatin1StringView key) const {
    return textField(m_fields, key);
}

QStringList StoredFields::texts(QLatin1StringView arrayKey, QLatin1StringView key) const {
    QStringList texts;
    if (fromText()) {
        for (const QByteArrayView value : storedValues(arrayKey, key))
            texts.append(storedText(value));
        return texts;
    }
    for (const QJsonValue &element : m_fields.value(arrayKey).toArray())
        texts.append(textField(element.toObject(), key));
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
    return shownJulianDay(storedText(stored));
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
    const QString value = storedText(text.value);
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
        const QString text = source.reference.isEmpty() ? storedText(stored) : source.reference;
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
