#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace orvalia::domain {

// One value of a report's table, typed so that each export writes it as what it is: a number
// stays a number in a spreadsheet, a date a date.
struct ReportCell {
    enum class Kind : quint8 { Text, Money, Quantity, Percent, Date };
    Kind kind = Kind::Text;
    QString text;      // a text cell
    double number = 0; // an amount, a quantity, or a percentage (12.5 for 12,5 %)
    QDate date;

    static ReportCell ofText(const QString &text) { return {Kind::Text, text, 0, {}}; }
    static ReportCell money(double value) { return {Kind::Money, {}, value, {}}; }
    static ReportCell quantity(double value) { return {Kind::Quantity, {}, value, {}}; }
    static ReportCell percent(double value) { return {Kind::Percent, {}, value, {}}; }
    static ReportCell ofDate(const QDate &day) { return {Kind::Date, {}, 0, day}; }

    bool isNumber() const { return kind == Kind::Money || kind == Kind::Quantity || kind == Kind::Percent; }
    // As the application shows it: amounts through formatMoney, "12,5 %", "16/12/2026".
    QString display(const QString &currency) const;
};

struct ReportColumn {
    QString label;
    ReportCell::Kind kind = ReportCell::Kind::Text;
};

// A table as the exports read it, row by row, so that a list of years of records (the ledger) is
// written without being copied into cells first.
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual QString title() const = 0;
    virtual QList<ReportColumn> columns() const = 0;
    virtual qsizetype rowCount() const = 0;
    // The cells of one row, one per column; `cells` is reused from row to row.
    virtual void row(qsizetype index, QList<ReportCell> &cells) const = 0;
    // Whether a row is a total (written in bold where the format allows).
    virtual bool isTotal(qsizetype) const { return false; }
};

// A table held as cells: what the reports return.
class ReportTable final : public TableSource {
public:
    ReportTable() = default;
    ReportTable(QString title, QList<ReportColumn> columns)
        : m_title(std::move(title))
        , m_columns(std::move(columns)) {}

    QString title() const override { return m_title; }
    QList<ReportColumn> columns() const override { return m_columns; }
    qsizetype rowCount() const override { return m_rows.size(); }
    void row(qsizetype index, QList<ReportCell> &cells) const override { cells = m_rows.at(index); }
    bool isTotal(qsizetype index) const override { return m_totals.contains(index); }

    const QList<QList<ReportCell>> &rows() const { return m_rows; }
    const ReportCell &cell(qsizetype row, qsizetype column) const { return m_rows.at(row).at(column); }
    // Adds a row; a total row is written in bold.
    void addRow(QList<ReportCell> cells, bool total = false) {
        if (total)
            m_totals.append(m_rows.size());
        m_rows.append(std::move(cells));
    }
    // The first row whose first cell is this text, or -1.
    qsizetype rowNamed(const QString &text) const;

private:
    QString m_title;
    QList<ReportColumn> m_columns;
    QList<QList<ReportCell>> m_rows;
    QList<qsizetype> m_totals;
};

} // namespace orvalia::domain
