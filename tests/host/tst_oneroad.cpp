// One road for every write: a view asks its question first, and only then is the rule run on the
// records as they are now. Each case plays another desk's change while the question is open and
// expects the rule's own answer to that change, never the decision taken before the question.

#include "domain/frontdesk/Room.h"
#include "domain/personnel/Payroll.h"
#include "domain/restaurant/Menu.h"
#include "frontdesk/AccommodationView.h"
#include "personnel/PersonnelView.h"
#include "restaurant/RestaurantView.h"
#include "support/AppFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace orvalia;
using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// The employee and the slip below belong together through "e1"; the pay cases put both in place,
// and their actions name the slip by "s1".
const QJsonObject employee{
    {"id", "e1"}, {"firstName", "Hery"}, {"lastName", "Rakoto"}, {"baseSalary", 500000}};
const QJsonObject unpaidSlip{{"id", "s1"},
                             {"employeeId", "e1"},
                             {"period", "2024-04"},
                             {"baseSalary", 500000},
                             {"grossSalary", 500000},
                             {"netPay", 480000},
                             {"createdAt", "2024-05-01T08:00:00.000Z"}};

// Another desk pays the slip: its expense is in the ledger once the question is answered.
void payElsewhere(AppFixture &fixture) {
    // The other desk draws ids from its own source, so its payment does not advance the fixture's
    // sequence.
    SequentialIdSource otherIds;
    // The rule only returns a decision; nothing is written until its change is applied. A refusal
    // stops before that, and the case then fails instead of playing a change that did not happen.
    const Decision paid = payPaySlip(*fixture.collections, QStringLiteral("s1"), fixture.clock, otherIds);
    QVERIFY(paid.isAccepted());
    fixture.collections->apply(paid.change);
}

// One race between two desks. The test calls setUp, then act; elsewhere is run from within act,
// when the fake dialog is asked its question, and check comes last.
struct Case {
    const char *name;
    std::function<void(AppFixture &)> setUp;
    std::function<void(AppFixture &)> elsewhere; // another desk, while the question is open
    std::function<void(AppFixture &)> act;       // the view's action, its question answered yes
    std::function<void(AppFixture &)> check;
};

// Built once, on the first call, and shared by the data function and the test, so an index taken
// from one means the same case in the other.
const std::vector<Case> &cases() {
    static const std::vector<Case> all{
        {"une chambre supprimée pendant qu’un autre poste la réserve",
         [](AppFixture &f) {
             // The room starts with no booking, so at the moment of the question nothing stands
             // against deleting it.
             f.set(CollectionId::Rooms, {QJsonObject{{"id", "r1"}, {"number", "101"}, {"price", 50000}}});
         },
         [](AppFixture &f) {
             // Inserted as a ready-made change, without going through the booking rules. Once the
             // question is answered, the room has a confirmed booking from 3 to 5 May.
             f.collections->apply(
                 Change().insert(CollectionId::Bookings, QJsonObject{{"id", "b1"},
                                                                     {"roomId", "r1"},
                                                                     {"guestId", "g1"},
                                                                     {"startDate", "2024-05-03"},
                                                                     {"endDate", "2024-05-05"},
                                                                     {"status", "Confirmé"}}));
         },
         [](AppFixture &f) {
             frontdesk::AccommodationView(*f.services).deleteRoomAsked(QStringLiteral("r1"));
         },
         [](AppFixture &f) {
             // Both halves matter: the room is still there, and the user is told the rule's own
             // reason in a single alert.
             QCOMPARE(f.list(CollectionId::Rooms).size(), 1);
             QCOMPARE(f.dialogs.alerts, QStringList{roomMessages::activeBooking});
         }},
        {"une table supprimée pendant qu’un autre poste y commande",
         [](AppFixture &f) {
             f.set(CollectionId::Tables, {QJsonObject{{"id", "t1"}, {"name", "T1"}, {"capacity", 4}}});
         },
         [](AppFixture &f) {
             // An order waiting on the table is enough to refuse the deletion; it needs no items.
             f.collections->apply(Change().insert(
                 CollectionId::Orders,
                 QJsonObject{
                     {"id", "o1"}, {"tableId", "t1"}, {"status", "En attente"}, {"items", QJsonArray()}}));
         },
         [](AppFixture &f) {
             restaurant::RestaurantView(*f.services).deleteTableAsked(QStringLiteral("t1"));
         },
         [](AppFixture &f) {
             QCOMPARE(f.list(CollectionId::Tables).size(), 1);
             QCOMPARE(f.dialogs.alerts, QStringList{tableMessages::pendingOrder});
         }},
        {"une fiche de paie payée deux fois",
         [](AppFixture &f) {
             // The slip is unpaid when the question opens. payElsewhere writes the first expense,
             // then the view's own payment is decided on a paid slip: one transaction must remain,
             // where a stale decision would make two.
             f.set(CollectionId::Employees, {employee});
             f.set(CollectionId::PayrollRecords, {unpaidSlip});
         },
         payElsewhere,
         [](AppFixture &f) { personnel::PersonnelView(*f.services).payPaySlipAsked(QStringLiteral("s1")); },
         [](AppFixture &f) { QCOMPARE(f.list(CollectionId::Transactions).size(), 1); }},
        {"une fiche de paie supprimée pendant qu’un autre poste la paie",
         [](AppFixture &f) {
             // Same start as the double payment, but here the view deletes. At the time of the
             // question there is no expense to remove with the slip.
             f.set(CollectionId::Employees, {employee});
             f.set(CollectionId::PayrollRecords, {unpaidSlip});
         },
         payElsewhere,
         [](AppFixture &f) {
             personnel::PersonnelView(*f.services).deletePaySlipAsked(QStringLiteral("s1"));
         },
         [](AppFixture &f) {
             // The slip goes with the expense paid meanwhile: no expense is left without its slip.
             QCOMPARE(f.list(CollectionId::PayrollRecords).size(), 0);
             // payElsewhere brought the count from 0 to 1, so 0 means the deletion took that
             // expense too, which a change prepared before the question could not have included.
             QCOMPARE(f.list(CollectionId::Transactions).size(), 0);
         }},
    };
    return all;
}

} // namespace

class TestOneRoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aChangeElsewhereDuringTheQuestionIsDecidedOn_data() {
        QTest::addColumn<int>("index");
        // Rows carry an index and not the case itself, so the functions in Case need not pass
        // through Qt's test data; the row takes the case's name.
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }
    void aChangeElsewhereDuringTheQuestionIsDecidedOn() {
        QFETCH(int, index);
        const Case &played = cases()[static_cast<std::size_t>(index)];
        AppFixture fixture;
        played.setUp(fixture);
        // Alerts left by the set-up would otherwise be counted as the rule's answer.
        fixture.dialogs.alerts.clear();
        fixture.dialogs.confirmAnswers = {true};
        // The callback refers to played and fixture, which both outlive the action. It must be in
        // place before act, as the question is asked during that call.
        fixture.dialogs.whileAsking = [&] { played.elsewhere(fixture); };
        played.act(fixture);
        QVERIFY2(!fixture.dialogs.questions.isEmpty(), "the question was asked");
        // The callback was set above, so finding it empty shows that the fake used it up: the
        // other desk's change really took place while the question was open.
        QVERIFY(!fixture.dialogs.whileAsking);
        played.check(fixture);
    }
};

QTEST_MAIN(TestOneRoad)
#include "tst_oneroad.moc"
