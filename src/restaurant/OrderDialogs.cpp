/*
 * Holds the form that takes a restaurant order and the form that cashes one in. In the order form,
 * a click on an offer or a cart control changes `m_cart`, then `rebuildCart` redraws the lines,
 * the total, the confirm button and the tab order from it. Choosing a table, guest or room sets
 * the billing mode, and `updateTargetFields` shows the outcome. The cash-in form computes its
 * figures and prefilled fields once, from the order it is given. Neither form saves anything: they
 * emit `submitted` or `settle`, and `form` hands over the input.
 */
#include "OrderDialogs.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/Settings.h"
#include "domain/frontdesk/Guest.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/restaurant/Menu.h"
#include "domain/restaurant/OrderDocuments.h"
#include "domain/restaurant/Stock.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/DialogService.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"
#include "widgets/RecordChoiceModel.h"
#include "widgets/SearchableChoice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

QLabel *mutedLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("mutedText"));
    label->setWordWrap(true);
    return label;
}

QLabel *buddyLabel(const QString &text, QWidget *field) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    // The buddy link tells assistive tools which field the label names.
    label->setBuddy(field);
    return label;
}

// A scrolling part of a form: no frame, no sideways scrolling, not a stop of the Tab key.
void setUpScroll(QScrollArea *scroll, QWidget *page) {
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so long texts wrap; with the horizontal bar switched
    // off, anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
}

// What the form window around a form takes of the window's height: its margins and title bar.
constexpr int formWindowFrame = 180;

// Finds a record by its id. An empty or unknown id gives an empty object, so callers can read a
// field at once and handle an empty text.
QJsonObject recordOf(const RecordList &list, const QString &id) {
    const qsizetype index = id.isEmpty() ? -1 : indexOfRecord(list, id);
    return index < 0 ? QJsonObject() : list.at(index).toObject();
}

} // namespace

OrderEditor::OrderEditor(AppServices &services, QWidget *parent)
    : Editor(parent)
    , m_services(services)
    , m_tableTarget(new QRadioButton(QStringLiteral("Table du restaurant")))
    , m_roomTarget(new QRadioButton(QStringLiteral("Chambre de l'hôtel")))
    , m_tableFields(new QWidget)
    , m_tableChoice(new QComboBox)
    , m_guestChoice(nullptr)
    , m_billingBoxes(new QWidget)
    , m_payNow(new QCheckBox(QStringLiteral("Payer à l'immédiat")))
    , m_addToBill(new QCheckBox(QStringLiteral("Ajouter dans la facture du client")))
    , m_roomFields(new QWidget)
    , m_roomChoice(new QComboBox)
    , m_notice(new QLabel)
    , m_menuList(new QVBoxLayout)
    , m_stockList(new QVBoxLayout)
    , m_cartList(new QVBoxLayout)
    , m_total(new QLabel)
    , m_confirm(
          new Button(QStringLiteral("Confirmer la commande"), Button::Kind::Primary, Button::Size::Large))
    , m_offersScroll(new QScrollArea)
    , m_offersPage(new QWidget)
    , m_cartPanel(new QFrame)
    , m_cartScroll(new QScrollArea)
    , m_cartPage(new QWidget) {
    // The choices are filled and the first target is checked before any signal is connected, so
    // none of this setup runs the slots on a half-built form.
    setObjectName(QStringLiteral("orderEditor"));
    const Collections &records = services.collections;

    // The target.
    auto *targets = new QButtonGroup(this);
    targets->addButton(m_tableTarget);
    targets->addButton(m_roomTarget);
    m_tableTarget->setChecked(true);
    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(m_tableTarget);
    targetRow->addWidget(m_roomTarget);
    targetRow->addStretch();

    // Entry 0 is a prompt without data. `form` then gives an empty table id, and
    // `showMissingFields` takes index 0 as no choice.
    m_tableChoice->addItem(QStringLiteral("Sélectionner la table qui commande"));
    for (const RestaurantTable &table : activeTables(records)) {
        // A table named "Terrasse A" with a capacity of 4 reads "Terrasse A — 4 places"; without a
        // capacity only its name is shown. The id travels as the entry's data.
        m_tableChoice->addItem(table.capacity
                                   ? QStringLiteral("%1 — %2 places").arg(table.name).arg(*table.capacity)
                                   : table.name,
                               table.id);
    }
    // Typed into, it offers the guests holding every word typed (name, phone or identity number,
    // accents ignored); guests of the same name are told apart by their phone and identity number.
    auto *guestModel = new RecordChoiceModel(records, CollectionId::Guests,
                                             QStringLiteral("Client de restauration non référencé"),
                                             guestChoiceLabel, this, guestChoiceSearchText);
    m_guestChoice = new SearchableChoice(guestModel);
    // These two check boxes are in no button group; `updateTargetFields` sets both from
    // `m_billing`, which keeps exactly one of them checked for either mode.
    auto *boxes = new QHBoxLayout(m_billingBoxes);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(m_payNow);
    boxes->addWidget(m_addToBill);
    boxes->addStretch();
    auto *tableLayout = new QVBoxLayout(m_tableFields);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(buddyLabel(QStringLiteral("Table"), m_tableChoice));
    tableLayout->addWidget(m_tableChoice);
    tableLayout->addWidget(buddyLabel(QStringLiteral("Client"), m_guestChoice));
    tableLayout->addWidget(m_guestChoice);

    m_roomChoice->addItem(QStringLiteral("Sélectionner une chambre occupée actuellement"));
    const RecordList &rooms = records.list(CollectionId::Rooms);
    // An index of names by guest id, so the loop below does not search the guest list for each
    // stay.
    const auto guests = records.derived<GuestNames>(CollectionId::Guests, GuestNames::build);
    // One entry per current stay, but its data is the room's id: the stay is looked up again from
    // the room when it is needed.
    for (const QJsonObject &stay : currentStays(records, today())) {
        const QString roomId = textField(stay, QLatin1StringView("roomId"));
        const QString number = textField(recordOf(rooms, roomId), QLatin1StringView("number"));
        const QString guest = guests->nameById.value(textField(stay, QLatin1StringView("guestId")));
        // A stay whose room or guest record gives no text can still be chosen: it reads "Chambre ?
        // — Client".
        m_roomChoice->addItem(QStringLiteral("Chambre %1 — %2")
                                  .arg(number.isEmpty() ? QStringLiteral("?") : number,
                                       guest.isEmpty() ? QStringLiteral("Client") : guest),
                              roomId);
    }
    auto *roomLayout = new QVBoxLayout(m_roomFields);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->addWidget(buddyLabel(QStringLiteral("Chambre"), m_roomChoice));
    roomLayout->addWidget(m_roomChoice);

    m_notice->setObjectName(QStringLiteral("noticeText"));
    m_notice->setWordWrap(true);

    // What can be ordered.
    auto *menuTitle = sectionTitle(QStringLiteral("Menu du jour — ") + formatDate(today()));
    auto *stockTitle = sectionTitle(QStringLiteral("Autres menus disponible"));
    m_menuList->setSpacing(6);
    m_stockList->setSpacing(6);

    // The target and its fields stay at the top; the two lists scroll under them.
    auto *leftTop = new QWidget;
    auto *top = new QVBoxLayout(leftTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addLayout(targetRow);
    top->addWidget(m_tableFields);
    top->addWidget(m_roomFields);
    top->addWidget(m_notice);
    top->addWidget(m_billingBoxes);
    // Kept because `sizeHint` needs the height of this fixed part apart from the scrolling lists.
    m_leftTop = leftTop;

    auto *offers = new QVBoxLayout(m_offersPage);
    offers->setContentsMargins(0, 0, 8, 0);
    offers->setSpacing(8);
    offers->addWidget(menuTitle);
    offers->addLayout(m_menuList);
    offers->addWidget(stockTitle);
    offers->addLayout(m_stockList);
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // out.
    offers->addStretch();
    m_offersScroll->setObjectName(QStringLiteral("orderOffers"));
    setUpScroll(m_offersScroll, m_offersPage);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(leftTop);
    left->addWidget(m_offersScroll, 1);

    // The cart: its lines scroll, the total and the confirm button stay in sight.
    m_cartPanel->setObjectName(QStringLiteral("cartPanel"));
    auto *right = new QVBoxLayout(m_cartPanel);
    right->setSpacing(8);
    right->addWidget(sectionTitle(QStringLiteral("Panier Actuel")));
    right->addWidget(mutedLabel(
        QStringLiteral("Utilisez − / + ou saisissez directement la quantité : 6 menus, 2 bouteilles, etc.")));
    auto *cartLayout = new QVBoxLayout(m_cartPage);
    cartLayout->setContentsMargins(0, 0, 4, 0);
    cartLayout->setSpacing(6);
    m_cartList->setSpacing(6);
    cartLayout->addLayout(m_cartList);
    cartLayout->addStretch();
    m_cartScroll->setObjectName(QStringLiteral("cartLines"));
    setUpScroll(m_cartScroll, m_cartPage);
    // Only the lines get the stretch; the total row and the button added below keep their own
    // height.
    right->addWidget(m_cartScroll, 1);
    auto *totalRow = new QHBoxLayout;
    auto *totalTitle = new QLabel(QStringLiteral("Total"));
    totalTitle->setObjectName(QStringLiteral("figureTitle"));
    m_total->setObjectName(QStringLiteral("cartTotal"));
    totalRow->addWidget(totalTitle);
    totalRow->addStretch();
    totalRow->addWidget(m_total);
    right->addLayout(totalRow);
    right->addWidget(m_confirm);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(20);
    layout->addLayout(left, 3);
    layout->addWidget(m_cartPanel, 2);

    // The window's height bounds the form's; a field taking the keyboard is scrolled into view.
    m_overlayHost = services.overlayHost;
    // Watching the host lets the form follow its resizing. Without a host, `sizeHint` sets no
    // upper bound.
    if (m_overlayHost)
        m_overlayHost->installEventFilter(this);
    // `now` is null when no widget of the application has the focus. Giving `this` as context ends
    // the connection with the editor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_offersPage->isAncestorOf(now))
            m_offersScroll->ensureWidgetVisible(now, 8, 8);
        else if (now && m_cartPage->isAncestorOf(now))
            m_cartScroll->ensureWidgetVisible(now, 8, 8);
    });

    // A switch makes both radio buttons emit `toggled`, one going off and one going on; testing
    // `on` runs `setTarget` once.
    connect(m_tableTarget, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setTarget(OrderForm::Target::Table);
    });
    connect(m_roomTarget, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setTarget(OrderForm::Target::Room);
    });
    // The table does not change the cart's lines, but `rebuildCart` is also where the confirm
    // button is enabled or disabled.
    connect(m_tableChoice, &QComboBox::currentIndexChanged, this, [this] { rebuildCart(); });
    connect(m_guestChoice, &QComboBox::currentIndexChanged, this, &OrderEditor::guestPicked);
    connect(m_roomChoice, &QComboBox::currentIndexChanged, this, &OrderEditor::roomPicked);
    // `clicked` is used because `updateTargetFields` calls `setChecked`, which emits `toggled` but
    // not `clicked`, so the two cannot call each other in a loop. Clicking the box that is already
    // checked unchecks it for a moment, and the same update checks it again.
    connect(m_payNow, &QCheckBox::clicked, this, [this] { setBilling(billingMode::immediate); });
    connect(m_addToBill, &QCheckBox::clicked, this, [this] { setBilling(billingMode::clientBill); });
    connect(m_confirm, &QPushButton::clicked, this, &OrderEditor::submitted);

    // The offers come first because `rebuildCart` ends by chaining their buttons into the tab
    // order.
    rebuildOffers();
    updateTargetFields();
    rebuildCart();
}

// The height asked for is the one that would show everything without scrolling, up to what the
// host can hold.
QSize OrderEditor::sizeHint() const {
    const QSize hint = Editor::sizeHint();
    const QMargins margins = contentsMargins() + (layout() ? layout()->contentsMargins() : QMargins());
    // The full page counts here instead of its scroll area, whose own hint does not follow the
    // whole content. The 8 is the spacing of the left column.
    const int left = m_leftTop->sizeHint().height() + 8 + m_offersPage->sizeHint().height();
    // Swaps the scroll area's height for that of the lines inside it: a panel of 400 with a scroll
    // area of 150 and lines of 300 gives 550.
    const int cart = m_cartPanel->sizeHint().height() - m_cartScroll->sizeHint().height() +
                     m_cartPage->sizeHint().height();
    int height = std::max(left, cart) + margins.top() + margins.bottom();
    // A host 900 high allows 720, so a form that wants 1000 gets 720 and one that wants 500 keeps
    // 500. For a host of 500 the bound would be 320 and is raised to 360.
    if (m_overlayHost)
        height = std::min(height, std::max(360, m_overlayHost->height() - formWindowFrame));
    return {hint.width(), height};
}

bool OrderEditor::eventFilter(QObject *watched, QEvent *event) {
    // The bound in `sizeHint` depends on the host's height, so the layout has to ask for the hint
    // again.
    if (watched == m_overlayHost && event->type() == QEvent::Resize)
        updateGeometry();
    return Editor::eventFilter(watched, event);
}

// Links the widgets pair by pair. It has to run after each rebuild of the cart, since newly
// created fields would otherwise come last, after the confirm button.
void OrderEditor::updateTabOrder() {
    // The reading order: the target and its fields, the two lists, the cart's lines, the button.
    QList<QWidget *> chain = {m_tableTarget, m_roomTarget, m_tableChoice, m_guestChoice,
                              m_payNow,      m_addToBill,  m_roomChoice};
    for (QPushButton *entry : std::as_const(m_menuEntries))
        chain.append(entry);
    for (QPushButton *entry : std::as_const(m_stockEntries))
        chain.append(entry);
    // This follows the rows on screen: remove, minus, quantity, plus. `m_cartRows` must already
    // match `m_cart`, because the three look-ups go through the rows.
    for (int line = 0; line < m_cart.size(); ++line)
        chain << removeButton(line) << stepButton(line, -1) << quantityField(line) << stepButton(line, 1);
    chain.append(m_confirm);
    // The look-ups return null when they find nothing; such gaps must go before the pairs are
    // formed.
    chain.removeAll(nullptr);
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

QString OrderEditor::today() const {
    return todayText(m_services.clock);
}

// Gathers the order as it stands. Only the ids of the chosen target are filled in, so an order for
// a room carries no table or guest id. The cart is copied.
OrderForm OrderEditor::form() const {
    OrderForm form;
    form.target = m_target;
    if (m_target == OrderForm::Target::Table) {
        form.tableId = m_tableChoice->currentData().toString();
        form.guestId = m_guestChoice->currentData().toString();
    } else {
        form.roomId = m_roomChoice->currentData().toString();
    }
    form.billing = m_billing;
    form.cart = m_cart;
    return form;
}

// Marks the table or room choice while it stands on its prompt (0) or on nothing (-1). The guest
// is optional and gets no mark.
void OrderEditor::showMissingFields() {
    if (m_target == OrderForm::Target::Table) {
        setMissing(m_tableChoice, m_tableChoice->currentIndex() <= 0);
        if (m_tableChoice->currentIndex() <= 0)
            m_tableChoice->setFocus();
    } else {
        setMissing(m_roomChoice, m_roomChoice->currentIndex() <= 0);
        if (m_roomChoice->currentIndex() <= 0)
            m_roomChoice->setFocus();
    }
}

// Switches between table and room. The choices and the billing start again, while the cart is
// kept.
void OrderEditor::setTarget(OrderForm::Target target) {
    m_target = target;
    {
        // Without the blockers, each reset would run its own slot: `guestPicked` and `roomPicked`
        // would set a billing mode and the cart would be rebuilt along the way. They end with this
        // block, before the single update below.
        const QSignalBlocker tables(m_tableChoice);
        const QSignalBlocker guests(m_guestChoice);
        const QSignalBlocker rooms(m_roomChoice);
        m_tableChoice->setCurrentIndex(0);
        m_guestChoice->setCurrentIndex(0);
        m_roomChoice->setCurrentIndex(0);
    }
    // A table order starts as paid at once, a room order as added to the guest's bill.
    m_billing = target == OrderForm::Target::Table ? billingMode::immediate : billingMode::clientBill;
    updateTargetFields();
    rebuildCart();
}

// A guest with a current stay gets the bill as default, anyone else immediate payment. Picking
// another guest therefore replaces a billing mode ticked before; the boxes can change it
// afterwards.
void OrderEditor::guestPicked() {
    const bool staying =
        currentStayOfGuest(m_services.collections, m_guestChoice->currentData().toString(), today())
            .has_value();
    m_billing = staying ? billingMode::clientBill : billingMode::immediate;
    updateTargetFields();
}

void OrderEditor::roomPicked() {
    // The billing boxes are hidden for a room, so this mode stays for as long as the room is the
    // target.
    m_billing = billingMode::clientBill;
    updateTargetFields();
    rebuildCart();
}

void OrderEditor::setBilling(const QString &mode) {
    m_billing = mode;
    updateTargetFields();
}

// Brings the visible fields, the notice and the billing boxes in line with the target, the choices
// and `m_billing`. It changes none of those, so it can be called after any of them.
void OrderEditor::updateTargetFields() {
    const Collections &records = m_services.collections;
    const bool table = m_target == OrderForm::Target::Table;
    m_tableFields->setVisible(table);
    m_roomFields->setVisible(!table);
    QString notice;
    bool boxes = false;
    if (table) {
        const std::optional<QJsonObject> stay =
            currentStayOfGuest(records, m_guestChoice->currentData().toString(), today());
        // A count of 1 means only the prompt is there. This notice comes before the one about the
        // guest's stay, as no table order can be completed without a table.
        if (m_tableChoice->count() <= 1) {
            notice = QStringLiteral("Aucune table créée. Utilisez d'abord l'onglet « Création Table ».");
        } else if (stay) {
            const QString number = textField(
                recordOf(records.list(CollectionId::Rooms), textField(*stay, QLatin1StringView("roomId"))),
                QLatin1StringView("number"));
            notice = QStringLiteral("Ce client est actuellement hébergé — Chambre ") + number;
        }
        // Billing is a real choice only for a guest at a table who is also staying; otherwise the
        // boxes are hidden and the default mode applies.
        boxes = stay.has_value();
    } else if (m_roomChoice->currentIndex() > 0) {
        // Looks the stay up again from the room's id; if none is found, the notice names the guest
        // as "Non trouvé".
        const std::optional<QJsonObject> stay =
            currentStayOfRoom(records, m_roomChoice->currentData().toString(), today());
        const auto guests = records.derived<GuestNames>(CollectionId::Guests, GuestNames::build);
        const QString guest =
            stay ? guests->nameById.value(textField(*stay, QLatin1StringView("guestId"))) : QString();
        notice = QStringLiteral("Client : %1 — la commande sera proposée pour ajout à sa facture.")
                     .arg(guest.isEmpty() ? QStringLiteral("Non trouvé") : guest);
    }
    m_notice->setText(notice);
    // An empty notice is hidden so that it leaves no blank line between the fields.
    m_notice->setVisible(!notice.isEmpty());
    m_billingBoxes->setVisible(boxes);
    m_payNow->setChecked(m_billing == billingMode::immediate);
    m_addToBill->setChecked(m_billing == billingMode::clientBill);
}

// Makes one button per orderable dish and per stock product, or a short message where a list is
// empty.
void OrderEditor::rebuildOffers() {
    const Collections &records = m_services.collections;
    const QString currency = records.currency();
    for (QWidget *widget : std::as_const(m_offerExtras))
        delete widget;
    m_offerExtras.clear();
    // The buttons are deleted at once, which also takes them out of their layouts. This must not
    // run from a click on one of them; their handlers rebuild only the cart.
    qDeleteAll(m_menuEntries);
    qDeleteAll(m_stockEntries);
    m_menuEntries.clear();
    m_stockEntries.clear();

    for (const MenuItem &item : orderableMenu(records, today())) {
        QString text = item.name;
        // An item without details gives two lines, name and price; one with details has them in
        // between.
        if (!item.details.isEmpty())
            text += QLatin1Char('\n') + item.details;
        auto *entry = new QPushButton;
        setUserText(entry, text + QLatin1Char('\n') + formatMoney(item.price, currency));
        entry->setObjectName(QStringLiteral("orderOffer"));
        entry->setCursor(Qt::PointingHandCursor);
        // The id is copied for the lambda, since `item` is gone by the time the button is clicked.
        const QString id = item.id;
        connect(entry, &QPushButton::clicked, this, [this, id] {
            // `addToCart` returns a message when it has something to refuse. The cart is redrawn
            // in either case, from what `m_cart` then holds.
            refuse(addToCart(m_cart, m_services.collections, id, orderSource::menu));
            rebuildCart();
        });
        m_menuList->addWidget(entry);
        m_menuEntries.append(entry);
    }
    if (m_menuEntries.isEmpty()) {
        auto *none = mutedLabel(QStringLiteral("Aucun menu du jour disponible pour cette date."));
        m_menuList->addWidget(none);
        // Remembered apart from the buttons, so that the next rebuild can delete the message.
        m_offerExtras.append(none);
    }
    for (const StockOffer &offer : restaurantStockOffers(records)) {
        auto *entry = new QPushButton;
        // The four values go in through one `arg` call, so a product name that contains "%2" is
        // not taken for a placeholder.
        setUserText(entry, QStringLiteral("%1 (%2 %3)\n%4")
                               .arg(offer.name, quantityText(offer.quantity), offer.unit,
                                    formatMoney(offer.sellPrice, currency)));
        entry->setObjectName(QStringLiteral("orderOffer"));
        entry->setCursor(Qt::PointingHandCursor);
        // A product that has run out stays in the list but cannot be clicked.
        entry->setEnabled(offer.quantity > 0);
        const QString id = offer.id;
        connect(entry, &QPushButton::clicked, this, [this, id] {
            refuse(addToCart(m_cart, m_services.collections, id, orderSource::stock));
            rebuildCart();
        });
        m_stockList->addWidget(entry);
        m_stockEntries.append(entry);
    }
    if (m_stockEntries.isEmpty()) {
        auto *none = mutedLabel(QStringLiteral("Aucun autre produit autorisé pour la restauration."));
        m_stockList->addWidget(none);
        m_offerExtras.append(none);
    }
}

// Shows the message of a cart change, if there is one; an empty optional means there is nothing to
// say.
void OrderEditor::refuse(const std::optional<QString> &message) {
    if (message)
        m_services.dialogs.showAlert(*message);
}

// Redraws everything that depends on `m_cart`. Each change to the cart has to end here, because
// the row buttons hold line numbers that are right only for the cart they were built from.
void OrderEditor::rebuildCart() {
    const QString currency = m_services.collections.currency();
    // The rows go at once from the layout; a row whose button led here is deleted later.
    for (QWidget *row : std::as_const(m_cartRows)) {
        // Hidden first, because `deleteLater` leaves the row alive until control is back in the
        // event loop. Deleting it directly would destroy a button that is still handling its
        // click.
        row->hide();
        m_cartList->removeWidget(row);
        row->deleteLater();
    }
    m_cartRows.clear();
    if (m_cart.isEmpty()) {
        auto *empty = mutedLabel(QStringLiteral("Le panier est vide"));
        m_cartList->addWidget(empty);
        // The message takes the place of row 0, so it is cleared like any other row. It holds no
        // buttons or field, so the look-ups by line return null for it.
        m_cartRows.append(empty);
    }
    for (int i = 0; i < m_cart.size(); ++i) {
        const CartLine &line = m_cart.at(i);
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("cartLine"));
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(8, 6, 8, 6);
        auto *name = new QLabel(line.name);
        name->setObjectName(QStringLiteral("cartLineName"));
        auto *price = mutedLabel(QStringLiteral("Prix unitaire : ") + formatMoney(line.price, currency));
        auto *remove = new QPushButton;
        remove->setObjectName(QStringLiteral("iconButton"));
        remove->setIcon(appIcon(Icon::Trash));
        remove->setAccessibleName(QStringLiteral("Retirer ") + line.name);
        remove->setToolTip(QStringLiteral("Retirer"));
        auto *minus = new QPushButton(QStringLiteral("−"));
        minus->setObjectName(QStringLiteral("stepButton"));
        minus->setAccessibleName(QStringLiteral("Diminuer la quantité de ") + line.name);
        auto *quantity = new QLineEdit(QString::number(line.quantity));
        // The field takes whole numbers; what a quantity may be is decided by `setCartQuantity`
        // once the typing ends.
        makeNumberField(quantity, NumberKind::Whole);
        quantity->setObjectName(QStringLiteral("quantityField"));
        quantity->setAccessibleName(QStringLiteral("Quantité de ") + line.name);
        quantity->setFixedWidth(64);
        quantity->setMinimumHeight(30);
        quantity->setAlignment(Qt::AlignCenter);
        auto *plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("stepButton"));
        plus->setAccessibleName(QStringLiteral("Augmenter la quantité de ") + line.name);
        // Unit price times quantity: 3 at 4.50 come to 13.50.
        auto *total = new QLabel(formatMoney(line.price * line.quantity, currency));
        total->setObjectName(QStringLiteral("cartLineTotal"));
        // Five columns: the name takes four, with the remove button in the last; the unit price
        // spans all five. Column 3 takes the spare width, which keeps the step buttons together on
        // the left and the line's total on the right.
        grid->addWidget(name, 0, 0, 1, 4);
        grid->addWidget(remove, 0, 4, Qt::AlignRight);
        grid->addWidget(price, 1, 0, 1, 5);
        grid->addWidget(minus, 2, 0);
        grid->addWidget(quantity, 2, 1);
        grid->addWidget(plus, 2, 2);
        grid->addWidget(total, 2, 3, 1, 2, Qt::AlignRight);
        grid->setColumnStretch(3, 1);
        connect(remove, &QPushButton::clicked, this, [this, i] {
            m_cart.removeAt(i);
            rebuildCart();
        });
        // Both step buttons use the same call with -1 or 1, and leave it to `stepCartQuantity`
        // whether the step is allowed.
        connect(minus, &QPushButton::clicked, this, [this, i] {
            refuse(stepCartQuantity(m_cart, m_services.collections, i, -1));
            rebuildCart();
        });
        connect(plus, &QPushButton::clicked, this, [this, i] {
            refuse(stepCartQuantity(m_cart, m_services.collections, i, 1));
            rebuildCart();
        });
        // Sent on Enter and when the field loses the keyboard, so a quantity is applied as a whole
        // and not at each digit.
        connect(quantity, &QLineEdit::editingFinished, this, [this, i, quantity] {
            // A row being hidden can still send this signal after its line has gone from the cart,
            // hence the range test. An unchanged text stops here too: a rebuild on merely leaving
            // the field would replace the very row the user is tabbing through. "03" differs from
            // "3", so it goes on and the line is redrawn.
            if (i >= m_cart.size() || quantity->text() == QString::number(m_cart.at(i).quantity))
                return;
            refuse(setCartQuantity(m_cart, m_services.collections, i, typedQuantity(quantity->text())));
            // The new field shows the quantity the cart really holds, so a refused entry does not
            // stay on screen.
            rebuildCart();
        });
        m_cartList->addWidget(row);
        m_cartRows.append(row);
    }
    m_total->setText(formatMoney(cartTotal(m_cart), currency));
    m_total->setAccessibleName(QStringLiteral("Total : ") + m_total->text());
    // Judged on the same `form` that is handed over on submit, so the button follows the target,
    // the choice and the cart together.
    m_confirm->setEnabled(canConfirmOrder(m_services.collections, form(), today()));
    // Both come last: the tab order needs the new rows to exist, and the size hint has to count
    // them.
    updateTabOrder();
    updateGeometry();
}

// Gives the quantity field of a cart line, or null when the line is out of range or only the
// empty-cart message is shown.
QLineEdit *OrderEditor::quantityField(int line) const {
    if (line < 0 || line >= m_cartRows.size())
        return nullptr;
    return m_cartRows.at(line)->findChild<QLineEdit *>(QStringLiteral("quantityField"));
}

// Both step buttons share one object name and are told apart by their text. The minus here is the
// same "−" sign that `rebuildCart` writes, not a hyphen; changing one without the other would make
// this return null.
QPushButton *OrderEditor::stepButton(int line, int step) const {
    if (line < 0 || line >= m_cartRows.size())
        return nullptr;
    const QString label = step < 0 ? QStringLiteral("−") : QStringLiteral("+");
    for (QPushButton *button :
         m_cartRows.at(line)->findChildren<QPushButton *>(QStringLiteral("stepButton"))) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

QPushButton *OrderEditor::removeButton(int line) const {
    if (line < 0 || line >= m_cartRows.size())
        return nullptr;
    // Found by the object name given in `rebuildCart`; a second button named "iconButton" in the
    // row would make the result ambiguous.
    return m_cartRows.at(line)->findChild<QPushButton *>(QStringLiteral("iconButton"));
}

// --- Cash-in ---

CashInEditor::CashInEditor(AppServices &services, const QJsonObject &order, QWidget *parent)
    : Editor(parent)
    , m_orderId(textField(order, QLatin1StringView("id")))
    , m_name(new QLineEdit)
    , m_phone(new QLineEdit)
    , m_idCard(new QLineEdit)
    , m_address(new QLineEdit)
    , m_withoutInvoice(new Button(QStringLiteral("Encaisser sans facture"), Button::Kind::Outline))
    , m_withInvoice(new Button(QStringLiteral("Encaisser + Générer la facture"), Button::Kind::Primary)) {
    setObjectName(QStringLiteral("cashInEditor"));
    const QString currency = services.collections.currency();
    // Worked out once, when the form is built; the amounts do not change while the user fills in
    // the fields.
    const CashInFigures figures = cashInFigures(services.collections, order);

    // The amount before tax, the tax and the total to collect, side by side and equally large.
    auto *amounts = new QGridLayout;
    amounts->setHorizontalSpacing(18);
    amounts->setVerticalSpacing(4);
    // Adds one column with its caption above its amount. Capturing by reference is fine because
    // the lambda is used only inside this constructor.
    const auto addFigure = [&](int column, const QString &caption, double amount, const char *name) {
        auto *title = new QLabel(caption);
        title->setObjectName(QStringLiteral("figureTitle"));
        title->setWordWrap(true);
        auto *value = new QLabel(formatMoney(amount, currency));
        value->setObjectName(QStringLiteral("figureValue"));
        // Gives the label a fixed key, so it can be found without relying on its caption, which
        // for the tax contains the rate.
        value->setProperty("figure", QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(caption + QStringLiteral(" : ") + value->text());
        // Captions may wrap to different heights; aligned to the bottom, they all sit right above
        // their amounts.
        amounts->addWidget(title, 0, column, Qt::AlignBottom);
        amounts->addWidget(value, 1, column);
        amounts->setColumnStretch(column, 1);
        // The list follows the order of the calls below: subtotal, tax, total.
        m_figures.append(value);
    };
    addFigure(0, QStringLiteral("Montant commande HT"), figures.subtotal, "subtotal");
    addFigure(1, QStringLiteral("TVA ") + formatPercent(figures.rate), figures.tax, "tax");
    addFigure(2, QStringLiteral("Total à encaisser TTC"), figures.total, "total");

    // The client's details start from what `cashInPrefill` finds for the order; they stay
    // editable, and `form` returns the edited texts.
    const CashInForm prefill = cashInPrefill(services.collections, order);
    m_name->setText(prefill.name);
    m_phone->setText(prefill.phone);
    m_idCard->setText(prefill.idCard);
    m_address->setText(prefill.address);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(14);
    fields->setVerticalSpacing(10);
    fields->addWidget(labelledField(QStringLiteral("Nom / Raison sociale"), m_name), 0, 0);
    fields->addWidget(labelledField(QStringLiteral("Téléphone"), m_phone), 0, 1);
    fields->addWidget(labelledField(QStringLiteral("CIN / Passeport"), m_idCard), 1, 0);
    fields->addWidget(labelledField(QStringLiteral("Adresse"), m_address), 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_withoutInvoice);
    buttons->addWidget(m_withInvoice);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addLayout(amounts);
    layout->addSpacing(6);
    layout->addWidget(
        sectionTitle(QStringLiteral("Informations client — à remplir si une facture est demandée")));
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Both buttons send the same signal; the flag says whether an invoice is wanted. The fields
    // are not checked here, so a missing name has to be reported through `showMissingFields`.
    connect(m_withoutInvoice, &QPushButton::clicked, this, [this] { Q_EMIT settle(false); });
    connect(m_withInvoice, &QPushButton::clicked, this, [this] { Q_EMIT settle(true); });
}

CashInForm CashInEditor::form() const {
    // The values are matched by position with the members of `CashInForm`. All four are texts, so
    // a changed order would still compile and would mix up the fields.
    return {m_name->text(), m_phone->text(), m_idCard->text(), m_address->text()};
}

void CashInEditor::showMissingFields() {
    // Only the name can be marked; the phone, identity number and address may stay empty. A name
    // made only of spaces counts as missing.
    setMissing(m_name, m_name->text().trimmed().isEmpty());
    m_name->setFocus();
}

} // namespace orvalia::restaurant
