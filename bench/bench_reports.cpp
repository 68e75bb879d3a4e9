// The reports over ten years of business: a month's report must take ≤ 100 ms, a year's ≤ 500 ms
// and ten years' ≤ 3 s (each with its previous period of the same length); the CSV of the whole
// ledger ≤ 2 s and its XLSX ≤ 5 s.
//
// The records come from a backup file named by ORVALIA_BENCH_BACKUP (the ten-year data set):
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_reports
// The values the application derives from the long lists when it reads them (the ledger's
// entries, the orders' digest, the movements list) are computed once first, as the store's worker
// does at start; the reports are measured from there.
#include "domain/DerivedValues.h"
#include "domain/Records.h"
#include "domain/ledger/Ledger.h"
#include "domain/reports/ReportExport.h"
#include "domain/reports/Reports.h"
#include "exports/ListExport.h"
#include "exports/XlsxExport.h"

#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;

namespace {

const QDate today(2026, 12, 15);

std::unique_ptr<RecordSet> tenYears() {
    auto set = std::make_unique<RecordSet>();
    const QByteArray content = readBackupFile();
    if (content.isEmpty())
        return set;
    const QJsonObject backup = QJsonDocument::fromJson(content).object();
    for (const CollectionId id : allCollections) {
        const QByteArray text = backup.value(collectionKey(id)).toString().toUtf8();
        const QJsonDocument document = QJsonDocument::fromJson(text);
        if (id == CollectionId::Settings)
            set->setSettings(document.object());
        else
            set->set(id, RecordList(document.array()));
    }
    computeDerivedValues(*set);
    return set;
}

RecordSet &records() {
    static const std::unique_ptr<RecordSet> set = tenYears();
    return *set;
}

bool loaded(benchmark::State &state) {
    if (records().list(CollectionId::Transactions).isEmpty()) {
        state.SkipWithError("set ORVALIA_BENCH_BACKUP to a backup file");
        return false;
    }
    return true;
}

// 0: the month before today's, 1: this year, 2: the ten years up to today.
ReportPeriod periodOf(int span) {
    switch (span) {
    case 0:
        return ReportPeriod::containing(ReportPeriod::Kind::Month, today.addMonths(-1));
    case 1:
        return ReportPeriod::containing(ReportPeriod::Kind::Year, today);
    default:
        return ReportPeriod::between(today.addYears(-10).addDays(1), today);
    }
}

void BM_Report(benchmark::State &state) {
    if (!loaded(state))
        return;
    const auto kind = static_cast<ReportKind>(state.range(0));
    const ReportPeriod period = periodOf(static_cast<int>(state.range(1)));
    qsizetype rows = 0;
    for (auto _ : state) {
        const Report report = computeReport(records(), kind, period);
        rows = report.tables.isEmpty() ? 0 : report.tables.first().rowCount();
        benchmark::DoNotOptimize(report.figures.data());
    }
    state.SetLabel(QString(reportTitle(kind) + QStringLiteral(" — ") + period.label()).toStdString());
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Report)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->ArgNames({"report", "span"})
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.1);

std::shared_ptr<const Ledger> wholeLedger() {
    return std::make_shared<const Ledger>(buildLedger(records()));
}

void BM_LedgerCsv(benchmark::State &state) {
    if (!loaded(state))
        return;
    const LedgerTable table(wholeLedger());
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray csv = csvOfTable(table);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.constData());
    }
    state.counters["entries"] = static_cast<double>(table.rowCount());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LedgerCsv)->Unit(benchmark::kMillisecond);

void BM_LedgerXlsx(benchmark::State &state) {
    if (!loaded(state))
        return;
    const LedgerTable table(wholeLedger());
    const QString path = QDir::temp().filePath(QStringLiteral("bench_reports_ledger.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!orvalia::exports::writeXlsx(path, QStringLiteral("Grand livre"), {&table}, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["entries"] = static_cast<double>(table.rowCount());
    state.counters["MB"] = static_cast<double>(QFile(path).size()) / 1e6;
    QFile::remove(path);
}
BENCHMARK(BM_LedgerXlsx)->Unit(benchmark::kMillisecond);

// The ledger's list as "Exporter CSV" / "Exporter Excel" write it: the positions its filter keeps
// (here every entry), written to a file.
void ledgerListExport(benchmark::State &state, orvalia::exports::ListFormat format) {
    if (!loaded(state))
        return;
    const std::shared_ptr<const Ledger> ledger = wholeLedger();
    const LedgerTable table(ledger, LedgerPositions::every(ledger->size()));
    const QString path = QDir::temp().filePath(QStringLiteral("bench_reports_ledger_list.") +
                                               orvalia::exports::formatExtension(format));
    const QString title = orvalia::exports::listTitle(QStringLiteral("Grand livre"), {});
    for (auto _ : state) {
        const QString message = orvalia::exports::exportList(path, format, table, title);
        if (!message.endsWith(path) || message.startsWith(QStringLiteral("Impossible")))
            state.SkipWithError(message.toStdString().c_str());
    }
    state.counters["entries"] = static_cast<double>(table.rowCount());
    state.counters["MB"] = static_cast<double>(QFile(path).size()) / 1e6;
    QFile::remove(path);
}

void BM_LedgerListCsv(benchmark::State &state) {
    ledgerListExport(state, orvalia::exports::ListFormat::Csv);
}
BENCHMARK(BM_LedgerListCsv)->Unit(benchmark::kMillisecond);

void BM_LedgerListXlsx(benchmark::State &state) {
    ledgerListExport(state, orvalia::exports::ListFormat::Xlsx);
}
BENCHMARK(BM_LedgerListXlsx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
