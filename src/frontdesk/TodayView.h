#pragma once

#include "BillingView.h"
#include "widgets/Editor.h"

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QGridLayout;

namespace orvalia::widgets {
struct AppServices;
class RecordTable;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// One of today's lists: a row per stay (room, guest, nights, amount to collect) or per room to
// clean (room, type), the last column holding the row's actions.
class TodayListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Row {
        QString id; // the booking's, or the room's
        QStringList cells;
    };

    TodayListModel(QStringList headings, QObject *parent = nullptr);
    void setRows(QList<Row> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headings; // the actions column's last, empty
    QList<Row> m_rows;
};

// "Aujourd'hui": the arrivals, the guests in house, the departures and the rooms to clean, each
// with its count, and on each row its actions ("Arrivée", "Départ", "Annuler la réservation",
// "Chambre prête"), reached from the keyboard as in every list: Enter runs the first, Shift+F10
// lists them.
class TodayView : public QWidget {
    Q_OBJECT

public:
    explicit TodayView(widgets::AppServices &services, QWidget *parent = nullptr);

    widgets::RecordTable *arrivals() const { return m_arrivals; }
    widgets::RecordTable *inHouse() const { return m_inHouse; }
    widgets::RecordTable *departures() const { return m_departures; }
    widgets::RecordTable *cleaning() const { return m_cleaning; }
    // The bill shown at a departure, while its window is open.
    BillingView *departureBill() const { return m_bill; }
    QPushButton *departUnpaidButton() const { return m_departUnpaid; }

    void checkInAsked(const QString &bookingId);
    void checkOutAsked(const QString &bookingId);
    void cancelAsked(const QString &bookingId);
    void roomReadyAsked(const QString &roomId);
    void reload();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width a list needs to show its rows and their actions whole.
    static constexpr int cardWidth = 620;
    void placeCards(int columns);
    widgets::RecordTable *makeList(const QString &title, const QString &emptyText, TodayListModel *model,
                                   QWidget *&card);
    void fillStays(widgets::RecordTable *table, TodayListModel *model, const QList<QJsonObject> &stays,
                   int kind);
    // A list as tall as its rows; an empty one is its count line alone.
    static void fitRows(widgets::RecordTable *table, int rows);
    // Ends the departure under way once the bill is settled or left unpaid.
    void finishDeparture(const QString &bookingId);

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    TodayListModel *m_arrivalsModel;
    TodayListModel *m_inHouseModel;
    TodayListModel *m_departuresModel;
    TodayListModel *m_cleaningModel;
    widgets::RecordTable *m_arrivals;
    widgets::RecordTable *m_inHouse;
    widgets::RecordTable *m_departures;
    widgets::RecordTable *m_cleaning;
    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    int m_columns = 0;
    QPointer<BillingView> m_bill;
    QPointer<QPushButton> m_departUnpaid;
    QString m_departing; // the booking whose bill is shown
};

} // namespace orvalia::frontdesk
