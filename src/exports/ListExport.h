#pragma once

#include "domain/ListSearch.h"
#include "domain/reports/ReportTable.h"

#include <QStringList>

#include <functional>

namespace orvalia::exports {

// A list as the exports read it: its columns and a reader that gives the cells of one row when
// the writer reaches it, so that a list of years is written without a copy of its rows.
class ListTable final : public domain::TableSource {
public:
    using RowReader = std::function<void(qsizetype row, QList<domain::ReportCell> &cells)>;

    ListTable(QString title, QList<domain::ReportColumn> columns, qsizetype rows, RowReader reader)
        : m_title(std::move(title))
        , m_columns(std::move(columns))
        , m_rows(rows)
        , m_reader(std::move(reader)) {}

    QString title() const override { return m_title; }
    QList<domain::ReportColumn> columns() const override { return m_columns; }
    qsizetype rowCount() const override { return m_rows; }
    void row(qsizetype index, QList<domain::ReportCell> &cells) const override { m_reader(index, cells); }

private:
    QString m_title;
    QList<domain::ReportColumn> m_columns;
    qsizetype m_rows;
    RowReader m_reader;
};

enum class ListFormat { Csv, Xlsx };

// What a list's filter keeps, in words, one part each: "du 01/12/2026 au 31/12/2026",
// "recherche « dupont »"; none for a filter that keeps everything.
QStringList filterParts(const domain::ListFilter &filter);
// "du 01/12/2026 au 31/12/2026", "à partir du 01/12/2026", "jusqu’au 31/12/2026"; empty for every date.
QString periodText(const domain::Period &period);
// The title written above an exported list: "Grand livre — du 01/12/2026 au 31/12/2026 —
// recherche « dupont »", or "Grand livre — toutes les dates" when nothing is filtered.
QString listTitle(const QString &list, const QStringList &parts);
// The name offered when saving: "grand-livre-2026-12-01-au-2026-12-31.xlsx", "grand-livre.csv".
QString listFileName(const QString &stem, const domain::Period &period, ListFormat format);

// The file type offered by the chooser ("Fichier CSV", "Classeur Excel") and its extension.
QString formatFilterName(ListFormat format);
QString formatExtension(ListFormat format);

// Writes the list (CSV: header and rows; XLSX: one sheet under `title`) and returns the French
// message to show: where it was written, or that it could not be written there.
QString exportList(const QString &path, ListFormat format, const domain::TableSource &table,
                   const QString &title);

} // namespace orvalia::exports
