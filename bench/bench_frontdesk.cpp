// The front desk at the scale of years of use: 50,000 guests and 100,000 bookings. Each step the
// staff take must stay well under 50 ms: showing each view, typing a guest search, opening the
// booking form.
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "frontdesk/AccommodationView.h"
#include "frontdesk/BookingDialog.h"
#include "frontdesk/GuestModel.h"
#include "frontdesk/GuestsView.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/AppServices.h"
#include "widgets/FormFields.h"

#include "support/BenchServices.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::frontdesk;

namespace {

constexpr int guestCount = 50000;
constexpr int bookingCount = 100000;
// A small hotel; the room grid draws one card per room.
constexpr int roomCount = 12;

const char *const surnames[] = {"RAKOTO", "RABE",  "RANDRIA", "RASOA", "MARTIN",
                                "DUBOIS", "SMITH", "LI",      "RAZAFY"};
const char *const nationalities[] = {"MALAGASY", "FRANCAISE", "ANGLAISE", "AMERICAINE", "CHINOISE", ""};

// One hotel with years of history, shared by every benchmark.
struct Hotel : ViewsFixture {
    Hotel()
        : ViewsFixture(QDateTime(QDate(2024, 5, 2), QTime(10, 0))) {

        QJsonArray rooms;
        for (int i = 0; i < roomCount; ++i)
            rooms.append(QJsonObject{{"id", QStringLiteral("room%1").arg(i)},
                                     {"number", QString::number(101 + i)},
                                     {"type", "Double"},
                                     {"price", 90000 + 1000 * i},
                                     {"status", "Disponible"},
                                     {"hasWifi", true}});
        QJsonArray guests;
        for (int i = 0; i < guestCount; ++i)
            guests.append(QJsonObject{
                {"id", QStringLiteral("guest-%1").arg(i)},
                {"name", QStringLiteral("%1 Client %2").arg(QLatin1String(surnames[i % 9])).arg(i)},
                {"phone", QStringLiteral("034 %1").arg(10000000 + i)},
                {"email", QStringLiteral("client%1@exemple.mg").arg(i)},
                {"idType", "CIN"},
                {"idCard", QString::number(101000000000LL + i)},
                {"nationality", QLatin1String(nationalities[i % 6])},
                {"city", "Antananarivo"},
                {"documents", QJsonArray{}}});
        QJsonArray bookings;
        const QDate first(2014, 1, 1);
        for (int i = 0; i < bookingCount; ++i) {
            const QDate start = first.addDays(i / 28);
            bookings.append(QJsonObject{{"id", QStringLiteral("b%1").arg(i)},
                                        {"roomId", QStringLiteral("room%1").arg(i % roomCount)},
                                        {"guestId", QStringLiteral("guest-%1").arg(i % guestCount)},
                                        {"startDate", start.toString(Qt::ISODate)},
                                        {"endDate", start.addDays(1 + i % 4).toString(Qt::ISODate)},
                                        {"totalPrice", 180000},
                                        {"paymentMode", "A la réservation"},
                                        {"status", i % 10 == 0 ? "Annulé" : "Payé"},
                                        {"createdAt", "2020-01-01T00:00:00.000Z"}});
        }
        collections->apply(Change()
                               .replaceAll(CollectionId::Rooms, rooms)
                               .replaceAll(CollectionId::Guests, guests)
                               .replaceAll(CollectionId::Bookings, bookings));
    }
};

// Made once, and destroyed by main() while the application still exists: its widgets must go
// before QApplication does.
std::unique_ptr<Hotel> &hotelInstance() {
    static std::unique_ptr<Hotel> instance;
    return instance;
}

Hotel &hotel() {
    if (!hotelInstance())
        hotelInstance() = std::make_unique<Hotel>();
    return *hotelInstance();
}

// Shows a view in the window and lets it paint once. Views are made inside the window, as the
// shell makes them, so that styles are worked out once.
void showInWindow(QWidget *view) {
    if (view->parentWidget() != hotel().host.get())
        view->setParent(hotel().host.get());
    view->setGeometry(hotel().host->rect());
    view->show();
    QCoreApplication::processEvents();
    view->repaint();
}

void BM_ShowAccommodationViewBookings(benchmark::State &state) {
    Hotel &data = hotel();
    for (auto _ : state) {
        auto view = std::make_unique<AccommodationView>(*data.services, data.host.get());
        view->showBookingsTab();
        showInWindow(view.get());
    }
}
BENCHMARK(BM_ShowAccommodationViewBookings)->Unit(benchmark::kMillisecond);

void BM_ShowAccommodationViewRooms(benchmark::State &state) {
    Hotel &data = hotel();
    for (auto _ : state) {
        auto view = std::make_unique<AccommodationView>(*data.services, data.host.get());
        showInWindow(view.get());
    }
}
BENCHMARK(BM_ShowAccommodationViewRooms)->Unit(benchmark::kMillisecond);

void BM_ShowGuestsView(benchmark::State &state) {
    Hotel &data = hotel();
    for (auto _ : state) {
        auto view = std::make_unique<GuestsView>(*data.services, data.host.get());
        showInWindow(view.get());
    }
}
BENCHMARK(BM_ShowGuestsView)->Unit(benchmark::kMillisecond);

// The first letter typed after the register changed: the search texts are built then.
void BM_GuestSearchFirstKeystroke(benchmark::State &state) {
    Hotel &data = hotel();
    GuestsView view(*data.services);
    showInWindow(&view);
    for (auto _ : state) {
        state.PauseTiming();
        view.searchEdit()->clear();
        view.model()->setGuests(data.collections->list(CollectionId::Guests));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.searchEdit()->setText(QStringLiteral("r"));
        view.table()->repaint();
    }
}
BENCHMARK(BM_GuestSearchFirstKeystroke)->Unit(benchmark::kMillisecond);

// The first letter typed right after a guest was saved: the shared search texts are read again
// from the whole register.
void BM_GuestSearchAfterRegisterChange(benchmark::State &state) {
    Hotel &data = hotel();
    GuestsView view(*data.services, data.host.get());
    showInWindow(&view);
    const QJsonObject first = data.collections->list(CollectionId::Guests).first().toObject();
    for (auto _ : state) {
        state.PauseTiming();
        view.searchEdit()->clear();
        data.collections->apply(Change().replace(CollectionId::Guests, first));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.searchEdit()->setText(QStringLiteral("r"));
        view.table()->repaint();
    }
}
BENCHMARK(BM_GuestSearchAfterRegisterChange)->Unit(benchmark::kMillisecond);

// Each further keystroke of "rakoto client 4".
void BM_GuestSearchKeystroke(benchmark::State &state) {
    Hotel &data = hotel();
    GuestsView view(*data.services);
    showInWindow(&view);
    const QString typed = QStringLiteral("rakoto client 4");
    view.searchEdit()->setText(QStringLiteral("x"));
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            view.searchEdit()->setText(typed.left(length));
            view.table()->repaint();
        }
    }
    // Time is for the 15 keystrokes of one search; items per second are keystrokes.
    state.SetItemsProcessed(state.iterations() * typed.size());
}
BENCHMARK(BM_GuestSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_OpenNewBookingForm(benchmark::State &state) {
    Hotel &data = hotel();
    AccommodationView view(*data.services);
    showInWindow(&view);
    for (auto _ : state) {
        view.openNewBooking();
        QCoreApplication::processEvents();
        view.openForm()->repaint();
    }
}
BENCHMARK(BM_OpenNewBookingForm)->Unit(benchmark::kMillisecond);

// Opening an existing booking: its dates are set, so every room's availability is worked out.
void BM_OpenBookingForEditing(benchmark::State &state) {
    Hotel &data = hotel();
    AccommodationView view(*data.services);
    showInWindow(&view);
    for (auto _ : state) {
        view.openBooking(QStringLiteral("b99999"));
        QCoreApplication::processEvents();
        view.openForm()->repaint();
    }
}
BENCHMARK(BM_OpenBookingForEditing)->Unit(benchmark::kMillisecond);

// Changing the departure once the bookings are read: the room list follows at once.
void BM_BookingFormDateChange(benchmark::State &state) {
    Hotel &data = hotel();
    AccommodationView view(*data.services);
    showInWindow(&view);
    view.openNewBooking();
    BookingDialog *dialog = view.bookingDialog();
    dialog->arrivalField()->setDateText(QStringLiteral("2024-05-10"));
    dialog->departureField()->setDateText(QStringLiteral("2024-05-12"));
    int day = 0;
    for (auto _ : state) {
        dialog->departureField()->setDateText(QDate(2024, 5, 11 + day % 10).toString(Qt::ISODate));
        ++day;
    }
}
BENCHMARK(BM_BookingFormDateChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runBenchmarksWithWidgets(
        argc, argv, [] { hotel(); }, [] { hotelInstance().reset(); });
}
