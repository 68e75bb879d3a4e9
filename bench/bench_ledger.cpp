// The ledger after ten years of use: 254,000 transactions, 216,000 restaurant orders and 16,800
// bookings. Building the ledger with its three figures, and showing the accounting view with it,
// must stay well under 50 ms; so must the rule behind a manual entry.
#include "accounting/AccountingView.h"
#include "accounting/LedgerModel.h"
#include "domain/Clock.h"
#include "domain/DerivedValues.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/Records.h"
#include "domain/ledger/Ledger.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/AppServices.h"

#include "support/BenchServices.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::accounting;

namespace {

constexpr int transactionCount = 254000;
constexpr int orderCount = 216000;
constexpr int bookingCount = 16800;
const QDateTime firstDay(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
constexpr qint64 tenYearsMs = 3652LL * 86'400'000;

// Ten years of records of the stored shape, made from a fixed seed. Every paid order and booking
// has its revenue transaction but for one in a hundred (restored from an old backup), and the
// rest of the ledger is supplies, salaries and manual entries.
struct TenYears {
    QJsonArray transactions;
    QJsonArray orders;
    QJsonArray bookings;

    TenYears() {
        QRandomGenerator random(20250101);
        struct Dated {
            qint64 at;
            QJsonObject record;
        };
        std::vector<Dated> ledger;
        ledger.reserve(transactionCount);
        const auto moment = [](qint64 at) { return isoMoment(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC)); };

        std::vector<QJsonObject> orderList;
        orderList.reserve(orderCount);
        for (int i = 0; i < orderCount; ++i) {
            const qint64 created = firstDay.toMSecsSinceEpoch() + tenYearsMs * i / orderCount;
            const qint64 paid = created + 1'800'000 + random.bounded(3'600'000);
            const QString id = QStringLiteral("ord%1-%2").arg(i).arg(random.bounded(1 << 30), 0, 36);
            const double total = 5000.0 * (1 + random.bounded(20));
            QJsonObject order{{"id", id},
                              {"tableId", "table-3"},
                              {"tableNumber", "3"},
                              {"billingMode", "immediate"},
                              {"items", QJsonArray{QJsonObject{{"itemId", "m1"},
                                                               {"source", "menu"},
                                                               {"name", "Zébu aux baies roses"},
                                                               {"quantity", 1},
                                                               {"priceAtOrder", total}}}},
                              {"totalPrice", total},
                              {"status", "Payé"},
                              {"createdAt", moment(created)},
                              {"paidAt", moment(paid)}};
            orderList.push_back(order);
            if (i % 100 != 7)
                ledger.push_back({paid, QJsonObject{{"id", QStringLiteral("tx-o%1").arg(i)},
                                                    {"date", moment(paid)},
                                                    {"type", "revenue"},
                                                    {"category", "Restauration"},
                                                    {"amount", roundMoney(total * 1.2)},
                                                    {"description", "Encaissement restauration — Table 3"},
                                                    {"referenceId", id}}});
        }
        // Orders are kept newest first.
        for (auto it = orderList.rbegin(); it != orderList.rend(); ++it)
            orders.append(*it);

        for (int i = 0; i < bookingCount; ++i) {
            const qint64 created = firstDay.toMSecsSinceEpoch() + tenYearsMs * i / bookingCount;
            const QString id = QStringLiteral("bk%1").arg(i, 7, 10, QLatin1Char('0'));
            const bool paid = i % 10 != 3;
            bookings.append(QJsonObject{{"id", id},
                                        {"roomId", QStringLiteral("room%1").arg(i % 12)},
                                        {"guestId", QStringLiteral("guest-%1").arg(i)},
                                        {"startDate", "2020-01-01"},
                                        {"endDate", "2020-01-03"},
                                        {"totalPrice", 180000},
                                        {"paymentMode", "Au départ"},
                                        {"status", paid ? "Payé" : "Annulé"},
                                        {"createdAt", moment(created)}});
            if (paid && i % 100 != 11)
                ledger.push_back(
                    {created + 86'400'000, QJsonObject{{"id", QStringLiteral("tx-b%1").arg(i)},
                                                       {"date", moment(created + 86'400'000)},
                                                       {"type", "revenue"},
                                                       {"category", "Hebergement"},
                                                       {"amount", 216000},
                                                       {"description", "Encaissement facture client"},
                                                       {"referenceId", id}}});
        }

        const QStringList expenses = {"Achat Stock", "Salaire", "Charges", "Restauration", "Autre"};
        for (int i = 0; ledger.size() < transactionCount; ++i) {
            const qint64 at = firstDay.toMSecsSinceEpoch() + random.bounded(tenYearsMs);
            const QString category = expenses.at(i % expenses.size());
            QJsonObject record{{"id", QStringLiteral("tx-e%1").arg(i)},
                               {"type", "expense"},
                               {"category", category},
                               {"amount", 1000.0 * (1 + random.bounded(500))},
                               {"description", QString("Dépense " + category)}};
            if (category == QLatin1String("Achat Stock") || category == QLatin1String("Salaire")) {
                record.insert("date", moment(at));
                record.insert("referenceId", QStringLiteral("ref-%1").arg(i));
            } else {
                // Manual entries carry only the day.
                record.insert("date",
                              QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).date().toString(Qt::ISODate));
            }
            ledger.push_back({at, record});
        }
        // Transactions are appended as they happen; a supply dated by its chosen day may come
        // slightly out of order, as in real use.
        std::stable_sort(ledger.begin(), ledger.end(),
                         [](const Dated &a, const Dated &b) { return a.at < b.at; });
        for (const Dated &entry : ledger)
            transactions.append(entry.record);

        // The application holds each collection as read back from its stored text at start.
        const auto asStored = [](const QJsonArray &list) {
            return QJsonDocument::fromJson(QJsonDocument(list).toJson(QJsonDocument::Compact)).array();
        };
        transactions = asStored(transactions);
        orders = asStored(orders);
        bookings = asStored(bookings);
    }
};

TenYears &tenYears() {
    static TenYears data;
    return data;
}

RecordSet &records() {
    static RecordSet set;
    if (set.list(CollectionId::Transactions).isEmpty()) {
        set.set(CollectionId::Transactions, tenYears().transactions);
        set.set(CollectionId::Orders, tenYears().orders);
        set.set(CollectionId::Bookings, tenYears().bookings);
    }
    return set;
}

// The accounting view over the real gateway, in a window, as the shell shows it.
struct Office : ViewsFixture {
    explicit Office(bool years = true)
        : ViewsFixture(QDateTime(QDate(2025, 1, 2), QTime(10, 0))) {
        if (years) {
            collections->apply(Change()
                                   .replaceAll(CollectionId::Transactions, tenYears().transactions)
                                   .replaceAll(CollectionId::Orders, tenYears().orders)
                                   .replaceAll(CollectionId::Bookings, tenYears().bookings));
        }
    }

    // "Comptabilité" made in the window, shown and painted, then closed.
    void showAccountingView() {
        AccountingView view(*services, host.get());
        view.setGeometry(host->rect());
        view.show();
        QCoreApplication::processEvents();
        view.repaint();
    }
};

std::unique_ptr<Office> &officeInstance() {
    static std::unique_ptr<Office> instance;
    return instance;
}

Office &office() {
    if (!officeInstance())
        officeInstance() = std::make_unique<Office>();
    return *officeInstance();
}

// Nothing read before: every collection is read afresh (the first show after start).
void BM_BuildLedgerWithFigures(benchmark::State &state) {
    RecordSet &data = records();
    for (auto _ : state) {
        data.set(CollectionId::Transactions, tenYears().transactions);
        data.set(CollectionId::Orders, tenYears().orders);
        data.set(CollectionId::Bookings, tenYears().bookings);
        const Ledger ledger = buildLedger(data);
        benchmark::DoNotOptimize(ledger.figures().balance());
    }
    state.counters["entries"] = static_cast<double>(buildLedger(data).size());
}
BENCHMARK(BM_BuildLedgerWithFigures)->Unit(benchmark::kMillisecond);

// A manual entry appended to the ledger shown: only the new transaction is read.
void BM_BuildLedgerAfterManualEntry(benchmark::State &state) {
    RecordSet &data = records();
    const QJsonObject entry{{"id", "manual-1"},  {"date", "2025-01-02"},
                            {"type", "revenue"}, {"category", "Vente"},
                            {"amount", 12500.5}, {"description", "Cartes postales"}};
    for (auto _ : state) {
        state.PauseTiming();
        data.set(CollectionId::Transactions, tenYears().transactions);
        const Ledger previous = buildLedger(data);
        data.apply(Change().insert(CollectionId::Transactions, entry));
        state.ResumeTiming();
        const Ledger ledger = buildLedger(data, &previous);
        benchmark::DoNotOptimize(ledger.figures().balance());
    }
}
BENCHMARK(BM_BuildLedgerAfterManualEntry)->Unit(benchmark::kMillisecond);

// A transaction changed in place (a corrected supply) and another removed (a cancelled one): the
// ledger shown follows them without reading the other transactions again.
void BM_BuildLedgerAfterTransactionChange(benchmark::State &state) {
    RecordSet &data = records();
    data.set(CollectionId::Transactions, tenYears().transactions);
    for (auto _ : state) {
        state.PauseTiming();
        const Ledger previous = buildLedger(data);
        const RecordList &transactions = data.list(CollectionId::Transactions);
        const qsizetype middle = transactions.size() / 2;
        QJsonObject corrected = transactions.at(middle).toObject();
        corrected.insert(QStringLiteral("amount"), corrected.value(QStringLiteral("amount")).toDouble() + 1);
        data.apply(
            Change()
                .replaceAt(CollectionId::Transactions, corrected, middle)
                .remove(CollectionId::Transactions,
                        transactions.at(middle + 1).toObject().value(QStringLiteral("id")).toString()));
        state.ResumeTiming();
        const Ledger ledger = buildLedger(data, &previous);
        benchmark::DoNotOptimize(ledger.figures().balance());
    }
}
BENCHMARK(BM_BuildLedgerAfterTransactionChange)->Unit(benchmark::kMillisecond);

// Nothing changed since the last build (the view shown again).
void BM_BuildLedgerUnchanged(benchmark::State &state) {
    RecordSet &data = records();
    buildLedger(data);
    for (auto _ : state) {
        const Ledger ledger = buildLedger(data);
        benchmark::DoNotOptimize(ledger.figures().balance());
    }
}
BENCHMARK(BM_BuildLedgerUnchanged)->Unit(benchmark::kMillisecond);

// The model and its table shown once, the ledger already built.
void BM_LedgerModelFirstShow(benchmark::State &state) {
    auto ledger = std::make_shared<const Ledger>(buildLedger(records()));
    for (auto _ : state) {
        QTableView table(office().host.get());
        LedgerModel model;
        model.setLedger(ledger, QStringLiteral("MGA"));
        table.setModel(&model);
        table.setGeometry(0, 0, 1200, 600);
        table.show();
        QCoreApplication::processEvents();
        table.repaint();
    }
}
BENCHMARK(BM_LedgerModelFirstShow)->Unit(benchmark::kMillisecond);

// Everything the user waits for when opening "Comptabilité" for the first time after start: the
// view made in the window, every collection read, the ledger and its figures built, the cards
// filled and the table painted.
void BM_ShowAccountingViewFirstTime(benchmark::State &state) {
    Office &data = office();
    for (auto _ : state) {
        state.PauseTiming();
        // Replacing a collection forgets what was read from it.
        data.collections->replaceAll(CollectionId::Transactions, tenYears().transactions);
        data.collections->replaceAll(CollectionId::Orders, tenYears().orders);
        data.collections->replaceAll(CollectionId::Bookings, tenYears().bookings);
        state.ResumeTiming();
        data.showAccountingView();
    }
}
BENCHMARK(BM_ShowAccountingViewFirstTime)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first opening after the start: the application has read the lists on its worker thread,
// with the values derived from them (the transactions in date order, the paid records).
void BM_ShowAccountingViewAfterStart(benchmark::State &state) {
    Office &data = office();
    for (auto _ : state) {
        state.PauseTiming();
        data.collections->openAll();
        data.collections->loadInBackground({}, computeDerivedValues);
        data.collections->finishLoading();
        state.ResumeTiming();
        data.showAccountingView();
    }
}
BENCHMARK(BM_ShowAccountingViewAfterStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// The view opened again, nothing changed meanwhile.
void BM_ShowAccountingViewAgain(benchmark::State &state) {
    Office &data = office();
    { AccountingView first(*data.services, data.host.get()); }
    for (auto _ : state) {
        data.showAccountingView();
    }
}
BENCHMARK(BM_ShowAccountingViewAgain)->Unit(benchmark::kMillisecond);

// The manual entry the benchmarks type: postcards sold.
ManualEntryForm postcardSale() {
    ManualEntryForm form;
    form.type = QStringLiteral("revenue");
    form.category = QStringLiteral("Vente");
    form.amount = QStringLiteral("12500,50");
    form.description = QStringLiteral("Vente de cartes postales");
    return form;
}

// "Enregistrer" in the manual entry form with the view shown, on an empty store beside ten years:
// the rule, the change written to the store, and the view's figures and table brought up to date.
void BM_AddManualEntryWithViewShown(benchmark::State &state) {
    static Office empty(false);
    Office &data = state.range(0) == 0 ? empty : office();
    AccountingView view(*data.services, data.host.get());
    view.setGeometry(data.host->rect());
    view.show();
    QCoreApplication::processEvents();
    const ManualEntryForm form = postcardSale();
    for (auto _ : state) {
        const Decision decision = addManualEntry(form, data.clock, data.ids);
        data.collections->apply(decision.change);
        QCoreApplication::processEvents();
        view.repaint();
    }
    state.SetLabel(state.range(0) == 0 ? "empty store" : "ten years");
}
BENCHMARK(BM_AddManualEntryWithViewShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The rule behind "Enregistrer" in the manual entry form.
void BM_AddManualEntryRule(benchmark::State &state) {
    FixedClock clock(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    SequentialIdSource ids;
    const ManualEntryForm form = postcardSale();
    for (auto _ : state) {
        const Decision decision = addManualEntry(form, clock, ids);
        benchmark::DoNotOptimize(decision.outcome);
    }
}
BENCHMARK(BM_AddManualEntryRule)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return runBenchmarksWithWidgets(
        argc, argv,
        [] {
            records();
            office();
        },
        [] { officeInstance().reset(); });
}
