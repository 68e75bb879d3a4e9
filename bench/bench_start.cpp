// The start of the window with years of data beside an empty store: the store opened and
// checked, the collections read, and the working screen (a user signed in, the dashboard) shown.
//
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_start
//
// With a screen reader's bus (at-spi2-core) and a listener on it, on an X display:
//
//   bench/support/with-screen-reader.sh bench_start --benchmark_filter='saveGuest|firstOpening'
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Guest.h"
#include "host/ApplicationContext.h"
#include "host/MainWindow.h"
#include "shell/Shell.h"
#include "store/Accounts.h"
#include "store/Backup.h"
#include "store/RecordStore.h"

#include "store/Collections.h"

#include "support/BenchSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <malloc.h>
#include <sys/resource.h>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;
using namespace orvalia::host;

namespace {

const FixedClock benchClock{QDateTime(QDate(2026, 12, 15), QTime(9, 5), Qt::UTC)};

// A store holding a signed-in user, so that the start goes to the working screen.
QString makeStore(const QTemporaryDir &dir, const QString &name, const QByteArray &backup) {
    const QString path = dir.filePath(name);
    QString error;
    auto store = RecordStore::open(path, &error);
    if (!backup.isEmpty())
        restoreBackup(*store, backup);
    store->write(usersKey,
                 QStringLiteral("[{\"id\":\"u1\",\"username\":\"hery\",\"fullName\":\"Hery Rakoto\","
                                "\"role\":\"Administrateur\"}]"));
    store->write(sessionKey, QStringLiteral("u1"));
    return path;
}

struct Stores {
    QTemporaryDir dir;
    QString empty;
    QString years;
    Stores() {
        empty = makeStore(dir, QStringLiteral("empty.sqlite3"), {});
        if (const QByteArray backup = readBackupFile(); !backup.isEmpty())
            years = makeStore(dir, QStringLiteral("years.sqlite3"), backup);
    }
    static Stores &instance() {
        static Stores stores;
        return stores;
    }
};

// The store of the benchmark's argument `arg`: 0 empty, 1 years of data (skipped without them).
QString storePath(benchmark::State &state, int arg) {
    const QString path = state.range(arg) == 0 ? Stores::instance().empty : Stores::instance().years;
    if (path.isEmpty())
        state.SkipWithError("set ORVALIA_BENCH_BACKUP to a backup file");
    return path;
}

// The start to the working screen; with `untilHistoriesRead`, until the worker thread has read
// every long list and the dashboard shows its figures instead of "Chargement des données…" (the
// peak memory is then that of the whole run so far).
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void start(benchmark::State &state, bool untilHistoriesRead) {
    const QString path = storePath(state, 0);
    if (path.isEmpty())
        return;
    // The CPU time of every thread (the worker's readers and the integrity check with the window's
    // own), which a loaded machine does not inflate as it does the wall time.
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        QString error;
        RecordStore::Options options;
        options.checkAfterOpening = true; // as the application opens its store
        auto store = RecordStore::open(path, &error, options);
        SequentialIdSource ids;
        MainWindow window(buildApplicationContext(), *store, benchClock, ids, FirstRunConfig{});
        window.show();
        QCoreApplication::processEvents();
        if (!window.shell().currentUser())
            state.SkipWithError("not on the working screen");
        if (!untilHistoriesRead)
            continue;
        window.shell().collections().finishLoading();
        store->waitForIntegrity();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QList<QLabel *> labels = window.shell().currentViewWidget()->findChildren<QLabel *>();
        if (std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
                return label->text() == QStringLiteral("Chargement des données…");
            }))
            state.SkipWithError("the dashboard still shows that it is loading");
        state.counters["resident_MB"] = statusMegabytes("VmRSS");
    }
    state.counters["process_cpu_ms"] =
        (processCpuMs() - cpuBefore) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (untilHistoriesRead) {
        state.counters["peak_MB"] = peakMegabytes();
    }
    state.SetLabel(state.range(0) == 0 ? "empty store" : "years of data");
}
void startToWorkingScreen(benchmark::State &state) {
    start(state, false);
}
void startUntilHistoriesRead(benchmark::State &state) {
    start(state, true);
}
BENCHMARK(startToWorkingScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(startUntilHistoriesRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Switching to each view once the histories are read, as a user going through the sidebar: the
// view built, laid out and painted.
const QStringList viewIds = {
    QStringLiteral("dashboard"), QStringLiteral("settings"),  QStringLiteral("guests"),
    QStringLiteral("hotel"),     QStringLiteral("inventory"), QStringLiteral("restaurant"),
    QStringLiteral("billing"),   QStringLiteral("personnel"), QStringLiteral("accounting")};

void switchToView(benchmark::State &state) {
    const QString path = storePath(state, 1);
    if (path.isEmpty())
        return;
    QString error;
    auto store = RecordStore::open(path, &error);
    SequentialIdSource ids;
    MainWindow window(buildApplicationContext(), *store, benchClock, ids, FirstRunConfig{});
    window.show();
    QCoreApplication::processEvents();
    window.shell().collections().finishLoading();
    QCoreApplication::processEvents();
    const QString view = viewIds.at(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        window.shell().showView(QStringLiteral("dashboard") == view ? QStringLiteral("settings")
                                                                    : QStringLiteral("dashboard"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window.shell().showView(view);
        QCoreApplication::processEvents();
        window.repaint();
    }
    const QString label =
        view + (state.range(1) == 0 ? QStringLiteral(", empty store") : QStringLiteral(", years of data"));
    state.SetLabel(label.toStdString());
}
BENCHMARK(switchToView)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Memory while a user goes through every view once after the start, the long lists read: the
// resident size at rest before the first view, the peak on the way (each view built, laid out
// and painted at 1080 × 700) and the growth between the two. With years of data the peak must
// stay within twice their JSON size; run alone (--benchmark_filter=goThrough) the rest is the
// application's own.
void goThroughEveryView(benchmark::State &state) {
    const QString path = storePath(state, 0);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        QString error;
        auto store = RecordStore::open(path, &error);
        SequentialIdSource ids;
        MainWindow window(buildApplicationContext(), *store, benchClock, ids, FirstRunConfig{});
        window.resize(1080, 700);
        window.show();
        QCoreApplication::processEvents();
        window.shell().collections().finishLoading();
        QCoreApplication::processEvents();
        // What earlier benchmarks of the run freed goes back to the system, so that the rest is
        // this window's.
        malloc_trim(0);
        const double rest = statusMegabytes("VmRSS");
        state.counters["rest_MB"] = rest;
        resetPeak();
        for (const QString &view : viewIds) {
            window.shell().showView(view);
            QCoreApplication::processEvents();
            window.repaint();
        }
        state.counters["peak_MB"] = statusMegabytes("VmHWM");
        state.counters["growth_MB"] = statusMegabytes("VmHWM") - rest;
    }
    state.SetLabel(state.range(0) == 0 ? "empty store" : "years of data");
}
BENCHMARK(goThroughEveryView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A screen reader asks for the object of every event; the platform's bridge does so over its bus.
// On the offscreen platform this handler does the same in the process, so that what the widgets
// do for accessibility (their events, the tables' interfaces) is counted, without the bus. Under
// a real bus (see main) the platform's own bridge answers the screen reader instead.
void readEveryEvent(QAccessibleEvent *event) {
    if (QAccessibleInterface *object = event->accessibleInterface()) {
        benchmark::DoNotOptimize(object->text(QAccessible::Name));
        benchmark::DoNotOptimize(object->childCount());
    }
}

bool realScreenReaderBus() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void useAccessibility(bool on) {
    if (!realScreenReaderBus())
        QAccessible::installUpdateHandler(on ? readEveryEvent : nullptr);
    QAccessible::setActive(on);
}

struct OpenWindow {
    std::unique_ptr<RecordStore> store;
    SequentialIdSource ids;
    std::unique_ptr<MainWindow> window;
    explicit OpenWindow(const QString &path) {
        QString error;
        store = RecordStore::open(path, &error);
        window = std::make_unique<MainWindow>(buildApplicationContext(), *store, benchClock, ids,
                                              FirstRunConfig{});
        window->resize(1080, 700);
        window->show();
        QCoreApplication::processEvents();
        window->shell().collections().finishLoading();
        QCoreApplication::processEvents();
    }
};

// Saving a new guest from the open register, as the form's "Enregistrer" does: the rule, the
// change written, every view told, and the window painted; with a screen reader or without.
void saveGuestInTheRegister(benchmark::State &state) {
    const QString path = storePath(state, 0);
    if (path.isEmpty())
        return;
    useAccessibility(state.range(1) == 1);
    OpenWindow open(path);
    open.window->shell().showView(QStringLiteral("guests"));
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        GuestForm form;
        form.name = QStringLiteral("RAKOTO Benchmark %1").arg(++n);
        form.phone = QStringLiteral("034 00 000 00");
        const Decision decision =
            saveGuest(open.window->shell().collections(), form, QString(), benchClock, open.ids);
        if (!decision.isAccepted() || !open.window->shell().collections().apply(decision.change))
            state.SkipWithError("the guest was not saved");
        QCoreApplication::processEvents();
        open.window->repaint();
    }
    useAccessibility(false);
    state.SetLabel(std::string(state.range(0) == 0 ? "empty store" : "years of data") +
                   (state.range(1) == 1 ? ", screen reader" : ""));
}
BENCHMARK(saveGuestInTheRegister)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The first opening of a view in a new window, as a user going through the sidebar after the
// start; with a screen reader or without.
void firstOpeningOfAView(benchmark::State &state) {
    const QString path = storePath(state, 0);
    if (path.isEmpty())
        return;
    useAccessibility(state.range(2) == 1);
    const QString view = viewIds.at(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        OpenWindow open(path);
        state.ResumeTiming();
        open.window->shell().showView(view);
        QCoreApplication::processEvents();
        open.window->repaint();
        state.PauseTiming();
        open.window.reset();
        state.ResumeTiming();
    }
    useAccessibility(false);
    const QString label =
        view + (state.range(0) == 0 ? QStringLiteral(", empty store") : QStringLiteral(", years of data")) +
        (state.range(2) == 1 ? QStringLiteral(", screen reader") : QString());
    state.SetLabel(label.toStdString());
}
BENCHMARK(firstOpeningOfAView)
    ->ArgsProduct({{0, 1}, {2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    shareOneMemoryArena(); // as the application does
    // Offscreen unless told otherwise: QT_QPA_PLATFORM=xcb with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    // under an AT-SPI bus measures the screen reader's cases through the real bridge.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
