// The restaurant's financial statement written page by page, for a month and for ten years at
// once, from the ten-year data set:
//
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_statement
//
// The data are restored into a store and read as the application holds them at rest, with the
// ledger that "Comptabilité" shows already built. Each benchmark then composes the statement over
// its period and writes the PDF to a file as the program does (QSaveFile), and reports its time
// and the memory: the resident size at rest, the peak during the writing (VmHWM, reset before it)
// and the growth between the two. The peak must stay within 448 MB for ten years at once; the
// "whole document" benchmark writes the same ten years the way documents were written before
// (every line gathered, every page drawn, then the file), for comparison. With
// ORVALIA_BENCH_OUTPUT naming a folder, the statements written are kept there to be looked at.
// The last benchmark opens the ten years with the preview's reader, for what the preview adds.
#include "documents/DocumentEngine.h"
#include "domain/Clock.h"
#include "domain/Records.h"
#include "domain/ledger/Ledger.h"
#include "domain/ledger/RestaurantStatement.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::documents;
using namespace orvalia::store;

namespace {

const FixedClock benchClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC));

struct TenYears {
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<Collections> collections;
    std::shared_ptr<const Ledger> ledger;
    QDate firstDay;
    QDate lastDay;
    QString error;

    TenYears() {
        if (qEnvironmentVariableIsEmpty("ORVALIA_BENCH_BACKUP")) {
            error = QStringLiteral("set ORVALIA_BENCH_BACKUP to a backup file");
            return;
        }
        store = RecordStore::open(dir.filePath(QStringLiteral("bench.sqlite3")), &error);
        if (!store)
            return;
        if (!restoreBackup(*store, readBackupFile())) {
            error = QStringLiteral("the backup could not be restored");
            return;
        }
        collections = std::make_unique<Collections>(*store, benchClock);
        collections->openAll();
        for (CollectionId id : allCollections) {
            if (id != CollectionId::Settings)
                collections->list(id);
        }
        ledger = std::make_shared<const Ledger>(buildLedger(*collections));
        for (qsizetype i = 0; i < ledger->size(); ++i) {
            const QDate day = QDateTime::fromMSecsSinceEpoch(ledger->entry(i).instant).toLocalTime().date();
            if (ledger->entry(i).instant == std::numeric_limits<qint64>::min() || !day.isValid())
                continue;
            if (!lastDay.isValid() || day > lastDay)
                lastDay = day;
            if (!firstDay.isValid() || day < firstDay)
                firstDay = day;
        }
        // What reading the backup took is given back, as the program at rest has it.
        malloc_trim(0);
    }
};

TenYears &tenYears() {
    static TenYears data;
    return data;
}

RestaurantStatement statementOver(const StatementPeriod &period) {
    TenYears &data = tenYears();
    return composeRestaurantStatement(data.ledger, QStringLiteral("Hôtel des Orchidées"),
                                      data.collections->currency(), benchClock.now(), QStringLiteral("a4"),
                                      period);
}

// The number of pages of a written file, read from its page tree.
double pagesOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(4 * 1024 * 1024);
    const qsizetype at = head.indexOf("/Count ");
    return at < 0 ? 0 : head.mid(at + 7, 12).split(' ').value(0).toDouble();
}

void run(benchmark::State &state, const StatementPeriod &period, bool whole, const QString &name) {
    TenYears &data = tenYears();
    if (!data.error.isEmpty()) {
        state.SkipWithError(data.error.toUtf8().constData());
        return;
    }
    const QString folder = qEnvironmentVariable("ORVALIA_BENCH_OUTPUT", data.dir.path());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    malloc_trim(0);
    const double rest = statusMegabytes("VmRSS");
    resetPeak();
    qsizetype entries = 0;
    for (auto _ : state) {
        const RestaurantStatement statement = statementOver(period);
        entries = statement.entryCount();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the file could not be opened");
            return;
        }
        bool written = false;
        if (whole) {
            const QByteArray pdf = buildDocumentPdf(statement.lines(), statement.pageFormat);
            written = file.write(pdf) == pdf.size();
        } else {
            written = writeDocumentPdf([&statement](const LineSink &line) { statement.forEachLine(line); },
                                       statement.pageFormat, file);
        }
        if (!written || !file.commit()) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    const double peak = statusMegabytes("VmHWM");
    state.counters["entries"] = double(entries);
    state.counters["pages"] = pagesOf(path);
    state.counters["pdf_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    state.counters["rest_MB"] = rest;
    state.counters["peak_MB"] = peak;
    state.counters["growth_MB"] = peak - rest;
}

StatementPeriod lastMonth() {
    const QDate last = tenYears().lastDay;
    return quickPeriod(QuickPeriod::LastMonth, last.isValid() ? last : QDate(2026, 12, 15));
}

StatementPeriod everything() {
    return {tenYears().firstDay, tenYears().lastDay};
}

// The last whole month of the data set.
void BM_StatementMonth(benchmark::State &state) {
    run(state, lastMonth(), false, QStringLiteral("month"));
}
BENCHMARK(BM_StatementMonth)->Unit(benchmark::kMillisecond);

// Every day of the ten years at once.
void BM_StatementTenYears(benchmark::State &state) {
    run(state, everything(), false, QStringLiteral("ten-years"));
}
BENCHMARK(BM_StatementTenYears)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same ten years gathered whole before they are written, as every document was before.
void BM_StatementTenYearsWholeDocument(benchmark::State &state) {
    run(state, everything(), true, QStringLiteral("ten-years-whole"));
}
BENCHMARK(BM_StatementTenYearsWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// The ten-year statement opened by the preview's reader (Qt PDF): what the preview adds to the
// memory for the longest document. The preview shows a long document a page at a time, reading
// the size of the page shown alone (argument 1); pages shown one under the other would read the
// size of every page first (the larger argument).
void BM_PreviewReadsTenYears(benchmark::State &state) {
    TenYears &data = tenYears();
    if (!data.error.isEmpty()) {
        state.SkipWithError(data.error.toUtf8().constData());
        return;
    }
    const QString path = data.dir.filePath(QStringLiteral("preview.pdf"));
    {
        const RestaurantStatement statement = statementOver(everything());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            !writeDocumentPdf([&statement](const LineSink &line) { statement.forEachLine(line); },
                              statement.pageFormat, file) ||
            !file.commit()) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    malloc_trim(0);
    const double rest = statusMegabytes("VmRSS");
    resetPeak();
    int pages = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&file);
        pages = document.pageCount();
        double height = 0;
        for (int page = 0; page < std::min(pages, int(state.range(0))); ++page)
            height += document.pagePointSize(page).height();
        benchmark::DoNotOptimize(height);
    }
    const double peak = statusMegabytes("VmHWM");
    state.counters["pages"] = pages;
    state.counters["rest_MB"] = rest;
    state.counters["peak_MB"] = peak;
    state.counters["growth_MB"] = peak - rest;
}
BENCHMARK(BM_PreviewReadsTenYears)->Arg(1)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    tenYears();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
