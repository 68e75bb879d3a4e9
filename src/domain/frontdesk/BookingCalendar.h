#pragma once

#include "domain/Change.h"
#include "domain/RecordList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvalia::domain {

class Records;

// The bookings by date: what the room chart needs from each booking, ordered by arrival day, so
// that the stays overlapping a few days are found without reading ten years of bookings. Kept
// beside the bookings and brought up to date by each change rather than read again.
class BookingCalendar {
public:
    struct Stay {
        quint64 idKey = 0;
        QString id;
        QString roomId;
        QString guestId;
        qint64 start = 0; // arrival, as a Julian day
        qint64 end = 0;   // departure, as a Julian day (not a night of the stay)
        QString status;
        double totalPrice = 0;
        QString paymentMode;
        bool holds = false;    // holds its room (Booking::holdsRoom)
        bool inRoom = false;   // the guest is in the room (Booking::isInRoom)
        bool expected = false; // holds its room, the guest not arrived yet
    };

    static BookingCalendar build(const RecordList &bookings);
    // Follows the operations applied to the bookings; false when it cannot (then it is built again).
    bool follow(const RecordList &bookings, const QList<Change::Operation> &operations);

    // The stays whose period [start, end) overlaps the days [first, first + days), in arrival
    // order. Stays without valid dates are left out.
    std::vector<const Stay *> overlapping(const QDate &first, int days) const;
    qsizetype size() const { return m_count; }

private:
    static bool readStay(const QJsonObject &record, Stay &stay);
    void insertStay(Stay stay);
    bool removeStay(const QString &id);

    // Ordinary stays sorted by arrival; the longest of them bounds how far back a search starts.
    std::vector<Stay> m_stays;
    qint64 m_longest = 0;
    // Stays longer than a season, kept apart so that they do not widen every search.
    std::vector<Stay> m_long;
    qsizetype m_count = 0; // records of the list, with or without valid dates
};

std::shared_ptr<const BookingCalendar> bookingCalendar(const Records &records);

// The room chart for some days: rooms as rows in collection order, days as columns, the stays
// shown as bars. Built from the calendar, reading only the stays of those days.
struct PlanningGrid {
    struct Row {
        QString roomId;
        QString number;
        QString type;
        QString status;
    };
    struct Bar {
        QString bookingId;
        int row = 0;
        int firstColumn = 0; // the first night shown
        int lastColumn = 0;  // the last night shown
        bool startsBefore = false;
        bool endsAfter = false;
        QString guestName;
        QString status;
        QString startDate;
        QString endDate;
        int nights = 0;
        double totalPrice = 0;
        QString paymentMode;
        bool holds = false; // the stay holds its room: it can be moved
    };

    QDate first;
    int days = 0;
    QList<Row> rows;
    QList<Bar> bars;
    QList<int> freeRooms; // per day: the rooms outside maintenance held by no stay that night
    // rows × days: the bar covering the night, or -1.
    std::vector<int> cells;

    int barAt(int row, int column) const;
    // "Chambre 102, mercredi 16 décembre : RAKOTO Jean, Confirmé, 3 nuits" or "…: libre".
    QString cellText(int row, int column) const;
};

// Whether the chart shows stays of this status ("Annulé", "Terminé" and a departure left unpaid
// only when closed stays are asked for).
bool isShownOnPlanning(const QString &status, bool showClosed);

PlanningGrid planningGrid(const Records &records, const QDate &first, int days, bool showClosed);

} // namespace orvalia::domain
