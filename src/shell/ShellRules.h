#pragma once

#include "domain/RecordList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvalia::domain {
class Change;
class Clock;
} // namespace orvalia::domain

namespace orvalia::store {
struct UserAccount;
} // namespace orvalia::store

namespace orvalia::shell {

struct ShellView {
    QString id;
    QString name;
    QString icon; // name of the sidebar icon ("hotel")
};

// The nine views of the sidebar, in order.
const QList<ShellView> &shellViews();
// The view for an id; an unknown id gives the dashboard.
const ShellView &shellView(const QString &id);

// "lundi 14 décembre • 09:05"
QString headerDateText(const QDateTime &moment);
// The capital initial shown in the user box; "U" for an empty name.
QString userInitial(const QString &fullName);

// The employee record that stands for a newly created account, unless one is linked already.
std::optional<domain::Change> linkedEmployeeChange(const domain::RecordList &employees,
                                                   const store::UserAccount &account,
                                                   const domain::Clock &clock);

} // namespace orvalia::shell
