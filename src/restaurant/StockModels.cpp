/*
 * Feeds two read-only tables, the products in stock and the stock movements, and picks the buttons
 * of a product row. Both models keep the record lists given by setRecords() and turn a JSON record
 * into a typed item each time a cell is asked for, so nothing parsed is cached. The movement model
 * adds one more layer: a filtered list of indexes into a shared MovementList, which in turn points
 * at the raw records. The product model and its actions delegate meet through ManualRole, which
 * decides whether a row gets the count button. Call setRecords() again after a change in the
 * records.
 */
#include "StockModels.h"

#include "domain/Formatting.h"
#include "domain/ListSearch.h"
#include "domain/Records.h"
#include "domain/restaurant/Stock.h"
#include "widgets/TableDelegates.h"

#include <QJsonObject>

#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

ProductTableModel::ProductTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_currency(defaultCurrencyCode()) {}

void ProductTableModel::setRecords(const Records &records) {
    // The currency changes inside the reset as well, so that views ask again for the price cells
    // along with the rows.
    beginResetModel();
    m_products = records.list(CollectionId::Inventory);
    m_currency = records.currency();
    endResetModel();
}

int ProductTableModel::rowCount(const QModelIndex &parent) const {
    // Rows have no children in this flat table, so a valid parent must answer 0, as Qt's model
    // contract asks of tables.
    return parent.isValid() ? 0 : static_cast<int>(m_products.size());
}

int ProductTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProductTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_products.size())
        return {};
    const InventoryItem item = InventoryItem::fromJson(m_products.at(index.row()).toObject());
    if (role == RecordIdRole)
        return item.id;
    // The answer is for the row whatever the column, and ProductActionsDelegate relies on it from
    // the actions cell.
    if (role == ManualRole)
        return !item.sendToRestaurant;
    const QString unit = item.unitOrDefault();
    switch (index.column()) {
    case ProductColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item.name;
        if (role == SecondLineRole)
            return QString(item.category + (item.sendToRestaurant ? QStringLiteral(" • Visible restauration")
                                                                  : QStringLiteral(" • Usage interne")));
        return {};
    case PackagingColumn: {
        // A factor of zero, NaN or infinity is shown as 1, so the packaging text always has a
        // finite number. The finite test is needed on its own, because NaN also compares as
        // different from 0.
        const double units =
            std::isfinite(item.unitsPerPurchase) && item.unitsPerPurchase != 0 ? item.unitsPerPurchase : 1.0;
        // With purchase unit "Pack", 6 units and unit "bouteille" this reads "1 Pack = 6
        // bouteille"; without a purchase unit, "lot" takes its place. All parts are put in by one
        // arg() call, so a "%2" typed inside a unit name is not replaced in turn.
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("1 %1 = %2 %3")
                                                      .arg(item.purchaseUnit.isEmpty() ? QStringLiteral("lot")
                                                                                       : item.purchaseUnit,
                                                           quantityText(units), unit))
                                       : QVariant();
    }
    case StockColumn:
        // The warning sign, the red badge and the tooltip with the threshold all hang on isLow(),
        // so they appear and vanish together.
        if (role == Qt::DisplayRole)
            return item.isLow() ? QStringLiteral("⚠ %1 %2").arg(quantityText(item.quantity), unit)
                                : QStringLiteral("%1 %2").arg(quantityText(item.quantity), unit);
        if (role == BadgeToneRole && item.isLow())
            return QStringLiteral("red");
        if (role == Qt::ToolTipRole && item.isLow())
            return QStringLiteral("Stock faible : seuil d'alerte à %1 %2")
                .arg(quantityText(item.minThreshold), unit);
        return {};
    case BuyPriceColumn:
        // Only a missing purchase price gives a dash; a price of 0 is shown as money. The sale
        // price below differs: there 0 gives a dash too.
        return role == Qt::DisplayRole
                   ? QVariant(item.buyPrice ? formatMoney(*item.buyPrice, m_currency) : QStringLiteral("—"))
                   : QVariant();
    case SellPriceColumn:
        return role == Qt::DisplayRole ? QVariant(item.sellPrice && *item.sellPrice != 0
                                                      ? formatMoney(*item.sellPrice, m_currency)
                                                      : QStringLiteral("—"))
                                       : QVariant();
    case ModeColumn:
        if (role == Qt::DisplayRole)
            return item.sendToRestaurant ? QStringLiteral("Automatique") : QStringLiteral("Manuel");
        if (role == BadgeToneRole)
            return item.sendToRestaurant ? QStringLiteral("violet") : QStringLiteral("grey");
        return {};
    default:
        return {};
    }
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Headings are found by position, so their order must follow the Column enum.
    static const QStringList headings = {QStringLiteral("Produit"),   QStringLiteral("Conditionnement"),
                                         QStringLiteral("Stock"),     QStringLiteral("P.U Achat"),
                                         QStringLiteral("P.U Vente"), QStringLiteral("Inventaire"),
                                         QStringLiteral("Actions")};
    return section < headings.size() ? QVariant(headings.at(section)) : QVariant();
}

ProductActionsDelegate::ProductActionsDelegate(QObject *parent)
    : ChosenRowActionsDelegate(parent)
    // Icon buttons, named "Inventaire", "Appro." and "Suppr." in their tooltips, so that the
    // product's name keeps its room in a narrow window.
    , m_manual(new RowActionsDelegate({{QStringLiteral("Inventaire"), true, Icon::Check, false},
                                       {QStringLiteral("Appro."), true, Icon::Plus, false},
                                       {QStringLiteral("Suppr."), true, Icon::Trash, true}},
                                      this))
    , m_automatic(new RowActionsDelegate({{QStringLiteral("Appro."), true, Icon::Plus, false},
                                          {QStringLiteral("Suppr."), true, Icon::Trash, true}},
                                         this)) {
    // The cast holds because the manual buttons are listed in the order of the Action enum: 0 is
    // Count, 1 is Supply, 2 is Delete. Reordering either one alone would make a click run another
    // action.
    connect(m_manual, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT triggered(index, static_cast<Action>(action));
    });
    // This set has no count button, so its positions are one lower than the enum: button 0 is
    // Supply and button 1 is Delete. A plain cast would turn a click on Supply into Count.
    connect(m_automatic, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
        Q_EMIT triggered(index, action == 0 ? Supply : Delete);
    });
}

RowActionsDelegate *ProductActionsDelegate::actionsFor(const QModelIndex &index) const {
    return index.data(ProductTableModel::ManualRole).toBool() ? m_manual : m_automatic;
}

QRect ProductActionsDelegate::buttonRect(const QModelIndex &index, const QRect &cell, Action action) const {
    const bool manual = index.data(ProductTableModel::ManualRole).toBool();
    // Must come before the position is worked out, which would otherwise be -1 for Count on a row
    // without that button.
    if (!manual && action == Count)
        return {};
    // Undoes the shift made when the signals are connected: on an automatic row Supply goes from 1
    // to 0 and Delete from 2 to 1, while a manual row uses the enum value unchanged.
    const int position = manual ? static_cast<int>(action) : static_cast<int>(action) - 1;
    return actionsFor(index)->buttonRect(cell, position);
}

MovementTableModel::MovementTableModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void MovementTableModel::setRecords(const Records &records) {
    beginResetModel();
    m_movements = records.list(CollectionId::StockMovements);
    m_products = records.list(CollectionId::Inventory);
    // The list holds positions into the movements and products, so all three must come from the
    // same records and be replaced together. The current filter is then applied to the new list,
    // and so outlives a reload.
    m_list = movementList(records);
    m_shown = filterMovements(*m_list, m_filter);
    endResetModel();
}

void MovementTableModel::setFilter(const MovementFilter &filter) {
    m_filter = filter;
    refilter();
}

void MovementTableModel::refilter() {
    beginResetModel();
    // A filter may be set before any records are; with no list yet the table stays empty, and
    // setRecords() applies the stored filter later.
    m_shown = m_list ? filterMovements(*m_list, m_filter) : std::vector<int>();
    endResetModel();
}

int MovementTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int MovementTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MovementTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_shown.size()))
        return {};
    // Two steps lead from the screen to a record: m_shown turns the view's row into a row of the
    // list, and that row's position finds the JSON. If m_shown is {4, 7}, view row 1 reads list
    // row 7, then the movement at the position stored there.
    const MovementList::Row &row =
        m_list->rows()[static_cast<std::size_t>(m_shown[static_cast<std::size_t>(index.row())])];
    const StockMovement movement = StockMovement::fromJson(m_movements.at(row.position).toObject());
    if (role == RecordIdRole)
        return movement.id;
    switch (index.column()) {
    case DateColumn:
        return role == Qt::DisplayRole ? QVariant(formatDate(movement.date)) : QVariant();
    case ProductColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            // The name comes from the product record as it is now, so a renamed product shows its
            // new name on old movements. A negative slot means the product is not found.
            const int product = m_list->productSlot(movement.productId);
            return product >= 0 ? textField(m_products.at(product).toObject(), QLatin1StringView("name"))
                                : QStringLiteral("Produit inconnu");
        }
        if (role == SecondLineRole)
            return movement.comment;
        return {};
    case TypeColumn:
        if (role == Qt::DisplayRole)
            return movementTypeLabel(movement.type);
        // Violet covers adjustments and also any type that is neither in nor out.
        if (role == BadgeToneRole)
            return movement.type == movementType::in    ? QStringLiteral("green")
                   : movement.type == movementType::out ? QStringLiteral("amber")
                                                        : QStringLiteral("violet");
        return {};
    case QuantityColumn:
        if (role != Qt::DisplayRole)
            return {};
        // The sign follows the type and not the stored number: an outgoing movement stored as 3 or
        // as -3 shows "-3" either way. An adjustment shows the level reached, such as "=12", and a
        // type outside these three shows its stored quantity unchanged.
        if (movement.type == movementType::in)
            return QString(QLatin1Char('+') + quantityText(std::abs(movement.quantityAdded)));
        if (movement.type == movementType::out)
            return QString(QLatin1Char('-') + quantityText(std::abs(movement.quantityAdded)));
        if (movement.type == movementType::adjust)
            return QString(QLatin1Char('=') + quantityText(movement.newStock));
        return quantityText(movement.quantityAdded);
    case StockAfterColumn:
        return role == Qt::DisplayRole ? QVariant(quantityText(movement.newStock)) : QVariant();
    default:
        return {};
    }
}

QList<ReportColumn> MovementTableModel::exportColumns() {
    using Kind = ReportCell::Kind;
    // The order and number of columns must match the cells filled by exportRow(). The comment has
    // a column of its own here, while on screen it is the second line of the product cell.
    return {{QStringLiteral("Date"), Kind::Date},
            {QStringLiteral("Produit"), Kind::Text},
            {QStringLiteral("Type"), Kind::Text},
            {QStringLiteral("Quantité"), Kind::Quantity},
            {QStringLiteral("Stock après"), Kind::Quantity},
            {QStringLiteral("Commentaire"), Kind::Text}};
}

void MovementTableModel::exportRow(int row, QList<ReportCell> &cells) const {
    cells.resize(6);
    if (row < 0 || row >= static_cast<int>(m_shown.size())) {
        // The caller may pass the same list for row after row, so a row out of range has to blank
        // the cells, or values of an earlier row would stay.
        cells.fill(ReportCell());
        return;
    }
    const MovementList::Row &shown =
        m_list->rows()[static_cast<std::size_t>(m_shown[static_cast<std::size_t>(row)])];
    const StockMovement movement = StockMovement::fromJson(m_movements.at(shown.position).toObject());
    const qint64 day = shownJulianDay(movement.date);
    // Day 0 stands for a date that cannot be shown. It needs its own case because
    // QDate::fromJulianDay(0) is a valid date thousands of years ago, and would be exported as
    // such.
    cells[0] = ReportCell::ofDate(day == 0 ? QDate() : QDate::fromJulianDay(day));
    const int product = m_list->productSlot(movement.productId);
    cells[1] = ReportCell::ofText(
        product >= 0 ? textField(m_products.at(product).toObject(), QLatin1StringView("name"))
                     : QStringLiteral("Produit inconnu"));
    cells[2] = ReportCell::ofText(movementTypeLabel(movement.type));
    // Follows the same rules by type as the quantity column, but as a number: 3 out gives -3, and
    // an adjustment to 12 gives plain 12 without the "=" sign, so only the type column tells it
    // from a quantity.
    double quantity = movement.quantityAdded;
    if (movement.type == movementType::in)
        quantity = std::abs(movement.quantityAdded);
    else if (movement.type == movementType::out)
        quantity = -std::abs(movement.quantityAdded);
    else if (movement.type == movementType::adjust)
        quantity = movement.newStock;
    cells[3] = ReportCell::quantity(quantity);
    cells[4] = ReportCell::quantity(movement.newStock);
    cells[5] = ReportCell::ofText(oneLine(movement.comment));
}

QVariant MovementTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The last heading is empty on purpose for the actions column; it keeps the list as long as
    // the Column enum.
    static const QStringList headings = {QStringLiteral("Date"),        QStringLiteral("Produit"),
                                         QStringLiteral("Type"),        QStringLiteral("Quantité"),
                                         QStringLiteral("Stock Après"), QString()};
    return section < headings.size() ? QVariant(headings.at(section)) : QVariant();
}

} // namespace orvalia::restaurant
