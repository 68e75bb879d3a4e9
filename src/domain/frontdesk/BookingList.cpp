/*
 * Filters the bookings list by period and by search words, and returns positions in the collection
 * rather than records. The search keys of each booking hold only its own fields and the ids of its
 * guest and room. Names and room numbers are folded separately and joined through those ids when a
 * search has words, so renaming a guest leaves the booking keys untouched. Keys and guest names
 * are derived from the records and follow their changes, while room texts are read again for each
 * such search.
 */
#include "BookingList.h"

#include "domain/Records.h"
#include "domain/SearchText.h"

#include <QJsonObject>

#include <algorithm>

namespace orvalia::domain {

// Builds the keys of one booking, both when the whole list is read and when a change is followed,
// so the two cannot drift apart.
SearchKeys::Source BookingSearch::source(const StoredFields &booking) {
    SearchKeys::Source source;
    const QString id = booking.text(QLatin1StringView("id"));
    source.idKey = booking.idKey();
    source.day = shownJulianDay(booking.text(QLatin1StringView("startDate")));
    source.lastDay = shownJulianDay(booking.text(QLatin1StringView("endDate")));
    // Keeps the last day from falling before the first, so the period test gets an ordered range;
    // such a booking counts on its arrival day alone.
    if (source.lastDay < source.day)
        source.lastDay = source.day;
    source.texts = {booking.text(QLatin1StringView("status"))};
    source.reference = id;
    // Only the ids are kept here; filterBookings supplies the matching texts slot by slot.
    source.links[GuestLink] = booking.text(QLatin1StringView("guestId"));
    source.links[RoomLink] = booking.text(QLatin1StringView("roomId"));
    return source;
}

BookingSearch BookingSearch::read(const RecordList &bookings) {
    return {readSearchKeys(bookings, &BookingSearch::source)};
}

std::shared_ptr<const BookingSearch> bookingSearch(const Records &records) {
    return records.derived<BookingSearch>(
        CollectionId::Bookings, &BookingSearch::read,
        [](BookingSearch &search, const RecordList &bookings, const QList<Change::Operation> &done) {
            return followSearchKeys(search.keys, bookings, done, &BookingSearch::source);
        });
}

// Must end with the same map that build would give, where the first record with an id wins. On
// false, some operations may already have been applied.
bool FoldedGuestNames::follow(const QList<Change::Operation> &done) {
    for (const Change::Operation &operation : done) {
        if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
            const QString id = textField(insert->record, QLatin1StringView("id"));
            // At the start, a guest whose id another has already would come first.
            if (byId.contains(id) && insert->atStart)
                return false;
            // A guest added at the end with an id already present changes nothing, because the
            // earlier record keeps its place.
            if (!byId.contains(id))
                byId.insert(id, foldForSearch(textField(insert->record, QLatin1StringView("name"))));
        } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
            byId.insert(textField(replace->record, QLatin1StringView("id")),
                        foldForSearch(textField(replace->record, QLatin1StringView("name"))));
        } else {
            // The map holds one name per id, so after a removal it cannot tell whether another
            // record with the same id should take over.
            return false;
        }
    }
    return true;
}

FoldedGuestNames FoldedGuestNames::build(const RecordList &guests) {
    FoldedGuestNames names;
    names.byId.reserve(guests.size());
    for (const QJsonValue &value : guests) {
        const QJsonObject guest = value.toObject();
        const QString id = textField(guest, QLatin1StringView("id"));
        // With duplicated ids the first record wins, as elsewhere.
        if (!names.byId.contains(id))
            names.byId.insert(id, foldForSearch(textField(guest, QLatin1StringView("name"))));
    }
    return names;
}

std::shared_ptr<const FoldedGuestNames> foldedGuestNames(const Records &records) {
    return records.derived<FoldedGuestNames>(
        CollectionId::Guests, &FoldedGuestNames::build,
        [](FoldedGuestNames &names, const RecordList &, const QList<Change::Operation> &done) {
            return names.follow(done);
        });
}

// Returns one text per id, in the same order. An unknown guest gives an empty text rather than
// being skipped, which would shift the slots after it.
QStringList foldedGuestTexts(const Records &records, const QStringList &guestIds) {
    const auto names = foldedGuestNames(records);
    QStringList texts;
    texts.reserve(guestIds.size());
    for (const QString &id : guestIds)
        texts.append(names->byId.value(id));
    return texts;
}

QStringList foldedRoomTexts(const Records &records, const QStringList &roomIds) {
    QHash<QString, QString> numbers;
    for (const QJsonValue &value : records.list(CollectionId::Rooms)) {
        const QJsonObject room = value.toObject();
        // The prefix is folded together with the number, so "CH 101" is compared in the same form
        // as the guests' names.
        numbers.insert(textField(room, QLatin1StringView("id")),
                       foldForSearch(QStringLiteral("CH ") + textField(room, QLatin1StringView("number"))));
    }
    QStringList texts;
    texts.reserve(roomIds.size());
    for (const QString &id : roomIds)
        texts.append(numbers.value(id));
    return texts;
}

std::vector<qsizetype> filterBookings(const Records &records, const ListFilter &filter) {
    const auto search = bookingSearch(records);
    const SearchKeys &keys = search->keys;
    const QStringList words = searchWords(filter.search);
    std::array<QStringList, SearchKeys::linkCount> links;
    // Without search words no linked text is needed, so the guests and rooms are not read at all.
    if (!words.isEmpty()) {
        links[BookingSearch::GuestLink] = foldedGuestTexts(records, keys.linkIds(BookingSearch::GuestLink));
        links[BookingSearch::RoomLink] = foldedRoomTexts(records, keys.linkIds(BookingSearch::RoomLink));
    }
    const SearchKeys::Matcher matcher(keys, words, links);
    std::vector<qsizetype> kept;
    kept.reserve(static_cast<std::size_t>(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!filter.period.meetsJulian(keys.day(i), keys.lastDay(i)))
            continue;
        // An empty matcher means no words were typed, and the period alone decides.
        if (!matcher.isEmpty() && !matcher.matches(i))
            continue;
        kept.push_back(i);
    }
    // Newest arrival first; among equal arrivals the booking recorded last (stored last) first.
    std::sort(kept.begin(), kept.end(), [&keys](qsizetype a, qsizetype b) {
        const qint64 dayA = keys.day(a);
        const qint64 dayB = keys.day(b);
        // Positions are distinct, so no two entries compare equal and the unstable sort still
        // gives a single order: for the same day, position 9 comes before 4.
        return dayA != dayB ? dayA > dayB : a > b;
    });
    return kept;
}

} // namespace orvalia::domain
