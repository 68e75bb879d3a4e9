#pragma once

#include "domain/Change.h"
#include "domain/Dashboard.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::dashboard {

class WeeklyChart;

// "Tableau de bord": the four key figures, the weekly overview and the latest bookings and
// orders. It only reads.
class DashboardView : public QWidget {
    Q_OBJECT

public:
    explicit DashboardView(widgets::AppServices &services, QWidget *parent = nullptr);

    QLabel *revenueLabel() const { return m_revenue; }
    // Under the revenue figure: what it counts.
    QLabel *revenueCaption() const { return m_revenueCaption; }
    QLabel *occupancyLabel() const { return m_occupancy; }
    QLabel *guestsLabel() const { return m_guests; }
    QLabel *ordersLabel() const { return m_orders; }
    QProgressBar *occupancyBar() const { return m_occupancyBar; }
    WeeklyChart *chart() const { return m_chart; }
    // The feed's entries as shown: title, then the line under it.
    QStringList feedTexts() const;

private:
    void refresh(domain::CollectionId id);
    void rebuild();
    // The weekly overview, once the ledger's transactions are there.
    void rebuildWeek();

    widgets::AppServices &m_services;
    QLabel *m_revenue;
    QLabel *m_revenueCaption;
    QLabel *m_occupancy;
    QProgressBar *m_occupancyBar;
    QLabel *m_guests;
    QLabel *m_orders;
    WeeklyChart *m_chart;
    QVBoxLayout *m_feed;
    QList<QLabel *> m_feedLabels;
};

// The weekly overview: one bar per day, Monday to Sunday, with its value above and its day below,
// scaled to the week's highest day and today's bar marked, drawn in a 300-pixel-high space at least
// 520 pixels wide. Hovering a bar shows its day and amount.
class WeeklyChart : public QWidget {
    Q_OBJECT

public:
    explicit WeeklyChart(QWidget *parent = nullptr);
    void setCurrency(const QString &currency);
    // The days drawn; `today` is marked.
    void setWeek(QList<domain::WeeklyBar> week, const QDate &today);
    const QList<domain::WeeklyBar> &week() const { return m_week; }
    // What hovering a bar shows: "Lun 06/05 : 246.000 Ar"; empty outside the week.
    QString barText(int index) const;
    // The bar under a point of the widget, or -1.
    int barAt(const QPoint &point) const;
    QRect barRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect plotArea() const;
    QString m_currency;
    QList<domain::WeeklyBar> m_week;
    double m_highest = 0;
    QDate m_today;
};

QWidget *createDashboardView(widgets::AppServices &services, QWidget *parent);

} // namespace orvalia::dashboard
