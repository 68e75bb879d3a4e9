#pragma once

#include <QList>
#include <QString>

namespace orvalia::domain {

class Records;

// The four key figures of the dashboard, over every stored record whatever its status or date.
struct DashboardFigures {
    double revenue = 0;   // bookings' and orders' totals before tax; unreadable totals skipped
    double occupancy = 0; // percent of the rooms "Occupé", 0 without rooms
    qsizetype guests = 0;
    qsizetype orders = 0;

    // "66.7%": one decimal, a point before it.
    QString occupancyText() const;
};
DashboardFigures dashboardFigures(const Records &records);

// The weekly overview's fixed series, Monday to Sunday.
struct WeeklyBar {
    QString day;
    double value = 0;
};
const QList<WeeklyBar> &weeklyOverviewSeries();
// A bar's height as a share of the chart's height: the value over 10,000 as a percentage, never
// below 8 % nor above 100 %.
double weeklyBarShare(double value);

// One entry of the activity feed: a title and the line under it.
struct ActivityEntry {
    QString title;
    QString detail;
};
// The five latest bookings then the five latest orders, newest first; amounts in the currency.
QList<ActivityEntry> activityFeed(const Records &records);

} // namespace orvalia::domain
