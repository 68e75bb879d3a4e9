/*
 * Holds what the shell can decide without a window: the fixed table of views, the texts for the
 * header and the user box, and the employee record made for a new account. Only the view table
 * outlives a call; the moment, the account, the clock and the existing employees are passed in.
 * The employee function describes an insertion as a Change and writes nothing itself, so the
 * caller has to apply it.
 */
#include "ShellRules.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "store/Accounts.h"
#include "store/Collections.h"

#include <QLocale>

using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::shell {

// The list is built on the first call and shared afterwards, so references into it stay valid for
// the rest of the run. Its first entry is also what shellView returns for an unknown id: putting
// another view in front changes that fallback.
const QList<ShellView> &shellViews() {
    static const QList<ShellView> views = {
        {QStringLiteral("dashboard"), QStringLiteral("Tableau de bord"), QStringLiteral("dashboard")},
        {QStringLiteral("settings"), QStringLiteral("Configuration"), QStringLiteral("settings")},
        {QStringLiteral("guests"), QStringLiteral("Clients"), QStringLiteral("guests")},
        {QStringLiteral("hotel"), QStringLiteral("Hébergement"), QStringLiteral("hotel")},
        {QStringLiteral("inventory"), QStringLiteral("Stock & Inventaire"), QStringLiteral("inventory")},
        {QStringLiteral("restaurant"), QStringLiteral("Restauration"), QStringLiteral("restaurant")},
        {QStringLiteral("billing"), QStringLiteral("Facturation Client"), QStringLiteral("billing")},
        {QStringLiteral("personnel"), QStringLiteral("Personnels"), QStringLiteral("personnel")},
        {QStringLiteral("accounting"), QStringLiteral("Comptabilité"), QStringLiteral("accounting")},
        {QStringLiteral("reports"), QStringLiteral("Rapports"), QStringLiteral("file")},
    };
    return views;
}

const ShellView &shellView(const QString &id) {
    for (const ShellView &view : shellViews()) {
        if (view.id == id)
            return view;
    }
    return shellViews().first();
}

// Naming the locale here keeps the day and month names French whatever the language of the system.
QString headerDateText(const QDateTime &moment) {
    const QLocale french(QLocale::French, QLocale::France);
    return french.toString(moment.date(), QStringLiteral("dddd d MMMM")) + QStringLiteral(" • ") +
           moment.time().toString(QStringLiteral("HH:mm"));
}

QString userInitial(const QString &fullName) {
    // Trimming comes first, so " marie" gives "M" and a name made only of spaces gives "U".
    const QString trimmed = fullName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("U") : trimmed.left(1).toUpper();
}

std::optional<Change> linkedEmployeeChange(const RecordList &employees, const UserAccount &account,
                                           const Clock &clock) {
    for (const QJsonValue &employee : employees) {
        // An employee already linked to this account means there is nothing to insert, so a
        // repeated call on the updated list adds no second record.
        if (employee.toObject().value(QLatin1String("linkedUserId")).toString() == account.id)
            return std::nullopt;
    }
    // The id derives from the account's: "42" gives "auth-42". The number is the count of
    // employees plus one, padded to three digits: with 7 employees it is "USR-008". The account
    // has a single name field, so the whole name goes into lastName and firstName stays empty.
    const QJsonObject employee{
        {QStringLiteral("id"), QString(QStringLiteral("auth-") + account.id)},
        {QStringLiteral("linkedUserId"), account.id},
        {QStringLiteral("employeeNumber"),
         QStringLiteral("USR-%1").arg(static_cast<int>(employees.size() + 1), 3, 10, QLatin1Char('0'))},
        {QStringLiteral("lastName"), account.fullName},
        {QStringLiteral("firstName"), QString()},
        {QStringLiteral("jobTitle"), account.jobTitle.isEmpty() ? account.role : account.jobTitle},
        {QStringLiteral("department"), QStringLiteral("Administration")},
        {QStringLiteral("phone"), account.phone},
        {QStringLiteral("email"), account.email},
        {QStringLiteral("active"), true},
        {QStringLiteral("createdAt"), isoMoment(clock.now())},
    };
    return Change().insert(CollectionId::Employees, employee);
}

} // namespace orvalia::shell
