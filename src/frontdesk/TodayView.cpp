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

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvalia::domain;
using namespace orvalia::widgets;

namespace orvalia::frontdesk {

namespace {

enum Kind { ArrivalKind, InHouseKind, DepartureKind };

QTableWidgetItem *item(const QString &text) {
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return cell;
}

QString nightsText(int nights) {
    return QStringLiteral("%1 nuit%2").arg(nights).arg(nights > 1 ? QStringLiteral("s") : QString());
}

} // namespace

TodayView::TodayView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services) {
    setObjectName(QStringLiteral("todayView"));
    QWidget *arrivalsCard = nullptr;
    QWidget *inHouseCard = nullptr;
    QWidget *departuresCard = nullptr;
    QWidget *cleaningCard = nullptr;
    m_arrivals = makeList(QStringLiteral("Arrivées du jour"), m_arrivalsCount, arrivalsCard);
    m_inHouse = makeList(QStringLiteral("En séjour"), m_inHouseCount, inHouseCard);
    m_departures = makeList(QStringLiteral("Départs du jour"), m_departuresCount, departuresCard);
    m_cleaning = makeList(QStringLiteral("Ménage"), m_cleaningCount, cleaningCard);

    auto *content = new QWidget;
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(14);
    m_cards = {arrivalsCard, departuresCard, inHouseCard, cleaningCard};
    placeCards(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(&services.collections, &store::Collections::changed, this, [this](CollectionId id) {
        if (id == CollectionId::Rooms || id == CollectionId::Bookings || id == CollectionId::Guests ||
            id == CollectionId::Settings)
            reload();
        // A departure whose bill has just been settled ends now (once, whichever collection of
        // the settlement is told first).
        if ((id == CollectionId::Bookings || id == CollectionId::Orders) && !m_departing.isEmpty() &&
            stayBill(m_services.collections, m_departing).lines.isEmpty()) {
            QTimer::singleShot(0, this, [this, id = m_departing] {
                if (m_departing == id)
                    finishDeparture(id);
            });
        }
    });
    reload();
}

void TodayView::placeCards(int columns) {
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Arrivals, departures, guests in house, rooms to clean: read in that order either way.
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (int index = 0; index < m_cards.size(); ++index)
        m_grid->addWidget(m_cards.at(index), index / columns, index % columns);
    for (int column = 0; column < 2; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
}

void TodayView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Side by side only where each list shows its actions without scrolling sideways.
    placeCards(width() >= 2 * cardWidth + m_grid->spacing() ? 2 : 1);
}

QTableWidget *TodayView::makeList(const QString &title, QLabel *&count, QWidget *&card) {
    auto *frame = new Card(title);
    count = new QLabel;
    count->setObjectName(QStringLiteral("resultCount"));
    auto *table = new QTableWidget(0, 5);
    table->setAccessibleName(title);
    const bool rooms = title == QStringLiteral("Ménage");
    table->setHorizontalHeaderLabels(
        rooms
            ? QStringList{QStringLiteral("Chambre"), QStringLiteral("Type"), QString(), QString(), QString()}
            : QStringList{QStringLiteral("Chambre"), QStringLiteral("Client"), QStringLiteral("Nuits"),
                          QStringLiteral("Montant dû"), QString()});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setMinimumHeight(170);
    frame->body()->addWidget(count);
    frame->body()->addWidget(table, 1);
    card = frame;
    return table;
}

void TodayView::reload() {
    const store::Collections &records = m_services.collections;
    const TodayLists lists = todayLists(records, todayText(m_services.clock));
    fillStays(m_arrivals, m_arrivalsCount, lists.arrivals, ArrivalKind);
    fillStays(m_inHouse, m_inHouseCount, lists.inHouse, InHouseKind);
    fillStays(m_departures, m_departuresCount, lists.departures, DepartureKind);

    m_cleaning->setRowCount(static_cast<int>(lists.cleaning.size()));
    m_cleaningCount->setText(QStringLiteral("%1 chambre%2 à préparer")
                                 .arg(lists.cleaning.size())
                                 .arg(lists.cleaning.size() > 1 ? QStringLiteral("s") : QString()));
    for (int row = 0; row < lists.cleaning.size(); ++row) {
        const Room room = Room::fromJson(lists.cleaning.at(row));
        m_cleaning->setItem(row, 0, item(QStringLiteral("CH ") + room.number));
        m_cleaning->setItem(row, 1, item(room.type));
        auto *ready =
            new Button(QStringLiteral("Chambre prête"), Button::Kind::Secondary, Button::Size::Small);
        ready->setAccessibleName(QStringLiteral("Chambre prête : chambre %1").arg(room.number));
        connect(ready, &QPushButton::clicked, this, [this, id = room.id] { roomReadyAsked(id); });
        m_cleaning->setCellWidget(row, 4, ready);
    }
}

void TodayView::fillStays(QTableWidget *table, QLabel *count, const QList<QJsonObject> &stays, int kind) {
    const store::Collections &records = m_services.collections;
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const auto names = guestNames(records);
    table->clearContents();
    table->setRowCount(static_cast<int>(stays.size()));
    count->setText(QStringLiteral("%1 %2")
                       .arg(stays.size())
                       .arg(kind == ArrivalKind   ? QStringLiteral("arrivée(s)")
                            : kind == InHouseKind ? QStringLiteral("séjour(s) en cours")
                                                  : QStringLiteral("départ(s)")));
    for (int row = 0; row < stays.size(); ++row) {
        const Booking booking = Booking::fromJson(stays.at(row));
        const qsizetype roomIndex = indexOfRecord(rooms, booking.roomId);
        const QString number = roomIndex < 0
                                   ? QString()
                                   : textField(rooms.at(roomIndex).toObject(), QLatin1StringView("number"));
        const QString guest = names->nameById.value(booking.guestId, QStringLiteral("Inconnu"));
        table->setItem(row, 0, item(QStringLiteral("CH ") + number));
        table->setItem(row, 1, item(guest));
        table->setItem(row, 2, item(nightsText(computeNights(booking.startDate, booking.endDate))));
        // What is to be collected at the departure: the stay's bill, tax and orders included.
        const ClientBill bill = stayBill(records, booking.id);
        table->setItem(row, 3,
                       item(bill.lines.isEmpty() ? QStringLiteral("Réglé")
                                                 : formatMoney(bill.total, records.currency())));
        auto *actions = new QWidget;
        auto *layout = new QHBoxLayout(actions);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(6);
        const QString who = QStringLiteral("%1, chambre %2").arg(guest, number);
        const auto add = [&](const QString &label, Button::Kind look, auto action) {
            auto *button = new Button(label, look, Button::Size::Small);
            button->setAccessibleName(QStringLiteral("%1 : %2").arg(label, who));
            connect(button, &QPushButton::clicked, this,
                    [this, action, id = booking.id] { (this->*action)(id); });
            layout->addWidget(button);
        };
        if (kind == ArrivalKind) {
            add(QStringLiteral("Arrivée"), Button::Kind::Primary, &TodayView::checkInAsked);
            add(stayMessages::cancelConfirm, Button::Kind::Outline, &TodayView::cancelAsked);
        } else {
            add(QStringLiteral("Départ"),
                kind == DepartureKind ? Button::Kind::Primary : Button::Kind::Outline,
                &TodayView::checkOutAsked);
        }
        table->setCellWidget(row, 4, actions);
    }
    table->resizeRowsToContents();
}

void TodayView::checkInAsked(const QString &bookingId) {
    const store::Collections &records = m_services.collections;
    const QString today = todayText(m_services.clock);
    const Decision tried = checkIn(records, bookingId, today, m_services.clock, m_services.ids);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    for (const StayQuestion &question : checkInQuestions(records, bookingId, today)) {
        if (!m_services.dialogs.askConfirm(question.text, question.confirm))
            return;
    }
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return checkIn(records, bookingId, today, m_services.clock, m_services.ids); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

void TodayView::checkOutAsked(const QString &bookingId) {
    const store::Collections &records = m_services.collections;
    const QString today = todayText(m_services.clock);
    const Decision tried = checkOut(records, bookingId, today);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    if (!tried.isAccepted())
        return;
    // Before the booked end: the stay ends today either way; its total may follow the nights
    // actually spent.
    const StayQuestion shorten = shortenQuestion(records, bookingId, today);
    if (!shorten.text.isEmpty() &&
        m_services.dialogs.askConfirm(shorten.text, shorten.confirm, stayMessages::keepTotal)) {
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
    m_departing = bookingId;
    FormWindow *window = m_editors.open(QStringLiteral("Départ — facture du client"), content, 1000);
    connect(window, &FormWindow::dismissed, this, [this] { m_departing.clear(); });
    connect(unpaid, &QPushButton::clicked, this, [this, bookingId] {
        if (!m_services.dialogs.askConfirm(
                QStringLiteral(
                    "Enregistrer le départ sans règlement ? Le séjour restera sur la facture du client."),
                stayMessages::departUnpaid))
            return;
        finishDeparture(bookingId);
    });
}

void TodayView::finishDeparture(const QString &bookingId) {
    const bool billShown = m_departing == bookingId;
    m_departing.clear();
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return checkOut(m_services.collections, bookingId, todayText(m_services.clock)); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
    if (billShown && m_editors.window())
        m_editors.window()->dismiss();
}

void TodayView::cancelAsked(const QString &bookingId) {
    const store::Collections &records = m_services.collections;
    const QString today = todayText(m_services.clock);
    const Decision tried = cancelBooking(records, bookingId, today);
    if (tried.isRefused()) {
        m_services.dialogs.showAlert(tried.message);
        return;
    }
    if (!tried.isAccepted() ||
        !m_services.dialogs.askConfirm(cancelQuestion(records, bookingId), stayMessages::cancelConfirm,
                                       QStringLiteral("Garder la réservation")))
        return;
    const Decision decision =
        m_services.collections.decideAndApply([&] { return cancelBooking(records, bookingId, today); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

void TodayView::roomReadyAsked(const QString &roomId) {
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return markRoomReady(m_services.collections, roomId, todayText(m_services.clock)); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

} // namespace orvalia::frontdesk
