/*
 * Turns stored settings into the texts of a form and writes an edited form back, and reads the tax
 * rate that bills use. applySettingsForm relies on fromSettings giving the same form for the same
 * settings, as it tells an edit by comparing the two.
 */
#include "Settings.h"

#include "Formatting.h"
#include "Records.h"

#include <algorithm>
#include <cmath>

namespace orvalia::domain {

SettingsForm SettingsForm::fromSettings(const QJsonObject &settings) {
    auto text = [&](const char *field) { return textField(settings, QLatin1StringView(field)); };
    SettingsForm form;
    form.name = text("name");
    form.logo = text("logo");
    form.currency = text("currency");
    if (form.currency.isEmpty())
        form.currency = defaultCurrencyCode();
    const QJsonValue rate = settings.value(QLatin1StringView("taxRate"));
    // Twelve significant digits without trailing zeros: a stored 18 shows as "18", 20.5 as "20.5".
    form.taxRate =
        rate.isUndefined() || rate.isNull() ? QStringLiteral("20") : QString::number(toAmount(rate), 'g', 12);
    form.phone = text("phone");
    form.email = text("email");
    form.address = text("address");
    form.nif = text("nif");
    form.stat = text("stat");
    form.skipReceiptPreview = settings.value(QLatin1StringView("skipReceiptPreview")).toBool(false);
    return form;
}

double taxRateFromText(const QString &text) {
    if (text.trimmed().isEmpty())
        return 0.0;
    const double rate = parseFormAmount(text);
    // Must come before the clamp, which would let not-a-number through. After it, 150 becomes 100
    // and -5 becomes 0.
    if (!std::isfinite(rate))
        return 0.0;
    return std::clamp(rate, 0.0, 100.0);
}

double settingsTaxRate(const QJsonObject &settings) {
    const QJsonValue value = settings.value(QLatin1StringView("taxRate"));
    if (value.isUndefined() || value.isNull())
        return 20.0;
    const double rate = toAmount(value);
    return std::isfinite(rate) ? rate : 20.0;
}

QJsonObject applySettingsForm(QJsonObject settings, const SettingsForm &edited) {
    // Taken before anything is written. With no rate stored the form shows "20"; left at "20",
    // nothing is stored, while clearing it stores 0.
    const SettingsForm shown = SettingsForm::fromSettings(settings);
    auto write = [&](const char *field, const QString &before, const QString &after) {
        if (after != before)
            settings.insert(QLatin1StringView(field), after);
    };
    write("name", shown.name, edited.name);
    write("logo", shown.logo, edited.logo);
    write("currency", shown.currency, edited.currency);
    // Compared as text but stored as a number, hence not through `write`.
    if (edited.taxRate != shown.taxRate)
        settings.insert(QStringLiteral("taxRate"), taxRateFromText(edited.taxRate));
    write("phone", shown.phone, edited.phone);
    write("email", shown.email, edited.email);
    write("address", shown.address, edited.address);
    write("nif", shown.nif, edited.nif);
    write("stat", shown.stat, edited.stat);
    if (edited.skipReceiptPreview != shown.skipReceiptPreview)
        settings.insert(QStringLiteral("skipReceiptPreview"), edited.skipReceiptPreview);
    return settings;
}

} // namespace orvalia::domain
