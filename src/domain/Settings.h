#pragma once

#include <QJsonObject>
#include <QString>

namespace orvalia::domain {

// The establishment settings as the settings view edits them: the identity printed on every
// document, the currency, the tax rate and how receipts print at the till. The logo is a data URL; the tax
// rate is the text typed.
struct SettingsForm {
    QString name;
    QString logo;
    QString currency;
    QString taxRate;
    QString phone;
    QString email;
    QString address;
    QString nif;
    QString stat;
    // A receipt at the till is printed without its preview first.
    bool skipReceiptPreview = false;

    // The stored settings as the form shows them: the default currency when none is stored, a rate
    // of 20 when none is stored.
    static SettingsForm fromSettings(const QJsonObject &settings);
};

// The rate typed in the form, as stored: "20,5" and "20.5" are 20.5; an empty field is 0; a rate
// is kept within 0–100; what is not a number is 0.
double taxRateFromText(const QString &text);

// The tax rate applied when an order is cashed in or a bill settled: the stored `taxRate`, or 20
// when none is stored (a stored 0 stays 0).
double settingsTaxRate(const QJsonObject &settings);

// The stored settings with the fields that the user changed in the form written over them: only
// what differs from the form as the stored settings show it is written, so that a field never
// touched stays absent (a rate never typed keeps meaning the default).
QJsonObject applySettingsForm(QJsonObject settings, const SettingsForm &edited);

} // namespace orvalia::domain
