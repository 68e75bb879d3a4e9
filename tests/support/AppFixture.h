#pragma once

#include "widgets/AppServices.h"
#include "domain/Clock.h"
#include "store/Collections.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "domain/IdSource.h"
#include "store/RecordStore.h"

#include <QJsonArray>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace orvalia::test {

// Records every message and question, and answers questions from a queue (true, then the
// default, when the queue is empty).
class FakeDialogs final : public DialogService {
public:
    void showAlert(const QString &message) override { alerts << message; }
    void showAlertAndWait(const QString &message) override { alerts << message; }
    bool askConfirm(const QString &message, const QString &confirmLabel, const QString &) override {
        questions << message + QStringLiteral(" [") + confirmLabel + QLatin1Char(']');
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    std::optional<QString> askText(const QString &message, const TextPromptOptions &) override {
        questions << message;
        return std::nullopt;
    }

    QStringList alerts;
    QStringList questions;
    QList<bool> answers;
};

class FakeFileDialogs final : public FileDialogs {
public:
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, bool) override { return chosen; }

    QStringList chosen;
};

struct SavedPdf {
    QString name;
    QStringList lines;
    QString pageFormat;
};

// A store in a throw-away folder, the collections over it, a clock standing at a chosen moment
// and the services a view is handed, over a 1280 × 820 window.
class FrontDeskFixture {
public:
    explicit FrontDeskFixture(const QDateTime &now = QDateTime(QDate(2024, 5, 2), QTime(10, 0)))
        : clock(now) {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QString error;
        store = RecordStore::open(dir.filePath(QStringLiteral("store.db")), &error);
        collections = std::make_unique<Collections>(*store, clock);
        collections->openAll();
        host = std::make_unique<QWidget>();
        host->resize(1280, 820);
        host->show();
        services = std::make_unique<AppServices>(
            AppServices{*collections,
                        dialogs,
                        clock,
                        ids,
                        files,
                        [this](const QString &name, const QStringList &lines, const QString &format) {
                            pdfs.append({name, lines, format});
                            return true;
                        },
                        {},
                        host.get()});
    }

    void set(CollectionId id, const QJsonArray &records) { collections->replaceAll(id, records); }
    const QJsonArray &list(CollectionId id) const { return collections->list(id); }

    QTemporaryDir dir;
    FixedClock clock;
    SequentialIdSource ids;
    FakeDialogs dialogs;
    FakeFileDialogs files;
    QList<SavedPdf> pdfs;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<Collections> collections;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<AppServices> services;
};

} // namespace orvalia::test
