/*
 * Gathers the entries of one pay slip and shows figures that are computed elsewhere. Changes in
 * the fields and in the two PayLineList widgets leave the panel as the single signal edited;
 * whoever listens reads form() and hands the result back through showFigures. setForm goes the
 * other way, filling all the widgets silently and then emitting edited once. Choosing an employee
 * has its own signal, because the listener may answer it with a whole new form. The save button
 * follows two pieces of state, the chosen employee and m_saving.
 */
#include "PayrollPanel.h"

#include "EmployeeDialog.h"

#include "domain/Formatting.h"
#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::personnel {

namespace {

// Puts a captioned box in row 0 of the grid and returns only the value label, which the caller
// keeps for later updates. The widgets are made without a parent and get one from the layouts that
// take them in.
QLabel *figure(QGridLayout *grid, int column, const QString &caption, const QString &name) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("payFigure"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    auto *title = new QLabel(caption);
    title->setObjectName(QStringLiteral("payFigureLabel"));
    auto *value = new QLabel;
    value->setObjectName(name);
    // A screen reader reads the figure with its caption: see showFigure.
    value->setProperty("caption", caption);
    value->setAccessibleName(caption);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    layout->addWidget(value);
    grid->addWidget(box, 0, column);
    return value;
}

// Shows a figure's value, and names it with its caption and value for screen readers (the
// caption drawn above it is a separate label they would read alone).
void showFigure(QLabel *figure, const QString &value) {
    figure->setText(value);
    const QString caption = figure->property("caption").toString();
    figure->setAccessibleName(caption.isEmpty() ? value : caption + QStringLiteral(" : ") + value);
}

// Used when the caption is first built and again by setCurrency, so that both give the same
// wording.
QString salaryCaption(const QString &currency) {
    return QStringLiteral("Salaire de base (%1)").arg(currencySymbol(currency));
}

} // namespace

// Stacks the heading with its "+" button, the note for an empty list and the layout that receives
// the rows. No row exists yet, so the note starts out visible.
PayLineList::PayLineList(const QString &title, const QString &newLabel, const QString &labelHint,
                         const QString &emptyText, const QString &addName, QWidget *parent)
    : QWidget(parent)
    , m_newLabel(newLabel)
    , m_labelHint(labelHint)
    , m_add(new QToolButton)
    , m_empty(new QLabel(emptyText))
    , m_rows(new QVBoxLayout) {
    m_add->setText(QStringLiteral("+"));
    m_add->setObjectName(QStringLiteral("payLineAdd"));
    m_add->setAccessibleName(addName);
    m_add->setToolTip(addName);
    m_add->setCursor(Qt::PointingHandCursor);
    m_empty->setObjectName(QStringLiteral("emptyNote"));
    m_empty->setWordWrap(true);
    auto *head = new QHBoxLayout;
    head->addWidget(sectionTitle(title), 1);
    head->addWidget(m_add);
    m_rows->setSpacing(6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(head);
    layout->addWidget(m_empty);
    layout->addLayout(m_rows);
    connect(m_add, &QToolButton::clicked, this, &PayLineList::addLine);
}

void PayLineList::addLine() {
    // Without an id source the new line gets an empty id.
    appendRow({m_newId ? m_newId() : QString(), m_newLabel, QStringLiteral("0")});
    // appendRow puts the new row last, so constLast is the line just added. Its default label is
    // selected whole, and typing replaces it.
    m_lines.constLast().label->setFocus(Qt::OtherFocusReason);
    m_lines.constLast().label->selectAll();
    // appendRow stays silent because setLines uses it too; the signal for a line added by the user
    // has to come from here.
    Q_EMIT edited();
}

// Builds one row, records it in m_lines and hides the empty note. The row's widget, not its
// position, identifies it afterwards: positions shift as soon as an earlier row is removed.
void PayLineList::appendRow(const PayLineInput &line) {
    auto *row = new QWidget;
    auto *label = new QLineEdit(line.label);
    label->setPlaceholderText(m_labelHint);
    label->setAccessibleName(QStringLiteral("Libellé"));
    auto *amount = new QLineEdit(line.amount);
    makeNumberField(amount, NumberKind::Money);
    amount->setAccessibleName(QStringLiteral("Montant"));
    amount->setMaximumWidth(140);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("otherBack"));
    remove->setIcon(appIcon(Icon::Trash, palette::red));
    remove->setAccessibleName(QStringLiteral("Retirer la ligne"));
    remove->setToolTip(QStringLiteral("Retirer la ligne"));
    remove->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label, 1);
    layout->addWidget(amount);
    layout->addWidget(remove);
    m_rows->addWidget(row);
    // The pointers are for access only. The row's widgets belong to the widget tree, and removeRow
    // must drop this entry before they are deleted.
    m_lines << Row{line.id, row, label, amount, remove};
    m_empty->setVisible(false);
    // textEdited reports typing only, so a text set by code does not count as an edit.
    connect(label, &QLineEdit::textEdited, this, &PayLineList::edited);
    connect(amount, &QLineEdit::textEdited, this, &PayLineList::edited);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        removeRow(row);
        Q_EMIT edited();
    });
}

// Forgets the row, takes it out of the layout and lets it be deleted later. It emits nothing: the
// remove button's handler announces the edit, while setLines clears the list silently.
void PayLineList::removeRow(QWidget *row) {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).widget == row) {
            m_lines.removeAt(i);
            break;
        }
    }
    m_rows->removeWidget(row);
    row->hide();
    // This can run inside the click signal of a button that sits in the row, so the deletion waits
    // for the event loop. Until then the row is hidden, as it no longer has a place in the layout.
    row->deleteLater();
    m_empty->setVisible(m_lines.isEmpty());
}

// Replaces all rows without emitting edited; a caller that needs the signal sends its own, as
// PayrollPanel::setForm does. Every line keeps the id it came with.
void PayLineList::setLines(const QList<PayLineInput> &lines) {
    while (!m_lines.isEmpty())
        removeRow(m_lines.constLast().widget);
    for (const PayLineInput &line : lines)
        appendRow(line);
    // Covers the case where the list was empty and stays empty: neither removeRow nor appendRow
    // has run to set the note.
    m_empty->setVisible(m_lines.isEmpty());
}

// Returns the rows in screen order with the texts exactly as typed. Amounts are not parsed or
// checked here, and an id comes back unchanged.
QList<PayLineInput> PayLineList::lines() const {
    QList<PayLineInput> lines;
    for (const Row &row : m_lines)
        lines << PayLineInput{row.id, row.label->text(), row.amount->text()};
    return lines;
}

// Same order as lines(), so entry i here, in amountEdits and in removeButtons belongs to line i.
// The pointers last only until that row is removed or setLines rebuilds the list.
QList<QLineEdit *> PayLineList::labelEdits() const {
    QList<QLineEdit *> edits;
    for (const Row &row : m_lines)
        edits << row.label;
    return edits;
}

QList<QLineEdit *> PayLineList::amountEdits() const {
    QList<QLineEdit *> edits;
    for (const Row &row : m_lines)
        edits << row.amount;
    return edits;
}

QList<QToolButton *> PayLineList::removeButtons() const {
    QList<QToolButton *> buttons;
    for (const Row &row : m_lines)
        buttons << row.remove;
    return buttons;
}

PayrollPanel::PayrollPanel(QWidget *parent)
    : QWidget(parent)
    , m_currency(defaultCurrencyCode())
    , m_employee(new QComboBox)
    , m_period(new QDateEdit)
    , m_salary(new QLineEdit)
    , m_dependents(new QSpinBox)
    , m_gross(new QLabel)
    , m_allowances(new PayLineList(QStringLiteral("Indemnités / gains"), QStringLiteral("Indemnité"),
                                   QStringLiteral("Ex: Transport"),
                                   QStringLiteral("Aucune indemnité. Cliquez sur + pour ajouter une ligne."),
                                   QStringLiteral("Ajouter une indemnité")))
    , m_deductions(new PayLineList(
          QStringLiteral("Autres déductions / institutions"), QStringLiteral("Autre institution"),
          QStringLiteral("Institution / déduction"),
          QStringLiteral("Utilisez + pour ajouter une institution étrangère ou une autre retenue."),
          QStringLiteral("Ajouter une déduction")))
    , m_boxes(new QWidget)
    , m_cnaps(new QCheckBox(QStringLiteral("CNaPS salarié 1 %")))
    , m_ostie(new QCheckBox(QStringLiteral("OSTIE salarié 1 %")))
    , m_irsa(new QCheckBox(QStringLiteral("IRSA 2026")))
    , m_note(new QLabel)
    , m_save(new Button(QStringLiteral("Enregistrer + générer PDF"), Button::Kind::Primary,
                        Button::Size::Large)) {
    setObjectName(QStringLiteral("payrollPanel"));

    // Entry 0 carries an empty id and means that no employee is chosen. setEmployeeChoices leaves
    // it in place, and the save button is disabled while it is current.
    m_employee->addItem(QStringLiteral("Sélectionner un personnel"), QString());
    m_period->setDisplayFormat(QStringLiteral("MM/yyyy"));
    m_period->setCalendarPopup(true);
    // The minimum date doubles as "no month", since a date field cannot be empty: setForm sets it
    // for an unreadable period, and form() turns it back into an empty string.
    m_period->setMinimumDate(QDate(1900, 1, 1));
    makeNumberField(m_salary, NumberKind::Money);
    m_dependents->setRange(0, 99);
    m_dependents->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_gross->setObjectName(QStringLiteral("estimateAmount"));
    // The gross figure has a box of its own instead of one from figure(), so the caption property
    // that showFigure reads is set by hand.
    m_gross->setProperty("caption", QStringLiteral("Salaire brut calculé"));
    m_gross->setAccessibleName(QStringLiteral("Salaire brut calculé"));
    m_note->setObjectName(QStringLiteral("statutoryNote"));
    m_note->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->addWidget(labelledField(QStringLiteral("Personnel"), m_employee), 0, 0);
    grid->addWidget(labelledField(QStringLiteral("Période de paie"), m_period), 0, 1);
    grid->addWidget(labelledField(salaryCaption(m_currency), m_salary), 0, 2);
    grid->addWidget(labelledField(QStringLiteral("Personnes à charge"), m_dependents), 0, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 1);

    auto *grossBox = new QWidget;
    grossBox->setObjectName(QStringLiteral("estimate"));
    grossBox->setAttribute(Qt::WA_StyledBackground);
    auto *grossLayout = new QVBoxLayout(grossBox);
    grossLayout->setContentsMargins(14, 10, 14, 10);
    grossLayout->setSpacing(2);
    auto *grossCaption = new QLabel(QStringLiteral("Salaire brut calculé"));
    grossCaption->setObjectName(QStringLiteral("estimateLabel"));
    grossLayout->addWidget(grossCaption);
    grossLayout->addWidget(m_gross);

    auto *statutory = new QWidget;
    statutory->setObjectName(QStringLiteral("formSectionBox"));
    auto *statutoryLayout = new QVBoxLayout(statutory);
    statutoryLayout->setContentsMargins(0, 0, 0, 0);
    statutoryLayout->setSpacing(8);
    statutoryLayout->addWidget(sectionTitle(QStringLiteral("Charges sociales / fiscales facultatives")));
    // The three boxes share one parent, so that setCurrency can hide them together while the note
    // below stays visible.
    auto *boxesLayout = new QHBoxLayout(m_boxes);
    boxesLayout->setContentsMargins(0, 0, 0, 0);
    boxesLayout->setSpacing(18);
    for (QCheckBox *box : {m_cnaps, m_ostie, m_irsa})
        boxesLayout->addWidget(box);
    boxesLayout->addStretch();
    statutoryLayout->addWidget(m_boxes);
    // The note's box is drawn around the label: a wrapped label with a padding of its own is
    // given too little height.
    auto *noteBox = new QWidget;
    noteBox->setObjectName(QStringLiteral("statutoryNoteBox"));
    noteBox->setAttribute(Qt::WA_StyledBackground);
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->setContentsMargins(12, 10, 12, 10);
    noteLayout->addWidget(m_note);
    // The height the note needs depends on its width, which is known only once the layout has run;
    // eventFilter catches each resize and fits it again.
    m_note->installEventFilter(this);
    statutoryLayout->addWidget(noteBox);

    auto *figures = new QGridLayout;
    figures->setHorizontalSpacing(8);
    m_cnapsFigure = figure(figures, 0, QStringLiteral("CNaPS"), QStringLiteral("cnapsFigure"));
    m_ostieFigure = figure(figures, 1, QStringLiteral("OSTIE"), QStringLiteral("ostieFigure"));
    m_irsaFigure = figure(figures, 2, QStringLiteral("IRSA"), QStringLiteral("irsaFigure"));
    m_deductionsFigure =
        figure(figures, 3, QStringLiteral("Total déductions"), QStringLiteral("deductionsFigure"));
    m_netFigure = figure(figures, 4, QStringLiteral("Net à payer"), QStringLiteral("netFigure"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addWidget(grossBox);
    auto *lists = new QHBoxLayout;
    lists->setSpacing(20);
    // Aligned to the top, the shorter list stays level with the other one's heading when that one
    // grows.
    lists->addWidget(m_allowances, 1, Qt::AlignTop);
    lists->addWidget(m_deductions, 1, Qt::AlignTop);
    layout->addLayout(lists);
    layout->addWidget(statutory);
    layout->addLayout(figures);
    layout->addWidget(m_save);

    // activated fires for a choice made by the user, not for setCurrentIndex. setForm and
    // setEmployeeChoices can thus move the selection without asking for the employee's values
    // again, which would overwrite what was typed.
    connect(m_employee, &QComboBox::activated, this, [this](int index) {
        updateSaveButton();
        Q_EMIT employeeChosen(m_employee->itemData(index).toString());
    });
    // Unlike textEdited, the signals dateChanged, valueChanged and toggled also fire when code
    // changes the value. That is why setForm has to block edited while it fills the fields.
    connect(m_period, &QDateEdit::dateChanged, this, &PayrollPanel::edited);
    connect(m_salary, &QLineEdit::textEdited, this, &PayrollPanel::edited);
    connect(m_dependents, &QSpinBox::valueChanged, this, &PayrollPanel::edited);
    connect(m_allowances, &PayLineList::edited, this, &PayrollPanel::edited);
    connect(m_deductions, &PayLineList::edited, this, &PayrollPanel::edited);
    for (QCheckBox *box : {m_cnaps, m_ostie, m_irsa})
        connect(box, &QCheckBox::toggled, this, &PayrollPanel::edited);
    connect(m_save, &QPushButton::clicked, this, &PayrollPanel::saveRequested);

    // Must come after the layouts are in place: setCurrency looks for the salary caption among the
    // panel's children, and the label becomes one only when its layout is installed.
    setCurrency(m_currency);
    updateSaveButton();
}

// Both lists draw their ids from the same source: the first gets a copy, the second takes over the
// argument.
void PayrollPanel::setIdSource(std::function<QString()> newId) {
    m_allowances->setIdSource(newId);
    m_deductions->setIdSource(std::move(newId));
}

void PayrollPanel::setCurrency(const QString &currency) {
    // Stored before the boxes are touched: unticking one emits edited, and a listener may call
    // showFigures at once, which formats with m_currency.
    m_currency = currency;
    const bool ariary = currency == statutoryCurrency();
    // Hidden boxes are unticked: a deduction in another currency is entered as a further line.
    if (!ariary) {
        for (QCheckBox *box : {m_cnaps, m_ostie, m_irsa})
            box->setChecked(false);
    }
    m_boxes->setVisible(ariary);
    m_note->setText(payrollMessages::statutoryNote(currency));
    // A new text can need another height at the same width, and then no resize would trigger the
    // fit.
    fitNote();
    // The caption label is not kept in a member; it is recognised as the one whose buddy is the
    // salary field.
    for (QLabel *caption : findChildren<QLabel *>()) {
        if (caption->buddy() == m_salary)
            caption->setText(salaryCaption(currency));
    }
}

// Only listens: the event goes on to the base class, so the note still handles its own resize.
bool PayrollPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_note && event->type() == QEvent::Resize)
        fitNote();
    return QWidget::eventFilter(watched, event);
}

void PayrollPanel::fitNote() {
    // Layouts inside a scrolling page give a wrapped label the height of one line: it asks for
    // the height its text takes at its current width.
    const int height = m_note->heightForWidth(m_note->width());
    // The comparison ends a loop: a new minimum height resizes the note, which leads back here
    // through eventFilter. If the text needs 48 pixels, the first pass sets 48 and the next finds
    // 48 and stops. Zero or a negative height means there is nothing to apply.
    if (height > 0 && height != m_note->minimumHeight())
        m_note->setMinimumHeight(height);
}

// Swaps the offered employees without emitting employeeChosen, so the salary and lines being
// entered stay as they are.
void PayrollPanel::setEmployeeChoices(const QList<EmployeeChoice> &choices) {
    // Read before the entries go, since removing the current entry moves the selection.
    const QString chosen = m_employee->currentData().toString();
    const QSignalBlocker blocker(m_employee);
    // Entry 0 stays. With four entries, index 1 is removed three times, as the later ones move up.
    while (m_employee->count() > 1)
        m_employee->removeItem(1);
    for (const EmployeeChoice &choice : choices)
        m_employee->addItem(choice.text, choice.id);
    // findData gives -1 for an employee who is no longer offered, and max turns that into 0, the
    // entry without an employee.
    m_employee->setCurrentIndex(std::max(0, m_employee->findData(chosen)));
    updateSaveButton();
}

void PayrollPanel::setForm(const PayrollForm &form) {
    {
        // Blocks the panel's own signals, not those of its fields: they still fire, but edited
        // does not leave the panel while the form is half filled. The inner scope lifts the block
        // before the emit at the end.
        const QSignalBlocker blocker(this);
        m_employee->setCurrentIndex(std::max(0, m_employee->findData(form.employeeId)));
        // The period is a year and a month, so a day is added to make it a full date: "2026-03"
        // becomes "2026-03-01". An empty or malformed period gives an invalid date and falls back
        // to the minimum.
        const QDate month = QDate::fromString(form.period + QStringLiteral("-01"), Qt::ISODate);
        m_period->setDate(month.isValid() ? month : m_period->minimumDate());
        m_salary->setText(form.baseSalary);
        // The spin box keeps the value within its range, so 120 would be shown and read back as
        // 99.
        m_dependents->setValue(form.dependents);
        m_allowances->setLines(form.allowances);
        m_deductions->setLines(form.deductions);
        m_cnaps->setChecked(form.cnapsEnabled);
        m_ostie->setChecked(form.ostieEnabled);
        m_irsa->setChecked(form.irsaEnabled);
    }
    updateSaveButton();
    // One signal for the whole form, sent even when nothing differs, so that the figures always
    // get recomputed after a setForm.
    Q_EMIT edited();
}

// Reads the widgets afresh on each call; the panel keeps no copy of the form. Amounts stay texts
// as typed, to be interpreted by the receiver.
PayrollForm PayrollPanel::form() const {
    PayrollForm form;
    form.employeeId = m_employee->currentData().toString();
    // The day of the month is dropped: any day in March 2026 gives "2026-03". Only the minimum
    // date itself yields an empty period.
    form.period = m_period->date() > m_period->minimumDate()
                      ? m_period->date().toString(QStringLiteral("yyyy-MM"))
                      : QString();
    form.baseSalary = m_salary->text();
    form.dependents = m_dependents->value();
    form.allowances = m_allowances->lines();
    form.deductions = m_deductions->lines();
    form.cnapsEnabled = m_cnaps->isChecked();
    form.ostieEnabled = m_ostie->isChecked();
    form.irsaEnabled = m_irsa->isChecked();
    return form;
}

// Formats with the panel's currency and converts nothing, so the result must have been computed
// for the currency last given to setCurrency.
void PayrollPanel::showFigures(const PayrollResult &result) {
    const auto money = [this](double value) { return formatMoney(value, m_currency); };
    showFigure(m_gross, money(result.grossSalary));
    showFigure(m_cnapsFigure, money(result.cnapsAmount));
    showFigure(m_ostieFigure, money(result.ostieAmount));
    showFigure(m_irsaFigure, money(result.irsaAmount));
    showFigure(m_deductionsFigure, money(result.totalDeductions));
    showFigure(m_netFigure, money(result.netPay));
}

// Returns the texts as displayed, currency formatting included; they are empty until showFigures
// has run once.
QStringList PayrollPanel::figureTexts() const {
    return {m_gross->text(),      m_cnapsFigure->text(),      m_ostieFigure->text(),
            m_irsaFigure->text(), m_deductionsFigure->text(), m_netFigure->text()};
}

void PayrollPanel::setSaving(bool saving) {
    m_saving = saving;
    updateSaveButton();
}

void PayrollPanel::updateSaveButton() {
    // Derived from both conditions each time, so the order of calls does not matter: the end of a
    // save does not enable the button if no employee is chosen.
    m_save->setEnabled(!m_saving && !m_employee->currentData().toString().isEmpty());
}

} // namespace orvalia::personnel
