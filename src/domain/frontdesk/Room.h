#pragma once

#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace orvalia::domain {

class IdSource;

// One amenity a room may offer: its stored flag, the tick-box label of the room form, the short
// label of the card's summary line and whether the card shows a badge for it.
struct RoomAmenity {
    QLatin1StringView field;
    QString formLabel;
    QString summaryLabel;
    bool hasBadge;
};

inline constexpr int roomAmenityCount = 8;

// The eight amenity flags, in the order of the form's tick boxes.
const std::array<RoomAmenity, roomAmenityCount> &roomAmenityFlags();
// Indexes into roomAmenityFlags() in the order of the card's summary line and badges (Wi-Fi
// comes before TV there).
const std::array<int, roomAmenityCount> &roomAmenitySummaryOrder();

namespace roomStatus {
inline const QString available = QStringLiteral("Disponible");
inline const QString occupied = QStringLiteral("Occupé");
inline const QString cleaning = QStringLiteral("Ménage");
inline const QString maintenance = QStringLiteral("Maintenance");
} // namespace roomStatus

// The four room statuses, in the order of the selectors.
const QStringList &roomStatuses();
// The standard room types offered by the form; anything else is typed after choosing "Autre".
const QStringList &standardRoomTypes();

// A room as stored in `hotel_rooms`, with the defaults of absent fields applied: a missing flag
// reads as false, a missing text as empty, missing beds or capacity as 1, a missing status as
// "Disponible".
struct Room {
    QString id;
    QString number;
    QString type;
    double price = 0;
    QString status = roomStatus::available;
    QString description;
    int beds = 1;
    QString bedDetails;
    int capacity = 1;
    QString floor;
    std::array<bool, roomAmenityCount> amenities{};
    QString amenitiesNotes;

    static Room fromJson(const QJsonObject &record);
    // All nineteen fields.
    QJsonObject toJson() const;

    // "Wi-Fi • TV • …", empty when the room has no amenity.
    QString amenitySummary() const;
};

// What the room form holds when the user presses save. `type` is the chosen standard type or the
// text typed after "Autre"; `price` is the text of the price field.
struct RoomForm {
    QString number;
    QString type = QStringLiteral("Simple");
    QString price;
    QString floor;
    int beds = 1;
    QString bedDetails;
    int capacity = 1;
    QString status = roomStatus::available;
    std::array<bool, roomAmenityCount> amenities{};
    QString description;
    QString amenitiesNotes;

    static RoomForm fromRoom(const Room &room);
};

namespace roomMessages {
inline const QString duplicateNumber = QStringLiteral("Une chambre portant ce numéro existe déjà.");
inline const QString activeBooking = QStringLiteral(
    "Cette chambre possède une réservation active. Annulez ou terminez la réservation avant de "
    "supprimer la chambre.");
inline const QString deleteQuestion = QStringLiteral("Voulez-vous vraiment supprimer cette chambre ?");
} // namespace roomMessages

// Saves the room form: a new room when `editingId` is empty, else the room with that id.
Decision saveRoom(const Records &records, const RoomForm &form, const QString &editingId, IdSource &ids);

// Whether the room may be deleted: refused while any booking with a blocking status holds it,
// whatever its dates. The user is asked to confirm an accepted deletion before it is applied.
Decision deleteRoom(const Records &records, const QString &roomId);

// The status chosen on a room's card, written at once. Other fields of the stored record stay
// as they are.
Decision setRoomStatus(const Records &records, const QString &roomId, const QString &status);

} // namespace orvalia::domain
