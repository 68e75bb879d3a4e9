/*
 * Checks how the settings form reads stored settings and writes them back.
 * SettingsForm::fromSettings fills the form from a JSON object, showing defaults for missing keys,
 * and applySettingsForm returns the stored object with just the edited fields changed. A default
 * that was merely displayed must therefore not end up in the stored settings.
 */
#include "domain/Settings.h"

#include <QJsonObject>
#include <QTest>

using namespace orvalia::domain;

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taxRateFromText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("whole") << "20" << 20.0;
        QTest::newRow("French comma") << "20,5" << 20.5;
        QTest::newRow("point") << "7.25" << 7.25;
        QTest::newRow("spaces around") << " 18 " << 18.0;
        QTest::newRow("emptied") << "" << 0.0;
        // Results are held between 0 and 100: "150" becomes 100 and "-3" becomes 0. Text that is
        // no number gives 0 too.
        QTest::newRow("above 100") << "150" << 100.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("not a number") << "vingt" << 0.0;
    }
    void taxRateFromText() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        // The full qualification is needed because the slot of the same name hides the free
        // function inside this class.
        QCOMPARE(orvalia::domain::taxRateFromText(typed), stored);
    }

    void onlyChangedFieldsAreWritten() {
        const QJsonObject stored{{"name", "Hôtel Étoile"}, {"footer", "kept as it is"}};
        SettingsForm form = SettingsForm::fromSettings(stored);
        // Neither key is stored; these are the defaults. The comparison below fails if editing the
        // phone writes them too.
        QCOMPARE(form.taxRate, "20");
        QCOMPARE(form.currency, "MGA");

        form.phone = "034 00 000 00";
        const QJsonObject written = applySettingsForm(stored, form);
        QCOMPARE(
            written,
            (QJsonObject{{"name", "Hôtel Étoile"}, {"footer", "kept as it is"}, {"phone", "034 00 000 00"}}));

        form.taxRate = "20,5";
        QCOMPARE(applySettingsForm(written, form).value("taxRate").toDouble(), 20.5);
    }

    void receiptPreviewSwitch_data() {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QJsonObject>("written");
        // A missing key reads as false. Left unticked it stays missing, while unticking a stored
        // true writes an explicit false.
        QTest::newRow("never set, left alone") << QJsonObject{} << false << false << QJsonObject{};
        QTest::newRow("never set, ticked")
            << QJsonObject{} << false << true << QJsonObject{{"skipReceiptPreview", true}};
        QTest::newRow("set, unticked") << QJsonObject{{"skipReceiptPreview", true}} << true << false
                                       << QJsonObject{{"skipReceiptPreview", false}};
        QTest::newRow("set, kept") << QJsonObject{{"skipReceiptPreview", true}} << true << true
                                   << QJsonObject{{"skipReceiptPreview", true}};
    }
    void receiptPreviewSwitch() {
        QFETCH(QJsonObject, stored);
        QFETCH(bool, shown);
        QFETCH(bool, ticked);
        QFETCH(QJsonObject, written);
        SettingsForm form = SettingsForm::fromSettings(stored);
        QCOMPARE(form.skipReceiptPreview, shown);
        form.skipReceiptPreview = ticked;
        const QJsonObject result = applySettingsForm(stored, form);
        QCOMPARE(result, written);
        // Reading the result again must give back the choice made in the form.
        QCOMPARE(SettingsForm::fromSettings(result).skipReceiptPreview, ticked);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
