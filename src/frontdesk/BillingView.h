#pragma once

#include "domain/Change.h"
#include "domain/frontdesk/Billing.h"
#include "domain/frontdesk/SettledBills.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvalia::widgets {
struct AppServices;
class Button;
class RecordChoiceModel;
class RecordTable;
class SearchableChoice;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// The lines of a bill with, when there are some, the closing rows of its figures.
class BillLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { KindColumn, DescriptionColumn, AmountColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setBill(const domain::ClientBill &bill, const QString &currency);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    domain::ClientBill m_bill;
    QString m_currency;
};

// The bills already settled for the guest shown, newest first, each with "Réimprimer".
class SettledBillsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NumberColumn, DateColumn, LinesColumn, TotalColumn, ActionsColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setBills(const QList<domain::SettledBill> &bills, const QString &currency);
    const QList<domain::SettledBill> &bills() const { return m_bills; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<domain::SettledBill> m_bills;
    QString m_currency;
};

// "Facturation Client": a guest's open stays and the restaurant orders put on the guest's bill,
// printed and settled in one place.
class BillingView : public QWidget {
    Q_OBJECT

public:
    explicit BillingView(widgets::AppServices &services, QWidget *parent = nullptr);

    widgets::SearchableChoice *guestChoice() const { return m_guestChoice; }
    QLineEdit *roomSearch() const { return m_roomSearch; }
    QList<QPushButton *> roomButtons() const { return m_roomButtons; }
    QLabel *heading() const { return m_heading; }
    QLabel *shownGuest() const { return m_shownGuest; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *taxLabel() const { return m_tax; }
    widgets::RecordTable *table() const { return m_table; }
    widgets::Button *printA4() const { return m_printA4; }
    widgets::Button *print58() const { return m_print58; }
    widgets::Button *print80() const { return m_print80; }
    widgets::Button *settleButton() const { return m_settle; }
    const domain::ClientBill &bill() const { return m_bill; }
    // The guest's settled bills and their table ("Réimprimer" prints one again as first printed).
    widgets::RecordTable *settledTable() const { return m_settledTable; }
    SettledBillsModel *settledBills() const { return m_settledModel; }
    void reprint(const QString &invoiceId);

    // The selection: a guest from the list, or a room (whose first open booking gives the guest).
    void chooseGuest(const QString &guestId);
    void chooseRoom(const QString &roomId);
    // The bill of one stay at its departure (stayBill), without the choice of a guest or a room.
    void showStay(const QString &bookingId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    domain::ClientBill currentBill() const;
    void refresh(domain::CollectionId id);
    void rebuildGuests();
    void rebuildRooms();
    void rebuildBill();
    void rebuildSettled();
    void print(const QString &pageFormat);
    void settle();

    widgets::AppServices &m_services;
    QString m_guestId;
    QString m_roomId;
    QString m_stayId; // the stay whose bill alone is shown, at its departure
    domain::ClientBill m_bill;
    QWidget *m_title = nullptr;
    QWidget *m_selection = nullptr;
    widgets::SearchableChoice *m_guestChoice;
    widgets::RecordChoiceModel *m_guests;
    QLabel *m_shownGuest;
    QLabel *m_shownContact;
    QLineEdit *m_roomSearch;
    QWidget *m_roomPanel;
    QGridLayout *m_roomGrid;
    int m_roomColumns = 3;
    QList<QPushButton *> m_roomButtons; // the rooms shown, in room order
    QHash<QString, QPushButton *> m_buttonByRoom;
    QLabel *m_heading;
    QLabel *m_total;
    QLabel *m_tax;
    BillLinesModel *m_model;
    widgets::RecordTable *m_table;
    widgets::Button *m_printA4;
    widgets::Button *m_print58;
    widgets::Button *m_print80;
    widgets::Button *m_settle;
    QWidget *m_settledCard;
    SettledBillsModel *m_settledModel;
    widgets::RecordTable *m_settledTable;
};

} // namespace orvalia::frontdesk
