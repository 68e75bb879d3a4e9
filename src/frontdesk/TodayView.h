#pragma once

#include "BillingView.h"
#include "widgets/Editor.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QGridLayout;
class QLabel;
class QTableWidget;

namespace orvalia::widgets {
struct AppServices;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// "Aujourd'hui": the arrivals, the guests in house, the departures and the rooms to clean, each
// with its count, and on each row its action ("Arrivée", "Départ", "Annuler la réservation",
// "Chambre prête").
class TodayView : public QWidget {
    Q_OBJECT

public:
    explicit TodayView(widgets::AppServices &services, QWidget *parent = nullptr);

    QTableWidget *arrivals() const { return m_arrivals; }
    QTableWidget *inHouse() const { return m_inHouse; }
    QTableWidget *departures() const { return m_departures; }
    QTableWidget *cleaning() const { return m_cleaning; }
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
    QTableWidget *makeList(const QString &title, QLabel *&count, QWidget *&card);
    void fillStays(QTableWidget *table, QLabel *count, const QList<QJsonObject> &stays, int kind);
    // Ends the departure under way once the bill is settled or left unpaid.
    void finishDeparture(const QString &bookingId);

    widgets::AppServices &m_services;
    widgets::EditorHost m_editors;
    QTableWidget *m_arrivals;
    QTableWidget *m_inHouse;
    QTableWidget *m_departures;
    QTableWidget *m_cleaning;
    QLabel *m_arrivalsCount;
    QLabel *m_inHouseCount;
    QLabel *m_departuresCount;
    QLabel *m_cleaningCount;
    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    int m_columns = 0;
    QPointer<BillingView> m_bill;
    QPointer<QPushButton> m_departUnpaid;
    QString m_departing; // the booking whose bill is shown
};

} // namespace orvalia::frontdesk
