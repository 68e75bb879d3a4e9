// A desk of a shared establishment that dies in the middle of a write: it writes two changes and
// says so, then starts a third and, once the change has its number and its rows are written but
// before anything is committed, says "inside <number>" and waits. At the next line on its standard
// input (or when the input closes) it kills itself with SIGKILL, as a desk whose power is cut.
//   desk_killed_mid_write <database>     (the server is given by ORVALIA_TEST_PG_*)

#include "domain/Clock.h"
#include "store/Collections.h"
#include "store/SharedStore.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

using namespace orvalia::domain;
using namespace orvalia::store;

namespace {

// The shared store, with every write passed through, and a way to die inside one.
class DyingStore final : public RecordStore {
public:
    explicit DyingStore(std::unique_ptr<SharedStore> store)
        : RecordStore(store->path(), {})
        , m_store(std::move(store)) {}

    // The next write dies once its work is done, before it is committed.
    bool dieInNextWrite = false;

    std::optional<StoredValue> readValue(const QString &key) const override {
        return m_store->readValue(key);
    }
    std::optional<bool> holdsList(const QString &key) const override { return m_store->holdsList(key); }
    bool forEachItem(const QString &key,
                     const std::function<bool(qint64, QByteArrayView)> &each) const override {
        return m_store->forEachItem(key, each);
    }
    qsizetype itemCount(const QString &key) const override { return m_store->itemCount(key); }
    bool clear(QString *error) override { return m_store->clear(error); }
    QStringList keys() const override { return m_store->keys(); }
    QList<std::pair<QString, QString>> setAsideEntries() const override { return m_store->setAsideEntries(); }
    qint64 dataSize() const override { return m_store->dataSize(); }
    std::unique_ptr<RecordStore> openReader() const override { return nullptr; }
    bool isShared() const override { return true; }
    qint64 lastSequence() const override { return m_store->lastSequence(); }
    std::optional<CatchUp> changesSince(qint64 sequence) const override {
        return m_store->changesSince(sequence);
    }
    void watchOtherDesks(std::function<void()> changed) override {
        m_store->watchOtherDesks(std::move(changed));
    }

    bool transaction(const std::function<bool(StoreWriter &)> &work, QString *error,
                     bool *diskFull) override {
        return m_store->transaction(
            [&](StoreWriter &writer) {
                const bool done = work(writer);
                if (dieInNextWrite) {
                    std::printf("inside %lld\n", static_cast<long long>(writer.sequence()));
                    std::fflush(stdout);
                    std::string line;
                    std::getline(std::cin, line);
                    std::raise(SIGKILL);
                }
                return done;
            },
            error, diskFull);
    }

private:
    std::unique_ptr<SharedStore> m_store;
};

QJsonObject guest(const QString &id, const QString &name) {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    QString error;
    std::unique_ptr<SharedStore> shared =
        SharedStore::open(orvalia::testing::testServer(arguments.at(1)), &error);
    if (!shared) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    DyingStore store(std::move(shared));
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    Collections collections(store, clock);
    collections.openAll();

    for (const QString &id : {QStringLiteral("acked-1"), QStringLiteral("acked-2")}) {
        if (!collections.apply(Change().insert(CollectionId::Guests, guest(id, QStringLiteral("Rasoa"))),
                               &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("acknowledged %s\n", qPrintable(id));
        std::fflush(stdout);
    }

    // A change that touches what the others hold: a record replaced, one removed, new ones.
    store.dieInNextWrite = true;
    collections.apply(
        Change()
            .replace(CollectionId::Guests, guest(QStringLiteral("acked-1"), QStringLiteral("Jamais")))
            .remove(CollectionId::Guests, QStringLiteral("first"))
            .insert(CollectionId::Guests, guest(QStringLiteral("lost-1"), QStringLiteral("Jamais")))
            .insert(CollectionId::Orders, QJsonObject{{QStringLiteral("id"), QStringLiteral("lost-2")}}));
    return 3; // never reached: the desk died inside the write
}
