#include "frontdesk/AccommodationView.h"
#include "frontdesk/BillingView.h"
#include "frontdesk/BookingDialog.h"
#include "frontdesk/BookingModel.h"
#include "frontdesk/PlanningView.h"
#include "frontdesk/TodayView.h"
#include "support/AppFixture.h"
#include "support/ViewChecks.h"
#include "widgets/Button.h"
#include "widgets/RecordTable.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::frontdesk;
using namespace orvalia::test;
using orvalia::widgets::RecordTable;

namespace {

QJsonObject room(const QString &id, const QString &number, const QString &status = "Disponible") {
    return {{"id", id}, {"number", number}, {"type", "Double"}, {"price", 100000}, {"status", status}};
}

QJsonObject booking(const QString &id, const QString &roomId, const QString &start, const QString &end,
                    const QString &status) {
    return {{"id", id},
            {"roomId", roomId},
            {"guestId", id == "b2" ? "g2" : "g1"},
            {"startDate", start},
            {"endDate", end},
            {"status", status},
            {"totalPrice", 300000},
            {"paymentMode", "Au départ"},
            {"createdAt", "2024-04-01T08:00:00.000Z"}};
}

QJsonObject find(const RecordList &list, const QString &id) {
    for (const QJsonValue &value : list) {
        if (value.toObject().value("id").toString() == id)
            return value.toObject();
    }
    return {};
}

int rows(RecordTable *table) {
    return table->view()->model()->rowCount();
}

QString cell(RecordTable *table, int row, int column) {
    return table->view()->model()->index(row, column).data().toString();
}

// Runs a row's first action from the keyboard: the row chosen, then Enter.
void pressEnterOn(RecordTable *table, int row) {
    QTableView *view = table->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

void mouse(QWidget *target, QEvent::Type type, const QPoint &at) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The view as the main window holds it: beside the open sidebar (282 px), under the 68 px header,
// in a scrolling area with the page's margins.
struct WindowFrame {
    QWidget window;
    QScrollArea *area = new QScrollArea;

    WindowFrame(QWidget *view, const QSize &size) {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *sidebar = new QWidget;
        sidebar->setFixedWidth(282);
        row->addWidget(sidebar);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        auto *header = new QWidget;
        header->setFixedHeight(68);
        right->addWidget(header);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(28, 24, 28, 28);
        pageLayout->addWidget(view, 1);
        area->setWidget(page);
        right->addWidget(area, 1);
        row->addLayout(right, 1);
        window.resize(size);
        window.show();
        QCoreApplication::processEvents();
    }
};

// Whether a widget shows all of itself inside `root` (nothing cut by the edges of a parent).
bool shownWhole(QWidget *widget, QWidget *root) {
    const QRect inRoot(widget->mapTo(root, QPoint(0, 0)), widget->size());
    return root->rect().contains(inRoot) && widget->width() >= widget->minimumSizeHint().width();
}

} // namespace

class TestPlanning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A receptionist's day from the chart and today's lists, with the keyboard where it can be.
    void receptionDay() {
        AppFixture fixture; // 2024-05-02, a Thursday
        fixture.set(CollectionId::Rooms, {room("r1", "101"), room("r2", "102", "Occupé")});
        fixture.set(CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}},
                                           QJsonObject{{"id", "g2"}, {"name", "Martin Claire"}}});
        fixture.set(CollectionId::Bookings, {booking("b1", "r1", "2024-05-02", "2024-05-05", "Confirmé"),
                                             booking("b2", "r2", "2024-04-29", "2024-05-02", "En cours"),
                                             booking("b3", "r1", "2024-05-07", "2024-05-09", "Confirmé")});
        auto view = std::make_unique<AccommodationView>(*fixture.services);
        view->resize(1080, 700);
        view->show();
        PlanningView *planning = view->planning();
        PlanningChart *chart = planning->chart();

        // The view opens on the chart, from yesterday, the cursor on today.
        QVERIFY(planning->isVisible());
        QCOMPARE(planning->firstDay(), QDate(2024, 5, 1));
        QCOMPARE(planning->dayCount(), 14);
        QCOMPARE(chart->grid().freeRooms.mid(4, 3), QList<int>({2, 2, 1}));
        chart->setFocus();
        QCOMPARE(chart->accessibleName(), "Chambre 101, jeudi 2 mai : RAKOTO Jean, Confirmé, 3 nuits");
        // A screen reader meets a drawing taking the keyboard, not filler.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::Canvas);
        QTest::keyClick(chart, Qt::Key_Down);
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->accessibleName(), "Chambre 102, vendredi 3 mai : libre");

        // Enter on a free night opens the booking form on that room and night.
        QTest::keyClick(chart, Qt::Key_Return);
        QVERIFY(view->bookingDialog());
        QVERIFY(view->openForm());
        QCOMPARE(view->bookingDialog()->form().roomId, "r2");
        QCOMPARE(view->bookingDialog()->form().startDate, "2024-05-03");
        QCOMPARE(view->bookingDialog()->form().endDate, "2024-05-04");
        view->openForm()->dismiss();

        // Paging and the month view.
        planning->page(7);
        QCOMPARE(planning->firstDay(), QDate(2024, 5, 8));
        planning->monthButton()->click();
        QCOMPARE(planning->dayCount(), 31);
        planning->todayButton()->click();
        QCOMPARE(planning->firstDay(), QDate(2024, 5, 1));

        // Dragging the bar of b3 (7 → 9 May, room 101) one room down and one day on moves it after a
        // confirmation naming both places.
        const QPoint from = chart->cellRect(0, 6).center();
        const QPoint to = chart->cellRect(1, 7).center();
        // The total sold (300.000 Ar) differs from the room's price for the nights: asked, and kept.
        fixture.dialogs.confirmAnswers = {true, false};
        mouse(chart->viewport(), QEvent::MouseButtonPress, from);
        mouse(chart->viewport(), QEvent::MouseMove, to);
        mouse(chart->viewport(), QEvent::MouseButtonRelease, to);
        QCOMPARE(
            fixture.dialogs.questions.mid(fixture.dialogs.questions.size() - 2),
            QStringList({"Déplacer le séjour de RAKOTO Jean de la chambre 101 (07/05/2024 — 09/05/2024) vers "
                         "la chambre 102 (08/05/2024 — 10/05/2024) ? Total : 300.000 Ar, puis 200.000 Ar. "
                         "[Déplacer]",
                         "Le total du séjour passe de 300.000 Ar à 200.000 Ar aux prix de la chambre. "
                         "Appliquer le nouveau total, ou garder 300.000 Ar ? [Appliquer 200.000 Ar]"}));
        const QJsonObject moved = find(fixture.list(CollectionId::Bookings), "b3");
        QCOMPARE(moved.value("roomId").toString(), "r2");
        QCOMPARE(moved.value("startDate").toString(), "2024-05-08");
        QCOMPARE(moved.value("totalPrice").toDouble(), 300000.0);
        // Dragging it onto b1's nights is refused with the message of the booking form.
        mouse(chart->viewport(), QEvent::MouseButtonPress, chart->cellRect(1, 7).center());
        mouse(chart->viewport(), QEvent::MouseMove, chart->cellRect(0, 2).center());
        mouse(chart->viewport(), QEvent::MouseButtonRelease, chart->cellRect(0, 2).center());
        QCOMPARE(fixture.dialogs.alerts.last(), bookingMessages::conflict("101"));

        // Today's lists, by the keyboard alone.
        view->showTodayTab();
        TodayView *today = view->today();
        QCOMPARE(rows(today->arrivals()), 1);
        QCOMPARE(rows(today->departures()), 1);
        QCOMPARE(cell(today->departures(), 0, 1), "Martin Claire");
        // What is to be collected: the bill's total, tax included.
        QCOMPARE(cell(today->departures(), 0, 3), "360.000 Ar");
        // The actions are named for screen readers in their column.
        QCOMPARE(today->arrivals()->view()->model()->index(0, 4).data(Qt::AccessibleTextRole).toString(),
                 "Arrivée, Annuler la réservation");

        // Check-in of RAKOTO Jean.
        pressEnterOn(today->arrivals(), 0);
        QCOMPARE(find(fixture.list(CollectionId::Bookings), "b1").value("status").toString(), "En cours");
        QCOMPARE(find(fixture.list(CollectionId::Rooms), "r1").value("status").toString(), "Occupé");
        QCOMPARE(rows(today->inHouse()), 1);
        QCOMPARE(rows(today->arrivals()), 0);

        // Check-out of Martin Claire through her bill, left unpaid.
        pressEnterOn(today->departures(), 0);
        QVERIFY(today->departureBill());
        QCOMPARE(today->departureBill()->bill().lines.size(), 1);
        fixture.dialogs.confirmAnswers = {true};
        today->departUnpaidButton()->click();
        QCOMPARE(find(fixture.list(CollectionId::Bookings), "b2").value("status").toString(),
                 "Départ non réglé");
        QCOMPARE(find(fixture.list(CollectionId::Rooms), "r2").value("status").toString(), "Ménage");
        QCOMPARE(rows(today->departures()), 0);

        // Housekeeping.
        QCOMPARE(rows(today->cleaning()), 1);
        pressEnterOn(today->cleaning(), 0);
        QCOMPARE(find(fixture.list(CollectionId::Rooms), "r2").value("status").toString(), "Disponible");
        QCOMPARE(rows(today->cleaning()), 0);

        // A picture of the chart, when asked for.
        const QByteArray picture = qgetenv("ORVALIA_PLANNING_PNG");
        if (!picture.isEmpty()) {
            view->showPlanningTab();
            QVERIFY(view->grab().save(QString::fromLocal8Bit(picture)));
            view->showTodayTab();
            QVERIFY(view->grab().save(QString::fromLocal8Bit(picture).replace(".png", "-today.png")));
        }
    }

    void fitsTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("month");
        QTest::newRow("smallest window, two weeks") << QSize(1080, 700) << false;
        QTest::newRow("smallest window, a month") << QSize(1080, 700) << true;
        QTest::newRow("usual window, two weeks") << QSize(1280, 820) << false;
        QTest::newRow("usual window, a month") << QSize(1280, 820) << true;
    }

    // Nothing of the chart's tab is cut and no view scrolls sideways; two weeks always fit whole.
    void fitsTheWindow() {
        QFETCH(QSize, size);
        QFETCH(bool, month);
        AppFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        QJsonArray rooms;
        for (int number = 101; number <= 112; ++number)
            rooms.append(room(QString("r%1").arg(number), QString::number(number),
                              number == 107 ? "Ménage" : "Disponible"));
        fixture.set(CollectionId::Rooms, rooms);
        fixture.set(CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "RAKOTOMALALA Jean-Pierre"}},
                                           QJsonObject{{"id", "g2"}, {"name", "Martin Claire"}}});
        fixture.set(CollectionId::Bookings,
                    {booking("b1", "r101", "2026-12-14", "2026-12-19", "En cours"),
                     booking("b2", "r102", "2026-12-16", "2026-12-18", "Confirmé"),
                     booking("b3", "r104", "2026-12-20", "2026-12-27", "Payé"),
                     booking("b4", "r105", "2026-12-12", "2026-12-16", "Départ non réglé"),
                     booking("b5", "r106", "2026-12-13", "2026-12-16", "En cours")});
        auto *view = new AccommodationView(*fixture.services);
        WindowFrame frame(view, size);
        PlanningView *planning = view->planning();
        if (month)
            planning->monthButton()->click();
        QCoreApplication::processEvents();
        // Pictures of both tabs, when asked for.
        const QByteArray picture = qgetenv("ORVALIA_PLANNING_PNG");
        const QString stem =
            QString::fromLocal8Bit(picture).remove(".png") +
            QString("-%1x%2%3").arg(size.width()).arg(size.height()).arg(month ? "-month" : "");
        if (!picture.isEmpty())
            QVERIFY(frame.window.grab().save(stem + ".png"));

        QVERIFY(!frame.area->horizontalScrollBar()->isVisible());
        const QList<QWidget *> controls = {
            planning->todayButton(),    planning->monthButton(),
            planning->dateField(),      planning->showClosed(),
            planning->previousButton(), planning->nextButton(),
            planning->rangeLabel(),     static_cast<QWidget *>(view->addButton())};
        for (QWidget *control : controls)
            QVERIFY2(shownWhole(control, &frame.window), qPrintable(control->accessibleName()));
        PlanningChart *chart = planning->chart();
        const bool chartFits = chart->columnWidth() * planning->dayCount() + PlanningChart::roomColumnWidth <=
                               chart->viewport()->width();
        QCOMPARE(chart->horizontalScrollBar()->isVisible(), !chartFits);
        if (!month)
            QVERIFY(chartFits);
        QVERIFY(chart->columnWidth() >= PlanningChart::minimumColumnWidth);
        // The cursor on the last night brings it into sight; a point there is that night again.
        chart->setCursorCell(3, planning->dayCount() - 1);
        const QRect last = chart->cellRect(3, planning->dayCount() - 1);
        QVERIFY(chart->viewport()->rect().contains(last));
        int row = -1;
        int column = -1;
        QVERIFY(chart->cellAt(last.center(), row, column));
        QCOMPARE(QPoint(column, row), QPoint(planning->dayCount() - 1, 3));
        chart->setCursorCell(3, 0);
        QCOMPARE(chart->cellRect(3, 0).left(), PlanningChart::roomColumnWidth);

        // Every control is named for a screen reader; the date field is tied to its label.
        for (QWidget *control : controls) {
            QVERIFY2(!control->accessibleName().isEmpty() || !qobject_cast<QAbstractButton *>(control) ||
                         !qobject_cast<QAbstractButton *>(control)->text().isEmpty(),
                     control->metaObject()->className());
        }
        QCOMPARE(planning->rangeLabel()->text(),
                 month ? "du 15 déc. 2026 au 14 janv. 2027" : "du 15 au 28 décembre 2026");
        QCOMPARE(planning->previousButton()->accessibleName(), "Semaine précédente");
        QCOMPARE(planning->nextButton()->toolTip(), "Semaine suivante");
        bool tied = false;
        for (QLabel *label : planning->findChildren<QLabel *>())
            tied = tied || label->buddy() == planning->dateField();
        QVERIFY(tied);

        view->showTodayTab();
        QCoreApplication::processEvents();
        QVERIFY(!frame.area->horizontalScrollBar()->isVisible());
        TodayView *today = view->today();
        for (RecordTable *list :
             {today->arrivals(), today->departures(), today->inHouse(), today->cleaning()}) {
            const QString name = list->view()->accessibleName();
            QVERIFY2(rows(list) > 0, qPrintable(name));
            QVERIFY2(!list->view()->horizontalScrollBar()->isVisible(), qPrintable(name));
            // Each row shown whole, without scrolling inside the list.
            QVERIFY2(!list->view()->verticalScrollBar()->isVisible(), qPrintable(name));
        }
        if (!picture.isEmpty())
            QVERIFY(frame.window.grab().save(stem + "-today.png"));
    }

    // A guest paid in advance arrives and leaves the same day: the check-in is taken, the stay is
    // shortened once asked, and the bill at the departure is that stay alone, the guest's booking
    // for next month left waiting.
    void sameDayDepartureOfAStayPaidInAdvance() {
        AppFixture fixture; // 2024-05-02
        fixture.set(CollectionId::Rooms, {room("r1", "101")});
        fixture.set(CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}});
        fixture.set(CollectionId::Bookings, {booking("b1", "r1", "2024-05-02", "2024-05-05", "Payé"),
                                             booking("b3", "r1", "2024-06-07", "2024-06-09", "Confirmé")});
        AccommodationView view(*fixture.services);
        view.resize(1080, 700);
        view.show();
        view.showTodayTab();
        TodayView *today = view.today();
        QCOMPARE(rows(today->arrivals()), 1);
        pressEnterOn(today->arrivals(), 0);
        QCOMPARE(find(fixture.list(CollectionId::Bookings), "b1").value("status").toString(), "Payé");
        QCOMPARE(rows(today->inHouse()), 1);
        QCOMPARE(cell(today->inHouse(), 0, 3), "Réglé");

        // Leaving today: asked whether the total follows the one night spent; the dates end today
        // either way.
        fixture.dialogs.confirmAnswers = {true};
        pressEnterOn(today->inHouse(), 0);
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Le séjour de RAKOTO Jean est réservé jusqu’au 05/05/2024 et se termine aujourd’hui. "
                 "Écourter le séjour (1 nuit) et recalculer son total ? [Écourter le séjour]");
        // Paid and nothing else open: the departure is done without a bill.
        QVERIFY(!today->departureBill());
        const QJsonObject left = find(fixture.list(CollectionId::Bookings), "b1");
        QCOMPARE(left.value("status").toString(), "Terminé");
        QCOMPARE(left.value("endDate").toString(), "2024-05-03");
        QCOMPARE(left.value("totalPrice").toDouble(), 100000.0);
        QCOMPARE(find(fixture.list(CollectionId::Bookings), "b3").value("status").toString(), "Confirmé");
        QCOMPARE(find(fixture.list(CollectionId::Rooms), "r1").value("status").toString(), "Ménage");
    }

    // The bill at a departure is the stay leaving, settled there; the guest's later booking waits.
    void departureBillIsThisStay() {
        AppFixture fixture; // 2024-05-02
        fixture.set(CollectionId::Rooms, {room("r1", "101", "Occupé"), room("r2", "102")});
        fixture.set(CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}});
        fixture.set(CollectionId::Bookings, {booking("b1", "r1", "2024-04-30", "2024-05-02", "En cours"),
                                             booking("b3", "r2", "2024-06-07", "2024-06-09", "Confirmé")});
        AccommodationView view(*fixture.services);
        view.resize(1080, 700);
        view.show();
        view.showTodayTab();
        TodayView *today = view.today();
        QCOMPARE(cell(today->departures(), 0, 3), "360.000 Ar");
        pressEnterOn(today->departures(), 0);
        QVERIFY(today->departureBill());
        QCOMPARE(today->departureBill()->bill().lines.size(), 1);
        QCOMPARE(today->departureBill()->bill().total, 360000.0);
        // Only this stay's bill: no other guest or room to choose there.
        QVERIFY(!today->departureBill()->roomButtons().isEmpty());
        QVERIFY(!today->departureBill()->roomButtons().first()->isVisible());
        fixture.dialogs.confirmAnswers = {true};
        today->departureBill()->settleButton()->click();
        QTRY_COMPARE(find(fixture.list(CollectionId::Bookings), "b1").value("status").toString(), "Terminé");
        QCOMPARE(find(fixture.list(CollectionId::Bookings), "b3").value("status").toString(), "Confirmé");
        QCOMPARE(find(fixture.list(CollectionId::Rooms), "r1").value("status").toString(), "Ménage");
    }

    // A quiet day: the four empty lists are their count lines, all four in sight in the smallest
    // window, and Tab goes from one list to the next.
    void emptyListsStayShort() {
        AppFixture fixture;
        fixture.set(CollectionId::Rooms, {room("r1", "101", "Ménage")});
        auto *view = new AccommodationView(*fixture.services);
        WindowFrame frame(view, QSize(1080, 700));
        view->showTodayTab();
        QCoreApplication::processEvents();
        TodayView *today = view->today();
        QCOMPARE(rows(today->cleaning()), 1);
        for (RecordTable *list :
             {today->arrivals(), today->departures(), today->inHouse(), today->cleaning()}) {
            QVERIFY2(shownWhole(list, &frame.window), qPrintable(list->view()->accessibleName()));
            QCOMPARE(list->view()->isVisible(), rows(list) > 0);
        }
        // Tab leaves the list of rooms to clean rather than moving inside it.
        today->cleaning()->view()->setFocus();
        QTest::keyClick(today->cleaning()->view(), Qt::Key_Tab);
        QVERIFY(!today->cleaning()->view()->hasFocus());
    }

    // "Annuler la réservation" from the bookings table asks, then keeps the booking as "Annulé".
    void cancelFromTheBookingsTable() {
        AppFixture fixture;
        fixture.set(CollectionId::Rooms, {room("r1", "101", "Occupé")});
        fixture.set(CollectionId::Guests, {QJsonObject{{"id", "g1"}, {"name", "RAKOTO Jean"}}});
        fixture.set(CollectionId::Bookings, {booking("b1", "r1", "2024-05-02", "2024-05-05", "Confirmé")});
        AccommodationView view(*fixture.services);
        view.resize(1100, 700);
        view.show();
        view.showBookingsTab();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView *table = view.bookingTable();
        const QModelIndex row = table->model()->index(0, BookingTableModel::ClientColumn);
        QCOMPARE(view.bookingActions()->actionsFor(row)->actions().size(), 3);
        fixture.dialogs.confirmAnswers = {true};
        clickRowAction(table, view.bookingActions()->actionsFor(row), 0, BookingTableModel::ClientColumn,
                       BookingActionsDelegate::Cancel);
        QCOMPARE(fixture.dialogs.questions.last(),
                 "Annuler la réservation de RAKOTO Jean du 02/05/2024 au 05/05/2024 ? Elle restera dans le "
                 "registre des réservations. [Annuler la réservation]");
        QCOMPARE(fixture.list(CollectionId::Bookings).size(), 1);
        QCOMPARE(find(fixture.list(CollectionId::Bookings), "b1").value("status").toString(), "Annulé");
        QCOMPARE(find(fixture.list(CollectionId::Rooms), "r1").value("status").toString(), "Disponible");
        // A cancelled booking offers no cancellation any more: edit and delete only.
        const auto left = view.bookingActions()
                              ->actionsFor(table->model()->index(0, BookingTableModel::ClientColumn))
                              ->actions();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.last().label, QString("Supprimer la réservation"));

        // A stay paid in advance can be cancelled until its guest arrives.
        QJsonObject arrived = booking("b2", "r1", "2024-04-28", "2024-05-01", "Payé");
        arrived.insert("arrivedOn", "2024-04-28");
        fixture.set(CollectionId::Bookings,
                    {booking("b1", "r1", "2024-06-02", "2024-06-05", "Payé"), arrived});
        view.showBookingsTab();
        QCOMPARE(table->model()->rowCount(), 2);
        for (int shown = 0; shown < 2; ++shown) {
            const QModelIndex index = table->model()->index(shown, BookingTableModel::ClientColumn);
            const bool awaited = index.data(orvalia::widgets::RecordIdRole).toString() == "b1";
            QCOMPARE(view.bookingActions()->actionsFor(index)->actions().size(), awaited ? 3 : 2);
        }
    }
};

QTEST_MAIN(TestPlanning)
#include "tst_planning.moc"
