#pragma once

#include "domain/frontdesk/BookingCalendar.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// The room chart itself: rooms as rows, nights as columns, stays as bars. A cursor moves over the
// cells with the arrows; a drag across free nights (or Enter on a free cell) asks for a new
// booking, a double-click (or Enter) on a bar opens it, a bar dragged elsewhere asks for a move.
class PlanningChart : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PlanningChart(QWidget *parent = nullptr);

    void setGrid(domain::PlanningGrid grid, const QDate &today, const QString &currency);
    const domain::PlanningGrid &grid() const { return m_grid; }

    void setCursorCell(int row, int column);
    int cursorRow() const { return m_row; }
    int cursorColumn() const { return m_column; }
    // What a screen reader says for the cell under the cursor.
    QString cursorText() const { return m_grid.cellText(m_row, m_column); }

    static constexpr int headerHeight = 46;
    static constexpr int rowHeight = 34;
    static constexpr int roomColumnWidth = 150;
    // The narrowest a night's column gets before the chart scrolls sideways.
    static constexpr int minimumColumnWidth = 24;
    int columnWidth() const;
    // Where a night's column starts in the viewport, the chart scrolled sideways.
    int columnX(int column) const;
    // The cell at a point of the viewport; false outside the nights.
    bool cellAt(const QPoint &point, int &row, int &column) const;
    QRect cellRect(int row, int column) const;

Q_SIGNALS:
    void newBookingRequested(const QString &roomId, const QDate &arrival, const QDate &departure);
    void editRequested(const QString &bookingId);
    void cancelRequested(const QString &bookingId);
    void moveRequested(const QString &bookingId, const QString &roomId, const QDate &arrival,
                       const QDate &departure);
    // The cursor went past the first or last night shown: the view pages by this many days.
    void pageRequested(int days);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateScrollBar();
    void announceCursor();
    void ensureCursorVisible();

    domain::PlanningGrid m_grid;
    QDate m_today;
    QString m_currency;
    int m_row = 0;
    int m_column = 0;
    // A drag: across free nights of one room, or a bar carried elsewhere.
    enum class Drag { None, Select, Move } m_drag = Drag::None;
    int m_dragRow = 0;
    int m_dragColumn = 0;
    int m_hoverRow = 0;
    int m_hoverColumn = 0;
    int m_dragBar = -1;
};

// "Planning": the room chart with its day navigation (today, previous and next week, a month, a
// date to jump to), the choice to show closed stays, and what its gestures start.
class PlanningView : public QWidget {
    Q_OBJECT

public:
    explicit PlanningView(widgets::AppServices &services, QWidget *parent = nullptr);

    PlanningChart *chart() const { return m_chart; }
    QDate firstDay() const { return m_first; }
    int dayCount() const { return m_days; }
    void showDays(const QDate &first, int days);
    void goToToday();
    void page(int days);
    void reload();

    QPushButton *todayButton() const { return m_todayButton; }
    QPushButton *monthButton() const { return m_month; }
    QCheckBox *showClosed() const { return m_showClosed; }
    QDateEdit *dateField() const { return m_date; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QLabel *rangeLabel() const { return m_range; }

    // Asks for the move (a paid stay first warns as an edit does), then applies it or tells why not.
    void moveAsked(const QString &bookingId, const QString &roomId, const QDate &arrival,
                   const QDate &departure);

Q_SIGNALS:
    void newBookingRequested(const QString &roomId, const QDate &arrival, const QDate &departure);
    void editRequested(const QString &bookingId);
    // Delete on a bar: "Annuler la réservation".
    void cancelRequested(const QString &bookingId);

private:
    widgets::AppServices &m_services;
    PlanningChart *m_chart;
    QPushButton *m_todayButton;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_month;
    QDateEdit *m_date;
    QCheckBox *m_showClosed;
    QLabel *m_range;
    QDate m_first;
    int m_days = 14;
};

} // namespace orvalia::frontdesk
