/*
 * Shows the restaurant's open orders as cards above a foldable history of settled ones, and
 * carries out what the user does to either. Every list is read from the shared collections: the
 * change signal reaches refresh, which rebuilds the cards and reloads the history model, so no
 * action here touches the widgets to show its own result. Actions carry an order id and look the
 * order up again, then hand the store a decision function whose outcome is accepted, refused with
 * a message, or ignored. An order is settled either by adding it to the guest's bill or through
 * the cash-in editor, whose settle signal leads to cashIn.
 */
#include "OrdersTab.h"

#include "OrderDialogs.h"
#include "OrderHistoryModel.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/restaurant/OrderDocuments.h"
#include "domain/restaurant/Orders.h"
#include "exports/ListExport.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/CardGrid.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FormWindow.h"
#include "widgets/Icons.h"
#include "widgets/ListFilterBar.h"
#include "widgets/LogoLine.h"
#include "widgets/RecordTable.h"
#include "widgets/Style.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

constexpr int orderDialogWidth = 1040;
constexpr int cashInDialogWidth = 640;

} // namespace

// Both action sets are made once and parented to this delegate, which frees them. The set for rows
// without an invoice has an empty action list, so such a row offers nothing to click.
HistoryActionsDelegate::HistoryActionsDelegate(const OrderHistoryModel &model, QObject *parent)
    : ChosenRowActionsDelegate(parent)
    , m_model(model)
    , m_paid(new RowActionsDelegate({{QStringLiteral("Réimprimer"), false, Icon::Pencil, false}}, this))
    , m_none(new RowActionsDelegate({}, this)) {
    // The signal carries the order's id rather than the index, which would mean nothing once the
    // model is reloaded. The action number is dropped because the set has a single action.
    connect(m_paid, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int) {
        Q_EMIT reprintAsked(index.data(RecordIdRole).toString());
    });
}

// The model is asked at each call and nothing is remembered per row, so the answer follows the
// rows after a reload or a change of filter.
RowActionsDelegate *HistoryActionsDelegate::actionsFor(const QModelIndex &index) const {
    return m_model.hasInvoice(index.row()) ? m_paid : m_none;
}

// Members are initialised in the order the header declares them, whatever the order written here.
// m_historyModel has to stay declared before m_historyActions, whose delegate takes a reference to
// the model.
OrdersTab::OrdersTab(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_grid(new CardGrid(280, QStringLiteral("Aucune commande active.")))
    , m_historyTitle(new QLabel)
    , m_historyToggle(new QPushButton(QStringLiteral("Afficher")))
    , m_historyBody(new QWidget)
    , m_selectAll(new QCheckBox(QStringLiteral("Tout sélectionner")))
    , m_delete(new Button(QStringLiteral("Supprimer les historiques sélectionnés"), Button::Kind::Danger,
                          Button::Size::Small))
    , m_historyModel(new OrderHistoryModel(services.collections, this))
    , m_historyFilter(new ListFilterBar(services.clock, QStringLiteral("Rechercher dans l'historique"),
                                        QStringLiteral("Rechercher : table, client, plat, référence…")))
    , m_history(new RecordTable(QStringLiteral("Aucun historique de restauration.")))
    , m_historyActions(new HistoryActionsDelegate(*m_historyModel, this)) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_history->view()->setAccessibleName(QStringLiteral("Historique des commandes"));
    setObjectName(QStringLiteral("ordersTab"));

    auto *openCard = new Card(QStringLiteral("Commandes actives"));
    openCard->body()->addWidget(m_grid);

    m_historyTitle->setObjectName(QStringLiteral("sectionHeading"));
    m_historyToggle->setObjectName(QStringLiteral("linkButton"));
    m_historyToggle->setCursor(Qt::PointingHandCursor);
    auto *historyTop = new QHBoxLayout;
    historyTop->addWidget(m_historyTitle, 1);
    historyTop->addWidget(m_historyToggle);

    m_history->setModel(m_historyModel, 44, OrderHistoryModel::ClientColumn,
                        {44, 170, 110, 0, 140, 130, 120});
    m_history->setActionsDelegate(OrderHistoryModel::ActionsColumn, m_historyActions);
    // The selection boxes are drawn and ticked by the standard delegate.
    m_history->view()->setItemDelegateForColumn(OrderHistoryModel::SelectColumn,
                                                new QStyledItemDelegate(m_history->view()));
    m_history->view()->setMinimumHeight(320);
    m_selectAll->setAccessibleName(QStringLiteral("Sélectionner tout l'historique"));
    auto *selectionRow = new QHBoxLayout;
    selectionRow->addWidget(m_selectAll);
    selectionRow->addStretch();
    selectionRow->addWidget(m_delete);
    auto *historyLayout = new QVBoxLayout(m_historyBody);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(m_historyFilter);
    // The orders the filter keeps, as a spreadsheet.
    m_exportCsv = new Button(QStringLiteral("Exporter CSV"), Button::Kind::Secondary);
    m_exportCsv->setObjectName(QStringLiteral("exportCsv"));
    m_exportCsv->setAccessibleName(QStringLiteral("Exporter l’historique en CSV"));
    m_exportXlsx = new Button(QStringLiteral("Exporter Excel"), Button::Kind::Secondary);
    m_exportXlsx->setObjectName(QStringLiteral("exportXlsx"));
    m_exportXlsx->setAccessibleName(QStringLiteral("Exporter l’historique en Excel"));
    auto *exportRow = new QHBoxLayout;
    exportRow->addStretch();
    exportRow->addWidget(m_exportCsv);
    exportRow->addWidget(m_exportXlsx);
    historyLayout->addLayout(exportRow);
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportHistory(exports::ListFormat::Csv); });
    connect(m_exportXlsx, &QPushButton::clicked, this, [this] { exportHistory(exports::ListFormat::Xlsx); });
    historyLayout->addLayout(selectionRow);
    historyLayout->addWidget(m_history, 1);
    // Folded at the start, in agreement with the "Afficher" label and with the stretch given to
    // the empty space at the bottom. The three have to start in step because the toggle below
    // changes them together.
    m_historyBody->hide();

    auto *historyCard = new Card;
    historyCard->body()->addLayout(historyTop);
    historyCard->body()->addWidget(m_historyBody, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(openCard);
    layout->addWidget(historyCard);
    // Folded, the history keeps to its title; shown, it takes the height left.
    layout->addStretch(1);

    // The stretch factor of 1 passes between the history card and the empty space below it: shown,
    // the card has 1 and the space 0; folded, the reverse. The space is found as the last item of
    // the layout, so anything added after it would receive its factor instead.
    connect(m_historyToggle, &QPushButton::clicked, this, [this, layout, historyCard] {
        m_historyBody->setVisible(!m_historyBody->isVisible());
        layout->setStretch(layout->indexOf(historyCard), m_historyBody->isVisible() ? 1 : 0);
        layout->setStretch(layout->count() - 1, m_historyBody->isVisible() ? 0 : 1);
        m_historyToggle->setText(m_historyBody->isVisible() ? QStringLiteral("Cacher")
                                                            : QStringLiteral("Afficher"));
    });
    // Listens to clicked, which only a user's action sends, and not to toggled, which setChecked
    // sends too. Ticking the box from updateSelectionControls therefore does not select or clear
    // rows.
    connect(m_selectAll, &QCheckBox::clicked, this,
            [this](bool checked) { m_historyModel->selectAll(checked); });
    connect(m_historyModel, &OrderHistoryModel::selectionChanged, this, &OrdersTab::updateSelectionControls);
    connect(m_delete, &QPushButton::clicked, this, &OrdersTab::deleteSelected);
    connect(m_historyActions, &HistoryActionsDelegate::reprintAsked, this, &OrdersTab::printInvoice);
    connect(&services.collections, &Collections::changed, this, &OrdersTab::refresh);
    connect(m_historyFilter, &ListFilterBar::filterChanged, this, &OrdersTab::filterHistory);

    // The change signal only tells of later changes, so the first contents are loaded here.
    rebuildCards();
    rebuildHistory();
}

OrderEditor *OrdersTab::orderEditor() const {
    return m_editors.content<OrderEditor>();
}

// Can be null, which cashIn checks before it reads the form.
CashInEditor *OrdersTab::cashInEditor() const {
    return m_editors.content<CashInEditor>();
}

// Orders feed both lists. Guests and settings count too, because a card prints the guest's name
// and its amounts in the current currency. The history count is read from the model, so it is
// refreshed after each reload.
void OrdersTab::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Orders:
        rebuildCards();
        rebuildHistory();
        break;
    case CollectionId::Rooms:
    case CollectionId::Guests:
    case CollectionId::Settings:
        rebuildCards();
        m_historyModel->reload();
        showHistoryCount();
        break;
    default:
        break;
    }
}

// Builds every card anew instead of updating the old ones. The positions from openOrderPositions
// index into the order list read just above, so nothing may write to the orders between the two.
void OrdersTab::rebuildCards() {
    const Collections &records = m_services.collections;
    const QString currency = records.currency();
    const RecordList &orders = records.list(CollectionId::Orders);
    // One name index serves all the cards, which avoids searching the guest list again for each
    // order.
    const auto names = records.derived<GuestNames>(CollectionId::Guests, GuestNames::build);
    QList<QWidget *> cards;
    for (qsizetype position : openOrderPositions(records)) {
        const QJsonObject order = orders.at(position).toObject();
        const QString id = textField(order, QLatin1StringView("id"));
        // An order whose guest was deleted has no bill to go to: it is cashed in here.
        const bool toBill = !isCashedInAtRestaurant(records, order);
        auto *card = new Card;
        auto *top = new QHBoxLayout;
        auto *place = new QLabel(orderPlace(records, order));
        place->setObjectName(QStringLiteral("cardTitle"));
        // The same flag picks the badge, its tone and the button. It comes from
        // isCashedInAtRestaurant, the test settleOrder makes again on the click, so the label and
        // the action agree as long as the records have not changed.
        auto *badge =
            new QLabel(toBill ? QStringLiteral("À ajouter facture") : QStringLiteral("À encaisser"));
        badge->setObjectName(QStringLiteral("orderBadge"));
        badge->setProperty("tone", toBill ? QStringLiteral("amber") : QStringLiteral("violet"));
        top->addWidget(place, 1);
        top->addWidget(badge);
        card->body()->addLayout(top);
        const QString guestId = textField(order, QLatin1StringView("guestId"));
        // An order without a guest id gets no guest line at all. An id that finds no name in the
        // index shows "Client supprimé", since value() returns an empty string for a missing key.
        if (!guestId.isEmpty()) {
            const QString name = names->nameById.value(guestId);
            auto *guest = new QLabel(name.isEmpty() ? QStringLiteral("Client supprimé") : name);
            // A QLabel guesses by default whether its text is rich text. Plain text shows a name
            // holding angle brackets exactly as it was typed.
            guest->setTextFormat(Qt::PlainText);
            guest->setObjectName(QStringLiteral("mutedText"));
            card->body()->addWidget(guest);
        }
        auto *lines = new QGridLayout;
        lines->setHorizontalSpacing(8);
        int row = 0;
        // A missing or malformed "items" value reads as an empty array and gives a card without
        // lines. A quantity of 2 of "Salade" prints as "2x Salade"; the name is substituted last,
        // so a percent sign in it is not taken for a placeholder.
        for (const QJsonValue &value : order.value(QLatin1StringView("items")).toArray()) {
            const QJsonObject item = value.toObject();
            const OrderLine line = OrderLine::fromJson(item);
            auto *name = new QLabel(
                QStringLiteral("%1x %2").arg(line.quantity).arg(resolveOrderLineName(records, item)));
            name->setWordWrap(true);
            auto *total = new QLabel(formatMoney(line.total(), currency));
            total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lines->addWidget(name, row, 0);
            lines->addWidget(total, row, 1);
            ++row;
        }
        lines->setColumnStretch(0, 1);
        card->body()->addLayout(lines);
        auto *totalRow = new QHBoxLayout;
        auto *totalTitle = new QLabel(QStringLiteral("Total"));
        totalTitle->setObjectName(QStringLiteral("figureTitle"));
        // This is the total stored with the order, not a sum of the lines shown above.
        auto *total = new QLabel(formatMoney(order.value(QLatin1StringView("totalPrice")), currency));
        total->setObjectName(QStringLiteral("cardAmount"));
        totalRow->addWidget(totalTitle);
        totalRow->addStretch();
        totalRow->addWidget(total);
        card->body()->addLayout(totalRow);
        auto *action = new Button(toBill ? QStringLiteral("Ajouter à la facture du client")
                                         : QStringLiteral("Encaisser"),
                                  toBill ? Button::Kind::Amber : Button::Kind::Primary, Button::Size::Small);
        action->setObjectName(QStringLiteral("orderAction"));
        // Only the id is captured. The order may change while its card is on screen, and
        // settleOrder reads the record as it is at the click.
        connect(action, &QPushButton::clicked, this, [this, id] { settleOrder(id); });
        card->body()->addWidget(action);
        cards.append(card);
    }
    // The cards have no parent until the grid receives them. With no open order the list is empty,
    // and it is still passed on so that the settled cards go.
    m_grid->setCards(cards);
}

// Finds the buttons by the object name given in rebuildCards, so the two names have to change
// together. Each rebuild makes new buttons: ask again after a change instead of keeping the
// pointers.
QList<QPushButton *> OrdersTab::cardActions() const {
    return m_grid->findChildren<QPushButton *>(QStringLiteral("orderAction"));
}

// The reload comes first, because the count is taken from the model's rows.
void OrdersTab::rebuildHistory() {
    m_historyModel->reload();
    showHistoryCount();
}

void OrdersTab::exportHistory(exports::ListFormat format) {
    // Typing is flushed before the filter is read. The file name and the title use this filter
    // while the rows come from the model, which filterHistory sets from the same bar, and all of
    // them have to agree.
    m_historyFilter->flushTyping();
    const ListFilter filter = m_historyFilter->filter();
    const QString path = m_services.files.saveFileName(
        exports::listFileName(QStringLiteral("historique-restauration"), filter.period, format),
        exports::formatFilterName(format), exports::formatExtension(format));
    // No file was chosen: nothing is written and no message is shown.
    if (path.isEmpty())
        return;
    // The number of rows is taken once and the cells are then fetched row by row through the
    // callback. The model must not be reloaded or filtered before exportList returns.
    const OrderHistoryModel *model = m_historyModel;
    const exports::ListTable table(
        QStringLiteral("Historique de restauration"), OrderHistoryModel::exportColumns(), model->rowCount(),
        [model](qsizetype row, QList<ReportCell> &cells) { model->exportRow(static_cast<int>(row), cells); });
    m_services.dialogs.showAlert(exports::exportList(
        path, format, table,
        exports::listTitle(QStringLiteral("Historique de restauration"), exports::filterParts(filter))));
}

void OrdersTab::filterHistory() {
    m_historyModel->setFilter(m_historyFilter->filter());
    showHistoryCount();
}

// Both texts count the rows the filter keeps, not the whole history. With a filter on, 3 rows give
// "(3)" in the title and "3 résultats", while 0 or 1 row takes no "s". Without a filter the result
// text is emptied and the title alone gives the count.
void OrdersTab::showHistoryCount() {
    const int rows = m_historyModel->rowCount();
    m_historyTitle->setText(QStringLiteral("Historique restauration (%1)").arg(formatCount(rows)));
    m_historyFilter->setResultText(m_historyModel->filter().isEmpty()
                                       ? QString()
                                       : QStringLiteral("%1 résultat%2")
                                             .arg(formatCount(rows))
                                             .arg(rows > 1 ? QStringLiteral("s") : QString()));
}

void OrdersTab::updateSelectionControls() {
    m_delete->setVisible(m_historyModel->hasSelection());
    // The box is following the model here, not the user, so its signals are held back until the
    // function returns.
    const QSignalBlocker blocker(m_selectAll);
    m_selectAll->setChecked(m_historyModel->allSelected());
}

void OrdersTab::newOrder() {
    auto *editor = new OrderEditor(m_services);
    // The form is read when the function runs, not when the dialog opens, so it holds what the
    // user has entered by then. The decision goes back to the editor host, and a new card comes
    // through the change signal.
    m_editors.run(QStringLiteral("Prendre une Commande"), editor, orderDialogWidth, [this, editor] {
        return confirmOrder(m_services.collections, editor->form(), m_services.clock, m_services.ids);
    });
}

void OrdersTab::settleOrder(const QString &orderId) {
    const Collections &records = m_services.collections;
    const qsizetype position = orderPosition(records, orderId);
    // The order is gone since its card was drawn, so there is nothing left to settle.
    if (position < 0)
        return;
    const QJsonObject order = records.list(CollectionId::Orders).at(position).toObject();
    if (!isCashedInAtRestaurant(records, order)) {
        // Checked before the question, so that the user is not asked to confirm something that
        // would be refused. The result is only a first look: addOrderToBill decides again after
        // the answer, since the records may have changed while the question was open.
        const Decision check = canAddOrderToBill(records, orderId);
        if (check.isRefused()) {
            m_services.dialogs.showAlert(check.message);
            return;
        }
        // A decision that is neither refused nor accepted ends here without a word, and the
        // question is not asked because the first test already settles the condition.
        if (!check.isAccepted() ||
            !m_services.dialogs.askConfirm(orderMessages::addToBillQuestion, orderMessages::addToBillConfirm))
            return;
        // Made once the question is answered: the moment recorded is the confirmation's.
        const Decision decision = m_services.collections.decideAndApply(
            [&] { return addOrderToBill(m_services.collections, orderId, m_services.clock); });
        if (decision.isRefused())
            m_services.dialogs.showAlert(decision.message);
        return;
    }
    // Opening the dialog pays nothing. The editor gets the order as read here, and the payment
    // waits for its settle signal; cashIn then takes the id and the form from the editor, not this
    // copy of the order.
    auto *editor = new CashInEditor(m_services, order);
    connect(editor, &CashInEditor::settle, this, &OrdersTab::cashIn);
    m_editors.open(QStringLiteral("Encaisser la commande de table"), editor, cashInDialogWidth);
}

void OrdersTab::cashIn(bool withInvoice) {
    CashInEditor *editor = cashInEditor();
    if (!editor)
        return;
    const QString orderId = editor->orderId();
    // Decided on the order as it is now, at every desk: an order paid elsewhere meanwhile is said so.
    // The order is paid before its invoice is printed, whatever becomes of the printing; the
    // invoice is composed from the order as stored, as "Réimprimer" composes it again, and goes in
    // the register of issued documents with the payment.
    std::optional<IssuedDocument> invoice;
    // The form is read inside the function, and the payment and the register entry leave it as one
    // change.
    const Decision decision = m_services.collections.decideAndApply([&] {
        CashIn result = cashInOrder(m_services.collections, orderId, editor->form(), withInvoice,
                                    m_services.clock, m_services.ids);
        // If the function is run again, the invoice of the earlier run is dropped, so that what is
        // printed belongs to the decision finally kept.
        invoice.reset();
        if (withInvoice && result.decision.isAccepted()) {
            // Composed from result.order because the change is not applied yet: looked up in the
            // collections, the order would still be unpaid. The date passed is the order's own
            // "paidAt", so the invoice and the payment carry the same moment.
            invoice =
                issuedOrderInvoice(m_services.collections, result.order,
                                   QDateTime::fromString(textField(result.order, QLatin1StringView("paidAt")),
                                                         Qt::ISODateWithMs),
                                   makeLogoLine);
            // The register entry is added to the change of the payment itself, so the two are
            // written together. When no invoice is composed, the payment goes through alone.
            if (invoice)
                withIssuedDocument(result.decision.change, m_services.collections, *invoice);
        }
        return result.decision;
    });
    // A refusal keeps the dialog open with what was typed. The missing fields are marked before
    // the message is shown, and returning here leaves any composed invoice unprinted.
    if (decision.isRefused()) {
        editor->showMissingFields();
        m_services.dialogs.showAlert(decision.message);
        return;
    }
    // Closed for an accepted and for an ignored decision alike; only the accepted one goes on to
    // the printing. The editor belongs to this window and is not to be used after this.
    if (FormWindow *window = m_editors.window())
        window->dismiss();
    if (!decision.isAccepted())
        return;
    // The invoice is set only when it was asked for and the payment was accepted. savePdf may be
    // left unset in the services, hence the test before the call.
    if (invoice && m_services.savePdf)
        m_services.savePdf(invoice->fileName, invoice->lines, invoice->pageFormat);
}

void OrdersTab::printInvoice(const QString &orderId) {
    const qsizetype position = orderPosition(m_services.collections, orderId);
    if (position < 0)
        return;
    const std::optional<IssuedDocument> invoice = issuedOrderInvoice(
        m_services.collections, m_services.collections.list(CollectionId::Orders).at(position).toObject(),
        m_services.clock.now(), makeLogoLine);
    // Without an invoice to compose, nothing is registered and nothing is saved.
    if (!invoice)
        return;
    // Printed for the first time (an order cashed in without its invoice), or under settings that
    // changed since: registered as the document it is.
    decideAndWrite(m_services, [this, &invoice] {
        // An empty change means the register already holds this document. The decision is then
        // ignored, nothing is written, and the PDF is still saved below.
        const Change change = issuedDocumentChange(m_services.collections, *invoice);
        return change.isEmpty() ? Decision::ignored() : Decision::accepted(change);
    });
    if (m_services.savePdf)
        m_services.savePdf(invoice->fileName, invoice->lines, invoice->pageFormat);
}

// The ids are copied before the question is asked, and the same list words the question and drives
// the deletion. A selection that changes while the question is open does not alter what is
// deleted.
void OrdersTab::deleteSelected() {
    const QStringList ids = m_historyModel->selectedIds();
    if (ids.isEmpty())
        return;
    const Collections &records = m_services.collections;
    const QString question = historyDeletionQuestion(records, ids);
    decideAndWrite(
        m_services, [&records, ids] { return deleteOrderHistory(records, ids); },
        [this, question] { return m_services.dialogs.askConfirm(question, orderMessages::deleteConfirm); });
    // Reached whether the user confirms or declines, so the ticks do not outlive the question.
    m_historyModel->clearSelection();
}

} // namespace orvalia::restaurant
