// The restaurant's orders, client billing and the dashboard, on an empty store beside ten years
// of data (216,000 orders). Opening the "Commandes" tab, its history, the billing view and the
// dashboard must stay under 50 ms; confirming an order, cashing it in and settling a bill may cost
// at most 16 ms more than on an empty store.
//
//   python3 gen_backup.py 10 /tmp/ten.json
//   ORVALIA_BENCH_BACKUP=/tmp/ten.json bench_orders
//
// The application reads the long lists on a worker thread after the start, together with what is
// derived from them (the orders' digest, the bookings' index); "after start" measures open a view
// once that is done. "First" measures forget what was derived from the lists, as when a list was
// replaced whole; "again" keep it, as when a view is shown a second time.
#include "dashboard/DashboardView.h"
#include "domain/Clock.h"
#include "domain/DerivedValues.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/Billing.h"
#include "domain/restaurant/Orders.h"
#include "frontdesk/BillingView.h"
#include "restaurant/OrdersTab.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/AppServices.h"

#include "support/BenchServices.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvalia::bench;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::frontdesk;
using namespace orvalia::restaurant;
using namespace orvalia::dashboard;

namespace {

// One establishment: a store (empty, or restored from the backup), its collections with every list
// read, a menu item, a product, a table and a guest staying in a room, and the services.
struct Establishment : ViewsFixture {
    explicit Establishment(bool years)
        : ViewsFixture(QDateTime(QDate(2026, 12, 15), QTime(12, 0)), years ? backupFile() : QByteArray()) {
        for (CollectionId id : allCollections) {
            if (id != CollectionId::Settings)
                collections->list(id);
        }
        collections->apply(
            Change()
                .insert(CollectionId::Menu,
                        {{"id", "bench-dish"}, {"name", "Zébu"}, {"price", 25000}, {"date", ""}})
                .insert(CollectionId::Inventory, {{"id", "bench-water"},
                                                  {"name", "Eau"},
                                                  {"quantity", 1e9},
                                                  {"sellPrice", 2500},
                                                  {"buyPrice", 1200},
                                                  {"sendToRestaurant", true}})
                .insert(CollectionId::Tables, {{"id", "bench-table"}, {"name", "B1"}})
                .insert(CollectionId::Rooms, {{"id", "bench-room"}, {"number", "B01"}, {"status", "Occupé"}})
                .insert(CollectionId::Guests, {{"id", "bench-guest"}, {"name", "Rasoa"}}));
    }

    // Forgets what was derived from the long lists, as at the first show after the start.
    void forgetDerived() {
        for (CollectionId id : {CollectionId::Orders, CollectionId::Bookings, CollectionId::Transactions})
            collections->replaceAll(id, RecordList(collections->list(id)));
    }

    // The collections opened again and their lists read on the worker, as after the start.
    void reopenAsAfterStart() {
        collections->openAll();
        collections->loadInBackground({}, computeDerivedValues);
        collections->finishLoading();
    }

    // A stay of the bench guest and an order put on the bill, ready to be settled.
    void openBill() {
        const QString booking = ids.newShortId();
        collections->apply(Change()
                               .insert(CollectionId::Bookings, {{"id", booking},
                                                                {"roomId", "bench-room"},
                                                                {"guestId", "bench-guest"},
                                                                {"status", "Confirmé"},
                                                                {"startDate", "2026-12-14"},
                                                                {"endDate", "2026-12-18"},
                                                                {"totalPrice", 180000}})
                               .insertAtStart(CollectionId::Orders, {{"id", ids.newId()},
                                                                     {"roomId", "bench-room"},
                                                                     {"guestId", "bench-guest"},
                                                                     {"linkedBookingId", booking},
                                                                     {"billingMode", "client-bill"},
                                                                     {"status", "Ajouté facture"},
                                                                     {"totalPrice", 25000}}));
    }

    OrderForm tableOrder() {
        OrderForm form;
        form.tableId = QStringLiteral("bench-table");
        addToCart(form.cart, *collections, QStringLiteral("bench-dish"), orderSource::menu);
        addToCart(form.cart, *collections, QStringLiteral("bench-water"), orderSource::stock);
        return form;
    }
};

std::unique_ptr<Establishment> &instance(int kind) {
    static std::unique_ptr<Establishment> establishments[2];
    return establishments[kind];
}

Establishment *establishment(benchmark::State &state) {
    const int kind = static_cast<int>(state.range(0));
    if (kind == 1 && backupFile().isEmpty()) {
        state.SkipWithError("set ORVALIA_BENCH_BACKUP to a backup file");
        return nullptr;
    }
    if (!instance(kind))
        instance(kind) = std::make_unique<Establishment>(kind == 1);
    state.SetLabel(kind == 0 ? "empty store" : "years of data");
    return instance(kind).get();
}

enum class Moment { AfterStart, First, Again };

template <typename View> void showView(benchmark::State &state, Moment moment) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    for (auto _ : state) {
        if (moment != Moment::Again) {
            state.PauseTiming();
            if (moment == Moment::AfterStart)
                place->reopenAsAfterStart();
            else
                place->forgetDerived();
            state.ResumeTiming();
        }
        auto view = std::make_unique<View>(*place->services, place->host.get());
        view->setGeometry(place->host->rect());
        view->show();
        QCoreApplication::processEvents();
        view->repaint();
    }
}

void OpenOrdersTabAfterStart(benchmark::State &state) {
    showView<OrdersTab>(state, Moment::AfterStart);
}
void OpenOrdersTabFirst(benchmark::State &state) {
    showView<OrdersTab>(state, Moment::First);
}
void OpenOrdersTabAgain(benchmark::State &state) {
    showView<OrdersTab>(state, Moment::Again);
}
void OpenBillingViewAfterStart(benchmark::State &state) {
    showView<BillingView>(state, Moment::AfterStart);
}
void OpenBillingViewFirst(benchmark::State &state) {
    showView<BillingView>(state, Moment::First);
}
void OpenBillingViewAgain(benchmark::State &state) {
    showView<BillingView>(state, Moment::Again);
}
void OpenDashboardAfterStart(benchmark::State &state) {
    showView<DashboardView>(state, Moment::AfterStart);
}
void OpenDashboardFirst(benchmark::State &state) {
    showView<DashboardView>(state, Moment::First);
}
void OpenDashboardAgain(benchmark::State &state) {
    showView<DashboardView>(state, Moment::Again);
}
BENCHMARK(OpenOrdersTabAfterStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenOrdersTabFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenOrdersTabAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBillingViewAfterStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenBillingViewFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenBillingViewAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDashboardAfterStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenDashboardFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenDashboardAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Historique restauration" opened on the tab: the table of every settled order painted.
void ShowHistory(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<OrdersTab>(*place->services, place->host.get());
        panel->setGeometry(place->host->rect());
        panel->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        panel->historyToggle()->click();
        QCoreApplication::processEvents();
        panel->repaint();
    }
}
BENCHMARK(ShowHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Tout sélectionner" in a history of 200,000 paid orders: the box ticked, every row's tick and
// the delete button following, the table redrawn. Under 100 ms.
void SelectWholeHistory(benchmark::State &state) {
    Establishment place(false);
    RecordList orders = RecordList::ofTexts();
    orders.reserve(200000);
    const QDateTime first(QDate(2016, 1, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 200000; ++i) {
        orders.append(QJsonObject{{"id", QStringLiteral("bench-order-%1").arg(i)},
                                  {"tableNumber", "B1"},
                                  {"status", "Payé"},
                                  {"createdAt", first.addSecs(qint64(i) * 1500).toString(Qt::ISODateWithMs)},
                                  {"totalPrice", 25000}});
    }
    place.collections->replaceAll(CollectionId::Orders, orders);
    OrdersTab panel(*place.services, place.host.get());
    panel.setGeometry(place.host->rect());
    panel.show();
    panel.historyToggle()->click();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        panel.selectAllBox()->click();
        QCoreApplication::processEvents();
        panel.repaint();
        state.PauseTiming();
        panel.selectAllBox()->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("200,000 orders");
}
BENCHMARK(SelectWholeHistory)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Confirmer la commande" with the tab shown: the rule, the change written and the tab redrawn.
void ConfirmOrder(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    OrdersTab panel(*place->services, place->host.get());
    panel.show();
    const OrderForm form = place->tableOrder();
    for (auto _ : state) {
        const Decision decision = confirmOrder(*place->collections, form, place->clock, place->ids);
        place->collections->apply(decision.change);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // The order is cashed in so that the open orders stay few.
        const QString id =
            place->collections->list(CollectionId::Orders).first().toObject().value("id").toString();
        place->collections->apply(
            cashInOrder(*place->collections, id, {}, false, place->clock, place->ids).decision.change);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ConfirmOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Encaisser + Générer la facture" with the tab shown: the rule, the order and its revenue written,
// the tab redrawn (the invoice's PDF is measured by bench_documents).
void CashInOrder(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    OrdersTab panel(*place->services, place->host.get());
    panel.show();
    const OrderForm form = place->tableOrder();
    for (auto _ : state) {
        state.PauseTiming();
        place->collections->apply(confirmOrder(*place->collections, form, place->clock, place->ids).change);
        QCoreApplication::processEvents();
        const QString id =
            place->collections->list(CollectionId::Orders).first().toObject().value("id").toString();
        state.ResumeTiming();
        const CashIn cashed = cashInOrder(*place->collections, id, {QStringLiteral("Rakoto"), {}, {}, {}},
                                          true, place->clock, place->ids);
        place->collections->apply(cashed.decision.change);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(CashInOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "Encaisser + PDF A4" in the billing view: the bill settled, written, and the view redrawn.
void SettleBill(benchmark::State &state) {
    Establishment *place = establishment(state);
    if (!place)
        return;
    BillingView view(*place->services, place->host.get());
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        place->openBill();
        view.chooseGuest(QStringLiteral("bench-guest"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const ClientBill bill = clientBill(*place->collections, QStringLiteral("bench-guest"), {});
        place->collections->apply(
            settleClientBill(*place->collections, bill, place->clock, place->ids).change);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SettleBill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return runBenchmarksWithWidgets(argc, argv, {}, [] {
        instance(0).reset();
        instance(1).reset();
    });
}
