/*
 * Drives the date and number fields with simulated keys and compares what is shown, the value read
 * back and the refusal reported. Dates are shown as day/month/year but read and written as
 * year-month-day text, so the date tests look at both forms. Date entry is judged after the focus
 * has left the field, while number entry is judged after each key. Each table row gets fresh
 * widgets, so no state passes from one row to the next.
 */
#include "widgets/FormFields.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace orvalia::widgets;

class TestFormFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two names must change together.
    void typedDates_data();
    void typedDates();
    void emptiedWithDelete();
    void earliestLeavesAStoredDate();
    void calendarOpensOnTheShownMonth();
    void numberFields_data();
    void numberFields();
};

void TestFormFields::typedDates_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("earliest");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("rejected");

    // A null date given to setEarliest() stands for no lower limit: the rows that use it accept a
    // day in 2015.
    const QDate none;
    QTest::newRow("eight digits") << "15062015" << none << "15/06/2015"
                                  << "2015-06-15" << false;
    QTest::newRow("typed slashes") << "15/06/2015" << none << "15/06/2015"
                                   << "2015-06-15" << false;
    QTest::newRow("short parts") << "1/6/2015" << none << "01/06/2015"
                                 << "2015-06-01" << false;
    // Both letters are dropped, and the slash after "12" comes from the field, not from a key.
    QTest::newRow("letters are not taken") << "ab12" << none << "12/"
                                           << "" << true;
    // The text stays on show although the day does not exist. The value is empty and the field is
    // marked as rejected, so the user can still correct what was typed.
    QTest::newRow("no such day") << "31022023" << none << "31/02/2023"
                                 << "" << true;
    QTest::newRow("incomplete when left") << "1506" << none << "15/06/"
                                          << "" << true;
    // A later day typed digit by digit passes through earlier ones without being refused.
    QTest::newRow("later than earliest") << "10082026" << QDate(2026, 7, 20) << "10/08/2026"
                                         << "2026-08-10" << false;
    QTest::newRow("the earliest itself") << "20072026" << QDate(2026, 7, 20) << "20/07/2026"
                                         << "2026-07-20" << false;
    // One day under the limit is refused, while the row above shows that the limit itself is
    // accepted.
    QTest::newRow("before earliest") << "19072026" << QDate(2026, 7, 20) << "19/07/2026"
                                     << "" << true;
}

void TestFormFields::typedDates() {
    QFETCH(QString, keys);
    QFETCH(QDate, earliest);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QFETCH(bool, rejected);

    QWidget window;
    auto *field = new DateField(&window);
    // Exists only to receive the focus. Without a second widget to go to, Tab would not make the
    // date field lose it.
    auto *next = new QLineEdit(&window);
    // Set before typing, so the limit is already in force for each digit.
    field->setEarliest(earliest);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    QTest::keyClicks(field, keys);
    // Tab leaves the field whatever it holds.
    QTest::keyClick(field, Qt::Key_Tab);
    // The checks below describe a field that has been left, so the move of the focus is waited for
    // first.
    QTRY_VERIFY(next->hasFocus());

    QCOMPARE(field->text(), shown);
    QCOMPARE(field->dateText(), value);
    QCOMPARE(field->isRejected(), rejected);
}

void TestFormFields::emptiedWithDelete() {
    DateField field;
    field.setDateText(QStringLiteral("2024-05-02"));
    // Created after the stored date is set, so that the spy counts only the change made by the
    // keys.
    QSignalSpy changes(&field, &DateField::dateTextChanged);
    field.show();
    field.setFocus();
    // Selecting all lets one Delete remove the whole text, slashes included, which must be
    // reported as a single change to an empty value.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Delete);
    QVERIFY(field.isEmpty());
    QCOMPARE(field.dateText(), QString());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toString(), QString());
}

// The order matters here: the date is stored first and the limit set after it. A limit of 10 May
// must neither erase nor reject a stored 5 May, so an old record can be opened without losing its
// date.
void TestFormFields::earliestLeavesAStoredDate() {
    DateField departure;
    departure.setDateText(QStringLiteral("2024-05-05"));
    departure.setEarliest(QDate(2024, 5, 10));
    QCOMPARE(departure.dateText(), QStringLiteral("2024-05-05"));
    QVERIFY(!departure.isRejected());
}

void TestFormFields::calendarOpensOnTheShownMonth() {
    DateField birth;
    // The field is empty, so the month on show can only come from this home date.
    birth.setCalendarHome(QDate(2026, 12, 15));
    birth.show();
    birth.openCalendar();
    auto *calendar = birth.calendarPopup()->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    QCOMPARE(calendar->yearShown(), 2026);
    QCOMPARE(calendar->monthShown(), 12);

    // Emitting the calendar's own signal stands for a choice made by the user, without having to
    // find the day's cell on screen.
    calendar->activated(QDate(1990, 3, 4));
    QCOMPARE(birth.dateText(), QStringLiteral("1990-03-04"));
    // Polled, because the popup may go away only once the event loop has run.
    QTRY_VERIFY(!birth.calendarPopup());
}

void TestFormFields::numberFields_data() {
    QTest::addColumn<NumberKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("said");
    // A row gives -1 when the text left in the field holds no number; numberFields() then expects
    // an empty result instead of a value.
    QTest::addColumn<double>("value");

    // These sentences are compared character by character with the tooltip, typographic apostrophe
    // included, so a change of wording must be made on both sides.
    const QString money = "Un montant s’écrit avec des chiffres, des espaces et une virgule.";
    const QString whole = "Un nombre entier s’écrit avec des chiffres seulement.";
    QTest::newRow("money with spaces and a comma")
        << NumberKind::Money << "1 250 000,5" << false << "1 250 000,5"
        << "" << 1250000.5;
    QTest::newRow("money with a point") << NumberKind::Money << "77500.75" << false << "77500.75"
                                        << "" << 77500.75;
    // The minus and the "a" are each refused with the same sentence, which is listed once; 1, 2
    // and 3 are kept and give 123.
    QTest::newRow("money, letters and minus refused")
        << NumberKind::Money << "-12a3" << false << "123" << money << 123.0;
    // Only the second comma is lost. The 0 after it is still taken as the second decimal, which
    // gives "12,50".
    QTest::newRow("money, a second comma refused") << NumberKind::Money << "12,5,0" << false << "12,50"
                                                   << "Une seule virgule par nombre." << 12.5;
    QTest::newRow("money, a third decimal refused") << NumberKind::Money << "9,999" << false << "9,99"
                                                    << "Deux décimales au plus." << 9.99;
    QTest::newRow("money, thirteen digits kept")
        << NumberKind::Money << "9999999999999,99" << false << "9999999999999,99"
        << "" << 9999999999999.99;
    QTest::newRow("money, a fourteenth digit refused and said")
        << NumberKind::Money << "99999999999999" << false << "9999999999999"
        << "Montant trop élevé : 13 chiffres au plus avant la virgule." << 9999999999999.0;
    // Pasted text is taken or refused as a whole: nothing is cut down to thirteen digits, and the
    // field stays empty.
    QTest::newRow("money, a huge amount pasted is refused whole")
        << NumberKind::Money << "999999999999999999" << true << ""
        << "Montant trop élevé : 13 chiffres au plus avant la virgule." << -1.0;
    // The text is longer than the limit of thirteen digits, but only the 1 and the 2 count towards
    // it.
    QTest::newRow("money, zeros before count for nothing")
        << NumberKind::Money << "00000000000000012" << true << "00000000000000012"
        << "" << 12.0;
    QTest::newRow("whole, a comma refused")
        << NumberKind::Whole << "12,5" << false << "125" << whole << 125.0;
    QTest::newRow("whole, a minus refused") << NumberKind::Whole << "-3" << false << "3" << whole << 3.0;
    QTest::newRow("decimal, three decimals") << NumberKind::Decimal << "2,125" << false << "2,125"
                                             << "" << 2.125;
    QTest::newRow("decimal, a fourth refused") << NumberKind::Decimal << "0.1255" << false << "0.125"
                                               << "Trois décimales au plus." << 0.125;
    QTest::newRow("rate") << NumberKind::Rate << "20,5" << false << "20,5"
                          << "" << 20.5;
    QTest::newRow("rate, four digits refused") << NumberKind::Rate << "1000" << false << "100"
                                               << "Nombre trop grand : 3 chiffres au plus." << 100.0;
}

void TestFormFields::numberFields() {
    QFETCH(NumberKind, kind);
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, said);
    QFETCH(double, value);
    QLineEdit field;
    makeNumberField(&field, kind);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.activateWindow();
    field.setFocus();
    QTRY_VERIFY(field.hasFocus());
    // What is refused is said under the field, until something that fits is typed.
    QStringList seen;
    // Splitting on an empty string gives one step per character, with the empty pieces at both
    // ends skipped. A pasted text stays a single step.
    const QStringList steps = pasted ? QStringList{typed} : typed.split(QString(), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        if (pasted)
            field.insert(step);
        else
            QTest::keyClicks(&field, step);
        // Read after each step, since the next accepted key clears the message. Repeats are
        // skipped, so the list holds each different sentence once, in order of appearance.
        if (!field.toolTip().isEmpty() && !seen.contains(field.toolTip()))
            seen << field.toolTip();
    }
    QCOMPARE(field.text(), shown);
    QCOMPARE(seen, said.isEmpty() ? QStringList() : QStringList{said});
    // What the field let through must also pass the rule when checked on its own, including the
    // empty text left by a refused paste.
    QCOMPARE(numberRefusal(shown, kind), QString());
    // The result is tested before it is dereferenced, as it holds nothing when there is no number.
    if (value < 0)
        QVERIFY(!typedNumber(field.text()));
    else
        QCOMPARE(*typedNumber(field.text()), value);
}

QTEST_MAIN(TestFormFields)
#include "tst_formfields.moc"
