/*
 * Turns the files a user picked into attachments for a guest record, holding each content as
 * base64 text. One pass over the paths sorts them into attached documents and oversized names, and
 * the names end up in a single refusal message. Nothing is stored here; the caller receives both
 * parts in the result.
 */
#include "GuestFiles.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace orvalia::domain {

// Matches on the extension alone, so the file is never opened and a renamed file gets the type of
// its new name.
QString guestDocumentType(const QString &fileName) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Qt answers an unknown extension with its default type, which is still valid, so both tests
    // are needed.
    if (!type.isValid() || type.isDefault())
        return QStringLiteral("document");
    return type.name();
}

GuestFileImport importGuestFiles(const QStringList &paths, const Clock &clock, IdSource &ids) {
    GuestFileImport result;
    QStringList tooLarge;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A missing file reports size 0, passes this check and is then attached without content
        // when the open fails. Exactly 2,097,152 bytes is still accepted.
        if (info.size() > guestDocumentMaxBytes) {
            tooLarge << QStringLiteral("« %1 » (%2)").arg(info.fileName(), documentSizeText(info.size()));
            continue;
        }
        GuestDocument document;
        document.id = ids.newId();
        document.name = info.fileName();
        document.type = guestDocumentType(info.fileName());
        document.addedAt = isoMoment(clock.now());
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Read at most one byte past the limit: a file that grew since it was chosen is
            // refused rather than read in full.
            const QByteArray bytes = file.read(guestDocumentMaxBytes + 1);
            if (file.error() == QFileDevice::NoError && bytes.size() <= guestDocumentMaxBytes) {
                document.size = bytes.size();
                // "document" is not a media type, so the URL names a generic binary type while the
                // record keeps "document". Base64 adds a third: a file at the limit becomes
                // 2,796,204 characters.
                document.dataUrl = QStringLiteral("data:%1;base64,")
                                       .arg(document.type == QStringLiteral("document")
                                                ? QStringLiteral("application/octet-stream")
                                                : document.type) +
                                   QString::fromLatin1(bytes.toBase64());
            } else if (bytes.size() > guestDocumentMaxBytes) {
                // No size is given here, because the one read earlier no longer matches the file.
                tooLarge << QStringLiteral("« %1 »").arg(info.fileName());
                continue;
            } else {
                // After a read error the partial bytes are dropped and only the size reported by
                // the file system is kept.
                document.size = std::max<qint64>(0, info.size());
            }
        } else {
            document.size = std::max<qint64>(0, info.size());
        }
        result.documents.append(document);
    }
    if (tooLarge.size() == 1) {
        result.refusal =
            QStringLiteral("Ce fichier dépasse la taille maximale de 2 Mo par fichier et n’a pas été "
                           "importé : %1. Réduisez-le (photo moins lourde, scan compressé) puis "
                           "importez-le à nouveau.")
                .arg(tooLarge.constFirst());
    } else if (tooLarge.size() > 1) {
        result.refusal =
            QStringLiteral("Ces fichiers dépassent la taille maximale de 2 Mo par fichier et n’ont pas "
                           "été importés : %1. Réduisez-les (photo moins lourde, scan compressé) puis "
                           "importez-les à nouveau.")
                .arg(tooLarge.join(QStringLiteral(", ")));
    }
    return result;
}

} // namespace orvalia::domain
