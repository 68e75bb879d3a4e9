// Kills a program that is changing the record store at random instants, again and again, and
// checks after each kill that the store still opens and holds every change that was
// acknowledged (a change is acknowledged once `apply` returned true).
//
//   crash_store [--seconds N]        (30 seconds by default)
#include "domain/Clock.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace orvalia::domain;
using namespace orvalia::store;

namespace {

// One program plays both roles: the parent starts its own executable with `--child`, lets it
// write, kills it, then opens the same store file itself. The child's standard output carries the
// acknowledgements, so the parent compares the ids it read there with the guests it finds in the
// store. Store and acknowledged ids both last through the whole run, so each round checks the
// changes of the earlier rounds again.
const FixedClock crashClock{QDateTime(QDate(2026, 12, 15), QTime(9, 5), Qt::UTC)};

// The child: adds guests, changes a room and a booking, removes old bookings, and prints the id
// of each guest once its change is on the disk.
int runChild(const QString &path, const QString &run) {
    QString error;
    auto store = RecordStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "child cannot open: %s\n", qUtf8Printable(error));
        return 2;
    }
    Collections collections(*store, crashClock);
    collections.openAll();
    // The loop has no end of its own; only the parent's kill stops it.
    for (int i = 0;; ++i) {
        const QString guestId = run + QLatin1Char('-') + QString::number(i);
        const QString bookingId = QStringLiteral("b-") + guestId;
        // Needs at least four rooms in the store; `i` = 6 takes the room at index 2.
        QJsonObject room = collections.list(CollectionId::Rooms).at(i % 4).toObject();
        room.insert(QStringLiteral("status"),
                    i % 2 ? QStringLiteral("Occupée") : QStringLiteral("Disponible"));
        // Guest, booking, room and removal go into a single change, so one `apply` answers for
        // them together.
        Change change;
        change
            .insert(CollectionId::Guests,
                    QJsonObject{{"id", guestId}, {"name", QString(300, QLatin1Char('g'))}})
            .insertAtStart(CollectionId::Bookings, QJsonObject{{"id", bookingId}, {"guestId", guestId}})
            .replace(CollectionId::Rooms, room);
        const QJsonArray bookings = collections.list(CollectionId::Bookings).toArray();
        // New bookings enter at the start, so the last is the oldest. The size is read before the
        // insertion: a list that grows to 21 then loses one for each one added and stays at 21.
        if (bookings.size() > 20)
            change.remove(CollectionId::Bookings, bookings.last().toObject().value("id").toString());
        if (collections.apply(change)) {
            std::printf("%s\n", qPrintable(guestId));
            // Output to a pipe is buffered, and a kill would discard ids still held in the buffer.
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    int seconds = 30;
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0)
        seconds = std::atoi(argv[2]);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.sqlite3"));
    QSet<QString> acknowledged;
    int runs = 0;
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000 && failures == 0) {
        QProcess child;
        // The run number makes guest ids unique across children: `run1-0` and `run2-0` can share
        // the store.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), path, QStringLiteral("run%1").arg(++runs)});
        child.waitForStarted();
        // From 30 to 599 ms, as the upper bound is excluded.
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(30, 600)));
        child.kill();
        // The child must be gone before its output is collected and the store is opened here.
        child.waitForFinished();
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            // The text after the final newline is an empty piece, not an id.
            if (!line.isEmpty())
                acknowledged.insert(QString::fromLatin1(line));
        }

        QString error;
        auto store = RecordStore::open(path, &error);
        if (!store) {
            std::printf("run %d: the store does not open: %s\n", runs, qUtf8Printable(error));
            ++failures;
            break;
        }
        Collections collections(*store, crashClock);
        collections.openAll();
        QSet<QString> present;
        for (const QJsonValue &guest : collections.list(CollectionId::Guests))
            present.insert(guest.toObject().value("id").toString());
        // The check goes one way: a guest written but not yet printed when the kill came is no
        // failure.
        for (const QString &id : std::as_const(acknowledged)) {
            if (!present.contains(id)) {
                std::printf("run %d: acknowledged change %s is missing\n", runs, qPrintable(id));
                ++failures;
            }
        }
        // The child only replaces rooms, so their number must remain four.
        if (collections.list(CollectionId::Rooms).size() != 4 || !collections.setAsideKeys().isEmpty()) {
            std::printf("run %d: the rooms or other records were damaged\n", runs);
            ++failures;
        }
    }
    std::printf("%d kills, %lld acknowledged changes, %d failures\n", runs,
                static_cast<long long>(acknowledged.size()), failures);
    return failures == 0 ? 0 : 1;
}
