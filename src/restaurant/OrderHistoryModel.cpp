/*
 * Feeds a table view and an export with the order history. It holds a copy of the order list
 * beside the positions that the filter keeps, so a row number is first turned into a position and
 * only then into a record. Loading the data and changing the filter take the same path, which
 * rebuilds both together and carries the ticks over by record key. Ticks live apart from the
 * records, as row ranges in the select column, and are valid only for the current positions.
 * Changes to them are announced by a signal of their own, beside the usual model signals.
 */
#include "OrderHistoryModel.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/restaurant/OrderDocuments.h"
#include "domain/restaurant/OrderHistoryList.h"
#include "domain/restaurant/Orders.h"
#include "widgets/TableDelegates.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

// Converts the stored moment to local time: 23:30:00Z shows as 00:30:00 of the next day in a UTC+1
// zone. Empty or unreadable text gives a dash.
QString momentText(const QString &text) {
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                            : QStringLiteral("-");
}

} // namespace

// The records are held by reference, so they must outlive the model.
OrderHistoryModel::OrderHistoryModel(const Records &records, QObject *parent)
    : QAbstractTableModel(parent)
    , m_records(records) {
    reload();
}

void OrderHistoryModel::reload() {
    // The ticked orders are followed by the keys of their ids (in the orders as they were shown):
    // reading the keys costs nothing, where reading each record would cost a parse.
    QSet<quint64> ticked;
    // This must run before the orders and positions are replaced: the ranges are row numbers,
    // which mean something only against the old lists.
    for (const QItemSelectionRange &range : std::as_const(m_selection)) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ticked.insert(m_orders.idKey(m_positions[static_cast<std::size_t>(row)]));
    }
    // The ranges hold persistent indexes, which a reset invalidates. They are therefore dropped
    // inside it and built again only after it ends.
    beginResetModel();
    m_selection.clear();
    m_orders = m_records.list(CollectionId::Orders);
    m_positions = filterOrderHistory(m_records, m_filter);
    // Room numbers are a snapshot, so a renumbered room shows its new number only after the next
    // reload.
    m_roomNumbers.clear();
    for (const QJsonValue &value : m_records.list(CollectionId::Rooms)) {
        const QJsonObject room = value.toObject();
        m_roomNumbers.insert(textField(room, QLatin1StringView("id")),
                             textField(room, QLatin1StringView("number")));
    }
    endResetModel();
    // The selection keeps only orders still in the history, as runs of consecutive rows.
    if (!ticked.isEmpty()) {
        const int rows = rowCount();
        // Here first is the start of the open run, or -1 when none is open. The loop goes one step
        // past the last row, so that a run reaching the end is closed too. With five rows and 1, 2
        // and 4 ticked, row 3 closes 1–2 and the extra step 5 closes 4–4.
        int first = -1;
        for (int row = 0; row <= rows; ++row) {
            const bool in =
                row < rows && ticked.contains(m_orders.idKey(m_positions[static_cast<std::size_t>(row)]));
            if (in && first < 0)
                first = row;
            if (!in && first >= 0) {
                m_selection.append(
                    QItemSelectionRange(index(first, SelectColumn), index(row - 1, SelectColumn)));
                first = -1;
            }
        }
    }
    // Sent even when no order was ticked, since the number of rows may have changed what "all
    // selected" means.
    Q_EMIT selectionChanged();
}

void OrderHistoryModel::setFilter(const ListFilter &filter) {
    // Stored first because the reload reads it. An order that the new filter hides loses its tick,
    // and widening the filter later does not bring it back.
    m_filter = filter;
    reload();
}

int OrderHistoryModel::rowCount(const QModelIndex &parent) const {
    // Rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

int OrderHistoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString OrderHistoryModel::orderIdAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return textField(m_orders.at(m_positions[static_cast<std::size_t>(row)]).toObject(),
                     QLatin1StringView("id"));
}

QVariant OrderHistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QJsonObject order = m_orders.at(m_positions[static_cast<std::size_t>(index.row())]).toObject();
    const QString id = textField(order, QLatin1StringView("id"));
    // Answered before the column is looked at, so that every cell of a row can give the order's
    // id.
    if (role == RecordIdRole)
        return id;
    if (index.column() == SelectColumn) {
        if (role == Qt::CheckStateRole)
            return m_selection.contains(index) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Sélectionner");
        return {};
    }
    // Any status other than paid is amber.
    if (role == BadgeToneRole && index.column() == StatusColumn) {
        return textField(order, QLatin1StringView("status")) == orderStatus::paid ? QStringLiteral("green")
                                                                                  : QStringLiteral("amber");
    }
    if (role == Qt::TextAlignmentRole && index.column() == AmountColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        return momentText(textField(order, QLatin1StringView("createdAt")));
    case ReferenceColumn:
        return referenceText(order);
    case ClientColumn:
        return clientText(order);
    case AmountColumn:
        return formatMoney(order.value(QLatin1StringView("totalPrice")), m_records.currency());
    case StatusColumn:
        return textField(order, QLatin1StringView("status"));
    default:
        return {};
    }
}

QString OrderHistoryModel::referenceText(const QJsonObject &order) const {
    const QString roomId = textField(order, QLatin1StringView("roomId"));
    // A room takes precedence over a table. An id with no known room gives "CH ?", and an order
    // with neither gives "Table ?".
    if (!roomId.isEmpty()) {
        const QString number = m_roomNumbers.value(roomId);
        return QStringLiteral("CH ") + (number.isEmpty() ? QStringLiteral("?") : number);
    }
    const QString table = textField(order, QLatin1StringView("tableNumber"));
    return QStringLiteral("Table ") + (table.isEmpty() ? QStringLiteral("?") : table);
}

QString OrderHistoryModel::clientText(const QJsonObject &order) const {
    // The name written on the order wins over the guest's record. A guest id that finds no name
    // falls through to the fixed text.
    const QString customer = textField(order, QLatin1StringView("customerName"));
    if (!customer.isEmpty())
        return customer;
    const QString guestId = textField(order, QLatin1StringView("guestId"));
    if (!guestId.isEmpty()) {
        const auto names = m_records.derived<GuestNames>(CollectionId::Guests, GuestNames::build);
        const QString name = names->nameById.value(guestId);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Client de table non référencé");
}

QList<ReportColumn> OrderHistoryModel::exportColumns() {
    using Kind = ReportCell::Kind;
    // The order here must match the cells filled by exportRow.
    return {{QStringLiteral("Date"), Kind::Date},
            {QStringLiteral("Référence"), Kind::Text},
            {QStringLiteral("Client"), Kind::Text},
            {QStringLiteral("Montant"), Kind::Money},
            {QStringLiteral("Statut"), Kind::Text}};
}

void OrderHistoryModel::exportRow(int row, QList<ReportCell> &cells) const {
    // Every cell is written on each call, so a list reused from row to row keeps nothing of the
    // previous one, even when the row is out of range.
    cells.resize(5);
    if (row < 0 || row >= rowCount()) {
        cells.fill(ReportCell());
        return;
    }
    const QJsonObject order = m_orders.at(m_positions[static_cast<std::size_t>(row)]).toObject();
    const qint64 day = shownJulianDay(textField(order, QLatin1StringView("createdAt")));
    // Day 0 stands for no date here; passed to fromJulianDay it would give a real, very ancient
    // day.
    cells[0] = ReportCell::ofDate(day == 0 ? QDate() : QDate::fromJulianDay(day));
    cells[1] = ReportCell::ofText(referenceText(order));
    cells[2] = ReportCell::ofText(clientText(order));
    cells[3] = ReportCell::money(toAmount(order.value(QLatin1StringView("totalPrice"))));
    cells[4] = ReportCell::ofText(textField(order, QLatin1StringView("status")));
}

bool OrderHistoryModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.column() != SelectColumn || role != Qt::CheckStateRole)
        return false;
    const bool tick = value.value<Qt::CheckState>() == Qt::Checked;
    // Already in the wanted state: accepted without any signal.
    if (tick == m_selection.contains(index))
        return true;
    // Merging keeps the ranges from overlapping, and unticking splits one: 0–9 without row 4
    // becomes 0–3 and 5–9.
    m_selection.merge(QItemSelection(index, index),
                      tick ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
    return true;
}

Qt::ItemFlags OrderHistoryModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == SelectColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant OrderHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DateColumn:
        return QStringLiteral("Date");
    case ReferenceColumn:
        return QStringLiteral("Référence");
    case ClientColumn:
        return QStringLiteral("Client");
    case AmountColumn:
        return QStringLiteral("Montant HT");
    case StatusColumn:
        return QStringLiteral("Statut");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}

bool OrderHistoryModel::hasInvoice(int row) const {
    if (row < 0 || row >= rowCount())
        return false;
    return hasOrderInvoice(m_orders.at(m_positions[static_cast<std::size_t>(row)]).toObject());
}

QStringList OrderHistoryModel::selectedIds() const {
    // In the order of the rows.
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(selectedCount()));
    for (const QItemSelectionRange &range : m_selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges stand in the order they were ticked: row 7 and then row 2 would otherwise come out as
    // 7, 2.
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(rows.size()));
    for (int row : rows)
        ids.append(orderIdAt(row));
    return ids;
}

qsizetype OrderHistoryModel::selectedCount() const {
    qsizetype count = 0;
    // Adding heights is exact because ranges never overlap: 0–3 and 5–9 give 4 + 5 = 9.
    for (const QItemSelectionRange &range : m_selection)
        count += range.height();
    return count;
}

bool OrderHistoryModel::allSelected() const {
    // An empty history does not count as fully selected.
    return !m_positions.empty() && selectedCount() == static_cast<qsizetype>(m_positions.size());
}

void OrderHistoryModel::selectAll(bool selected) {
    // One range for the whole history: no row is read.
    m_selection.clear();
    // An empty history has no last row to index, so only selectionChanged is sent for it.
    if (selected && rowCount() > 0)
        m_selection.select(index(0, SelectColumn), index(rowCount() - 1, SelectColumn));
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, SelectColumn), index(rowCount() - 1, SelectColumn), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

void OrderHistoryModel::clearSelection() {
    selectAll(false);
}

} // namespace orvalia::restaurant
