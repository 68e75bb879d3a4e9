#pragma once

#include "Change.h"

#include <QJsonValue>

namespace orvalia::domain {

class Clock;

// The value a collection takes when its key is missing or unreadable: the seed rooms, dishes and
// stock items (dated from the clock), an empty object for the settings, an empty array otherwise.
QJsonValue collectionDefault(CollectionId id, const Clock &clock);

} // namespace orvalia::domain
