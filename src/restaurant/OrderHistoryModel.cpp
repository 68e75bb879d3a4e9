#include "OrderHistoryModel.h"

#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/restaurant/Orders.h"
#include "widgets/TableDelegates.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::restaurant {

namespace {

QString momentText(const QString &text) {
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                            : QStringLiteral("-");
}

} // namespace

OrderHistoryModel::OrderHistoryModel(const Records &records, QObject *parent)
    : QAbstractTableModel(parent)
    , m_records(records) {
    reload();
}

void OrderHistoryModel::reload() {
    beginResetModel();
    m_positions = orderHistoryPositions(m_records);
    m_roomNumbers.clear();
    for (const QJsonValue &value : m_records.list(CollectionId::Rooms)) {
        const QJsonObject room = value.toObject();
        m_roomNumbers.insert(textField(room, QLatin1StringView("id")),
                             textField(room, QLatin1StringView("number")));
    }
    // The selection keeps only orders still in the history.
    if (!m_selected.isEmpty()) {
        QSet<QString> kept;
        for (const QString &id : std::as_const(m_selected)) {
            const qsizetype position = orderPosition(m_records, id);
            if (position < 0)
                continue;
            const QString status = textField(m_records.list(CollectionId::Orders).at(position).toObject(),
                                             QLatin1StringView("status"));
            if (status == orderStatus::paid || status == orderStatus::addedToBill)
                kept.insert(id);
        }
        m_selected = kept;
    }
    endResetModel();
    Q_EMIT selectionChanged();
}

int OrderHistoryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
}

int OrderHistoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString OrderHistoryModel::orderIdAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return textField(
        m_records.list(CollectionId::Orders).at(m_positions[static_cast<std::size_t>(row)]).toObject(),
        QLatin1StringView("id"));
}

QVariant OrderHistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QJsonObject order = m_records.list(CollectionId::Orders)
                                  .at(m_positions[static_cast<std::size_t>(index.row())])
                                  .toObject();
    const QString id = textField(order, QLatin1StringView("id"));
    if (role == RecordIdRole)
        return id;
    if (index.column() == SelectColumn) {
        if (role == Qt::CheckStateRole)
            return m_selected.contains(id) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Sélectionner");
        return {};
    }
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
    case ReferenceColumn: {
        const QString roomId = textField(order, QLatin1StringView("roomId"));
        if (!roomId.isEmpty()) {
            const QString number = m_roomNumbers.value(roomId);
            return QString(QStringLiteral("CH ") + (number.isEmpty() ? QStringLiteral("?") : number));
        }
        const QString table = textField(order, QLatin1StringView("tableNumber"));
        return QString(QStringLiteral("Table ") + (table.isEmpty() ? QStringLiteral("?") : table));
    }
    case ClientColumn: {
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
    case AmountColumn:
        return formatMoney(order.value(QLatin1StringView("totalPrice")), m_records.currency());
    case StatusColumn:
        return textField(order, QLatin1StringView("status"));
    default:
        return {};
    }
}

bool OrderHistoryModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.column() != SelectColumn || role != Qt::CheckStateRole)
        return false;
    const QString id = orderIdAt(index.row());
    if (value.value<Qt::CheckState>() == Qt::Checked)
        m_selected.insert(id);
    else
        m_selected.remove(id);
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
        return QStringLiteral("Montant");
    case StatusColumn:
        return QStringLiteral("Statut");
    default:
        return {};
    }
}

QStringList OrderHistoryModel::selectedIds() const {
    // In the order of the rows.
    QStringList ids;
    if (m_selected.isEmpty())
        return ids;
    for (int row = 0; row < rowCount() && ids.size() < m_selected.size(); ++row) {
        const QString id = orderIdAt(row);
        if (m_selected.contains(id))
            ids.append(id);
    }
    return ids;
}

bool OrderHistoryModel::allSelected() const {
    return !m_positions.empty() && m_selected.size() == static_cast<qsizetype>(m_positions.size());
}

void OrderHistoryModel::selectAll(bool selected) {
    m_selected.clear();
    if (selected) {
        for (int row = 0; row < rowCount(); ++row)
            m_selected.insert(orderIdAt(row));
    }
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, SelectColumn), index(rowCount() - 1, SelectColumn), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

void OrderHistoryModel::clearSelection() {
    selectAll(false);
}

} // namespace orvalia::restaurant
