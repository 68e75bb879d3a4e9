/*
 * Puts a list's filter into French words for its title, derives a file name from its period, and
 * writes the list as CSV or XLSX. filterParts builds on periodText, and its parts are what
 * listTitle joins. exportList hands the rows to the CSV or workbook writer and turns success or
 * failure into the one message to show, so callers get a text and not an error code.
 */
#include "ListExport.h"

#include "XlsxExport.h"
#include "domain/reports/ReportExport.h"

#include <QSaveFile>

namespace orvalia::exports {

namespace {

QString dayText(const QDate &day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString periodText(const domain::Period &period) {
    // Both bounds are tested first, so the two checks below can take the other bound as missing. A
    // period of one day reads "le 01/12/2026" instead of repeating the date.
    if (period.from.isValid() && period.to.isValid()) {
        if (period.from == period.to)
            return QStringLiteral("le ") + dayText(period.from);
        return QStringLiteral("du %1 au %2").arg(dayText(period.from), dayText(period.to));
    }
    if (period.from.isValid())
        return QStringLiteral("à partir du ") + dayText(period.from);
    if (period.to.isValid())
        return QStringLiteral("jusqu’au ") + dayText(period.to);
    return {};
}

QStringList filterParts(const domain::ListFilter &filter) {
    QStringList parts;
    const QString period = periodText(filter.period);
    if (!period.isEmpty())
        parts << period;
    const QString search = filter.search.trimmed();
    if (!search.isEmpty())
        parts << QStringLiteral("recherche « %1 »").arg(search);
    return parts;
}

QString listTitle(const QString &list, const QStringList &parts) {
    // The words for all dates appear only when there is no part at all; a search alone gives just
    // the search.
    const QStringList shown = parts.isEmpty() ? QStringList{QStringLiteral("toutes les dates")} : parts;
    return list + QStringLiteral(" — ") + shown.join(QStringLiteral(" — "));
}

// Dates are in ISO form, which has no slash and sorts by day. With only an end date the name reads
// "grand-livre-au-2026-12-31.csv".
QString listFileName(const QString &stem, const domain::Period &period, ListFormat format) {
    QString name = stem;
    if (period.from.isValid())
        name += QLatin1Char('-') + period.from.toString(Qt::ISODate);
    if (period.to.isValid())
        name += QStringLiteral("-au-") + period.to.toString(Qt::ISODate);
    return name + QLatin1Char('.') + formatExtension(format);
}

QString formatFilterName(ListFormat format) {
    return format == ListFormat::Csv ? QStringLiteral("Fichier CSV") : QStringLiteral("Classeur Excel");
}

QString formatExtension(ListFormat format) {
    return format == ListFormat::Csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
}

QString exportList(const QString &path, ListFormat format, const domain::TableSource &table,
                   const QString &title) {
    bool written = false;
    if (format == ListFormat::Csv) {
        const QByteArray bytes = domain::csvOfTable(table);
        // QSaveFile writes beside the target and replaces it only on commit, so a failed export
        // leaves a former file intact. The size comparison catches a partial write before the
        // commit is reached.
        QSaveFile file(path);
        written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    } else {
        // The workbook writer's own reason is not asked for: both formats share the message below.
        written = writeXlsx(path, title, {&table});
    }
    if (!written)
        return QStringLiteral("Impossible d’écrire le fichier à cet endroit :\n") + path;
    return (format == ListFormat::Csv ? QStringLiteral("Fichier CSV enregistré avec succès :\n")
                                      : QStringLiteral("Classeur enregistré avec succès :\n")) +
           path;
}

} // namespace orvalia::exports
