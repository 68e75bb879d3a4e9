/*
 * Builds the staff form and moves its content between widgets and an EmployeeForm. The constructor
 * creates and lays out the fields, then loads an empty form; setForm() fills the widgets and
 * form() reads them back as typed, without validation. The save button merely emits submitted(),
 * leaving the reading and checking of the form to whoever handles it. showMissingFields() marks
 * the fields that block saving and moves the focus to the first of them.
 */
#include "EmployeeDialog.h"

#include "domain/frontdesk/Guest.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::personnel {

// The currency symbol is used once, in the label of the salary field, so it stays fixed for the
// life of the dialog.
EmployeeDialog::EmployeeDialog(const QString &currencySymbol, QWidget *parent)
    : Editor(parent)
    , m_number(new QLineEdit)
    , m_lastName(new QLineEdit)
    , m_firstName(new QLineEdit)
    , m_jobTitle(new QLineEdit)
    , m_department(new QLineEdit)
    , m_phone(new QLineEdit)
    , m_email(new QLineEdit)
    , m_nationality(new QLineEdit)
    , m_birthDate(new DateField)
    , m_idType(new QComboBox)
    , m_idNumber(new QLineEdit)
    , m_hireDate(new DateField)
    , m_contract(new QComboBox)
    , m_salary(new QLineEdit)
    , m_dependents(new QSpinBox)
    , m_address(new QLineEdit)
    , m_notes(new QPlainTextEdit)
    , m_active(new QCheckBox(QStringLiteral("Personnel actif")))
    , m_save(new Button(QStringLiteral("Enregistrer"), Button::Kind::Primary, Button::Size::Large)) {
    setObjectName(QStringLiteral("employeeDialog"));

    m_jobTitle->setPlaceholderText(QStringLiteral("Réceptionniste, cuisinier, femme de chambre..."));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The visible text asks for a choice while the item's data is an empty string, so form()
    // returns no type rather than the word "Choisir".
    m_idType->addItem(QStringLiteral("Choisir"), QString());
    for (const QString &type : employeeIdTypes())
        m_idType->addItem(type, type);
    m_contract->addItems(contractTypes());
    makeNumberField(m_salary, NumberKind::Money);
    // QSpinBox brings a value outside the range to the nearest bound: a form with 120 dependents
    // would show 99, and form() would return 99.
    m_dependents->setRange(0, 99);
    m_dependents->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Tab moves to the next field instead of inserting a tab character in the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(72);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // The order of this list is the order on screen, read left to right and then down.
    const QList<std::pair<QString, QWidget *>> fields = {
        {QStringLiteral("Matricule"), m_number},
        {QStringLiteral("Nom *"), m_lastName},
        {QStringLiteral("Prénom"), m_firstName},
        {QStringLiteral("Fonction *"), m_jobTitle},
        {QStringLiteral("Service"), m_department},
        {QStringLiteral("Téléphone"), m_phone},
        {QStringLiteral("Email"), m_email},
        {QStringLiteral("Nationalité"), m_nationality},
        {QStringLiteral("Date de naissance"), m_birthDate},
        {QStringLiteral("Type de pièce"), m_idType},
        {QStringLiteral("Numéro pièce"), m_idNumber},
        {QStringLiteral("Date d'embauche"), m_hireDate},
        {QStringLiteral("Contrat"), m_contract},
        {QStringLiteral("Salaire de base (%1)").arg(currencySymbol), m_salary},
        {QStringLiteral("Personnes à charge"), m_dependents},
    };
    int row = 0;
    // Two fields per row: even positions go left, odd ones go right and close the row. Field 4
    // lands in row 2, column 0, and field 5 beside it.
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(labelledField(fields.at(i).first, fields.at(i).second), row, i % 2);
        if (i % 2 == 1)
            ++row;
    }
    // With 15 fields the last one stands alone in row 7 and the loop does not move past it; this
    // step does, so the address starts at row 8 instead of covering it.
    ++row;
    grid->addWidget(labelledField(QStringLiteral("Adresse"), m_address), row++, 0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("Notes"), m_notes), row++, 0, 1, 2);
    grid->addWidget(m_active, row++, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &EmployeeDialog::submitted);
    // Typing in a marked field clears its mark at once, without checking the new text;
    // showMissingFields() judges it again. textEdited follows the user's typing, not setText().
    for (QLineEdit *required : {m_lastName, m_jobTitle, m_email})
        connect(required, &QLineEdit::textEdited, this, [required] { setMissing(required, false); });
    // Gives a new dialog the defaults of an empty form, including the default contract type.
    setForm(EmployeeForm());
}

void EmployeeDialog::setForm(const EmployeeForm &form) {
    m_number->setText(form.employeeNumber);
    m_lastName->setText(form.lastName);
    m_firstName->setText(form.firstName);
    m_jobTitle->setText(form.jobTitle);
    m_department->setText(form.department);
    m_phone->setText(form.phone);
    m_email->setText(form.email);
    m_nationality->setText(form.nationality);
    m_birthDate->setDateText(form.birthDate);
    // A type written by an older version stays as it was.
    if (m_idType->findData(form.idType) < 0)
        m_idType->addItem(form.idType, form.idType);
    // An added type stays in the list for later calls, and findData() keeps it from being added
    // twice.
    m_idType->setCurrentIndex(m_idType->findData(form.idType));
    m_idNumber->setText(form.idNumber);
    m_hireDate->setDateText(form.hireDate);
    // An employee without a contract type is shown with the default one, and form() then returns
    // that default rather than an empty text.
    const QString contract = form.contractType.isEmpty() ? defaultContractType() : form.contractType;
    // The item must exist before setCurrentText(): a list that cannot be edited ignores a text it
    // does not contain, and the previous choice would remain.
    if (m_contract->findText(contract) < 0)
        m_contract->addItem(contract);
    m_contract->setCurrentText(contract);
    m_salary->setText(form.baseSalary);
    m_dependents->setValue(form.dependents);
    m_address->setText(form.address);
    m_notes->setPlainText(form.notes);
    m_active->setChecked(form.active);
}

EmployeeForm EmployeeDialog::form() const {
    EmployeeForm form;
    form.employeeNumber = m_number->text();
    form.lastName = m_lastName->text();
    form.firstName = m_firstName->text();
    form.jobTitle = m_jobTitle->text();
    form.department = m_department->text();
    form.phone = m_phone->text();
    form.email = m_email->text();
    form.nationality = m_nationality->text();
    form.birthDate = m_birthDate->dateText();
    // Reads the item's data, not its text, because the two differ for "Choisir".
    form.idType = m_idType->currentData().toString();
    form.idNumber = m_idNumber->text();
    form.hireDate = m_hireDate->dateText();
    form.contractType = m_contract->currentText();
    form.baseSalary = m_salary->text();
    form.dependents = m_dependents->value();
    form.address = m_address->text();
    form.notes = m_notes->toPlainText();
    form.active = m_active->isChecked();
    return form;
}

// Works on trimmed text, so a name made of spaces counts as missing. Marks are both set and
// removed here, which makes repeated calls follow the current content.
void EmployeeDialog::showMissingFields() {
    const bool lastNameMissing = m_lastName->text().trimmed().isEmpty();
    const bool jobMissing = m_jobTitle->text().trimmed().isEmpty();
    const QString email = m_email->text().trimmed();
    // The email is optional: an empty one is accepted, and only a filled one must be well formed.
    const bool emailWrong = !email.isEmpty() && !isWellFormedEmail(email);
    setMissing(m_lastName, lastNameMissing);
    setMissing(m_jobTitle, jobMissing);
    setMissing(m_email, emailWrong);
    // One field gets the focus, in form order: with the job missing and the email wrong, both are
    // marked and the cursor goes to the job.
    if (lastNameMissing)
        m_lastName->setFocus(Qt::OtherFocusReason);
    else if (jobMissing)
        m_jobTitle->setFocus(Qt::OtherFocusReason);
    else if (emailWrong)
        m_email->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::personnel
