/*
 * Converts rooms between stored JSON, the Room struct and the editable RoomForm, and decides what
 * saving, deleting or changing the status of a room does. The three decision functions only read
 * Records: they return a Decision that is ignored, refused with a message, or accepted with the
 * Change to apply. Amenities are held as an array of flags whose positions are those of the table
 * in roomAmenityFlags(), which the JSON conversion and the summary line both go through.
 */
#include "Room.h"

#include "Booking.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"

#include <cmath>

namespace orvalia::domain {

namespace {

// Two numbers are the same room when they differ only by outer blanks or letter case: " 12A " and
// "12a" both give "12a".
QString sameNumberKey(const QString &number) {
    return number.trimmed().toCaseFolded();
}

} // namespace

// The position in this table is the index into Room::amenities and RoomForm::amenities, and
// roomAmenitySummaryOrder() refers to it too. Moving an entry changes the meaning of those
// indexes, though stored rooms are read by field name.
const std::array<RoomAmenity, roomAmenityCount> &roomAmenityFlags() {
    static const std::array<RoomAmenity, roomAmenityCount> flags = {{
        {QLatin1StringView("hasTv"), QStringLiteral("Télévision"), QStringLiteral("TV"), true},
        {QLatin1StringView("hasWifi"), QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi"), true},
        {QLatin1StringView("hasPoolAccess"), QStringLiteral("Accès piscine"), QStringLiteral("Piscine"),
         true},
        {QLatin1StringView("hasAirConditioning"), QStringLiteral("Climatisation"),
         QStringLiteral("Climatisation"), true},
        {QLatin1StringView("hasPrivateBathroom"), QStringLiteral("Salle de bain privée"),
         QStringLiteral("SDB privée"), true},
        {QLatin1StringView("hasHotWater"), QStringLiteral("Eau chaude"), QStringLiteral("Eau chaude"), false},
        {QLatin1StringView("hasBalcony"), QStringLiteral("Balcon / Terrasse"), QStringLiteral("Balcon"),
         false},
        {QLatin1StringView("hasParking"), QStringLiteral("Parking"), QStringLiteral("Parking"), true},
    }};
    return flags;
}

const std::array<int, roomAmenityCount> &roomAmenitySummaryOrder() {
    // A permutation of the table's indexes: 1 (Wi-Fi) is placed before 0 (TV), and the rest keep
    // their order.
    static constexpr std::array<int, roomAmenityCount> order = {1, 0, 2, 3, 4, 5, 6, 7};
    return order;
}

const QStringList &roomStatuses() {
    static const QStringList statuses = {roomStatus::available, roomStatus::occupied, roomStatus::cleaning,
                                         roomStatus::maintenance};
    return statuses;
}

const QStringList &standardRoomTypes() {
    static const QStringList types = {QStringLiteral("Simple"), QStringLiteral("Double"),
                                      QStringLiteral("Suite"), QStringLiteral("Luxe")};
    return types;
}

Room Room::fromJson(const QJsonObject &record) {
    Room room;
    room.id = textField(record, QLatin1StringView("id"));
    room.number = textField(record, QLatin1StringView("number"));
    room.type = textField(record, QLatin1StringView("type"));
    room.price = toAmount(record.value(QLatin1StringView("price")));
    const QString status = textField(record, QLatin1StringView("status"));
    // An empty status is treated like a missing one, so a room read from here has a status to
    // show.
    room.status = status.isEmpty() ? roomStatus::available : status;
    room.description = textField(record, QLatin1StringView("description"));
    room.beds = countField(record, QLatin1StringView("beds"));
    room.bedDetails = textField(record, QLatin1StringView("bedDetails"));
    room.capacity = countField(record, QLatin1StringView("capacity"));
    room.floor = textField(record, QLatin1StringView("floor"));
    for (int i = 0; i < roomAmenityCount; ++i)
        room.amenities[static_cast<std::size_t>(i)] =
            flagField(record, roomAmenityFlags()[static_cast<std::size_t>(i)].field);
    room.amenitiesNotes = textField(record, QLatin1StringView("amenitiesNotes"));
    return room;
}

// Every field is written, even when empty or false, so a saved room no longer depends on the
// defaults applied by fromJson.
QJsonObject Room::toJson() const {
    QJsonObject record{
        {QStringLiteral("id"), id},
        {QStringLiteral("number"), number},
        {QStringLiteral("type"), type},
        {QStringLiteral("price"), price},
        {QStringLiteral("status"), status},
        {QStringLiteral("description"), description},
        {QStringLiteral("beds"), beds},
        {QStringLiteral("bedDetails"), bedDetails},
        {QStringLiteral("capacity"), capacity},
        {QStringLiteral("floor"), floor},
    };
    for (int i = 0; i < roomAmenityCount; ++i)
        record.insert(roomAmenityFlags()[static_cast<std::size_t>(i)].field,
                      amenities[static_cast<std::size_t>(i)]);
    record.insert(QStringLiteral("amenitiesNotes"), amenitiesNotes);
    return record;
}

// Walks the summary order instead of the array order. With flags 0, 1 and 7 set, the result is
// "Wi-Fi • TV • Parking".
QString Room::amenitySummary() const {
    QStringList labels;
    for (int index : roomAmenitySummaryOrder()) {
        if (amenities[static_cast<std::size_t>(index)])
            labels << roomAmenityFlags()[static_cast<std::size_t>(index)].summaryLabel;
    }
    return labels.join(QStringLiteral(" • "));
}

RoomForm RoomForm::fromRoom(const Room &room) {
    RoomForm form;
    form.number = room.number;
    form.type = room.type;
    // A whole price is shown without decimals and any other with two: 80 gives "80" and 79.5 gives
    // "79.50". A price of zero or less leaves the field empty, which saveRoom would ignore until
    // one is typed.
    form.price = room.price > 0
                     ? QString::number(room.price, 'f', room.price == std::floor(room.price) ? 0 : 2)
                     : QString();
    form.floor = room.floor;
    form.beds = room.beds;
    form.bedDetails = room.bedDetails;
    form.capacity = room.capacity;
    form.status = room.status;
    form.amenities = room.amenities;
    form.description = room.description;
    form.amenitiesNotes = room.amenitiesNotes;
    return form;
}

Decision saveRoom(const Records &records, const RoomForm &form, const QString &editingId, IdSource &ids) {
    const RecordList &rooms = records.list(CollectionId::Rooms);
    // A number or a type made only of blanks would save a room nobody can find on the grid.
    const QString number = form.number.trimmed();
    const QString type = form.type.trimmed();
    // Prices are kept to the cent, as they are shown and added up.
    const double price = roundMoney(parseFormAmount(form.price));
    // The price is tested after rounding, so an amount that rounds to zero counts as none. Writing
    // the test as !(price > 0) also catches a NaN, which price <= 0 would let through.
    if (number.isEmpty() || type.isEmpty() || !(price > 0))
        return Decision::ignored();

    const QString key = sameNumberKey(number);
    // The whole list is compared by key, since the stored numbers may differ in case or blanks.
    // The room being edited is skipped, otherwise saving it with its number unchanged would be
    // refused as its own duplicate.
    for (const QJsonValue &value : rooms) {
        const QJsonObject other = value.toObject();
        if (!editingId.isEmpty() && textField(other, QLatin1StringView("id")) == editingId)
            continue;
        if (sameNumberKey(textField(other, QLatin1StringView("number"))) == key)
            return Decision::refused(roomMessages::duplicateNumber);
    }

    Room room;
    // An editing id that is no longer in the list does not count as editing: the form is then
    // saved as a new room under a fresh id.
    const bool editing = !editingId.isEmpty() && indexOfRecord(rooms, editingId) >= 0;
    room.id = editing ? editingId : ids.newShortId();
    room.number = number;
    room.type = type;
    room.price = price;
    room.status = form.status.isEmpty() ? roomStatus::available : form.status;
    room.description = form.description;
    // Beds and capacity are raised to at least 1, so a form holding 0 or a negative count stores
    // 1.
    room.beds = std::max(1, form.beds);
    room.bedDetails = form.bedDetails;
    room.capacity = std::max(1, form.capacity);
    room.floor = form.floor;
    room.amenities = form.amenities;
    room.amenitiesNotes = form.amenitiesNotes;

    Change change;
    // The record is built from Room's fields alone, unlike setRoomStatus, which edits the stored
    // record.
    if (editing)
        change.replace(CollectionId::Rooms, room.toJson());
    else
        change.insert(CollectionId::Rooms, room.toJson());
    return Decision::accepted(std::move(change));
}

Decision deleteRoom(const Records &records, const QString &roomId) {
    const RecordList &bookings = records.list(CollectionId::Bookings);
    for (const QJsonValue &value : bookings) {
        const QJsonObject booking = value.toObject();
        // Both conditions are needed: a booking of this room that no longer holds it does not
        // prevent the deletion.
        if (textField(booking, QLatin1StringView("roomId")) == roomId && holdsRoom(booking))
            return Decision::refused(roomMessages::activeBooking);
    }
    return Decision::accepted(Change().remove(CollectionId::Rooms, roomId));
}

Decision setRoomStatus(const Records &records, const QString &roomId, const QString &status) {
    const RecordList &rooms = records.list(CollectionId::Rooms);
    const qsizetype index = indexOfRecord(rooms, roomId);
    if (index < 0 || status.isEmpty())
        return Decision::ignored();
    QJsonObject record = rooms.at(index).toObject();
    // The stored value is compared without the default of fromJson. A room with no stored status
    // therefore differs from "Disponible", and choosing that status writes it.
    if (record.value(QLatin1StringView("status")).toString() == status)
        return Decision::ignored();
    // The full stored record is changed in this one field, so keys that Room does not know are
    // kept as well.
    record.insert(QStringLiteral("status"), status);
    return Decision::accepted(Change().replace(CollectionId::Rooms, record));
}

} // namespace orvalia::domain
