#pragma once

#include "domain/reports/Reports.h"

#include <QWidget>

namespace orvalia::reports {

// A report's chart in the application's look: for each label a group of rounded bars, one per
// series, over a base line; the labels under them (every few when they are many), the legend
// above; hovering a bar tells its value.
class ReportChartWidget final : public QWidget {
    Q_OBJECT

public:
    explicit ReportChartWidget(QWidget *parent = nullptr);

    void setChart(domain::ReportChart chart, const QString &currency);
    const domain::ReportChart &chart() const { return m_chart; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The bar of a series at a label, as drawn now (empty when it has no height).
    QRect barRect(int label, int series) const;
    // "Recettes — 02/12 : 180.000 Ar".
    QString barText(int label, int series) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect plotArea() const;
    double maximum() const;
    QString valueText(double value) const;

    domain::ReportChart m_chart;
    QString m_currency;
};

} // namespace orvalia::reports
