#pragma once

#include "domain/RecordList.h"
#include "domain/reports/ReportTable.h"

#include "widgets/TableDelegates.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonArray>

#include <memory>
#include <vector>

namespace orvalia::domain {
struct GuestNames;
} // namespace orvalia::domain

namespace orvalia::frontdesk {

// The bookings a filter keeps (filterBookings: newest arrival first), one row each: client, room,
// dates, total, payment mode and status. Rows are positions in the bookings, read from the stored
// records only when shown, so a long history costs nothing until it is scrolled through.
class BookingTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Whether the row's booking can still be cancelled: its guest is awaited, paid or not.
    static constexpr int CancellableRole = Qt::UserRole + 20;

    enum Column {
        ClientColumn,
        RoomColumn,
        DatesColumn,
        TotalColumn,
        PaymentColumn,
        StatusColumn,
        ColumnCount
    };

    explicit BookingTableModel(QObject *parent = nullptr);

    // The bookings and the positions of the rows shown, in order.
    void setBookings(const domain::RecordList &bookings, std::vector<qsizetype> rows);
    // The guests' names by id, read once by the collections and shared.
    void setGuestNames(std::shared_ptr<const domain::GuestNames> names);
    void setRooms(const domain::RecordList &rooms);
    void setCurrency(const QString &currency);

    const domain::RecordList &bookings() const { return m_bookings; }
    const std::vector<qsizetype> &rows() const { return m_rows; }
    // The position in the bookings of a row shown.
    qsizetype positionAt(int row) const;

    // The list as it is exported: client, room, arrival, departure, total, payment, status (the
    // dates as dates, the total as an amount), one row read per call.
    static QList<domain::ReportColumn> exportColumns();
    void exportRow(int row, QList<domain::ReportCell> &cells) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refreshAll();
    QString guestName(const QString &guestId) const;
    domain::RecordList m_bookings;
    std::vector<qsizetype> m_rows;
    std::shared_ptr<const domain::GuestNames> m_guestNames;
    QHash<QString, QString> m_roomNumbers;
    QString m_currency;
};

// The buttons beside a booking's client: edit and delete on every row, and "Annuler la réservation"
// only on a booking that can still be cancelled ("Confirmé").
class BookingActionsDelegate : public widgets::ChosenRowActionsDelegate {
    Q_OBJECT

public:
    enum Action { Edit, Delete, Cancel };

    explicit BookingActionsDelegate(QObject *parent = nullptr);

    widgets::RowActionsDelegate *actionsFor(const QModelIndex &index) const override;

Q_SIGNALS:
    void triggered(const QModelIndex &index, orvalia::frontdesk::BookingActionsDelegate::Action action);

private:
    widgets::RowActionsDelegate *m_cancellable;
    widgets::RowActionsDelegate *m_other;
};

} // namespace orvalia::frontdesk
