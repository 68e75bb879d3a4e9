/*
 * Shows the day's arrivals, departures, stays in progress and rooms to clean, and carries out what
 * their buttons ask for. reload computes the four lists from the collections and refills the
 * models; it runs again when a collection it depends on changes, so the button handlers do not
 * update the tables themselves. Check-in, check-out and cancellation are first tried without being
 * applied, then confirmed where needed, then decided again inside decideAndApply. A departure with
 * an open bill waits in m_departing while its window is open, and finishDeparture completes it
 * once the bill is settled or the user accepts leaving it unpaid.
 */
#include "TodayView.h"

#include "BillingView.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/frontdesk/Billing.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/frontdesk/Room.h"
#include "domain/frontdesk/Stays.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FormWindow.h"
#include "widgets/RecordTable.h"
#include "widgets/TableDelegates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvalia::domain;
using namespace orvalia::widgets;

namespace orvalia::frontdesk {

namespace {

// Selects the wording of the count in fillStays, which takes it as an int.
enum Kind { ArrivalKind, InHouseKind, DepartureKind };

// The tables and fitRows must use the same height, or the fixed height would cut off rows or leave
// a gap.
constexpr int rowHeight = 44;

// The plural starts at two: "0 nuit", "1 nuit", "3 nuits".
QString nightsText(int nights) {
    return QStringLiteral("%1 nuit%2").arg(nights).arg(nights > 1 ? QStringLiteral("s") : QString());
}

// Five headings, the actions last at index 4. The constructor passes that index to setRowActions,
// and makeList tells stays from rooms by the number of columns.
QStringList stayHeadings() {
    return {QStringLiteral("Chambre"), QStringLiteral("Client"), QStringLiteral("Nuits"),
            QStringLiteral("Montant dû"), QStringLiteral("Actions")};
}

} // namespace

// The number of headings fixes the number of columns; the last one is taken as the actions column.
TodayListModel::TodayListModel(QStringList headings, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headings(std::move(headings)) {}

// A full reset: attached views read everything again and lose their selection. The rows have to
// change between the two calls.
void TodayListModel::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TodayListModel::rowCount(const QModelIndex &parent) const {
    // A table has no child rows, so a valid parent must give 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TodayListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant TodayListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    // The id is the same for any column of the row.
    if (role == RecordIdRole)
        return row.id;
    // The tooltip repeats the cell, so a text cut by a narrow column can still be read. A row with
    // fewer cells than columns gives an empty text instead of reading past its end.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return index.column() < row.cells.size() ? row.cells.at(index.column()) : QString();
    return {};
}

QVariant TodayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_headings.size())
        return {};
    // The actions column has no heading drawn; screen readers read its buttons' names.
    return section == m_headings.size() - 1 ? QString() : m_headings.at(section);
}

// The services are kept by reference and must outlive the view. The models are created in the
// initializer list because makeList, called below, compares its argument with m_arrivalsModel.
TodayView::TodayView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_arrivalsModel(new TodayListModel(stayHeadings(), this))
    , m_inHouseModel(new TodayListModel(stayHeadings(), this))
    , m_departuresModel(new TodayListModel(stayHeadings(), this))
    , m_cleaningModel(new TodayListModel(
          {QStringLiteral("Chambre"), QStringLiteral("Type"), QStringLiteral("Actions")}, this)) {
    setObjectName(QStringLiteral("todayView"));
    // makeList returns the table and hands back the card around it through its last argument.
    QWidget *arrivalsCard = nullptr;
    QWidget *inHouseCard = nullptr;
    QWidget *departuresCard = nullptr;
    QWidget *cleaningCard = nullptr;
    m_arrivals = makeList(QStringLiteral("Arrivées du jour"), QStringLiteral("Aucune arrivée attendue."),
                          m_arrivalsModel, arrivalsCard);
    m_inHouse = makeList(QStringLiteral("En séjour"), QStringLiteral("Aucun client en séjour."),
                         m_inHouseModel, inHouseCard);
    m_departures = makeList(QStringLiteral("Départs du jour"), QStringLiteral("Aucun départ prévu."),
                            m_departuresModel, departuresCard);
    m_cleaning = makeList(QStringLiteral("Ménage"), QStringLiteral("Aucune chambre à préparer."),
                          m_cleaningModel, cleaningCard);
    // The first argument is the actions column: 4 for stays, 2 for rooms. An action is reported by
    // its position in the list, so here 0 is the arrival and 1 the cancellation, as the handler
    // below expects.
    m_arrivals->setRowActions(4, {{QStringLiteral("Arrivée")}, {stayMessages::cancelConfirm}});
    m_inHouse->setRowActions(4, {{QStringLiteral("Départ")}});
    m_departures->setRowActions(4, {{QStringLiteral("Départ")}});
    m_cleaning->setRowActions(2, {{QStringLiteral("Chambre prête")}});
    connect(m_arrivals, &RecordTable::actionTriggered, this, [this](const QString &id, int action) {
        if (action == 0)
            checkInAsked(id);
        else
            cancelAsked(id);
    });
    // Both lists lead to the same check-out, whether the stay ends today or earlier than booked.
    for (RecordTable *table : {m_inHouse, m_departures})
        connect(table, &RecordTable::actionTriggered, this,
                [this](const QString &id, int) { checkOutAsked(id); });
    connect(m_cleaning, &RecordTable::actionTriggered, this,
            [this](const QString &id, int) { roomReadyAsked(id); });

    auto *content = new QWidget;
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(14);
    m_grid->setAlignment(Qt::AlignTop);
    // This is the reading order used by placeCards, and differs from the order of creation above.
    m_cards = {arrivalsCard, departuresCard, inHouseCard, cleaningCard};
    placeCards(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The stays, names, room numbers and amounts shown come from these collections, so a change in
    // one of them recomputes the lists.
    connect(&services.collections, &store::Collections::changed, this, [this](CollectionId id) {
        if (id == CollectionId::Rooms || id == CollectionId::Bookings || id == CollectionId::Guests ||
            id == CollectionId::Orders || id == CollectionId::Settings)
            reload();
        // A departure whose bill has just been settled ends now (once, whichever collection of
        // the settlement is told first).
        if ((id == CollectionId::Bookings || id == CollectionId::Orders) && !m_departing.isEmpty() &&
            stayBill(m_services.collections, m_departing).lines.isEmpty()) {
            // Put off to the event loop so that the change being announced is fully handled before
            // the check-out makes its own. Bookings and Orders may each queue a call: the first
            // one clears m_departing, so the second finds another value and does nothing. The id
            // is captured by copy for that comparison.
            QTimer::singleShot(0, this, [this, id = m_departing] {
                if (m_departing == id)
                    finishDeparture(id);
            });
        }
    });
    // Nothing has been announced yet, so the first fill is done by hand.
    reload();
}

// Resizing calls this often, so the cards move only when the number of columns changes.
void TodayView::placeCards(int columns) {
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Arrivals, departures, guests in house, rooms to clean: read in that order either way.
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Index 3, the cleaning card, goes to row 1, column 1 with two columns, and to row 3, column 0
    // with one.
    for (int index = 0; index < m_cards.size(); ++index)
        m_grid->addWidget(m_cards.at(index), index / columns, index % columns);
    // Both columns are set each time: a second column left with its stretch would keep half the
    // width while empty.
    for (int column = 0; column < 2; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
}

void TodayView::resizeEvent(QResizeEvent *event) {
    // Two cards and the gap between them must fit. QGridLayout::spacing() gives -1 when the
    // horizontal and vertical spacings differ, so this sum relies on the single value set in the
    // constructor.
    QWidget::resizeEvent(event);
    // Side by side only where each list shows its actions without scrolling sideways.
    placeCards(width() >= 2 * cardWidth + m_grid->spacing() ? 2 : 1);
}

// Builds one titled card with its table; the model's columns decide which layout of widths it
// gets.
RecordTable *TodayView::makeList(const QString &title, const QString &emptyText, TodayListModel *model,
                                 QWidget *&card) {
    auto *frame = new Card(title);
    auto *table = new RecordTable(emptyText);
    const bool rooms = model->columnCount() == 3;
    // The arrivals' two buttons need more room than a single "Départ" or "Chambre prête".
    const int actionsWidth = model == m_arrivalsModel ? 250 : 130;
    // One width per column: three for rooms, five for stays.
    table->setModel(model, rowHeight, 1,
                    rooms ? QList<int>{110, 0, actionsWidth} : QList<int>{90, 0, 80, 130, actionsWidth});
    table->setMinimumStretchWidth(120);
    // Column 3 is the amount due; the rooms list ends at column 2.
    if (!rooms)
        table->keepColumnWidth(3);
    table->view()->setAccessibleName(title);
    frame->body()->addWidget(table);
    card = frame;
    return table;
}

// Fixes the table's height so that its rows show without a scroll bar of its own, leaving the
// scrolling to the page. An empty list hides the view.
void TodayView::fitRows(RecordTable *table, int rows) {
    QTableView *view = table->view();
    view->setVisible(rows > 0);
    // The heading as the style sheet draws it (8 px of padding each side and a rule), which its
    // size hint does not know before the view is shown.
    const QHeaderView *header = view->horizontalHeader();
    const int heading = std::max(header->sizeHint().height(), header->fontMetrics().height() + 20);
    // With a heading of 36 pixels, three rows and a frame of 1, this gives 36 + 3 * 44 + 2 + 2 =
    // 172.
    const int height = heading + rows * rowHeight + 2 * view->frameWidth() + 2;
    view->setFixedHeight(std::max(height, rowHeight));
}

// The lists are computed together from one reading of the date, so they describe the same day.
void TodayView::reload() {
    const store::Collections &records = m_services.collections;
    const TodayLists lists = todayLists(records, todayText(m_services.clock));
    fillStays(m_arrivals, m_arrivalsModel, lists.arrivals, ArrivalKind);
    fillStays(m_inHouse, m_inHouseModel, lists.inHouse, InHouseKind);
    fillStays(m_departures, m_departuresModel, lists.departures, DepartureKind);

    QList<TodayListModel::Row> rows;
    for (const QJsonObject &record : lists.cleaning) {
        const Room room = Room::fromJson(record);
        // The empty last cell stands for the actions column.
        rows.append({room.id, {QStringLiteral("CH ") + room.number, room.type, QString()}});
    }
    m_cleaning->setCountText(QStringLiteral("%1 chambre%2 à préparer")
                                 .arg(rows.size())
                                 .arg(rows.size() > 1 ? QStringLiteral("s") : QString()));
    fitRows(m_cleaning, static_cast<int>(rows.size()));
    // Comes last because the rows are moved away here and their number is needed above.
    m_cleaningModel->setRows(std::move(rows));
}

// Fills one list of stays: the count text, the rows and the height of the table. The rooms and
// guest names are fetched once, before the loop.
void TodayView::fillStays(RecordTable *table, TodayListModel *model, const QList<QJsonObject> &stays,
                          int kind) {
    const store::Collections &records = m_services.collections;
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const auto names = guestNames(records);
    table->setCountText(QStringLiteral("%1 %2")
                            .arg(stays.size())
                            .arg(kind == ArrivalKind   ? QStringLiteral("arrivée(s)")
                                 : kind == InHouseKind ? QStringLiteral("séjour(s) en cours")
                                                       : QStringLiteral("départ(s)")));
    QList<TodayListModel::Row> rows;
    for (const QJsonObject &record : stays) {
        const Booking booking = Booking::fromJson(record);
        // A negative index means the room is not in the collection; the stay is still listed, with
        // "CH " and no number, so it can be acted on.
        const qsizetype roomIndex = indexOfRecord(rooms, booking.roomId);
        const QString number = roomIndex < 0
                                   ? QString()
                                   : textField(rooms.at(roomIndex).toObject(), QLatin1StringView("number"));
        // A guest who cannot be found is shown as "Inconnu" instead of dropping the row.
        const QString guest = names->nameById.value(booking.guestId, QStringLiteral("Inconnu"));
        // What is to be collected at the departure: the stay's bill, tax and orders included.
        const ClientBill bill = stayBill(records, booking.id);
        // A bill without lines has nothing left to collect and reads "Réglé" in place of an
        // amount.
        rows.append(
            {booking.id,
             {QStringLiteral("CH ") + number, guest,
              nightsText(computeNights(booking.startDate, booking.endDate)),
              bill.lines.isEmpty() ? QStringLiteral("Réglé") : formatMoney(bill.total, records.currency()),
              QString()}});
    }
    fitRows(table, static_cast<int>(rows.size()));
    model->setRows(std::move(rows));
}

// today is read once, so the trial, the questions and the final decision concern the same day.
void TodayView::checkInAsked(const QString &bookingId) {
    const store::Collections &records = m_services.collections;
    const QString today = todayText(m_services.clock);
    // This result is not applied. It lets a refusal be shown before the user is asked anything.
    const Decision tried = checkIn(records, bookingId, today, m_services.clock, m_services.ids);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    // The first question declined ends the check-in, with nothing applied.
    for (const StayQuestion &question : checkInQuestions(records, bookingId, today)) {
        if (!m_services.dialogs.askConfirm(question.text, question.confirm))
            return;
    }
    // Decided afresh, since the records may have changed while the questions were open; the
    // refusal is therefore tested again.
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return checkIn(records, bookingId, today, m_services.clock, m_services.ids); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

// Goes through up to three stages: the trial, the offer to shorten the stay, then either the
// departure at once or the bill window, which leaves the departure pending when this method
// returns.
void TodayView::checkOutAsked(const QString &bookingId) {
    const store::Collections &records = m_services.collections;
    const QString today = todayText(m_services.clock);
    const Decision tried = checkOut(records, bookingId, today);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    // A decision may be neither refused nor accepted; the method then stops without a message.
    if (!tried.isAccepted())
        return;
    // Before the booked end: the stay ends today either way; its total may follow the nights
    // actually spent.
    const StayQuestion shorten = shortenQuestion(records, bookingId, today);
    // An empty text means there is nothing to ask. Declining keeps the total and the check-out
    // goes on, unlike a declined question at check-in.
    if (!shorten.text.isEmpty() &&
        m_services.dialogs.askConfirm(shorten.text, shorten.confirm, stayMessages::keepTotal)) {
        // Applied on its own before the bill is read below, so the bill follows the nights
        // actually spent. It remains applied if the bill window is then closed without departing.
        const Decision shortened = m_services.collections.decideAndApply(
            [&] { return shortenStay(records, bookingId, today, m_services.clock, m_services.ids); });
        if (shortened.isRefused()) {
            m_services.dialogs.showAlert(shortened.message);
            return;
        }
    }
    // The bill of this stay alone (its orders with it): the guest's other bookings wait for them.
    if (stayBill(records, bookingId).lines.isEmpty()) {
        finishDeparture(bookingId);
        return;
    }
    // Something is open: the stay's bill is shown, settled there or left for later.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bill = new BillingView(m_services);
    m_bill->showStay(bookingId);
    layout->addWidget(m_bill, 1);
    auto *buttons = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("« Encaisser + PDF A4 » règle la facture et termine le séjour."));
    note->setWordWrap(true);
    auto *unpaid = new Button(stayMessages::departUnpaid, Button::Kind::Outline, Button::Size::Medium);
    m_departUnpaid = unpaid;
    buttons->addWidget(note, 1);
    buttons->addWidget(unpaid);
    layout->addLayout(buttons);
    // From here on, a change that leaves this stay's bill without lines makes the handler in the
    // constructor finish the departure.
    m_departing = bookingId;
    FormWindow *window = m_editors.open(QStringLiteral("Départ — facture du client"), content, 1000);
    // Closing the window gives up the pending departure: a later settlement of the same stay no
    // longer checks the guest out.
    connect(window, &FormWindow::dismissed, this, [this] { m_departing.clear(); });
    // Declining the confirmation leaves the bill window open and the departure pending. The id is
    // captured by copy because the click comes after this method has returned.
    connect(unpaid, &QPushButton::clicked, this, [this, bookingId] {
        if (!m_services.dialogs.askConfirm(
                QStringLiteral(
                    "Enregistrer le départ sans règlement ? Le séjour restera sur la facture du client."),
                stayMessages::departUnpaid))
            return;
        finishDeparture(bookingId);
    });
}

// Reached at once when nothing is owed, from the bill window's unpaid button, or after a
// settlement. The argument must not refer to m_departing, which is emptied before the id is used;
// the callers pass their own copy.
void TodayView::finishDeparture(const QString &bookingId) {
    // Read before the clearing below, which would make the comparison useless.
    const bool billShown = m_departing == bookingId;
    // Cleared before the check-out, whose own changes reach the handler in the constructor: with a
    // settled bill and the id still pending, it would queue a second departure.
    m_departing.clear();
    // The date is read again because the bill window may have stayed open past midnight.
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return checkOut(m_services.collections, bookingId, todayText(m_services.clock)); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
    // The window closes even after a refusal, whose message has been shown by then.
    if (billShown && m_editors.window())
        m_editors.window()->dismiss();
}

// Same sequence as the check-in: trial, confirmation, then a new decision that is applied.
void TodayView::cancelAsked(const QString &bookingId) {
    const store::Collections &records = m_services.collections;
    const QString today = todayText(m_services.clock);
    const Decision tried = cancelBooking(records, bookingId, today);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    // The question is asked only for an accepted trial; the order of the two conditions ensures
    // it.
    if (!tried.isAccepted() ||
        !m_services.dialogs.askConfirm(cancelQuestion(records, bookingId), stayMessages::cancelConfirm,
                                       QStringLiteral("Garder la réservation")))
        return;
    const Decision decision =
        m_services.collections.decideAndApply([&] { return cancelBooking(records, bookingId, today); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

// No question is asked, so no trial is needed: the decision is made and applied in one step. The
// room leaves the cleaning list when the changed collection triggers reload.
void TodayView::roomReadyAsked(const QString &roomId) {
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return markRoomReady(m_services.collections, roomId, todayText(m_services.clock)); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

} // namespace orvalia::frontdesk
