#include "RecordIndexes.h"

#include "Booking.h"
#include "Guest.h"
#include "domain/Decision.h"
#include "domain/Records.h"

#include <QJsonObject>

namespace orvalia::domain {

GuestNames GuestNames::build(const RecordList &guests) {
    GuestNames names;
    names.nameById.reserve(guests.size());
    names.rowById.reserve(guests.size());
    for (qsizetype row = 0; row < guests.size(); ++row) {
        const QJsonObject guest = guests.at(row).toObject();
        const QString id = textField(guest, QLatin1StringView("id"));
        // With duplicated ids the first record wins, as a search by id would find it.
        if (names.rowById.contains(id))
            continue;
        names.nameById.insert(id, textField(guest, QLatin1StringView("name")));
        names.rowById.insert(id, row);
    }
    return names;
}

GuestSearchTexts GuestSearchTexts::build(const RecordList &guests) {
    GuestSearchTexts search;
    search.texts.reserve(guests.size());
    for (const QJsonValue &guest : guests)
        search.texts.append(guestSearchText(guest.toObject()));
    return search;
}

BookingSpans BookingSpans::build(const RecordList &bookings) {
    BookingSpans result;
    result.spans.reserve(static_cast<std::size_t>(bookings.size()));
    result.rowById.reserve(bookings.size());
    for (qsizetype row = 0; row < bookings.size(); ++row) {
        const QJsonObject booking = bookings.at(row).toObject();
        Span span;
        span.id = textField(booking, QLatin1StringView("id"));
        span.roomId = textField(booking, QLatin1StringView("roomId"));
        span.start = textField(booking, QLatin1StringView("startDate"));
        span.end = textField(booking, QLatin1StringView("endDate"));
        span.blocking = isBlockingStatus(textField(booking, QLatin1StringView("status")));
        if (!result.rowById.contains(span.id))
            result.rowById.insert(span.id, row);
        result.spans.push_back(std::move(span));
    }
    return result;
}

std::shared_ptr<const GuestNames> guestNames(const Records &records) {
    return records.derived<GuestNames>(CollectionId::Guests, &GuestNames::build);
}

std::shared_ptr<const GuestSearchTexts> guestSearchTexts(const Records &records) {
    return records.derived<GuestSearchTexts>(CollectionId::Guests, &GuestSearchTexts::build);
}

std::shared_ptr<const BookingSpans> bookingSpans(const Records &records) {
    return records.derived<BookingSpans>(CollectionId::Bookings, &BookingSpans::build);
}

} // namespace orvalia::domain
