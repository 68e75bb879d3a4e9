/*
 * Turns room records into cards and arranges them through CardGrid. RoomGrid keeps the records and
 * the currency, and m_cardsStale tells whether the cards still have to be made from them, which
 * happens on show, on a call to cards(), or at once if the grid is visible. A card is a snapshot
 * of its room: new data means new cards, not an update of the old ones. What the user does on a
 * card leaves it as a signal with the room's id, which the grid repeats as its own; neither class
 * changes a record.
 */
#include "RoomGrid.h"

#include "widgets/Style.h"

#include "domain/Formatting.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

namespace {

// CardGrid gets this width, while a card sets its own minimum 20 pixels lower, at 290.
constexpr int cardMinimumWidth = 310;

// The argument is the amenity's index in roomAmenityFlags(), so the cases depend on the order of
// that table. Index 5 and anything unlisted get the parking icon: a further amenity with a badge
// needs a case of its own.
Icon badgeIcon(int amenity) {
    switch (amenity) {
    case 0:
        return Icon::Tv;
    case 1:
        return Icon::Wifi;
    case 2:
        return Icon::Pool;
    case 3:
        return Icon::AirConditioning;
    case 4:
        return Icon::Bathroom;
    default:
        return Icon::Parking;
    }
}

// Without a caption the value stands alone, with no leading space; the beds line uses this because
// its text already contains its captions.
QLabel *lineLabel(const QString &caption, const QString &value) {
    auto *label = new QLabel(caption.isEmpty() ? value : caption + QLatin1Char(' ') + value);
    label->setObjectName(QStringLiteral("roomLine"));
    label->setWordWrap(true);
    return label;
}

QLabel *textBadge(const QString &text, const QString &iconTip = {}) {
    auto *badge = new QLabel(text);
    badge->setObjectName(QStringLiteral("badge"));
    badge->setToolTip(iconTip);
    return badge;
}

// Sets a dynamic property that style sheet selectors can read. Qt does not restyle a widget when
// such a property changes later, so the call belongs before the widget is first shown, as in the
// RoomCard constructor.
void repolish(QWidget *widget, const QString &state) {
    widget->setProperty("state", state);
}

} // namespace

// The comparison is exact. A status outside the four known ones gives "other", so the style sheet
// meets a fixed set of names whatever the record holds.
QString roomStateName(const QString &status) {
    if (status == roomStatus::available)
        return QStringLiteral("free");
    if (status == roomStatus::occupied)
        return QStringLiteral("occupied");
    if (status == roomStatus::cleaning)
        return QStringLiteral("cleaning");
    if (status == roomStatus::maintenance)
        return QStringLiteral("maintenance");
    return QStringLiteral("other");
}

// The room is read only during construction; the id is copied because the signals need it later.
RoomCard::RoomCard(const Room &room, const QString &currency, QWidget *parent)
    : QFrame(parent)
    , m_roomId(room.id)
    , m_status(new QComboBox)
    , m_edit(new Button(QStringLiteral("Modifier"), Button::Kind::Outline, Button::Size::Small))
    , m_delete(new Button(QStringLiteral("Supprimer"), Button::Kind::Danger, Button::Size::Small)) {
    setObjectName(QStringLiteral("roomCard"));
    setAttribute(Qt::WA_StyledBackground);
    const QString state = roomStateName(room.status);
    repolish(this, state);
    const QString summary = room.amenitySummary();
    setToolTip(room.description + QLatin1Char('\n') + summary);
    setMinimumWidth(cardMinimumWidth - 20);

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("roomStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    repolish(strip, state);

    // 1. Number and type, with the status as a pill.
    auto *number = new QLabel(QStringLiteral("CH ") + room.number);
    number->setObjectName(QStringLiteral("roomNumber"));
    auto *type = new QLabel(room.type);
    type->setObjectName(QStringLiteral("roomType"));
    auto *pill = new QLabel(room.status);
    pill->setObjectName(QStringLiteral("statusPill"));
    repolish(pill, state);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(number);
    heading->addWidget(type, 0, Qt::AlignBottom);
    heading->addStretch();
    heading->addWidget(pill, 0, Qt::AlignTop);

    // 2. to 6. The description and the details.
    auto *description =
        new QLabel(room.description.isEmpty() ? QStringLiteral("Aucune description") : room.description);
    description->setObjectName(QStringLiteral("roomDescription"));
    description->setProperty("empty", room.description.isEmpty());
    description->setWordWrap(true);
    // For a capacity of 3, 2 beds and the detail "1 double", the line reads "Capacité : 3
    // personne(s) • Lits : 2 (1 double)". Without a detail the brackets are left out.
    QString beds = QStringLiteral("Capacité : %1 personne(s) • Lits : %2").arg(room.capacity).arg(room.beds);
    if (!room.bedDetails.isEmpty())
        beds += QStringLiteral(" (%1)").arg(room.bedDetails);
    // The order matters: entries 0 and 1 are already in the heading, and the loop further down
    // adds entries 2 to 6 to the body by index. The price is appended later as entry 7. A line
    // inserted here shifts those bounds, and lineTexts reports the texts in this order.
    m_lines = {
        number,
        type,
        description,
        lineLabel(QStringLiteral("Emplacement :"),
                  room.floor.isEmpty() ? QStringLiteral("Non précisé") : room.floor),
        lineLabel({}, beds),
        lineLabel(QStringLiteral("Équipements :"),
                  summary.isEmpty() ? QStringLiteral("Aucun équipement renseigné") : summary),
        lineLabel(QStringLiteral("Autres particularités :"),
                  room.amenitiesNotes.isEmpty() ? QStringLiteral("Aucune") : room.amenitiesNotes),
    };

    // 7. Badges: persons and beds, then one icon per amenity that has one (on a line of their own
    // when there are many).
    auto *badges = new QVBoxLayout;
    badges->setSpacing(6);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(5);
    m_badges << textBadge(QStringLiteral("%1 pers.").arg(room.capacity))
             << textBadge(QStringLiteral("%1 lit(s)").arg(room.beds));
    // The list holds just the two counts at this point; the icons join it below and are placed
    // separately.
    for (QLabel *badge : m_badges) {
        badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        counts->addWidget(badge);
    }
    QList<QLabel *> icons;
    // The order comes from roomAmenitySummaryOrder(), but the index it gives is the one shared by
    // the amenity table, the room's flags and badgeIcon.
    for (int index : roomAmenitySummaryOrder()) {
        const RoomAmenity &amenity = roomAmenityFlags()[static_cast<std::size_t>(index)];
        if (!amenity.hasBadge || !room.amenities[static_cast<std::size_t>(index)])
            continue;
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("iconBadge"));
        icon->setPixmap(iconPixmap(badgeIcon(index), 15, palette::violetDeep, devicePixelRatioF()));
        // The icon has no text, so its label is given as tooltip and accessible name. badgeTexts
        // relies on the tooltip.
        icon->setToolTip(amenity.formLabel);
        icon->setAccessibleName(amenity.formLabel);
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        icons << icon;
        m_badges << icon;
    }
    // Up to four icons continue the line of the counts; a fifth sends them all to a second line.
    // In the second case the counts are added to the column here, with their own stretch to stay
    // on the left. In the first they are added once, below, since iconRow is then the same layout.
    QHBoxLayout *iconRow = counts;
    if (icons.size() > 4) {
        counts->addStretch();
        badges->addLayout(counts);
        iconRow = new QHBoxLayout;
        iconRow->setSpacing(5);
    }
    for (QLabel *icon : icons)
        iconRow->addWidget(icon);
    iconRow->addStretch();
    badges->addLayout(iconRow);

    // 8. Status selector and price.
    m_status->setObjectName(QStringLiteral("roomStatusChoice"));
    m_status->addItems(roomStatuses());
    // A status missing from the standard list is added, otherwise the selector would show its
    // first entry while the pill shows the real status.
    if (m_status->findText(room.status) < 0)
        m_status->addItem(room.status);
    m_status->setCurrentText(room.status);
    m_status->setToolTip(QStringLiteral("Changer le statut de la chambre"));
    auto *price = new QLabel(formatMoney(room.price, currency) + QStringLiteral(" / nuit"));
    price->setObjectName(QStringLiteral("roomPrice"));
    m_lines << price;
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_status);
    footer->addStretch();
    footer->addWidget(price);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_edit->setIcon(appIcon(Icon::Pencil));
    m_delete->setIcon(appIcon(Icon::Trash, palette::white));
    buttons->addWidget(m_edit, 1);
    buttons->addWidget(m_delete, 1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 14);
    body->setSpacing(7);
    body->addLayout(heading);
    // The number and type sit in the heading and the price goes in the footer, so only entries 2
    // to 6 are added here.
    for (int i = 2; i < 7; ++i)
        body->addWidget(m_lines.at(i));
    body->addSpacing(2);
    body->addLayout(badges);
    // Spare height is taken up here, which keeps the price and the buttons at the bottom of a card
    // taller than its content.
    body->addStretch();
    body->addLayout(footer);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addLayout(body);

    // activated comes from the user's choice and not from setCurrentText, so building a card emits
    // nothing. It also comes when the current entry is picked again, so a receiver may get an
    // unchanged status.
    connect(m_status, &QComboBox::activated, this,
            [this] { Q_EMIT statusChosen(m_roomId, m_status->currentText()); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_roomId); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_roomId); });
}

// The price, appended last in the constructor, is the last text.
QStringList RoomCard::lineTexts() const {
    QStringList texts;
    for (const QLabel *label : m_lines)
        texts << label->text();
    return texts;
}

// An icon badge has no text and is reported by its tooltip, the amenity's label.
QStringList RoomCard::badgeTexts() const {
    QStringList texts;
    for (const QLabel *badge : m_badges)
        texts << (badge->text().isEmpty() ? badge->toolTip() : badge->text());
    return texts;
}

RoomGrid::RoomGrid(QWidget *parent)
    : CardGrid(cardMinimumWidth,
               QStringLiteral("Aucune chambre enregistrée. Ajoutez la première avec le bouton « Chambre »."),
               parent) {}

// On a hidden grid this only stores the data and marks the cards stale; until they are rebuilt,
// builtCards still returns the previous ones.
void RoomGrid::setRooms(const RecordList &rooms, const QString &currency) {
    m_rooms = rooms;
    m_currency = currency;
    m_cardsStale = true;
    if (isVisible())
        buildCards();
}

// Builds the cards if needed, even on a hidden grid, so the list matches the last setRooms.
const QList<RoomCard *> &RoomGrid::cards() {
    if (m_cardsStale)
        buildCards();
    return m_cards;
}

// The cards are made before the base class handles the event, so that it finds the new ones in
// place.
void RoomGrid::showEvent(QShowEvent *event) {
    if (m_cardsStale)
        buildCards();
    CardGrid::showEvent(event);
}

// Makes one card per record, in record order, and hands the whole set to CardGrid.
void RoomGrid::buildCards() {
    // Cleared first, so that a call to cards() during the build would not start a second one.
    m_cardsStale = false;
    // This drops the pointers, not the widgets; the new set goes to setCards below.
    m_cards.clear();
    QList<QWidget *> widgets;
    for (const QJsonValue &value : std::as_const(m_rooms)) {
        auto *card = new RoomCard(Room::fromJson(value.toObject()), m_currency, this);
        // Signal to signal: a listener connects once to the grid and is unaffected when the cards
        // are replaced.
        connect(card, &RoomCard::statusChosen, this, &RoomGrid::statusChosen);
        connect(card, &RoomCard::editRequested, this, &RoomGrid::editRequested);
        connect(card, &RoomCard::deleteRequested, this, &RoomGrid::deleteRequested);
        m_cards << card;
        widgets << card;
    }
    setCards(widgets);
}

} // namespace orvalia::frontdesk
