#pragma once

#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "support/FakeServices.h"
#include "widgets/AppServices.h"
#include "widgets/Style.h"

#include <QApplication>
#include <QJsonArray>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace orvalia::test {

// What the application sets once at start: the French locale and the one style sheet.
inline void setUpLikeTheApplication() {
    widgets::applyApplicationSetUp(*qApp);
}

struct SavedPdf {
    QString name;
    QStringList lines;
    QString pageFormat;
};

// A store in a throw-away folder, the collections over it, a clock standing at a chosen moment
// and the services a view is handed, over a 1280 × 820 window.
class AppFixture {
public:
    explicit AppFixture(const QDateTime &now = QDateTime(QDate(2024, 5, 2), QTime(10, 0)))
        : clock(now) {
        setUpLikeTheApplication();
        QString error;
        store = store::RecordStore::open(dir.filePath(QStringLiteral("store.db")), &error);
        collections = std::make_unique<store::Collections>(*store, clock);
        collections->openAll();
        host = std::make_unique<QWidget>();
        host->resize(1280, 820);
        host->show();
        services = std::make_unique<widgets::AppServices>(widgets::AppServices{
            *collections,
            dialogs,
            clock,
            ids,
            files,
            [this](const QString &name, const widgets::PdfLines &lines, const QString &format) {
                pdfs.append({name, lines.toList(), format});
                return true;
            },
            {},
            host.get()});
    }

    void set(domain::CollectionId id, const QJsonArray &records) { collections->replaceAll(id, records); }
    const domain::RecordList &list(domain::CollectionId id) const { return collections->list(id); }

    QTemporaryDir dir;
    domain::FixedClock clock;
    domain::SequentialIdSource ids;
    FakeDialogs dialogs;
    FakeFiles files;
    QList<SavedPdf> pdfs;
    std::unique_ptr<store::RecordStore> store;
    std::unique_ptr<store::Collections> collections;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<widgets::AppServices> services;
};

} // namespace orvalia::test
