#include "widgets/FormFields.h"

#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>

using namespace orvalia::widgets;

class TestFormFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedDates_data();
    void typedDates();
    void emptiedWithDelete();
    void earliestLeavesAStoredDate();
    void calendarOpensOnTheShownMonth();
};

void TestFormFields::typedDates_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("earliest");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("rejected");

    const QDate none;
    QTest::newRow("eight digits") << "15062015" << none << "15/06/2015"
                                  << "2015-06-15" << false;
    QTest::newRow("typed slashes") << "15/06/2015" << none << "15/06/2015"
                                   << "2015-06-15" << false;
    QTest::newRow("short parts") << "1/6/2015" << none << "01/06/2015"
                                 << "2015-06-01" << false;
    QTest::newRow("letters are not taken") << "ab12" << none << "12/"
                                           << "" << true;
    QTest::newRow("no such day") << "31022023" << none << "31/02/2023"
                                 << "" << true;
    QTest::newRow("incomplete when left") << "1506" << none << "15/06/"
                                          << "" << true;
    // A later day typed digit by digit passes through earlier ones without being refused.
    QTest::newRow("later than earliest") << "10082026" << QDate(2026, 7, 20) << "10/08/2026"
                                         << "2026-08-10" << false;
    QTest::newRow("the earliest itself") << "20072026" << QDate(2026, 7, 20) << "20/07/2026"
                                         << "2026-07-20" << false;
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
    auto *next = new QLineEdit(&window);
    field->setEarliest(earliest);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    QTest::keyClicks(field, keys);
    // Tab leaves the field whatever it holds.
    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());

    QCOMPARE(field->text(), shown);
    QCOMPARE(field->dateText(), value);
    QCOMPARE(field->isRejected(), rejected);
}

void TestFormFields::emptiedWithDelete() {
    DateField field;
    field.setDateText(QStringLiteral("2024-05-02"));
    QSignalSpy changes(&field, &DateField::dateTextChanged);
    field.show();
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Delete);
    QVERIFY(field.isEmpty());
    QCOMPARE(field.dateText(), QString());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toString(), QString());
}

void TestFormFields::earliestLeavesAStoredDate() {
    DateField departure;
    departure.setDateText(QStringLiteral("2024-05-05"));
    departure.setEarliest(QDate(2024, 5, 10));
    QCOMPARE(departure.dateText(), QStringLiteral("2024-05-05"));
    QVERIFY(!departure.isRejected());
}

void TestFormFields::calendarOpensOnTheShownMonth() {
    DateField birth;
    birth.setCalendarHome(QDate(2026, 12, 15));
    birth.show();
    birth.openCalendar();
    auto *calendar = birth.calendarPopup()->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    QCOMPARE(calendar->yearShown(), 2026);
    QCOMPARE(calendar->monthShown(), 12);

    calendar->activated(QDate(1990, 3, 4));
    QCOMPARE(birth.dateText(), QStringLiteral("1990-03-04"));
    QTRY_VERIFY(!birth.calendarPopup());
}

QTEST_MAIN(TestFormFields)
#include "tst_formfields.moc"
