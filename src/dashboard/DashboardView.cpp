/*
 * Shows key figures, a bar chart of the week and a feed of recent activity, computed from the
 * collections. The constructor builds the widgets, subscribes to changes and then calls rebuild()
 * to fill them; later a change signal reaches refresh(), which picks between rebuild() and the
 * lighter rebuildWeek(). Both lead to WeeklyChart::setWeek(), which stores the bars with their
 * highest value. Painting and hovering then take their positions from the same barRect(), so a
 * tooltip matches the bar on screen.
 */
#include "DashboardView.h"

#include "domain/Clock.h"
#include "domain/Dashboard.h"
#include "domain/Formatting.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Card.h"
#include "widgets/FlowGrid.h"
#include "widgets/Style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::dashboard {

namespace {

// The two bands are cut from the fixed height, which leaves 300 - 26 - 24 = 250 pixels for the
// highest bar.
constexpr int chartHeight = 300;
constexpr int chartMinimumWidth = 520;
constexpr int valueBand = 26; // above the bars: their values
constexpr int dayBand = 24;   // under the bars: the days

QLabel *figureLabel() {
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("figureValue"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Stacks title, value and the optional widget under it; the closing stretch takes spare height, so
// the texts stay at the top when the card is taller than its content.
Card *figureCard(const QString &title, QLabel *value, QWidget *under = nullptr) {
    auto *card = new Card;
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("figureTitle"));
    card->body()->addWidget(heading);
    card->body()->addWidget(value);
    if (under)
        card->body()->addWidget(under);
    card->body()->addStretch();
    return card;
}

} // namespace

DashboardView::DashboardView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_revenue(figureLabel())
    , m_revenueCaption(new QLabel(revenueFigureCaption))
    , m_occupancy(figureLabel())
    , m_occupancyBar(new QProgressBar)
    , m_guests(figureLabel())
    , m_orders(figureLabel())
    , m_chart(new WeeklyChart)
    , m_feed(new QVBoxLayout) {
    setObjectName(QStringLiteral("dashboardView"));
    auto *heading = new QLabel(QStringLiteral("Tableau de bord"));
    heading->setObjectName(QStringLiteral("viewTitle"));

    m_occupancyBar->setObjectName(QStringLiteral("occupancyBar"));
    // Tenths of a percent: rebuild() multiplies the occupancy by 10, so 62.5 % becomes 625 of 1000
    // and the bar keeps one decimal.
    m_occupancyBar->setRange(0, 1000);
    m_occupancyBar->setTextVisible(false);
    m_occupancyBar->setFixedHeight(8);
    m_occupancyBar->setAccessibleName(QStringLiteral("Taux d'Occupation"));

    // In a narrow window the cards take two rows and the activity feed goes under the chart.
    auto *cards = new FlowGrid(16);
    // Not the ledger's receipts: the caption says what the figure counts.
    m_revenueCaption->setObjectName(QStringLiteral("mutedText"));
    m_revenueCaption->setWordWrap(true);
    m_revenue->setAccessibleDescription(revenueFigureCaption);
    cards->addWidget(figureCard(QStringLiteral("Chiffre d'Affaires"), m_revenue, m_revenueCaption));
    cards->addWidget(figureCard(QStringLiteral("Taux d'Occupation"), m_occupancy, m_occupancyBar));
    cards->addWidget(figureCard(QStringLiteral("Clients Actifs"), m_guests));
    cards->addWidget(figureCard(QStringLiteral("Commandes Resto"), m_orders));

    auto *chartCard = new Card(QStringLiteral("Aperçu Hebdomadaire"));
    // Not the sales of the figure above: the caption says what the bars count.
    auto *chartCaption = new QLabel(weeklyChartCaption);
    chartCaption->setObjectName(QStringLiteral("mutedText"));
    chartCaption->setWordWrap(true);
    chartCard->body()->addWidget(chartCaption);
    chartCard->body()->addWidget(m_chart);
    chartCard->body()->addStretch();

    auto *feedCard = new Card(QStringLiteral("Flux d'activités"));
    // m_feed is filled by rebuild(), not here; the stretch after it keeps a short feed at the top
    // of its card.
    m_feed->setSpacing(10);
    feedCard->body()->addLayout(m_feed);
    feedCard->body()->addStretch();

    auto *lower = new FlowGrid(16);
    lower->addWidget(chartCard, 2);
    lower->addWidget(feedCard, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(cards);
    layout->addWidget(lower, 1);

    // With this view as context object, both connections end when the view is destroyed.
    connect(&services.collections, &Collections::changed, this, &DashboardView::refresh);
    // The ledger's transactions may still be read after the start: the week follows when they come.
    connect(&services.collections, &Collections::loaded, this, [this](CollectionId id) {
        if (id == CollectionId::Transactions)
            rebuildWeek();
    });
    // Comes last because it writes into the labels, chart and feed layout set up above.
    rebuild();
}

// Settings count because they hold the currency used in the amounts. Transactions feed the chart
// alone, so the figures and the feed labels are left in place for them; changes to other
// collections are ignored.
void DashboardView::refresh(CollectionId id) {
    if (id == CollectionId::Rooms || id == CollectionId::Bookings || id == CollectionId::Orders ||
        id == CollectionId::Guests || id == CollectionId::Settings)
        rebuild();
    else if (id == CollectionId::Transactions)
        rebuildWeek();
}

void DashboardView::rebuildWeek() {
    const Collections &records = m_services.collections;
    const QDate today = m_services.clock.today();
    // While the transactions are loading, an empty week leaves the chart with its base line alone,
    // rather than bars of zero that would read as real figures. The loaded signal brings control
    // back here.
    if (records.isLoading(CollectionId::Transactions))
        m_chart->setWeek({}, today);
    else
        m_chart->setWeek(weeklyRevenue(records, today), today);
}

void DashboardView::rebuild() {
    const Collections &records = m_services.collections;
    const QString currency = records.currency();
    const DashboardFigures figures = dashboardFigures(records);
    m_revenue->setText(formatMoney(figures.revenue, currency));
    m_occupancy->setText(figures.occupancyText());
    // Rounded rather than cut, since a product such as 332.9999 must give 333. QProgressBar
    // ignores a value outside its range and keeps the former one.
    m_occupancyBar->setValue(static_cast<int>(std::lround(figures.occupancy * 10)));
    m_guests->setText(formatCount(figures.guests));
    m_orders->setText(formatCount(figures.orders));
    // The currency goes in before the week: setWeek() writes the amounts into the accessible
    // description with the currency held at that moment, and setCurrency() does not rebuild that
    // text.
    m_chart->setCurrency(currency);
    rebuildWeek();

    // Deleting a label also takes it out of the layout. The list is cleared straight after, so
    // that feedTexts() and the next rebuild do not meet dangling pointers.
    for (QLabel *label : std::as_const(m_feedLabels))
        delete label;
    m_feedLabels.clear();
    const QList<ActivityEntry> feed = activityFeed(records);
    if (feed.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Aucun flux récent."));
        empty->setObjectName(QStringLiteral("emptyText"));
        m_feed->addWidget(empty);
        // The placeholder is tracked like an entry, so the next rebuild removes it and feedTexts()
        // returns it.
        m_feedLabels.append(empty);
        return;
    }
    for (const ActivityEntry &entry : feed) {
        auto *title = new QLabel(entry.title);
        title->setObjectName(QStringLiteral("feedTitle"));
        auto *detail = new QLabel(entry.detail);
        detail->setObjectName(QStringLiteral("feedDetail"));
        m_feed->addWidget(title);
        m_feed->addWidget(detail);
        // Title then detail, the order that feedTexts() hands back: two entries give four texts.
        m_feedLabels << title << detail;
    }
}

QStringList DashboardView::feedTexts() const {
    QStringList texts;
    for (const QLabel *label : m_feedLabels)
        texts.append(label->text());
    return texts;
}

// The default currency serves until the first setCurrency() call.
WeeklyChart::WeeklyChart(QWidget *parent)
    : QWidget(parent)
    , m_currency(defaultCurrencyCode()) {
    setObjectName(QStringLiteral("weeklyChart"));
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Aperçu Hebdomadaire"));
    setMinimumWidth(chartMinimumWidth);
    setFixedHeight(chartHeight);
}

void WeeklyChart::setCurrency(const QString &currency) {
    m_currency = currency;
    update();
}

QSize WeeklyChart::sizeHint() const {
    return {chartMinimumWidth, chartHeight};
}

QSize WeeklyChart::minimumSizeHint() const {
    return {chartMinimumWidth, chartHeight};
}

// Spans the full width, from y = 26 to y = 275 inclusive. The value band lies above it and the day
// band below.
QRect WeeklyChart::plotArea() const {
    return QRect(0, valueBand, width(), chartHeight - valueBand - dayBand);
}

// The order matters: the week is moved into the member first, then the highest value and the texts
// are read from m_week, because the parameter no longer holds the days.
void WeeklyChart::setWeek(QList<WeeklyBar> week, const QDate &today) {
    m_week = std::move(week);
    m_highest = weeklyHighest(m_week);
    m_today = today;
    QStringList days;
    for (int i = 0; i < m_week.size(); ++i)
        days << barText(i);
    setAccessibleDescription(days.join(QStringLiteral(" ; ")));
    update();
}

QString WeeklyChart::barText(int index) const {
    if (index < 0 || index >= m_week.size())
        return {};
    const WeeklyBar &bar = m_week.at(index);
    // The three texts are passed in one arg() call, so a percent sign inside one of them is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2 : %3")
        .arg(bar.day, bar.date.toString(QStringLiteral("dd/MM")), formatMoney(bar.value, m_currency));
}

// Divides the width into equal slots and centres a bar of 56 % in its slot. At 520 pixels and
// seven days a slot is 74.29 wide and a bar 41, so bar 1 starts at 74.29 + 16.64, cut to 90. A
// share of 0.5 gives a height of 125 and a top of 275 - 125 + 1 = 151; the + 1 is there because
// QRect::bottom() is the last row inside the rectangle.
QRect WeeklyChart::barRect(int index) const {
    if (index < 0 || index >= m_week.size())
        return {};
    const QRect area = plotArea();
    const double slot = static_cast<double>(area.width()) / static_cast<double>(m_week.size());
    const int barWidth = static_cast<int>(slot * 0.56);
    const int height =
        static_cast<int>(std::lround(area.height() * weeklyBarShare(m_week.at(index).value, m_highest)));
    const int left = static_cast<int>(slot * index + (slot - barWidth) / 2.0);
    return QRect(left, area.bottom() - height + 1, barWidth, height);
}

// Tests the bars from left to right; the gaps between them and the space above a visible bar give
// -1. A share below 0.002 also rounds to a height of 0 and gets the full 250-pixel target.
int WeeklyChart::barAt(const QPoint &point) const {
    const QRect area = plotArea();
    for (int i = 0; i < m_week.size(); ++i) {
        // A day without revenue has no bar to hover: its column's plot stands for it.
        const QRect bar = barRect(i);
        const QRect target =
            bar.height() > 0 ? bar : QRect(bar.left(), area.top(), bar.width(), area.height());
        if (target.contains(point))
            return i;
    }
    return -1;
}

void WeeklyChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = plotArea();
    painter.setPen(QPen(palette::slate200, 1));
    painter.drawLine(area.bottomLeft() + QPoint(0, 1), area.bottomRight() + QPoint(0, 1));
    // Stops before the slot width is computed, which divides by the number of days.
    if (m_week.isEmpty())
        return;
    QFont small = font();
    // pixelSize() is -1 for a font set in points, hence the two ways to shrink it to 85 %. In
    // pixels the result is at least 9: 12 gives 10, and 10 gives 9 instead of 8.
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(9, small.pixelSize() * 85 / 100));
    else
        small.setPointSizeF(small.pointSizeF() * 0.85);
    const double slot = static_cast<double>(area.width()) / static_cast<double>(m_week.size());
    for (int i = 0; i < m_week.size(); ++i) {
        const QRect bar = barRect(i);
        // Set again for each day, because the texts of the day before leave their own pen behind.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_week.at(i).date == m_today ? palette::violet : palette::violetLine);
        if (bar.height() > 0)
            painter.drawRoundedRect(bar, std::min(6, bar.height() / 2), 6);
        const QRect column(static_cast<int>(slot * i), 0, static_cast<int>(slot), chartHeight);
        // Must precede the measurement below: fontMetrics() describes the painter's current font,
        // and the previous day left the larger one there.
        painter.setFont(small);
        painter.setPen(palette::slate500);
        // The amount above its bar when it fits the column; hovering always shows it.
        const QString amount = formatMoney(m_week.at(i).value, m_currency);
        // The text box starts 26 pixels above the bar and is 22 high, leaving a gap of 4. For the
        // highest bar, whose top is at 26, it begins exactly at the widget's upper edge.
        if (painter.fontMetrics().horizontalAdvance(amount) <= column.width())
            painter.drawText(QRect(column.left(), bar.top() - valueBand, column.width(), valueBand - 4),
                             Qt::AlignHCenter | Qt::AlignBottom, amount);
        painter.setFont(font());
        painter.setPen(palette::slate700);
        painter.drawText(QRect(column.left(), area.bottom() + 4, column.width(), dayBand - 4),
                         Qt::AlignCenter, m_week.at(i).day);
    }
}

bool WeeklyChart::event(QEvent *event) {
    // Tooltips are answered here because their text depends on the bar under the pointer. Off the
    // bars the old tooltip is hidden, and returning true keeps QWidget from handling the event
    // too.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int bar = barAt(help->pos());
        if (bar >= 0)
            QToolTip::showText(help->globalPos(), barText(bar), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QWidget *createDashboardView(AppServices &services, QWidget *parent) {
    return new DashboardView(services, parent);
}

} // namespace orvalia::dashboard
