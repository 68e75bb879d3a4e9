#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace orvalia::domain {

class Records;

// The four key figures of the dashboard, over every stored record whatever its date.
struct DashboardFigures {
    // What was sold: the totals before tax of the bookings not cancelled and of the orders, paid
    // or not; unreadable totals skipped. Not the ledger's receipts.
    double revenue = 0;
    double occupancy = 0; // percent of the rooms "Occupé", 0 without rooms
    qsizetype guests = 0;
    qsizetype orders = 0;

    // "66,7 %": one decimal.
    QString occupancyText() const;
};
DashboardFigures dashboardFigures(const Records &records);

// The caption under the revenue figure, saying what it counts.
inline const QString revenueFigureCaption =
    QStringLiteral("Ventes : réservations non annulées et commandes, hors taxes");
// The caption of the week's chart, saying what it counts.
inline const QString weeklyChartCaption = QStringLiteral("Encaissements du grand livre, taxes comprises");

// One day of the weekly overview.
struct WeeklyBar {
    QString day; // "Lun" … "Dim"
    QDate date;
    double value = 0; // the day's revenue with tax
};
// The week of `today`, Monday to Sunday: each day's revenue in the ledger, tax included.
QList<WeeklyBar> weeklyRevenue(const Records &records, const QDate &today);
// The highest value of the week; 0 when nothing came in.
double weeklyHighest(const QList<WeeklyBar> &week);
// A bar's height as a share of the chart's height: its value over the week's highest, so that
// the best day fills the chart; a day with some revenue shows at least 2 %, a day without none.
double weeklyBarShare(double value, double highest);

// One entry of the activity feed: a title and the line under it.
struct ActivityEntry {
    QString title;
    QString detail;
};
// The five latest bookings then the five latest orders ("Commande Table 4", "Commande Chambre
// 101"), newest first; amounts in the currency.
QList<ActivityEntry> activityFeed(const Records &records);

} // namespace orvalia::domain
