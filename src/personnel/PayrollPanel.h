#pragma once

#include "domain/personnel/Payroll.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace orvalia::widgets {
class Button;
} // namespace orvalia::widgets

namespace orvalia::personnel {

// One editable list of pay lines (allowances or further deductions): "+" appends a line with a
// default label and an amount of 0; each line has a label, an amount and a remove button.
class PayLineList : public QWidget {
    Q_OBJECT

public:
    PayLineList(const QString &title, const QString &newLabel, const QString &labelHint,
                const QString &emptyText, const QString &addName, QWidget *parent = nullptr);

    // Where the id of a new line comes from.
    void setIdSource(std::function<QString()> newId) { m_newId = std::move(newId); }

    void setLines(const QList<domain::PayLineInput> &lines);
    QList<domain::PayLineInput> lines() const;
    void addLine();

    QToolButton *addButton() const { return m_add; }
    QLabel *emptyNote() const { return m_empty; }
    QList<QLineEdit *> labelEdits() const;
    QList<QLineEdit *> amountEdits() const;
    QList<QToolButton *> removeButtons() const;

Q_SIGNALS:
    void edited();

private:
    struct Row {
        QString id;
        QWidget *widget;
        QLineEdit *label;
        QLineEdit *amount;
        QToolButton *remove;
    };
    void appendRow(const domain::PayLineInput &line);
    void removeRow(QWidget *row);

    QString m_newLabel;
    QString m_labelHint;
    QToolButton *m_add;
    QLabel *m_empty;
    QVBoxLayout *m_rows;
    QList<Row> m_lines;
    std::function<QString()> m_newId;
};

// "Établir un bulletin de paie": the employee and the month, the base salary and dependants,
// allowances and further deductions, the optional statutory deductions and the live figures.
class PayrollPanel : public QWidget {
    Q_OBJECT

public:
    explicit PayrollPanel(QWidget *parent = nullptr);

    // The establishment currency: the statutory boxes show only in ariary.
    void setCurrency(const QString &currency);
    // The employees offered, keeping the chosen one when it is still offered.
    void setEmployeeChoices(const QList<domain::EmployeeChoice> &choices);
    void setIdSource(std::function<QString()> newId);

    void setForm(const domain::PayrollForm &form);
    domain::PayrollForm form() const;
    void showFigures(const domain::PayrollResult &result);
    // While a save runs (its questions and the PDF's file dialog included) the save button is
    // disabled, so that a second click cannot store a second slip.
    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }

    QComboBox *employeeChoice() const { return m_employee; }
    QDateEdit *periodField() const { return m_period; }
    QLineEdit *salaryEdit() const { return m_salary; }
    QSpinBox *dependentsBox() const { return m_dependents; }
    PayLineList *allowanceList() const { return m_allowances; }
    PayLineList *deductionList() const { return m_deductions; }
    QCheckBox *cnapsBox() const { return m_cnaps; }
    QCheckBox *ostieBox() const { return m_ostie; }
    QCheckBox *irsaBox() const { return m_irsa; }
    QLabel *statutoryNote() const { return m_note; }
    widgets::Button *saveButton() const { return m_save; }
    // "Salaire brut calculé", "CNaPS", "OSTIE", "IRSA", "Total déductions", "Net à payer".
    QStringList figureTexts() const;

Q_SIGNALS:
    // The user chose an entry of the employee choice (empty id: "Sélectionner un personnel").
    void employeeChosen(const QString &employeeId);
    void edited();
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSaveButton();
    void fitNote();

    QString m_currency;
    QComboBox *m_employee;
    QDateEdit *m_period;
    QLineEdit *m_salary;
    QSpinBox *m_dependents;
    QLabel *m_gross;
    PayLineList *m_allowances;
    PayLineList *m_deductions;
    QWidget *m_boxes;
    QCheckBox *m_cnaps;
    QCheckBox *m_ostie;
    QCheckBox *m_irsa;
    QLabel *m_note;
    QLabel *m_cnapsFigure;
    QLabel *m_ostieFigure;
    QLabel *m_irsaFigure;
    QLabel *m_deductionsFigure;
    QLabel *m_netFigure;
    widgets::Button *m_save;
    bool m_saving = false;
};

} // namespace orvalia::personnel
