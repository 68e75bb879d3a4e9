#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace orvalia::store {

class RecordStore;

// Told how far a long backup or restore has come: `done` of `total` bytes, or a total of 0 while
// the end is not known. Called often; the receiver decides when to show it.
using BackupProgress = std::function<void(qint64 done, qint64 total)>;

// "backup_hotel_YYYY-MM-DD.json", with the day taken in UTC.
QString backupFileName(const QDateTime &now);

// Every business key of the store ("hotel_…", "restau_…", never the accounts) with its stored
// text, as a JSON object indented by two spaces, in the store's order.
QByteArray buildBackup(const RecordStore &store);
// The same, written to the device one record at a time; false when a write fails.
bool buildBackup(const RecordStore &store, QIODevice &device, const BackupProgress &progress = {});

// Writes every member of a backup file into the store, all of them or none; account keys are
// skipped. Refuses (false, nothing written) a file that is not a JSON object of texts, whose member
// names are not valid UTF-8, or whose collection members are not JSON of their collection's shape
// (an array, an object for the settings). The file is read piece by piece: a collection is never held whole
// in memory.
bool restoreBackup(RecordStore &store, const QByteArray &fileContent, const BackupProgress &progress = {});

// A size in French units of a thousand: "850 octets", "12 ko", "2,4 Mo", "236 Mo".
QString sizeText(qint64 bytes);

inline const QString resetPhrase = QStringLiteral("LRKSLMKXP AAFEFUU");
// The phrase typed to allow the complete reset, matched after trimming and upper-casing.
bool isResetPhrase(const QString &typed);

} // namespace orvalia::store
