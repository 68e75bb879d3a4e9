/*
 * Turns whole-text reads and writes into the few operations each engine supplies. Reads go through
 * readValue, and a list is joined back into one JSON array. Writes narrow from write to writeAll
 * to writeAllUtf8, which checks the keys and then hands one piece of work to the engine's
 * transaction.
 */
#include "RecordStore.h"

#include "domain/Records.h"

#include <algorithm>

namespace orvalia::store {

using namespace orvalia::domain;

// An empty listKeys selects the defaults, so a store with no list keys cannot be asked for here.
RecordStore::RecordStore(QString path, QStringList listKeys)
    : m_path(std::move(path))
    , m_listKeys(listKeys.isEmpty() ? defaultListKeys() : std::move(listKeys)) {}

RecordStore::~RecordStore() = default;

void RecordStore::watchOtherDesks(std::function<void()>) {}

bool isAcceptableKey(QStringView key) {
    return !key.isEmpty() &&
           std::none_of(key.begin(), key.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Stops at the first refused record; those already put go only if the caller's work then returns
// false. An empty list succeeds.
bool StoreWriter::putItems(const QString &key, const QList<StoredItem> &items) {
    return std::all_of(items.cbegin(), items.cend(),
                       [&](const StoredItem &item) { return putItem(key, item.position, item.json); });
}

QStringList RecordStore::defaultListKeys() {
    QStringList keys;
    for (CollectionId id : allCollections) {
        if (id != CollectionId::Settings)
            keys << collectionKey(id);
    }
    return keys;
}

// Nothing means a missing key or a failed read; readFailure tells them apart.
std::optional<QString> RecordStore::read(const QString &key) const {
    std::optional<StoredValue> value = readValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isList)
        return QString::fromUtf8(value->text);
    QByteArray text = "[";
    for (const StoredItem &item : std::as_const(value->items)) {
        // The size is 1 only while the text is just "[", so records 1 and 2 give "[1,2]" and no
        // records give "[]".
        if (text.size() > 1)
            text += ',';
        text += item.json;
    }
    text += ']';
    return QString::fromUtf8(text);
}

bool RecordStore::write(const QString &key, const QString &text, QString *error) {
    return writeAll({{key, text}}, error);
}

bool RecordStore::writeAll(const QList<std::pair<QString, QString>> &entries, QString *error) {
    QList<std::pair<QString, QByteArray>> encoded;
    encoded.reserve(entries.size());
    for (const auto &[key, text] : entries)
        encoded.append({key, text.toUtf8()});
    return writeAllUtf8(encoded, error);
}

bool RecordStore::writeAllUtf8(const QList<std::pair<QString, QByteArray>> &entries, QString *error) {
    // All keys are checked before the transaction starts, so one bad key leaves every entry
    // unwritten.
    for (const auto &[key, text] : entries) {
        if (!isAcceptableKey(key)) {
            if (error)
                *error = QStringLiteral("une clé d’enregistrement contient un caractère de contrôle");
            return false;
        }
    }
    return transaction(
        [&](StoreWriter &writer) {
            for (const auto &[key, text] : entries) {
                // Returning false makes the transaction drop the entries already put.
                if (!writer.putText(key, text))
                    return false;
            }
            return true;
        },
        error);
}

bool RecordStore::remove(const QString &key, QString *error) {
    return transaction([&](StoreWriter &writer) { return writer.removeKey(key); }, error);
}

} // namespace orvalia::store
