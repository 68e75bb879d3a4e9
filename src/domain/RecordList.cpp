/*
 * Keeps a collection's records either in a JSON array or, for lists made by ofTexts, as JSON texts
 * parsed on demand. In text mode a change first goes through ownTexts, which detaches the list
 * from its copies; additions and replacements then go through store, which copies the bytes into a
 * chunk and notes their address, length and id key. Chunks are freed with the last list that
 * refers to them, so removing or replacing a record does not give its room back.
 */
#include "RecordList.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cstring>
#include <optional>

namespace orvalia::domain {

namespace {

QString idOf(const QJsonValue &record) {
    return record.toObject().value(QLatin1StringView("id")).toString();
}

// One stored record: an object as a rule, any JSON value in a hand-edited store.
std::optional<QJsonValue> parseRecord(QByteArrayView json) {
    QJsonParseError error{};
    if (json.startsWith('{')) {
        // fromRawData wraps the bytes without copying them, which holds because they outlive the
        // parse.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            return QJsonValue(document.object());
        return std::nullopt;
    }
    // Inside brackets a bare scalar can be parsed too. The size test refuses a text that is not
    // exactly one value: 1,2 becomes [1,2] with two elements, and an empty text gives none.
    QByteArray wrapped;
    wrapped.reserve(json.size() + 2);
    wrapped.append('[').append(json).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

constexpr qsizetype smallestChunk = 4 * 1024;
constexpr qsizetype largestChunk = 1024 * 1024;

} // namespace

// The shift keeps the two hashes from cancelling out when they are equal. qHash may give other
// results under another Qt version, so keys belong in memory and not in stored data.
quint64 recordKey(const QString &id) {
    return static_cast<quint64>(qHash(id, 0x5bd1e995u)) ^ (static_cast<quint64>(qHash(id, 0x27d4eb2fu)) << 1);
}

// The texts live in chunks that are only ever appended to, so that copies of a list can share
// them: a copy that changes gets its own entries and writes its new texts to a chunk of its own.
struct RecordList::Texts {
    struct Entry {
        quint64 key = 0;
        const char *data = nullptr;
        qsizetype length = 0;
    };
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<char[]>> chunks;
    qsizetype allocated = 0; // by this list, in the blocks it writes to
    char *tail = nullptr;    // free room at the end of the last chunk, written by this list only
    qsizetype room = 0;

    // The index is not checked. The view points into a chunk and lasts as long as some list still
    // holds that chunk.
    QByteArrayView textAt(qsizetype i) const {
        const Entry &entry = entries[static_cast<std::size_t>(i)];
        return {entry.data, entry.length};
    }

    // Copies the text and returns its lasting address. Chunks are never resized, and growing the
    // vector moves only the pointers to them, so entries can hold plain addresses.
    const char *keep(QByteArrayView text) {
        if (text.size() > room) {
            // A new chunk is a quarter of what this list has allocated, within the two limits, or
            // as large as the text if that is more: after 400 KiB the next one takes 100 KiB. The
            // room left in the previous chunk is given up.
            const qsizetype size =
                std::max(text.size(), std::clamp(allocated / 4, smallestChunk, largestChunk));
            chunks.emplace_back(new char[static_cast<std::size_t>(size)]);
            allocated += size;
            tail = chunks.back().get();
            room = size;
        }
        char *at = tail;
        // An empty view may hold a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (!text.isEmpty())
            std::memcpy(at, text.data(), static_cast<std::size_t>(text.size()));
        tail += text.size();
        room -= text.size();
        return at;
    }
};

RecordList::RecordList(QJsonArray values)
    : m_values(std::move(values)) {}

RecordList RecordList::ofTexts() {
    RecordList list;
    list.m_keepsTexts = true;
    return list;
}

RecordList RecordList::ofTexts(const RecordList &values) {
    RecordList list = ofTexts();
    list.reserve(values.size());
    // Each record is read as a value and written out again, even when the source already keeps
    // texts.
    for (const QJsonValue &value : values)
        list.append(value);
    return list;
}

qsizetype RecordList::size() const {
    if (!m_keepsTexts)
        return m_values.size();
    return m_texts ? static_cast<qsizetype>(m_texts->entries.size()) : 0;
}

QJsonValue RecordList::at(qsizetype i) const {
    if (!m_keepsTexts)
        return m_values.at(i);
    // Matches QJsonArray::at, which also answers an index out of range with an undefined value.
    if (i < 0 || i >= size())
        return QJsonValue(QJsonValue::Undefined);
    // A text the parser refuses reads as null, which stays distinct from the undefined value of a
    // bad index.
    return parseRecord(m_texts->textAt(i)).value_or(QJsonValue());
}

RecordFields RecordList::fieldsAt(qsizetype i) const {
    if (!m_keepsTexts)
        return RecordFields(m_values.at(i).toObject());
    if (i < 0 || i >= size())
        return RecordFields(QJsonObject());
    return RecordFields(m_texts->textAt(i));
}

QByteArray RecordList::text(qsizetype i) const {
    if (!m_keepsTexts)
        return textOf(m_values.at(i));
    return m_texts->textAt(i).toByteArray();
}

quint64 RecordList::idKey(qsizetype i) const {
    if (!m_keepsTexts)
        return recordKey(idOf(m_values.at(i)));
    return m_texts->entries[static_cast<std::size_t>(i)].key;
}

qsizetype RecordList::indexOfId(const QString &id) const {
    if (!m_keepsTexts) {
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            if (idOf(m_values.at(i)) == id)
                return i;
        }
        return -1;
    }
    if (!m_texts)
        return -1;
    // Only entries with a matching key are parsed; the others cost one integer comparison. An
    // empty id finds the first record that has no text id.
    const quint64 key = recordKey(id);
    for (std::size_t i = 0; i < m_texts->entries.size(); ++i) {
        if (m_texts->entries[i].key == key && idOf(at(static_cast<qsizetype>(i))) == id)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

bool RecordList::sameRecord(qsizetype i, const RecordList &other, qsizetype j) const {
    if (m_keepsTexts && other.m_keepsTexts) {
        const QByteArrayView mine = m_texts->textAt(i);
        const QByteArrayView theirs = other.m_texts->textAt(j);
        // Copies of a list share chunks, so an untouched record usually has the same address and
        // its bytes need no comparison.
        return (mine.data() == theirs.data() && mine.size() == theirs.size()) || mine == theirs;
    }
    return at(i) == other.at(j);
}

QJsonArray RecordList::toArray() const {
    if (!m_keepsTexts)
        return m_values;
    QJsonArray values;
    for (qsizetype i = 0; i < size(); ++i)
        values.append(at(i));
    return values;
}

QByteArray RecordList::textOf(const QJsonValue &record) {
    if (record.isObject())
        return QJsonDocument(record.toObject()).toJson(QJsonDocument::Compact);
    if (record.isArray())
        return QJsonDocument(record.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or an array at the top, so a scalar such as 5 is written
    // as [5] and the brackets are cut off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

RecordList::Texts &RecordList::ownTexts() {
    if (!m_texts) {
        m_texts = std::make_shared<Texts>();
    } else if (m_texts.use_count() > 1) {
        // Its own blocks start small again: a list kept by a reader while changes go on is
        // taken over at every change, one record at a time.
        auto own = std::make_shared<Texts>();
        // tail, room and allocated are not copied, so the next text opens a fresh chunk. Copying
        // them would let two lists write to the same free bytes.
        own->entries = m_texts->entries;
        own->chunks = m_texts->chunks;
        m_texts = std::move(own);
    }
    return *m_texts;
}

// With insert, the entry goes before index i, and size() means the end; without it, i must be an
// existing entry.
void RecordList::store(qsizetype i, QByteArrayView text, quint64 key, bool insert) {
    Texts &texts = ownTexts();
    const Texts::Entry entry{key, texts.keep(text), text.size()};
    if (insert)
        texts.entries.insert(texts.entries.begin() + i, entry);
    else
        texts.entries[static_cast<std::size_t>(i)] = entry;
}

void RecordList::append(const QJsonValue &record) {
    if (!m_keepsTexts)
        m_values.append(record);
    else
        store(size(), textOf(record), recordKey(idOf(record)), true);
}

void RecordList::prepend(const QJsonValue &record) {
    if (!m_keepsTexts)
        m_values.prepend(record);
    else
        store(0, textOf(record), recordKey(idOf(record)), true);
}

void RecordList::replace(qsizetype i, const QJsonValue &record) {
    if (!m_keepsTexts)
        m_values.replace(i, record);
    else
        store(i, textOf(record), recordKey(idOf(record)), false);
}

void RecordList::removeAt(qsizetype i) {
    if (!m_keepsTexts) {
        m_values.removeAt(i);
        return;
    }
    Texts &texts = ownTexts();
    texts.entries.erase(texts.entries.begin() + i);
}

bool RecordList::appendText(QByteArrayView json) {
    // The usual record, an object, is checked and its id read without parsing it.
    if (m_keepsTexts && json.startsWith('{')) {
        if (!isValidJsonText(json))
            return false;
        // The bytes are kept as given, not rewritten, so records with equal values can have
        // different texts.
        store(size(), json, recordKey(RecordFields(json).value(QLatin1StringView("id")).toString()), true);
        return true;
    }
    // Lists held as values come here, and so do texts that do not start with a brace, including an
    // object after leading spaces.
    std::optional<QJsonValue> record = parseRecord(json);
    if (!record)
        return false;
    if (!m_keepsTexts)
        m_values.append(*record);
    else
        store(size(), json, recordKey(idOf(*record)), true);
    return true;
}

void RecordList::reserve(qsizetype count) {
    if (m_keepsTexts)
        ownTexts().entries.reserve(static_cast<std::size_t>(count));
}

bool RecordList::operator==(const RecordList &other) const {
    if (!m_keepsTexts && !other.m_keepsTexts)
        return m_values == other.m_values;
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        // Different texts can still hold equal values, for example with their keys in another
        // order, so the parsed values decide before the lists count as different.
        if (!sameRecord(i, other, i) && at(i) != other.at(i))
            return false;
    }
    return true;
}

} // namespace orvalia::domain
