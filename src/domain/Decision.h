#pragma once

#include "Change.h"
#include "Records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvalia::domain {

// What an operation decided about the user's input: nothing to do (a required field is
// still empty, the form stays as it is), a refusal with the French message to show, or the change
// to apply to the collections.
struct Decision {
    enum class Outcome { Ignored, Refused, Accepted };

    Outcome outcome = Outcome::Ignored;
    QString message;
    Change change;

    static Decision ignored() { return {}; }
    static Decision refused(QString message) { return {Outcome::Refused, std::move(message), {}}; }
    static Decision accepted(Change change) { return {Outcome::Accepted, {}, std::move(change)}; }

    bool isIgnored() const { return outcome == Outcome::Ignored; }
    bool isRefused() const { return outcome == Outcome::Refused; }
    bool isAccepted() const { return outcome == Outcome::Accepted; }
};

} // namespace orvalia::domain
