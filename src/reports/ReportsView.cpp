/*
 * Lets the user choose a period and a report, computes it off the interface thread and shows
 * figures, a chart and tables that can be exported. Changes of the choice or of the collections go
 * to schedule, which merges those arriving together into one compute through a zero timer. compute
 * takes a snapshot, starts a thread and numbers the run; when the thread ends, showReport rebuilds
 * the page only if that number is still the latest. A hidden view only marks itself stale and
 * catches up in showEvent.
 */
#include "ReportsView.h"

#include "RecordsSnapshot.h"
#include "ReportChartWidget.h"
#include "ReportTableModel.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/ledger/Ledger.h"
#include "domain/reports/ReportExport.h"
#include "domain/restaurant/MovementList.h"
#include "domain/restaurant/Orders.h"
#include "exports/XlsxExport.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FlowGrid.h"
#include "widgets/FormFields.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace orvalia::domain;
using namespace orvalia::widgets;
using namespace orvalia::store;

namespace orvalia::reports {

namespace {

struct PeriodChoice {
    QString label;
    ReportPeriod::Kind kind;
};
// The index in the combo box is the index in this list: period() and the constructor both rely on
// the order.
const QList<PeriodChoice> &periodChoices() {
    static const QList<PeriodChoice> choices = {
        {QStringLiteral("Jour"), ReportPeriod::Kind::Day},
        {QStringLiteral("Semaine"), ReportPeriod::Kind::Week},
        {QStringLiteral("Mois"), ReportPeriod::Kind::Month},
        {QStringLiteral("Trimestre"), ReportPeriod::Kind::Quarter},
        {QStringLiteral("Année"), ReportPeriod::Kind::Year},
        {QStringLiteral("Du … au …"), ReportPeriod::Kind::Custom},
    };
    return choices;
}

QLabel *fieldLabel(const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

// "Période précédente : 240.000 Ar (−22,9 %)".
QString comparisonText(const ReportFigure &figure, const QString &currency) {
    QString text = QStringLiteral("Période précédente : ") + figure.previous.display(currency);
    // Without a change to tell, the previous value stands alone.
    if (figure.hasChange()) {
        // Rounded before the sign is tested, so 0.04 reads "0,0" without a plus and 3.26 reads
        // "+3,3".
        const double change = std::round(figure.change() * 10) / 10;
        text += QStringLiteral(" (") + (change > 0 ? QStringLiteral("+") : QString()) +
                QString::number(change, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
                QStringLiteral(" %)");
    }
    return text;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short write
// leaves an existing file as it was.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// The widgets are filled first and connected last, so that setting the dates, the tabs and the
// first period starts no computation. Those made without a parent get one when their layout is
// installed on a widget.
ReportsView::ReportsView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_periodChoice(new QComboBox)
    , m_day(new DateField)
    , m_toLabel(nullptr)
    , m_to(new DateField)
    , m_previous(new Button(QStringLiteral("‹"), Button::Kind::Outline, Button::Size::Small))
    , m_next(new Button(QStringLiteral("›"), Button::Kind::Outline, Button::Size::Small))
    , m_periodLabel(new QLabel)
    , m_tabs(new QTabBar)
    , m_status(new QLabel)
    , m_busy(new QProgressBar)
    , m_csv(new Button(QStringLiteral("Exporter CSV"), Button::Kind::Secondary))
    , m_xlsx(new Button(QStringLiteral("Exporter XLSX"), Button::Kind::Secondary))
    , m_pdf(new Button(QStringLiteral("Exporter PDF"), Button::Kind::Primary))
    , m_figures(new FlowGrid(16))
    , m_chart(new ReportChartWidget)
    , m_tablesLayout(new QVBoxLayout)
    , m_recompute(new QTimer(this)) {
    setObjectName(QStringLiteral("reportsView"));
    auto *heading = new QLabel(QStringLiteral("Rapports"));
    heading->setObjectName(QStringLiteral("viewTitle"));

    for (const PeriodChoice &choice : periodChoices())
        m_periodChoice->addItem(choice.label);
    // Index 2 of periodChoices(), the month.
    m_periodChoice->setCurrentIndex(2);
    const QDate today = services.clock.today();
    m_day->setDate(today);
    m_to->setDate(today);
    m_previous->setAccessibleName(QStringLiteral("Période précédente"));
    m_previous->setToolTip(QStringLiteral("Période précédente"));
    m_next->setAccessibleName(QStringLiteral("Période suivante"));
    m_next->setToolTip(QStringLiteral("Période suivante"));
    m_periodLabel->setObjectName(QStringLiteral("mutedText"));
    m_periodLabel->setWordWrap(true);

    auto *periodRow = new QHBoxLayout;
    periodRow->setSpacing(8);
    periodRow->addWidget(fieldLabel(QStringLiteral("Période"), m_periodChoice));
    periodRow->addWidget(m_periodChoice);
    periodRow->addWidget(m_previous);
    auto *dayLabel = fieldLabel(QStringLiteral("Du"), m_day);
    periodRow->addWidget(dayLabel);
    periodRow->addWidget(m_day);
    // Must exist before periodKindChosen() runs at the end, since that shows or hides it.
    m_toLabel = fieldLabel(QStringLiteral("au"), m_to);
    periodRow->addWidget(m_toLabel);
    periodRow->addWidget(m_to);
    periodRow->addWidget(m_next);
    periodRow->addStretch();
    // The exports beside the title, so that the period's row fits a narrow window.
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(heading);
    headingRow->addStretch();
    headingRow->addWidget(m_csv);
    headingRow->addWidget(m_xlsx);
    headingRow->addWidget(m_pdf);
    // Wide enough for a whole date and the calendar's button.
    for (DateField *field : {m_day, m_to})
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 48);
    // The day field says "Du" only for a chosen span; otherwise it is the day the period holds.
    dayLabel->setText(QStringLiteral("Le"));

    // Tabs follow the order of allReportKinds, because reportKind() uses the tab's index to read
    // that array.
    for (const ReportKind kind : allReportKinds)
        m_tabs->addTab(reportTitle(kind));
    m_tabs->setAccessibleName(QStringLiteral("Rapport"));
    m_tabs->setExpanding(false);
    m_status->setObjectName(QStringLiteral("mutedText"));
    m_busy->setObjectName(QStringLiteral("loadingBar"));
    // An empty range makes the bar run without end, as the progress of the worker is not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(6);
    m_busy->setAccessibleName(QStringLiteral("Calcul du rapport"));

    auto *chartCard = new Card(QStringLiteral("Graphique"));
    chartCard->body()->addWidget(m_chart);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    // This grid is only a placeholder: showReport swaps it for a new one and finds this layout
    // through its parent widget.
    contentLayout->addWidget(m_figures);
    contentLayout->addWidget(chartCard);
    m_tablesLayout->setSpacing(16);
    // Empty until the first report; showReport adds one card per table here.
    contentLayout->addLayout(m_tablesLayout);
    contentLayout->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(headingRow);
    layout->addLayout(periodRow);
    layout->addWidget(m_periodLabel);
    layout->addWidget(m_tabs);
    layout->addWidget(m_status);
    layout->addWidget(m_busy);
    layout->addWidget(scroll, 1);

    // Single shot with no delay: it fires once the pending events are handled, and a new start()
    // replaces the one waiting, so several signals in a row give one computation.
    m_recompute->setSingleShot(true);
    m_recompute->setInterval(0);
    connect(m_recompute, &QTimer::timeout, this, &ReportsView::compute);
    connect(m_periodChoice, &QComboBox::currentIndexChanged, this, [this, dayLabel] {
        // Only a custom span uses both dates, so the first field reads "Du" then and "Le"
        // otherwise.
        const bool span =
            periodChoices().at(m_periodChoice->currentIndex()).kind == ReportPeriod::Kind::Custom;
        dayLabel->setText(span ? QStringLiteral("Du") : QStringLiteral("Le"));
        periodKindChosen();
    });
    connect(m_day, &DateField::dateTextChanged, this, &ReportsView::schedule);
    connect(m_to, &DateField::dateTextChanged, this, &ReportsView::schedule);
    connect(m_tabs, &QTabBar::currentChanged, this, &ReportsView::schedule);
    connect(m_previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_csv, &QPushButton::clicked, this, &ReportsView::exportCsv);
    connect(m_xlsx, &QPushButton::clicked, this, &ReportsView::exportXlsx);
    connect(m_pdf, &QPushButton::clicked, this, &ReportsView::exportPdf);
    // Changes in the stored records count like a change of choice, so the report shown follows the
    // data.
    connect(&services.collections, &Collections::changed, this, &ReportsView::schedule);
    connect(&services.collections, &Collections::loaded, this, &ReportsView::schedule);
    // Hides the second date for the month chosen above. The view is not visible yet, so schedule()
    // only marks it stale and the first show computes the report.
    periodKindChosen();
}

ReportsView::~ReportsView() {
    // A worker reads only its own snapshot; it is told to stop and waited for.
    for (const Worker &worker : std::as_const(m_workers)) {
        // The cancel flag comes before wait(), which blocks the interface thread until the run
        // returns. The finished handler cannot run meanwhile, so the list stays unchanged during
        // the loop and the thread is deleted here instead.
        worker.cancel->store(true);
        worker.thread->wait();
        delete worker.thread;
    }
}

// The index is held within 0 to 4, so a tab bar with no current tab (-1) gives the first report.
ReportKind ReportsView::reportKind() const {
    return allReportKinds[std::clamp(m_tabs->currentIndex(), 0, 4)];
}

// Unreadable dates never stop a report: an invalid day falls back to today, and an invalid end
// date falls back to the day, which gives a span starting and ending on the same date.
ReportPeriod ReportsView::period() const {
    const ReportPeriod::Kind kind = periodChoices().at(m_periodChoice->currentIndex()).kind;
    const QDate day = m_day->date().isValid() ? m_day->date() : m_services.clock.today();
    if (kind == ReportPeriod::Kind::Custom)
        return ReportPeriod::between(day, m_to->date().isValid() ? m_to->date() : day);
    return ReportPeriod::containing(kind, day);
}

QString ReportsView::currency() const {
    return m_services.collections.currency();
}

// Shows the end date only for a custom span. In the other kinds it keeps its value, although
// period() does not read it.
void ReportsView::periodKindChosen() {
    const bool span = periodChoices().at(m_periodChoice->currentIndex()).kind == ReportPeriod::Kind::Custom;
    m_toLabel->setVisible(span);
    m_to->setVisible(span);
    schedule();
}

// Moves by whole periods, as ReportPeriod defines them, rather than by days. Both fields are set
// even when the second is hidden, so switching to a custom span afterwards starts from the bounds
// of the period last reached.
void ReportsView::step(int direction) {
    const ReportPeriod current = period();
    const ReportPeriod next = direction < 0 ? current.previous() : current.next();
    // Without the blockers each setDate could call schedule() while only one of the two dates is
    // new; the single call at the end replaces them.
    const QSignalBlocker blockDay(m_day);
    const QSignalBlocker blockTo(m_to);
    m_day->setDate(next.first);
    m_to->setDate(next.last);
    schedule();
}

// The common entry for whatever makes the report outdated. It changes what the user sees at once
// and leaves the work to the timer, so it is cheap to call many times in a row.
void ReportsView::schedule() {
    // A view out of sight computes its report when it is shown again.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // The export methods test this flag too, as they can be called without going through the
    // buttons.
    m_computing = true;
    m_status->setText(QStringLiteral("Calcul du rapport…"));
    m_status->setVisible(true);
    m_busy->setVisible(true);
    // The report shown no longer answers the choice: it is not exported.
    m_csv->setEnabled(false);
    m_xlsx->setEnabled(false);
    m_pdf->setEnabled(false);
    m_recompute->start();
}

void ReportsView::showEvent(QShowEvent *event) {
    // Qt has already marked the widget visible at this point, so the schedule() below passes its
    // own test.
    QWidget::showEvent(event);
    if (m_stale) {
        // Cleared first, because schedule() sets it again if the view is still out of sight.
        m_stale = false;
        schedule();
    }
}

// Starts one run of the report. Everything that reads the widgets, the clock or the live
// collections happens here on the interface thread; the worker receives only copies and its own
// cancel flag.
void ReportsView::compute() {
    const ReportPeriod chosen = period();
    const ReportKind kind = reportKind();
    // A period still running is counted up to today and compared with as many days before.
    const QDate today = m_services.clock.today();
    const ReportSpan span = reportSpan(chosen, today);
    const QString before = span.previous.label();
    // A label that begins with "du " needs a noun before it: "du 1 au 7" becomes "comparée à la
    // période du 1 au 7", while other labels directly follow "comparée à".
    m_periodLabel->setText(
        reportTitle(kind) + QStringLiteral(" — ") + spanLabel(chosen, span.until) +
        QStringLiteral(", comparée à ") +
        (before.startsWith(QLatin1StringView("du ")) ? QStringLiteral("la période ") : QString()) + before);
    // Earlier runs are asked to stop but not waited for, so the interface stays responsive; they
    // leave the list when their thread finishes.
    for (const Worker &worker : std::as_const(m_workers))
        worker.cancel->store(true);
    // Tells this run from older ones. If run 4 ends after run 5 has started, 4 no longer equals
    // m_generation and its result is dropped.
    const int generation = ++m_generation;
    // Set again although schedule() did it: a run that ends between the two still has the latest
    // number, and showReport then clears the flag and enables the buttons.
    m_computing = true;
    m_status->setText(QStringLiteral("Calcul du rapport…"));
    m_status->setVisible(true);
    m_busy->setVisible(true);
    m_csv->setEnabled(false);
    m_xlsx->setEnabled(false);
    m_pdf->setEnabled(false);

    // The values kept beside the long lists are brought in line with the last changes here (they
    // follow them one record at a time), so that the worker finds them made.
    prepareLedger(m_services.collections);
    // Called for the values they leave in the collections, not for what they return.
    orderDigest(m_services.collections);
    movementList(m_services.collections);
    // Taken after the three calls above, since its constructor copies the derived values as they
    // stand. The thread's function shares ownership, so the snapshot lasts as long as the run.
    auto snapshot = std::make_shared<const RecordsSnapshot>(m_services.collections);
    auto cancel = std::make_shared<std::atomic_bool>(false);
    auto result = std::make_shared<Report>();
    // The worker writes the result and the interface thread reads it only after finished, so no
    // lock is needed. today is passed in so that the report and the label above count to the same
    // day.
    QThread *thread = QThread::create([snapshot, cancel, result, kind, chosen, today] {
        *result = computeReport(*snapshot, kind, chosen, cancel.get(), today);
    });
    m_workers.append({thread, cancel});
    // With this view as context, the handler runs on the interface thread, and not at all once the
    // view is destroyed. It is connected before start(), so that even a very short run is noticed.
    connect(thread, &QThread::finished, this, [this, thread, generation, result] {
        // Done for outdated runs too: each thread leaves the list and is deleted, whether or not
        // its report is shown.
        m_workers.removeIf([thread](const Worker &worker) { return worker.thread == thread; });
        thread->deleteLater();
        if (generation == m_generation)
            showReport(std::move(*result));
    });
    thread->start(QThread::LowPriority);
}

// Replaces the whole page with the new report. The old cards are deleted later by the event loop,
// so the lists that point into them are cleared here first.
void ReportsView::showReport(Report report) {
    m_report = std::move(report);
    m_computing = false;
    m_status->setVisible(false);
    m_busy->setVisible(false);
    m_csv->setEnabled(true);
    m_xlsx->setEnabled(true);
    m_pdf->setEnabled(true);
    const QString money = currency();

    // The figures: one card each, the previous period's under the value.
    m_figureValues.clear();
    m_figureComparisons.clear();
    auto *grid = new FlowGrid(16);
    for (const ReportFigure &figure : m_report.figures) {
        auto *card = new Card;
        auto *title = new QLabel(figure.label);
        title->setObjectName(QStringLiteral("figureTitle"));
        title->setWordWrap(true);
        auto *value = new QLabel(figure.current.display(money));
        value->setObjectName(QStringLiteral("figureValue"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *before = new QLabel(comparisonText(figure, money));
        before->setObjectName(QStringLiteral("mutedText"));
        before->setWordWrap(true);
        card->body()->addWidget(title);
        card->body()->addWidget(value);
        card->body()->addWidget(before);
        card->body()->addStretch();
        grid->addWidget(card);
        m_figureValues << value;
        m_figureComparisons << before;
    }
    // The old grid is replaced whole, so that its columns follow the number of figures.
    auto *layout = static_cast<QVBoxLayout *>(m_figures->parentWidget()->layout());
    layout->replaceWidget(m_figures, grid);
    m_figures->deleteLater();
    // The next report reaches the layout through this pointer, so it must name the grid now on the
    // page.
    m_figures = grid;

    m_chart->setChart(m_report.chart, money);

    // Each card takes its view with it, and the view its model, which is its child.
    for (QWidget *card : std::as_const(m_tableCards))
        card->deleteLater();
    m_tableCards.clear();
    m_tableViews.clear();
    for (const ReportTable &table : m_report.tables) {
        auto *card = new Card(table.title());
        auto *view = new QTableView;
        view->setObjectName(QStringLiteral("reportTable"));
        view->setAccessibleName(table.title());
        // Owned by the view, since a view does not take ownership of the model it is given.
        auto *model = new ReportTableModel(view);
        model->setTable(table, money);
        view->setModel(model);
        view->verticalHeader()->hide();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAlternatingRowColors(true);
        view->horizontalHeader()->setStretchLastSection(false);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Column 0 must exist before it can be given its own mode. It takes the spare width, while
        // the others fit their contents.
        if (model->columnCount() > 0)
            view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        view->verticalHeader()->setDefaultSectionSize(32);
        // The whole table shows in the page's scroll, up to about twenty rows.
        const int rows = std::min(model->rowCount(), 20);
        // The 32 is the row height set above. A table of 7 rows asks for 7 × 32 + 4 = 228 pixels
        // under its header, one of 50 stops at 20 rows with 644, and an empty one keeps the room
        // of one row.
        view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() + 32 * std::max(rows, 1) + 4);
        // The view is still added under this text, so the column headers stay visible.
        if (model->rowCount() == 0) {
            auto *empty = new QLabel(QStringLiteral("Aucune donnée sur la période."));
            empty->setObjectName(QStringLiteral("emptyText"));
            card->body()->addWidget(empty);
        }
        card->body()->addWidget(view);
        m_tablesLayout->addWidget(card);
        m_tableCards << card;
        m_tableViews << view;
    }
    // Sent last, so that a receiver finds the new labels, chart and tables in place.
    Q_EMIT reportShown();
}

// Exports m_report, the report on screen, without computing it again. An empty path ends the
// export without a message.
void ReportsView::exportCsv() {
    if (m_computing)
        return;
    const QString path = m_services.files.saveFileName(reportFileName(m_report, QStringLiteral("csv")),
                                                       QStringLiteral("Fichier CSV"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    if (!writeFile(path, csvOfReport(m_report))) {
        m_services.dialogs.showAlert(QStringLiteral("Impossible d’écrire le fichier à cet endroit :\n") +
                                     path);
        return;
    }
    m_services.dialogs.showAlert(QStringLiteral("Fichier CSV enregistré avec succès :\n") + path);
}

void ReportsView::exportXlsx() {
    if (m_computing)
        return;
    const QString path =
        m_services.files.saveFileName(reportFileName(m_report, QStringLiteral("xlsx")),
                                      QStringLiteral("Classeur Excel"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exports::writeReportXlsx(path, m_report, &error)) {
        m_services.dialogs.showAlert(QStringLiteral("Impossible d’écrire le fichier à cet endroit :\n") +
                                     path);
        return;
    }
    m_services.dialogs.showAlert(QStringLiteral("Classeur enregistré avec succès :\n") + path);
}

void ReportsView::exportPdf() {
    // savePdf can be unset, and the export then does nothing.
    if (m_computing || !m_services.savePdf)
        return;
    // The report goes over as document lines, with the settings, the currency and the time read at
    // this moment rather than when it was computed.
    m_services.savePdf(
        reportFileName(m_report, QStringLiteral("pdf")),
        reportDocumentLines(m_report, m_services.collections.settings(), currency(), m_services.clock.now()),
        QStringLiteral("a4"));
}

// Callers get a plain QWidget, so they do not depend on the class; a parent, when given, owns the
// view.
QWidget *createReportsView(AppServices &services, QWidget *parent) {
    return new ReportsView(services, parent);
}

} // namespace orvalia::reports
