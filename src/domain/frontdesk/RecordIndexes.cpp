/*
 * Reads the guest and booking lists into lookup tables: guest names and rows by id, lower-cased
 * search texts, and the booking fields that availability needs. The accessors at the end obtain
 * each table from Records as a shared read-only value, handing it a build function and, for the
 * two guest tables, a follow function. Build reads the whole list, while follow replays the
 * operations of a change on the existing table. A false result from follow means the table may be
 * half updated and has to be built again.
 */
#include "RecordIndexes.h"

#include "Booking.h"
#include "Guest.h"
#include "domain/Decision.h"
#include "domain/Records.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace orvalia::domain {

GuestNames GuestNames::build(const RecordList &guests) {
    GuestNames names;
    // Both hashes are reserved for the whole register, so filling them does not rehash along the
    // way.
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

bool GuestNames::follow(const RecordList &guests, const QList<Change::Operation> &done) {
    // The list passed in already holds the inserted guests, so the inserts are subtracted to get
    // back to the size before the change. With 12 guests now and two inserts, size starts at 10
    // and the new rows are 10 and 11.
    qsizetype size = guests.size();
    for (auto it = done.crbegin(); it != done.crend(); ++it)
        size -= std::holds_alternative<Change::Insert>(*it) ? 1 : 0;
    for (const Change::Operation &operation : done) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            if (insert->atStart)
                return false; // every row moves
            const QString id = textField(insert->record, QLatin1StringView("id"));
            // An id already known keeps its first name and row, the same rule as in build; the row
            // is still counted below, because the record takes a place in the list.
            if (!rowById.contains(id)) {
                nameById.insert(id, textField(insert->record, QLatin1StringView("name")));
                rowById.insert(id, size);
            }
            ++size;
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            const QString id = textField(replace->record, QLatin1StringView("id"));
            if (!rowById.contains(id))
                return false;
            // An edit leaves the guest on the same row, so only the name is written again.
            nameById.insert(id, textField(replace->record, QLatin1StringView("name")));
        } else {
            return false; // a removal moves the rows after it
        }
    }
    return size == guests.size();
}

// Fills two parallel lists: entry i of texts and entry i of idKeys describe row i of the register.
// Whatever moves one must move the other.
GuestSearchTexts GuestSearchTexts::build(const RecordList &guests) {
    GuestSearchTexts search;
    search.texts.reserve(guests.size());
    search.idKeys.reserve(static_cast<std::size_t>(guests.size()));
    for (const QJsonValue &guest : guests) {
        const QJsonObject record = guest.toObject();
        search.texts.append(guestSearchText(record));
        search.idKeys.push_back(recordKey(textField(record, QLatin1StringView("id"))));
    }
    return search;
}

bool GuestSearchTexts::follow(const RecordList &guests, const QList<Change::Operation> &done) {
    // The one row of this id; none when no row or several rows have its key.
    const auto rowOf = [this](const QString &id, qsizetype hint) -> std::optional<std::size_t> {
        const quint64 key = recordKey(id);
        // A missing key, a duplicated id or two ids with the same key all leave the row uncertain,
        // so a count other than one gives up instead of changing the wrong text.
        if (std::count(idKeys.cbegin(), idKeys.cend(), key) != 1)
            return std::nullopt;
        // The recorded position is only a hint. It is used when the key found there matches, and
        // otherwise the key is searched, since earlier operations in the same change may have
        // shifted the rows.
        if (hint >= 0 && static_cast<std::size_t>(hint) < idKeys.size() &&
            idKeys[static_cast<std::size_t>(hint)] == key)
            return static_cast<std::size_t>(hint);
        return static_cast<std::size_t>(std::find(idKeys.cbegin(), idKeys.cend(), key) - idKeys.cbegin());
    };
    for (const Change::Operation &operation : done) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            const quint64 key = recordKey(textField(insert->record, QLatin1StringView("id")));
            if (insert->atStart) {
                texts.prepend(guestSearchText(insert->record));
                idKeys.insert(idKeys.begin(), key);
            } else {
                texts.append(guestSearchText(insert->record));
                idKeys.push_back(key);
            }
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            const auto row = rowOf(textField(replace->record, QLatin1StringView("id")), replace->position);
            if (!row)
                return false;
            texts[static_cast<qsizetype>(*row)] = guestSearchText(replace->record);
        } else if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
            // A removal carries only an id, so there is no position to try and -1 goes straight to
            // the search.
            const auto row = rowOf(remove->id, -1);
            if (!row)
                return false;
            texts.removeAt(static_cast<qsizetype>(*row));
            idKeys.erase(idKeys.begin() + static_cast<std::ptrdiff_t>(*row));
        } else {
            return false;
        }
    }
    // The texts were added and removed one by one, so a length that differs from the register's
    // shows that the two have drifted apart.
    return texts.size() == guests.size();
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
        span.blocking = holdsRoom(booking);
        span.inRoom = isInRoom(booking);
        // The first booking of a duplicated id keeps the row, yet every booking gets a span, so
        // rowById values index spans directly. This must come before the move below, which empties
        // span.id.
        if (!result.rowById.contains(span.id))
            result.rowById.insert(span.id, row);
        result.spans.push_back(std::move(span));
    }
    return result;
}

std::shared_ptr<const GuestNames> guestNames(const Records &records) {
    return records.derived<GuestNames>(
        CollectionId::Guests, &GuestNames::build,
        [](GuestNames &names, const RecordList &guests, const QList<Change::Operation> &done) {
            return names.follow(guests, done);
        });
}

std::shared_ptr<const GuestSearchTexts> guestSearchTexts(const Records &records) {
    return records.derived<GuestSearchTexts>(
        CollectionId::Guests, &GuestSearchTexts::build,
        [](GuestSearchTexts &search, const RecordList &guests, const QList<Change::Operation> &done) {
            return search.follow(guests, done);
        });
}

std::shared_ptr<const BookingSpans> bookingSpans(const Records &records) {
    // No follow function is given here: BookingSpans can only be built from the full list.
    return records.derived<BookingSpans>(CollectionId::Bookings, &BookingSpans::build);
}

} // namespace orvalia::domain
