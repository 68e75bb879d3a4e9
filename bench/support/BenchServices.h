#pragma once

// What the benchmarks of views share: services that answer without a user, and the run of the
// benchmarks inside an application with widgets.

#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/AppServices.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvalia::bench {

// Dialogs that show nothing: alerts pass, confirmations are accepted, text prompts are cancelled.
class SilentDialogs final : public widgets::DialogService {
public:
    void showAlert(const QString &) override {}
    void showAlertAndWait(const QString &) override {}
    bool askConfirm(const QString &, const QString &, const QString &) override { return true; }
    std::optional<QString> askText(const QString &, const widgets::TextPromptOptions &) override {
        return std::nullopt;
    }
};

// File choosers that choose nothing.
class NoFiles final : public widgets::FileDialogs {
public:
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, bool) override { return {}; }
};

// A store in a folder of its own with its collections opened, and the services views are made with
// over a host window of the application's size. The fixtures of the benchmarks fill the store.
struct ViewsFixture {
    QTemporaryDir dir;
    domain::FixedClock clock;
    domain::SequentialIdSource ids;
    SilentDialogs dialogs;
    NoFiles files;
    std::unique_ptr<store::RecordStore> store;
    std::unique_ptr<store::Collections> collections;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<widgets::AppServices> services;

    // The store restored from `backup` first when it is not empty.
    explicit ViewsFixture(const QDateTime &now, const QByteArray &backup = {})
        : clock(now) {
        QString error;
        store = store::RecordStore::open(dir.filePath(QStringLiteral("bench.sqlite3")), &error);
        if (!backup.isEmpty())
            store::restoreBackup(*store, backup);
        collections = std::make_unique<store::Collections>(*store, clock);
        collections->openAll();
        host = std::make_unique<QWidget>();
        host->resize(1280, 820);
        host->show();
        services = std::make_unique<widgets::AppServices>(widgets::AppServices{
            *collections, dialogs, clock, ids, files, {}, [](auto &&...) {}, host.get()});
    }
};

// Runs the benchmarks of the command line in an application with widgets (on the offscreen
// platform unless another is asked for): `prepare` before the first (what every benchmark
// shares), `release` after the last, while the application still lives.
inline int runBenchmarksWithWidgets(int argc, char **argv, const std::function<void()> &prepare = {},
                                    const std::function<void()> &release = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (release)
        release();
    return 0;
}

} // namespace orvalia::bench
