#pragma once

#include "domain/Change.h"
#include "domain/RecordList.h"

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvalia::domain {

class Records;

// The guest register read once: names and rows by id. Shared by the views through the
// collections' derived values, and rebuilt only when the guests change.
struct GuestNames {
    QHash<QString, QString> nameById;
    QHash<QString, qsizetype> rowById;

    static GuestNames build(const RecordList &guests);
    // Follows guests added at the end or edited; false for anything else (read again then).
    bool follow(const RecordList &guests, const QList<Change::Operation> &done);
};

// The lower-cased text that the register's search looks into, one per guest in register order.
struct GuestSearchTexts {
    QStringList texts;
    std::vector<quint64> idKeys; // the recordKey of each guest's id, in the same order

    static GuestSearchTexts build(const RecordList &guests);
    // Follows guests added, edited or removed, so that saving one guest does not read the
    // register again; false when a change cannot be followed (read again then).
    bool follow(const RecordList &guests, const QList<Change::Operation> &done);
};

// What availability needs from each booking, read once: the room, the period and whether the
// booking holds its room; and the rows by id.
struct BookingSpans {
    struct Span {
        QString id;
        QString roomId;
        QString start;
        QString end;
        bool blocking = false;
        bool inRoom = false; // the guest is in the room (arrived, not departed)
    };
    std::vector<Span> spans;
    QHash<QString, qsizetype> rowById;

    static BookingSpans build(const RecordList &bookings);
};

std::shared_ptr<const GuestNames> guestNames(const Records &records);
std::shared_ptr<const GuestSearchTexts> guestSearchTexts(const Records &records);
std::shared_ptr<const BookingSpans> bookingSpans(const Records &records);

} // namespace orvalia::domain
