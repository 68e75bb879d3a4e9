// The long lists after ten years: 16,805 bookings, 253,542 ledger entries, 215,877 orders in the
// history. Filtering each by a search word and by a month must answer within 50 ms, in the rule
// and in the view (the filter applied, the table and its counts redrawn).
//
//   python3 gen_backup.py 10 /tmp/ten.json
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_lists
//
// The application reads the long lists on a worker thread after the start, with what is derived
// from them (here: the search keys of each list); the "keys" measures give that cost, paid once
// per start and not per keystroke.
#include "accounting/AccountingView.h"
#include "accounting/LedgerModel.h"
#include "domain/Clock.h"
#include "domain/DerivedValues.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/BookingList.h"
#include "domain/ledger/Ledger.h"
#include "domain/ledger/LedgerList.h"
#include "domain/restaurant/OrderHistoryList.h"
#include "frontdesk/AccommodationView.h"
#include "frontdesk/BookingModel.h"
#include "restaurant/OrderHistoryModel.h"
#include "restaurant/OrdersTab.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/AppServices.h"
#include "widgets/ListFilterBar.h"

#include "support/BenchServices.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::frontdesk;
using namespace orvalia::restaurant;
using namespace orvalia::accounting;

namespace {

// The establishment of the backup, its lists read on the worker as after the start.
struct Establishment : ViewsFixture {
    Establishment()
        : ViewsFixture(QDateTime(QDate(2026, 12, 15), QTime(12, 0)), backupFile()) {
        collections->loadInBackground({}, computeDerivedValues);
        collections->finishLoading();
    }
};

std::unique_ptr<Establishment> &instance() {
    static std::unique_ptr<Establishment> establishment;
    return establishment;
}

Establishment *establishment(benchmark::State &state) {
    if (backupFile().isEmpty()) {
        state.SkipWithError("set ORVALIA_BENCH_BACKUP to a backup file");
        return nullptr;
    }
    if (!instance())
        instance() = std::make_unique<Establishment>();
    return instance().get();
}

// The filters measured: a word, and the month of the clock.
ListFilter benchFilter(const Establishment &place, int kind, const QString &word) {
    if (kind == 0)
        return {word, {}};
    return {{}, Period::quick(Period::Quick::ThisMonth, place.clock.today())};
}

void label(benchmark::State &state, qsizetype kept) {
    state.SetLabel(state.range(0) == 0 ? "search word" : "this month");
    state.counters["rows"] = static_cast<double>(kept);
}

const QString bookingWord = QStringLiteral("rakoto");
const QString ledgerWord = QStringLiteral("table 12");
const QString orderWord = QStringLiteral("zebu");

// --- The rules ---

void FilterBookings(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    const ListFilter filter = benchFilter(*place, static_cast<int>(state.range(0)), bookingWord);
    qsizetype kept = 0;
    for (auto _ : state)
        kept = static_cast<qsizetype>(filterBookings(*place->collections, filter).size());
    label(state, kept);
}
BENCHMARK(FilterBookings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FilterLedger(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    const ListFilter filter = benchFilter(*place, static_cast<int>(state.range(0)), ledgerWord);
    const Ledger ledger = buildLedger(*place->collections);
    qsizetype kept = 0;
    for (auto _ : state) {
        const LedgerSelection selection = filterLedger(ledger, *place->collections, filter);
        kept = static_cast<qsizetype>(selection.rows.size());
        benchmark::DoNotOptimize(selection.figures.balance());
    }
    label(state, kept);
}
BENCHMARK(FilterLedger)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FilterOrderHistory(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    const ListFilter filter = benchFilter(*place, static_cast<int>(state.range(0)), orderWord);
    qsizetype kept = 0;
    for (auto _ : state)
        kept = static_cast<qsizetype>(filterOrderHistory(*place->collections, filter).size());
    label(state, kept);
}
BENCHMARK(FilterOrderHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- The views: the filter set in the bar, the rows, counts and totals shown, the table redrawn ---

template <typename View, typename Bar, typename Prepare>
void filterInView(benchmark::State &state, const QString &word, Bar bar, Prepare prepare) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    View view(*place->services, place->host.get());
    view.setGeometry(place->host->rect());
    view.show();
    prepare(view);
    QCoreApplication::processEvents();
    ListFilterBar *filterBar = bar(view);
    const ListFilter filter = benchFilter(*place, static_cast<int>(state.range(0)), word);
    for (auto _ : state) {
        filterBar->setFilter(filter);
        QCoreApplication::processEvents();
        view.repaint();
        state.PauseTiming();
        filterBar->setFilter({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "search word" : "this month");
}

void FilterBookingsInView(benchmark::State &state) {
    filterInView<AccommodationView>(
        state, bookingWord, [](AccommodationView &view) { return view.bookingFilter(); },
        [](AccommodationView &view) { view.showBookingsTab(); });
}
BENCHMARK(FilterBookingsInView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FilterLedgerInView(benchmark::State &state) {
    filterInView<AccountingView>(
        state, ledgerWord, [](AccountingView &view) { return view.ledgerFilter(); }, [](AccountingView &) {});
}
BENCHMARK(FilterLedgerInView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void FilterOrderHistoryInView(benchmark::State &state) {
    filterInView<OrdersTab>(
        state, orderWord, [](OrdersTab &view) { return view.historyFilter(); },
        [](OrdersTab &view) { view.historyToggle()->click(); });
}
BENCHMARK(FilterOrderHistoryInView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- The keys, read on the worker after the start ---

void ReadBookingKeys(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    const RecordList &bookings = place->collections->list(CollectionId::Bookings);
    for (auto _ : state)
        benchmark::DoNotOptimize(BookingSearch::read(bookings).keys.size());
    // The memory the keys hold.
    const std::size_t before = mallinfo2().uordblks;
    const BookingSearch kept = BookingSearch::read(bookings);
    state.counters["MiB held"] = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
}
BENCHMARK(ReadBookingKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadLedgerKeys(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    const RecordList &transactions = place->collections->list(CollectionId::Transactions);
    for (auto _ : state)
        benchmark::DoNotOptimize(LedgerSearch::read(transactions).keys.size());
    // The memory the keys hold.
    const std::size_t before = mallinfo2().uordblks;
    const LedgerSearch kept = LedgerSearch::read(transactions);
    state.counters["MiB held"] = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
}
BENCHMARK(ReadLedgerKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadOrderKeys(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    const RecordList &orders = place->collections->list(CollectionId::Orders);
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderSearch::read(orders).keys.size());
    // The memory the keys hold.
    const std::size_t before = mallinfo2().uordblks;
    const OrderSearch kept = OrderSearch::read(orders);
    state.counters["MiB held"] = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
}
BENCHMARK(ReadOrderKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    return runBenchmarksWithWidgets(argc, argv, {}, [] { instance().reset(); });
}
