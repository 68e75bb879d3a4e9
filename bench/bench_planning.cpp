// The room chart over ten years of bookings: 200 rooms × 31 days must open in ≤ 50 ms and page
// by a week in ≤ 16 ms, the chart drawn each time.
//
// The bookings come from a backup file named by ORVALIA_BENCH_BACKUP (the ten-year data set of
// 20 rooms), its rooms and their bookings copied ten times over to make 200 rooms:
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_planning
// Without it, ten years of generated stays (two a week per room) are used.
#include "domain/Records.h"
#include "domain/frontdesk/BookingCalendar.h"
#include "frontdesk/PlanningView.h"

#include "support/BenchSupport.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::frontdesk;

namespace {

constexpr int roomCopies = 10;
const QDate today(2026, 12, 15);

QJsonArray backupList(const QJsonObject &backup, const char *key) {
    return QJsonDocument::fromJson(backup.value(QLatin1StringView(key)).toString().toUtf8()).array();
}

std::unique_ptr<RecordSet> tenYears() {
    QJsonArray rooms;
    QJsonArray guests;
    QJsonArray bookings;
    if (const QByteArray content = readBackupFile(); !content.isEmpty()) {
        const QJsonObject backup = QJsonDocument::fromJson(content).object();
        const QJsonArray baseRooms = backupList(backup, "hotel_rooms");
        const QJsonArray baseBookings = backupList(backup, "hotel_bookings");
        guests = backupList(backup, "hotel_guests");
        for (int copy = 0; copy < roomCopies; ++copy) {
            const QString suffix = QStringLiteral("-%1").arg(copy);
            for (const QJsonValue &value : baseRooms) {
                QJsonObject room = value.toObject();
                room.insert("id", QString(room.value("id").toString() + suffix));
                room.insert("number", QString(room.value("number").toString() + suffix));
                rooms.append(room);
            }
            for (const QJsonValue &value : baseBookings) {
                QJsonObject booking = value.toObject();
                booking.insert("id", QString(booking.value("id").toString() + suffix));
                booking.insert("roomId", QString(booking.value("roomId").toString() + suffix));
                bookings.append(booking);
            }
        }
    } else {
        for (int g = 0; g < 15000; ++g)
            guests.append(QJsonObject{{"id", QStringLiteral("g%1").arg(g)},
                                      {"name", QStringLiteral("RAKOTO %1").arg(g)}});
        for (int r = 0; r < 200; ++r) {
            rooms.append(QJsonObject{{"id", QStringLiteral("r%1").arg(r)},
                                     {"number", QString::number(100 + r)},
                                     {"type", "Double"},
                                     {"price", 150000},
                                     {"status", r % 37 == 0 ? "Maintenance" : "Disponible"}});
            for (QDate day = today.addYears(-10); day < today.addDays(120); day = day.addDays(3 + r % 3)) {
                const QDate end = day.addDays(1 + (r + day.day()) % 3);
                bookings.append(
                    QJsonObject{{"id", QStringLiteral("b%1-%2").arg(r).arg(day.toJulianDay())},
                                {"roomId", QStringLiteral("r%1").arg(r)},
                                {"guestId", QStringLiteral("g%1").arg((r * 31 + day.day()) % 15000)},
                                {"startDate", day.toString(Qt::ISODate)},
                                {"endDate", end.toString(Qt::ISODate)},
                                {"status", end < today ? "Payé" : "Confirmé"},
                                {"totalPrice", 150000},
                                {"paymentMode", "Au départ"}});
            }
        }
    }
    return std::make_unique<RecordSet>(std::initializer_list<std::pair<CollectionId, RecordList>>{
        {CollectionId::Rooms, RecordList(rooms)},
        {CollectionId::Guests, RecordList(guests)},
        {CollectionId::Bookings, RecordList(bookings)}});
}

RecordSet &records() {
    static const std::unique_ptr<RecordSet> set = tenYears();
    return *set;
}

// The chart as the view shows it, drawn into an image of the view's size.
void draw(PlanningChart &chart, const PlanningGrid &grid) {
    chart.setGrid(grid, today, QStringLiteral("MGA"));
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// Reading every booking into the index by date: done once when the bookings are loaded, away from
// the interface thread (not counted in opening the chart).
void BM_PlanningIndex(benchmark::State &state) {
    const RecordList &bookings = records().list(CollectionId::Bookings);
    for (auto _ : state)
        benchmark::DoNotOptimize(BookingCalendar::build(bookings).size());
    state.counters["bookings"] = static_cast<double>(bookings.size());
}
BENCHMARK(BM_PlanningIndex)->Unit(benchmark::kMillisecond);

// Opening the chart on 31 days: the grid of 200 rooms and the chart drawn.
void BM_PlanningOpen(benchmark::State &state) {
    bookingCalendar(records());
    for (auto _ : state) {
        PlanningChart chart;
        chart.resize(1080, 700);
        draw(chart, planningGrid(records(), today.addDays(-1), 31, false));
    }
    state.counters["rooms"] = static_cast<double>(records().list(CollectionId::Rooms).size());
}
BENCHMARK(BM_PlanningOpen)->Unit(benchmark::kMillisecond);

// Paging by a week, back and forth over the last years.
void BM_PlanningPage(benchmark::State &state) {
    bookingCalendar(records());
    PlanningChart chart;
    chart.resize(1080, 700);
    int week = 0;
    for (auto _ : state) {
        draw(chart, planningGrid(records(), today.addDays(-7 * (week % 200)), 31, false));
        ++week;
    }
}
BENCHMARK(BM_PlanningPage)->Unit(benchmark::kMillisecond);

// A booking changed, then the chart shown again: the index follows the change.
void BM_PlanningAfterChange(benchmark::State &state) {
    RecordSet &set = records();
    bookingCalendar(set);
    const QJsonObject first = set.list(CollectionId::Bookings).at(0).toObject();
    PlanningChart chart;
    chart.resize(1080, 700);
    int round = 0;
    for (auto _ : state) {
        QJsonObject changed = first;
        changed.insert("paymentMode", QStringLiteral("Autre %1").arg(++round));
        Change change;
        change.replaceAt(CollectionId::Bookings, changed, 0);
        set.apply(change);
        draw(chart, planningGrid(set, today.addDays(-1), 31, false));
    }
}
BENCHMARK(BM_PlanningAfterChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
