/*
 * Converts guest records to and from JSON, prepares the texts by which guests are searched and
 * listed, and checks the guest form before it is saved. A stored record becomes a Guest, then a
 * form whose nationality is split into a listed option and free text; saving joins the two again.
 * The duplicate check only words a question for the user, and saving does not call it. Saving
 * writes nothing itself: it returns a decision that is ignored, refused with a message, or
 * accepted with one change to the guests.
 */
#include "Guest.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/SearchText.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace orvalia::domain {

namespace {

QString trimmedUpper(const QString &text) {
    return text.trimmed().toUpper();
}

} // namespace

GuestDocument GuestDocument::fromJson(const QJsonObject &record) {
    GuestDocument document;
    document.id = textField(record, QLatin1StringView("id"));
    document.name = textField(record, QLatin1StringView("name"));
    document.type = textField(record, QLatin1StringView("type"));
    const double size = toAmount(record.value(QLatin1StringView("size")));
    // A size that is negative, infinite or not a number becomes 0. The test must precede the cast,
    // which is undefined for non-finite values.
    document.size = std::isfinite(size) && size > 0 ? static_cast<qint64>(size) : 0;
    document.dataUrl = textField(record, QLatin1StringView("dataUrl"));
    document.addedAt = textField(record, QLatin1StringView("addedAt"));
    return document;
}

QJsonObject GuestDocument::toJson() const {
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("size"), static_cast<double>(size)},
                       {QStringLiteral("addedAt"), addedAt}};
    // The key is left out when there is no content, rather than written as an empty text.
    if (!dataUrl.isEmpty())
        record.insert(QStringLiteral("dataUrl"), dataUrl);
    return record;
}

// Rounds to the nearest kilobyte, halves upward, and never shows less than 1: 1536 bytes give "2
// Ko", while 300 bytes round to 0 and show "1 Ko".
QString documentSizeText(qint64 bytes) {
    const auto kilobytes = static_cast<qint64>(std::floor(static_cast<double>(bytes) / 1024.0 + 0.5));
    return QStringLiteral("%1 Ko").arg(std::max<qint64>(1, kilobytes));
}

Guest Guest::fromJson(const QJsonObject &record) {
    Guest guest;
    guest.id = textField(record, QLatin1StringView("id"));
    guest.name = textField(record, QLatin1StringView("name"));
    guest.email = textField(record, QLatin1StringView("email"));
    guest.phone = textField(record, QLatin1StringView("phone"));
    guest.birthDate = textField(record, QLatin1StringView("birthDate"));
    guest.idCard = textField(record, QLatin1StringView("idCard"));
    guest.idType = textField(record, QLatin1StringView("idType"));
    guest.idIssueDate = textField(record, QLatin1StringView("idIssueDate"));
    guest.idExpiryDate = textField(record, QLatin1StringView("idExpiryDate"));
    guest.address = textField(record, QLatin1StringView("address"));
    guest.city = textField(record, QLatin1StringView("city"));
    guest.country = textField(record, QLatin1StringView("country"));
    guest.nationality = textField(record, QLatin1StringView("nationality"));
    guest.emergencyContactName = textField(record, QLatin1StringView("emergencyContactName"));
    guest.emergencyContactPhone = textField(record, QLatin1StringView("emergencyContactPhone"));
    guest.notes = textField(record, QLatin1StringView("notes"));
    // A missing or wrongly typed value gives an empty array, so the guest simply has no documents.
    // Entries that are not objects are dropped.
    const QJsonArray documents = record.value(QLatin1StringView("documents")).toArray();
    for (const QJsonValue &value : documents) {
        if (value.isObject())
            guest.documents.append(GuestDocument::fromJson(value.toObject()));
    }
    guest.createdAt = textField(record, QLatin1StringView("createdAt"));
    return guest;
}

// Writes the same keys that fromJson reads. A new field has to be added to both, and to
// GuestForm::fromGuest and saveGuest as well, or editing a guest would produce a record without
// it.
QJsonObject Guest::toJson() const {
    QJsonArray files;
    for (const GuestDocument &document : documents)
        files.append(document.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("birthDate"), birthDate},
        {QStringLiteral("idCard"), idCard},
        {QStringLiteral("idType"), idType},
        {QStringLiteral("idIssueDate"), idIssueDate},
        {QStringLiteral("idExpiryDate"), idExpiryDate},
        {QStringLiteral("address"), address},
        {QStringLiteral("city"), city},
        {QStringLiteral("country"), country},
        {QStringLiteral("nationality"), nationality},
        {QStringLiteral("emergencyContactName"), emergencyContactName},
        {QStringLiteral("emergencyContactPhone"), emergencyContactPhone},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("documents"), files},
        {QStringLiteral("createdAt"), createdAt},
    };
}

const QStringList &nationalityOptions() {
    // The first entry is the default that normalizeNationality falls back on, so the order
    // matters. The spellings are upper case without accents, because they are compared with a
    // value brought to that form.
    static const QStringList options = {
        QStringLiteral("MALAGASY"),   QStringLiteral("FRANCAISE"),  QStringLiteral("ANGLAISE"),
        QStringLiteral("AMERICAINE"), QStringLiteral("CANADIENNE"), QStringLiteral("CHINOISE"),
        QStringLiteral("JAPONAISE"),
    };
    return options;
}

// Marks the choice that comes with free text. normalizeNationality and saveGuest both compare with
// this exact text.
const QString &otherNationalityOption() {
    static const QString option = QStringLiteral("AUTRE (A PRECISER)");
    return option;
}

const QStringList &identityDocumentTypes() {
    static const QStringList types = {QStringLiteral("CIN"), QStringLiteral("Passeport"),
                                      QStringLiteral("Permis de conduire"), QStringLiteral("Autre")};
    return types;
}

// Splits a stored nationality into an option and free text. " Française " becomes "FRANCAISE",
// which is listed, so the free text stays empty.
NationalityChoice normalizeNationality(const QString &stored) {
    QString value = trimmedUpper(stored);
    if (value == QStringLiteral("MALGACHE") || value == QStringLiteral("MALGASY"))
        return {nationalityOptions().constFirst(), {}};
    value.replace(QStringLiteral("FRANÇAISE"), QStringLiteral("FRANCAISE"));
    value.replace(QStringLiteral("AMÉRICAINE"), QStringLiteral("AMERICAINE"));
    if (nationalityOptions().contains(value))
        return {value, {}};
    // An unlisted value is handed back as it was stored, not in upper case: "Belge" gives the
    // other option with "Belge" as free text, and saveGuest turns it into "BELGE".
    if (!value.isEmpty())
        return {otherNationalityOption(), stored};
    // Nothing stored, or only blanks, selects the first option, so saving the form unchanged
    // records that nationality.
    return {nationalityOptions().constFirst(), {}};
}

// Joins the searchable fields into one text and folds it once at the end.
QString guestSearchText(const QJsonObject &guest) {
    QString text;
    text.reserve(112);
    static const std::array<QLatin1StringView, 7> fields = {
        QLatin1StringView("name"),   QLatin1StringView("email"),       QLatin1StringView("phone"),
        QLatin1StringView("idCard"), QLatin1StringView("nationality"), QLatin1StringView("city"),
        QLatin1StringView("country")};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The blank keeps the end of one field from running into the start of the next and forming
        // a word that is in neither.
        if (i > 0)
            text += QLatin1Char(' ');
        text += textField(guest, fields[i]);
    }
    // The telephone and the identity number once more without their blanks, so that "0341234567"
    // finds "034 12 345 67".
    for (const QLatin1StringView field : {QLatin1StringView("phone"), QLatin1StringView("idCard")}) {
        QString packed = textField(guest, field);
        packed.remove(QLatin1Char(' '));
        if (!packed.isEmpty())
            text += QLatin1Char(' ') + packed;
    }
    return foldForSearch(text);
}

// The first text is compared as given, so it should come from guestSearchText or
// guestChoiceSearchText, which fold it. The second is the search as typed and is split into words
// here.
bool guestMatches(const QString &searchText, const QString &search) {
    return matchesSearchWords(searchText, searchWords(search));
}

// Gives, for example, "Name — 034 12 345 67 — CIN 101". Each part is brought to one line and
// trimmed, and an empty telephone or card leaves no dash behind.
QString guestChoiceLabel(const QJsonObject &guest) {
    QString label = oneLine(textField(guest, QLatin1StringView("name"))).trimmed();
    const QString phone = oneLine(textField(guest, QLatin1StringView("phone"))).trimmed();
    const QString card = oneLine(textField(guest, QLatin1StringView("idCard"))).trimmed();
    if (!phone.isEmpty())
        label += QStringLiteral(" — ") + phone;
    // The document type is shown only with a number; a number without a type stands alone.
    if (!card.isEmpty()) {
        const QString type = oneLine(textField(guest, QLatin1StringView("idType"))).trimmed();
        label += QStringLiteral(" — ") + (type.isEmpty() ? card : type + QLatin1Char(' ') + card);
    }
    return label;
}

// Covers only the name, telephone and identity number, the fields that guestChoiceLabel shows, so
// a city or an e-mail finds nothing here.
QString guestChoiceSearchText(const QJsonObject &guest) {
    QString text = textField(guest, QLatin1StringView("name"));
    for (const QLatin1StringView field : {QLatin1StringView("phone"), QLatin1StringView("idCard")}) {
        const QString value = textField(guest, field);
        if (value.isEmpty())
            continue;
        // Both forms are added, so "034 12" and "03412" are each found in the text.
        QString packed = value;
        packed.remove(QLatin1Char(' '));
        text += QLatin1Char(' ') + value + QLatin1Char(' ') + packed;
    }
    return foldForSearch(text);
}

// The id and the creation date have no place in the form. saveGuest takes the id from its own
// argument and the date from the stored record.
GuestForm GuestForm::fromGuest(const Guest &guest) {
    GuestForm form;
    form.name = guest.name;
    form.birthDate = guest.birthDate;
    form.email = guest.email;
    form.phone = guest.phone;
    // The form holds the nationality in two parts, so a record with an old spelling such as
    // "MALGACHE" opens on the listed option.
    const NationalityChoice nationality = normalizeNationality(guest.nationality);
    form.nationalityOption = nationality.option;
    form.nationalityText = nationality.freeText;
    form.idType = guest.idType; // an empty type stays empty; the form shows the first choice for it
    form.idCard = guest.idCard;
    form.idIssueDate = guest.idIssueDate;
    form.idExpiryDate = guest.idExpiryDate;
    form.city = guest.city;
    form.country = guest.country;
    form.address = guest.address;
    form.emergencyContactName = guest.emergencyContactName;
    form.emergencyContactPhone = guest.emergencyContactPhone;
    form.notes = guest.notes;
    form.documents = guest.documents;
    return form;
}

QString guestMessages::deleteQuestion(const QString &name) {
    return QStringLiteral("Supprimer définitivement le client \"%1\" ?").arg(name);
}

// The whole text must match, so the caller trims it first. A domain without a dot passes, as in
// "user@localhost"; accented letters do not. Each part of the domain has at most 63 characters (1
// + 61 + 1) and neither starts nor ends with a dash.
bool isWellFormedEmail(const QString &email) {
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                       "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
    return pattern.match(email).hasMatch();
}

namespace {

// A name, telephone or identity number as compared for namesakes: folded, without blanks.
QString comparable(const QString &text) {
    // Blanks, dots, dashes and slashes are dropped, so "034.12-345 67" and "0341234567" compare
    // equal.
    static const QRegularExpression separators(QStringLiteral("[\\s.\\-/]"));
    QString folded = foldForSearch(text);
    folded.remove(separators);
    return folded;
}

} // namespace

// Returns the question about the first matching guest in the collection, or an empty text when
// there is nothing to ask.
QString duplicateGuestQuestion(const Records &records, const GuestForm &form, const QString &editingId) {
    const QString name = comparable(form.name);
    const QString phone = comparable(form.phone);
    const QString idCard = comparable(form.idCard);
    // Without a name no search is made, even if an identity number was typed; saveGuest ignores
    // such a form anyway.
    if (name.isEmpty())
        return {};
    for (const QJsonValue &value : records.list(CollectionId::Guests)) {
        const QJsonObject guest = value.toObject();
        // The guest being edited would always match itself. For a new guest the id is empty and no
        // record is passed over.
        if (!editingId.isEmpty() && textField(guest, QLatin1StringView("id")) == editingId)
            continue;
        // The name and the telephone must both agree; either one alone is not enough. An empty
        // telephone never matches, or all guests without one would look alike.
        const bool samePerson = !phone.isEmpty() &&
                                comparable(textField(guest, QLatin1StringView("name"))) == name &&
                                comparable(textField(guest, QLatin1StringView("phone"))) == phone;
        // The identity number is enough by itself, whatever the name.
        const bool sameDocument =
            !idCard.isEmpty() && comparable(textField(guest, QLatin1StringView("idCard"))) == idCard;
        if (!samePerson && !sameDocument)
            continue;
        const QString who = QStringLiteral("%1 (%2)").arg(textField(guest, QLatin1StringView("name")),
                                                          textField(guest, QLatin1StringView("phone")));
        // When both reasons hold, the name and telephone are the ones given. Both texts are filled
        // in by one call, so a "%2" inside a guest's name is not taken for a marker.
        return QStringLiteral("Le registre contient déjà %1 avec %2. Enregistrer quand même ce client ?")
            .arg(who, samePerson ? QStringLiteral("le même nom et le même téléphone")
                                 : QStringLiteral("le même numéro d’identité (%1)")
                                       .arg(textField(guest, QLatin1StringView("idCard"))));
    }
    return {};
}

// Checks the form first and draws an id only once it is acceptable, so a refused form uses none.
// The records are only read; the caller receives the change to apply.
Decision saveGuest(const Records &records, const GuestForm &form, const QString &editingId,
                   const Clock &clock, IdSource &ids) {
    const RecordList &guests = records.list(CollectionId::Guests);
    // A name or a telephone made only of blanks is as good as none.
    if (form.name.trimmed().isEmpty() || form.phone.trimmed().isEmpty())
        return Decision::ignored();
    // The e-mail is optional: only one that is not blank has to be well formed.
    const QString email = form.email.trimmed();
    if (!email.isEmpty() && !isWellFormedEmail(email))
        return Decision::refused(guestMessages::invalidEmail);
    const bool otherNationality = form.nationalityOption == otherNationalityOption();
    if (otherNationality && form.nationalityText.trimmed().isEmpty())
        return Decision::refused(guestMessages::nationalityMissing);

    // An editing id that is no longer in the list gives a negative index. The form is then saved
    // as a new guest under a new id rather than replacing a record that does not exist.
    const qsizetype editedIndex = editingId.isEmpty() ? -1 : indexOfRecord(guests, editingId);
    const bool editing = editedIndex >= 0;
    const QString previousCreatedAt =
        editing ? textField(guests.at(editedIndex).toObject(), QLatin1StringView("createdAt")) : QString();

    Guest guest;
    guest.id = editing ? editingId : ids.newId();
    guest.name = form.name.trimmed();
    guest.email = email;
    guest.phone = form.phone;
    guest.birthDate = form.birthDate;
    guest.idCard = form.idCard;
    guest.idType = form.idType;
    guest.idIssueDate = form.idIssueDate;
    guest.idExpiryDate = form.idExpiryDate;
    guest.address = form.address;
    guest.city = form.city;
    guest.country = form.country;
    // Free text counts only with the other option; text left over beside a listed option is
    // dropped.
    guest.nationality = otherNationality ? trimmedUpper(form.nationalityText) : form.nationalityOption;
    guest.emergencyContactName = form.emergencyContactName;
    guest.emergencyContactPhone = form.emergencyContactPhone;
    guest.notes = form.notes;
    guest.documents = form.documents;
    // An edit keeps the original creation date. A new guest, or an edited one whose record had no
    // date, receives the current moment.
    guest.createdAt = !previousCreatedAt.isEmpty() ? previousCreatedAt : isoMoment(clock.now());

    Change change;
    if (editing)
        change.replace(CollectionId::Guests, guest.toJson());
    else
        change.insert(CollectionId::Guests, guest.toJson());
    return Decision::accepted(std::move(change));
}

} // namespace orvalia::domain
