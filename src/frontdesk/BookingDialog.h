#pragma once

#include "domain/RecordList.h"

#include "widgets/Editor.h"

#include "domain/frontdesk/Booking.h"

#include <QDate>
#include <QJsonArray>

class QComboBox;
class QLabel;
class QStandardItemModel;

namespace orvalia::widgets {
class Button;
class ChoiceWithOther;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

class GuestChoiceModel;

// The content of the booking form window: the client, the dates, the room with its availability
// on those dates, the estimated amount and the payment mode.
class BookingDialog : public widgets::Editor {
    Q_OBJECT

public:
    // `editingId` is the booking being edited, or empty for a new one, which cannot start before
    // today. `calendar` answers which rooms are held on the chosen dates; `guestIndex` finds the
    // edited booking's guest without reading the whole register.
    BookingDialog(const domain::RecordList &rooms, const domain::RecordList &guests,
                  std::shared_ptr<const domain::GuestNames> guestIndex, domain::RoomCalendar calendar,
                  const QString &currency, const QDate &today, const QString &editingId,
                  QWidget *parent = nullptr);

    void setForm(const domain::BookingForm &form);
    domain::BookingForm form() const;
    // True when "Autre" is chosen for the payment mode and nothing is typed.
    bool paymentModeMissing() const;
    // Why a typed date is not accepted, in French, naming the field; empty when both are.
    QString dateProblem() const;
    void showMissingFields() override;

    QComboBox *guestChoice() const { return m_guest; }
    widgets::DateField *arrivalField() const { return m_arrival; }
    widgets::DateField *departureField() const { return m_departure; }
    QComboBox *roomChoice() const { return m_room; }
    widgets::ChoiceWithOther *paymentChoice() const { return m_payment; }
    QLabel *availabilityLabel() const { return m_availability; }
    QLabel *estimateLabel() const { return m_estimateAmount; }
    widgets::Button *saveButton() const { return m_save; }

private:
    void datesChanged();
    void refreshRooms();
    void refreshSummary();

    domain::RecordList m_rooms;
    QString m_currency;
    QDate m_today;
    QString m_editingId;
    QString m_editingRoomId;
    domain::RoomCalendar m_calendar;

    GuestChoiceModel *m_guestModel = nullptr;
    QComboBox *m_guest;
    widgets::DateField *m_arrival;
    widgets::DateField *m_departure;
    QComboBox *m_room;
    QStandardItemModel *m_roomItems;
    QLabel *m_availability;
    QWidget *m_estimate;
    QLabel *m_estimateAmount;
    QLabel *m_estimateDetail;
    widgets::ChoiceWithOther *m_payment;
    widgets::Button *m_save;
};

} // namespace orvalia::frontdesk
