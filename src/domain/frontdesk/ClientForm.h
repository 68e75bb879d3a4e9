#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvalia::domain {

inline const QString &defaultClientFormTitle() {
    static const QString title = QStringLiteral("FORMULAIRE CLIENT");
    return title;
}

// The seventeen labels of the blank registration form, in order.
const QStringList &defaultClientFormFields();

// The blank registration form as document lines, with the name proposed for its PDF file; or the
// message to show when there is nothing to print.
struct BlankClientForm {
    QString message;
    QString fileName;
    QStringList lines;

    bool isReady() const { return message.isEmpty(); }
};

inline const QString blankClientFormNoField =
    QStringLiteral("Ajoutez au moins un champ à afficher dans le formulaire.");

// Composes the form from the establishment settings, the title as typed and the field list (one
// label per line). `now` dates the proposed file name, on the UTC calendar.
BlankClientForm composeBlankClientForm(const QJsonObject &settings, const QString &title,
                                       const QString &fieldList, const QDateTime &now);

} // namespace orvalia::domain
