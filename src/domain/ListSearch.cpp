/*
 * Builds a compact search index over a long list, one entry per row, and works out the day on
 * which a row is shown. StoredFields reads a record, a Source gathers its texts or views of them,
 * and SearchKeys::insert turns these into small slot numbers: a text into a slot, a row's slots
 * into a set, a linked id into a slot of its kind. A Matcher tests each word once per distinct
 * text and set when it is built, so that checking a row is mostly table lookups. The per-row
 * vectors must change together at the same position. A Matcher refers to the keys and sizes its
 * tables by them, so it has to be built again once they change.
 */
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

// Rounds down where `/` rounds towards zero, so that moments before 1970 fall on the right day: -1
// ms gives day -1, not day 0.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

qint64 localJulianDay(qint64 msecsSinceEpoch) {
    // The local offset is asked at both ends of a block of 32 UTC days and kept when it is the
    // same (the daylight-saving rules change it at most twice a year): asking it costs a reading
    // of the time zone, and long lists are mostly in date order.
    constexpr qint64 blockDays = 32;
    // One cache per thread, so no lock is needed. The starting value lies far outside the
    // quotients a real moment can give, so the first call fills the cache.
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
    // The offset differs between the two ends of the block, so neither can be assumed: the time
    // zone is asked for this very moment.
    if (!cachedSteady)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).date().toJulianDay();
    // With an offset of one hour, 1970-01-01T23:00Z is 82,800,000 + 3,600,000 = 86,400,000 ms,
    // which is day 1 and so Julian day 2440589.
    return floorDiv(msecsSinceEpoch + cachedOffset, msPerDay) + epochJulian;
}

qint64 shownJulianDay(const QString &dateOrMoment) {
    qint64 instant = 0;
    if (!ledgerInstant(dateOrMoment, instant))
        return 0;
    // A day alone is shown as that very day.
    if (dateOrMoment.size() == 10)
        return QDate::fromString(dateOrMoment, Qt::ISODate).toJulianDay();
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

// m_fields is declared before m_idKey and is therefore ready when the key is read from it. A list
// that keeps texts gives the key itself, which spares decoding the id.
StoredFields::StoredFields(const RecordList &list, qsizetype position)
    : m_fields(list.fieldsAt(position))
    , m_idKey(list.keepsTexts() ? list.idKey(position)
                                : recordKey(textField(m_fields, QLatin1StringView("id")))) {}

QList<QByteArrayView> StoredFields::storedValues(QLatin1StringView arrayKey, QLatin1StringView key) const {
    QList<QByteArrayView> values;
    for (const QByteArrayView element : jsonArrayElements(storedValue(arrayKey))) {
        // Lives for one turn only, but the view taken from it points into the list's text and
        // stays good. An element without the field still adds an empty view, so the result keeps
        // one entry per element.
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
    // The length without the quotes. The positions below count from the opening quote: the year
    // starts at 1, the dashes stand at 5 and 8, the T at 11. They are read only once the length is
    // known to be 10 or 24.
    const qsizetype length = stored.size() - 2;
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"' &&
        (length == 10 || length == 24) && stored[5] == '-' && stored[8] == '-') {
        const int year = number(1, 4);
        const int month = number(6, 2);
        const int day = number(9, 2);
        const QDate date(year, month, day);
        // A part that is not all digits came back as -1 and is turned away here, as the time parts
        // are further down.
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
                // "1970-01-02T00:00:01.500Z" gives 1 × 86,400,000 + 1,000 + 500 = 86,401,500 ms in
                // UTC; localJulianDay then moves it to the local day.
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
        // The prefix and the view stay apart, so no text is built until the pair is looked up on
        // insertion. The record's text has to live until then.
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

// m_lastDays and m_links are left out on purpose: they stay empty until a row needs them.
void SearchKeys::reserve(qsizetype rows) {
    const auto count = static_cast<std::size_t>(rows);
    m_idKeys.reserve(count);
    m_days.reserve(count);
    m_textSets.reserve(count);
    m_references.reserve(rows, rows * 17);
}

void SearchKeys::squeeze() {
    m_idKeys.shrink_to_fit();
    m_days.shrink_to_fit();
    m_lastDays.shrink_to_fit();
    m_textSets.shrink_to_fit();
    for (std::vector<qint32> &links : m_links)
        links.shrink_to_fit();
    m_references.squeeze();
    m_sets.squeeze();
}

// Two lookups, first by the text as read and then by its folded form. Each spelling is folded
// once, and spellings that fold alike share one slot and one entry of m_texts.
qint32 SearchKeys::textSlot(const QString &text) {
    const auto stored = m_storedSlots.constFind(text);
    if (stored != m_storedSlots.cend())
        return *stored;
    const QString folded = foldForSearch(text);
    qint32 slot = m_foldedSlots.value(folded, -1);
    if (slot < 0) {
        // The slot is the index that the text is about to get, so it has to be taken before the
        // append.
        slot = static_cast<qint32>(m_texts.size());
        m_texts.append(folded);
        m_foldedSlots.insert(folded, slot);
    }
    m_storedSlots.insert(text, slot);
    return slot;
}

// A cache in front of textSlot, keyed by the prefix and the raw JSON bytes: a value seen before is
// neither decoded nor folded again. The result is -1 when there is no text to search.
qint32 SearchKeys::storedTextSlot(const StoredText &text) {
    if (text.value.isEmpty())
        return -1;
    QVarLengthArray<char, 128> key;
    key.append(text.prefix.data(), text.prefix.size());
    key.append(text.value.data(), text.value.size());
    // Wraps the local buffer without copying it, which is enough for a lookup. The insertion below
    // makes a real copy, because the buffer is gone when the method returns.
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

// Each kind numbers its ids from 0 in order of first use. The linked texts given to a Matcher must
// follow that same order, the one of linkIds.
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

// The order of the slots changes the result, so equal sets hash alike only because setSlot sorts
// them first.
std::size_t SearchKeys::setHash(const qint32 *texts, qsizetype count) const {
    // Each slot mixed in by a multiplication, its high bits folded down: the table is searched by
    // the low bits, and slots are small numbers.
    quint64 hash = static_cast<quint64>(count);
    for (qsizetype i = 0; i < count; ++i)
        hash = (hash ^ static_cast<quint32>(texts[i])) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// Expects a set that is not yet in the table, and at least one free place, or the search for one
// would not end. The mask works because the table's size is a power of two: 64, then doubled. From
// place 63 the search goes on at (63 + 1) & 63 = 0.
void SearchKeys::placeSet(qint32 set) {
    const auto [texts, count] = m_sets.at(set);
    const std::size_t mask = m_setTable.size() - 1;
    std::size_t place = setHash(texts, count) & mask;
    while (m_setTable[place] >= 0)
        place = (place + 1) & mask;
    m_setTable[place] = set;
}

qint32 SearchKeys::setSlot(QVarLengthArray<qint32, 8> &texts) {
    // Sorted and without repeats, rows with the same texts in another order name the same set: 5,
    // 2, 5 becomes 2, 5.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    if (!m_setTable.empty()) {
        const std::size_t mask = m_setTable.size() - 1;
        for (std::size_t place = setHash(texts.constData(), texts.size()) & mask; m_setTable[place] >= 0;
             place = (place + 1) & mask) {
            const auto [found, count] = m_sets.at(m_setTable[place]);
            // The contents are compared because different sets can meet along the same run of
            // places.
            if (std::equal(found, found + count, texts.cbegin(), texts.cend()))
                return m_setTable[place];
        }
    }
    const auto set = static_cast<qint32>(m_sets.size());
    m_sets.append(texts.constData(), texts.size());
    // At most half full, so that a search ends soon on a free place.
    if (m_setTable.size() < 2 * static_cast<std::size_t>(m_sets.size()) + 2) {
        // With 64 places the 31st set still fits (2 × 31 + 2 = 64) and the 32nd brings 128. A new
        // size changes the mask and with it every set's place, so all of them are placed again,
        // the new one included.
        m_setTable.assign(std::max<std::size_t>(64, m_setTable.size() * 2), -1);
        for (qint32 placed = 0; placed <= set; ++placed)
            placeSet(placed);
    } else {
        placeSet(set);
    }
    return set;
}

// The position may run from 0 to size(), the latter adding at the end. The id key goes in first,
// so from here on m_idKeys already counts the new row.
void SearchKeys::insert(qsizetype position, const Source &source) {
    const auto at = static_cast<std::ptrdiff_t>(position);
    m_idKeys.insert(m_idKeys.begin() + at, source.idKey);
    // Julian day numbers of any day written with four digits fit in 32 bits.
    const auto day = static_cast<qint32>(source.day);
    // A last day of 0 means that the row has no span, only its day.
    const auto lastDay = static_cast<qint32>(source.lastDay == 0 ? source.day : source.lastDay);
    m_days.insert(m_days.begin() + at, day);
    if (!m_lastDays.empty()) {
        m_lastDays.insert(m_lastDays.begin() + at, lastDay);
    } else if (lastDay != day) {
        // The first row with a span brings the vector into being. Copied after the new day went
        // into m_days, it already has a place for this row, and each earlier row gets its own day
        // as its last.
        m_lastDays = m_days;
        m_lastDays[static_cast<std::size_t>(position)] = lastDay;
    }
    for (int kind = 0; kind < linkCount; ++kind) {
        const qint32 slot = linkSlot(kind, source.links[static_cast<std::size_t>(kind)]);
        std::vector<qint32> &links = m_links[static_cast<std::size_t>(kind)];
        if (links.empty() && slot < 0)
            continue;
        // The first link of this kind: every row already there gets -1 for none. The new row is
        // taken off the count, as the next line inserts it.
        if (links.empty())
            links.assign(m_idKeys.size() - 1, -1);
        links.insert(links.begin() + at, slot);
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
    m_textSets.insert(m_textSets.begin() + at, setSlot(texts));
    // An id is plain ASCII: folded as it is stored, without a text made of it.
    QVarLengthArray<char, 32> reference;
    const QByteArrayView stored = source.storedReference;
    // The size test comes first, so that the range between the quotes is valid. A backslash or a
    // byte beyond ASCII sends the value to the full decoding below.
    const bool plain = stored.size() >= 2 && stored.front() == '"' &&
                       std::all_of(stored.begin() + 1, stored.end() - 1,
                                   [](char c) { return c != '\\' && static_cast<unsigned char>(c) < 0x80; });
    if (source.reference.isEmpty() && plain) {
        // Leaves out both quotes and lowers A to Z: "AB12" is kept as ab12.
        for (qsizetype i = 1; i + 1 < stored.size(); ++i) {
            const char c = stored[i];
            reference.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
    } else {
        const QString text = source.reference.isEmpty() ? storedText(stored) : source.reference;
        const QByteArray folded = foldForSearch(text).toUtf8();
        reference.append(folded.constData(), folded.size());
    }
    // Kept as UTF-8 bytes, the form in which the Matcher holds its words for this comparison.
    m_references.insert(position, reference.constData(), reference.size());
}

// Only the row's own entries go. Texts, sets and linked ids stay, even if no row uses them now,
// because the other rows refer to them by number.
void SearchKeys::removeAt(qsizetype position) {
    const auto at = static_cast<std::ptrdiff_t>(position);
    m_idKeys.erase(m_idKeys.begin() + at);
    m_days.erase(m_days.begin() + at);
    if (!m_lastDays.empty())
        m_lastDays.erase(m_lastDays.begin() + at);
    for (std::vector<qint32> &links : m_links) {
        if (!links.empty())
            links.erase(links.begin() + at);
    }
    m_textSets.erase(m_textSets.begin() + at);
    m_references.removeAt(position);
}

void SearchKeys::replace(qsizetype position, const Source &source) {
    removeAt(position);
    insert(position, source);
}

qsizetype SearchKeys::find(quint64 idKey, qsizetype hint) const {
    // Row positions shift with insertions and removals, so the hint is only a first guess that is
    // checked against the key. Without a match there, the rows are scanned from the start.
    if (hint >= 0 && hint < size() && m_idKeys[static_cast<std::size_t>(hint)] == idKey)
        return hint;
    const auto it = std::find(m_idKeys.begin(), m_idKeys.end(), idKey);
    return it == m_idKeys.end() ? -1 : it - m_idKeys.begin();
}

// The work grows with the distinct texts and sets, not with the rows. The words must come folded
// like the texts they are compared with, since `contains` looks for exact characters.
SearchKeys::Matcher::Matcher(const SearchKeys &keys, const QStringList &words,
                             const std::array<QStringList, linkCount> &linkTexts)
    : m_keys(keys) {
    // Scratch space by text slot, overwritten in full for each word.
    std::vector<char> inText(static_cast<std::size_t>(keys.m_texts.size()));
    for (const QString &word : words) {
        Word found;
        found.utf8 = word.toUtf8();
        for (qsizetype i = 0; i < keys.m_texts.size(); ++i)
            inText[static_cast<std::size_t>(i)] = keys.m_texts.at(i).contains(word);
        found.inSet.resize(static_cast<std::size_t>(keys.m_sets.size()));
        for (qsizetype set = 0; set < keys.m_sets.size(); ++set) {
            const auto [texts, count] = keys.m_sets.at(set);
            // A set holds the word when at least one of its texts does; the empty set of a row
            // without texts never does.
            found.inSet[static_cast<std::size_t>(set)] =
                std::any_of(texts, texts + count,
                            [&inText](qint32 text) { return inText[static_cast<std::size_t>(text)]; });
        }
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

// Goes from cheap to costly: the word's table by set, then the linked records, and only then a
// search through the bytes of the reference. The first word found nowhere settles the answer.
bool SearchKeys::Matcher::matches(qsizetype position) const {
    const auto row = static_cast<std::size_t>(position);
    const auto set = static_cast<std::size_t>(m_keys.m_textSets[row]);
    for (const Word &word : m_words) {
        bool found = word.inSet[set];
        for (int kind = 0; kind < linkCount && !found; ++kind) {
            const std::vector<qint32> &links = m_keys.m_links[static_cast<std::size_t>(kind)];
            if (links.empty())
                continue;
            const qint32 slot = links[row];
            const std::vector<char> &in = word.inLink[static_cast<std::size_t>(kind)];
            // A slot beyond the texts that were given counts as not found, so a short or empty
            // list for a kind is accepted.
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
