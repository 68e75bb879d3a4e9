/*
 * Builds the form for one hand-typed ledger entry and carries its values in and out as a
 * ManualEntryForm. The constructor lays out the fields, connects them and ends by loading a
 * default form, so a fresh dialog and a refilled one go through the same setForm. The save button
 * is wired to submitted and stores nothing itself. showMissingFields marks what has to be
 * corrected, and editing a marked field clears its mark.
 */
#include "ManualEntryDialog.h"

#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::accounting {

ManualEntryDialog::ManualEntryDialog(const QString &currencySymbol, QWidget *parent)
    : Editor(parent)
    , m_revenue(new QRadioButton(QStringLiteral("Recette")))
    , m_expense(new QRadioButton(QStringLiteral("Dépense")))
    , m_category(new QComboBox)
    , m_amount(new QLineEdit)
    , m_description(new QPlainTextEdit)
    , m_save(new Button(QStringLiteral("Enregistrer"), Button::Kind::Primary, Button::Size::Large)) {
    setObjectName(QStringLiteral("manualEntryDialog"));

    // A button group is exclusive by default, which is why form() can look at m_revenue alone.
    auto *types = new QButtonGroup(this);
    types->addButton(m_revenue);
    types->addButton(m_expense);
    auto *typeRow = new QHBoxLayout;
    typeRow->setSpacing(24);
    typeRow->addWidget(m_revenue);
    typeRow->addWidget(m_expense);
    typeRow->addStretch();

    // The label is what the user sees; the stored category travels as item data, which setForm
    // searches and form() reads back.
    for (const QString &category : transactionCategories())
        m_category->addItem(transactionCategoryLabel(category), category);
    // A number of 0 or more with at most two decimals, written with "," or ".".
    makeNumberField(m_amount, NumberKind::Money);
    m_amount->setPlaceholderText(QStringLiteral("0"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Tab moves on to the next field instead of being typed into the text.
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(84);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(typeRow);
    layout->addWidget(labelledField(QStringLiteral("Catégorie"), m_category));
    layout->addWidget(labelledField(QStringLiteral("Montant (%1)").arg(currencySymbol), m_amount));
    layout->addWidget(labelledField(QStringLiteral("Description"), m_description));
    layout->addSpacing(4);
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &ManualEntryDialog::submitted);
    connect(m_amount, &QLineEdit::textEdited, this, [this] { setMissing(m_amount, false); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { setMissing(m_description, false); });
    setForm(ManualEntryForm());
}

void ManualEntryDialog::setForm(const ManualEntryForm &form) {
    (form.type == QLatin1StringView("revenue") ? m_revenue : m_expense)->setChecked(true);
    const int category = m_category->findData(form.category);
    // findData gives -1 for a category that is not listed, and the last item is chosen then: with
    // five items, index 4.
    m_category->setCurrentIndex(category >= 0 ? category : m_category->count() - 1);
    m_amount->setText(form.amount);
    m_description->setPlainText(form.description);
}

ManualEntryForm ManualEntryDialog::form() const {
    ManualEntryForm form;
    form.type = m_revenue->isChecked() ? QStringLiteral("revenue") : QStringLiteral("expense");
    form.category = m_category->currentData().toString();
    // The amount is handed over as typed, not as a number.
    form.amount = m_amount->text();
    form.description = m_description->toPlainText();
    return form;
}

void ManualEntryDialog::showMissingFields() {
    const double amount = typedAmount(m_amount->text());
    // "0" can be typed but counts as missing, as 0 <= 0. The finite test is needed because NaN <=
    // 0 is false and would pass as an amount.
    const bool amountMissing = !std::isfinite(amount) || amount <= 0;
    const bool descriptionMissing = m_description->toPlainText().trimmed().isEmpty();
    setMissing(m_amount, amountMissing);
    setMissing(m_description, descriptionMissing);
    if (amountMissing)
        m_amount->setFocus(Qt::OtherFocusReason);
    else if (descriptionMissing)
        m_description->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::accounting
