/*
 * Builds the stock page and keeps it in step with the record collections. The constructor lays out
 * the supply form, the product table with its summary, and the filtered movement table. Rows hand
 * record ids to the handlers, which look the record up again, put their questions or open a
 * dialog, and pass the write to the stock rules. The handlers do not update the tables themselves:
 * a write comes back through Collections::changed to refresh, which reloads what depends on the
 * changed collection. Filter inputs meet in applyFilter, which must follow each reload of the
 * movements because it also counts the rows kept.
 */
#include "InventoryView.h"

#include "StockDialogs.h"
#include "StockModels.h"
#include "SupplyEditor.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/restaurant/Stock.h"
#include "domain/restaurant/StockMovements.h"
#include "domain/restaurant/Supply.h"
#include "exports/ListExport.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FlowGrid.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"
#include "widgets/RecordTable.h"
#include "widgets/Style.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

// The values are positions in m_figures, which the constructor fills in the order of its captions.
// An entry added or moved here has to be added or moved in that list too, or refreshSummary writes
// a number under the wrong caption.
enum Figure { CostValue, SaleValue, ProductCount, AutomaticCount, ManualCount };

// Below this width the stock table leaves out its "Inventaire" column.
constexpr int narrowStockTableWidth = 880;

// The movement type behind each filter button, found by the button's id: the order must match
// typeLabels in the constructor. "Sorties", for example, is the third label, so it has id 2 and
// gives movementType::out. Position 0, "Tous", holds an empty code, meaning no type is asked for.
const QStringList &typeCodes() {
    static const QStringList codes = {QString(), movementType::in, movementType::out, movementType::adjust};
    return codes;
}

} // namespace

// Most widgets are created without a parent and get one when a layout or a card takes them. The
// models, the delegate and the button group are not placed in a layout, so they are given this
// view as parent and are freed with it. The first fill comes at the very end, once m_figures holds
// its labels and the filter fields and buttons it reads exist.
InventoryView::InventoryView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_editors(this, services)
    , m_supplyButton(new Button(QStringLiteral("Approvisionner / Créer Stock"), Button::Kind::Primary))
    , m_supplyCard(new Card(QStringLiteral("Approvisionnement et conversion du conditionnement d'achat")))
    , m_supply(new SupplyEditor(services.collections.currency()))
    , m_productTable(new RecordTable(QStringLiteral("Aucun produit enregistré")))
    , m_products(new ProductTableModel(this))
    , m_productActions(new ProductActionsDelegate(this))
    , m_movementTable(new RecordTable(QStringLiteral("Aucun mouvement trouvé")))
    , m_movements(new MovementTableModel(this))
    , m_search(new QLineEdit)
    , m_day(new DateField)
    , m_types(new QButtonGroup(this))
    , m_resultCount(new QLabel)
    , m_reset(new Button(QStringLiteral("Réinitialiser"), Button::Kind::Outline, Button::Size::Small)) {
    // The tables named for screen readers, which announce them when they take the focus.
    m_productTable->view()->setAccessibleName(QStringLiteral("Produits en stock"));
    m_movementTable->view()->setAccessibleName(QStringLiteral("Mouvements de stock"));
    setObjectName(QStringLiteral("inventoryView"));

    // Heading and the supply button.
    auto *title = new QLabel(QStringLiteral("Stockage & Inventaire"));
    title->setObjectName(QStringLiteral("viewTitle"));
    auto *subtitle =
        new QLabel(QStringLiteral("Approvisionnement en carton, bidon, pack ou masse ; stock converti en "
                                  "unités de vente/consommation."));
    subtitle->setObjectName(QStringLiteral("viewSubtitle"));
    subtitle->setWordWrap(true);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(title);
    heading->addWidget(subtitle);
    m_supplyButton->setIcon(appIcon(Icon::Plus, palette::white));
    auto *top = new QHBoxLayout;
    top->addLayout(heading, 1);
    top->addWidget(m_supplyButton, 0, Qt::AlignBottom);

    // The supply form, shown on demand.
    m_supplyCard->body()->addWidget(m_supply);
    // Hidden is the closed state of the form: isSupplyFormOpen reads the card's visibility, so
    // there is no separate flag to keep in step.
    m_supplyCard->setVisible(false);
    // With a Minimum vertical policy the layout treats the card's size hint as its least height,
    // so opening the form pushes the tables down and does not squeeze its fields.
    m_supplyCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    // The stock table and its summary.
    m_productTable->setModel(m_products, 56, ProductTableModel::ProductColumn,
                             {0, 130, 104, 95, 95, 105, 112});
    m_productTable->keepColumnWidth(ProductTableModel::StockColumn);
    m_productTable->setActionsDelegate(ProductTableModel::ActionsColumn, m_productActions);
    // In a narrow window the "Inventaire" column goes: the line under each name says the same
    // ("Visible restauration" or "Usage interne"), and the names keep their room.
    m_productTable->installEventFilter(this);
    m_productTable->setMinimumHeight(300);
    auto *stockNote = new QLabel(QStringLiteral(
        "Vente restauration = inventaire automatique • autres consommables = inventaire manuel"));
    stockNote->setObjectName(QStringLiteral("tableFooter"));
    stockNote->setWordWrap(true);
    auto *stockCard = new Card(QStringLiteral("Stocks actuels — unités de base"));
    stockCard->body()->addWidget(stockNote);
    stockCard->body()->addWidget(m_productTable, 1);

    auto *summaryCard = new Card(QStringLiteral("État Global du Stock"));
    const QStringList captions = {QStringLiteral("Valeur actuelle au coût d'achat"),
                                  QStringLiteral("Valeur potentielle des stocks vendables"),
                                  QStringLiteral("Produits"), QStringLiteral("Inventaire automatique"),
                                  QStringLiteral("Inventaire manuel")};
    // In a narrow window the figures go on more rows.
    auto *figures = new FlowGrid(24);
    // The value labels stay empty here; refreshSummary writes them.
    for (int i = 0; i < captions.size(); ++i) {
        auto *figure = new QWidget;
        auto *figureLayout = new QVBoxLayout(figure);
        figureLayout->setContentsMargins(0, 0, 0, 0);
        figureLayout->setSpacing(4);
        auto *label = new QLabel(captions.at(i));
        label->setObjectName(QStringLiteral("figureTitle"));
        label->setWordWrap(true);
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("figureValue"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The stretch above pushes the caption and the value to the bottom, so the values of a row
        // line up even where one caption wraps onto a second line.
        figureLayout->addStretch();
        figureLayout->addWidget(label);
        figureLayout->addWidget(value);
        figures->addWidget(figure, i < 2 ? 3 : 2);
        // Appended in caption order, which makes the loop's i equal to the Figure value used to
        // find the label again.
        m_figures << value;
    }
    summaryCard->body()->addWidget(figures);

    // The movements with their filters.
    m_search->setPlaceholderText(QStringLiteral("Rechercher un produit..."));
    m_search->setAccessibleName(QStringLiteral("Rechercher un produit"));
    m_search->setClearButtonEnabled(true);
    m_day->setAccessibleName(QStringLiteral("Jour du mouvement"));
    m_day->setMinimumWidth(140);
    // Two rows that keep their place whatever the filter: the search and the day, then the type
    // buttons with the count and "Réinitialiser", whose room is kept while they are hidden.
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_day);
    const QStringList typeLabels = {QStringLiteral("Tous"), QStringLiteral("Entrées"),
                                    QStringLiteral("Sorties"), QStringLiteral("Ajust.")};
    auto *typeStrip = new QWidget;
    typeStrip->setObjectName(QStringLiteral("tabStrip"));
    typeStrip->setAttribute(Qt::WA_StyledBackground);
    auto *typeLayout = new QHBoxLayout(typeStrip);
    typeLayout->setContentsMargins(3, 3, 3, 3);
    typeLayout->setSpacing(3);
    for (int i = 0; i < typeLabels.size(); ++i) {
        auto *button = new QPushButton(typeLabels.at(i));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // The id is the position in typeLabels, and applyFilter uses it as a position in
        // typeCodes.
        m_types->addButton(button, i);
        typeLayout->addWidget(button);
    }
    // A button group is exclusive by default: with one button checked from the start, checking
    // another releases it, and there is a current type from then on.
    m_types->button(0)->setChecked(true);
    m_resultCount->setObjectName(QStringLiteral("resultCount"));
    for (QWidget *shownWhenFiltered :
         {static_cast<QWidget *>(m_resultCount), static_cast<QWidget *>(m_reset)}) {
        QSizePolicy policy = shownWhenFiltered->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        shownWhenFiltered->setSizePolicy(policy);
    }
    auto *typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->addWidget(typeStrip);
    typeRow->addStretch(1);
    typeRow->addWidget(m_resultCount);
    typeRow->addWidget(m_reset);
    // The movements the filters keep, as a spreadsheet.
    m_exportCsv = new Button(QStringLiteral("Exporter CSV"), Button::Kind::Secondary);
    m_exportCsv->setObjectName(QStringLiteral("exportCsv"));
    m_exportCsv->setAccessibleName(QStringLiteral("Exporter les mouvements en CSV"));
    m_exportXlsx = new Button(QStringLiteral("Exporter Excel"), Button::Kind::Secondary);
    m_exportXlsx->setObjectName(QStringLiteral("exportXlsx"));
    m_exportXlsx->setAccessibleName(QStringLiteral("Exporter les mouvements en Excel"));
    auto *exportRow = new QHBoxLayout;
    exportRow->setSpacing(8);
    exportRow->addStretch(1);
    exportRow->addWidget(m_exportCsv);
    exportRow->addWidget(m_exportXlsx);
    connect(m_exportCsv, &QPushButton::clicked, this, [this] { exportMovements(exports::ListFormat::Csv); });
    connect(m_exportXlsx, &QPushButton::clicked, this,
            [this] { exportMovements(exports::ListFormat::Xlsx); });
    auto *filters = new QVBoxLayout;
    filters->setSpacing(8);
    filters->addLayout(searchRow);
    filters->addLayout(typeRow);
    filters->addLayout(exportRow);
    // Icon buttons named "Modif" and "Annuler" (their tooltips), so that the dates and the
    // products keep their room in a narrow window.
    m_movementTable->setModel(m_movements, 54, MovementTableModel::ProductColumn,
                              {100, 0, 120, 100, 110, 96});
    m_movementTable->keepColumnWidth(MovementTableModel::DateColumn);
    m_movementTable->setRowActions(MovementTableModel::ActionsColumn,
                                   {{QStringLiteral("Modif"), true, Icon::Pencil, false},
                                    {QStringLiteral("Annuler"), true, Icon::Close, true}});
    m_movementTable->setMinimumHeight(440);
    auto *movementCard = new Card(QStringLiteral("Mouvements de Stock"));
    movementCard->body()->addLayout(filters);
    movementCard->body()->addWidget(m_movementTable, 1);

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 4, 8);
    pageLayout->setSpacing(16);
    pageLayout->addWidget(m_supplyCard);
    pageLayout->addWidget(stockCard);
    pageLayout->addWidget(summaryCard);
    pageLayout->addWidget(movementCard);
    pageLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("inventoryScroll"));
    // The page follows the size of the viewport but does not go below its minimum size. The
    // minimum heights given to the two tables therefore make the page scroll in a low window,
    // where they would otherwise shrink to a few rows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The heading stays outside the scroll area, so the supply button, which also closes the form,
    // remains in reach wherever the page is scrolled.
    layout->addLayout(top);
    layout->addWidget(scroll, 1);

    connect(m_supplyButton, &QPushButton::clicked, this, &InventoryView::toggleSupplyForm);
    connect(m_supply, &Editor::submitted, this, &InventoryView::saveSupplyAsked);
    connect(m_supply, &SupplyEditor::productChosen, this, &InventoryView::productChosen);
    connect(m_productActions, &ProductActionsDelegate::triggered, this,
            [this](const QModelIndex &index, ProductActionsDelegate::Action action) {
                // The id is read from the row at the moment of the click. The handlers work from
                // ids because a row number loses its meaning as soon as the model is reloaded.
                const QString id = index.data(RecordIdRole).toString();
                switch (action) {
                case ProductActionsDelegate::Count:
                    openCount(id);
                    break;
                case ProductActionsDelegate::Supply:
                    openSupplyForm(id);
                    break;
                case ProductActionsDelegate::Delete:
                    deleteProductAsked(id);
                    break;
                }
            });
    // The action number follows the order given to setRowActions: 0 is "Modif" and the other is
    // "Annuler". A third action added there needs its own branch here, or it would ask to cancel
    // the movement.
    connect(m_movementTable, &RecordTable::actionTriggered, this, [this](const QString &id, int action) {
        if (action == 0)
            openMovement(id);
        else
            cancelMovementAsked(id);
    });
    connect(m_search, &QLineEdit::textChanged, this, &InventoryView::applyFilter);
    connect(m_day, &DateField::dateTextChanged, this, &InventoryView::applyFilter);
    // idClicked answers clicks but not setChecked, so checking a button from code does not come
    // back here; chooseType and resetFilters call applyFilter themselves.
    connect(m_types, &QButtonGroup::idClicked, this, &InventoryView::chooseType);
    connect(m_reset, &QPushButton::clicked, this, &InventoryView::resetFilters);
    connect(&services.collections, &Collections::changed, this, &InventoryView::refresh);

    // The changed signal tells of later changes, so the first fill is done by hand, in the same
    // order as in refresh. The last call also hides the count and "Réinitialiser", since no filter
    // is set yet.
    refreshProducts();
    m_movements->setRecords(services.collections);
    applyFilter();
}

// Follows the width of the product table itself, which is less than the window's. At 879 pixels
// the column is hidden, at 880 it is shown. The event is passed on to the base class, so the table
// still handles its own resize.
bool InventoryView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_productTable && event->type() == QEvent::Resize) {
        QTableView *table = m_productTable->view();
        // Qt delivers the resize event after the geometry has changed, so width() is already the
        // new width.
        const bool narrow = m_productTable->width() < narrowStockTableWidth;
        // Acts when the threshold is crossed and not at each step of a drag, which spares the
        // header a new layout each time.
        if (table->isColumnHidden(ProductTableModel::ModeColumn) != narrow)
            table->setColumnHidden(ProductTableModel::ModeColumn, narrow);
    }
    return QWidget::eventFilter(watched, event);
}

// The dialog is asked of m_editors, to which openCount handed it, so the view keeps no pointer of
// its own that could outlive it.
CountDialog *InventoryView::countDialog() const {
    return m_editors.content<CountDialog>();
}

MovementEditDialog *InventoryView::movementDialog() const {
    return m_editors.content<MovementEditDialog>();
}

// Decides what a change touches. A change of the products reloads the movements as well, because
// their model is given the whole set of collections. A change of the settings matters here for the
// currency, used in the summary and in the supply form. Other collections have no effect on this
// page.
void InventoryView::refresh(CollectionId id) {
    switch (id) {
    case CollectionId::Inventory:
        refreshProducts();
        m_movements->setRecords(m_services.collections);
        applyFilter();
        break;
    case CollectionId::StockMovements:
        m_movements->setRecords(m_services.collections);
        applyFilter();
        break;
    case CollectionId::Settings:
        refreshProducts();
        m_supply->setCurrency(m_services.collections.currency());
        break;
    default:
        break;
    }
}

// Everything that depends on the product list is renewed together: the rows, the count in the
// table, the choices of the supply form and the summary. The count is that of the whole
// collection, as this table has no filter. What is typed in the form is not reset here.
void InventoryView::refreshProducts() {
    const RecordList &inventory = m_services.collections.list(CollectionId::Inventory);
    m_products->setRecords(m_services.collections);
    m_productTable->setCountText(QStringLiteral("%1 PRODUITS").arg(inventory.size()));
    m_supply->setProducts(inventory);
    refreshSummary();
}

// Recomputes the figures from the records at each call, with no running total to maintain. For
// example, 10 units bought at 2.5 and sold at 4, sent to the restaurant, add 25 to the cost and 40
// to the sale value; 4 internal units bought at 3 add 12 to the cost alone. The result is 37 and
// 40, for 2 products, 1 automatic and 1 manual.
void InventoryView::refreshSummary() {
    const QString currency = m_services.collections.currency();
    double costValue = 0;
    double saleValue = 0;
    int automatic = 0;
    int manual = 0;
    for (const QJsonValue &value : m_services.collections.list(CollectionId::Inventory)) {
        const InventoryItem item = InventoryItem::fromJson(value.toObject());
        // A missing price counts as zero: the product adds nothing to the value but is still
        // counted below.
        costValue += item.quantity * item.buyPrice.value_or(0);
        if (item.sendToRestaurant) {
            saleValue += item.quantity * item.sellPrice.value_or(0);
            ++automatic;
        } else {
            ++manual;
        }
    }
    m_figures.at(CostValue)->setText(formatMoney(costValue, currency));
    m_figures.at(SaleValue)->setText(formatMoney(saleValue, currency));
    // The total is the sum of the two counts, so the three figures cannot disagree.
    m_figures.at(ProductCount)->setText(QString::number(automatic + manual));
    m_figures.at(AutomaticCount)->setText(QString::number(automatic));
    m_figures.at(ManualCount)->setText(QString::number(manual));
}

void InventoryView::toggleSupplyForm() {
    if (isSupplyFormOpen())
        closeSupplyForm();
    else
        openSupplyForm({});
}

// An empty id opens a blank form. If the form is already open, what was typed is replaced, since
// productChosen fills it anew.
void InventoryView::openSupplyForm(const QString &productId) {
    productChosen(productId);
    m_supplyCard->setVisible(true);
    m_supplyButton->setLabel(QStringLiteral("Annuler"));
    m_supplyButton->setIcon(appIcon(Icon::Close, palette::white));
    m_supply->nameEdit()->setFocus(Qt::OtherFocusReason);
}

// Ends both a cancelled entry and an accepted one. The form is emptied and dated today before it
// is hidden, so that nothing from this entry remains behind the closed card.
void InventoryView::closeSupplyForm() {
    m_supply->setForm(SupplyForm::blank(stockToday(m_services.clock)));
    m_supplyCard->setVisible(false);
    m_supplyButton->setLabel(QStringLiteral("Approvisionner / Créer Stock"));
    m_supplyButton->setIcon(appIcon(Icon::Plus, palette::white));
}

bool InventoryView::isSupplyFormOpen() const {
    // isVisibleTo ignores whether the view itself is on screen. With isVisible, an open form would
    // count as closed while another page is shown.
    return m_supplyCard->isVisibleTo(this);
}

// Fills the form for a product, whether it was chosen in the form or in the table. An id that is
// empty or no longer in the inventory gives a blank form dated today.
void InventoryView::productChosen(const QString &productId) {
    const QDate today = stockToday(m_services.clock);
    const RecordList &inventory = m_services.collections.list(CollectionId::Inventory);
    const qsizetype index = productId.isEmpty() ? -1 : indexOfRecord(inventory, productId);
    m_supply->setForm(
        index >= 0 ? SupplyForm::forProduct(InventoryItem::fromJson(inventory.at(index).toObject()), today)
                   : SupplyForm::blank(today));
}

// Goes from the cheapest check to the write: the date, the refusals, the questions, then the save.
// Each early return leaves the form open as typed, so the user can correct it. The form is read
// once, so the checks, the questions and the save all judge the same values.
void InventoryView::saveSupplyAsked() {
    const SupplyForm form = m_supply->form();
    if (!form.date.isValid()) {
        m_supply->showMissingFields();
        return;
    }
    // Refusals come before the questions, so nobody is asked to confirm an entry that would be
    // turned down anyway.
    if (const QString refusal = supplyRefusal(m_services.collections, form); !refusal.isEmpty()) {
        m_services.dialogs.showAlert(refusal);
        return;
    }
    // The first "no" ends the save with nothing written, even if earlier questions were accepted.
    for (const QString &question : supplyQuestions(m_services.collections, form)) {
        if (!m_services.dialogs.askConfirm(question))
            return;
    }
    // The rules decide at this point, on the collections as they are once the questions have been
    // answered.
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return saveSupply(m_services.collections, form, m_services.ids); });
    if (decision.isRefused()) {
        m_services.dialogs.showAlert(decision.message);
        return;
    }
    // A decision can be neither refused nor accepted; then there is no message, and the form stays
    // open.
    if (!decision.isAccepted())
        return;
    closeSupplyForm();
}

void InventoryView::deleteProductAsked(const QString &productId) {
    const RecordList &inventory = m_services.collections.list(CollectionId::Inventory);
    const qsizetype index = indexOfRecord(inventory, productId);
    // The record may have gone since the row was drawn; there is then nothing to ask about.
    if (index < 0)
        return;
    const QString question = deleteProductQuestion(InventoryItem::fromJson(inventory.at(index).toObject()));
    // The question is handed over as a callback, so decideAndWrite settles when it is put; its
    // wording is prepared beforehand, while the record is at hand.
    const Decision decision = decideAndWrite(
        m_services, [this, productId] { return deleteProduct(m_services.collections, productId); },
        [this, question] {
            return m_services.dialogs.askConfirm(question, QStringLiteral("Supprimer définitivement"));
        });
    if (!decision.isAccepted())
        return;
    // The supply form may still hold the deleted product, even while its card is hidden. It is
    // blanked so that a later save does not carry the id of a product that is gone; the card stays
    // open or closed as it was.
    if (m_supply->form().productId == productId)
        m_supply->setForm(SupplyForm::blank(stockToday(m_services.clock)));
}

void InventoryView::openCount(const QString &productId) {
    const RecordList &inventory = m_services.collections.list(CollectionId::Inventory);
    const qsizetype index = indexOfRecord(inventory, productId);
    if (index < 0)
        return;
    const InventoryItem item = InventoryItem::fromJson(inventory.at(index).toObject());
    auto *dialog = new CountDialog(item);
    CountForm form;
    // The field starts from the quantity on record, written with a decimal comma: "2.5" becomes
    // "2,5".
    form.count = quantityText(item.quantity).replace(QLatin1Char('.'), QLatin1Char(','));
    form.date = stockToday(m_services.clock);
    dialog->setForm(form);
    // The function passed here reads the dialog's form when it runs, so it saves what the user has
    // entered and not the values set above. It captures the product's id, not the copied record,
    // which may be out of date by then.
    m_editors.run(
        QStringLiteral("Inventaire manuel — stock interne"), dialog, 520, [this, dialog, productId] {
            return saveManualCount(m_services.collections, productId, dialog->form(), m_services.ids);
        });
}

// The position comes from an index kept apart from the list, with -1 for an unknown id, so it is
// checked twice before use: it must lie within the list, and the record found there must bear the
// id asked for.
void InventoryView::openMovement(const QString &movementId) {
    const RecordList &movements = m_services.collections.list(CollectionId::StockMovements);
    const qsizetype index = movementIndex(m_services.collections)->byId.value(movementId, -1);
    if (index < 0 || index >= movements.size())
        return;
    const StockMovement movement = StockMovement::fromJson(movements.at(index).toObject());
    if (movement.id != movementId)
        return;
    auto *dialog = new MovementEditDialog(movement);
    dialog->setForm(MovementEditForm::fromMovement(movement, stockToday(m_services.clock)));
    m_editors.run(QStringLiteral("Modifier le mouvement de stock"), dialog, 520, [this, dialog, movementId] {
        return editMovement(m_services.collections, movementId, dialog->form(), m_services.clock);
    });
}

void InventoryView::cancelMovementAsked(const QString &movementId) {
    const QString question = cancelMovementQuestion(m_services.collections, movementId);
    // An empty question means there is nothing to cancel, and the method stops without a message.
    if (question.isEmpty() || !m_services.dialogs.askConfirm(question))
        return;
    const Decision decision = m_services.collections.decideAndApply(
        [&] { return cancelMovement(m_services.collections, movementId, m_services.clock); });
    // An accepted cancellation needs nothing more here: the change of the collections brings the
    // tables up to date through refresh.
    if (decision.isRefused())
        m_services.dialogs.showAlert(decision.message);
}

// After a click the button is already checked; checking it here makes a call from code give the
// same result. An unknown id keeps the present choice.
void InventoryView::chooseType(int button) {
    if (QAbstractButton *chosen = m_types->button(button))
        chosen->setChecked(true);
    applyFilter();
}

void InventoryView::resetFilters() {
    // Without the blockers, clearing the search and then the day would each run applyFilter on a
    // half-reset filter. The single call at the end reads the fields directly, so it works while
    // they are still blocked.
    const QSignalBlocker searchBlocker(m_search);
    const QSignalBlocker dayBlocker(m_day);
    m_search->clear();
    m_day->setDateText({});
    m_types->button(0)->setChecked(true);
    applyFilter();
}

// Starts from the filter held by the model and not from the fields, as that is the one the rows
// obey. Each criterion in use adds a part to the title: a search for " riz " alone gives one part,
// recherche « riz », with the outer spaces removed.
void InventoryView::exportMovements(exports::ListFormat format) {
    const MovementFilter filter = m_movements->filter();
    QStringList parts;
    if (filter.day.isValid())
        parts << exports::periodText(Period::day(filter.day));
    if (!filter.type.isEmpty())
        parts << QStringLiteral("type « %1 »").arg(movementTypeLabel(filter.type));
    if (!filter.search.trimmed().isEmpty())
        parts << QStringLiteral("recherche « %1 »").arg(filter.search.trimmed());
    const QString path = m_services.files.saveFileName(
        exports::listFileName(QStringLiteral("mouvements-stock"), Period::day(filter.day), format),
        exports::formatFilterName(format), exports::formatExtension(format));
    // An empty path means that no file was chosen, so nothing is written or announced.
    if (path.isEmpty())
        return;
    const MovementTableModel *model = m_movements;
    // The table does not copy the rows: it takes their number now and fetches the cells of a row
    // through the function. The model must therefore stay unchanged until exportList returns,
    // which is why the table is built after the file dialog has closed.
    const exports::ListTable table(
        QStringLiteral("Mouvements de stock"), MovementTableModel::exportColumns(), model->rowCount(),
        [model](qsizetype row, QList<ReportCell> &cells) { model->exportRow(static_cast<int>(row), cells); });
    // exportList returns the text to show, so its outcome is announced here without a separate
    // branch for failure.
    m_services.dialogs.showAlert(exports::exportList(
        path, format, table, exports::listTitle(QStringLiteral("Mouvements de stock"), parts)));
}

void InventoryView::applyFilter() {
    MovementFilter filter;
    filter.search = m_search->text();
    // An empty or unreadable text gives an invalid date, which stands for no choice of day.
    filter.day = QDate::fromString(m_day->dateText(), Qt::ISODate);
    // checkedId is -1 when no button is checked; max turns that into 0, "Tous".
    filter.type = typeCodes().value(std::max(0, m_types->checkedId()));
    m_movements->setFilter(filter);
    const bool filtered = !filter.isEmpty();
    // Counted after setFilter, so the number is that of the rows kept. It is written even when the
    // label is about to be hidden.
    m_resultCount->setText(QStringLiteral("%1 résultat(s)").arg(formatCount(m_movements->rowCount())));
    m_resultCount->setVisible(filtered);
    m_reset->setVisible(filtered);
}

} // namespace orvalia::restaurant
