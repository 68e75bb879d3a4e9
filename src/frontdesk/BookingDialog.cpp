/*
 * Builds and drives the form for a new or edited room booking: guest, dates, room, payment mode
 * and estimated total. An empty m_editingId means a new booking, which changes the captions, the
 * earliest dates and one of the messages. When a date changes, the room list is rebuilt against
 * the calendar first and the summary second, because the summary reads the rebuilt rows. In both
 * the guest and the room list, row 0 is a prompt that stands for no choice. The dialog stores no
 * booking itself: setForm fills it, a click on the button emits submitted, and form(),
 * dateProblem() and paymentModeMissing() report what was entered.
 */
#include "BookingDialog.h"

#include "widgets/Style.h"

#include "domain/Formatting.h"
#include "domain/frontdesk/Guest.h"
#include "domain/frontdesk/Room.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"
#include "widgets/SearchableChoice.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

// The client choice: "Sélectionner un client" then every guest with what tells namesakes apart
// (telephone, identity number), in register order. A model over the stored list, so a register
// of tens of thousands of guests opens at once; the search texts are read at the first search.
class GuestChoiceModel : public QAbstractListModel {
public:
    // When an index is given, it must have been built from this same list, because rowOf turns its
    // positions straight into rows.
    GuestChoiceModel(const RecordList &guests, std::shared_ptr<const GuestNames> index, QObject *parent)
        : QAbstractListModel(parent)
        , m_guests(guests)
        , m_index(std::move(index)) {}

    int rowCount(const QModelIndex &parent = {}) const override {
        // One row more than there are guests, for the prompt: 3 guests give 4 rows, and the guest
        // at position 2 is on row 3. List models have no children, hence 0 under a valid parent.
        return parent.isValid() ? 0 : static_cast<int>(m_guests.size()) + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return {};
        if (index.row() == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QStringLiteral("Sélectionner un client");
            // The prompt has no id and no search text, and returning here keeps row - 1 from going
            // negative below.
            return {};
        }
        if (role == choiceSearchTextRole) {
            // The texts are built for the whole list at once, on the first request for any of
            // them. The guest list does not change after construction, so the sizes then match and
            // later requests read the cache.
            if (m_searchTexts.size() != m_guests.size()) {
                m_searchTexts.clear();
                m_searchTexts.reserve(m_guests.size());
                for (const QJsonValue &guest : m_guests)
                    m_searchTexts.append(guestChoiceSearchText(guest.toObject()));
            }
            return m_searchTexts.at(index.row() - 1);
        }
        const QJsonObject guest = m_guests.at(index.row() - 1).toObject();
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return guestChoiceLabel(guest);
        if (role == Qt::UserRole)
            return textField(guest, QLatin1StringView("id"));
        return {};
    }
    // Turns a guest id into a combo row. An empty or unknown id gives 0, the prompt, so a booking
    // whose guest is not in the list opens with no guest chosen.
    int rowOf(const QString &id) const {
        if (id.isEmpty())
            return 0;
        if (m_index) {
            const auto found = m_index->rowById.constFind(id);
            // The index holds positions counted from 0, so position 4 becomes row 5.
            return found == m_index->rowById.cend() ? 0 : static_cast<int>(*found) + 1;
        }
        // Without an index the list is scanned, at a cost that grows with the register.
        for (qsizetype i = 0; i < m_guests.size(); ++i) {
            if (textField(m_guests.at(i).toObject(), QLatin1StringView("id")) == id)
                return static_cast<int>(i) + 1;
        }
        return 0;
    }

private:
    RecordList m_guests;
    std::shared_ptr<const GuestNames> m_index;
    // Mutable because data() is const and fills it on demand; entry i belongs to guest i, which is
    // row i + 1.
    mutable QStringList m_searchTexts;
};

namespace {

// Style sheet rules that select on a property are not evaluated again when the property changes,
// so the widget is unpolished and polished to take its new look.
void setTone(QWidget *widget, const QString &tone) {
    widget->setProperty("tone", tone);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// The guest field starts as null and is created in the body, since it needs its model first. The
// signals are connected last, after the first refresh, so filling the form here does not run the
// handlers.
BookingDialog::BookingDialog(const RecordList &rooms, const RecordList &guests,
                             std::shared_ptr<const GuestNames> guestIndex, RoomCalendar calendar,
                             const QString &currency, const QDate &today, const QString &editingId,
                             QWidget *parent)
    : Editor(parent)
    , m_rooms(rooms)
    , m_currency(currency)
    , m_today(today)
    , m_editingId(editingId)
    , m_calendar(std::move(calendar))
    , m_guest(nullptr)
    , m_arrival(new DateField)
    , m_departure(new DateField)
    , m_room(new QComboBox)
    , m_roomItems(new QStandardItemModel(this))
    , m_availability(new QLabel)
    , m_estimate(new QWidget)
    , m_estimateAmount(new QLabel)
    , m_estimateDetail(new QLabel)
    , m_payment(new ChoiceWithOther(standardPaymentModes(), QStringLiteral("Préciser le mode")))
    , m_save(new Button(!editingId.isEmpty() ? QStringLiteral("Enregistrer les modifications")
                                             : QStringLiteral("Confirmer la réservation"),
                        Button::Kind::Primary, Button::Size::Large)) {
    setObjectName(QStringLiteral("bookingDialog"));

    auto *heading = new QLabel(!editingId.isEmpty() ? QStringLiteral("Modifier la réservation d’hébergement")
                                                    : QStringLiteral("Nouvelle réservation d'hébergement"));
    heading->setObjectName(QStringLiteral("formHeading"));
    auto *note = new QLabel(
        QStringLiteral("Une chambre déjà réservée sur les dates choisies est automatiquement rendue\n"
                       "indisponible pour éviter les doubles réservations."));
    note->setObjectName(QStringLiteral("formNote"));

    m_guestModel = new GuestChoiceModel(guests, std::move(guestIndex), this);
    // Typed into, it offers the guests holding every word typed; sized on a few characters rather
    // than on every guest.
    m_guest = new SearchableChoice(m_guestModel);

    m_room->setModel(m_roomItems);
    // The width comes from the 30 characters set below, not from the longest label, so the field
    // does not change size when the room list is rebuilt for other dates.
    m_room->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_room->setMinimumContentsLength(30);
    m_availability->setObjectName(QStringLiteral("availability"));

    m_estimate->setObjectName(QStringLiteral("estimate"));
    // Makes Qt paint this plain container's background from the style sheet.
    m_estimate->setAttribute(Qt::WA_StyledBackground);
    auto *estimateCaption = new QLabel(QStringLiteral("Montant Total Estimé"));
    estimateCaption->setObjectName(QStringLiteral("estimateLabel"));
    m_estimateAmount->setObjectName(QStringLiteral("estimateAmount"));
    m_estimateDetail->setObjectName(QStringLiteral("estimateDetail"));
    auto *estimateLayout = new QHBoxLayout(m_estimate);
    estimateLayout->setContentsMargins(16, 12, 16, 12);
    auto *estimateText = new QVBoxLayout;
    estimateText->setSpacing(2);
    estimateText->addWidget(estimateCaption);
    estimateText->addWidget(m_estimateDetail);
    estimateLayout->addLayout(estimateText, 1);
    estimateLayout->addWidget(m_estimateAmount, 0, Qt::AlignVCenter);

    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(16);
    dates->addWidget(labelledField(QStringLiteral("Date d'occupation"), m_arrival), 0, 0);
    dates->addWidget(labelledField(QStringLiteral("Date de départ"), m_departure), 0, 1);
    dates->setColumnStretch(0, 1);
    dates->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addWidget(labelledField(QStringLiteral("Client référencé"), m_guest));
    layout->addLayout(dates);
    layout->addWidget(labelledField(QStringLiteral("Chambre disponible pour cette période"), m_room));
    layout->addWidget(m_availability);
    layout->addWidget(m_estimate);
    layout->addWidget(labelledField(QStringLiteral("Mode de paiement"), m_payment));
    layout->addSpacing(4);
    layout->addWidget(m_save);

    // A new booking cannot start before today; an edited one keeps whatever dates it had.
    if (m_editingId.isEmpty()) {
        m_arrival->setEarliest(today);
        m_departure->setEarliest(today);
    }
    // With no dates yet this lists the rooms without conflicts, and the summary hides the
    // availability and the estimate and disables the button.
    refreshRooms();
    refreshSummary();

    connect(m_arrival, &DateField::dateTextChanged, this, [this] {
        // The departure's lower limit follows the arrival. When the arrival is cleared, a new
        // booking goes back to today, while an edited one keeps its last limit, as it may lie
        // wholly in the past.
        if (m_editingId.isEmpty() || !m_arrival->isEmpty())
            m_departure->setEarliest(m_arrival->isEmpty() ? m_today : m_arrival->date());
        setMissing(m_arrival, false);
        datesChanged();
    });
    connect(m_departure, &DateField::dateTextChanged, this, [this] {
        setMissing(m_departure, false);
        datesChanged();
    });
    connect(m_room, &QComboBox::currentIndexChanged, this, [this] {
        setMissing(m_room, false);
        refreshSummary();
    });
    // The guest affects neither the rooms nor the price, so only the missing mark is cleared.
    connect(m_guest, &QComboBox::currentIndexChanged, this, [this] { setMissing(m_guest, false); });
    connect(m_payment, &ChoiceWithOther::valueChanged, this,
            [this] { setMissing(m_payment->otherEdit(), false); });
    connect(m_save, &QPushButton::clicked, this, &Editor::submitted);
}

void BookingDialog::datesChanged() {
    refreshRooms();
    refreshSummary();
}

// Rebuilds the room rows for the current dates and keeps the chosen room if it is still possible.
// Signals of the combo are blocked throughout, so its change handler does not run and the caller
// must call refreshSummary() afterwards.
void BookingDialog::refreshRooms() {
    // Read before the rows are cleared, because clearing them loses the selection.
    const QString chosen =
        m_room->currentIndex() > 0 ? m_room->currentData(Qt::UserRole).toString() : QString();
    const QString arrival = m_arrival->dateText();
    const QString departure = m_departure->dateText();
    // Without both dates in order no room can conflict: the bookings need not be read yet.
    static const RoomCalendar noBookings;
    // The dates are compared as text, which follows the calendar for year-first ISO dates:
    // "2025-03-09" sorts before "2025-03-10". Equal dates do not count as a period.
    const bool datesSet = !arrival.isEmpty() && !departure.isEmpty() && departure > arrival;
    const QList<RoomChoice> choices = roomChoices(m_rooms, datesSet ? m_calendar : noBookings, arrival,
                                                  departure, m_editingId, m_editingRoomId);

    const QSignalBlocker blocker(m_room);
    m_roomItems->clear();
    auto *placeholder = new QStandardItem(QStringLiteral("Sélectionner une chambre"));
    m_roomItems->appendRow(placeholder);
    int keep = 0;
    for (const RoomChoice &choice : choices) {
        auto *item = new QStandardItem(choice.label);
        item->setData(choice.roomId, Qt::UserRole);
        // Availability is kept beside the id so that refreshSummary() can count free rooms without
        // asking the calendar again.
        item->setData(choice.available, Qt::UserRole + 1);
        item->setEnabled(choice.selectable);
        if (!choice.selectable)
            item->setForeground(palette::slate400);
        m_roomItems->appendRow(item);
        // A chosen room that now conflicts with the dates is unchosen, the edited booking's own
        // room included.
        if (choice.roomId == chosen && choice.selectable && !choice.conflict)
            keep = m_roomItems->rowCount() - 1;
    }
    // Still 0 when the former room was dropped, which puts the prompt back and leads
    // refreshSummary() to disable the button.
    m_room->setCurrentIndex(keep);
}

// Derives the availability line, the button state and the estimate from the rows and dates as they
// stand; it changes no selection, so it can be called repeatedly.
void BookingDialog::refreshSummary() {
    const QString arrival = m_arrival->dateText();
    const QString departure = m_departure->dateText();
    const bool bothDates = !arrival.isEmpty() && !departure.isEmpty();
    if (bothDates) {
        int available = 0;
        // Starts at 1 to leave out the prompt, which carries no availability.
        for (int row = 1; row < m_roomItems->rowCount(); ++row)
            available += m_roomItems->item(row)->data(Qt::UserRole + 1).toBool() ? 1 : 0;
        m_availability->setText((available > 0 ? QStringLiteral("✓  ") : QStringLiteral("⚠  ")) +
                                availableRoomsText(available));
        setTone(m_availability, available > 0 ? QStringLiteral("ok") : QStringLiteral("none"));
    }
    m_availability->setVisible(bothDates);

    const int row = m_room->currentIndex();
    const bool roomChosen = row > 0;
    // A room is the only condition for enabling the button; missing guests, dates or payment modes
    // are shown by showMissingFields().
    m_save->setEnabled(roomChosen);
    if (bothDates && roomChosen) {
        const qsizetype index = indexOfRecord(m_rooms, m_room->currentData(Qt::UserRole).toString());
        // A room id absent from the list gives a default Room instead of reading the list at -1.
        const Room room = index >= 0 ? Room::fromJson(m_rooms.at(index).toObject()) : Room();
        const int nights = computeNights(arrival, departure);
        // For 3 nights at 50 the amount is 150 and the detail reads "3 nuits × " and the price; a
        // single night takes no "s".
        m_estimateAmount->setText(formatMoney(room.price * nights, m_currency));
        m_estimateDetail->setText(QStringLiteral("%1 nuit%2 × %3")
                                      .arg(nights)
                                      .arg(nights > 1 ? QStringLiteral("s") : QString())
                                      .arg(formatMoney(room.price, m_currency)));
    }
    m_estimate->setVisible(bothDates && roomChosen);
}

// The order matters: the edited booking's own room is recorded before any room list is built, and
// the dates are set before the room is looked up, since they decide which rows are enabled.
void BookingDialog::setForm(const BookingForm &form) {
    if (!m_editingId.isEmpty())
        m_editingRoomId = form.roomId;
    m_guest->setCurrentIndex(m_guestModel->rowOf(form.guestId));
    m_arrival->setDateText(form.startDate);
    // Moves the departure's limit to the stored arrival before the departure itself is set. Only
    // the first 10 characters are parsed, so "2025-03-14T12:00" gives 14 March 2025.
    if (!m_editingId.isEmpty() && !form.startDate.isEmpty())
        m_departure->setEarliest(QDate::fromString(form.startDate.left(10), Qt::ISODate));
    m_departure->setDateText(form.endDate);
    m_payment->setValue(standardPaymentModeFor(form.paymentMode));
    refreshRooms();
    // The room is selected only if its row is enabled; otherwise the choice left by refreshRooms()
    // stands.
    for (int row = 1; row < m_roomItems->rowCount(); ++row) {
        if (m_roomItems->item(row)->data(Qt::UserRole).toString() == form.roomId &&
            m_roomItems->item(row)->isEnabled())
            m_room->setCurrentIndex(row);
    }
    // Needed even though choosing a room refreshes the summary, because no change is signalled
    // when no row matches or the row is already current.
    refreshSummary();
}

// A prompt row, or no row at all (-1), gives an empty id, which showMissingFields() treats as
// missing.
BookingForm BookingDialog::form() const {
    BookingForm form;
    form.guestId = m_guest->currentIndex() > 0 ? m_guest->currentData(Qt::UserRole).toString() : QString();
    form.roomId = m_room->currentIndex() > 0 ? m_room->currentData(Qt::UserRole).toString() : QString();
    form.startDate = m_arrival->dateText();
    form.endDate = m_departure->dateText();
    form.paymentMode = m_payment->value();
    return form;
}

// Returns the message for the first rejected date, arrival before departure, or an empty string
// when neither is rejected. The extra sentence for a new booking depends on the opening words of
// DateField's reason, so the two texts must change together.
QString BookingDialog::dateProblem() const {
    const auto problem = [](const QString &field, const DateField *date) {
        // The three values go into one arg() call, which replaces the markers in a single pass; a
        // "%3" typed by the user is therefore shown as typed and not replaced.
        return date->isRejected() ? QStringLiteral("La %1 « %2 » n’est pas acceptée : %3")
                                        .arg(field, date->text().trimmed(), date->rejectionReason())
                                  : QString();
    };
    const QString arrival = problem(QStringLiteral("date d’occupation"), m_arrival);
    if (!arrival.isEmpty()) {
        // A new booking starts today at the earliest: the day typed is already past.
        if (m_editingId.isEmpty() &&
            m_arrival->rejectionReason().startsWith(QStringLiteral("Date au plus tôt")))
            return arrival + QStringLiteral(" Une nouvelle réservation ne peut pas commencer avant "
                                            "aujourd’hui.");
        return arrival;
    }
    return problem(QStringLiteral("date de départ"), m_departure);
}

// Applies only when the free-text mode is selected; spaces alone count as empty.
bool BookingDialog::paymentModeMissing() const {
    return m_payment->isOther() && m_payment->value().trimmed().isEmpty();
}

// Marks all the gaps at once and clears the marks of filled fields, but moves the focus only to
// the first gap in form order. A missing room is marked without taking the focus.
void BookingDialog::showMissingFields() {
    const BookingForm current = form();
    setMissing(m_guest, current.guestId.isEmpty());
    setMissing(m_arrival, current.startDate.isEmpty());
    setMissing(m_departure, current.endDate.isEmpty());
    setMissing(m_room, current.roomId.isEmpty());
    setMissing(m_payment->otherEdit(), paymentModeMissing());
    if (current.guestId.isEmpty())
        m_guest->setFocus(Qt::OtherFocusReason);
    else if (current.startDate.isEmpty())
        m_arrival->setFocus(Qt::OtherFocusReason);
    else if (current.endDate.isEmpty())
        m_departure->setFocus(Qt::OtherFocusReason);
    else if (paymentModeMissing())
        m_payment->otherEdit()->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::frontdesk
