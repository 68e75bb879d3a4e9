#pragma once

#include "ReportPeriod.h"
#include "ReportTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace orvalia::domain {

class Records;

enum class ReportKind : quint8 { RevenueExpenses, Lodging, Restaurant, Stock, Personnel };
inline constexpr ReportKind allReportKinds[] = {ReportKind::RevenueExpenses, ReportKind::Lodging,
                                                ReportKind::Restaurant, ReportKind::Stock,
                                                ReportKind::Personnel};

// "Recettes et dépenses", "Hébergement", "Restauration", "Stock", "Personnel".
QString reportTitle(ReportKind kind);

// A key figure of a report with the same figure over the previous period.
struct ReportFigure {
    QString label;
    ReportCell current;
    ReportCell previous;
    // The change from the previous period in percent; none when the previous figure is 0.
    bool hasChange() const { return previous.number != 0; }
    double change() const { return (current.number - previous.number) / std::abs(previous.number) * 100.0; }
};

// What a report's chart draws: one value of each series per label (a day, a month, a room type).
struct ReportChart {
    struct Series {
        QString name;
        QList<double> values;
    };
    QString title;
    ReportCell::Kind kind = ReportCell::Kind::Money; // of every value
    QStringList labels;
    QList<Series> series;

    // The chart's figures as a table, for a printed report.
    ReportTable asTable() const;
};

// What a report over a period counts: a period still running today (a month to date) counts its
// days up to today, and is compared with as many days from the start of the period before (the
// 1st to the 16th of November for December to the 16th), never with the whole of it.
struct ReportSpan {
    ReportPeriod counted;
    ReportPeriod previous;
    QDate until; // today while the period runs, else invalid
};
ReportSpan reportSpan(const ReportPeriod &period, const QDate &today);
// The period as a report names it: "décembre 2026", or "décembre 2026, période en cours (au
// 16/12/2026)" while it runs.
QString spanLabel(const ReportPeriod &period, const QDate &until);

struct Report {
    ReportKind kind = ReportKind::RevenueExpenses;
    ReportPeriod period;
    ReportPeriod previousPeriod;
    QDate until; // the last day counted, while the period runs (see ReportSpan)
    QList<ReportFigure> figures;
    QList<ReportTable> tables;
    ReportChart chart;

    QString title() const { return reportTitle(kind); }
    QString periodLabel() const { return spanLabel(period, until); }
};

// One report over a period, every figure read from the records, with its key figures over the
// previous period beside them; a period still running on `today` is counted up to today and
// compared with as many days of the period before (see ReportSpan). A set `cancel` stops the work
// early (the result is then partial and meant to be dropped). See each report below for what it
// counts.
Report computeReport(const Records &records, ReportKind kind, const ReportPeriod &period,
                     const std::atomic_bool *cancel = nullptr, const QDate &today = {});

// The reports without the comparison (its figures' `previous` left at 0).
//
// Receipts and spending of the ledger (stored transactions and the paid records without one), by
// day or by month; receipts by category, the TVA included in the lodging and restaurant receipts
// at the rate each was sold at (kept on the paid booking or order, else the settings' rate);
// spending by category; the net result. A moment counts on its local day.
Report revenueExpensesReport(const Records &records, const ReportPeriod &period);
// The bookings not cancelled, night by night over the current rooms: occupancy, nights sold,
// average price of a night sold (a booking's price spread evenly over its nights), revenue per
// available room, arrivals (first night in the period), cancellations (bookings "Annulé" whose
// first night was in the period), average length of the stays arriving; by room type.
Report lodgingReport(const Records &records, const ReportPeriod &period);
// The orders of the history ("Payé" or "Ajouté facture") created in the period: sales by item and
// by category with and without tax (the order's rate once paid, else the settings'), the best
// sellers, orders per table and per hour of the day, the average ticket with tax.
Report restaurantReport(const Records &records, const ReportPeriod &period);
// Each product from its movements (UTC days, as the stock counts them): stock at the start and the
// end, purchases (quantity and cost), exits, adjustments, value at cost at the end; the products
// at or under their alert threshold at the end.
Report stockReport(const Records &records, const ReportPeriod &period);
// The pay slips of the months the period touches: gross, CNaPS, OSTIE, IRSA, net (and net paid:
// the slips marked paid) per month and per employee, with totals.
Report personnelReport(const Records &records, const ReportPeriod &period);

} // namespace orvalia::domain
