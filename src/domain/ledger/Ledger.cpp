#include "Ledger.h"

#include "Transaction.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"

#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace orvalia::domain {

namespace {

constexpr qint64 unreadableInstant = std::numeric_limits<qint64>::min();

const QString paidStatus = QStringLiteral("Payé");

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<qint64>(era) * 146097 + dayOfEra - 719468;
}

// Reads `count` digits at `position`; -1 when one of them is not a digit.
int digits(const QString &text, qsizetype position, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(position + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool validDay(int year, int month, int day) {
    static constexpr std::array<int, 12> monthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 0 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

Ledger::Kind kindOf(const QString &type) {
    if (type == transactionType::revenue)
        return Ledger::Kind::Revenue;
    if (type == transactionType::expense)
        return Ledger::Kind::Expense;
    return Ledger::Kind::Other;
}

double readableAmount(const QJsonValue &value) {
    const double amount = value.isDouble() ? value.toDouble() : toAmount(value);
    return std::isfinite(amount) ? amount : 0.0;
}

qint64 instantOf(const QString &date) {
    qint64 instant = 0;
    return ledgerInstant(date, instant) ? instant : unreadableInstant;
}

QString derivedOrderPlace(const QJsonObject &order) {
    const QString table = textField(order, QLatin1StringView("tableNumber"));
    return table.isEmpty() ? QStringLiteral("Chambre") : QStringLiteral("Table ") + table;
}

QString orderDate(const QJsonObject &order) {
    const QString paidAt = textField(order, QLatin1StringView("paidAt"));
    return paidAt.isEmpty() ? textField(order, QLatin1StringView("createdAt")) : paidAt;
}

} // namespace

bool ledgerInstant(const QString &date, qint64 &instant) {
    // The two forms the application writes are read directly: YYYY-MM-DD and
    // YYYY-MM-DDTHH:MM:SS.sssZ. Anything else goes through the general ISO-8601 reader.
    if (date.size() == 10 || (date.size() == 24 && date.at(10) == QLatin1Char('T') &&
                              date.at(19) == QLatin1Char('.') && date.at(23) == QLatin1Char('Z'))) {
        const int year = digits(date, 0, 4);
        const int month = digits(date, 5, 2);
        const int day = digits(date, 8, 2);
        if (date.at(4) == QLatin1Char('-') && date.at(7) == QLatin1Char('-') && validDay(year, month, day)) {
            if (date.size() == 10) {
                // A day alone is that local day, from its start: the ledger, its list, the reports
                // and the statements all place it on the day it names.
                instant = QDate(year, month, day).startOfDay().toMSecsSinceEpoch();
                return true;
            }
            const qint64 msecs = daysFromCivil(year, month, day) * 86'400'000;
            const int hour = digits(date, 11, 2);
            const int minute = digits(date, 14, 2);
            const int second = digits(date, 17, 2);
            const int milli = digits(date, 20, 3);
            if (date.at(13) == QLatin1Char(':') && date.at(16) == QLatin1Char(':') && hour >= 0 &&
                hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && milli >= 0) {
                instant = msecs + ((hour * 60 + minute) * 60 + second) * 1000 + milli;
                return true;
            }
        }
        if (date.size() == 10)
            return false;
    }
    if (date.size() < 10)
        return false;
    const QDateTime moment = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!moment.isValid())
        return false;
    instant = moment.toMSecsSinceEpoch();
    return true;
}

namespace {

bool newerFirst(const Ledger::Entry &a, const Ledger::Entry &b) {
    return a.instant > b.instant;
}

} // namespace

// A record id as two independent 64-bit hashes: ids are compared through this key alone, so
// that no id text needs to be kept (two different ids share a key with a probability of about
// 2^-128 per pair).
struct LedgerIdKey {
    std::size_t first = 0;
    std::size_t second = 0;

    static LedgerIdKey of(const QString &id) {
        return {qHash(id, 0x9e3779b97f4a7c15ULL), qHash(id, 0xc2b2ae3d27d4eb4fULL)};
    }
    bool operator==(const LedgerIdKey &) const = default;
};

// The non-empty `referenceId` values of the stored transactions, in an open-addressing table.
struct LedgerReferences {
    struct Slot {
        LedgerIdKey key;
        bool used = false;
    };
    std::vector<Slot> slots;
    std::size_t count = 0;

    bool refersTo(const LedgerIdKey &key) const {
        if (slots.empty())
            return false;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = key.first & mask; slots[slot].used; slot = (slot + 1) & mask) {
            if (slots[slot].key == key)
                return true;
        }
        return false;
    }

    void place(const LedgerIdKey &key) {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = key.first & mask;
        while (slots[slot].used) {
            if (slots[slot].key == key)
                return;
            slot = (slot + 1) & mask;
        }
        slots[slot] = {key, true};
        ++count;
    }

    // A table holding `previous`'s references (if any) and the added ones.
    static std::shared_ptr<const LedgerReferences> with(const LedgerReferences *previous,
                                                        const std::vector<LedgerIdKey> &added) {
        auto table = std::make_shared<LedgerReferences>();
        const std::size_t wanted = (previous ? previous->count : 0) + added.size();
        if (previous && wanted * 2 <= previous->slots.size()) {
            *table = *previous;
        } else {
            std::size_t capacity = 16;
            while (capacity < wanted * 3)
                capacity *= 2;
            table->slots.assign(capacity, {});
            if (previous) {
                for (const Slot &slot : previous->slots) {
                    if (slot.used)
                        table->place(slot.key);
                }
            }
        }
        for (const LedgerIdKey &key : added)
            table->place(key);
        return table;
    }
};

// What the ledger needs from the stored transactions: their entries newest first, their totals,
// and the records they refer to. Read once, then brought in line with each change.
struct LedgerStoredEntries {
    std::vector<Ledger::Entry> entries;
    LedgerFigures figures;
    std::shared_ptr<const LedgerReferences> references;
    // In collection order: the key of each transaction's id and of the record it refers to (none
    // for a transaction without reference), so that a change is followed without reading the
    // other transactions again.
    std::vector<quint64> ids;
    std::vector<std::optional<LedgerIdKey>> referred;

    static Ledger::Entry entryOf(const RecordFields &record, qint32 index) {
        const QString category = record.value(QLatin1StringView("category")).toString();
        return {instantOf(textField(record, QLatin1StringView("date"))),
                readableAmount(record.value(QLatin1StringView("amount"))),
                index,
                Ledger::Origin::Stored,
                kindOf(record.value(QLatin1StringView("type")).toString()),
                category == transactionCategory::restaurant,
                category == transactionCategory::lodging};
    }
    static std::optional<LedgerIdKey> referenceOf(const RecordFields &record) {
        const QString reference = record.value(QLatin1StringView("referenceId")).toString();
        return reference.isEmpty() ? std::nullopt : std::optional(LedgerIdKey::of(reference));
    }
    static void count(LedgerFigures &figures, const Ledger::Entry &entry) {
        if (entry.kind == Ledger::Kind::Revenue) {
            figures.revenue += entry.amount;
            if (entry.restaurant)
                figures.restaurantRevenue += entry.amount;
            else if (entry.lodging)
                figures.lodgingRevenue += entry.amount;
        } else if (entry.kind == Ledger::Kind::Expense) {
            figures.expense += entry.amount;
        }
    }

    // Reads the transactions from `from` on, adding to the figures; their entries are returned
    // newest first and their references in `added`.
    std::vector<Ledger::Entry> readFrom(const RecordList &transactions, qsizetype from,
                                        std::vector<LedgerIdKey> &added) {
        std::vector<Ledger::Entry> read;
        const qsizetype count = transactions.size();
        read.reserve(static_cast<std::size_t>(count - from));
        for (qsizetype i = from; i < count; ++i) {
            const RecordFields record = transactions.fieldsAt(i);
            const std::optional<LedgerIdKey> reference = referenceOf(record);
            if (reference)
                added.push_back(*reference);
            ids.push_back(transactions.idKey(i));
            referred.push_back(reference);
            read.push_back(entryOf(record, static_cast<qint32>(i)));
            LedgerStoredEntries::count(figures, read.back());
        }
        // Transactions are appended as they happen, so the list is turned round first: among
        // equal dates (manual entries carry only the day) the one recorded last comes first, and
        // the sort usually finds nothing left to do.
        std::reverse(read.begin(), read.end());
        if (!std::is_sorted(read.begin(), read.end(), newerFirst))
            std::stable_sort(read.begin(), read.end(), newerFirst);
        return read;
    }

    static LedgerStoredEntries read(const RecordList &transactions) {
        LedgerStoredEntries stored;
        std::vector<LedgerIdKey> references;
        references.reserve(static_cast<std::size_t>(transactions.size()));
        stored.ids.reserve(static_cast<std::size_t>(transactions.size()));
        stored.referred.reserve(static_cast<std::size_t>(transactions.size()));
        stored.entries = stored.readFrom(transactions, 0, references);
        stored.references = LedgerReferences::with(nullptr, references);
        return stored;
    }

    // When `transactions` is `previousList` with records appended (the usual change: a new
    // transaction), only those are read; otherwise nothing. Records shared with the previous list
    // compare equal at once.
    static std::optional<LedgerStoredEntries> extend(const LedgerStoredEntries &previous,
                                                     const RecordList &previousList,
                                                     const RecordList &transactions) {
        if (transactions.size() < previousList.size())
            return std::nullopt;
        for (qsizetype i = 0; i < previousList.size(); ++i) {
            if (!transactions.sameRecord(i, previousList, i))
                return std::nullopt;
        }
        LedgerStoredEntries stored;
        stored.figures = previous.figures;
        stored.ids = previous.ids;
        stored.referred = previous.referred;
        std::vector<LedgerIdKey> references;
        const std::vector<Ledger::Entry> added =
            stored.readFrom(transactions, previousList.size(), references);
        stored.references = references.empty()
                                ? previous.references
                                : LedgerReferences::with(previous.references.get(), references);
        // Among equal dates the new transactions come first, as a full reading would give.
        stored.entries.resize(previous.entries.size() + added.size());
        std::merge(added.begin(), added.end(), previous.entries.begin(), previous.entries.end(),
                   stored.entries.begin(), newerFirst);
        return stored;
    }

    // Puts an entry where a full reading places it: newest first, and among equal dates the last
    // recorded first.
    void place(const Ledger::Entry &entry) {
        const auto before = [](const Ledger::Entry &a, const Ledger::Entry &b) {
            return a.instant > b.instant || (a.instant == b.instant && a.index > b.index);
        };
        entries.insert(std::lower_bound(entries.begin(), entries.end(), entry, before), entry);
    }

    // The position of the one transaction with this id; none when no key or several match.
    std::optional<qint32> positionOf(const QString &id) const {
        const quint64 key = recordKey(id);
        const auto found = std::find(ids.begin(), ids.end(), key);
        if (found == ids.end() || std::find(found + 1, ids.end(), key) != ids.end())
            return std::nullopt;
        return static_cast<qint32>(found - ids.begin());
    }

    void removeEntryAt(qint32 index) {
        entries.erase(std::find_if(entries.begin(), entries.end(),
                                   [index](const Ledger::Entry &entry) { return entry.index == index; }));
    }

    // Brought in line with the changes made one transaction at a time: those appended (a cash-in,
    // a supply, a manual entry) are read and put in their place; a replaced or removed one takes
    // its entry along, without the others being read. False for a whole new list.
    bool follow(const RecordList &transactions, const QList<Change::Operation> &operations) {
        bool appendedOnly = true;
        for (const Change::Operation &operation : operations) {
            const auto *insert = std::get_if<Change::Insert>(&operation);
            if (std::holds_alternative<Change::ReplaceAll>(operation))
                return false;
            appendedOnly = appendedOnly && insert && !insert->atStart;
        }
        if (appendedOnly) {
            const auto known = static_cast<qsizetype>(entries.size());
            if (transactions.size() != known + operations.size())
                return false;
            std::vector<LedgerIdKey> added;
            const std::vector<Ledger::Entry> read = readFrom(transactions, known, added);
            if (!added.empty())
                references = LedgerReferences::with(references.get(), added);
            for (auto it = read.rbegin(); it != read.rend(); ++it)
                place(*it);
            return true;
        }
        for (const Change::Operation &operation : operations) {
            if (const auto *insert = std::get_if<Change::Insert>(&operation)) {
                const auto index = insert->atStart ? 0 : static_cast<qint32>(ids.size());
                if (insert->atStart) {
                    for (Ledger::Entry &entry : entries)
                        ++entry.index;
                }
                ids.insert(ids.begin() + index,
                           recordKey(textField(insert->record, QLatin1StringView("id"))));
                referred.insert(referred.begin() + index, referenceOf(RecordFields(insert->record)));
                place(entryOf(RecordFields(insert->record), index));
            } else if (const auto *replace = std::get_if<Change::Replace>(&operation)) {
                const std::optional<qint32> index =
                    positionOf(replace->record.value(QLatin1StringView("id")).toString());
                if (!index)
                    return false;
                removeEntryAt(*index);
                referred[static_cast<std::size_t>(*index)] = referenceOf(RecordFields(replace->record));
                place(entryOf(RecordFields(replace->record), *index));
            } else if (const auto *remove = std::get_if<Change::Remove>(&operation)) {
                const std::optional<qint32> index = positionOf(remove->id);
                if (!index)
                    return false;
                removeEntryAt(*index);
                for (Ledger::Entry &entry : entries) {
                    if (entry.index > *index)
                        --entry.index;
                }
                ids.erase(ids.begin() + *index);
                referred.erase(referred.begin() + *index);
            }
        }
        if (static_cast<qsizetype>(ids.size()) != transactions.size())
            return false;
        // Added up in collection order, as a full reading does.
        std::vector<const Ledger::Entry *> inOrder(ids.size());
        for (const Ledger::Entry &entry : entries)
            inOrder[static_cast<std::size_t>(entry.index)] = &entry;
        figures = {};
        for (const Ledger::Entry *entry : inOrder)
            count(figures, *entry);
        std::vector<LedgerIdKey> all;
        all.reserve(referred.size());
        for (const std::optional<LedgerIdKey> &reference : referred) {
            if (reference)
                all.push_back(*reference);
        }
        references = LedgerReferences::with(nullptr, all);
        return true;
    }
};

// The bookings or orders with status "Payé": candidates for a derived entry. Read once per change
// of their collection.
struct LedgerPaidRecords {
    struct Paid {
        LedgerIdKey key;
        qint32 index;
    };
    std::vector<Paid> paid;

    static LedgerPaidRecords read(const RecordList &list) {
        LedgerPaidRecords result;
        const qsizetype count = list.size();
        for (qsizetype i = 0; i < count; ++i) {
            const RecordFields record = list.fieldsAt(i);
            if (record.value(QLatin1StringView("status")).toString() != paidStatus)
                continue;
            result.paid.push_back(
                {LedgerIdKey::of(textField(record, QLatin1StringView("id"))), static_cast<qint32>(i)});
        }
        return result;
    }
};

// Marks the orders' list apart from the bookings' one among the values read from collections.
struct LedgerPaidOrders : LedgerPaidRecords {};

namespace {

// The entries of the stored transactions; when they must be read again, those of a previous
// ledger are extended if the transactions were only appended to.
std::shared_ptr<const LedgerStoredEntries>
storedEntries(const Records &records, const LedgerStoredEntries *previous, const RecordList *previousList) {
    return records.derived<LedgerStoredEntries>(
        CollectionId::Transactions,
        [previous, previousList](const RecordList &transactions) {
            if (previous && previousList) {
                if (std::optional<LedgerStoredEntries> extended =
                        LedgerStoredEntries::extend(*previous, *previousList, transactions))
                    return std::move(*extended);
            }
            return LedgerStoredEntries::read(transactions);
        },
        [](LedgerStoredEntries &stored, const RecordList &transactions,
           const QList<Change::Operation> &done) { return stored.follow(transactions, done); });
}

std::shared_ptr<const LedgerPaidRecords> paidBookings(const Records &records) {
    return records.derived<LedgerPaidRecords>(CollectionId::Bookings, LedgerPaidRecords::read);
}

std::shared_ptr<const LedgerPaidOrders> paidOrders(const Records &records) {
    return records.derived<LedgerPaidOrders>(CollectionId::Orders, [](const RecordList &list) {
        return LedgerPaidOrders{LedgerPaidRecords::read(list)};
    });
}

} // namespace

QList<double> dailyRevenue(const Records &records, const QDate &first, int days) {
    QList<double> revenue(std::max(days, 0), 0.0);
    if (days <= 0 || !first.isValid())
        return revenue;
    const auto stored = storedEntries(records, nullptr, nullptr);
    const RecordList &transactions = records.list(CollectionId::Transactions);
    // The entries are sorted newest first by their instant; the bounds are widened by a day on each
    // side and each entry is then placed by its day (a day alone is that very day).
    const qint64 from = QDateTime(first.addDays(-1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 to = QDateTime(first.addDays(days + 1), QTime(0, 0)).toMSecsSinceEpoch();
    const std::vector<Ledger::Entry> &entries = stored->entries;
    auto it = std::partition_point(entries.begin(), entries.end(),
                                   [to](const Ledger::Entry &entry) { return entry.instant >= to; });
    for (; it != entries.end() && it->instant >= from; ++it) {
        if (it->kind != Ledger::Kind::Revenue)
            continue;
        const QString date = textField(transactions.at(it->index).toObject(), QLatin1StringView("date"));
        const QDate day = date.size() == 10
                              ? QDate::fromString(date, Qt::ISODate)
                              : QDateTime::fromMSecsSinceEpoch(it->instant).toLocalTime().date();
        const qint64 offset = first.daysTo(day);
        if (day.isValid() && offset >= 0 && offset < days)
            revenue[static_cast<qsizetype>(offset)] += it->amount;
    }
    for (double &amount : revenue)
        amount = roundMoney(amount);
    return revenue;
}

void prepareLedger(const Records &records) {
    storedEntries(records, nullptr, nullptr);
    paidBookings(records);
    paidOrders(records);
}

Ledger buildLedger(const Records &records, const Ledger *previous) {
    Ledger ledger;
    ledger.m_transactions = records.list(CollectionId::Transactions);
    ledger.m_bookings = records.list(CollectionId::Bookings);
    ledger.m_orders = records.list(CollectionId::Orders);
    ledger.m_stored = storedEntries(records, previous ? previous->m_stored.get() : nullptr,
                                    previous ? &previous->m_transactions : nullptr);
    ledger.m_paidBookings = paidBookings(records);
    ledger.m_paidOrders = paidOrders(records);
    const LedgerStoredEntries &stored = *ledger.m_stored;

    // Paid bookings and orders that no transaction refers to, in that order; the same as before
    // while neither they nor the references changed.
    if (previous && previous->m_paidBookings == ledger.m_paidBookings &&
        previous->m_paidOrders == ledger.m_paidOrders && previous->m_stored &&
        previous->m_stored->references == stored.references) {
        ledger.m_derived = previous->m_derived;
        ledger.m_derivedFigures = previous->m_derivedFigures;
    } else {
        // Only the few records without a transaction are read further.
        const auto derive = [&](const LedgerPaidRecords &paidRecords, const RecordList &list,
                                Ledger::Origin origin) {
            const bool isOrder = origin == Ledger::Origin::Order;
            for (const LedgerPaidRecords::Paid &paid : paidRecords.paid) {
                if (stored.references->refersTo(paid.key))
                    continue;
                const QJsonObject record = list.at(paid.index).toObject();
                const QString date =
                    isOrder ? orderDate(record) : textField(record, QLatin1StringView("createdAt"));
                const double amount = readableAmount(record.value(QLatin1StringView("totalPrice")));
                ledger.m_derived.push_back(
                    {instantOf(date), amount, paid.index, origin, Ledger::Kind::Revenue, isOrder});
                ledger.m_derivedFigures.revenue += amount;
                (isOrder ? ledger.m_derivedFigures.restaurantRevenue
                         : ledger.m_derivedFigures.lodgingRevenue) += amount;
            }
        };
        derive(*ledger.m_paidBookings, ledger.m_bookings, Ledger::Origin::Booking);
        derive(*ledger.m_paidOrders, ledger.m_orders, Ledger::Origin::Order);
        std::reverse(ledger.m_derived.begin(), ledger.m_derived.end());
        std::stable_sort(ledger.m_derived.begin(), ledger.m_derived.end(), newerFirst);
    }

    LedgerFigures &figures = ledger.m_figures;
    figures = stored.figures;
    figures.revenue += ledger.m_derivedFigures.revenue;
    figures.lodgingRevenue += ledger.m_derivedFigures.lodgingRevenue;
    figures.restaurantRevenue += ledger.m_derivedFigures.restaurantRevenue;

    // Newest first; dates that cannot be read go last; among equal dates stored transactions
    // come before derived entries.
    if (ledger.m_derived.empty()) {
        ledger.m_entries =
            std::shared_ptr<const std::vector<Ledger::Entry>>(ledger.m_stored, &stored.entries);
    } else {
        auto entries =
            std::make_shared<std::vector<Ledger::Entry>>(stored.entries.size() + ledger.m_derived.size());
        std::merge(stored.entries.begin(), stored.entries.end(), ledger.m_derived.begin(),
                   ledger.m_derived.end(), entries->begin(), newerFirst);
        ledger.m_entries = std::move(entries);
    }
    return ledger;
}

LedgerRow Ledger::row(qsizetype position) const {
    const Entry &e = entry(position);
    LedgerRow row;
    row.amount = e.amount;
    switch (e.origin) {
    case Origin::Stored: {
        const QJsonObject record = m_transactions.at(e.index).toObject();
        row.id = textField(record, QLatin1StringView("id"));
        row.date = textField(record, QLatin1StringView("date"));
        row.type = textField(record, QLatin1StringView("type"));
        row.category = textField(record, QLatin1StringView("category"));
        row.description = textField(record, QLatin1StringView("description"));
        break;
    }
    case Origin::Booking: {
        const QJsonObject record = m_bookings.at(e.index).toObject();
        row.id = QStringLiteral("legacy-booking-") + textField(record, QLatin1StringView("id"));
        row.date = textField(record, QLatin1StringView("createdAt"));
        row.type = transactionType::revenue;
        row.category = transactionCategory::lodging;
        row.description = QStringLiteral("Réservation chambre");
        break;
    }
    case Origin::Order: {
        const QJsonObject record = m_orders.at(e.index).toObject();
        row.id = QStringLiteral("legacy-order-") + textField(record, QLatin1StringView("id"));
        row.date = orderDate(record);
        row.type = transactionType::revenue;
        row.category = transactionCategory::restaurant;
        row.description = QStringLiteral("Commande Restaurant ") + derivedOrderPlace(record);
        break;
    }
    }
    return row;
}

const QStringList &transactionCategories() {
    static const QStringList categories = {transactionCategory::lodging, transactionCategory::restaurant,
                                           transactionCategory::sale,    transactionCategory::stockPurchase,
                                           transactionCategory::salary,  transactionCategory::charges,
                                           transactionCategory::other};
    return categories;
}

QString transactionCategoryLabel(const QString &category) {
    if (category == transactionCategory::lodging)
        return QStringLiteral("Hébergement");
    if (category == transactionCategory::sale)
        return QStringLiteral("Vente / Boutique");
    if (category == transactionCategory::salary)
        return QStringLiteral("Salaires");
    return category;
}

double typedAmount(const QString &text) {
    QString normalized = text.trimmed();
    normalized.remove(QLatin1Char(' '));
    normalized.remove(QChar(0x00a0));
    normalized.remove(QChar(0x202f));
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalized.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

Decision addManualEntry(const ManualEntryForm &form, const Clock &clock, IdSource &ids) {
    const double amount = typedAmount(form.amount);
    if (!std::isfinite(amount) || amount <= 0 || form.description.trimmed().isEmpty())
        return Decision::ignored();
    Transaction transaction;
    transaction.id = ids.newId();
    transaction.date = clock.now().toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
    transaction.type =
        form.type == transactionType::revenue ? transactionType::revenue : transactionType::expense;
    transaction.category =
        transactionCategories().contains(form.category) ? form.category : transactionCategory::other;
    transaction.amount = amount;
    transaction.description = form.description;
    return Decision::accepted(Change().insert(CollectionId::Transactions, transaction.toJson()));
}

} // namespace orvalia::domain
