/*
 * Serves bookings to a table view and to an export from the same stored JSON records. setBookings
 * keeps the records and a vector of positions into them; positionAt turns a row into a position,
 * and data and exportRow then parse that one record on each call. Guest names, room numbers and
 * currency come through separate setters and are looked up at read time, so they may arrive in any
 * order and only announce changed cells. BookingActionsDelegate reads CancellableRole back from
 * the model to pick a row's buttons.
 */
#include "BookingModel.h"

#include "domain/Formatting.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/frontdesk/Stays.h"
#include "widgets/TableDelegates.h"

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

BookingTableModel::BookingTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_currency(defaultCurrencyCode()) {}

// The two arguments belong together, since a position means nothing against another list. With
// rows {4, 1}, row 0 shows record 4, row 1 shows record 1, and rowCount is 2 however many records
// there are.
void BookingTableModel::setBookings(const RecordList &bookings, std::vector<qsizetype> rows) {
    // Both members change inside the reset, so views drop their old indexes before the row count
    // can differ.
    beginResetModel();
    m_bookings = bookings;
    m_rows = std::move(rows);
    endResetModel();
}

// Gives -1 for a row outside the table and for a position past the end of the records. With rows
// {4, 1} and three bookings, row 0 gives -1, row 1 gives 1 and row 2 gives -1. Callers must test
// for a negative result before reading a record.
qsizetype BookingTableModel::positionAt(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    const qsizetype position = m_rows[static_cast<std::size_t>(row)];
    return position < m_bookings.size() ? position : -1;
}

// An empty result covers three cases alike: names not yet set, a booking without a guest id, and
// an id that is not in the hash.
QString BookingTableModel::guestName(const QString &guestId) const {
    if (!m_guestNames || guestId.isEmpty())
        return {};
    return m_guestNames->nameById.value(guestId);
}

// The order here must match the cell numbers in exportRow. There are seven columns against the
// table's six, because arrival and departure are split.
QList<ReportColumn> BookingTableModel::exportColumns() {
    using Kind = ReportCell::Kind;
    return {{QStringLiteral("Client"), Kind::Text},  {QStringLiteral("Chambre"), Kind::Text},
            {QStringLiteral("Arrivée"), Kind::Date}, {QStringLiteral("Départ"), Kind::Date},
            {QStringLiteral("Total"), Kind::Money},  {QStringLiteral("Paiement"), Kind::Text},
            {QStringLiteral("Statut"), Kind::Text}};
}

void BookingTableModel::exportRow(int row, QList<ReportCell> &cells) const {
    const qsizetype position = positionAt(row);
    // The caller may pass the same list for each row, and resize keeps old values, so every path
    // below overwrites all seven cells.
    cells.resize(7);
    if (position < 0) {
        cells.fill(ReportCell());
        return;
    }
    const Booking booking = Booking::fromJson(m_bookings.at(position).toObject());
    const QString name = guestName(booking.guestId);
    // A guest who can't be found and one stored with an empty name both export as "Inconnu".
    cells[0] = ReportCell::ofText(name.isEmpty() ? QStringLiteral("Inconnu") : name);
    cells[1] = ReportCell::ofText(QStringLiteral("CH ") + m_roomNumbers.value(booking.roomId));
    // The first ten characters hold the ISO day, so "2024-03-05T14:00:00" is read as "2024-03-05".
    // Text that does not parse gives an invalid QDate.
    cells[2] = ReportCell::ofDate(QDate::fromString(booking.startDate.left(10), Qt::ISODate));
    cells[3] = ReportCell::ofDate(QDate::fromString(booking.endDate.left(10), Qt::ISODate));
    cells[4] = ReportCell::money(booking.totalPrice);
    cells[5] = ReportCell::ofText(booking.paymentMode.isEmpty() ? QStringLiteral("Non défini")
                                                                : booking.paymentMode);
    cells[6] = ReportCell::ofText(booking.status);
}

void BookingTableModel::setGuestNames(std::shared_ptr<const GuestNames> names) {
    m_guestNames = std::move(names);
    refreshAll();
}

// The map is rebuilt from nothing, so rooms that are gone lose their number and their bookings
// show "CH " alone. If two rooms share an id, the later one wins.
void BookingTableModel::setRooms(const RecordList &rooms) {
    m_roomNumbers.clear();
    for (const QJsonValue &value : rooms) {
        const QJsonObject room = value.toObject();
        m_roomNumbers.insert(textField(room, QLatin1StringView("id")),
                             textField(room, QLatin1StringView("number")));
    }
    refreshAll();
}

void BookingTableModel::setCurrency(const QString &currency) {
    m_currency = currency;
    refreshAll();
}

void BookingTableModel::refreshAll() {
    // Without rows, rowCount() - 1 would be -1 and the signal would carry invalid indexes. Unlike
    // a reset, dataChanged leaves the selection and the scroll position in place.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int BookingTableModel::rowCount(const QModelIndex &parent) const {
    // A flat table has no rows under a cell, so a valid parent answers 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int BookingTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BookingTableModel::data(const QModelIndex &index, int role) const {
    const qsizetype position = index.isValid() ? positionAt(index.row()) : -1;
    if (position < 0)
        return {};
    // Views ask for many roles per cell, such as font or decoration. Turning those away here
    // avoids parsing the record for them; a new role must be added to this test as well as
    // answered below.
    if (role != Qt::DisplayRole && role != BadgeToneRole && role != RecordIdRole && role != Qt::ToolTipRole &&
        role != Qt::TextAlignmentRole && role != CancellableRole)
        return {};
    const Booking booking = Booking::fromJson(m_bookings.at(position).toObject());
    // The two record roles are answered before the column switch, so they work from any cell of
    // the row.
    if (role == RecordIdRole)
        return booking.id;
    if (role == CancellableRole)
        return booking.holdsRoom() && !booking.hasArrived();

    switch (index.column()) {
    case ClientColumn: {
        // The reference below needs something to bind to when no names are set; a static empty
        // hash outlives the call and spares a copy.
        static const QHash<QString, QString> noGuests;
        const QHash<QString, QString> &names = m_guestNames ? m_guestNames->nameById : noGuests;
        const auto found = names.constFind(booking.guestId);
        const bool known = !booking.guestId.isEmpty() && found != names.cend();
        if (role == BadgeToneRole)
            return known ? QVariant() : QVariant(QStringLiteral("grey"));
        if (role == Qt::DisplayRole)
            return known ? *found : QStringLiteral("Inconnu");
        return {};
    }
    case RoomColumn:
        if (role == Qt::DisplayRole)
            return QString(QStringLiteral("CH ") + m_roomNumbers.value(booking.roomId));
        return {};
    case DatesColumn:
        if (role == Qt::DisplayRole)
            return QString(formatDate(booking.startDate) + QStringLiteral(" — ") +
                           formatDate(booking.endDate));
        return {};
    case TotalColumn:
        if (role == Qt::DisplayRole)
            return formatMoney(booking.totalPrice, m_currency);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case PaymentColumn:
        if (role == Qt::DisplayRole)
            return booking.paymentMode.isEmpty() ? QStringLiteral("Non défini") : booking.paymentMode;
        return {};
    case StatusColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return booking.status;
        // Only the paid status is green; any other text, even an unknown one, is amber.
        if (role == BadgeToneRole)
            return booking.status == bookingStatus::paid ? QStringLiteral("green") : QStringLiteral("amber");
        return {};
    default:
        return {};
    }
}

QVariant BookingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ClientColumn:
        return QStringLiteral("Client");
    case RoomColumn:
        return QStringLiteral("Chambre");
    case DatesColumn:
        return QStringLiteral("Dates");
    case TotalColumn:
        return QStringLiteral("Total");
    case PaymentColumn:
        return QStringLiteral("Paiement");
    case StatusColumn:
        return QStringLiteral("Statut");
    default:
        return {};
    }
}

// Two fixed sets of buttons are built once and owned by this delegate, which chooses between them
// for each row.
BookingActionsDelegate::BookingActionsDelegate(QObject *parent)
    : ChosenRowActionsDelegate(parent)
    , m_cancellable(
          new RowActionsDelegate({{QStringLiteral("Modifier la réservation"), true, Icon::Pencil, false},
                                  {QStringLiteral("Supprimer la réservation"), true, Icon::Trash, true},
                                  {stayMessages::cancelConfirm, true, Icon::Close, false}},
                                 this))
    , m_other(new RowActionsDelegate({{QStringLiteral("Modifier la réservation"), true, Icon::Pencil, false},
                                      {QStringLiteral("Supprimer la réservation"), true, Icon::Trash, true}},
                                     this)) {
    // Both rows put edit and delete first, so a button's place is its action.
    for (RowActionsDelegate *actions : {m_cancellable, m_other})
        connect(actions, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index, int action) {
            // Places 0, 1 and 2 match Edit, Delete and Cancel, so the enum and the button lists
            // must keep the same order. Only m_cancellable has a third button.
            Q_EMIT triggered(index, static_cast<Action>(action));
        });
}

// An invalid index or a row without a record yields an empty variant, which reads as false and
// gives the set without cancel.
RowActionsDelegate *BookingActionsDelegate::actionsFor(const QModelIndex &index) const {
    return index.data(BookingTableModel::CancellableRole).toBool() ? m_cancellable : m_other;
}

} // namespace orvalia::frontdesk
