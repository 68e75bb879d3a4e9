/*
 * Draws the rooms against the nights and lets stays be opened, created, moved and cancelled from
 * that chart. PlanningChart paints a PlanningGrid and turns keys and mouse gestures into signals;
 * it changes no record itself. PlanningView keeps the first day and the number of days, computes
 * the grid in reload() and hands it over with setGrid(). It handles paging and moves itself and
 * passes the other requests on. A change to the rooms, bookings, guests or settings leads back to
 * reload(), so the chart follows the stored records.
 */
#include "PlanningView.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/Room.h"
#include "domain/frontdesk/Stays.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/DialogService.h"
#include "widgets/Style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using namespace orvalia::domain;
using namespace orvalia::widgets;

namespace orvalia::frontdesk {

namespace {

// Used for the bars and for the legend, so the two cannot drift apart. Any status not tested here,
// confirmed included, comes out violet.
QColor barColour(const QString &status) {
    if (status == bookingStatus::inProgress)
        return palette::green;
    if (status == bookingStatus::paid)
        return palette::greenDark;
    if (status == bookingStatus::leftUnpaid)
        return palette::amber;
    // Cancelled and finished stays share one grey, which is why the legend needs a single "Clos"
    // entry for both.
    if (status == bookingStatus::cancelled || status == bookingStatus::finished)
        return palette::slate400;
    return palette::violet;
}

// Green is the fallback: a status that is none of the three tested is drawn like a free room.
QColor roomColour(const QString &status) {
    if (status == roomStatus::occupied)
        return palette::red;
    if (status == roomStatus::cleaning)
        return palette::amber;
    if (status == roomStatus::maintenance)
        return palette::slate500;
    return palette::green;
}

// Named explicitly so that day and month names stay French whatever the language of the computer.
QLocale french() {
    return QLocale(QLocale::French, QLocale::France);
}

// "du 15 au 28 décembre 2026", "du 24 novembre au 7 décembre 2026", "du 15 déc. 2026 au
// 14 janv. 2027": the month and the year only where they change, short enough for one line.
QString periodText(const QDate &first, const QDate &last) {
    // The year is compared first because the shorter forms print it only at the end. From 20
    // December 2026 to 10 January 2027 the months differ too, and the text would otherwise lose
    // the 2026.
    if (first.year() != last.year()) {
        return QStringLiteral("du %1 au %2")
            .arg(french().toString(first, QStringLiteral("d MMM yyyy")),
                 french().toString(last, QStringLiteral("d MMM yyyy")));
    }
    const QString from = first.month() != last.month() ? QStringLiteral("d MMMM") : QStringLiteral("d");
    return QStringLiteral("du %1 au %2")
        .arg(french().toString(first, from), french().toString(last, QStringLiteral("d MMMM yyyy")));
}

} // namespace

PlanningChart::PlanningChart(QWidget *parent)
    : QAbstractScrollArea(parent) {
    // Screen readers meet the chart as a drawing that takes the keyboard, never as filler.
    static const bool described = [] {
        // The factory is installed from a static initialiser, so once for the whole program and
        // not once per chart. Qt offers it the class names of widgets needing an accessible
        // interface; returning null leaves the others to Qt. The name is taken from the
        // meta-object because it includes the namespace.
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1StringView(PlanningChart::staticMetaObject.className()))
                return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Canvas);
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(described);
    setObjectName(QStringLiteral("planningChart"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // A plain corner where the two scroll bars meet.
    auto *corner = new QWidget;
    corner->setAutoFillBackground(true);
    corner->setStyleSheet(QStringLiteral("background: white;"));
    setCornerWidget(corner);
    setAccessibleName(QStringLiteral("Planning des chambres"));
    setAccessibleDescription(QStringLiteral("Flèches : changer de chambre ou de jour. Entrée : ouvrir la "
                                            "réservation ou en créer une. Suppr : annuler la réservation."));
}

// Replaces everything shown but keeps the cursor at the same row and column, pulled back inside if
// the new grid is smaller: row 9 in a grid of 8 rooms becomes row 7. An empty grid puts it at 0,
// 0, so code reading a cell still has to check that there are rows.
void PlanningChart::setGrid(PlanningGrid grid, const QDate &today, const QString &currency) {
    m_grid = std::move(grid);
    m_today = today;
    m_currency = currency;
    m_row = std::clamp(m_row, 0, std::max(0, static_cast<int>(m_grid.rows.size()) - 1));
    m_column = std::clamp(m_column, 0, std::max(0, m_grid.days - 1));
    // Comes after the new grid is stored, since the scroll ranges are worked out from its rows and
    // days.
    updateScrollBar();
    viewport()->update();
    announceCursor();
}

int PlanningChart::columnWidth() const {
    // The nights share the width beside the rooms; below the narrowest readable column the chart
    // scrolls sideways instead.
    const int days = std::max(1, m_grid.days);
    // The division drops the remainder, so up to days - 1 pixels can stay blank at the right. An
    // empty grid counts as one day above, which avoids dividing by zero.
    return std::max(minimumColumnWidth, (viewport()->width() - roomColumnWidth) / days);
}

// Gives a position in the viewport, already shifted by the sideways scroll. Passing the number of
// days gives the right edge of the last column, which painting relies on.
int PlanningChart::columnX(int column) const {
    return roomColumnWidth + column * columnWidth() - horizontalScrollBar()->value();
}

QRect PlanningChart::cellRect(int row, int column) const {
    return {columnX(column), headerHeight + row * rowHeight - verticalScrollBar()->value(), columnWidth(),
            rowHeight};
}

// The inverse of cellRect(). The room column and the header are ruled out first because they cover
// cells scrolled beneath them, and a click there must not reach those cells. When the result is
// false, row and column may hold positions outside the grid and must not be used.
bool PlanningChart::cellAt(const QPoint &point, int &row, int &column) const {
    if (point.x() < roomColumnWidth || point.y() < headerHeight)
        return false;
    column = (point.x() - columnX(0)) / columnWidth();
    row = (point.y() - headerHeight + verticalScrollBar()->value()) / rowHeight;
    return row >= 0 && row < m_grid.rows.size() && column >= 0 && column < m_grid.days;
}

// The ranges are what does not fit: content size less the space beside the fixed room column or
// below the header, and 0 when it all fits. Needed whenever the grid or the viewport changes, as
// both alter the column width.
void PlanningChart::updateScrollBar() {
    const int content = static_cast<int>(m_grid.rows.size()) * rowHeight;
    verticalScrollBar()->setRange(0, std::max(0, content - (viewport()->height() - headerHeight)));
    verticalScrollBar()->setPageStep(std::max(rowHeight, viewport()->height() - headerHeight));
    verticalScrollBar()->setSingleStep(rowHeight);
    const int nights = viewport()->width() - roomColumnWidth;
    horizontalScrollBar()->setRange(0, std::max(0, columnWidth() * m_grid.days - nights));
    horizontalScrollBar()->setPageStep(std::max(columnWidth(), nights));
    horizontalScrollBar()->setSingleStep(columnWidth());
}

void PlanningChart::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// Paints back to front, so the order of the blocks matters: shading, grid lines, selection, bars,
// drop outline and cursor, then the header and the room column, which cover whatever has scrolled
// under them. The mouse and keyboard handlers only change members and ask for an update; their
// effect appears here.
void PlanningChart::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = columnWidth();
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    // The grid ends at its last night or at the viewport's edge, whichever comes first, so lines
    // and bars do not run into the blank remainder.
    const int right = std::min(viewport()->width(), columnX(m_grid.days));
    painter.fillRect(viewport()->rect(), palette::white);
    const QFont base = font();
    QFont small = base;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead and
    // kept at 9 or more: 12 becomes 10, while 10 would give 8 and is raised to 9.
    if (base.pointSizeF() > 0)
        small.setPointSizeF(base.pointSizeF() * 0.85);
    else
        small.setPixelSize(std::max(9, base.pixelSize() * 85 / 100));
    QFont bold = base;
    bold.setBold(true);
    // Only rows that can be in sight are painted, including those cut by an edge. With no rooms,
    // lastRow is -1 and the row loops do not run.
    const int firstRow = top / rowHeight;
    const int lastRow = std::min(static_cast<int>(m_grid.rows.size()) - 1, (top + height) / rowHeight);
    // The nights scroll sideways under the room column, which stays.
    const QRect nightsArea(roomColumnWidth, 0, std::max(0, viewport()->width() - roomColumnWidth), height);
    painter.setClipRect(nightsArea);

    // Weekends shaded, today's column marked.
    for (int column = 0; column < m_grid.days; ++column) {
        const QDate day = m_grid.first.addDays(column);
        const QRect strip(columnX(column), headerHeight, width, height - headerHeight);
        // Today is tested before the weekend, so a Saturday that is today gets the violet of
        // today. The header below follows the same order.
        if (day == m_today)
            painter.fillRect(strip, palette::violetSoft);
        else if (day.dayOfWeek() >= 6)
            painter.fillRect(strip, palette::slate100);
    }

    // Rows: grid lines, maintenance hatched.
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = headerHeight + row * rowHeight - top;
        if (m_grid.rows.at(row).status == roomStatus::maintenance) {
            painter.fillRect(QRect(roomColumnWidth, y, right - roomColumnWidth, rowHeight),
                             QBrush(palette::slate400, Qt::BDiagPattern));
        }
        painter.setPen(palette::slate200);
        painter.drawLine(roomColumnWidth, y + rowHeight - 1, right, y + rowHeight - 1);
    }
    painter.setPen(palette::slate200);
    // Runs one step past the last night to draw the closing line on the right.
    for (int column = 0; column <= m_grid.days; ++column) {
        const int x = columnX(column);
        painter.drawLine(x, headerHeight, x, height);
    }

    // A selection across free nights being dragged.
    if (m_drag == Drag::Select) {
        const int from = std::min(m_dragColumn, m_hoverColumn);
        const int to = std::max(m_dragColumn, m_hoverColumn);
        painter.fillRect(cellRect(m_dragRow, from).united(cellRect(m_dragRow, to)).adjusted(1, 3, -1, -3),
                         QColor(palette::violetBright.red(), palette::violetBright.green(),
                                palette::violetBright.blue(), 70));
    }

    // Bars, from arrival to departure: they start and end in the middle of their day.
    painter.setFont(small);
    for (int index = 0; index < m_grid.bars.size(); ++index) {
        const PlanningGrid::Bar &bar = m_grid.bars.at(index);
        if (bar.row < firstRow || bar.row > lastRow)
            continue;
        QRect rect = cellRect(bar.row, bar.firstColumn).united(cellRect(bar.row, bar.lastColumn));
        // Half a column is added at both ends, so the bar runs from the middle of the arrival day
        // to the middle of the departure day. With columns 40 wide, a stay in columns 2 to 4 goes
        // from 100 to 220, three nights, and leaves half of column 5 for the next arrival. An end
        // lying outside the period shown stays flush with its column's edge.
        rect.adjust(bar.startsBefore ? 0 : width / 2, 5, bar.endsAfter ? 0 : width / 2, -5);
        // A stay whose last night is the last column would reach half a column past the grid, so
        // it is cut there.
        rect.setRight(std::min(rect.right(), right));
        // While it is being moved, the bar stays in its place, faded, and the dashed outline
        // further down shows the destination.
        const bool dragged = m_drag == Drag::Move && m_dragBar == index;
        QColor fill = barColour(bar.status);
        if (dragged)
            fill.setAlpha(110);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, 6, 6);
        painter.setPen(palette::white);
        const QString nights = QStringLiteral(" · %1 nuit%2")
                                   .arg(bar.nights)
                                   .arg(bar.nights > 1 ? QStringLiteral("s") : QString());
        const QString full = bar.guestName + nights;
        // The name stays readable while the bar's start is scrolled out of sight.
        QRect text = rect.adjusted(6, 0, -4, 0);
        text.setLeft(std::max(text.left(), roomColumnWidth + 6));
        // The number of nights is given up first; the name is shortened only if it does not fit on
        // its own.
        const QString label =
            painter.fontMetrics().horizontalAdvance(full) <= text.width()
                ? full
                : painter.fontMetrics().elidedText(bar.guestName, Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
    }
    // Where a dragged bar would go.
    if (m_drag == Drag::Move && m_dragBar >= 0) {
        const PlanningGrid::Bar &bar = m_grid.bars.at(m_dragBar);
        // The outline moves by the distance dragged, not to the pointer, so it does not matter
        // where the bar was grabbed. A bar in columns 2 to 4 grabbed at 3 and held over 5 is
        // outlined from 4 to 6.
        const int shift = m_hoverColumn - m_dragColumn;
        QRect target = cellRect(m_hoverRow, bar.firstColumn + shift)
                           .united(cellRect(m_hoverRow, bar.lastColumn + shift));
        target.adjust(width / 2, 5, width / 2, -5);
        painter.setPen(QPen(palette::violetDeep, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(target, 6, 6);
    }

    // The keyboard cursor.
    if (hasFocus() && !m_grid.rows.isEmpty() && m_grid.days > 0) {
        painter.setPen(QPen(palette::violetDeep, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cellRect(m_row, m_column).adjusted(1, 1, -1, -1));
    }

    // Header: day name, date and rooms free that night; drawn after the rows so they scroll under it.
    painter.fillRect(QRect(roomColumnWidth, 0, nightsArea.width(), headerHeight), palette::slate50);
    painter.setFont(small);
    // The long texts when they fit the column, the numbers alone otherwise.
    const bool dayNames = painter.fontMetrics().horizontalAdvance(QStringLiteral("mer. 30")) + 4 <= width;
    // Each form is measured once with a wide sample text, so all columns use the same one and the
    // header does not mix long and short names.
    const bool dayLetters = painter.fontMetrics().horizontalAdvance(QStringLiteral("me 30")) + 4 <= width;
    const bool freeWords = painter.fontMetrics().horizontalAdvance(QStringLiteral("10 libres")) + 4 <= width;
    for (int column = 0; column < m_grid.days; ++column) {
        const QDate day = m_grid.first.addDays(column);
        const QRect cell(columnX(column), 0, width, headerHeight);
        if (day == m_today)
            painter.fillRect(cell, palette::violet);
        else if (day.dayOfWeek() >= 6)
            painter.fillRect(cell, palette::slate100);
        painter.setPen(day == m_today ? palette::white : palette::slate700);
        painter.setFont(small);
        // A night without an entry in the list counts as having no free room, and is shown in red
        // unless it is today.
        const int free = column < m_grid.freeRooms.size() ? m_grid.freeRooms.at(column) : 0;
        // "mer. 16", "me 16" or "16".
        const QString name = dayNames     ? french().toString(day, QStringLiteral("ddd d"))
                             : dayLetters ? french().toString(day, QStringLiteral("ddd")).left(2) +
                                                QStringLiteral(" ") + QString::number(day.day())
                                          : QString::number(day.day());
        painter.drawText(cell.adjusted(0, 3, 0, -headerHeight / 2), Qt::AlignCenter, name);
        painter.setPen(day == m_today ? palette::white : (free == 0 ? palette::red : palette::green));
        painter.drawText(
            cell.adjusted(0, headerHeight / 2, 0, -3), Qt::AlignCenter,
            freeWords ? QStringLiteral("%1 libre%2").arg(free).arg(free > 1 ? QStringLiteral("s") : QString())
                      : QString::number(free));
    }
    painter.setClipping(false);

    // The room column: number, type and status badge.
    painter.setClipRect(QRect(0, headerHeight, roomColumnWidth, height - headerHeight));
    for (int row = firstRow; row <= lastRow; ++row) {
        const PlanningGrid::Row &room = m_grid.rows.at(row);
        const int y = headerHeight + row * rowHeight - top;
        painter.setPen(palette::slate900);
        painter.setFont(bold);
        painter.drawText(QRect(10, y, 64, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("CH ") + room.number);
        painter.setFont(small);
        painter.setPen(palette::slate500);
        painter.drawText(QRect(72, y, 58, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(room.type, Qt::ElideRight, 58));
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomColour(room.status));
        painter.drawEllipse(QPoint(roomColumnWidth - 12, y + rowHeight / 2), 5, 5);
        painter.setPen(palette::slate200);
        painter.drawLine(0, y + rowHeight - 1, roomColumnWidth, y + rowHeight - 1);
    }
    painter.setClipping(false);
    // The top left corner is painted last because it belongs to both fixed bands, and neither the
    // header nor the room names may show through it.
    painter.fillRect(QRect(0, 0, roomColumnWidth, headerHeight), palette::slate50);
    painter.setPen(palette::slate700);
    painter.setFont(bold);
    painter.drawText(QRect(10, 0, roomColumnWidth - 10, headerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Chambres"));
    painter.setPen(palette::slate200);
    painter.drawLine(0, headerHeight - 1, right, headerHeight - 1);
    painter.drawLine(roomColumnWidth, 0, roomColumnWidth, height);
}

// Clamps the position, so callers can pass the row above the first or below the last and the
// cursor just stays at the edge. Scrolling comes before the repaint, which then shows the cell in
// its final place.
void PlanningChart::setCursorCell(int row, int column) {
    if (m_grid.rows.isEmpty() || m_grid.days == 0)
        return;
    m_row = std::clamp(row, 0, static_cast<int>(m_grid.rows.size()) - 1);
    m_column = std::clamp(column, 0, m_grid.days - 1);
    ensureCursorVisible();
    viewport()->update();
    announceCursor();
}

// Scrolls by the least amount that brings the whole cell into view, and not at all if it is there
// already. With rows 40 high and 200 visible from the top, row 7 ends at 320, so the bar moves to
// 120. The header and room column are left out of the visible size because they hide what is under
// them.
void PlanningChart::ensureCursorVisible() {
    const int y = m_row * rowHeight;
    const int visible = viewport()->height() - headerHeight;
    QScrollBar *bar = verticalScrollBar();
    if (y < bar->value())
        bar->setValue(y);
    else if (y + rowHeight > bar->value() + visible)
        bar->setValue(y + rowHeight - visible);
    const int x = m_column * columnWidth();
    const int wide = viewport()->width() - roomColumnWidth;
    QScrollBar *across = horizontalScrollBar();
    if (x < across->value())
        across->setValue(x);
    else if (x + columnWidth() > across->value() + wide)
        across->setValue(x + columnWidth() - wide);
}

// Called for every new grid, cursor move and arrival of the focus. If there is no text for the
// cell, the name already set is kept.
void PlanningChart::announceCursor() {
    const QString text = cursorText();
    if (text.isEmpty())
        return;
    // Changing the name tells screen readers once: no event of our own besides.
    setAccessibleName(text);
}

void PlanningChart::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    announceCursor();
    // The cursor is drawn only while the chart has the focus, so gaining it needs a repaint.
    viewport()->update();
}

void PlanningChart::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
        // Paging happens inside the emit, because the view answers directly with a new grid, and
        // the cursor is placed afterwards. From 10 May in column 0 the period goes back to 3 May,
        // and column 6 is then 9 May, the day before. The column is still 0 when it is read again,
        // as setGrid() leaves it alone.
        if (m_column == 0)
            Q_EMIT pageRequested(-7);
        setCursorCell(m_row, m_column == 0 ? 6 : m_column - 1);
        return;
    case Qt::Key_Right:
        // The same on the right. With 14 days from 1 May, the cursor in column 13 is on 14 May;
        // the period then starts on 8 May, and 13 - 6 gives column 7, which is 15 May.
        if (m_column == m_grid.days - 1) {
            Q_EMIT pageRequested(7);
            setCursorCell(m_row, m_column - 6);
            return;
        }
        setCursorCell(m_row, m_column + 1);
        return;
    case Qt::Key_Up:
        setCursorCell(m_row - 1, m_column);
        return;
    case Qt::Key_Down:
        setCursorCell(m_row + 1, m_column);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // An index into the bars, negative when the night is free. Enter on a free night asks for
        // a stay of one night, leaving the next day; the row test covers a grid without rooms.
        const int bar = m_grid.barAt(m_row, m_column);
        if (bar >= 0)
            Q_EMIT editRequested(m_grid.bars.at(bar).bookingId);
        else if (m_row < m_grid.rows.size())
            Q_EMIT newBookingRequested(m_grid.rows.at(m_row).roomId, m_grid.first.addDays(m_column),
                                       m_grid.first.addDays(m_column + 1));
        return;
    }
    case Qt::Key_Delete: {
        // Only a request goes out, and the chart keeps the bar until a new grid arrives without
        // it.
        const int bar = m_grid.barAt(m_row, m_column);
        if (bar >= 0)
            Q_EMIT cancelRequested(m_grid.bars.at(bar).bookingId);
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PlanningChart::mousePressEvent(QMouseEvent *event) {
    int row = 0;
    int column = 0;
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), row, column))
        return;
    setFocus(Qt::MouseFocusReason);
    // May scroll the chart, which does not disturb the drag: row and column are grid positions,
    // worked out from the pointer before the scroll.
    setCursorCell(row, column);
    m_dragRow = m_hoverRow = row;
    m_dragColumn = m_hoverColumn = column;
    m_dragBar = m_grid.barAt(row, column);
    const bool movable = m_dragBar >= 0 && m_grid.bars.at(m_dragBar).holds;
    // A free night starts a selection, and a bar marked as holding its room starts a move. Any
    // other bar starts nothing, though pressing on it still moves the cursor.
    m_drag = m_dragBar < 0 ? Drag::Select : (movable ? Drag::Move : Drag::None);
    viewport()->update();
}

void PlanningChart::mouseMoveEvent(QMouseEvent *event) {
    if (m_drag == Drag::None)
        return;
    int row = 0;
    int column = 0;
    // Outside the grid the last position reached is kept, so a drag that strays over the header
    // still ends on a real cell.
    if (!cellAt(event->position().toPoint(), row, column))
        return;
    if (m_drag == Drag::Select) {
        // The selection stays on its room and stops at the first night already taken.
        const int step = column >= m_dragColumn ? 1 : -1;
        // Walks night by night from the start of the drag towards the pointer. Starting at column
        // 3 with column 6 taken and the pointer on 8, it goes to 4, then 5, and stops there, so
        // the selection cannot jump over a stay.
        int reach = m_dragColumn;
        while (reach != column && m_grid.barAt(m_dragRow, reach + step) < 0)
            reach += step;
        m_hoverColumn = reach;
    } else {
        // A move may hover over any room and night, taken or not; whether it is possible is
        // decided in PlanningView::moveAsked().
        m_hoverRow = row;
        m_hoverColumn = column;
    }
    viewport()->update();
}

void PlanningChart::mouseReleaseEvent(QMouseEvent *event) {
    // The mode is copied and cleared before any signal goes out. A move opens questions that wait
    // for the user, and the chart must not still be dragging behind them. Releasing another button
    // ends the drag without a request.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    viewport()->update();
    if (event->button() != Qt::LeftButton)
        return;
    if (drag == Drag::Select) {
        // Sorted, so dragging leftwards gives the same stay. Departure is the day after the last
        // night: columns 3 to 5 ask for arrival on day 3 and departure on day 6, three nights.
        const int from = std::min(m_dragColumn, m_hoverColumn);
        const int to = std::max(m_dragColumn, m_hoverColumn);
        // A plain click only moves the cursor; a drag across nights asks for a booking.
        if (from != to)
            Q_EMIT newBookingRequested(m_grid.rows.at(m_dragRow).roomId, m_grid.first.addDays(from),
                                       m_grid.first.addDays(to + 1));
    } else if (drag == Drag::Move && m_dragBar >= 0) {
        const int shift = m_hoverColumn - m_dragColumn;
        // Back where it started, as with a plain click on a bar, there is nothing to ask.
        if (shift == 0 && m_hoverRow == m_dragRow)
            return;
        const PlanningGrid::Bar &bar = m_grid.bars.at(m_dragBar);
        // Both dates are shifted from the booking's own and not read off the columns, so the
        // length is kept even when part of the stay lies outside the period shown. Moved by 2, a
        // stay from 3 to 7 May becomes 5 to 9 May.
        const QDate arrival = QDate::fromString(bar.startDate, Qt::ISODate).addDays(shift);
        const QDate departure = QDate::fromString(bar.endDate, Qt::ISODate).addDays(shift);
        Q_EMIT moveRequested(bar.bookingId, m_grid.rows.at(m_hoverRow).roomId, arrival, departure);
    }
}

void PlanningChart::mouseDoubleClickEvent(QMouseEvent *event) {
    int row = 0;
    int column = 0;
    if (!cellAt(event->position().toPoint(), row, column))
        return;
    // Qt sends this event in place of the second press, and a release still follows. With no drag
    // running, that release does nothing. A double click on a free night has no effect.
    m_drag = Drag::None;
    const int bar = m_grid.barAt(row, column);
    if (bar >= 0)
        Q_EMIT editRequested(m_grid.bars.at(bar).bookingId);
}

// Tooltips are made here because the bars are painted and have no widget of their own. Returning
// true marks the event as handled; over a free night or outside the grid, a tooltip still showing
// is hidden.
bool PlanningChart::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = 0;
        int column = 0;
        const int bar = cellAt(help->pos(), row, column) ? m_grid.barAt(row, column) : -1;
        if (bar < 0) {
            QToolTip::hideText();
            return true;
        }
        const PlanningGrid::Bar &shown = m_grid.bars.at(bar);
        QToolTip::showText(
            help->globalPos(),
            QStringLiteral("%1\n%2 — %3 (%4 nuit%5)\n%6 • %7\nTotal : %8\nPaiement : %9")
                .arg(shown.guestName, formatDate(shown.startDate), formatDate(shown.endDate))
                .arg(shown.nights)
                .arg(shown.nights > 1 ? QStringLiteral("s") : QString())
                .arg(QString(QStringLiteral("Chambre ") + m_grid.rows.at(row).number), shown.status,
                     formatMoney(shown.totalPrice, m_currency),
                     shown.paymentMode.isEmpty() ? QStringLiteral("Non défini") : shown.paymentMode),
            viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Builds the navigation row, the legend and the chart, then connects them and ends with
// goToToday(), which loads the first grid. That call comes last because it uses the date box, the
// period label and the chart.
PlanningView::PlanningView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_chart(new PlanningChart)
    , m_todayButton(new QPushButton(QStringLiteral("Aujourd’hui")))
    , m_previous(new QPushButton(QStringLiteral("◀")))
    , m_next(new QPushButton(QStringLiteral("▶")))
    , m_month(new QPushButton(QStringLiteral("Mois")))
    , m_date(new QDateEdit)
    , m_showClosed(new QCheckBox(QStringLiteral("Afficher les séjours clos")))
    , m_range(new QLabel) {
    setObjectName(QStringLiteral("planningView"));
    // The chart's own buttons: small, outlined, the month view marked while it is on.
    setStyleSheet(QStringLiteral("QPushButton#planningButton { border: 1px solid #cbd5e1; border-radius: 8px;"
                                 " padding: 5px 12px; background: %1; color: %2; font-weight: 700; }"
                                 "QPushButton#planningButton:hover { background: %3; }"
                                 "QPushButton#planningButton:checked { background: %4; border-color: %4;"
                                 " color: %1; }"
                                 "QPushButton#planningButton:focus { border: 2px solid %5; }"
                                 "#planningRange { color: %2; font-weight: 700; }")
                      .arg(palette::white.name(), palette::slate700.name(), palette::slate50.name(),
                           palette::violet.name(), palette::slate900.name()));
    m_previous->setAccessibleName(QStringLiteral("Semaine précédente"));
    m_previous->setToolTip(QStringLiteral("Semaine précédente"));
    m_next->setAccessibleName(QStringLiteral("Semaine suivante"));
    m_next->setToolTip(QStringLiteral("Semaine suivante"));
    m_todayButton->setToolTip(QStringLiteral("Revenir à aujourd’hui"));
    // Checkable, so that its toggled signal can switch the period length and the style sheet can
    // mark it while it is on.
    m_month->setCheckable(true);
    m_month->setAccessibleName(QStringLiteral("Afficher un mois"));
    m_month->setToolTip(QStringLiteral("Afficher 31 jours"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setMinimumWidth(132);
    m_date->setAccessibleName(QStringLiteral("Aller au"));
    auto *dateLabel = new QLabel(QStringLiteral("Aller au"));
    dateLabel->setBuddy(m_date);
    m_range->setObjectName(QStringLiteral("planningRange"));
    m_range->setAccessibleDescription(QStringLiteral("Période affichée"));
    // On a narrow window the period goes on two lines rather than widening the view.
    m_range->setWordWrap(true);

    // Navigation first, the choice of stays at the end of the row.
    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    for (QPushButton *button : {m_todayButton, m_previous, m_next, m_month}) {
        button->setCursor(Qt::PointingHandCursor);
        // The four buttons share one object name on purpose: the style sheet above selects them by
        // it.
        button->setObjectName(QStringLiteral("planningButton"));
        bar->addWidget(button);
    }
    bar->addSpacing(12);
    bar->addWidget(dateLabel);
    bar->addWidget(m_date);
    bar->addStretch();
    bar->addWidget(m_showClosed);

    // The period shown, then what the colours mean.
    auto *legend = new QHBoxLayout;
    legend->setSpacing(14);
    legend->addWidget(m_range, 1);
    // Returns the label because the entry for closed stays is adjusted afterwards: it gets a
    // tooltip and is hidden until such stays are displayed.
    const auto addEntry = [legend](const QString &mark, const QColor &colour, const QString &text) {
        auto *entry = new QLabel(QStringLiteral("<span style=\"color:%1; font-size:15px;\">%2</span> %3")
                                     .arg(colour.name(), mark, text));
        entry->setObjectName(QStringLiteral("legendItem"));
        legend->addWidget(entry);
        return entry;
    };
    // "Départ non réglé": a guest gone without settling, the stay still on the bill.
    for (const QString &status : {bookingStatus::confirmed, bookingStatus::inProgress, bookingStatus::paid,
                                  bookingStatus::leftUnpaid})
        addEntry(QStringLiteral("■"), barColour(status), status);
    QLabel *closed =
        addEntry(QStringLiteral("■"), barColour(bookingStatus::finished), QStringLiteral("Clos"));
    closed->setToolTip(QStringLiteral("%1 ou %2").arg(bookingStatus::finished, bookingStatus::cancelled));
    closed->setVisible(false);
    addEntry(QStringLiteral("▨"), palette::slate500, roomStatus::maintenance);
    connect(m_showClosed, &QCheckBox::toggled, closed, &QLabel::setVisible);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(bar);
    layout->addLayout(legend);
    layout->addWidget(m_chart, 1);

    connect(m_todayButton, &QPushButton::clicked, this, &PlanningView::goToToday);
    connect(m_previous, &QPushButton::clicked, this, [this] { page(-7); });
    connect(m_next, &QPushButton::clicked, this, [this] { page(7); });
    // The length changes while the first day stays, so switching to the month extends the period
    // to the right.
    connect(m_month, &QPushButton::toggled, this, [this](bool month) { showDays(m_first, month ? 31 : 14); });
    // The test on the first day avoids computing the grid again for a date already shown.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        if (day.isValid() && day != m_first)
            showDays(day, m_days);
    });
    connect(m_showClosed, &QCheckBox::toggled, this, &PlanningView::reload);
    connect(m_chart, &PlanningChart::pageRequested, this, &PlanningView::page);
    connect(m_chart, &PlanningChart::newBookingRequested, this, &PlanningView::newBookingRequested);
    connect(m_chart, &PlanningChart::editRequested, this, &PlanningView::editRequested);
    connect(m_chart, &PlanningChart::cancelRequested, this, &PlanningView::cancelRequested);
    connect(m_chart, &PlanningChart::moveRequested, this, &PlanningView::moveAsked);
    // Guests and settings matter as well as rooms and bookings, since the chart shows guest names
    // and amounts in the configured currency.
    connect(&services.collections, &store::Collections::changed, this, [this](CollectionId id) {
        if (id == CollectionId::Rooms || id == CollectionId::Bookings || id == CollectionId::Guests ||
            id == CollectionId::Settings)
            reload();
    });
    goToToday();
}

void PlanningView::goToToday() {
    // From yesterday: the guests leaving this morning are still on the chart.
    const QDate today = m_services.clock.today();
    showDays(today.addDays(-1), m_days);
    // The period starts yesterday, so column 1 is today. The cursor keeps its room.
    m_chart->setCursorCell(m_chart->cursorRow(), 1);
}

void PlanningView::page(int days) {
    // The length is kept, so in the month view too the period slides by the days asked for, not by
    // a whole month.
    showDays(m_first.addDays(days), m_days);
}

// Every change of period passes through here, which keeps the two members, the date box, the label
// and the grid in step.
void PlanningView::showDays(const QDate &first, int days) {
    m_first = first;
    m_days = days;
    {
        // The box is updated without its signal, which stands for a day picked by the user.
        const QSignalBlocker blocker(m_date);
        m_date->setDate(first);
    }
    // The first day counts, so 14 days from 1 May end on 14 May.
    m_range->setText(periodText(first, first.addDays(days - 1)));
    reload();
}

void PlanningView::reload() {
    // Today is read from the clock on each reload, so the marked column is right again at the
    // first reload after midnight.
    m_chart->setGrid(planningGrid(m_services.collections, m_first, m_days, m_showClosed->isChecked()),
                     m_services.clock.today(), m_services.collections.currency());
}

// Carries out a move dropped on the chart, in a fixed order: a trial, the warning for a paid stay,
// the confirmation, the question about the price and finally the write. Giving up at either of the
// first two questions leaves the booking as it was. Nothing has to be undone on screen, because
// the chart only drew an outline.
void PlanningView::moveAsked(const QString &bookingId, const QString &roomId, const QDate &arrival,
                             const QDate &departure) {
    const store::Collections &records = m_services.collections;
    const QString start = dayText(arrival);
    const QString end = dayText(departure);
    // Refused moves are told before anything is asked.
    const Decision tried =
        moveBooking(records, bookingId, roomId, start, end, m_services.clock, m_services.ids);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    // Neither refused nor accepted means there is nothing to do, so it ends without a message.
    if (!tried.isAccepted())
        return;
    // A paid stay gets its own warning ahead of the usual confirmation, so moving one takes two
    // agreements.
    if (bookingStatusOf(records, bookingId) == bookingStatus::paid &&
        !m_services.dialogs.askConfirm(bookingMessages::paidEditWarning, bookingMessages::paidEditConfirm))
        return;
    if (!m_services.dialogs.askConfirm(moveQuestion(records, bookingId, roomId, start, end),
                                       stayMessages::moveConfirm))
        return;
    // A move that changes the total says so, and may keep the total sold (a free upgrade).
    const PriceQuestion price = movePriceQuestion(records, bookingId, roomId, start, end);
    // An empty text means there is no price to ask about, and the flag stays false. Otherwise it
    // is true when the price question is not confirmed; unlike the earlier questions, that answer
    // does not stop the move.
    const bool keepTotal =
        !price.text.isEmpty() && !m_services.dialogs.askConfirm(price.text, price.confirm, price.keep);
    // The lists are read again: the questions waited for the user.
    const Decision decision = m_services.collections.decideAndApply([&] {
        // The move is decided again with the same arguments plus the choice about the total. The
        // trial above was made before the questions, so the room may have been taken since; that
        // refusal is shown below.
        return moveBooking(records, bookingId, roomId, start, end, m_services.clock, m_services.ids,
                           keepTotal);
    });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

} // namespace orvalia::frontdesk
