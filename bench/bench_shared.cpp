// Several desks on one server: an action written through the gateway on the desk's own file and on
// the shared server side by side, and the time a change takes to be seen at another desk. Run it
// beside a server: `scripts/with-test-server.sh build/release/bin/bench_shared` (or with
// ORVALIA_TEST_PG_HOST, _PORT, _USER and _PASSWORD set to a server of one's own). With
// ORVALIA_BENCH_BACKUP=FILE the establishment holds that backup's records first; the transfer of a
// desk's file to the server and a desk joining the establishment are then timed on them too.

#include "domain/Clock.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/DeskSetup.h"
#include "store/RecordStore.h"
#include "store/SharedStore.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvalia::domain;
using namespace orvalia::store;

namespace {

// A new database for one benchmark, on the server the tests use; nothing without one.
std::optional<ServerSettings> freshDatabase() {
    return orvalia::testing::hasTestServer() ? orvalia::testing::freshDatabase() : std::nullopt;
}

// The establishment's records: the backup given, or none.
void fill(RecordStore &store) {
    const QString path = qEnvironmentVariable("ORVALIA_BENCH_BACKUP");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        restoreBackup(store, file.readAll());
}

QJsonObject guest(int n) {
    return {{QStringLiteral("id"), QStringLiteral("bench-%1").arg(n)},
            {QStringLiteral("name"), QStringLiteral("Rakoto %1").arg(n)}};
}

// One action, decided and written through the gateway: a guest saved.
void runAction(benchmark::State &state, RecordStore &store) {
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    Collections collections(store, clock);
    collections.openAll();
    collections.list(CollectionId::Guests);
    int n = 0;
    for (auto _ : state) {
        const Decision decision = collections.decideAndApply(
            [&] { return Decision::accepted(Change().insert(CollectionId::Guests, guest(++n))); });
        benchmark::DoNotOptimize(decision.outcome);
    }
}

void actionOnThisDesk(benchmark::State &state) {
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> store =
        RecordStore::open(dir.filePath(QStringLiteral("desk.sqlite3")), nullptr);
    fill(*store);
    runAction(state, *store);
}
BENCHMARK(actionOnThisDesk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The establishment on the server, filled once for the run: the backup given, or none.
const std::optional<ServerSettings> &establishment() {
    static const std::optional<ServerSettings> settings = [] {
        std::optional<ServerSettings> made = freshDatabase();
        if (std::unique_ptr<SharedStore> store = made ? SharedStore::open(*made, nullptr) : nullptr)
            fill(*store);
        return made;
    }();
    return settings;
}

void actionOnTheSharedServer(benchmark::State &state) {
    const std::optional<ServerSettings> &settings = establishment();
    std::unique_ptr<SharedStore> store = settings ? SharedStore::open(*settings, nullptr) : nullptr;
    if (!store) {
        state.SkipWithError("no server (run beside scripts/with-test-server.sh)");
        return;
    }
    runAction(state, *store);
}
BENCHMARK(actionOnTheSharedServer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From the write at one desk to the change in the other desk's collections, told by the server.
void changeSeenAtTheOtherDesk(benchmark::State &state) {
    const std::optional<ServerSettings> &settings = establishment();
    std::unique_ptr<SharedStore> first = settings ? SharedStore::open(*settings, nullptr) : nullptr;
    std::unique_ptr<SharedStore> second = settings ? SharedStore::open(*settings, nullptr) : nullptr;
    if (!first || !second) {
        state.SkipWithError("no server (run beside scripts/with-test-server.sh)");
        return;
    }
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    Collections reception(*first, clock);
    Collections till(*second, clock);
    reception.openAll();
    till.openAll();
    till.list(CollectionId::Guests);
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer waited;
        waited.start();
        reception.apply(Change().insert(CollectionId::Guests, guest(++n)));
        const QString id = QStringLiteral("bench-%1").arg(n);
        while (till.list(CollectionId::Guests).indexOfId(id) < 0 && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(waited.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(changeSeenAtTheOtherDesk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// "Transférer les données de ce poste vers le serveur": a desk's file copied to an empty database.
void transferToTheServer(benchmark::State &state) {
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> desk =
        RecordStore::open(dir.filePath(QStringLiteral("desk.sqlite3")), nullptr);
    fill(*desk);
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<ServerSettings> settings = freshDatabase();
        std::unique_ptr<SharedStore> target = settings ? SharedStore::open(*settings, nullptr) : nullptr;
        if (!target) {
            state.SkipWithError("no server (run beside scripts/with-test-server.sh)");
            return;
        }
        state.ResumeTiming();
        QString error;
        if (!copyStore(*desk, *target, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(transferToTheServer)->Unit(benchmark::kMillisecond)->Iterations(1);

// A desk joining the establishment: connected, every collection read, the long histories included.
void deskJoiningTheEstablishment(benchmark::State &state) {
    const std::optional<ServerSettings> &settings = establishment();
    for (auto _ : state) {
        std::unique_ptr<SharedStore> store = settings ? SharedStore::open(*settings, nullptr) : nullptr;
        if (!store) {
            state.SkipWithError("no server (run beside scripts/with-test-server.sh)");
            return;
        }
        FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        Collections collections(*store, clock);
        collections.openAll();
        collections.finishLoading();
        benchmark::DoNotOptimize(collections.list(CollectionId::Orders).size());
    }
}
BENCHMARK(deskJoiningTheEstablishment)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
