#include "ClientForm.h"

#include "domain/Decision.h"
#include "domain/Formatting.h"

#include <QRegularExpression>

namespace orvalia::domain {

const QStringList &defaultClientFormFields() {
    static const QStringList fields = {
        QStringLiteral("Nom complet et prénoms"),
        QStringLiteral("Date de naissance"),
        QStringLiteral("Nationalité"),
        QStringLiteral("Téléphone"),
        QStringLiteral("E-mail"),
        QStringLiteral("Adresse complète"),
        QStringLiteral("Ville / Pays"),
        QStringLiteral("Type de pièce d'identité"),
        QStringLiteral("N° CIN / Passeport"),
        QStringLiteral("Date de délivrance"),
        QStringLiteral("Date d'expiration"),
        QStringLiteral("Personne à contacter en cas d'urgence"),
        QStringLiteral("Téléphone d'urgence"),
        QStringLiteral("Date d'arrivée"),
        QStringLiteral("Date de départ"),
        QStringLiteral("Observations"),
        QStringLiteral("Signature du client"),
    };
    return fields;
}

BlankClientForm composeBlankClientForm(const QJsonObject &settings, const QString &title,
                                       const QString &fieldList, const QDateTime &now) {
    QStringList fields;
    for (const QString &line : fieldList.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString label = line.trimmed();
        if (!label.isEmpty())
            fields << label;
    }
    if (fields.isEmpty())
        return {blankClientFormNoField, {}, {}};

    // Settings typed on several lines (an address) are written as one line each.
    const auto setting = [&](const char *key) {
        return oneLine(textField(settings, QLatin1StringView(key)));
    };
    const QString name = setting("name");
    const auto orUnset = [&](const char *key) {
        const QString value = setting(key);
        return value.isEmpty() ? QStringLiteral("NON RENSEIGNÉ") : value;
    };

    BlankClientForm form;
    // The document engine takes the establishment header and footer from these four lines by
    // their position, so all four are always written, the address even when blank.
    form.lines << (name.isEmpty() ? QStringLiteral("HÔTEL") : name.toUpper()) << setting("address")
               << QStringLiteral("Tél : %1   Email : %2").arg(setting("phone"), setting("email"))
               << QStringLiteral("NIF : %1   STAT : %2").arg(orUnset("nif"), orUnset("stat")) << QString()
               << oneLine(title).toUpper() << QStringLiteral("Date : ____ / ____ / ______") << QString()
               << QStringLiteral("FORMULAIRE VIERGE À COMPLÉTER PAR LE CLIENT") << QString();
    const QString writingLine(60, QLatin1Char('_'));
    for (const QString &label : fields)
        form.lines << label.toUpper() << writingLine << QString();

    // Characters that no file system accepts in a name would make the save dialog propose a
    // folder or fail; they become dashes.
    QString baseName = title;
    baseName.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("_"));
    baseName.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    form.fileName = baseName + QLatin1Char('_') + now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")) +
                    QStringLiteral(".pdf");
    return form;
}

} // namespace orvalia::domain
