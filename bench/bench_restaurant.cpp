// The stock after ten years of use (200 products, 108,000 movements): showing the movements list,
// filtering it, and rebuilding a product's chain after one of its movements is corrected must
// stay under 50 ms, 50 ms and 16 ms.
//
// The ten years come from a backup file named by ORVALIA_BENCH_BACKUP (the data set that
// gen_backup.py writes); without it, movements of the same shape are made from a fixed seed. In
// both cases one product is given 5,000 movements for the rebuild.
//
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_restaurant
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/Records.h"
#include "domain/restaurant/MovementList.h"
#include "domain/restaurant/Stock.h"
#include "domain/restaurant/StockMovements.h"
#include "restaurant/StockModels.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include "support/BenchServices.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::restaurant;

namespace {

constexpr int productCount = 200;
constexpr int movementCount = 108000;
constexpr int busyMovements = 5000;
const FixedClock benchClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC));

struct Stock {
    QJsonArray inventory;
    QJsonArray movements;
    QString busyProduct;
    QString source;

    Stock() {
        if (!fromBackup())
            made();
        giveBusyProductItsMovements();
        // The application holds each collection as read back from its stored text.
        movements = QJsonDocument::fromJson(QJsonDocument(movements).toJson(QJsonDocument::Compact)).array();
    }

    bool fromBackup() {
        const QByteArray backup = readBackupFile();
        if (backup.isEmpty())
            return false;
        QTemporaryDir dir;
        QString error;
        auto store = RecordStore::open(dir.filePath(QStringLiteral("bench.db")), &error);
        if (!store || !restoreBackup(*store, backup))
            return false;
        Collections collections(*store, benchClock);
        collections.openAll();
        inventory = collections.list(CollectionId::Inventory).toArray();
        movements = collections.list(CollectionId::StockMovements).toArray();
        source = QStringLiteral("data set");
        return !movements.isEmpty();
    }

    void made() {
        QRandomGenerator random(20261215);
        for (int i = 0; i < productCount; ++i)
            inventory.append(
                QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                            {"name", QStringLiteral("Produit %1").arg(i, 3, 10, QLatin1Char('0'))},
                            {"category", "Bar"},
                            {"quantity", 0},
                            {"unit", "bouteille"},
                            {"saleUnit", "bouteille"},
                            {"buyPrice", 1200},
                            {"sellPrice", 2500},
                            {"sendToRestaurant", i < 40}});
        const qint64 start = QDateTime(QDate(2016, 12, 15), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 span = 3652LL * 86'400'000;
        for (int i = 0; i < movementCount; ++i) {
            const int kind = static_cast<int>(random.bounded(10));
            const QString type = kind == 0   ? movementType::in
                                 : kind == 1 ? movementType::adjust
                                             : movementType::out;
            movements.append(QJsonObject{
                {"id", QStringLiteral("m%1").arg(i)},
                {"productId", QStringLiteral("p%1").arg(random.bounded(productCount))},
                {"date",
                 isoMoment(QDateTime::fromMSecsSinceEpoch(start + span * i / movementCount, Qt::UTC))},
                {"type", type},
                {"quantityAdded", 1 + static_cast<int>(random.bounded(5))},
                {"previousStock", 10},
                {"newStock", 12},
                {"costPriceAtTime", 1200},
                {"comment", QStringLiteral("Sortie automatique depuis restauration — commande o%1").arg(i)}});
        }
        source = QStringLiteral("made");
    }

    // The first product takes movements of others until it has 5,000.
    void giveBusyProductItsMovements() {
        busyProduct = inventory.first().toObject().value("id").toString();
        int count = 0;
        for (const QJsonValue &value : movements)
            count += value.toObject().value("productId").toString() == busyProduct;
        for (qsizetype i = 0; i < movements.size() && count < busyMovements; ++i) {
            QJsonObject movement = movements.at(i).toObject();
            if (movement.value("productId").toString() == busyProduct)
                continue;
            movement.insert("productId", busyProduct);
            movements.replace(i, movement);
            ++count;
        }
    }
};

Stock &stock() {
    static Stock data;
    return data;
}

RecordSet &records() {
    static RecordSet set;
    if (set.list(CollectionId::StockMovements).isEmpty()) {
        set.set(CollectionId::Inventory, stock().inventory);
        set.set(CollectionId::StockMovements, stock().movements);
    }
    return set;
}

void describe(benchmark::State &state) {
    state.SetLabel(stock().source.toStdString());
    state.counters["movements"] = static_cast<double>(stock().movements.size());
}

// The movements list shown for the first time: the list built from the records, the model reset
// and the table painted.
void BM_ShowMovementsList(benchmark::State &state) {
    RecordSet &data = records();
    QTableView table;
    MovementTableModel model;
    table.setModel(&model);
    table.setGeometry(0, 0, 1100, 500);
    table.show();
    for (auto _ : state) {
        data.set(CollectionId::StockMovements, stock().movements); // nothing read before
        model.setRecords(data);
        table.repaint();
    }
    describe(state);
}
BENCHMARK(BM_ShowMovementsList)->Unit(benchmark::kMillisecond);

// The part of it that reads the records: the list in date order with its filter keys.
void BM_BuildMovementList(benchmark::State &state) {
    RecordSet &data = records();
    for (auto _ : state) {
        data.set(CollectionId::StockMovements, stock().movements);
        benchmark::DoNotOptimize(movementList(data)->rows().size());
    }
    describe(state);
}
BENCHMARK(BM_BuildMovementList)->Unit(benchmark::kMillisecond);

// The three filters typed one after another on the list shown.
void BM_FilterMovements(benchmark::State &state) {
    RecordSet &data = records();
    QTableView table;
    MovementTableModel model;
    table.setModel(&model);
    table.setGeometry(0, 0, 1100, 500);
    table.show();
    model.setRecords(data);
    const QDate day =
        utcDayOf(stock().movements.at(stock().movements.size() / 2).toObject().value("date").toString());
    int round = 0;
    for (auto _ : state) {
        MovementFilter filter;
        filter.search = ++round % 2 ? QStringLiteral(" produit 01") : QStringLiteral("PRODUIT 1");
        model.setFilter(filter);
        filter.type = movementType::out;
        model.setFilter(filter);
        filter.day = day;
        model.setFilter(filter);
        table.repaint();
    }
    describe(state);
}
BENCHMARK(BM_FilterMovements)->Unit(benchmark::kMillisecond);

// The first search and type filter on a list just shown: the product and the type of every row
// are read then.
void BM_FirstFilterAfterShow(benchmark::State &state) {
    RecordSet &data = records();
    QTableView table;
    MovementTableModel model;
    table.setModel(&model);
    table.setGeometry(0, 0, 1100, 500);
    table.show();
    for (auto _ : state) {
        state.PauseTiming();
        data.set(CollectionId::StockMovements, stock().movements);
        model.setFilter({});
        model.setRecords(data);
        state.ResumeTiming();
        MovementFilter filter;
        filter.search = QStringLiteral("produit 01");
        filter.type = movementType::out;
        model.setFilter(filter);
        table.repaint();
    }
    describe(state);
}
BENCHMARK(BM_FirstFilterAfterShow)->Unit(benchmark::kMillisecond);

// The earliest movement of the product with 5,000 movements corrected: every later stock of the
// product is rewritten. The index of the movements by product is already built (the list is
// shown); the change is applied to the records.
void BM_RebuildAfterEditingOneMovement(benchmark::State &state) {
    RecordSet &data = records();
    const RecordList &movements = data.list(CollectionId::StockMovements);
    QString earliest;
    QString earliestDate;
    for (const QJsonValue &value : movements) {
        const QJsonObject movement = value.toObject();
        if (movement.value("productId").toString() != stock().busyProduct)
            continue;
        const QString date = movement.value("date").toString();
        if (earliest.isEmpty() || date < earliestDate) {
            earliest = movement.value("id").toString();
            earliestDate = date;
        }
    }
    const bool listShown = state.range(0) == 1;
    movementIndex(data);
    int round = 0;
    qsizetype written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        movementIndex(data); // the index of the list shown
        if (listShown)
            movementList(data);
        state.ResumeTiming();
        MovementEditForm form{QString::number(40 + (++round % 2)), utcDayOf(earliestDate),
                              QStringLiteral("corrigé")};
        const Decision decision = editMovement(data, earliest, form, benchClock);
        if (!decision.isAccepted()) {
            state.SkipWithError("the correction was refused");
            break;
        }
        written = decision.change.operations().size();
        data.apply(decision.change);
        // The movements list shown is brought up to date with the correction.
        if (listShown)
            benchmark::DoNotOptimize(movementList(data)->rows().size());
    }
    describe(state);
    state.counters["operations"] = static_cast<double>(written);
}
// 0: the rule and its change applied; 1: the same with the movements list shown brought up to date.
BENCHMARK(BM_RebuildAfterEditingOneMovement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same rule alone, without applying its change.
void BM_RebuildRuleOnly(benchmark::State &state) {
    RecordSet &data = records();
    const std::shared_ptr<const MovementIndex> index = movementIndex(data);
    const std::vector<qsizetype> &positions = index->byProduct.value(stock().busyProduct);
    const QString last =
        data.list(CollectionId::StockMovements).at(positions.back()).toObject().value("id").toString();
    for (auto _ : state) {
        const Decision decision =
            editMovement(data, last, {QStringLiteral("3"), QDate(2026, 12, 1), {}}, benchClock);
        benchmark::DoNotOptimize(decision.change.operations().size());
    }
    describe(state);
}
BENCHMARK(BM_RebuildRuleOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runBenchmarksWithWidgets(argc, argv);
}
