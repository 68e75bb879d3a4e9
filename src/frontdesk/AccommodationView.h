#pragma once

#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/Room.h"
#include "store/Collections.h"
#include "widgets/Editor.h"
#include "widgets/RecordTable.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;

namespace orvalia::widgets {
struct AppServices;
class Button;
class ListFilterBar;
class RowActionsDelegate;
} // namespace orvalia::widgets

namespace orvalia::exports {
enum class ListFormat;
} // namespace orvalia::exports

namespace orvalia::frontdesk {

class BookingActionsDelegate;
class BookingDialog;
class PlanningView;
class TodayView;
class BookingTableModel;
class RoomDialog;
class RoomGrid;

// "Hébergement": the room grid ("Vue des Chambres") and the booking list ("Réservations"), with
// the room and booking forms.
class AccommodationView : public QWidget {
    Q_OBJECT

public:
    AccommodationView(widgets::AppServices &services, QWidget *parent = nullptr);

    void showPlanningTab();
    void showTodayTab();
    void showRoomsTab();
    void showBookingsTab();
    bool isRoomsTabShown() const;

    // The actions of the view, as the buttons run them.
    void openNewRoom();
    void openRoom(const QString &roomId);
    void deleteRoomAsked(const QString &roomId);
    void setRoomStatusChosen(const QString &roomId, const QString &status);
    void openNewBooking();
    // A new booking with the room and dates chosen on the chart.
    void openNewBooking(const domain::BookingForm &chosen);
    void cancelBookingAsked(const QString &bookingId);
    void openBooking(const QString &bookingId);
    void deleteBookingAsked(const QString &bookingId);
    // Saves the bookings the filter keeps as a CSV file or an Excel workbook, where the user
    // chooses, and says where it went (or that it could not be written).
    void exportBookings(exports::ListFormat format);

    RoomGrid *roomGrid() const { return m_grid; }
    PlanningView *planning() const { return m_planning; }
    TodayView *today() const { return m_today; }
    QTableView *bookingTable() const { return m_bookings->view(); }
    BookingTableModel *bookingModel() const { return m_model; }
    // The bookings list's search and period.
    widgets::ListFilterBar *bookingFilter() const { return m_bookingFilter; }
    widgets::Button *exportCsvButton() const { return m_exportCsv; }
    widgets::Button *exportXlsxButton() const { return m_exportXlsx; }
    BookingActionsDelegate *bookingActions() const { return m_bookingActions; }
    widgets::Button *addButton() const { return m_add; }
    widgets::FormWindow *openForm() const { return m_editors.window(); }
    RoomDialog *roomDialog() const;
    BookingDialog *bookingDialog() const;

private:
    void refresh(domain::CollectionId id);
    void refreshRooms();
    // Shows the bookings the filter keeps, with their count.
    void filterBookings();
    void runRoomEditor(const QString &title, const domain::RoomForm &form, const QString &editingId);
    void runBookingEditor(const QString &title, const std::optional<domain::Booking> &editing,
                          const domain::BookingForm &form = {});

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    QPushButton *m_planningTab;
    QPushButton *m_todayTab;
    QPushButton *m_roomsTab;
    QPushButton *m_bookingsTab;
    widgets::Button *m_add;
    QStackedWidget *m_pages;
    QScrollArea *m_roomScroll;
    RoomGrid *m_grid;
    QLabel *m_legend;
    widgets::RecordTable *m_bookings;
    widgets::ListFilterBar *m_bookingFilter;
    widgets::Button *m_exportCsv = nullptr;
    widgets::Button *m_exportXlsx = nullptr;
    BookingActionsDelegate *m_bookingActions; // owned by the view
    BookingTableModel *m_model;
    PlanningView *m_planning;
    TodayView *m_today;
};

} // namespace orvalia::frontdesk
