#include "BillingView.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/Editor.h"
#include "widgets/FlowGrid.h"
#include "widgets/Icons.h"
#include "widgets/RecordChoiceModel.h"
#include "widgets/RecordTable.h"
#include "widgets/TableDelegates.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

namespace {

// Room buttons a row: three fit beside the guest selection and in a narrow window alike.
constexpr int roomColumns = 3;

QString rateText(double rate) {
    return QString::number(rate);
}

QJsonObject recordOf(const RecordList &list, const QString &id) {
    const qsizetype index = id.isEmpty() ? -1 : indexOfRecord(list, id);
    return index < 0 ? QJsonObject() : list.at(index).toObject();
}

} // namespace

// --- The bill's table ---

void BillLinesModel::setBill(const ClientBill &bill, const QString &currency) {
    beginResetModel();
    m_bill = bill;
    m_currency = currency;
    endResetModel();
}

int BillLinesModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || m_bill.lines.isEmpty())
        return 0;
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
        if (role == Qt::TextAlignmentRole && index.column() != KindColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::FontRole && closing == 2) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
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
    case SecondLineRole:
        return index.column() == DescriptionColumn ? QVariant(QStringLiteral("Réf. ") + line.refId)
                                                   : QVariant();
    case BadgeToneRole:
        return index.column() == KindColumn
                   ? QVariant(line.isStay() ? QStringLiteral("violet") : QStringLiteral("amber"))
                   : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == AmountColumn ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant();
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

// --- The view ---

BillingView::BillingView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_guestChoice(new QComboBox)
    , m_guests(new RecordChoiceModel(
          services.collections, CollectionId::Guests, QStringLiteral("Sélectionner par nom"),
          [](const QJsonObject &guest) {
              const QString name = textField(guest, QLatin1StringView("name"));
              const QString phone = textField(guest, QLatin1StringView("phone"));
              return QString(name + QStringLiteral(" — ") + phone);
          },
          this))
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
    , m_settle(new Button(QStringLiteral("Encaisser + PDF A4"), Button::Kind::Primary)) {
    setObjectName(QStringLiteral("billingView"));
    setChoiceModel(m_guestChoice, m_guests);
    auto *title = new QLabel(QStringLiteral("Facturation Client"));
    title->setObjectName(QStringLiteral("viewTitle"));

    // The guest chosen by name.
    auto *guestCard = new Card(QStringLiteral("Sélection du client"));
    auto *choiceLabel = new QLabel(QStringLiteral("Client enregistré"));
    choiceLabel->setObjectName(QStringLiteral("fieldLabel"));
    choiceLabel->setBuddy(m_guestChoice);
    auto *shownLabel = new QLabel(QStringLiteral("Client affiché"));
    shownLabel->setObjectName(QStringLiteral("fieldLabel"));
    shownLabel->setBuddy(m_shownGuest);
    m_shownGuest->setObjectName(QStringLiteral("billedGuest"));
    m_shownContact->setObjectName(QStringLiteral("mutedText"));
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
    m_roomSearch->addAction(appIcon(Icon::Search), QLineEdit::LeadingPosition);
    m_roomGrid->setContentsMargins(0, 0, 0, 0);
    m_roomGrid->setSpacing(8);
    roomCard->body()->addWidget(m_roomSearch);
    roomCard->body()->addWidget(m_roomPanel);
    roomCard->body()->addStretch();

    // In a narrow window the room selection goes under the guest selection.
    auto *selection = new FlowGrid(16);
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(selection);
    layout->addWidget(billCard, 1);

    connect(m_guestChoice, &QComboBox::activated, this, [this](int index) {
        chooseGuest(index <= 0 ? QString() : m_guestChoice->itemData(index).toString());
    });
    connect(m_roomSearch, &QLineEdit::textChanged, this, [this] { rebuildRooms(); });
    connect(m_printA4, &QPushButton::clicked, this, [this] { print(QStringLiteral("a4"), false); });
    connect(m_print58, &QPushButton::clicked, this, [this] { print(QStringLiteral("thermal58"), false); });
    connect(m_print80, &QPushButton::clicked, this, [this] { print(QStringLiteral("thermal80"), false); });
    connect(m_settle, &QPushButton::clicked, this, [this] { print(QStringLiteral("a4"), true); });
    connect(&services.collections, &Collections::changed, this, &BillingView::refresh);

    rebuildGuests();
    rebuildRooms();
    rebuildBill();
}

void BillingView::chooseGuest(const QString &guestId) {
    m_guestId = guestId;
    m_roomId.clear();
    rebuildGuests();
    rebuildRooms();
    rebuildBill();
}

void BillingView::chooseRoom(const QString &roomId) {
    m_roomId = roomId;
    m_guestId = guestOfRoom(m_services.collections, roomId);
    rebuildGuests();
    rebuildRooms();
    rebuildBill();
}

void BillingView::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Guests:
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
    const QSignalBlocker blocker(m_guestChoice);
    if (m_guests->rowCount() != m_services.collections.list(CollectionId::Guests).size() + 1)
        m_guests->reload();
    int current = 0;
    if (m_roomId.isEmpty() && !m_guestId.isEmpty()) {
        const auto names =
            m_services.collections.derived<GuestNames>(CollectionId::Guests, GuestNames::build);
        current = static_cast<int>(names->rowById.value(m_guestId, -1)) + 1;
    }
    m_guestChoice->setCurrentIndex(current);
}

void BillingView::rebuildRooms() {
    const Collections &records = m_services.collections;
    const QString search = m_roomSearch->text().toLower();
    // The buttons are kept from one change to the next: only their texts follow the bookings.
    QHash<QString, QPushButton *> previous;
    previous.swap(m_buttonByRoom);
    m_roomButtons.clear();
    int placed = 0;
    for (const QJsonValue &value : records.list(CollectionId::Rooms)) {
        const QJsonObject room = value.toObject();
        const QString number = textField(room, QLatin1StringView("number"));
        const QString id = textField(room, QLatin1StringView("id"));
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
            button->setCheckable(true);
            button->setCursor(Qt::PointingHandCursor);
            connect(button, &QPushButton::clicked, this, [this, id] { chooseRoom(id); });
        }
        button->setText(text);
        button->setAccessibleName(QStringLiteral("Chambre ") + number);
        button->setChecked(!m_roomId.isEmpty() && id == m_roomId);
        m_roomGrid->addWidget(button, placed / roomColumns, placed % roomColumns);
        button->show();
        m_roomButtons.append(button);
        m_buttonByRoom.insert(id, button);
        ++placed;
    }
    for (QPushButton *button : std::as_const(previous))
        button->deleteLater();
}

void BillingView::rebuildBill() {
    const Collections &records = m_services.collections;
    const QString currency = records.currency();
    m_bill = clientBill(records, m_guestId, m_roomId);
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
    const bool usable = !m_bill.lines.isEmpty();
    for (Button *button : {m_printA4, m_print58, m_print80, m_settle})
        button->setEnabled(usable);
}

void BillingView::print(const QString &pageFormat, bool settle) {
    if (m_guestId.isEmpty() && m_roomId.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingSelected);
        return;
    }
    if (m_bill.lines.isEmpty()) {
        m_services.dialogs.showAlert(billingMessages::nothingToBill);
        return;
    }
    // The document is made before the settlement, so that it shows every line settled.
    const QJsonObject document = clientBillDocument(m_services.collections, m_bill, m_services.ids);
    if (settle) {
        const Decision decision =
            settleClientBill(m_services.collections, m_bill, m_services.clock, m_services.ids);
        if (decision.isRefused()) {
            m_services.dialogs.showAlert(decision.message);
            return;
        }
        if (decision.isAccepted())
            m_services.collections.apply(decision.change);
    }
    if (m_services.printInvoice)
        m_services.printInvoice(QStringLiteral("client-bill"), document, pageFormat);
}

} // namespace orvalia::frontdesk
