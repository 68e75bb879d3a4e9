#pragma once

#include "domain/reports/Reports.h"

#include <QList>
#include <QWidget>

#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QTabBar;
class QTableView;
class QThread;
class QTimer;
class QVBoxLayout;

namespace orvalia::widgets {
struct AppServices;
class Button;
class DateField;
class FlowGrid;
} // namespace orvalia::widgets

namespace orvalia::reports {

class ReportChartWidget;
class ReportTableModel;

// "Rapports": a period (day, week, month, quarter, year, or from one day to another; this month
// when the view opens), one report at a time chosen in the tabs, its key figures each beside the
// previous period's, its chart and its tables, and its exports to CSV, XLSX and PDF. A report is
// computed on a worker thread over a snapshot of the records, the view saying so meanwhile; a
// change of the records computes it again.
class ReportsView final : public QWidget {
    Q_OBJECT

public:
    explicit ReportsView(widgets::AppServices &services, QWidget *parent = nullptr);
    ~ReportsView() override;

    // The report shown (empty until the first one is computed).
    const domain::Report &report() const { return m_report; }
    domain::ReportKind reportKind() const;
    domain::ReportPeriod period() const;
    bool isComputing() const { return m_computing; }

    QComboBox *periodChoice() const { return m_periodChoice; }
    widgets::DateField *dayField() const { return m_day; }
    widgets::DateField *toField() const { return m_to; }
    widgets::Button *previousButton() const { return m_previous; }
    widgets::Button *nextButton() const { return m_next; }
    QTabBar *reportTabs() const { return m_tabs; }
    QLabel *periodLabel() const { return m_periodLabel; }
    QLabel *statusLabel() const { return m_status; }
    QProgressBar *busyBar() const { return m_busy; }
    widgets::Button *csvButton() const { return m_csv; }
    widgets::Button *xlsxButton() const { return m_xlsx; }
    widgets::Button *pdfButton() const { return m_pdf; }
    ReportChartWidget *chart() const { return m_chart; }
    // The figures' cards and the tables, as shown.
    QList<QLabel *> figureValues() const { return m_figureValues; }
    QList<QLabel *> figureComparisons() const { return m_figureComparisons; }
    QList<QTableView *> tableViews() const { return m_tableViews; }

Q_SIGNALS:
    // A computed report is shown.
    void reportShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void periodKindChosen();
    void step(int direction);
    // A report is asked for: computed once the events of the moment are handled.
    void schedule();
    void compute();
    void showReport(domain::Report report);
    void exportCsv();
    void exportXlsx();
    void exportPdf();
    QString currency() const;

    widgets::AppServices &m_services;
    QComboBox *m_periodChoice;
    widgets::DateField *m_day;
    QLabel *m_toLabel;
    widgets::DateField *m_to;
    widgets::Button *m_previous;
    widgets::Button *m_next;
    QLabel *m_periodLabel;
    QTabBar *m_tabs;
    QLabel *m_status;
    QProgressBar *m_busy;
    widgets::Button *m_csv;
    widgets::Button *m_xlsx;
    widgets::Button *m_pdf;
    widgets::FlowGrid *m_figures;
    ReportChartWidget *m_chart;
    QVBoxLayout *m_tablesLayout;
    QTimer *m_recompute;
    QList<QLabel *> m_figureValues;
    QList<QLabel *> m_figureComparisons;
    QList<QWidget *> m_tableCards;
    QList<QTableView *> m_tableViews;
    domain::Report m_report;
    bool m_computing = true; // until the first report is shown
    bool m_stale = true;     // a report is to be computed when the view is shown
    int m_generation = 0;
    // The workers still running, each with the flag that tells it to stop early.
    struct Worker {
        QThread *thread;
        std::shared_ptr<std::atomic_bool> cancel;
    };
    QList<Worker> m_workers;
};

QWidget *createReportsView(widgets::AppServices &services, QWidget *parent);

} // namespace orvalia::reports
