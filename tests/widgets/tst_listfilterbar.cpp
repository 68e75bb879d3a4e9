/*
 * Exercises the filter bar above a list: quick periods, dates set by hand, search text and the two
 * buttons that clear. A fixed clock replaces the real one, which makes the expected days constant
 * and lets the tests count how often the time is read. Each test acts on the bar's own widgets,
 * then compares the filter it gives and the number of change signals. Typed text is reported after
 * a pause, whereas buttons and dates are reported at once.
 */
#include "domain/Clock.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/ListFilterBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::widgets;

// Lets the enum travel through the test table as a QVariant. The macro has to stand outside any
// namespace and before the first column of this type.
Q_DECLARE_METATYPE(orvalia::domain::Period::Quick)

namespace {

// A clock that counts how often it is read.
class CountingClock final : public Clock {
public:
    explicit CountingClock(QDateTime moment)
        : m_moment(std::move(moment)) {}
    QDateTime now() const override {
        ++reads;
        return m_moment;
    }
    // Mutable because now() is const and still has to count its calls.
    mutable int reads = 0;

private:
    QDateTime m_moment;
};

} // namespace

class TestListFilterBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quickChoices_data() {
        QTest::addColumn<Period::Quick>("choice");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The clock stands on 29 February of a leap year, so the month must end on the 29th and
        // not the 28th.
        QTest::newRow("Aujourd’hui") << Period::Quick::Today << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("Ce mois-ci") << Period::Quick::ThisMonth << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("Cette année") << Period::Quick::ThisYear << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    }
    // Each choice reads the clock once, shows its days, is marked, and is reported once.
    void quickChoices() {
        QFETCH(Period::Quick, choice);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        CountingClock clock(QDateTime(QDate(2024, 2, 29), QTime(18, 0)));
        ListFilterBar bar(clock, "Rechercher", "Rechercher…");
        QSignalSpy changed(&bar, &ListFilterBar::filterChanged);
        bar.quickButton(choice)->click();
        // The count runs from the clock's creation, so this also shows that building the bar does
        // not read the time.
        QCOMPARE(clock.reads, 1);
        // Both date fields change, yet the list must be told once, with the two days already in
        // place.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bar.fromField()->date(), from);
        QCOMPARE(bar.toField()->date(), to);
        QVERIFY(bar.quickButton(choice)->isChecked());
        // The inner parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(bar.filter().period, (Period{from, to}));
    }

    void typingIsGatheredAndDatesByHandUnmarkTheChoice() {
        CountingClock clock(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
        ListFilterBar bar(clock, "Rechercher une réservation", "Rechercher…");
        // isVisible() is false for any child of a hidden parent, so the checks on the reset button
        // mean something only once the bar is shown.
        bar.show();
        QSignalSpy changed(&bar, &ListFilterBar::filterChanged);
        QVERIFY(bar.everyDateButton()->isChecked());
        QVERIFY(!bar.resetButton()->isVisible());

        QTest::keyClicks(bar.searchField(), "rakoto");
        // Six keys have gone in and nothing is reported yet; wait() then runs the event loop until
        // the single signal for the whole word arrives.
        QCOMPARE(changed.count(), 0);
        QVERIFY(changed.wait());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bar.filter().search, "rakoto");
        QVERIFY(bar.resetButton()->isVisible());

        bar.quickButton(Period::Quick::ThisMonth)->click();
        bar.toField()->setDate(QDate(2024, 5, 10));
        // One signal for the search, one for the quick choice and one for the date set by hand.
        QCOMPARE(changed.count(), 3);
        // Changing the last day keeps the first one given by the quick choice, so the period runs
        // from 1 to 10 May.
        QCOMPARE(bar.filter().period, (Period{QDate(2024, 5, 1), QDate(2024, 5, 10)}));
        for (auto choice : {Period::Quick::Today, Period::Quick::ThisMonth, Period::Quick::ThisYear})
            QVERIFY(!bar.quickButton(choice)->isChecked());
        QVERIFY(!bar.everyDateButton()->isChecked());

        // "Toutes les dates" empties both days; the search stays.
        bar.everyDateButton()->click();
        QVERIFY(bar.filter().period.isEvery());
        QCOMPARE(bar.filter().search, "rakoto");

        bar.resetButton()->click();
        QVERIFY(bar.filter().isEmpty());
        QVERIFY(bar.everyDateButton()->isChecked());
        QVERIFY(!bar.resetButton()->isVisible());
        // The only reading came from "this month"; clearing the dates and resetting need no
        // current day.
        QCOMPARE(clock.reads, 1);
    }

    // The days' labels are tied to their fields; the search field has a name for screen readers.
    void labelsAndNames() {
        CountingClock clock(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
        ListFilterBar bar(clock, "Rechercher dans le grand livre", "Rechercher…");
        QStringList tied;
        for (QLabel *label : bar.findChildren<QLabel *>()) {
            // Labels without a buddy are passed over, as they name no field.
            if (label->buddy())
                tied << label->text() + "→" + label->buddy()->accessibleName();
        }
        // Sorted so that the result does not depend on the order in which the labels were created.
        tied.sort();
        QCOMPARE(tied, (QStringList{"Au→Au", "Du→Du"}));
        QCOMPARE(bar.searchField()->accessibleName(), "Rechercher dans le grand livre");
        QCOMPARE(bar.searchField()->placeholderText(), "Rechercher…");
    }
};

QTEST_MAIN(TestListFilterBar)
#include "tst_listfilterbar.moc"
