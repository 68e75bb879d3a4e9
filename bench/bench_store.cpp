// Opening, writing back and changing a collection of 100,000 booking-like records: the cost of
// every change while each one still rewrites its whole collection key.
#include "domain/Clock.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace orvalia;

namespace {

constexpr int bookingCount = 100'000;

QJsonArray bookings() {
    QJsonArray list;
    for (int i = 0; i < bookingCount; ++i) {
        list.append(QJsonObject{
            {"id", QStringLiteral("b%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"roomId", QString::number(i % 40)},
            {"guestId", QStringLiteral("g%1").arg(i % 50'000)},
            {"clientName", QStringLiteral("Client numéro %1").arg(i)},
            {"startDate", QStringLiteral("2026-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"endDate", QStringLiteral("2026-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"status", QStringLiteral("Confirmé")},
            {"totalAmount", 150000.0 + i},
            {"paymentMethod", QStringLiteral("Espèces")},
            {"notes", QStringLiteral("Arrivée prévue en fin d’après-midi")},
            {"createdAt", QStringLiteral("2026-01-01T08:00:00.000Z")},
        });
    }
    return list;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct StoreFixture {
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> store;
    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 5))};

    StoreFixture() {
        QString error;
        store = RecordStore::open(dir.filePath(QStringLiteral("bench.sqlite3")), &error);
        store->write(collectionKey(CollectionId::Bookings),
                     QString::fromUtf8(QJsonDocument(bookings()).toJson(QJsonDocument::Compact)));
    }
};

void openAndWriteBack(benchmark::State &state) {
    StoreFixture fixture;
    for (auto _ : state) {
        Collections collections(*fixture.store, fixture.clock);
        collections.openAll();
        benchmark::DoNotOptimize(collections.list(CollectionId::Bookings).size());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(openAndWriteBack)->Unit(benchmark::kMillisecond);

void replaceOneRecord(benchmark::State &state) {
    StoreFixture fixture;
    Collections collections(*fixture.store, fixture.clock);
    collections.openAll();
    int round = 0;
    for (auto _ : state) {
        QJsonObject booking = collections.list(CollectionId::Bookings).at(bookingCount / 2).toObject();
        booking.insert(QStringLiteral("notes"), QStringLiteral("Modifié %1").arg(++round));
        collections.apply(Change().replace(CollectionId::Bookings, booking));
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(replaceOneRecord)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
