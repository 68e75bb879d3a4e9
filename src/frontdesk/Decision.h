#pragma once

#include "Collections.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvalia {

// What a front-desk operation decided about the user's input: nothing to do (a required field is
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

// Stored records may come from old versions or hand-edited backups: a field can be missing, or
// hold a number where a text is expected. These read what is there without ever failing.
QString textField(const QJsonObject &record, QLatin1StringView key);
// A whole number of at least 1 (beds, capacity): 1 when missing, zero, negative or not a number.
int countField(const QJsonObject &record, QLatin1StringView key);

// The index of the record with this `id` in a list, or -1.
qsizetype indexOfRecord(const QJsonArray &list, const QString &id);

} // namespace orvalia
