#pragma once

#include <QList>
#include <QString>

namespace orvalia::domain {
class TableSource;
struct Report;
} // namespace orvalia::domain

namespace orvalia::exports {

// Writes an XLSX workbook with one sheet per table: the title on the first row (in bold), the
// table's own title under it, then its header and rows. Numbers are written as numbers with their
// format (amounts with two decimals, percentages as percentages), dates as dates shown
// DD/MM/YYYY, total rows in bold. Rows are written one after the other, never held in memory, so
// that a list of years of records is written quickly. False with the reason in `error` when the
// file cannot be written.
bool writeXlsx(const QString &path, const QString &title, const QList<const domain::TableSource *> &tables,
               QString *error = nullptr);

// A report: its key figures beside the previous period's, each of its tables, the chart's
// figures, with the report's title and period on every sheet.
bool writeReportXlsx(const QString &path, const domain::Report &report, QString *error = nullptr);

// The sheet name for a table title: at most 31 characters, none of []:*?/\, unique among `taken`.
QString sheetName(const QString &title, const QStringList &taken);

} // namespace orvalia::exports
