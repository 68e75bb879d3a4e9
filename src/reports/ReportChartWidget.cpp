/*
 * Draws a report's series as grouped bars and answers tooltip requests over them. setChart stores
 * the data and asks for a repaint; no geometry is kept, so plotArea, maximum and barRect work it
 * out again from the current width at each use. Painting takes its bars from barRect, and the
 * tooltip cuts the same plot area into the same slots, so what is hovered matches what is drawn.
 * Heights follow absolute values, while barText keeps the sign.
 */
#include "ReportChartWidget.h"

#include "widgets/Style.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace orvalia::domain;
using namespace orvalia::widgets;

namespace orvalia::reports {

namespace {

// The plot keeps this height however tall the widget gets; with the two bands the hint is 260 + 24
// + 22 = 306 pixels.
constexpr int chartHeight = 260;
constexpr int legendBand = 24; // above the bars: the series
constexpr int labelBand = 22;  // under the bars: the labels

// Taken by series index modulo the size of the list, so a fifth series is violet again.
const QList<QColor> &seriesColours() {
    static const QList<QColor> colours = {palette::violet, palette::crimson, palette::green, palette::amber};
    return colours;
}

} // namespace

ReportChartWidget::ReportChartWidget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportChart"));
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Graphique du rapport"));
}

void ReportChartWidget::setChart(ReportChart chart, const QString &currency) {
    m_chart = std::move(chart);
    m_currency = currency;
    // A chart without a title falls back to the general name, so that a screen reader still has
    // something to say.
    setAccessibleName(m_chart.title.isEmpty() ? QStringLiteral("Graphique du rapport") : m_chart.title);
    update();
}

QSize ReportChartWidget::sizeHint() const {
    return {640, chartHeight + legendBand + labelBand};
}

QSize ReportChartWidget::minimumSizeHint() const {
    return {240, chartHeight + legendBand + labelBand};
}

// The width stops at 0 when the widget is narrower than its margins. At 640 pixels wide the area
// starts at 8, 32 and measures 624 by 252.
QRect ReportChartWidget::plotArea() const {
    return {8, legendBand + 8, std::max(0, width() - 16), chartHeight - 8};
}

// One scale for all the series, so that their bars can be compared. It is 0 without values or when
// they are all zero, which callers test before dividing.
double ReportChartWidget::maximum() const {
    double top = 0;
    for (const ReportChart::Series &series : m_chart.series) {
        for (const double value : series.values)
            top = std::max(top, std::abs(value));
    }
    return top;
}

QString ReportChartWidget::valueText(double value) const {
    return ReportCell{m_chart.kind, {}, value, {}}.display(m_currency);
}

// Each label has an equal slot, and the series share the middle 72 % of it. With 12 labels and 2
// series over 624 pixels, the slot is 52, the group 37.44 and a bar 18.72, drawn 17 wide to leave
// a gap; the first bar of label 1 starts at 8 + 52 + 7.28, so at 67.
QRect ReportChartWidget::barRect(int label, int series) const {
    const int labels = static_cast<int>(m_chart.labels.size());
    const int seriesCount = static_cast<int>(m_chart.series.size());
    // Also protects the divisions below, which need at least one label and one series.
    if (label < 0 || label >= labels || series < 0 || series >= seriesCount)
        return {};
    const QRect area = plotArea();
    const double slot = static_cast<double>(area.width()) / labels;
    const double group = slot * 0.72;
    const double bar = group / seriesCount;
    const QList<double> &values = m_chart.series.at(series).values;
    // A series may hold fewer values than there are labels; the missing ones count as 0.
    const double value = label < values.size() ? std::abs(values.at(label)) : 0.0;
    const double top = maximum();
    // The largest value takes 248 of the 252 pixels, and half of it takes 124.
    const int height = top > 0 ? static_cast<int>(std::lround(value / top * (area.height() - 4))) : 0;
    const double left = area.left() + slot * label + (slot - group) / 2 + bar * series;
    return QRect(static_cast<int>(left), area.bottom() - height + 1, std::max(1, static_cast<int>(bar) - 1),
                 height);
}

QString ReportChartWidget::barText(int label, int series) const {
    if (label < 0 || label >= m_chart.labels.size() || series < 0 || series >= m_chart.series.size())
        return {};
    const ReportChart::Series &s = m_chart.series.at(series);
    return s.name + QStringLiteral(" — ") + m_chart.labels.at(label) + QStringLiteral(" : ") +
           valueText(label < s.values.size() ? s.values.at(label) : 0.0);
}

void ReportChartWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = plotArea();
    painter.setPen(QPen(palette::slate200, 1));
    painter.drawLine(area.bottomLeft() + QPoint(0, 1), area.bottomRight() + QPoint(0, 1));
    QFont small = font();
    // pixelSize() is -1 for a font set in points, so each unit is scaled on its own; 14 pixels
    // become 11.
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(9, small.pixelSize() * 85 / 100));
    else
        small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);

    // The legend, then the largest value at the top left.
    int x = area.left();
    for (int s = 0; s < m_chart.series.size(); ++s) {
        const QColor colour = seriesColours().at(s % seriesColours().size());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRect(x, 6, 12, 12), 3, 3);
        painter.setPen(palette::slate700);
        const QString name = m_chart.series.at(s).name;
        painter.drawText(QRect(x + 18, 0, 400, legendBand), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += 18 + painter.fontMetrics().horizontalAdvance(name) + 20;
    }
    // The legend stays above the message. Leaving here also keeps the division by the number of
    // labels from meeting zero.
    if (m_chart.labels.isEmpty() || maximum() <= 0) {
        painter.setPen(palette::slate500);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Aucune donnée sur la période"));
        return;
    }
    painter.setPen(palette::slate500);
    painter.drawText(QRect(area.left(), area.top() - 4, area.width(), 16), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("max. ") + valueText(maximum()));

    const int labels = static_cast<int>(m_chart.labels.size());
    for (int s = 0; s < m_chart.series.size(); ++s) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(seriesColours().at(s % seriesColours().size()));
        for (int i = 0; i < labels; ++i) {
            const QRect bar = barRect(i, s);
            if (bar.height() > 0)
                painter.drawRoundedRect(bar, std::min(4, bar.width() / 2), std::min(4, bar.height() / 2));
        }
    }
    // Labels: as many as fit side by side.
    const double slot = static_cast<double>(area.width()) / labels;
    int widest = 0;
    for (const QString &label : m_chart.labels)
        widest = std::max(widest, painter.fontMetrics().horizontalAdvance(label) + 8);
    // With a widest label of 60 pixels and slots of 25, 60 / 25 = 2.4 rounds up to 3, so labels 0,
    // 3, 6 and so on are written.
    const int step = std::max(1, static_cast<int>(std::ceil(widest / std::max(1.0, slot))));
    painter.setPen(palette::slate700);
    for (int i = 0; i < labels; i += step) {
        const QRect column(static_cast<int>(area.left() + slot * i + slot / 2 - widest / 2.0),
                           area.bottom() + 4, widest, labelBand - 4);
        painter.drawText(column, Qt::AlignCenter, m_chart.labels.at(i));
    }
}

bool ReportChartWidget::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QRect area = plotArea();
        const int labels = static_cast<int>(m_chart.labels.size());
        // The whole column of a label answers, even above its bars, and lists every series at
        // once.
        if (labels > 0 && area.contains(help->pos()) && !m_chart.series.isEmpty()) {
            const double slot = static_cast<double>(area.width()) / labels;
            // With slots of 52 pixels, x = 70 gives 62 / 52 = 1.19, so label 1; the clamp keeps
            // the result a valid index at the edges.
            const int label =
                std::clamp(static_cast<int>((help->pos().x() - area.left()) / slot), 0, labels - 1);
            QStringList lines;
            for (int s = 0; s < m_chart.series.size(); ++s)
                lines << barText(label, s);
            QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace orvalia::reports
