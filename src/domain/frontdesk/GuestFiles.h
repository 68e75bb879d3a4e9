#pragma once

#include "Guest.h"

#include <QString>
#include <QStringList>

namespace orvalia::domain {

class Clock;
class IdSource;

// Every attached file lives inside the guests collection, which is read and written as a whole:
// a scanned passport or a phone photo fits comfortably, a video or a large PDF would weigh on
// every later save of any guest.
inline constexpr qint64 guestDocumentMaxBytes = 2 * 1024 * 1024;

// The outcome of one import: the files attached, in the order chosen, and the message about
// the files that were refused (empty when every file was taken).
struct GuestFileImport {
    QList<GuestDocument> documents;
    QString refusal;
};

// Reads each chosen file in full as a data URL. A file larger than guestDocumentMaxBytes is
// refused; a file that cannot be read is still attached, without content.
GuestFileImport importGuestFiles(const QStringList &paths, const Clock &clock, IdSource &ids);

// The media type of a file from its name, "document" when it is unknown.
QString guestDocumentType(const QString &fileName);

} // namespace orvalia::domain
