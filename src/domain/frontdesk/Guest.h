#pragma once

#include "domain/Decision.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvalia::domain {

class Clock;
class IdSource;

// One file attached to a guest's record, its content kept inside the record as a data URL.
struct GuestDocument {
    QString id;
    QString name;
    QString type; // media type, "document" when unknown
    qint64 size = 0;
    QString dataUrl; // empty when the file could not be read
    QString addedAt;

    static GuestDocument fromJson(const QJsonObject &record);
    QJsonObject toJson() const; // without `dataUrl` when there is no content
};

// "{kilobytes} Ko": bytes / 1024 rounded, at least 1.
QString documentSizeText(qint64 bytes);

// A guest as stored in `hotel_guests`; absent fields read as empty texts and no files.
struct Guest {
    QString id;
    QString name;
    QString email;
    QString phone;
    QString birthDate;
    QString idCard;
    QString idType;
    QString idIssueDate;
    QString idExpiryDate;
    QString address;
    QString city;
    QString country;
    QString nationality;
    QString emergencyContactName;
    QString emergencyContactPhone;
    QString notes;
    QList<GuestDocument> documents;
    QString createdAt;

    static Guest fromJson(const QJsonObject &record);
    // All eighteen fields.
    QJsonObject toJson() const;
};

// The nationalities offered by the guest form, followed by otherNationalityOption().
const QStringList &nationalityOptions();
const QString &otherNationalityOption();
const QStringList &identityDocumentTypes();

// Which entry the nationality choice shows for a stored nationality, and the free text when that
// entry is otherNationalityOption().
struct NationalityChoice {
    QString option;
    QString freeText;
};
NationalityChoice normalizeNationality(const QString &stored);

// The text a search is matched against: name, e-mail, telephone, identity number, nationality,
// town and country (the telephone and identity number also without blanks), folded as searches
// compare texts (lower case, no accents). A search matches when the text holds each of its words.
QString guestSearchText(const QJsonObject &guest);
bool guestMatches(const QString &searchText, const QString &search);

// A guest as a choice list offers it, with what tells namesakes apart:
// "DUBOIS Mamy — 034 12 345 67 — CIN 101 234 567 890" (the parts that are empty left out).
QString guestChoiceLabel(const QJsonObject &guest);
// What a choice list searches in: the name, telephone and identity number, with and without
// their blanks, folded as searches compare texts.
QString guestChoiceSearchText(const QJsonObject &guest);

// What the guest form holds when the user presses save.
struct GuestForm {
    QString name;
    QString birthDate;
    QString email;
    QString phone;
    QString nationalityOption = nationalityOptions().constFirst();
    QString nationalityText; // typed while otherNationalityOption() is chosen
    QString idType = identityDocumentTypes().constFirst();
    QString idCard;
    QString idIssueDate;
    QString idExpiryDate;
    QString city;
    QString country;
    QString address;
    QString emergencyContactName;
    QString emergencyContactPhone;
    QString notes;
    QList<GuestDocument> documents;

    static GuestForm fromGuest(const Guest &guest);
};

namespace guestMessages {
inline const QString nationalityMissing = QStringLiteral("Veuillez préciser la nationalité du client.");
inline const QString invalidEmail =
    QStringLiteral("L’adresse e-mail saisie n’est pas valide. Vérifiez-la ou laissez le champ vide.");
QString deleteQuestion(const QString &name);
} // namespace guestMessages

// Whether an e-mail address is well formed (the rule of web forms: local part, "@", domain
// labels separated by dots).
bool isWellFormedEmail(const QString &email);

// The question asked before saving a guest whom the register seems to hold already: another
// guest with the same name and telephone, or the same identity number (blanks, case and accents
// aside). Empty when there is none.
QString duplicateGuestQuestion(const Records &records, const GuestForm &form, const QString &editingId);
namespace guestMessages {
inline const QString saveAnyway = QStringLiteral("Enregistrer quand même");
} // namespace guestMessages

// Saves the guest form: a new guest when `editingId` is empty, else the guest with that id.
Decision saveGuest(const Records &records, const GuestForm &form, const QString &editingId,
                   const Clock &clock, IdSource &ids);

} // namespace orvalia::domain
