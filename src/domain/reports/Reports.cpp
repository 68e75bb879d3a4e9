/*
 * Computes the five reports from the records: each report function splits the period into days or
 * months, adds up the records that fall in it, then writes tables, key figures and a chart.
 * computeReport is the entry point: reportSpan decides which days are counted, reportOf runs the
 * report once for them and once for the earlier period, and the earlier figures are paired with
 * the current ones by position. Buckets and InstantBuckets hold the split, by calendar day and by
 * local instant. Sums stay unrounded in small structs until they become cells, apart from the
 * restaurant's order totals, which are rounded order by order.
 */
#include "Reports.h"

#include "domain/Formatting.h"
#include "domain/ListSearch.h"
#include "domain/Records.h"
#include "domain/Settings.h"
#include "domain/frontdesk/Booking.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "domain/frontdesk/Room.h"
#include "domain/ledger/Ledger.h"
#include "domain/personnel/Employee.h"
#include "domain/personnel/Payroll.h"
#include "domain/restaurant/MovementList.h"
#include "domain/restaurant/OrderDocuments.h"
#include "domain/restaurant/Orders.h"
#include "domain/restaurant/Stock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace orvalia::domain {

namespace {

using Kind = ReportCell::Kind;

ReportCell text(const QString &value) {
    return ReportCell::ofText(value);
}
// Rounding happens as a sum becomes a cell. A total row is therefore rounded from the unrounded
// total, and can differ slightly from the rounded rows added by hand.
ReportCell money(double value) {
    return ReportCell::money(roundMoney(value));
}
ReportCell quantity(double value) {
    return ReportCell::quantity(value);
}
// One decimal is kept: 33.333 becomes 333.33, then 333, then 33.3.
ReportCell percent(double value) {
    return ReportCell::percent(std::round(value * 10.0) / 10.0);
}
// A part of nothing is 0 rather than a division by zero, so a period without receipts or rooms
// still gives printable percentages. A part of 1 in 4 gives 25.
double share(double part, double whole) {
    return whole != 0 ? part / whole * 100.0 : 0.0;
}

const QString totalLabel = QStringLiteral("Total");

// The parts a period is split into for its table and chart: its days, or the months it touches
// (the first and last cut to the period).
struct Buckets {
    // Taken from the period given, which may be one cut at today: a year counted up to 10 February
    // is 41 days long and is split by day.
    bool byDay = true;
    std::vector<QDate> starts; // first day of each part, in order
    QDate end;                 // the day after the period

    explicit Buckets(const ReportPeriod &period)
        : byDay(period.splitsByDay())
        , end(period.last.addDays(1)) {
        // An invalid period has no parts: `starts` stays empty, size() is 0 and the loops that
        // fill the per-part rows do not run.
        if (!period.isValid())
            return;
        if (byDay) {
            for (QDate day = period.first; day <= period.last; day = day.addDays(1))
                starts.push_back(day);
        } else {
            // The first part starts on the period's own first day, the next ones on the first of a
            // month: 15/01 to 10/04 gives starts on 15/01, 01/02, 01/03 and 01/04.
            starts.push_back(period.first);
            for (QDate month = QDate(period.first.year(), period.first.month(), 1).addMonths(1);
                 month <= period.last; month = month.addMonths(1))
                starts.push_back(month);
        }
    }
    int size() const { return static_cast<int>(starts.size()); }
    // The part holding a day of the period.
    int indexOf(const QDate &day) const {
        // Finds the first start after the day and steps back one. The end is not checked here: a
        // day after the period would give the last part and a day before it -1, so callers pass
        // days of the period.
        const auto found = std::upper_bound(starts.begin(), starts.end(), day);
        return static_cast<int>(found - starts.begin()) - 1;
    }
    qint64 daysIn(int index) const {
        // The last part has no next start, so it runs to `end`: in a period from 15/01 to 10/04,
        // January counts 17 days and April 10.
        const QDate next = index + 1 < size() ? starts[static_cast<std::size_t>(index + 1)] : end;
        return starts[static_cast<std::size_t>(index)].daysTo(next);
    }
    ReportColumn column() const {
        return byDay ? ReportColumn{QStringLiteral("Jour"), Kind::Date}
                     : ReportColumn{QStringLiteral("Mois"), Kind::Text};
    }
    // A day stays a date, so that it is exported as one; a month has no single date and is written
    // as a text.
    ReportCell cell(int index) const {
        const QDate day = starts[static_cast<std::size_t>(index)];
        return byDay ? ReportCell::ofDate(day) : text(monthName(day));
    }
    QString chartLabel(int index) const {
        const QDate day = starts[static_cast<std::size_t>(index)];
        return byDay ? day.toString(QStringLiteral("dd/MM"))
                     : QLocale(QLocale::French, QLocale::France).toString(day, QStringLiteral("MMM yy"));
    }
    QStringList chartLabels() const {
        QStringList labels;
        for (int i = 0; i < size(); ++i)
            labels << chartLabel(i);
        return labels;
    }
    static QString monthName(const QDate &day) {
        return QLocale(QLocale::French, QLocale::France).toString(day, QStringLiteral("MMMM yyyy"));
    }
};

// Local midnight of a day, in milliseconds since the epoch.
qint64 localStart(const QDate &day) {
    // Qt works out the zone's offset for that very date, so two starts in a row can be 23 or 25
    // hours apart when the clocks change.
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

// The local midnights that start each part, and the end of the period: an instant falls in the
// part before the first start above it.
struct InstantBuckets {
    std::vector<qint64> starts;
    qint64 end = 0;

    explicit InstantBuckets(const Buckets &buckets) {
        for (const QDate &day : buckets.starts)
            starts.push_back(localStart(day));
        // An invalid period leaves `starts` empty as well, and indexOf answers -1 before it looks
        // at this 0.
        end = buckets.end.isValid() ? localStart(buckets.end) : 0;
    }
    // The part of an instant, or -1 outside the period.
    int indexOf(qint64 instant) const {
        // The midnight after the last day is already outside, so an instant equal to `end` gives
        // -1. The empty test must come first, as front() needs an element.
        if (starts.empty() || instant < starts.front() || instant >= end)
            return -1;
        return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), instant) - starts.begin()) - 1;
    }
};

// YYYYMMDD × momentKeyPerDay of a day: the stock's UTC moments compare against it.
qint64 dayKey(const QDate &day) {
    // 16/12/2026 gives 20261216 before the multiplication. Year, then month, then day: the keys
    // sort as the dates do, and the rest below momentKeyPerDay is left for the time of day.
    return (day.year() * 10000LL + day.month() * 100 + day.day()) * momentKeyPerDay;
}
QDate dayOfKey(qint64 key) {
    // The division drops the time of day; then 20261216 / 10000 is 2026, 202612 % 100 is 12 and
    // 20261216 % 100 is 16.
    const qint64 ymd = key / momentKeyPerDay;
    return QDate(static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100),
                 static_cast<int>(ymd % 100));
}

// --- Recettes et dépenses ---

struct ReceiptSums {
    // The amounts include their tax. `tax` is the sum of the lodging and restaurant taxes; other
    // receipts add none to it.
    double lodging = 0;
    double restaurant = 0;
    double other = 0;
    double lodgingTax = 0;
    double restaurantTax = 0;
    double tax = 0;
    double expense = 0;
    double revenue() const { return lodging + restaurant + other; }
};

// The tax rate a sale of the ledger was made at: the rate kept on the paid booking or order it
// cashes in (a settlement and a cash-in keep it), else the settings' rate for records paid
// before the rate was kept.
class SaleRates {
public:
    // Keeps a reference to the records, which must outlive this object. The settings' rate is read
    // once, here, and serves for all the entries that have no rate of their own.
    explicit SaleRates(const Records &records)
        : m_records(records)
        , m_current(settingsTaxRate(records.settings())) {}

    // entry.index is a position in the list its origin names: bookings, orders or stored
    // transactions. The first two lead straight to the record with the rate; a stored transaction
    // has to be followed through its reference.
    double of(const Ledger::Entry &entry) const {
        switch (entry.origin) {
        case Ledger::Origin::Booking:
            return keptRate(CollectionId::Bookings, entry.index);
        case Ledger::Origin::Order:
            return keptRate(CollectionId::Orders, entry.index);
        case Ledger::Origin::Stored:
            break;
        }
        const QString reference = StoredFields(m_records.list(CollectionId::Transactions), entry.index)
                                      .text(QLatin1StringView("referenceId"));
        // A transaction that names no booking or order has no kept rate to look for.
        if (reference.isEmpty())
            return m_current;
        // The caller asks only about lodging and restaurant entries, so what is not lodging refers
        // to an order.
        if (entry.lodging)
            return keptRate(CollectionId::Bookings,
                            indexOfRecord(m_records.list(CollectionId::Bookings), reference));
        return keptRate(CollectionId::Orders, orderAt(reference));
    }

private:
    // The position of an order by its id, through the keys of the orders' digest gathered once:
    // a year of receipts looks up thousands of orders among years of them.
    qsizetype orderAt(const QString &id) const {
        if (id.isEmpty())
            return -1;
        const RecordList &orders = m_records.list(CollectionId::Orders);
        // Built at the first lookup that needs it, so a ledger without stored restaurant receipts
        // does not pay for it.
        if (!m_orderByKey) {
            const auto digest = orderDigest(m_records);
            m_orderByKey.emplace();
            m_orderByKey->reserve(static_cast<qsizetype>(digest->entries.size()));
            for (std::size_t i = 0; i < digest->entries.size(); ++i)
                m_orderByKey->insert(digest->entries[i].idKey, static_cast<qsizetype>(i));
        }
        const quint64 key = recordKey(id);
        // Two ids may share a key, so the entries under it are walked in turn and the stored id
        // itself is compared before a position is returned.
        for (auto it = m_orderByKey->constFind(key); it != m_orderByKey->cend() && it.key() == key; ++it) {
            if (*it < orders.size() && StoredFields(orders, *it).text(QLatin1StringView("id")) == id)
                return *it;
        }
        return -1;
    }

    double keptRate(CollectionId collection, qsizetype position) const {
        const RecordList &list = m_records.list(collection);
        // The lookups answer -1 when the booking or order no longer exists; the settings' rate
        // then stands in for the lost one.
        if (position < 0 || position >= list.size())
            return m_current;
        const QJsonValue kept = list.at(position).toObject().value(QLatin1StringView("taxRate"));
        // A kept rate of 0 counts as a rate, so an untaxed sale stays untaxed; a missing, negative
        // or non-finite one falls back to the settings' rate.
        return kept.isDouble() && std::isfinite(kept.toDouble()) && kept.toDouble() >= 0 ? kept.toDouble()
                                                                                         : m_current;
    }

    const Records &m_records;
    double m_current;
    // Mutable because the const lookup fills it; empty until then. This also makes one SaleRates
    // unfit for use by two threads at once.
    mutable std::optional<QMultiHash<quint64, qsizetype>> m_orderByKey;
};

} // namespace

QString reportTitle(ReportKind kind) {
    switch (kind) {
    case ReportKind::RevenueExpenses:
        return QStringLiteral("Recettes et dépenses");
    case ReportKind::Lodging:
        return QStringLiteral("Hébergement");
    case ReportKind::Restaurant:
        return QStringLiteral("Restauration");
    case ReportKind::Stock:
        return QStringLiteral("Stock");
    case ReportKind::Personnel:
        return QStringLiteral("Personnel");
    }
    return {};
}

// Gives the chart one row per label and one column per series, the numbers all taking the chart's
// own kind. The first column, which holds the labels, has no heading.
ReportTable ReportChart::asTable() const {
    QList<ReportColumn> columns{{QString(), Kind::Text}};
    for (const Series &s : series)
        columns.append({s.name, kind});
    ReportTable table(QStringLiteral("Graphique : ") + title, columns);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QList<ReportCell> row{text(labels.at(i))};
        // A series shorter than the labels is filled up with 0, so the rows keep the same number
        // of cells.
        for (const Series &s : series)
            row.append(ReportCell{kind, {}, i < s.values.size() ? s.values.at(i) : 0.0, {}});
        table.addRow(row);
    }
    return table;
}

// Walks the whole ledger once and adds each entry to the part of the period its instant falls in.
// The totals are then added from the parts, so the table by day or month, the receipts by category
// and the key figures rest on the same sums. Expenses are also gathered by category label during
// that walk.
Report revenueExpensesReport(const Records &records, const ReportPeriod &period) {
    Report report;
    report.kind = ReportKind::RevenueExpenses;
    report.period = period;
    const Buckets buckets(period);
    const InstantBuckets instants(buckets);
    const SaleRates rates(records);

    std::vector<ReceiptSums> parts(static_cast<std::size_t>(buckets.size()));
    std::map<QString, double> expenses;
    const Ledger ledger = buildLedger(records);
    for (qsizetype i = 0; i < ledger.size(); ++i) {
        const Ledger::Entry &entry = ledger.entry(i);
        const int part = instants.indexOf(entry.instant);
        // Entries before or after the period are passed over, and so are those without a moment,
        // whose instant is the lowest value there is.
        if (part < 0)
            continue;
        ReceiptSums &sums = parts[static_cast<std::size_t>(part)];
        if (entry.kind == Ledger::Kind::Revenue) {
            if (entry.lodging || entry.restaurant) {
                // The tax in a sale is at the rate it was made at, whatever the rate is today.
                const double rate = rates.of(entry);
                // The amount already includes the tax, so the tax is taken out of it rather than
                // added: 120 at 20 % holds 120 * 20 / 120 = 20.
                const double tax = entry.amount * rate / (100.0 + rate);
                (entry.lodging ? sums.lodging : sums.restaurant) += entry.amount;
                (entry.lodging ? sums.lodgingTax : sums.restaurantTax) += tax;
                sums.tax += tax;
            } else {
                // Other receipts carry no tax in this report, which is why their row in the table
                // by category shows 0 and the same amount with and without tax.
                sums.other += entry.amount;
            }
        } else if (entry.kind == Ledger::Kind::Expense) {
            sums.expense += entry.amount;
            // Keyed by the label shown, so categories that share a label are added into one line.
            expenses[transactionCategoryLabel(ledger.row(i).category)] += entry.amount;
        }
    }

    ReportTable byPart(buckets.byDay ? QStringLiteral("Par jour") : QStringLiteral("Par mois"),
                       {buckets.column(),
                        {QStringLiteral("Hébergement"), Kind::Money},
                        {QStringLiteral("Restauration"), Kind::Money},
                        {QStringLiteral("Autres recettes"), Kind::Money},
                        {QStringLiteral("Total recettes"), Kind::Money},
                        {QStringLiteral("dont TVA"), Kind::Money},
                        {QStringLiteral("Dépenses"), Kind::Money},
                        {QStringLiteral("Résultat net"), Kind::Money}});
    // Filled while the rows are written, from the unrounded parts; the total row below is valid
    // only once the loop is over.
    ReceiptSums total;
    ReportChart::Series receipts{QStringLiteral("Recettes"), {}};
    ReportChart::Series spending{QStringLiteral("Dépenses"), {}};
    for (int i = 0; i < buckets.size(); ++i) {
        const ReceiptSums &sums = parts[static_cast<std::size_t>(i)];
        byPart.addRow({buckets.cell(i), money(sums.lodging), money(sums.restaurant), money(sums.other),
                       money(sums.revenue()), money(sums.tax), money(sums.expense),
                       money(sums.revenue() - sums.expense)});
        total.lodging += sums.lodging;
        total.restaurant += sums.restaurant;
        total.other += sums.other;
        total.lodgingTax += sums.lodgingTax;
        total.restaurantTax += sums.restaurantTax;
        total.tax += sums.tax;
        total.expense += sums.expense;
        receipts.values.append(roundMoney(sums.revenue()));
        spending.values.append(roundMoney(sums.expense));
    }
    byPart.addRow({text(totalLabel), money(total.lodging), money(total.restaurant), money(total.other),
                   money(total.revenue()), money(total.tax), money(total.expense),
                   money(total.revenue() - total.expense)},
                  true);

    ReportTable byCategory(QStringLiteral("Recettes par catégorie"),
                           {{QStringLiteral("Catégorie"), Kind::Text},
                            {QStringLiteral("Montant TTC"), Kind::Money},
                            {QStringLiteral("dont TVA"), Kind::Money},
                            {QStringLiteral("Montant HT"), Kind::Money},
                            {QStringLiteral("Part"), Kind::Percent}});
    const double lodgingTax = total.lodgingTax;
    const double restaurantTax = total.restaurantTax;
    // Without tax is with tax minus the tax in it: 120 including 20 gives 100. The share is that
    // of the receipts with tax.
    byCategory.addRow({text(QStringLiteral("Hébergement")), money(total.lodging), money(lodgingTax),
                       money(total.lodging - lodgingTax), percent(share(total.lodging, total.revenue()))});
    byCategory.addRow({text(QStringLiteral("Restauration")), money(total.restaurant), money(restaurantTax),
                       money(total.restaurant - restaurantTax),
                       percent(share(total.restaurant, total.revenue()))});
    byCategory.addRow({text(QStringLiteral("Autres")), money(total.other), money(0), money(total.other),
                       percent(share(total.other, total.revenue()))});
    // The total's share is set to 100, or 0 without receipts, instead of adding the rounded
    // shares: three thirds shown as 33.3 would make 99.9.
    byCategory.addRow({text(totalLabel), money(total.revenue()), money(total.tax),
                       money(total.revenue() - total.tax), percent(total.revenue() != 0 ? 100 : 0)},
                      true);

    ReportTable spendingTable(QStringLiteral("Dépenses par catégorie"),
                              {{QStringLiteral("Catégorie"), Kind::Text},
                               {QStringLiteral("Montant"), Kind::Money},
                               {QStringLiteral("Part"), Kind::Percent}});
    // The map gives the categories in name order, and the stable sort keeps that order between
    // equal amounts, so the rows come out the same each time.
    std::vector<std::pair<QString, double>> sorted(expenses.begin(), expenses.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[category, amount] : sorted)
        spendingTable.addRow({text(category), money(amount), percent(share(amount, total.expense))});
    spendingTable.addRow({text(totalLabel), money(total.expense), percent(total.expense != 0 ? 100 : 0)},
                         true);

    report.tables = {byPart, byCategory, spendingTable};
    // The second value of each figure is a zero that computeReport replaces with the earlier
    // period's. It pairs them by position, so the list must have the same figures in the same
    // order whatever the records hold.
    report.figures = {{QStringLiteral("Recettes"), money(total.revenue()), money(0)},
                      {QStringLiteral("Dépenses"), money(total.expense), money(0)},
                      {QStringLiteral("Résultat net"), money(total.revenue() - total.expense), money(0)},
                      {QStringLiteral("TVA incluse dans les recettes"), money(total.tax), money(0)}};
    report.chart = {
        QStringLiteral("Recettes et dépenses"), Kind::Money, buckets.chartLabels(), {receipts, spending}};
    return report;
}

// --- Hébergement ---

namespace {

// Nights and revenue count the nights slept within the days added up; arrivals, cancellations and
// stayNights go by the day of arrival.
struct LodgingSums {
    double nights = 0;
    double revenue = 0;
    double arrivals = 0;
    double cancellations = 0;
    // Full length of each stay, even the nights after the period, so that the average stay is not
    // shortened by where the period ends.
    double stayNights = 0; // the nights of the stays arriving
};

} // namespace

// Shares each booking's price evenly over its nights, then counts the nights that fall in the
// period, by part, by room type and in total. Cancelled bookings count only as cancellations.
// Occupancy compares the nights sold with the rooms now on record times the days, so a past period
// is measured against the present list of rooms.
Report lodgingReport(const Records &records, const ReportPeriod &period) {
    Report report;
    report.kind = ReportKind::Lodging;
    report.period = period;
    const Buckets buckets(period);

    const RecordList &roomList = records.list(CollectionId::Rooms);
    QHash<QString, QString> typeOfRoom;
    QStringList types;
    std::map<QString, int> roomsOfType;
    for (const QJsonValue &value : roomList) {
        const Room room = Room::fromJson(value.toObject());
        // Spaces around a type are dropped, so "Suite " and "Suite" are one; a room without a type
        // goes under "Autre".
        const QString type = room.type.trimmed().isEmpty() ? QStringLiteral("Autre") : room.type.trimmed();
        typeOfRoom.insert(room.id, type);
        // Keeps the types in the order the rooms first show them, which is the order of the
        // table's rows.
        if (!types.contains(type))
            types << type;
        ++roomsOfType[type];
    }
    const QString unknownType = QStringLiteral("Chambre supprimée");
    const double rooms = static_cast<double>(roomList.size());

    std::vector<LodgingSums> parts(static_cast<std::size_t>(buckets.size()));
    QHash<QString, LodgingSums> byType;
    LodgingSums total;
    // Day numbers make the nights plain subtractions: from arrival to departure is endDay -
    // startDay.
    const qint64 first = period.first.toJulianDay();
    const qint64 last = period.last.toJulianDay();
    // The bookings' days are kept beside them: those wholly before or after the period are not read.
    const std::shared_ptr<const BookingSpans> spans = bookingSpans(records);
    const QString firstText = dayText(period.first);
    const QString lastText = dayText(period.last);
    const RecordList &bookings = records.list(CollectionId::Bookings);
    for (qsizetype i = 0; i < bookings.size(); ++i) {
        // A booking beyond the end of the kept days is not skipped but read whole.
        if (i < static_cast<qsizetype>(spans->spans.size())) {
            const BookingSpans::Span &span = spans->spans[static_cast<std::size_t>(i)];
            // The first ten characters are compared as text, which works as date order for
            // year-first dates. Shorter texts are not judged here: the record is read and its own
            // dates decide. Leaving on the first day of the period is no night in it, hence "<="
            // on that side.
            if (span.start.size() >= 10 && span.end.size() >= 10 &&
                (QStringView(span.start).left(10) > lastText || QStringView(span.end).left(10) <= firstText))
                continue;
        }
        const QJsonObject record = bookings.at(i).toObject();
        const QDate start =
            QDate::fromString(textField(record, QLatin1StringView("startDate")).left(10), Qt::ISODate);
        const QDate end =
            QDate::fromString(textField(record, QLatin1StringView("endDate")).left(10), Qt::ISODate);
        // Dates that cannot be read, or a departure not after the arrival, make no night. Past
        // this test a stay has at least one night, which the division by `nights` below relies on.
        if (!start.isValid() || !end.isValid() || end <= start)
            continue;
        const qint64 startDay = start.toJulianDay();
        const qint64 endDay = end.toJulianDay(); // the day of departure: no night
        if (endDay <= first && startDay < first)
            continue;
        if (startDay > last)
            continue;
        const QString roomId = textField(record, QLatin1StringView("roomId"));
        const QString type = typeOfRoom.value(roomId, unknownType);
        // Created at first sight, even for a booking that turns out cancelled, so the row for
        // deleted rooms appears as soon as such a booking touches the period.
        LodgingSums &ofType = byType[type];
        const bool arrives = startDay >= first && startDay <= last;
        if (textField(record, QLatin1StringView("status")) == bookingStatus::cancelled) {
            // A cancellation belongs to the period in which the stay was to start; one that was to
            // start earlier is left to that earlier period. Neither adds nights, revenue or an
            // arrival.
            if (arrives) {
                ++total.cancellations;
                ++ofType.cancellations;
            }
            continue;
        }
        const double nights = static_cast<double>(endDay - startDay);
        const double price = toAmount(record.value(QLatin1StringView("totalPrice")));
        // 300 for 3 nights is 100 a night. A price that is not a finite number counts as 0, while
        // the nights are still counted as sold.
        const double perNight = std::isfinite(price) ? price / nights : 0.0;
        // A stay that began before the period gives it nights and revenue but no arrival.
        if (arrives) {
            ++total.arrivals;
            ++ofType.arrivals;
            total.stayNights += nights;
            ofType.stayNights += nights;
            ++parts[static_cast<std::size_t>(buckets.indexOf(start))].arrivals;
        }
        // Cuts the nights to the period; the last night is the one before departure. For February,
        // a stay from 30/01 to 03/02 keeps the nights of the 1st and the 2nd.
        const qint64 from = std::max(startDay, first);
        const qint64 to = std::min(endDay - 1, last);
        for (qint64 day = from; day <= to;) {
            // The nights in one part at once.
            const int part = buckets.indexOf(QDate::fromJulianDay(day));
            // First day that no longer belongs to this part: the next part's start, or the day
            // after the period for the last one.
            const qint64 partEnd = part + 1 < buckets.size()
                                       ? buckets.starts[static_cast<std::size_t>(part + 1)].toJulianDay()
                                       : last + 1;
            // By day this is 1 at each turn. By month, a stay from 30/01 to 03/02 counts 2 nights
            // in January, then 2 in February. It is at least 1, so the loop moves on.
            const double count = static_cast<double>(std::min(to + 1, partEnd) - day);
            LodgingSums &sums = parts[static_cast<std::size_t>(part)];
            sums.nights += count;
            sums.revenue += count * perNight;
            day += static_cast<qint64>(count);
        }
        // `to` is itself a night, hence the + 1. The totals take the stay's nights in one go; they
        // match what the loop spread over the parts.
        const double inPeriod = static_cast<double>(to - from + 1);
        total.nights += inPeriod;
        total.revenue += inPeriod * perNight;
        ofType.nights += inPeriod;
        ofType.revenue += inPeriod * perNight;
    }

    const double days = static_cast<double>(period.days());
    const auto occupancy = [](double nights, double available) { return share(nights, available); };
    ReportTable byPart(buckets.byDay ? QStringLiteral("Par jour") : QStringLiteral("Par mois"),
                       {buckets.column(),
                        {QStringLiteral("Taux d’occupation"), Kind::Percent},
                        {QStringLiteral("Nuitées vendues"), Kind::Quantity},
                        {QStringLiteral("Chiffre d’affaires"), Kind::Money},
                        {QStringLiteral("Arrivées"), Kind::Quantity}});
    ReportChart::Series rate{QStringLiteral("Taux d’occupation"), {}};
    for (int i = 0; i < buckets.size(); ++i) {
        const LodgingSums &sums = parts[static_cast<std::size_t>(i)];
        // Room-nights on offer in this part: 10 rooms over 31 days make 310, so 155 nights sold
        // give 50 %.
        const double available = rooms * static_cast<double>(buckets.daysIn(i));
        byPart.addRow({buckets.cell(i), percent(occupancy(sums.nights, available)), quantity(sums.nights),
                       money(sums.revenue), quantity(sums.arrivals)});
        // The same rounding as percent(), so the chart shows the numbers of the table.
        rate.values.append(std::round(occupancy(sums.nights, available) * 10.0) / 10.0);
    }
    byPart.addRow({text(totalLabel), percent(occupancy(total.nights, rooms * days)), quantity(total.nights),
                   money(total.revenue), quantity(total.arrivals)},
                  true);

    ReportTable byRoomType(QStringLiteral("Par type de chambre"),
                           {{QStringLiteral("Type"), Kind::Text},
                            {QStringLiteral("Chambres"), Kind::Quantity},
                            {QStringLiteral("Taux d’occupation"), Kind::Percent},
                            {QStringLiteral("Nuitées vendues"), Kind::Quantity},
                            {QStringLiteral("Prix moyen par nuitée"), Kind::Money},
                            {QStringLiteral("Revenu par chambre disponible"), Kind::Money},
                            {QStringLiteral("Arrivées"), Kind::Quantity},
                            {QStringLiteral("Annulations"), Kind::Quantity},
                            {QStringLiteral("Durée moyenne de séjour"), Kind::Quantity}});
    // Must come before the rows are written: the bookings of rooms no longer on record then have a
    // line of their own, and the rows add up to the total.
    if (byType.contains(unknownType))
        types << unknownType;
    // Serves for each type and for the total. With 2 rooms over 31 days, 62 room-nights are on
    // offer; 20 sold for 2000 give 32.3 % occupancy, 100 a night and about 32.26 per available
    // room. Without nights, rooms or arrivals the averages are 0.
    const auto typeRow = [&](const QString &label, const LodgingSums &sums, double typeRooms, bool isTotal) {
        const double available = typeRooms * days;
        byRoomType.addRow(
            {text(label), quantity(typeRooms), percent(occupancy(sums.nights, available)),
             quantity(sums.nights), money(sums.nights > 0 ? sums.revenue / sums.nights : 0),
             money(available > 0 ? sums.revenue / available : 0), quantity(sums.arrivals),
             quantity(sums.cancellations),
             quantity(sums.arrivals > 0 ? std::round(sums.stayNights / sums.arrivals * 10) / 10 : 0)},
            isTotal);
    };
    // Deleted rooms are not in roomsOfType and count as 0 rooms, so their occupancy and revenue
    // per available room show 0 while their nights and average price remain.
    for (const QString &type : types)
        typeRow(type, byType.value(type), roomsOfType.count(type) ? roomsOfType.at(type) : 0, false);
    typeRow(totalLabel, total, rooms, true);

    report.tables = {byPart, byRoomType};
    const ReportTable &totals = byRoomType;
    // The key figures are read back from the total row by column number, 2 to 8. The total must
    // therefore stay the last row, and a column added or moved above changes these numbers.
    const QList<ReportCell> &sum = totals.rows().last();
    report.figures = {{QStringLiteral("Taux d’occupation"), sum.at(2), {}},
                      {QStringLiteral("Nuitées vendues"), sum.at(3), {}},
                      {QStringLiteral("Prix moyen par nuitée"), sum.at(4), {}},
                      {QStringLiteral("Revenu par chambre disponible"), sum.at(5), {}},
                      {QStringLiteral("Arrivées"), sum.at(6), {}},
                      {QStringLiteral("Annulations"), sum.at(7), {}},
                      {QStringLiteral("Durée moyenne de séjour"), sum.at(8), {}}};
    // The empty cells given above are of the Text kind; taking the current value's kind makes them
    // a 0 of the right sort until computeReport fills them in.
    for (ReportFigure &figure : report.figures)
        figure.previous.kind = figure.current.kind;
    report.chart = {QStringLiteral("Taux d’occupation"), Kind::Percent, buckets.chartLabels(), {rate}};
    return report;
}

// --- Restauration ---

namespace {

// Used for one article, for a category and for the grand total; the latter two leave the name
// empty.
struct Sales {
    QString name;
    QString category;
    double quantity = 0;
    double beforeTax = 0;
    double withTax = 0;
};
struct OrderCount {
    double orders = 0;
    double withTax = 0;
};

// What the orders are read against: the same for every worker, only read.
struct OrderContext {
    // Points to a local of restaurantReport, which joins its workers before it returns.
    const InstantBuckets *instants = nullptr;
    QHash<QString, QString> menuCategory;
    QHash<QString, QString> stockCategory;
    QHash<QString, QString> roomNumbers;
    double settingsRate = 0;
};

// The sums over some of the orders; those of several workers are added up.
struct OrderSums {
    // Keyed by the line's source and its article id, or its name when it has no id; see
    // readOrders.
    QHash<QString, Sales> byItem;
    QHash<QString, QJsonObject> unnamed; // lines without a name, to be named afterwards
    std::map<QString, OrderCount> byPlace;
    std::map<int, OrderCount> byHour;
    // One amount per part of the period. It must have its full size before readOrders runs, which
    // writes by index and does not grow it.
    std::vector<double> parts;
    OrderCount all;
    double beforeTax = 0;

    void add(OrderSums &&other) {
        for (auto it = other.byItem.cbegin(); it != other.byItem.cend(); ++it) {
            Sales &sales = byItem[it.key()];
            // An empty category means the entry was just created here, since readOrders gives each
            // article one. When both sides know the article, the name already present stays and
            // only the sums are added.
            if (sales.category.isEmpty()) {
                sales.name = it->name;
                sales.category = it->category;
            }
            sales.quantity += it->quantity;
            sales.beforeTax += it->beforeTax;
            sales.withTax += it->withTax;
        }
        unnamed.insert(other.unnamed);
        for (const auto &[place, count] : other.byPlace) {
            byPlace[place].orders += count.orders;
            byPlace[place].withTax += count.withTax;
        }
        for (const auto &[hour, count] : other.byHour) {
            byHour[hour].orders += count.orders;
            byHour[hour].withTax += count.withTax;
        }
        // restaurantReport gives the workers' lists the same size; the double bound merely keeps
        // the loop within both.
        for (std::size_t i = 0; i < parts.size() && i < other.parts.size(); ++i)
            parts[i] += other.parts[i];
        all.orders += other.all.orders;
        all.withTax += other.all.withTax;
        beforeTax += other.beforeTax;
    }
};

// The local hour of a moment; moments of one hour in UTC share it, so that orders in time order
// seldom convert their moment.
class LocalHours {
public:
    int hourOf(qint64 ms) {
        // Rounds down on both sides of the epoch. A plain division rounds toward zero and would
        // put -1 ms in hour 0; here (-1 - 3599999) / 3600000 gives -1.
        const qint64 key = ms >= 0 ? ms / 3'600'000 : (ms - 3'599'999) / 3'600'000;
        if (key != m_key) {
            m_key = key;
            m_hour = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().time().hour();
        }
        return m_hour;
    }

private:
    // No moment divided into hours reaches this value, so the first call converts.
    qint64 m_key = std::numeric_limits<qint64>::min();
    int m_hour = 0;
};

// Reads the orders at `positions` (a list of its own: a list is read by one thread at a time) and
// adds them up as cashInFigures and orderPlace count them.
void readOrders(const RecordList &orders, const OrderDigest &digest, const std::vector<qsizetype> &positions,
                std::size_t from, std::size_t to, const OrderContext &context, OrderSums &sums) {
    // One per call, so each worker has its own remembered hour and none is shared between threads.
    LocalHours hours;
    for (std::size_t p = from; p < to; ++p) {
        const qsizetype position = positions[p];
        // A position serves for the digest and for the list alike.
        const OrderDigest::Entry &entry = digest.entries[static_cast<std::size_t>(position)];
        const QJsonObject order = orders.at(position).toObject();
        CashInFigures figures;
        // The subtotal comes from the digest, not from adding the lines read below.
        figures.subtotal = entry.total;
        const QJsonValue kept = order.value(QLatin1StringView("taxRate"));
        // Only a paid order is counted at the rate stored on it; one added to a room's bill, or a
        // paid one without a numeric rate, takes the settings' rate.
        figures.rate = entry.state == OrderDigest::State::Paid && kept.isDouble() ? kept.toDouble()
                                                                                  : context.settingsRate;
        // An order's subtotal is without tax, unlike a ledger amount, so the tax is added on top:
        // 1000 at 20 % gives 200 and a total of 1200.
        figures.tax = roundMoney(figures.subtotal * figures.rate / 100.0);
        figures.total = roundMoney(figures.subtotal + figures.tax);
        // Applied to the lines without rounding, whereas an order's total is rounded. The
        // articles' sum can thus differ a little from the orders' sum.
        const double factor = 1.0 + figures.rate / 100.0;
        for (const QJsonValue &value : order.value(QLatin1StringView("items")).toArray()) {
            const QJsonObject lineRecord = value.toObject();
            const OrderLine line = OrderLine::fromJson(lineRecord);
            // The source in front keeps a menu item and a stock product with the same id apart.
            // Lines without an id are grouped by name.
            const QString key =
                line.source + QLatin1Char(':') + (line.itemId.isEmpty() ? line.name : line.itemId);
            Sales &sales = sums.byItem[key];
            // The first line met for an article settles its name and category; later ones only add
            // quantities and amounts.
            if (sales.category.isEmpty()) {
                // Set aside, because resolving a name reads the records, which the workers must
                // not share. restaurantReport does it once they have finished.
                if (line.name.isEmpty())
                    sums.unnamed.insert(key, lineRecord);
                sales.name = line.name;
                const QString category = line.isStock() ? context.stockCategory.value(line.itemId)
                                                        : context.menuCategory.value(line.itemId);
                // An article whose category is blank or unknown gets a general one. The category
                // must not stay empty: the test above, and OrderSums::add, take an empty one for
                // an article not yet filled in.
                sales.category = !category.isEmpty() ? category
                                 : line.isStock()    ? QStringLiteral("Produit stock")
                                                     : QStringLiteral("Menu");
            }
            const double amount = line.total();
            sales.quantity += line.quantity;
            sales.beforeTax += amount;
            sales.withTax += amount * factor;
        }
        const QString roomId = textField(order, QLatin1StringView("roomId"));
        QString place;
        // The room wins when an order has both a room and a table. A room no longer on record, or
        // one without a number, is grouped under "Chambre ?".
        if (!roomId.isEmpty()) {
            const QString number = context.roomNumbers.value(roomId);
            place = QStringLiteral("Chambre ") + (number.isEmpty() ? QStringLiteral("?") : number);
        } else {
            const QString table = textField(order, QLatin1StringView("tableNumber"));
            place = QStringLiteral("Table ") + (table.isEmpty() ? QStringLiteral("?") : table);
        }
        OrderCount &ofPlace = sums.byPlace[place];
        ++ofPlace.orders;
        ofPlace.withTax += figures.total;
        OrderCount &hour = sums.byHour[hours.hourOf(entry.createdMs)];
        ++hour.orders;
        hour.withTax += figures.total;
        ++sums.all.orders;
        sums.all.withTax += figures.total;
        sums.beforeTax += figures.subtotal;
        // indexOf cannot answer -1 here, because restaurantReport keeps only the positions of
        // orders created within these same bounds. Another caller must do the same, as the index
        // is used unchecked.
        sums.parts[static_cast<std::size_t>(context.instants->indexOf(entry.createdMs))] += figures.total;
    }
}

} // namespace

// Picks the orders of the period on the digest, has them read and added up by readOrders, on
// several threads when they are many, then merges the sums and writes the tables. Everything the
// workers need from other lists is gathered into the context beforehand, since they may not read
// the records themselves.
Report restaurantReport(const Records &records, const ReportPeriod &period) {
    Report report;
    report.kind = ReportKind::Restaurant;
    report.period = period;
    const Buckets buckets(period);
    const InstantBuckets instants(buckets);

    OrderContext context;
    context.instants = &instants;
    context.settingsRate = settingsTaxRate(records.settings());
    for (const QJsonValue &value : records.list(CollectionId::Menu)) {
        const QJsonObject item = value.toObject();
        context.menuCategory.insert(textField(item, QLatin1StringView("id")),
                                    textField(item, QLatin1StringView("category")));
    }
    for (const QJsonValue &value : records.list(CollectionId::Inventory)) {
        const QJsonObject item = value.toObject();
        context.stockCategory.insert(textField(item, QLatin1StringView("id")),
                                     textField(item, QLatin1StringView("category")));
    }
    for (const QJsonValue &value : records.list(CollectionId::Rooms)) {
        const QJsonObject room = value.toObject();
        const QString id = textField(room, QLatin1StringView("id"));
        // The first room with an id is kept, whereas the two lists above let a later record with
        // the same id replace an earlier one.
        if (!context.roomNumbers.contains(id))
            context.roomNumbers.insert(id, textField(room, QLatin1StringView("number")));
    }

    // The orders of the history created in the period, found on the digest without reading them.
    const std::shared_ptr<const OrderDigest> digest = orderDigest(records);
    std::vector<qsizetype> positions;
    for (std::size_t i = 0; i < digest->entries.size(); ++i) {
        const OrderDigest::Entry &entry = digest->entries[i];
        // Orders in any other state are not sales of the period. They are placed by their moment
        // of creation, not by that of payment.
        if ((entry.state == OrderDigest::State::Paid || entry.state == OrderDigest::State::AddedToBill) &&
            instants.indexOf(entry.createdMs) >= 0)
            positions.push_back(static_cast<qsizetype>(i));
    }
    // Reading an order costs most: years of them are read by several workers, each over its own
    // copy of the list.
    const std::size_t workers =
        positions.size() < 4000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    // Below 4000 orders the calling thread works alone; beyond, two to four workers share them if
    // the machine has the cores. The lower bound of 1 matters because hardware_concurrency() may
    // answer 0. Each worker writes to its own sums, so no lock is needed.
    std::vector<OrderSums> partial(workers);
    std::vector<RecordList> lists(workers, records.list(CollectionId::Orders));
    // Must be done before the first worker starts, as they write into these lists by index.
    for (OrderSums &sums : partial)
        sums.parts.assign(static_cast<std::size_t>(buckets.size()), 0.0);
    const auto chunk = [&](std::size_t w) {
        // The end of one share is the start of the next, so no order is missed or read twice: 4001
        // orders among 4 workers split at 1000, 2000 and 3000.
        const std::size_t from = positions.size() * w / workers;
        const std::size_t to = positions.size() * (w + 1) / workers;
        readOrders(lists[w], *digest, positions, from, to, context, partial[w]);
    };
    std::vector<std::thread> threads;
    // Starts at 1, because the calling thread takes share 0 itself just after.
    for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back(chunk, w);
    chunk(0);
    // Waits for all before any partial sum is read. A thread still joinable when destroyed would
    // end the program, and the workers use locals of this function.
    for (std::thread &thread : threads)
        thread.join();
    // Merged in the order of the shares, so an article's name and category come from the first
    // share that holds it.
    OrderSums sums = std::move(partial[0]);
    for (std::size_t w = 1; w < workers; ++w)
        sums.add(std::move(partial[w]));
    // Back on one thread, with the records free to be read. The article's entry already exists
    // under the same key, so only its name changes.
    for (auto it = sums.unnamed.cbegin(); it != sums.unnamed.cend(); ++it)
        sums.byItem[it.key()].name = resolveOrderLineName(records, it.value());

    const QHash<QString, Sales> &byItem = sums.byItem;
    // A sorted map, so the categories appear in name order in their table.
    std::map<QString, Sales> byCategory;
    for (auto it = byItem.cbegin(); it != byItem.cend(); ++it) {
        Sales &ofCategory = byCategory[it->category];
        ofCategory.quantity += it->quantity;
        ofCategory.beforeTax += it->beforeTax;
        ofCategory.withTax += it->withTax;
    }
    const std::map<QString, OrderCount> &byPlace = sums.byPlace;
    const std::map<int, OrderCount> &byHour = sums.byHour;
    const std::vector<double> &parts = sums.parts;
    const OrderCount &all = sums.all;
    const double allBeforeTax = sums.beforeTax;

    std::vector<Sales> items;
    items.reserve(static_cast<std::size_t>(byItem.size()));
    for (auto it = byItem.cbegin(); it != byItem.cend(); ++it)
        items.push_back(it.value());
    // The hash has no fixed order, so equal amounts are settled by name.
    std::sort(items.begin(), items.end(), [](const Sales &a, const Sales &b) {
        return a.withTax != b.withTax ? a.withTax > b.withTax : a.name < b.name;
    });
    ReportTable itemTable(QStringLiteral("Ventes par article"),
                          {{QStringLiteral("Article"), Kind::Text},
                           {QStringLiteral("Catégorie"), Kind::Text},
                           {QStringLiteral("Quantité"), Kind::Quantity},
                           {QStringLiteral("Montant HT"), Kind::Money},
                           {QStringLiteral("Montant TTC"), Kind::Money}});
    // Added from the articles' unrounded sums. The table by category takes the same total, since
    // it regroups the same articles.
    Sales itemTotal;
    for (const Sales &sales : items) {
        itemTable.addRow({text(sales.name), text(sales.category), quantity(sales.quantity),
                          money(sales.beforeTax), money(sales.withTax)});
        itemTotal.quantity += sales.quantity;
        itemTotal.beforeTax += sales.beforeTax;
        itemTotal.withTax += sales.withTax;
    }
    itemTable.addRow({text(totalLabel), text(QString()), quantity(itemTotal.quantity),
                      money(itemTotal.beforeTax), money(itemTotal.withTax)},
                     true);

    ReportTable categoryTable(QStringLiteral("Ventes par catégorie"),
                              {{QStringLiteral("Catégorie"), Kind::Text},
                               {QStringLiteral("Quantité"), Kind::Quantity},
                               {QStringLiteral("Montant HT"), Kind::Money},
                               {QStringLiteral("Montant TTC"), Kind::Money}});
    for (const auto &[category, sales] : byCategory)
        categoryTable.addRow(
            {text(category), quantity(sales.quantity), money(sales.beforeTax), money(sales.withTax)});
    categoryTable.addRow({text(totalLabel), quantity(itemTotal.quantity), money(itemTotal.beforeTax),
                          money(itemTotal.withTax)},
                         true);

    // Sorted again by quantity, on a copy, as the article table's order by amount is a different
    // ranking. Articles equal in quantity and name stay in their order by amount.
    std::vector<Sales> best = items;
    std::stable_sort(best.begin(), best.end(), [](const Sales &a, const Sales &b) {
        return a.quantity != b.quantity ? a.quantity > b.quantity : a.name < b.name;
    });
    // Keeps at most ten; with fewer articles the size does not change.
    best.resize(std::min<std::size_t>(best.size(), 10));
    ReportTable bestTable(QStringLiteral("Meilleures ventes"),
                          {{QStringLiteral("Rang"), Kind::Quantity},
                           {QStringLiteral("Article"), Kind::Text},
                           {QStringLiteral("Quantité"), Kind::Quantity},
                           {QStringLiteral("Montant TTC"), Kind::Money}});
    for (std::size_t i = 0; i < best.size(); ++i)
        bestTable.addRow({quantity(static_cast<double>(i + 1)), text(best[i].name),
                          quantity(best[i].quantity), money(best[i].withTax)});

    // The average order is 0 when there is none, instead of a division by zero.
    const auto average = [](const OrderCount &count) {
        return count.orders > 0 ? count.withTax / count.orders : 0.0;
    };
    ReportTable placeTable(QStringLiteral("Commandes par table"),
                           {{QStringLiteral("Table"), Kind::Text},
                            {QStringLiteral("Commandes"), Kind::Quantity},
                            {QStringLiteral("Montant TTC"), Kind::Money},
                            {QStringLiteral("Ticket moyen"), Kind::Money}});
    std::vector<std::pair<QString, OrderCount>> places(byPlace.begin(), byPlace.end());
    std::stable_sort(places.begin(), places.end(), [](const auto &a, const auto &b) {
        // "Table 2" before "Table 10".
        const bool aTable = a.first.startsWith(QLatin1StringView("Table"));
        const bool bTable = b.first.startsWith(QLatin1StringView("Table"));
        // Tables come before rooms.
        if (aTable != bTable)
            return aTable;
        // The shorter name first puts plain numbers in order without reading them; names of equal
        // length then compare as text, so "Table 2" precedes "Table 3".
        if (a.first.size() != b.first.size())
            return a.first.size() < b.first.size();
        return a.first < b.first;
    });
    for (const auto &[place, count] : places)
        placeTable.addRow({text(place), quantity(count.orders), money(count.withTax), money(average(count))});
    placeTable.addRow({text(totalLabel), quantity(all.orders), money(all.withTax), money(average(all))},
                      true);

    ReportTable hourTable(QStringLiteral("Commandes par heure"),
                          {{QStringLiteral("Heure"), Kind::Text},
                           {QStringLiteral("Commandes"), Kind::Quantity},
                           {QStringLiteral("Montant TTC"), Kind::Money}});
    // The key 9 gives "09 h – 10 h" and 23 gives "23 h – 24 h". An hour without orders is not in
    // the map and has no row.
    for (const auto &[hour, count] : byHour)
        hourTable.addRow({text(QStringLiteral("%1 h – %2 h")
                                   .arg(hour, 2, 10, QLatin1Char('0'))
                                   .arg(hour + 1, 2, 10, QLatin1Char('0'))),
                          quantity(count.orders), money(count.withTax)});
    hourTable.addRow({text(totalLabel), quantity(all.orders), money(all.withTax)}, true);

    ReportChart::Series salesSeries{QStringLiteral("Ventes TTC"), {}};
    for (const double amount : parts)
        salesSeries.values.append(roundMoney(amount));

    report.tables = {itemTable, categoryTable, bestTable, placeTable, hourTable};
    // These come from the orders' own totals, while the article tables add up the lines, so the
    // two can differ by the rounding. The number of figures is fixed, as computeReport pairs them
    // by position.
    report.figures = {{QStringLiteral("Commandes"), quantity(all.orders), quantity(0)},
                      {QStringLiteral("Ventes HT"), money(allBeforeTax), money(0)},
                      {QStringLiteral("Ventes TTC"), money(all.withTax), money(0)},
                      {QStringLiteral("Ticket moyen"), money(average(all)), money(0)}};
    report.chart = {QStringLiteral("Ventes TTC"), Kind::Money, buckets.chartLabels(), {salesSeries}};
    return report;
}

// --- Stock ---

namespace {

// What is learned of one product while the movements are walked. The two flags tell a stock of 0
// that was read from one not yet known, and the two positions let a missing stock be worked out
// afterwards.
struct ProductFigures {
    double start = 0;
    double end = 0;
    double purchased = 0;
    double purchaseCost = 0;
    double exits = 0;
    double adjustments = 0;
    bool hasStart = false;
    bool hasEnd = false;
    qsizetype firstInPeriod = -1; // the oldest movement in the period
    qsizetype firstAfter = -1;    // the oldest movement after it
};

} // namespace

// Works out each product's stock at both ends of the period from the movements, which carry the
// stock before and after them. One walk from the newest to the oldest gathers the figures by
// product; a second loop over the products fills in what the walk could not tell, values the
// closing stock and picks out the low ones.
Report stockReport(const Records &records, const ReportPeriod &period) {
    Report report;
    report.kind = ReportKind::Stock;
    report.period = period;
    const Buckets buckets(period);

    const std::shared_ptr<const MovementList> list = movementList(records);
    const RecordList &inventory = records.list(CollectionId::Inventory);
    std::vector<InventoryItem> products;
    std::vector<int> slotOfProduct; // the movement list's slot of each product
    for (const QJsonValue &value : inventory) {
        products.push_back(InventoryItem::fromJson(value.toObject()));
        // A negative slot means the movement list does not know the product, which then has no
        // figures to look up below.
        slotOfProduct.push_back(list->productSlot(products.back().id));
    }
    std::vector<ProductFigures> figures(static_cast<std::size_t>(list->productKeys().size()));
    std::vector<double> parts(static_cast<std::size_t>(buckets.size()));
    const qint64 startKey = dayKey(period.first);
    // The day after the period, so that a movement at any time of the last day is still below it.
    const qint64 endKey = dayKey(period.last.addDays(1));
    const RecordList &movements = list->movements();
    // Decodes a whole record, which is why the walk calls it only for the movements it counts.
    const auto movementAt = [&movements](qsizetype position) {
        return StockMovement::fromJson(movements.at(position).toObject());
    };

    // Newest first: the movements after the period are only noted, those in it counted, and before
    // it only the newest one of each product is read.
    for (const MovementList::Row &row : list->rows()) {
        // A movement tied to no product slot, or without a moment, cannot be placed and is left
        // out.
        if (row.product < 0 || row.when == 0)
            continue;
        ProductFigures &product = figures[static_cast<std::size_t>(row.product)];
        if (row.when >= endKey) {
            // Overwritten at each turn. As the walk goes back in time, the last one kept is the
            // oldest after the period, and the stock before it is the closing stock.
            product.firstAfter = row.position;
            continue;
        }
        if (row.when < startKey) {
            if (product.hasStart)
                continue;
            const StockMovement movement = movementAt(row.position);
            // The first movement met before the period is the newest there, so the stock it left
            // is the opening stock.
            product.start = movement.newStock;
            product.hasStart = true;
            // Still unknown at this point means that no movement fell in the period, so the
            // closing stock equals the opening one.
            if (!product.hasEnd) {
                product.end = movement.newStock;
                product.hasEnd = true;
            }
            continue;
        }
        const StockMovement movement = movementAt(row.position);
        // Only the first one met, the newest of the period, sets the closing stock.
        if (!product.hasEnd) {
            product.end = movement.newStock;
            product.hasEnd = true;
        }
        product.firstInPeriod = row.position;
        // Signed: from 10 to 7 is -3. Exits subtract it so as to show a positive 3, while
        // adjustments keep the sign.
        const double change = movement.newStock - movement.previousStock;
        if (movement.type == movementType::in) {
            // The cost recorded for the whole purchase comes first; without it, 4 units at a cost
            // price of 500 count 2000.
            const double cost = movement.totalPurchaseCost.value_or(movement.costPriceAtTime * change);
            product.purchased += change;
            product.purchaseCost += cost;
            // The day is the movement's UTC day, the same one that the period's bounds were
            // compared with.
            const int part = buckets.indexOf(dayOfKey(row.when));
            if (part >= 0)
                parts[static_cast<std::size_t>(part)] += cost;
        } else if (movement.type == movementType::out) {
            product.exits -= change;
        } else {
            product.adjustments += change;
        }
    }

    ReportTable productTable(QStringLiteral("Stock par produit"),
                             {{QStringLiteral("Produit"), Kind::Text},
                              {QStringLiteral("Unité"), Kind::Text},
                              {QStringLiteral("Stock début"), Kind::Quantity},
                              {QStringLiteral("Achats (quantité)"), Kind::Quantity},
                              {QStringLiteral("Achats (coût)"), Kind::Money},
                              {QStringLiteral("Sorties"), Kind::Quantity},
                              {QStringLiteral("Ajustements"), Kind::Quantity},
                              {QStringLiteral("Stock fin"), Kind::Quantity},
                              {QStringLiteral("Valeur fin au coût"), Kind::Money}});
    ReportTable alertTable(QStringLiteral("Produits sous le seuil d’alerte"),
                           {{QStringLiteral("Produit"), Kind::Text},
                            {QStringLiteral("Unité"), Kind::Text},
                            {QStringLiteral("Stock fin"), Kind::Quantity},
                            {QStringLiteral("Seuil d’alerte"), Kind::Quantity}});
    double purchaseCost = 0;
    double value = 0;
    for (std::size_t i = 0; i < products.size(); ++i) {
        const InventoryItem &item = products[i];
        // A product without movements keeps these zeros and takes its stocks from the fallbacks
        // below.
        ProductFigures product;
        if (slotOfProduct[i] >= 0)
            product = figures[static_cast<std::size_t>(slotOfProduct[i])];
        // No movement in the period or before it: the stock was what the oldest later movement
        // started from, or, if there is none, what the product holds today. A single later
        // movement from 5 to 8 gives 5.
        if (!product.hasEnd)
            product.end =
                product.firstAfter >= 0 ? movementAt(product.firstAfter).previousStock : item.quantity;
        // Nothing before the period: the opening stock is what its oldest movement started from,
        // or the closing stock if it has none. This must follow the step above, which settles
        // product.end.
        if (!product.hasStart)
            product.start =
                product.firstInPeriod >= 0 ? movementAt(product.firstInPeriod).previousStock : product.end;
        // Valued at the buying price now on the product, not the one of the time; a product
        // without a price is worth 0.
        const double endValue = product.end * item.buyPrice.value_or(0);
        productTable.addRow({text(item.name), text(item.unitOrDefault()), quantity(product.start),
                             quantity(product.purchased), money(product.purchaseCost),
                             quantity(product.exits), quantity(product.adjustments), quantity(product.end),
                             money(endValue)});
        purchaseCost += product.purchaseCost;
        value += endValue;
        // A stock exactly at the threshold is listed too: 5 left for a threshold of 5.
        if (product.end <= item.minThreshold)
            alertTable.addRow({text(item.name), text(item.unitOrDefault()), quantity(product.end),
                               quantity(item.minThreshold)});
    }
    // Only the amounts are totalled: quantities in different units do not add up, so their cells
    // are left as empty text.
    productTable.addRow({text(totalLabel), text(QString()), text(QString()), text(QString()),
                         money(purchaseCost), text(QString()), text(QString()), text(QString()),
                         money(value)},
                        true);

    ReportChart::Series purchases{QStringLiteral("Achats au coût"), {}};
    for (const double amount : parts)
        purchases.values.append(roundMoney(amount));
    report.tables = {productTable, alertTable};
    // The last figure counts the rows of the alert table, which works because that table has no
    // total row. Adding one would raise the count.
    report.figures = {{QStringLiteral("Valeur du stock au coût en fin de période"), money(value), money(0)},
                      {QStringLiteral("Achats (coût)"), money(purchaseCost), money(0)},
                      {QStringLiteral("Produits sous le seuil d’alerte"),
                       quantity(static_cast<double>(alertTable.rowCount())), quantity(0)}};
    report.chart = {QStringLiteral("Achats au coût"), Kind::Money, buckets.chartLabels(), {purchases}};
    return report;
}

// --- Personnel ---

namespace {

struct PaySums {
    double slips = 0;
    double gross = 0;
    double cnaps = 0;
    double ostie = 0;
    double irsa = 0;
    double net = 0;
    double netPaid = 0;

    // `net` takes each slip, paid or not; `netPaid` only those marked paid, so the gap between
    // them is what is still owed.
    void add(const PayrollRecord &record) {
        ++slips;
        gross += record.grossSalary;
        cnaps += record.cnapsAmount;
        ostie += record.ostieAmount;
        irsa += record.irsaAmount;
        net += record.netPay;
        if (record.isPaid())
            netPaid += record.netPay;
    }
    // The order must match the `amounts` columns of personnelReport; `first` fills the leading
    // column, a month or an employee.
    QList<ReportCell> cells(const ReportCell &first) const {
        return {first,        quantity(slips), money(gross), money(cnaps),
                money(ostie), money(irsa),     money(net),   money(netPaid)};
    }
};

} // namespace

// Adds up the payroll slips of the months the period touches, by month and by employee. A slip
// belongs to a whole month, so nothing is cut to the period's days: from 15/01 to 10/02, the slips
// of January and February count in full. The split is by month even where the other reports split
// by day.
Report personnelReport(const Records &records, const ReportPeriod &period) {
    Report report;
    report.kind = ReportKind::Personnel;
    report.period = period;

    QStringList months;
    // Starts on the first of the month, so that stepping by a month does not skip a short one. The
    // texts have the form of the slips' own period, with which they are compared.
    for (QDate month(period.first.year(), period.first.month(), 1); month <= period.last;
         month = month.addMonths(1))
        months << month.toString(QStringLiteral("yyyy-MM"));
    QHash<QString, QString> names;
    QStringList employeeOrder;
    for (const QJsonValue &value : records.list(CollectionId::Employees)) {
        const Employee employee = Employee::fromJson(value.toObject());
        names.insert(employee.id, employee.fullName());
        // Fixes the order of the rows by employee: that of the staff list.
        employeeOrder << employee.id;
    }

    std::vector<PaySums> byMonth(static_cast<std::size_t>(months.size()));
    QHash<QString, PaySums> byEmployee;
    PaySums total;
    for (const QJsonValue &value : records.list(CollectionId::PayrollRecords)) {
        const QJsonObject stored = value.toObject();
        // Only the slips of the period's months are read whole.
        const qsizetype month = months.indexOf(textField(stored, QLatin1StringView("period")));
        // A slip whose period matches none of the months is passed over before the costlier full
        // read.
        if (month < 0)
            continue;
        const PayrollRecord record = PayrollRecord::fromJson(stored);
        byMonth[static_cast<std::size_t>(month)].add(record);
        byEmployee[record.employeeId].add(record);
        total.add(record);
        // The slips of someone no longer on the list still count in the total, so the id is added
        // at the end and gets a row of its own.
        if (!employeeOrder.contains(record.employeeId))
            employeeOrder << record.employeeId;
    }

    const QList<ReportColumn> amounts = {
        {QStringLiteral("Bulletins"), Kind::Quantity}, {QStringLiteral("Salaire brut"), Kind::Money},
        {QStringLiteral("CNaPS"), Kind::Money},        {QStringLiteral("OSTIE"), Kind::Money},
        {QStringLiteral("IRSA"), Kind::Money},         {QStringLiteral("Net"), Kind::Money},
        {QStringLiteral("Net versé"), Kind::Money}};
    // Both tables have the same amount columns behind a different first one, which lets
    // PaySums::cells serve the two.
    ReportTable monthTable(QStringLiteral("Par mois"),
                           QList<ReportColumn>{{QStringLiteral("Mois"), Kind::Text}} + amounts);
    ReportChart::Series gross{QStringLiteral("Salaire brut"), {}};
    ReportChart::Series net{QStringLiteral("Net"), {}};
    QStringList labels;
    for (qsizetype i = 0; i < months.size(); ++i) {
        // Turns "2026-12" back into a date, 2026-12-01, to write the month's name.
        const QDate month = QDate::fromString(months.at(i) + QStringLiteral("-01"), Qt::ISODate);
        const PaySums &sums = byMonth[static_cast<std::size_t>(i)];
        monthTable.addRow(sums.cells(text(Buckets::monthName(month))));
        labels << QLocale(QLocale::French, QLocale::France).toString(month, QStringLiteral("MMM yy"));
        gross.values.append(roundMoney(sums.gross));
        net.values.append(roundMoney(sums.net));
    }
    monthTable.addRow(total.cells(text(totalLabel)), true);

    ReportTable employeeTable(QStringLiteral("Par employé"),
                              QList<ReportColumn>{{QStringLiteral("Employé"), Kind::Text}} + amounts);
    for (const QString &id : employeeOrder) {
        // Employees without a slip in these months have no row.
        if (!byEmployee.contains(id))
            continue;
        // An id without a record gives an empty name, shown as a deleted employee; so does a
        // record whose name is blank.
        const QString name = names.value(id).trimmed();
        employeeTable.addRow(
            byEmployee.value(id).cells(text(name.isEmpty() ? QStringLiteral("Employé supprimé") : name)));
    }
    employeeTable.addRow(total.cells(text(totalLabel)), true);

    report.tables = {monthTable, employeeTable};
    // The last figure is the net of the paid slips, while the chart draws the net of them all, so
    // the two may differ.
    report.figures = {{QStringLiteral("Salaires bruts"), money(total.gross), money(0)},
                      {QStringLiteral("CNaPS"), money(total.cnaps), money(0)},
                      {QStringLiteral("OSTIE"), money(total.ostie), money(0)},
                      {QStringLiteral("IRSA"), money(total.irsa), money(0)},
                      {QStringLiteral("Net versé"), money(total.netPaid), money(0)}};
    report.chart = {QStringLiteral("Salaires par mois"), Kind::Money, labels, {gross, net}};
    return report;
}

// --- Every report ---

namespace {

// Runs for the period and again for the one before it, with the same kind, so that both lists of
// figures have the same order. A value outside the enum gives an empty report.
Report reportOf(const Records &records, ReportKind kind, const ReportPeriod &period) {
    switch (kind) {
    case ReportKind::RevenueExpenses:
        return revenueExpensesReport(records, period);
    case ReportKind::Lodging:
        return lodgingReport(records, period);
    case ReportKind::Restaurant:
        return restaurantReport(records, period);
    case ReportKind::Stock:
        return stockReport(records, period);
    case ReportKind::Personnel:
        return personnelReport(records, period);
    }
    return {};
}

} // namespace

// Decides what is counted and what it is compared with. A period still running is counted up to
// today and set against as many days at the start of the previous one, so that a half month is not
// measured against a full one.
ReportSpan reportSpan(const ReportPeriod &period, const QDate &today) {
    ReportSpan span{period, period.previous(), {}};
    // On the last day the period counts as whole, and so does one that lies wholly before or after
    // today. An invalid `today` switches the cut off.
    if (!today.isValid() || !period.contains(today) || today == period.last)
        return span;
    span.until = today;
    span.counted.last = today;
    // On 10/12/2026, December counts 10 days, so November is taken from the 1st to the 1st + 9,
    // the 10th.
    const QDate previousLast = span.previous.first.addDays(span.counted.days() - 1);
    // The previous period can be the shorter one: on 30/03/2026, 30 days from 01/02 would reach
    // 02/03, so the range stops at 28/02. between() makes it a range of chosen days, so its label
    // becomes "du … au …" instead of the month's name.
    span.previous = ReportPeriod::between(span.previous.first, std::min(previousLast, span.previous.last));
    return span;
}

// Uses the same words for a running period as the export's heading, but without the range of days
// after the name.
QString spanLabel(const ReportPeriod &period, const QDate &until) {
    if (!until.isValid())
        return period.label();
    return period.label() + QStringLiteral(", période en cours (au ") +
           until.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
}

// Computes the report for the days counted, then the same report for the days it is compared with,
// and copies the latter's figures beside the current ones. Only the figures of the second are
// kept; its tables and chart are dropped.
Report computeReport(const Records &records, ReportKind kind, const ReportPeriod &period,
                     const std::atomic_bool *cancel, const QDate &today) {
    const ReportSpan span = reportSpan(period, today);
    Report report = reportOf(records, kind, span.counted);
    // Named by the period chosen, counted up to today while it runs.
    report.period = period;
    // An invalid date here tells the headings that the period was counted whole.
    report.until = span.until;
    report.previousPeriod = span.previous;
    // Checked once, between the two computations; `cancel` may be null. A cancelled report comes
    // back with its current figures, and the previous ones still at their starting zeros.
    if (cancel && cancel->load())
        return report;
    const Report before = reportOf(records, kind, report.previousPeriod);
    // Paired by position, not by label, which holds because each report lists its figures in a
    // fixed order.
    for (qsizetype i = 0; i < report.figures.size() && i < before.figures.size(); ++i)
        report.figures[i].previous = before.figures.at(i).current;
    return report;
}

} // namespace orvalia::domain
