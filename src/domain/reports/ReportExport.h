#pragma once

#include "Reports.h"

#include "domain/ledger/LedgerList.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvalia::domain {

class Ledger;

// CSV as French spreadsheets open it: UTF-8 with a byte-order mark, ";" between cells, CRLF
// between rows, a decimal comma, no thousands separator, dates as DD/MM/YYYY; a cell holding ";",
// a quote or a line break is quoted; a text that a spreadsheet would run as a formula (starting
// with "=", "+", "-", "@", a tab or a carriage return) is written after an apostrophe. Amounts carry two
// decimals, quantities and percentages up to three; the percentage is the number shown before its "%".
//
// The table's header row then its rows, without a title: what a list (the ledger) exports.
QByteArray csvOfTable(const TableSource &table);
// Appends the header and rows (no byte-order mark).
void appendCsvRows(QByteArray &out, const TableSource &table);
// A report: its title and period, its key figures beside the previous period's, then each table
// under its title, the chart's figures last, separated by empty rows.
QByteArray csvOfReport(const Report &report);

// The key figures as a table (figure, the period, the previous period, change in percent).
ReportTable figuresTable(const Report &report);
// Every table an export writes: the key figures, the report's tables, the chart's figures.
QList<ReportTable> exportedTables(const Report &report);
// "Recettes et dépenses — décembre 2026 (du 01/12/2026 au 31/12/2026)".
QString reportHeading(const Report &report);

// The name offered when saving: "rapport-hebergement-2026-12-01-au-2026-12-31.csv".
QString reportFileName(const Report &report, const QString &extension);

// The lines the document engine lays out as a printed report: the establishment block (from the
// settings), the marker line "RAPPORT", the title, the period, the comparison and the moment of
// printing, then the key figures and each table (the chart's figures as a table) in marked lines.
QStringList reportDocumentLines(const Report &report, const QJsonObject &settings, const QString &currency,
                                const QDateTime &now);

// The ledger as a table for the exports, newest first: date, type, category, description, amount.
// Every entry, or only the entries at the given positions (a filtered list), in their order.
class LedgerTable final : public TableSource {
public:
    explicit LedgerTable(std::shared_ptr<const Ledger> ledger);
    LedgerTable(std::shared_ptr<const Ledger> ledger, LedgerPositions positions);
    QString title() const override { return QStringLiteral("Grand livre"); }
    QList<ReportColumn> columns() const override;
    qsizetype rowCount() const override;
    void row(qsizetype index, QList<ReportCell> &cells) const override;

private:
    std::shared_ptr<const Ledger> m_ledger;
    LedgerPositions m_positions;
    // The local day of the last moment read, with its bounds.
    mutable QDate m_day;
    mutable qint64 m_dayStart = 0;
    mutable qint64 m_dayEnd = 0;
};

} // namespace orvalia::domain
