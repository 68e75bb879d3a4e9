/*
 * Writes the store's business keys as one JSON object and reads such an object back. Each value is
 * a JSON string that itself holds the stored text, so records are escaped on the way out and
 * unescaped on the way in. Writing gathers bytes in one buffer that is sent to the device in
 * chunks. Restoring moves a single cursor through the file inside one store transaction, writing
 * as it parses, so a problem found late in the file still undoes what came before it.
 */
#include "Backup.h"

#include "Accounts.h"
#include "JsonScan.h"
#include "RecordStore.h"
#include "domain/Change.h"
#include "domain/Log.h"

#include <QBuffer>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

using namespace orvalia::domain;

namespace orvalia::store {

namespace {

// Account keys can carry the same prefix ("hotel_auth_users_v1"), so the prefix test alone would
// let them into a backup.
bool isBusinessKey(const QString &key) {
    return (key.startsWith(QLatin1String("hotel_")) || key.startsWith(QLatin1String("restau_"))) &&
           !isAccountKey(key);
}

// Flushes the buffer to the device once it has grown past this size.
constexpr qsizetype chunkSize = 1 << 20;

// True means that nothing went wrong, including when the buffer is still too small to be sent.
bool flush(QIODevice &device, QByteArray &buffer, bool force) {
    if (!force && buffer.size() < chunkSize)
        return true;
    // A write that takes only part of the buffer counts as failed.
    const bool written = device.write(buffer) == buffer.size();
    // Emptied after a failed write too, so memory stays bounded; the caller has to remember the
    // failure.
    buffer.clear();
    return written;
}

// The collections that backups of older versions do not have: restoring such a backup removes them
// (they start empty), since what they held belonged to the data the backup replaces.
bool isEmptiedWhenAbsent(const QString &key) {
    return key == collectionKey(CollectionId::IssuedDocuments);
}

void refuseLog(const QString &reason) {
    qCWarning(logStore).noquote() << "Restore refused:" << reason;
}

} // namespace

QString backupFileName(const QDateTime &now) {
    // The UTC day can differ from the local one: at 00:30 on 2 March in Paris it is 23:30 UTC on 1
    // March, and the name ends in 03-01.
    return QStringLiteral("backup_hotel_") + now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

QByteArray buildBackup(const RecordStore &store) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buildBackup(store, buffer);
    return buffer.data();
}

// Chunks may already have reached the device when this returns false, so the caller must discard
// what was written.
bool buildBackup(const RecordStore &store, QIODevice &device, const BackupProgress &progress) {
    QByteArray out = "{";
    bool first = true;
    bool written = true;
    // A backup is whole or it fails: a read that fails (a server lost meanwhile) is never taken
    // for an empty list or a missing key.
    const QStringList keys = store.keys();
    if (!store.readFailure().isEmpty())
        return false;
    for (const QString &key : keys) {
        if (!isBusinessKey(key))
            continue;
        // `first` changes only once a business key is written, so skipped keys leave no stray
        // comma.
        out += first ? "\n  \"" : ",\n  \"";
        first = false;
        appendJsonEscaped(out, key.toUtf8());
        out += "\": \"";
        bool firstItem = true;
        // The array is built inside the string: a record {"id":"a"} comes out as
        // "[{\"id\":\"a\"}]". Brackets and commas need no escaping, the records do.
        const bool isList = store.forEachItem(key, [&](qint64, QByteArrayView json) {
            if (firstItem)
                out += '[';
            else
                out += ',';
            firstItem = false;
            appendJsonEscaped(out, json);
            // flush stands on the left so that it runs even after an earlier failure; the other
            // way round, the buffer would keep growing.
            written = flush(device, out, false) && written;
            // The device position moves only when a chunk is flushed, so it advances in steps of
            // about 1 MiB.
            if (progress)
                progress(device.pos(), 0);
            return true;
        });
        // Checked before isList is used, since a reading that broke off says nothing about the
        // kind of key.
        if (!store.readFailure().isEmpty())
            return false;
        if (isList) {
            // The opening bracket comes with the first record, so an empty list needs both here.
            out += firstItem ? "[]" : "]";
        } else if (const std::optional<StoredValue> value = store.readValue(key)) {
            appendJsonEscaped(out, value->text);
        } else if (!store.readFailure().isEmpty()) {
            return false;
        }
        out += '"';
        written = flush(device, out, false) && written;
    }
    // With no business key the result is "{}", which restoreBackup accepts.
    out += first ? "}" : "\n}";
    return flush(device, out, true) && written;
}

bool restoreBackup(RecordStore &store, const QByteArray &fileContent, const BackupProgress &progress) {
    const QByteArrayView text(fileContent);
    QString writeError;
    // Tells a rejected file from a store that failed, so that only the latter is logged at the
    // end.
    bool refused = false;
    const auto refuse = [&](const QString &reason) {
        refuseLog(reason);
        refused = true;
        return false;
    };
    QStringList restoredKeys;
    const auto emptyWhatIsAbsent = [&](StoreWriter &writer) {
        for (CollectionId id : allCollections) {
            const QString key = collectionKey(id);
            // Any other collection missing from the file keeps what the store holds.
            if (isEmptiedWhenAbsent(key) && !restoredKeys.contains(key) && !writer.removeKey(key))
                return false;
        }
        return true;
    };
    const bool restored = store.transaction(
        [&](StoreWriter &writer) {
            qsizetype at = 0;
            // skipJsonSpace is false when the text ends, so it must come before each reading of
            // text[at].
            if (!skipJsonSpace(text, at) || text[at] != '{')
                return refuse(QStringLiteral("not a JSON object"));
            ++at;
            if (!skipJsonSpace(text, at))
                return refuse(QStringLiteral("truncated"));
            if (text[at] == '}') {
                ++at;
                // Here reaching the end of the text is the success. The absent collections are
                // emptied last, once the whole file has been accepted.
                return (!skipJsonSpace(text, at) || refuse(QStringLiteral("text after the object"))) &&
                       emptyWhatIsAbsent(writer);
            }
            for (;;) {
                if (!skipJsonSpace(text, at))
                    return refuse(QStringLiteral("truncated"));
                const std::optional<QByteArray> name = readJsonString(text, at);
                if (!name)
                    return refuse(QStringLiteral("a member name is not a JSON string"));
                // Checked before the conversion, because fromUtf8 replaces invalid bytes and would
                // quietly give another key.
                if (!QByteArrayView(*name).isValidUtf8())
                    return refuse(QStringLiteral("a member name is not valid UTF-8"));
                if (!skipJsonSpace(text, at) || text[at] != ':')
                    return refuse(QStringLiteral("a member has no value"));
                ++at;
                if (!skipJsonSpace(text, at))
                    return refuse(QStringLiteral("truncated"));
                const QString key = QString::fromUtf8(*name);
                // A NUL or another control character would make the server store another key
                // (a text parameter ends at the NUL): "hotel_auth_users_v1\u0000" would be the
                // accounts.
                if (!isAcceptableKey(key))
                    return refuse(QStringLiteral("a member name holds a control character"));
                restoredKeys.append(key);
                if (isAccountKey(key)) {
                    // Never restored, whatever they hold; still checked to be JSON.
                    const qsizetype start = at;
                    // skipJsonValue moves the cursor past the value, and exactly that slice is
                    // checked; unlike other members, it need not be a string.
                    if (!skipJsonValue(text, at) || !isValidJson(text.sliced(start, at - start).trimmed()))
                        return refuse(QStringLiteral("the value of %1 is not JSON").arg(key));
                } else if (store.isListKey(key)) {
                    // Read an element at a time: the collection's text is never unescaped whole.
                    if (!writer.makeList(key, true))
                        return false;
                    // Places are spaced as Collections::renumber does, 1048576 then 2097152,
                    // leaving room to insert records between two others.
                    qint64 position = 0;
                    bool writeFailed = false;
                    const std::optional<bool> isArray =
                        forEachJsonArrayElementInString(text, at, [&](QByteArrayView element) {
                            // Shifting back by 20 bits gives the number of elements, so progress
                            // is told at the 256th, the 512th and so on.
                            position += qint64(1) << 20;
                            // `at` is where the unescaping has reached in the file.
                            if (progress && (position >> 20) % 256 == 0)
                                progress(at, text.size());
                            writeFailed = !writer.putItem(key, position, element.toByteArray());
                            return !writeFailed;
                        });
                    // Looked at before isArray: a failed write also stops the loop, and must not
                    // be reported as a malformed file.
                    if (writeFailed)
                        return false;
                    if (!isArray)
                        return refuse(QStringLiteral("the value of %1 is not a JSON string").arg(key));
                    if (!*isArray)
                        return refuse(QStringLiteral("%1 is not a JSON array").arg(key));
                } else {
                    const std::optional<QByteArray> value = readJsonString(text, at);
                    if (!value)
                        return refuse(QStringLiteral("the value of %1 is not a JSON string").arg(key));
                    // Collections::openAll would put settings that are not an object aside and
                    // start from defaults, so they are refused here.
                    if (key == collectionKey(CollectionId::Settings)) {
                        QJsonParseError error{};
                        const QJsonDocument document = QJsonDocument::fromJson(*value, &error);
                        if (error.error != QJsonParseError::NoError || !document.isObject())
                            return refuse(QStringLiteral("%1 is not a JSON object").arg(key));
                    }
                    if (!writer.putText(key, *value))
                        return false;
                }
                // Collections::restoreFrom lets go of the file's pages below this value, so it
                // must not run ahead of the parsing.
                if (progress)
                    progress(at, text.size());
                if (!skipJsonSpace(text, at))
                    return refuse(QStringLiteral("truncated"));
                if (text[at] == ',') {
                    ++at;
                    // The loop then requires another name, so a comma just before the closing
                    // brace is refused.
                    continue;
                }
                if (text[at] != '}')
                    return refuse(QStringLiteral("members are not separated by commas"));
                ++at;
                return (!skipJsonSpace(text, at) || refuse(QStringLiteral("text after the object"))) &&
                       emptyWhatIsAbsent(writer);
            }
        },
        &writeError);
    if (!restored && !refused)
        qCWarning(logStore).noquote() << "Restore failed:" << writeError;
    return restored;
}

QString sizeText(qint64 bytes) {
    const QLocale french(QLocale::French);
    if (bytes < 1000)
        return QStringLiteral("%1 octets").arg(bytes);
    // Rounded up: 1000 bytes give "1 ko" and 1001 give "2 ko".
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 ko").arg((bytes + 999) / 1000);
    if (bytes < 10 * 1000 * 1000)
        return QStringLiteral("%1 Mo").arg(french.toString(double(bytes) / 1e6, 'f', 1));
    // Rounded to the nearest: 236 400 000 bytes give "236 Mo", 236 500 000 give "237 Mo".
    return QStringLiteral("%1 Mo").arg(french.toString((bytes + 500'000) / 1'000'000));
}

bool isResetPhrase(const QString &typed) {
    // resetPhrase must itself be in upper case with no outer spaces, or nothing typed could match;
    // spaces inside the phrase count.
    return typed.trimmed().toUpper() == resetPhrase;
}

} // namespace orvalia::store
