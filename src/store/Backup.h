#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvalia {

class RecordStore;

// "backup_hotel_YYYY-MM-DD.json", with the day taken in UTC.
QString backupFileName(const QDateTime &now);

// Every business key of the store ("hotel_…", "restau_…", never the accounts) with its stored
// text, as a JSON object indented by two spaces, in the store's order.
QByteArray buildBackup(const RecordStore &store);

// Writes every member of a backup file into the store, all of them or none; account keys are
// skipped. Refuses (false, nothing written) a file that is not a JSON object of texts.
bool restoreBackup(RecordStore &store, const QByteArray &fileContent);

inline const QString resetPhrase = QStringLiteral("LRKSLMKXP AAFEFUU");
// The phrase typed to allow the complete reset, matched after trimming and upper-casing.
bool isResetPhrase(const QString &typed);

} // namespace orvalia
