/*
 * Shows what a guest, a room's guest or a single stay still has to pay, prints it as a pro-forma,
 * and settles it into an invoice. The selection is held in three ids; currentBill turns them into
 * a bill, and rebuildBill keeps that bill in m_bill and fills the labels, the table, the buttons
 * and the settled bills from it. Changes in the collections come through refresh. Printing uses
 * the bill on show, while settling works the bill out again after the question and once more as it
 * is written, and stops if the charges differ.
 */
#include "BillingView.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IssuedDocuments.h"
#include "domain/Records.h"
#include "domain/frontdesk/Guest.h"
#include "domain/frontdesk/Invoice.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/Editor.h"
#include "widgets/FlowGrid.h"
#include "widgets/Icons.h"
#include "widgets/LogoLine.h"
#include "widgets/RecordChoiceModel.h"
#include "widgets/RecordTable.h"
#include "widgets/SearchableChoice.h"
#include "widgets/TableDelegates.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

namespace {

// Room buttons a row: three fit beside the guest selection and in a narrow window alike.
// The width a room's button needs to show "CH 101" and a guest's name whole.
constexpr int roomButtonWidth = 200;

// The rate in full, with the point the invoice prints it with.
QString rateText(double rate) {
    return numberInFull(rate, QLatin1Char('.'));
}

// Gives an empty object for an empty or unknown id, so a caller can read a field from the result
// without testing first and gets an empty text.
QJsonObject recordOf(const RecordList &list, const QString &id) {
    const qsizetype index = id.isEmpty() ? -1 : indexOfRecord(list, id);
    return index < 0 ? QJsonObject() : list.at(index).toObject();
}

} // namespace

// --- The bill's table ---

void BillLinesModel::setBill(const ClientBill &bill, const QString &currency) {
    // The reset brackets the change because the number of rows follows the bill: going from 2
    // lines to 4 takes the table from 5 rows to 7. Views drop their old indexes at the end of the
    // reset and read everything again.
    beginResetModel();
    m_bill = bill;
    m_currency = currency;
    endResetModel();
}

int BillLinesModel::rowCount(const QModelIndex &parent) const {
    // An empty bill has no rows at all, not three closing rows of zero, so the table can show its
    // empty message. A valid parent gives 0 because the rows have no children.
    if (parent.isValid() || m_bill.lines.isEmpty())
        return 0;
    // The three extra rows are the sub-total, the tax and the total. They exist only here and in
    // data, which must agree on their number and order.
    return static_cast<int>(m_bill.lines.size()) + 3;
}

int BillLinesModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillLinesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int lineCount = static_cast<int>(m_bill.lines.size());
    // Rows past the last line are the closing ones. With 2 lines, row 2 gives closing 0
    // (sub-total), row 3 gives 1 (tax) and row 4 gives 2 (total). This must be settled before the
    // line is read below, since there is no line at those rows.
    if (row >= lineCount) {
        // The closing rows: sub-total, tax, total.
        const int closing = row - lineCount;
        if (role == Qt::DisplayRole) {
            if (index.column() == DescriptionColumn) {
                return closing == 0   ? QStringLiteral("Sous-total HT")
                       : closing == 1 ? QStringLiteral("TVA %1%").arg(rateText(m_bill.rate))
                                      : QStringLiteral("TOTAL TTC");
            }
            if (index.column() == AmountColumn) {
                return formatMoney(closing == 0   ? m_bill.subtotal
                                   : closing == 1 ? m_bill.tax
                                                  : m_bill.total,
                                   m_currency);
            }
        }
        // The closing labels are aligned to the right as well as the amounts, so that each label
        // stands next to its figure.
        if (role == Qt::TextAlignmentRole && index.column() != KindColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::FontRole && closing == 2) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // Every other role is left empty, the record id among them: a closing row stands for no
        // record.
        return {};
    }
    const BillLine &line = m_bill.lines.at(row);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case KindColumn:
            return line.kind;
        case DescriptionColumn:
            return line.description;
        case AmountColumn:
            return formatMoney(line.amount, m_currency);
        default:
            return {};
        }
    // The reference is given under its own role, for a delegate that draws a second line. It is
    // not part of the display text, which stays the description alone.
    case SecondLineRole:
        return index.column() == DescriptionColumn ? QVariant(QStringLiteral("Réf. ") + line.refId)
                                                   : QVariant();
    case Qt::AccessibleTextRole:
        // A screen reader reads the line drawn under the description too.
        return index.column() == DescriptionColumn
                   ? QVariant(line.description + QStringLiteral(", Réf. ") + line.refId)
                   : QVariant();
    // The tone depends on the kind of line: violet for a stay, amber for anything else. Columns
    // other than the kind have none.
    case BadgeToneRole:
        return index.column() == KindColumn
                   ? QVariant(line.isStay() ? QStringLiteral("violet") : QStringLiteral("amber"))
                   : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == AmountColumn ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant();
    // The id is the same for all the columns, so the line can be identified from whichever cell
    // was used.
    case RecordIdRole:
        return line.id;
    default:
        return {};
    }
}

QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case KindColumn:
        return QStringLiteral("Type");
    case DescriptionColumn:
        return QStringLiteral("Description / Référence");
    case AmountColumn:
        return QStringLiteral("Montant");
    default:
        return {};
    }
}

// --- The settled bills ---

void SettledBillsModel::setBills(const QList<SettledBill> &bills, const QString &currency) {
    // The bills and the currency change inside one reset, so no view can read new amounts with the
    // old currency.
    beginResetModel();
    m_bills = bills;
    m_currency = currency;
    endResetModel();
}

int SettledBillsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_bills.size());
}

int SettledBillsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SettledBillsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_bills.size())
        return {};
    const SettledBill &bill = m_bills.at(index.row());
    // The id is answered before the columns are looked at and keeps its original case. The number
    // column shows it in capitals, so the displayed text must not be used to find a bill: reprint
    // compares the id exactly.
    if (role == RecordIdRole)
        return bill.invoiceId;
    if (role == Qt::TextAlignmentRole && index.column() == TotalColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip gives the same text as the cell, which lets a text cut by a narrow column be
    // read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case NumberColumn:
        return bill.invoiceId.toUpper();
    case DateColumn:
        // The instant is shown in the desk's local time. A bill without a valid date gets an empty
        // cell.
        return bill.issuedAt.isValid()
                   ? bill.issuedAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                   : QString();
    case LinesColumn:
        // The bill remembers how many lines it had when settled, and some of their records may be
        // gone since. With 5 lines of which 3 are still found, the cell reads "3 sur 5 (lignes
        // supprimées depuis)"; when all are found it is just "5".
        if (bill.linesFound < bill.lineCount)
            return QStringLiteral("%1 sur %2 (lignes supprimées depuis)")
                .arg(bill.linesFound)
                .arg(bill.lineCount);
        return QString::number(bill.lineCount);
    case TotalColumn:
        return formatMoney(bill.total, m_currency);
    default:
        return {};
    }
}

QVariant SettledBillsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn:
        return QStringLiteral("N° de facture");
    case DateColumn:
        return QStringLiteral("Réglée le");
    case LinesColumn:
        return QStringLiteral("Lignes");
    case TotalColumn:
        return QStringLiteral("Total TTC");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

// --- The view ---

BillingView::BillingView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_guestChoice(nullptr)
    , m_guests(new RecordChoiceModel(services.collections, CollectionId::Guests,
                                     QStringLiteral("Sélectionner par nom"), guestChoiceLabel, this,
                                     guestChoiceSearchText))
    , m_shownGuest(new QLabel)
    , m_shownContact(new QLabel)
    , m_roomSearch(new QLineEdit)
    , m_roomPanel(new QWidget)
    , m_roomGrid(new QGridLayout(m_roomPanel))
    , m_heading(new QLabel)
    , m_total(new QLabel)
    , m_tax(new QLabel)
    , m_model(new BillLinesModel(this))
    , m_table(new RecordTable(QStringLiteral("Aucune facture en attente pour cette sélection.")))
    , m_printA4(new Button(QStringLiteral("Facture A4"), Button::Kind::Outline))
    , m_print58(new Button(QStringLiteral("Ticket 58 mm"), Button::Kind::Outline))
    , m_print80(new Button(QStringLiteral("Ticket 80 mm"), Button::Kind::Outline))
    , m_settle(new Button(QStringLiteral("Encaisser + PDF A4"), Button::Kind::Primary))
    , m_settledCard(nullptr)
    , m_settledModel(new SettledBillsModel(this))
    , m_settledTable(new RecordTable(QStringLiteral("Aucune facture réglée pour ce client."))) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_table->view()->setAccessibleName(QStringLiteral("Factures en attente"));
    m_settledTable->view()->setAccessibleName(QStringLiteral("Factures réglées"));
    setObjectName(QStringLiteral("billingView"));
    // Typed into, the choice offers the guests holding every word typed (name, telephone, identity
    // number), so that namesakes are told apart.
    m_guestChoice = new SearchableChoice(m_guests);
    auto *title = new QLabel(QStringLiteral("Facturation Client"));
    title->setObjectName(QStringLiteral("viewTitle"));

    // The guest chosen by name.
    auto *guestCard = new Card(QStringLiteral("Sélection du client"));
    auto *choiceLabel = new QLabel(QStringLiteral("Client enregistré"));
    choiceLabel->setObjectName(QStringLiteral("fieldLabel"));
    // A label's buddy ties the field's name to the control, which also lets assistive tools
    // announce it.
    choiceLabel->setBuddy(m_guestChoice);
    auto *shownLabel = new QLabel(QStringLiteral("Client affiché"));
    shownLabel->setObjectName(QStringLiteral("fieldLabel"));
    shownLabel->setBuddy(m_shownGuest);
    m_shownGuest->setObjectName(QStringLiteral("billedGuest"));
    m_shownContact->setObjectName(QStringLiteral("mutedText"));
    // Long names and addresses wrap rather than widen the view.
    for (QLabel *label : {m_shownGuest, m_shownContact, m_heading}) {
        label->setWordWrap(true);
        label->setMinimumWidth(0);
        // With the Ignored policy the text's own width no longer counts in the layout; the label
        // takes the width it is given and wraps inside it. The minimum of 0 alone would not stop a
        // long name from asking for more room.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    guestCard->body()->addWidget(choiceLabel);
    guestCard->body()->addWidget(m_guestChoice);
    guestCard->body()->addSpacing(8);
    guestCard->body()->addWidget(shownLabel);
    guestCard->body()->addWidget(m_shownGuest);
    guestCard->body()->addWidget(m_shownContact);
    guestCard->body()->addStretch();

    // The guest found by a room.
    auto *roomCard = new Card(QStringLiteral("Sélection par numéro de chambre"));
    m_roomSearch->setPlaceholderText(QStringLiteral("Rechercher un numéro de chambre..."));
    m_roomSearch->setAccessibleName(QStringLiteral("Rechercher un numéro de chambre"));
    QAction *searchIcon = m_roomSearch->addAction(appIcon(Icon::Search), QLineEdit::LeadingPosition);
    searchIcon->setText(QStringLiteral("Rechercher une chambre"));
    // The icon's button is named for screen readers after its action.
    for (QToolButton *button : m_roomSearch->findChildren<QToolButton *>())
        button->setAccessibleName(searchIcon->text());
    m_roomGrid->setContentsMargins(0, 0, 0, 0);
    m_roomGrid->setSpacing(8);
    roomCard->body()->addWidget(m_roomSearch);
    roomCard->body()->addWidget(m_roomPanel);
    roomCard->body()->addStretch();

    // In a narrow window the room selection goes under the guest selection.
    auto *selection = new FlowGrid(16);
    // The two cards share the width one to two, as the room buttons need more space than a single
    // choice.
    selection->addWidget(guestCard, 1);
    selection->addWidget(roomCard, 2);

    // The bill.
    auto *billCard = new Card(QStringLiteral("Facturation automatique Hébergement + Restauration"));
    m_heading->setObjectName(QStringLiteral("sectionHeading"));
    auto *sentence = new QLabel(QStringLiteral(
        "L'hébergement non payé et les commandes restaurant validées avec « Ajouter à la facture du client » "
        "apparaissent ici."));
    sentence->setObjectName(QStringLiteral("mutedText"));
    sentence->setWordWrap(true);
    auto *totalTitle = new QLabel(QStringLiteral("Total réel à payer"));
    totalTitle->setObjectName(QStringLiteral("figureTitle"));
    m_total->setObjectName(QStringLiteral("figureValue"));
    m_tax->setObjectName(QStringLiteral("mutedText"));
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    figures->addWidget(totalTitle, 0, Qt::AlignRight);
    figures->addWidget(m_total, 0, Qt::AlignRight);
    figures->addWidget(m_tax, 0, Qt::AlignRight);
    auto *billTop = new QHBoxLayout;
    auto *headingColumn = new QVBoxLayout;
    headingColumn->addWidget(m_heading);
    headingColumn->addWidget(sentence);
    billTop->addLayout(headingColumn, 1);
    billTop->addLayout(figures);

    m_table->setModel(m_model, 52, BillLinesModel::DescriptionColumn, {150, 0, 170});
    m_table->setMinimumHeight(220);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    for (Button *button : {m_printA4, m_print58, m_print80})
        button->setIcon(appIcon(Icon::Printer));
    m_settle->setIcon(appIcon(Icon::Check, palette::white));
    buttons->addWidget(m_printA4);
    buttons->addWidget(m_print58);
    buttons->addWidget(m_print80);
    buttons->addWidget(m_settle);

    billCard->body()->addLayout(billTop);
    billCard->body()->addWidget(m_table, 1);
    billCard->body()->addLayout(buttons);

    // The guest's settled bills, to print one again.
    auto *settledCard = new Card(QStringLiteral("Factures réglées du client"));
    m_settledCard = settledCard;
    auto *settledNote = new QLabel(QStringLiteral(
        "Une facture réglée se réimprime à l’identique : même numéro, même date, mêmes lignes."));
    settledNote->setObjectName(QStringLiteral("mutedText"));
    settledNote->setWordWrap(true);
    m_settledTable->setModel(m_settledModel, 44, SettledBillsModel::LinesColumn, {170, 150, 0, 160, 150});
    m_settledTable->keepColumnWidth(SettledBillsModel::TotalColumn);
    m_settledTable->setMinimumStretchWidth(80);
    m_settledTable->setRowActions(SettledBillsModel::ActionsColumn,
                                  {{QStringLiteral("Réimprimer"), false, Icon::Printer, false}});
    m_settledTable->view()->setAccessibleName(QStringLiteral("Factures réglées du client"));
    m_settledTable->setMinimumHeight(150);
    settledCard->body()->addWidget(settledNote);
    settledCard->body()->addWidget(m_settledTable, 1);
    // No guest is chosen yet, so there is nothing to show here. From then on rebuildSettled alone
    // decides whether the card is visible.
    settledCard->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(selection);
    layout->addWidget(billCard, 1);
    // These two are kept so that showStay can hide them; the rest of the layout is not needed
    // after the constructor.
    m_title = title;
    m_selection = selection;
    layout->addWidget(settledCard);

    // The activated signal comes only from a choice made by the user, not from setCurrentIndex, so
    // rebuildGuests can move the selection without coming back here. Entry 0 is the invitation to
    // choose, and it clears the guest.
    connect(m_guestChoice, &QComboBox::activated, this, [this](int index) {
        chooseGuest(index <= 0 ? QString() : m_guestChoice->itemData(index).toString());
    });
    // Each change of the search text sorts the buttons again. The room already chosen keeps its
    // bill on show even when the search hides its button.
    connect(m_roomSearch, &QLineEdit::textChanged, this, [this] { rebuildRooms(); });
    connect(m_printA4, &QPushButton::clicked, this, [this] { print(QStringLiteral("a4")); });
    connect(m_print58, &QPushButton::clicked, this, [this] { print(QStringLiteral("thermal58")); });
    connect(m_print80, &QPushButton::clicked, this, [this] { print(QStringLiteral("thermal80")); });
    connect(m_settle, &QPushButton::clicked, this, &BillingView::settle);
    connect(m_settledTable, &RecordTable::actionTriggered, this,
            [this](const QString &invoiceId, int) { reprint(invoiceId); });
    // Saves from this view and from elsewhere both arrive through this signal, so settle does not
    // redraw anything after it has written.
    connect(&services.collections, &Collections::changed, this, &BillingView::refresh);

    rebuildGuests();
    rebuildRooms();
    rebuildBill();
}

// The count of columns is worked out after the event, on the next turn of the event loop, because
// the panel inside has not yet been given its new width while the view itself is being resized.
void BillingView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // As many room buttons side by side as show their names whole, once the panel has its width.
    QTimer::singleShot(0, this, [this] {
        // A panel 650 wide gives 650 / 200 = 3 columns. One of 150 gives 0, raised to 1, and one
        // of 1000 gives 5, lowered to 4. The lower bound is needed: rebuildRooms divides by this
        // number.
        const int columns = std::clamp(m_roomPanel->width() / roomButtonWidth, 1, 4);
        // The buttons are placed again only when the number of columns changes, not at each step
        // while the window is being dragged.
        if (columns != m_roomColumns) {
            m_roomColumns = columns;
            rebuildRooms();
        }
    });
}

// Turns the view to a single stay. The guest and room ids are cleared so that only one selection
// exists; the name shown then comes from the bill itself.
void BillingView::showStay(const QString &bookingId) {
    m_stayId = bookingId;
    m_guestId.clear();
    m_roomId.clear();
    // One stay's bill alone: no other guest or room to choose, no earlier bills.
    m_title->hide();
    m_selection->hide();
    rebuildBill();
}

// The single place where the selection becomes a bill. A stay comes before the guest and the room.
// The result is worked out from the collections at each call, which settle uses to see whether the
// bill has changed since it was shown.
ClientBill BillingView::currentBill() const {
    if (!m_stayId.isEmpty())
        return stayBill(m_services.collections, m_stayId);
    return clientBill(m_services.collections, m_guestId, m_roomId);
}

// A choice by name replaces a choice by room, hence the cleared room id: left in place, it would
// keep its button checked and the guest list on its first entry. The three parts are then redrawn
// from the new selection.
void BillingView::chooseGuest(const QString &guestId) {
    m_guestId = guestId;
    m_roomId.clear();
    rebuildGuests();
    rebuildRooms();
    rebuildBill();
}

// The guest is deduced from the room and may be empty when the room has no open bill. The room id
// is kept all the same, so that its button stays checked and the heading can name the room.
void BillingView::chooseRoom(const QString &roomId) {
    m_roomId = roomId;
    m_guestId = guestOfRoom(m_services.collections, roomId);
    rebuildGuests();
    rebuildRooms();
    rebuildBill();
}

// Follows what each part reads. The room buttons name the guest of an open bill, so guests, rooms
// and bookings all redraw them. Orders and settings touch only the bill: its lines, its rate or
// its currency.
void BillingView::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Guests:
        // Names, telephones and numbers may have changed: the choice reads them again.
        m_guests->reload();
        rebuildGuests();
        rebuildRooms();
        rebuildBill();
        break;
    case CollectionId::Rooms:
    case CollectionId::Bookings:
        rebuildRooms();
        rebuildBill();
        break;
    case CollectionId::Orders:
    case CollectionId::Settings:
        rebuildBill();
        break;
    default:
        break;
    }
}

void BillingView::rebuildGuests() {
    // Signals are held back while the entries and the selection are put in place, so that setting
    // them from code is not taken for a choice by the user. The blocker frees them when the method
    // ends.
    const QSignalBlocker blocker(m_guestChoice);
    // The model has one entry more than there are guests, the invitation to choose: 10 guests make
    // 11 rows. Another number means the list has grown or shrunk since it was read.
    if (m_guests->rowCount() != m_services.collections.list(CollectionId::Guests).size() + 1)
        m_guests->reload();
    int current = 0;
    if (m_roomId.isEmpty() && !m_guestId.isEmpty()) {
        const auto names =
            m_services.collections.derived<GuestNames>(CollectionId::Guests, GuestNames::build);
        // The entry is the guest's row plus one, for the invitation at the top: row 4 is entry 5.
        // A guest no longer found gives -1 + 1 = 0, which falls back on the invitation. A choice
        // made by room skips this and also leaves entry 0.
        current = static_cast<int>(names->rowById.value(m_guestId, -1)) + 1;
    }
    m_guestChoice->setCurrentIndex(current);
}

void BillingView::rebuildRooms() {
    const Collections &records = m_services.collections;
    const QString search = m_roomSearch->text().toLower();
    // The buttons are kept from one change to the next: only their texts follow the bookings.
    QHash<QString, QPushButton *> previous;
    // The known buttons move to a map of leftovers and are taken back one by one as their rooms
    // are met. What remains at the end belongs to rooms deleted or hidden by the search. A kept
    // button also keeps the keyboard focus.
    previous.swap(m_buttonByRoom);
    m_roomButtons.clear();
    int placed = 0;
    for (const QJsonValue &value : records.list(CollectionId::Rooms)) {
        const QJsonObject room = value.toObject();
        const QString number = textField(room, QLatin1StringView("number"));
        const QString id = textField(room, QLatin1StringView("id"));
        // The search matches anywhere in the number, in either case: "10" keeps 101 and 210. An
        // empty search is contained in every number, so it keeps all the rooms. A second room with
        // an id already placed is passed over, as the map holds one button for an id.
        if (!number.toLower().contains(search) || m_buttonByRoom.contains(id))
            continue;
        const QString guestId = guestOfRoom(records, id);
        const QString text = QStringLiteral("CH %1\n%2")
                                 .arg(number, guestId.isEmpty() ? QStringLiteral("Aucune facture ouverte")
                                                                : textField(guestById(records, guestId),
                                                                            QLatin1StringView("name")));
        QPushButton *button = previous.take(id);
        if (!button) {
            button = new QPushButton;
            button->setObjectName(QStringLiteral("roomBillButton"));
            // A long room number or guest name is cut rather than widening the view; the
            // tooltip and the accessible description give it whole.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setMinimumWidth(60);
            button->setCheckable(true);
            button->setCursor(Qt::PointingHandCursor);
            // The id is captured when the button is made. It stays right for the button's whole
            // life, because a button is only ever taken back under the same id.
            connect(button, &QPushButton::clicked, this, [this, id] { chooseRoom(id); });
        }
        // The guest's name is shown as typed, an "&" included.
        setUserText(button, text);
        button->setToolTip(text);
        button->setAccessibleName(QStringLiteral("Chambre ") + number);
        // The description is what follows the first line break of the text, so the guest's name or
        // "Aucune facture ouverte"; the room's number is already in the accessible name.
        button->setAccessibleDescription(text.section(QLatin1Char('\n'), 1));
        // A click toggles a checkable button by itself, so the state is set again from the chosen
        // room: clicking the same room twice leaves it checked. setChecked does not emit clicked,
        // so this does not call chooseRoom.
        button->setChecked(!m_roomId.isEmpty() && id == m_roomId);
        // The places are filled row by row: with 3 columns, the button placed fifth has placed =
        // 4, so row 1 and column 1. Adding a button already in the grid moves it to its new place.
        m_roomGrid->addWidget(button, placed / m_roomColumns, placed % m_roomColumns);
        button->show();
        m_roomButtons.append(button);
        m_buttonByRoom.insert(id, button);
        ++placed;
    }
    // The deletion waits for the event loop. This method can run inside the clicked signal of one
    // of these buttons, through chooseRoom, and destroying the button during its own signal would
    // crash.
    for (QPushButton *button : std::as_const(previous))
        button->deleteLater();
}

void BillingView::rebuildBill() {
    const Collections &records = m_services.collections;
    const QString currency = records.currency();
    // Keeps the bill for print, settle and rebuildSettled, which all read m_bill. It has to be
    // replaced before anything below is filled in.
    m_bill = currentBill();
    // The guest comes from the bill and not from m_guestId, which is empty when a single stay is
    // shown.
    const QJsonObject guest = guestById(records, m_bill.guestId);
    const QString name = textField(guest, QLatin1StringView("name"));
    if (!guest.isEmpty()) {
        m_shownGuest->setText(name);
        const QString email = textField(guest, QLatin1StringView("email"));
        m_shownContact->setText(textField(guest, QLatin1StringView("phone")) + QStringLiteral(" • ") +
                                (email.isEmpty() ? QStringLiteral("email non renseigné") : email));
        m_shownContact->show();
        m_heading->setText(name);
    } else {
        m_shownGuest->setText(QStringLiteral("Aucun client sélectionné"));
        m_shownContact->hide();
        // Without a guest, the heading tells a room with no open bill, such as "Chambre 101", from
        // no selection at all. The settlement question quotes this heading, so it must be filled
        // in either case.
        if (!m_roomId.isEmpty()) {
            const QString number =
                textField(recordOf(records.list(CollectionId::Rooms), m_roomId), QLatin1StringView("number"));
            m_heading->setText(QStringLiteral("Chambre ") + number);
        } else {
            m_heading->setText(QStringLiteral("Aucune sélection"));
        }
    }
    m_total->setText(formatMoney(m_bill.total, currency));
    m_tax->setText(
        QStringLiteral("TVA %1% : %2").arg(rateText(m_bill.rate), formatMoney(m_bill.tax, currency)));
    m_model->setBill(m_bill, currency);
    // The four buttons follow the presence of lines, not the total: a bill whose lines add up to
    // zero can still be printed and settled.
    const bool usable = !m_bill.lines.isEmpty();
    for (Button *button : {m_printA4, m_print58, m_print80, m_settle})
        button->setEnabled(usable);
    // Comes last because it reads the guest of the bill just stored.
    rebuildSettled();
}

void BillingView::rebuildSettled() {
    const QList<SettledBill> bills = settledBillsOfGuest(m_services.collections, m_bill.guestId);
    m_settledModel->setBills(bills, m_services.collections.currency());
    // The card needs a guest and is never shown for a single stay. With a guest who has settled
    // nothing it does appear, with the table's empty message.
    m_settledCard->setVisible(!m_bill.guestId.isEmpty() && m_stayId.isEmpty());
}

void BillingView::print(const QString &pageFormat) {
    // The two refusals are kept apart: the first means that no guest, room or stay is chosen, the
    // second that the one chosen has nothing left to pay.
    if (m_guestId.isEmpty() && m_roomId.isEmpty() && m_stayId.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingSelected);
        return;
    }
    if (m_bill.lines.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingToBill);
        return;
    }
    // A bill not settled yet prints as a pro-forma: only its settlement issues the invoice.
    const QJsonObject document = clientBillDocument(m_services.collections, m_bill, m_services.ids);
    // Printing is a function supplied by the application and may be unset; the document is then
    // simply not printed.
    if (m_services.printInvoice)
        m_services.printInvoice(invoiceKind::proForma, document, pageFormat);
}

// Goes through fixed stages: check the selection, show the amounts, check the bill again after the
// answer, make the document, write the settlement, then print. A stage that fails ends the method,
// so nothing is printed for a bill that was not settled.
void BillingView::settle() {
    if (m_guestId.isEmpty() && m_roomId.isEmpty() && m_stayId.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingSelected);
        return;
    }
    if (m_bill.lines.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingToBill);
        return;
    }
    // Nothing is written before the cashier has seen what is to be collected, tax included.
    const QString currency = m_services.collections.currency();
    // All the texts go in through one call to arg, which replaces the markers in a single pass.
    // With chained calls, a guest's name holding "%2" would be taken for a marker and receive an
    // amount.
    const QString question =
        QStringLiteral(
            "Encaisser la facture de %1 ?\n\nTotal à encaisser : %2 TTC\n(sous-total HT %3, TVA %4 % : %5)")
            .arg(m_heading->text(), formatMoney(m_bill.total, currency),
                 formatMoney(m_bill.subtotal, currency), rateText(m_bill.rate),
                 formatMoney(m_bill.tax, currency));
    // What the question shows is what may be collected: another desk may change the bill while
    // it is open (an order added, a stay settled), and the view then shows the bill anew.
    const ClientBill shown = m_bill;
    if (!m_services.dialogs.askConfirm(question, QStringLiteral("Encaisser")))
        return;
    // The bill as it stands at the confirmation, settled at one instant read once: the paid
    // records, the revenue entries and the invoice's date share it.
    const ClientBill bill = currentBill();
    // The bill may have been settled elsewhere while the question was open, which leaves no lines.
    // This is told apart from a bill that still has lines but other charges, as the cashier has
    // something different to do in each case.
    if (bill.lines.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingToBill);
        return;
    }
    // The comparison is with the copy made before the question, not with m_bill, which refresh may
    // have replaced in the meantime. Agreeing to one amount therefore never collects another.
    if (!chargesTheSame(bill, shown)) {
        m_services.dialogs.showAlert(billingMessages::changedMeanwhile);
        return;
    }
    // The clock is read once and frozen. Read separately at each use, a settlement made around
    // midnight could date its payment and its invoice on different days.
    const FixedClock instant(m_services.clock.now());
    // The document is made before the settlement, so that it shows every line settled.
    const QJsonObject document =
        settledBillDocument(m_services.collections, bill, m_services.ids, instant.now());
    // Settled on the bill as it is now at every desk: a bill settled elsewhere meanwhile is refused.
    const Decision decision = m_services.collections.decideAndApply([&] {
        // The bill is worked out inside the callback, from the collections as they are when the
        // decision is taken. It is compared with the same copy as the bill behind the document, so
        // the document and the records being settled carry the same charges.
        const ClientBill current = currentBill();
        if (current.lines.isEmpty())
            return Decision::refused(billingMessages::nothingToBill);
        if (!chargesTheSame(current, shown))
            return Decision::refused(billingMessages::changedMeanwhile);
        // Kept modifiable because an accepted settlement is completed below, before it is
        // returned. A refusal goes back as it is, with its own message, and no invoice is attached
        // to it.
        Decision settled = settleClientBill(m_services.collections, current, instant, m_services.ids);
        if (settled.isAccepted()) {
            // The invoice goes in the register of issued documents with the settlement.
            settled.change = withSettledInvoice(settled.change, document);
            // The invoice is composed here with the frozen instant and the A4 format, the format
            // printed after the settlement, and the composed result is what goes into the register
            // entry.
            const QJsonObject &settings = m_services.collections.settings();
            const InvoiceDocument invoice = InvoiceDocument::fromJson(document);
            const ComposedInvoice composed =
                composeInvoice(invoiceKind::clientBill, invoice, settings, instant.now(),
                               QStringLiteral("a4"), makeLogoLine);
            withIssuedDocument(settled.change, m_services.collections,
                               issuedInvoice(composed, invoice, settings, instant.now()));
        }
        return settled;
    });
    // A refusal is explained to the cashier, including one returned by the callback above. A
    // decision neither refused nor accepted ends without a message. In both cases the document
    // made earlier is dropped and never printed.
    if (decision.isRefused()) {
        m_services.dialogs.showAlert(decision.message);
        return;
    }
    if (!decision.isAccepted())
        return;
    // Reached only once the settlement is accepted. The document printed is the very one handed to
    // the change, so the paper and the stored invoice show the same number, date and lines.
    if (m_services.printInvoice)
        m_services.printInvoice(invoiceKind::clientBill, document, QStringLiteral("a4"));
}

// Looks the invoice up among the bills in the table and prints the document held with it, in A4.
// Nothing is worked out again from the current selection, no new invoice is issued, and an id not
// in the table does nothing.
void BillingView::reprint(const QString &invoiceId) {
    for (const SettledBill &bill : m_settledModel->bills()) {
        if (bill.invoiceId != invoiceId)
            continue;
        if (m_services.printInvoice)
            m_services.printInvoice(invoiceKind::clientBill, bill.document, QStringLiteral("a4"));
        return;
    }
}

} // namespace orvalia::frontdesk
