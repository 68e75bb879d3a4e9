// The record store with years of data beside an empty one: opening the collections (the start),
// saving one record of each kind, taking a backup and restoring it.
//
// The years of data come from a backup file named by ORVALIA_BENCH_BACKUP (for instance the ten
// years that gen_backup.py writes); without it only the empty store is measured.
//
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_store
//   bench_store --restore BACKUP.json FILE.sqlite3 (restores a backup into a store in use: time, peak memory)
//   /usr/bin/time -v bench_store --open-only FILE.sqlite3   (peak memory of one start)
//   /usr/bin/time -v bench_store --read-all FILE.sqlite3    (the same with every list read)
//   bench_store --backup FILE.sqlite3 OUT.json     (backs a store in use up: time, peak memory)
#include "domain/Clock.h"
#include "domain/DerivedValues.h"
#include "domain/IdSource.h"
#include "domain/personnel/Payroll.h"
#include "domain/restaurant/Stock.h"
#include "domain/restaurant/Supply.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;

namespace {

const FixedClock benchClock{QDateTime(QDate(2026, 12, 15), QTime(9, 5), Qt::UTC)};

// One prepared store per kind, made once for the whole run: 0 empty, 1 with the years of data.
struct PreparedStores {
    QTemporaryDir dir;
    QString empty;
    QString years;

    PreparedStores() {
        empty = dir.filePath(QStringLiteral("empty.sqlite3"));
        QString error;
        {
            auto store = RecordStore::open(empty, &error);
            Collections collections(*store, benchClock);
            collections.openAll();
        }
        if (backupFile().isEmpty())
            return;
        years = dir.filePath(QStringLiteral("years.sqlite3"));
        auto store = RecordStore::open(years, &error);
        restoreBackup(*store, backupFile());
        Collections collections(*store, benchClock);
        collections.openAll();
    }
    static PreparedStores &instance() {
        static PreparedStores stores;
        return stores;
    }
    QString path(int kind) const { return kind == 0 ? empty : years; }
};

bool needsYears(benchmark::State &state) {
    if (state.range(0) == 1 && PreparedStores::instance().years.isEmpty()) {
        state.SkipWithError("set ORVALIA_BENCH_BACKUP to a backup file");
        return true;
    }
    return false;
}

void label(benchmark::State &state) {
    state.SetLabel(state.range(0) == 0 ? "empty store" : "years of data");
}

// The start: the store opened (with its check) and every collection read.
void openCollections(benchmark::State &state) {
    if (needsYears(state))
        return;
    const QString path = PreparedStores::instance().path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        auto store = RecordStore::open(path, &error);
        Collections collections(*store, benchClock);
        collections.openAll();
        // The long histories are read by the views that show them, not at start.
        benchmark::DoNotOptimize(collections.list(CollectionId::Rooms).size());
    }
    label(state);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(openCollections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every view opened once: each list read into JSON values (the cost a long history has when it is
// first shown).
void readEveryList(benchmark::State &state) {
    if (needsYears(state))
        return;
    const QString path = PreparedStores::instance().path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        auto store = RecordStore::open(path, &error);
        Collections collections(*store, benchClock);
        collections.openAll();
        qsizetype records = 0;
        for (CollectionId id : allCollections)
            records += id == CollectionId::Settings ? 1 : collections.list(id).size();
        benchmark::DoNotOptimize(records);
    }
    label(state);
}
BENCHMARK(readEveryList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One saved record of each kind: a guest, a booking and a room's status.
void saveOneRecord(benchmark::State &state, CollectionId id) {
    if (needsYears(state))
        return;
    QString error;
    auto store = RecordStore::open(PreparedStores::instance().path(static_cast<int>(state.range(0))), &error);
    Collections collections(*store, benchClock);
    collections.openAll();
    if (collections.list(id).isEmpty())
        collections.apply(Change().insert(id, QJsonObject{{"id", "bench"}, {"name", "Rabe"}}));
    const qsizetype middle = collections.list(id).size() / 2;
    int round = 0;
    for (auto _ : state) {
        QJsonObject record = collections.list(id).at(middle).toObject();
        if (id == CollectionId::Rooms)
            record.insert(QStringLiteral("status"),
                          ++round % 2 ? QStringLiteral("Ménage") : QStringLiteral("Disponible"));
        else
            record.insert(QStringLiteral("notes"), QStringLiteral("Modifié %1").arg(++round));
        if (!collections.apply(Change().replace(id, record)))
            state.SkipWithError("write failed");
    }
    label(state);
}
void saveGuest(benchmark::State &state) {
    saveOneRecord(state, CollectionId::Guests);
}
void saveBooking(benchmark::State &state) {
    saveOneRecord(state, CollectionId::Bookings);
}
void saveRoomStatus(benchmark::State &state) {
    saveOneRecord(state, CollectionId::Rooms);
}
BENCHMARK(saveGuest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(saveBooking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(saveRoomStatus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A prepared store opened as the application has it once its worker has read the lists, with
// what it derives from them.
struct OpenedStore {
    std::unique_ptr<RecordStore> store;
    Collections collections;
    explicit OpenedStore(const benchmark::State &state)
        : store(RecordStore::open(PreparedStores::instance().path(static_cast<int>(state.range(0))), nullptr))
        , collections(*store, benchClock) {
        collections.openAll();
        collections.loadInBackground({}, computeDerivedValues);
        collections.finishLoading();
    }
};

// A supply of a stocked product (the product, its IN movement and its expense), and a pay slip
// saved then paid (the slip and its salary expense): each rule with its change written.
void saveSupplyOfAProduct(benchmark::State &state) {
    if (needsYears(state))
        return;
    OpenedStore opened(state);
    Collections &collections = opened.collections;
    SequentialIdSource ids;
    if (collections.list(CollectionId::Inventory).isEmpty()) {
        SupplyForm first = SupplyForm::blank(benchClock.now().date());
        first.name = QStringLiteral("Eau minérale");
        first.quantity = QStringLiteral("10");
        first.packagingPrice = QStringLiteral("1200");
        collections.apply(saveSupply(collections, first, ids).change);
    }
    const InventoryItem product =
        InventoryItem::fromJson(collections.list(CollectionId::Inventory).first().toObject());
    SupplyForm form = SupplyForm::forProduct(product, benchClock.now().date());
    form.quantity = QStringLiteral("2");
    form.packagingPrice = QStringLiteral("1200");
    for (auto _ : state) {
        const Decision decision = saveSupply(collections, form, ids);
        if (!decision.isAccepted() || !collections.apply(decision.change))
            state.SkipWithError("supply refused or not written");
    }
    label(state);
}
BENCHMARK(saveSupplyOfAProduct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void savePaySlipAndPayIt(benchmark::State &state) {
    if (needsYears(state))
        return;
    OpenedStore opened(state);
    Collections &collections = opened.collections;
    SequentialIdSource ids;
    if (collections.list(CollectionId::Employees).isEmpty()) {
        collections.apply(Change().insert(CollectionId::Employees, QJsonObject{{"id", "bench-employee"},
                                                                               {"firstName", "Hery"},
                                                                               {"lastName", "RAKOTO"},
                                                                               {"status", "Actif"}}));
    }
    PayrollForm form;
    form.employeeId = collections.list(CollectionId::Employees).first().toObject().value("id").toString();
    form.period = QStringLiteral("2026-12");
    form.baseSalary = QStringLiteral("850000");
    for (auto _ : state) {
        const PaySlipSave saved = savePaySlip(collections, form, benchClock, ids);
        if (!saved.decision.isAccepted() || !collections.apply(saved.decision.change)) {
            state.SkipWithError("pay slip refused or not written");
            break;
        }
        collections.apply(payPaySlip(collections, saved.record.id, benchClock, ids).change);
    }
    label(state);
}
BENCHMARK(savePaySlipAndPayIt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void backupToFile(benchmark::State &state) {
    if (needsYears(state))
        return;
    QString error;
    auto store = RecordStore::open(PreparedStores::instance().path(static_cast<int>(state.range(0))), &error);
    QTemporaryDir dir;
    qint64 size = 0;
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("backup.json")));
        file.open(QIODevice::WriteOnly);
        buildBackup(*store, file);
        size = file.size();
    }
    label(state);
    state.counters["MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(backupToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void restoreFromFile(benchmark::State &state) {
    if (needsYears(state))
        return;
    QString error;
    auto source =
        RecordStore::open(PreparedStores::instance().path(static_cast<int>(state.range(0))), &error);
    const QByteArray file = buildBackup(*source);
    source.reset();
    QTemporaryDir dir;
    auto store = RecordStore::open(dir.filePath(QStringLiteral("restored.sqlite3")), &error);
    for (auto _ : state) {
        if (!restoreBackup(*store, file))
            state.SkipWithError("restore refused");
    }
    label(state);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(restoreFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Opens one store and reads its collections, then says how long it took and the peak memory.
int openOnly(const char *path, bool readAll) {
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto store = RecordStore::open(QString::fromLocal8Bit(path), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    Collections collections(*store, benchClock);
    collections.openAll();
    if (readAll) {
        for (CollectionId id : allCollections)
            benchmark::DoNotOptimize(collections.list(id).size());
    }
    std::printf("opened in %lld ms, peak %.0f MB\n", static_cast<long long>(timer.elapsed()),
                peakMegabytes());
    return 0;
}

// A store opened as the application opens it, with every list read and what the views derive
// from them, as after a day of use: backing up or restoring is measured from there.
struct OpenedAsInUse {
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<Collections> collections;

    explicit OpenedAsInUse(const char *path) {
        QString error;
        store = RecordStore::open(QString::fromLocal8Bit(path), &error);
        if (!store) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            return;
        }
        collections = std::make_unique<Collections>(*store, benchClock);
        collections->openAll();
        for (CollectionId id : allCollections)
            benchmark::DoNotOptimize(collections->list(id).size());
        computeDerivedValues(*collections);
    }
};

void report(const char *what, const QElapsedTimer &timer, double peakBefore) {
    std::printf("%s in %lld ms, peak %.0f MB (%.0f MB before)\n", what,
                static_cast<long long>(timer.elapsed()), peakMegabytes(), peakBefore);
}

int restoreInto(const char *backup, const char *path) {
    OpenedAsInUse opened(path);
    QFile file(QString::fromLocal8Bit(backup));
    const double before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    if (!opened.collections || !file.open(QIODevice::ReadOnly) || !opened.collections->restoreFrom(file)) {
        std::fprintf(stderr, "restore failed\n");
        return 1;
    }
    report("restored", timer, before);
    return 0;
}

int backupInto(const char *path, const char *out) {
    OpenedAsInUse opened(path);
    QFile file(QString::fromLocal8Bit(out));
    const double before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    if (!opened.collections || !file.open(QIODevice::WriteOnly) || !opened.collections->backupTo(file)) {
        std::fprintf(stderr, "backup failed\n");
        return 1;
    }
    report("backed up", timer, before);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open-only") == 0)
        return openOnly(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--read-all") == 0)
        return openOnly(argv[2], true);
    if (argc == 4 && std::strcmp(argv[1], "--backup") == 0)
        return backupInto(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--restore") == 0)
        return restoreInto(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
