/*
 * Builds a screen of four pages (planning, today, room grid, booking list) under one row of tabs,
 * and runs the actions asked for on them. Buttons, room cards, table rows and the chart pass
 * record ids to the open, delete, cancel and status methods, which ask or show a form and then
 * hand a decision to the shared collections. Those methods redraw nothing themselves: the
 * collections' changed signal reaches refresh, which updates the parts that depend on the
 * collection named. The room and booking pages are found by their index in the stack, so their
 * places matter.
 */
#include "AccommodationView.h"

#include "widgets/Style.h"

#include "BookingDialog.h"
#include "BookingModel.h"
#include "PlanningView.h"
#include "RoomDialog.h"
#include "RoomGrid.h"
#include "TodayView.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/BookingList.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/frontdesk/Room.h"
#include "domain/frontdesk/Stays.h"
#include "exports/ListExport.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FormFields.h"
#include "widgets/FormWindow.h"
#include "widgets/Icons.h"
#include "widgets/ListFilterBar.h"
#include "widgets/TableDelegates.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

namespace {

// Makes one entry of the colour legend as rich text: a dot in the given colour, then the status
// word in the label's own colour. QColor::name() writes the colour as "#rrggbb", which the style
// attribute reads, so pure red gives "color:#ff0000". The label has no parent until a layout takes
// it.
QWidget *legendEntry(const QString &status, const QColor &colour) {
    auto *entry = new QLabel(
        QStringLiteral("<span style=\"color:%1; font-size:15px;\">●</span> %2").arg(colour.name(), status));
    entry->setObjectName(QStringLiteral("legendItem"));
    return entry;
}

} // namespace

// The tabs, buttons and pages are made here without a parent and get one when they join the
// layouts, the scroll area or the stack below. The table model and the actions delegate join none
// of these, so they take the view as parent at once.
AccommodationView::AccommodationView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_planningTab(new QPushButton(QStringLiteral("Planning")))
    , m_todayTab(new QPushButton(QStringLiteral("Aujourd’hui")))
    , m_roomsTab(new QPushButton(QStringLiteral("Vue des Chambres")))
    , m_bookingsTab(new QPushButton(QStringLiteral("Réservations")))
    , m_add(new Button(QStringLiteral("Chambre"), Button::Kind::Primary, Button::Size::Medium))
    , m_pages(new QStackedWidget)
    , m_roomScroll(new QScrollArea)
    , m_grid(new RoomGrid)
    , m_legend(new QLabel)
    , m_bookings(new RecordTable(QStringLiteral("Aucune donnée planifiée.")))
    , m_bookingFilter(new ListFilterBar(services.clock, QStringLiteral("Rechercher une réservation"),
                                        QStringLiteral("Rechercher : client, chambre, référence…")))
    , m_bookingActions(new BookingActionsDelegate(this))
    , m_model(new BookingTableModel(this))
    , m_planning(new PlanningView(services))
    , m_today(new TodayView(services)) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_bookings->view()->setAccessibleName(QStringLiteral("Réservations"));
    setObjectName(QStringLiteral("accommodationView"));

    // Tabs and the add button.
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("tabStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 4, 4, 4);
    stripLayout->setSpacing(2);
    // Four tabs and the add button fit beside the sidebar on the smallest window.
    strip->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 11px; }"));
    // A button group is exclusive by default: checking one tab unchecks the one before. The
    // methods that show a tab rely on this and only ever check their own.
    auto *tabs = new QButtonGroup(this);
    for (QPushButton *tab : {m_planningTab, m_todayTab, m_roomsTab, m_bookingsTab}) {
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addButton(tab);
        stripLayout->addWidget(tab);
    }
    m_planningTab->setIcon(appIcon(Icon::Calendar, palette::violet));
    m_todayTab->setIcon(appIcon(Icon::Check, palette::violet));
    m_roomsTab->setIcon(appIcon(Icon::Bed, palette::violet));
    m_bookingsTab->setIcon(appIcon(Icon::File, palette::violet));
    m_add->setIcon(appIcon(Icon::Plus, palette::white));
    auto *top = new QHBoxLayout;
    top->addWidget(strip);
    top->addStretch();
    top->addWidget(m_add);

    // Room grid with its colour legend.
    auto *legend = new QHBoxLayout;
    legend->setSpacing(18);
    legend->addWidget(legendEntry(roomStatus::available, palette::green));
    legend->addWidget(legendEntry(roomStatus::occupied, palette::red));
    legend->addWidget(legendEntry(roomStatus::cleaning, palette::amber));
    legend->addWidget(legendEntry(roomStatus::maintenance, palette::slate500));
    legend->addStretch();
    // The label stays empty here; refreshRooms writes the room counts in it, at the end of this
    // constructor and after each change of the rooms or settings.
    m_legend->setObjectName(QStringLiteral("resultCount"));
    legend->addWidget(m_legend);
    auto *roomsPage = new QWidget;
    auto *roomsLayout = new QVBoxLayout(roomsPage);
    roomsLayout->setContentsMargins(0, 0, 0, 0);
    roomsLayout->setSpacing(14);
    roomsLayout->addLayout(legend);
    auto *scroll = m_roomScroll;
    // The holder follows the width of the scroll area, so the cards can spread over it. Without
    // this it would keep its own preferred size whatever the window's.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("roomScroll"));
    auto *gridHolder = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(0, 0, 0, 8);
    gridLayout->addWidget(m_grid);
    // The stretch takes the height left over, which keeps a short grid at the top of the page.
    gridLayout->addStretch();
    scroll->setWidget(gridHolder);
    roomsLayout->addWidget(scroll, 1);

    // Booking list.
    // The dates go on two lines ("01/05/2024 —" over "04/05/2024") rather than taking the width
    // of one.
    m_bookings->setModel(m_model, 52, BookingTableModel::ClientColumn, {0, 84, 112, 124, 150, 112});
    // The client column also holds the edit, delete and cancel buttons, and its name goes on two
    // lines when long.
    m_bookings->setMinimumStretchWidth(270);
    m_bookings->keepColumnWidth(BookingTableModel::TotalColumn);
    m_bookings->keepColumnWidth(BookingTableModel::DatesColumn);
    // The status badge is never cut ("Con…") in a narrow window.
    m_bookings->keepColumnWidth(BookingTableModel::StatusColumn);
    // In a narrow window the payment mode goes (the booking form shows it) so that the client's
    // name and the dates are read in full.
    m_bookings->hideColumnBelow(BookingTableModel::PaymentColumn, 860);
    m_bookings->setActionsDelegate(BookingTableModel::ClientColumn, m_bookingActions);
    // The total column gets a plain delegate of its own in place of the table's. A view does not
    // take ownership of a column's delegate, so the view is given as its parent to have it deleted
    // with it.
    m_bookings->view()->setItemDelegateForColumn(BookingTableModel::TotalColumn,
                                                 new QStyledItemDelegate(m_bookings->view()));
    auto *footer = new QLabel(bookingMessages::footer);
    footer->setObjectName(QStringLiteral("tableFooter"));
    footer->setWordWrap(true);
    auto *bookingsCard = new Card(QStringLiteral("Réservations"));
    bookingsCard->body()->addWidget(m_bookingFilter);
    // The bookings the filter keeps, as a spreadsheet.
    m_exportCsv = new Button(QStringLiteral("Exporter CSV"), Button::Kind::Secondary);
    m_exportCsv->setObjectName(QStringLiteral("exportCsv"));
    // The visible text names the format alone; the accessible name also says what is exported, for
    // someone who does not see the list around the button.
    m_exportCsv->setAccessibleName(QStringLiteral("Exporter les réservations en CSV"));
    m_exportXlsx = new Button(QStringLiteral("Exporter Excel"), Button::Kind::Secondary);
    m_exportXlsx->setObjectName(QStringLiteral("exportXlsx"));
    m_exportXlsx->setAccessibleName(QStringLiteral("Exporter les réservations en Excel"));
    auto *exportRow = new QHBoxLayout;
    exportRow->addStretch();
    exportRow->addWidget(m_exportCsv);
    exportRow->addWidget(m_exportXlsx);
    bookingsCard->body()->addLayout(exportRow);
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportBookings(exports::ListFormat::Csv); });
    connect(m_exportXlsx, &QPushButton::clicked, this, [this] { exportBookings(exports::ListFormat::Xlsx); });
    bookingsCard->body()->addWidget(m_bookings, 1);
    bookingsCard->body()->addWidget(footer);

    // The order counts: showRoomsTab and isRoomsTabShown expect the rooms at index 0, and
    // showBookingsTab expects the bookings at index 1. The planning and today pages are found by
    // pointer, so a new page belongs after these two.
    m_pages->addWidget(roomsPage);
    m_pages->addWidget(bookingsCard);
    m_pages->addWidget(m_planning);
    m_pages->addWidget(m_today);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);

    // The tabs listen to clicked, which setChecked does not emit, so a page can be shown from code
    // without its method being called a second time.
    connect(m_roomsTab, &QPushButton::clicked, this, &AccommodationView::showRoomsTab);
    connect(m_bookingsTab, &QPushButton::clicked, this, &AccommodationView::showBookingsTab);
    connect(m_planningTab, &QPushButton::clicked, this, &AccommodationView::showPlanningTab);
    connect(m_todayTab, &QPushButton::clicked, this, &AccommodationView::showTodayTab);
    connect(m_planning, &PlanningView::editRequested, this, &AccommodationView::openBooking);
    connect(m_planning, &PlanningView::cancelRequested, this, &AccommodationView::cancelBookingAsked);
    // The chart gives real dates while the form holds text, so both days go through dayText before
    // the form is opened. The other fields keep the defaults of a new form.
    connect(m_planning, &PlanningView::newBookingRequested, this,
            [this](const QString &roomId, const QDate &arrival, const QDate &departure) {
                BookingForm chosen;
                chosen.roomId = roomId;
                chosen.startDate = dayText(arrival);
                chosen.endDate = dayText(departure);
                openNewBooking(chosen);
            });
    // One button serves all four pages. The page shown at the moment of the click decides what it
    // adds, in step with the label each tab method gives it: a room on the rooms page, a booking
    // on the other three.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (isRoomsTabShown())
            openNewRoom();
        else
            openNewBooking();
    });
    connect(m_grid, &RoomGrid::editRequested, this, &AccommodationView::openRoom);
    connect(m_grid, &RoomGrid::deleteRequested, this, &AccommodationView::deleteRoomAsked);
    connect(m_grid, &RoomGrid::statusChosen, this, &AccommodationView::setRoomStatusChosen);
    // The booking's id is read from the row at the moment of the click and only the id goes
    // further, so the action does not depend on the row keeping its place when the list is
    // filtered or changed.
    connect(m_bookingActions, &BookingActionsDelegate::triggered, this,
            [this](const QModelIndex &index, BookingActionsDelegate::Action action) {
                const QString id = index.data(RecordIdRole).toString();
                switch (action) {
                case BookingActionsDelegate::Edit:
                    openBooking(id);
                    break;
                case BookingActionsDelegate::Delete:
                    deleteBookingAsked(id);
                    break;
                case BookingActionsDelegate::Cancel:
                    cancelBookingAsked(id);
                    break;
                }
            });
    // Every later update of the lists comes through this signal, the view's own saves and
    // deletions included, which is why no action method below redraws after writing.
    connect(&services.collections, &Collections::changed, this, &AccommodationView::refresh);
    connect(m_bookingFilter, &ListFilterBar::filterChanged, this, &AccommodationView::filterBookings);

    // The signal tells only of later changes, so the first contents are loaded by hand. The model
    // receives the rooms, guest names and currency first, then the filtered bookings.
    m_model->setRooms(services.collections.list(CollectionId::Rooms));
    m_model->setGuestNames(guestNames(services.collections));
    m_model->setCurrency(services.collections.currency());
    filterBookings();
    refreshRooms();
    // Opens on the planning page; this call also replaces the add button's first label, "Chambre",
    // with "Réservation".
    showPlanningTab();
}

void AccommodationView::showPlanningTab() {
    m_planningTab->setChecked(true);
    m_pages->setCurrentWidget(m_planning);
    m_add->setLabel(QStringLiteral("Réservation"));
}

void AccommodationView::showTodayTab() {
    m_todayTab->setChecked(true);
    m_pages->setCurrentWidget(m_today);
    m_add->setLabel(QStringLiteral("Réservation"));
}

// Shows the page at index 0 and names the add button after what it will create there. The tab is
// checked here as well, so a call from code leaves the strip in the same state as a click.
void AccommodationView::showRoomsTab() {
    m_roomsTab->setChecked(true);
    m_pages->setCurrentIndex(0);
    m_add->setLabel(QStringLiteral("Chambre"));
}

void AccommodationView::showBookingsTab() {
    m_bookingsTab->setChecked(true);
    m_pages->setCurrentIndex(1);
    m_add->setLabel(QStringLiteral("Réservation"));
}

// The add button asks this to choose between its two forms. It looks at the page really shown
// rather than at the checked tab.
bool AccommodationView::isRoomsTabShown() const {
    return m_pages->currentIndex() == 0;
}

// Redraws only what depends on the changed collection. Rooms and guests reach the booking table as
// lookups, so the list is filtered again for them only when a search is active, as their numbers
// and names can then change which rows match. Other collections are ignored.
void AccommodationView::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Rooms:
        m_model->setRooms(m_services.collections.list(CollectionId::Rooms));
        refreshRooms();
        // A room's number is searched.
        if (!m_bookingFilter->filter().search.trimmed().isEmpty())
            filterBookings();
        break;
    case CollectionId::Bookings:
        filterBookings();
        break;
    case CollectionId::Guests:
        m_model->setGuestNames(guestNames(m_services.collections));
        // A guest's name is searched.
        if (!m_bookingFilter->filter().search.trimmed().isEmpty())
            filterBookings();
        break;
    case CollectionId::Settings:
        // The currency is printed in the booking table and handed to the room cards, so both
        // receive it again. It takes no part in the search, so the bookings are not filtered
        // again.
        m_model->setCurrency(m_services.collections.currency());
        refreshRooms();
        break;
    default:
        break;
    }
}

// Rebuilds the cards in three steps whose order matters: note the focused room and the scroll
// position, replace the cards, then restore both. Read after setRooms, the old card and the old
// position would be gone.
void AccommodationView::refreshRooms() {
    const RecordList &rooms = m_services.collections.list(CollectionId::Rooms);
    // The cards are made again: the grid stays where the user was, and a status just chosen keeps
    // the keyboard on its room's card.
    QString focusedRoom;
    // The focused widget may be a control inside a card, hence the test on ancestors. When the
    // focus is elsewhere the id stays empty, and the rebuild does not pull the keyboard into the
    // grid.
    for (RoomCard *card : m_grid->builtCards()) {
        if (card->isAncestorOf(QApplication::focusWidget()))
            focusedRoom = card->roomId();
    }
    const int scrolled = m_roomScroll->verticalScrollBar()->value();
    m_grid->setRooms(rooms, m_services.collections.currency());
    if (!focusedRoom.isEmpty()) {
        for (RoomCard *card : m_grid->cards()) {
            if (card->roomId() == focusedRoom)
                card->statusChoice()->setFocus(Qt::OtherFocusReason);
        }
    }
    // The scroll bar gets its new range only once the new cards are laid out, so the position is
    // put back on the next turn of the event loop. Set at once, it could be cut to an outdated
    // range. If there are now fewer rooms, setValue stops at the new maximum.
    QTimer::singleShot(0, m_roomScroll,
                       [bar = m_roomScroll->verticalScrollBar(), scrolled] { bar->setValue(scrolled); });
    int occupied = 0;
    for (const QJsonValue &value : rooms)
        occupied += Room::fromJson(value.toObject()).status == roomStatus::occupied ? 1 : 0;
    // French takes the plural from two upwards, so each word is decided on its own count: 3 rooms
    // with 1 occupied give "3 chambres • 1 occupée", and an empty list gives "0 chambre • 0
    // occupée".
    m_legend->setText(QStringLiteral("%1 chambre%2 • %3 occupée%4")
                          .arg(rooms.size())
                          .arg(rooms.size() > 1 ? QStringLiteral("s") : QString())
                          .arg(occupied)
                          .arg(occupied > 1 ? QStringLiteral("s") : QString()));
}

void AccommodationView::filterBookings() {
    const ListFilter filter = m_bookingFilter->filter();
    // The domain function bears the same name as this method, which hides it inside the class; the
    // full qualification is what reaches it instead of calling this method again.
    m_model->setBookings(m_services.collections.list(CollectionId::Bookings),
                         orvalia::domain::filterBookings(m_services.collections, filter));
    const int rows = m_model->rowCount();
    // The two texts differ when nothing matches. With a filter and no row, the count is left empty
    // while the filter bar says "0 résultat"; without a filter, the bar says nothing and 12 rows
    // give "12 réservations" under the table.
    m_bookings->setCountText(
        rows == 0
            ? QString()
            : QStringLiteral("%1 réservation%2").arg(rows).arg(rows > 1 ? QStringLiteral("s") : QString()));
    m_bookingFilter->setResultText(
        filter.isEmpty()
            ? QString()
            : QStringLiteral("%1 résultat%2").arg(rows).arg(rows > 1 ? QStringLiteral("s") : QString()));
}

void AccommodationView::exportBookings(exports::ListFormat format) {
    // Typing not yet applied to the filter is applied first. Otherwise the file could hold the
    // rows of the previous search while the field already shows the new one.
    m_bookingFilter->flushTyping();
    const ListFilter filter = m_bookingFilter->filter();
    const QString path = m_services.files.saveFileName(
        exports::listFileName(QStringLiteral("reservations"), filter.period, format),
        exports::formatFilterName(format), exports::formatExtension(format));
    // An empty path means that no file was chosen, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    // The export takes its rows from the table's model through a callback, one row at a time, so
    // the file holds the filtered bookings in the order of the model. The filter copied above
    // gives the file name its period and the title its description.
    const BookingTableModel *model = m_model;
    const exports::ListTable table(
        QStringLiteral("Réservations"), BookingTableModel::exportColumns(), model->rowCount(),
        [model](qsizetype row, QList<ReportCell> &cells) { model->exportRow(static_cast<int>(row), cells); });
    m_services.dialogs.showAlert(exports::exportList(
        path, format, table,
        exports::listTitle(QStringLiteral("Réservations"), exports::filterParts(filter))));
}

RoomDialog *AccommodationView::roomDialog() const {
    return m_editors.content<RoomDialog>();
}

BookingDialog *AccommodationView::bookingDialog() const {
    return m_editors.content<BookingDialog>();
}

// The empty id tells saveRoom that this is a new room; openRoom passes the room's id through the
// same path.
void AccommodationView::openNewRoom() {
    runRoomEditor(QStringLiteral("Ajouter une Chambre"), RoomForm(), {});
}

// The form is filled from the record as it is now. A room no longer in the list, deleted at
// another desk for instance, opens nothing.
void AccommodationView::openRoom(const QString &roomId) {
    const RecordList &rooms = m_services.collections.list(CollectionId::Rooms);
    const qsizetype index = indexOfRecord(rooms, roomId);
    if (index < 0)
        return;
    runRoomEditor(QStringLiteral("Modifier la Chambre"),
                  RoomForm::fromRoom(Room::fromJson(rooms.at(index).toObject())), roomId);
}

// Shared by adding and editing. The form is read inside the callback, when saving is asked, so it
// holds what the user typed and not the values set here. The callback keeps its own copy of the id
// because it runs after this method has returned.
void AccommodationView::runRoomEditor(const QString &title, const RoomForm &form, const QString &editingId) {
    auto *dialog = new RoomDialog(currencySymbol(m_services.collections.currency()));
    dialog->setForm(form);
    m_editors.run(title, dialog, 760, [this, dialog, editingId] {
        return orvalia::domain::saveRoom(m_services.collections, dialog->form(), editingId, m_services.ids);
    });
}

// Gives decideAndWrite the decision and the question as two separate callbacks. The decision is
// worked out from the id and the collections when it is called, not from a record kept from
// before.
void AccommodationView::deleteRoomAsked(const QString &roomId) {
    decideAndWrite(
        m_services, [this, roomId] { return deleteRoom(m_services.collections, roomId); },
        [this] {
            return m_services.dialogs.askConfirm(roomMessages::deleteQuestion, QStringLiteral("Supprimer"));
        });
}

// Applies the status without a question. The callback may hold the arguments by reference because
// decideAndApply hands back the finished decision before this method ends. Only a refusal is told
// to the user; an accepted change shows through the changed signal.
void AccommodationView::setRoomStatusChosen(const QString &roomId, const QString &status) {
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return setRoomStatus(m_services.collections, roomId, status); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

void AccommodationView::openNewBooking() {
    runBookingEditor(QStringLiteral("Écran de Réservation Chambre"), std::nullopt);
}

void AccommodationView::openNewBooking(const BookingForm &chosen) {
    runBookingEditor(QStringLiteral("Écran de Réservation Chambre"), std::nullopt, chosen);
}

// The table and the chart both send their cancellations here, and the today page carries them out,
// so a booking is cancelled by the same steps wherever it was asked.
void AccommodationView::cancelBookingAsked(const QString &bookingId) {
    m_today->cancelAsked(bookingId);
}

// Finds the booking's row through the index of spans rather than by walking the list. An unknown
// id gives -1 and nothing opens. The row is used at once, before any question, while it still
// matches the list.
void AccommodationView::openBooking(const QString &bookingId) {
    const std::shared_ptr<const BookingSpans> spans = bookingSpans(m_services.collections);
    const qsizetype index = spans->rowById.value(bookingId, -1);
    if (index < 0)
        return;
    const Booking booking =
        Booking::fromJson(m_services.collections.list(CollectionId::Bookings).at(index).toObject());
    // A paid booking needs a confirmation before its form opens; the other statuses go straight to
    // it. The booking was copied above, so a change of the list during the question does not
    // disturb it.
    if (booking.status == bookingStatus::paid &&
        !m_services.dialogs.askConfirm(bookingMessages::paidEditWarning, bookingMessages::paidEditConfirm))
        return;
    runBookingEditor(QStringLiteral("Modifier la réservation"), booking);
}

// Shared by new and edited bookings. With a booking in "editing" its fields fill the form and
// "form" is not looked at; without one, "form" gives the starting values, empty by default or
// chosen on the chart, and the editing id stays empty.
void AccommodationView::runBookingEditor(const QString &title, const std::optional<Booking> &editing,
                                         const BookingForm &form) {
    const Collections &records = m_services.collections;
    const QString editingId = editing ? editing->id : QString();
    auto *dialog = new BookingDialog(records.list(CollectionId::Rooms), records.list(CollectionId::Guests),
                                     guestNames(records),
                                     RoomCalendar(bookingSpans(records), todayText(m_services.clock)),
                                     records.currency(), m_services.clock.today(), editingId);
    dialog->setForm(editing ? BookingForm::fromBooking(*editing) : form);
    // The checks run in this order at each attempt to save. A date problem is refused with its
    // text, a missing payment mode is ignored without a message from here, and only then is the
    // booking handed to saveBooking, which reads the clock and the form at that moment.
    m_editors.run(title, dialog, 640, [this, dialog, editingId] {
        if (const QString problem = dialog->dateProblem(); !problem.isEmpty())
            return Decision::refused(problem);
        if (dialog->paymentModeMissing())
            return Decision::ignored();
        return orvalia::domain::saveBooking(m_services.collections, dialog->form(), editingId,
                                            m_services.clock, m_services.ids);
    });
}

// The row found here serves only to word the question, which is built from the booking itself.
// Once the user has answered, only the id is used, as the row may by then belong to another
// booking.
void AccommodationView::deleteBookingAsked(const QString &bookingId) {
    const Collections &records = m_services.collections;
    const RecordList &bookings = records.list(CollectionId::Bookings);
    const std::shared_ptr<const BookingSpans> spans = bookingSpans(records);
    const qsizetype index = spans->rowById.value(bookingId, -1);
    if (index < 0)
        return;
    const Booking booking = Booking::fromJson(bookings.at(index).toObject());
    if (!m_services.dialogs.askConfirm(bookingDeletionQuestion(records, booking),
                                       bookingMessages::deleteConfirm))
        return;
    // The lists are read again: the question waited for the user.
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return deleteBooking(records, bookingId, todayText(m_services.clock)); });
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

} // namespace orvalia::frontdesk
