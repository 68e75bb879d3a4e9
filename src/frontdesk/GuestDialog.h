/*
 * Declares the guest form as an Editor, the content widget that a form window is opened around. A
 * GuestForm value goes in through setForm() and comes back out of form(), so the caller works with
 * plain data and the dialog is given no access to the register. GuestsView fills the form, listens
 * for submission, and answers importRequested() by handing files back through addDocuments().
 */
#pragma once

#include "widgets/Editor.h"

#include "domain/frontdesk/Guest.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace orvalia::widgets {
class Button;
class DateField;
} // namespace orvalia::widgets

namespace orvalia::frontdesk {

// The content of the guest form window: the complete client file (identity, contact, identity
// document, address, emergency contact, remarks) and the files attached to it.
class GuestDialog : public widgets::Editor {
    Q_OBJECT

public:
    // GuestsView creates the dialog without a parent and passes it straight to its EditorHost,
    // which opens the window around it.
    explicit GuestDialog(QWidget *parent = nullptr);

    void setForm(const domain::GuestForm &form);
    // GuestsView calls this anew for the trial save, the duplicate question and the save that is
    // applied, so it has to be callable repeatedly while the form is open.
    domain::GuestForm form() const;
    void addDocuments(const QList<domain::GuestDocument> &documents);
    void showMissingFields() override;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *phoneEdit() const { return m_phone; }
    QLineEdit *emailEdit() const { return m_email; }
    QComboBox *nationalityChoice() const { return m_nationality; }
    QLineEdit *nationalityEdit() const { return m_nationalityText; }
    QWidget *nationalityTextField() const { return m_nationalityTextField; }
    QComboBox *idTypeChoice() const { return m_idType; }
    widgets::Button *importButton() const { return m_import; }
    widgets::Button *saveButton() const { return m_save; }
    // The "×" buttons of the attached files, in list order.
    QList<QWidget *> documentRemoveButtons() const;
    QStringList documentTexts() const;

Q_SIGNALS:
    // Carries no paths: the listener chooses the files, reads them and calls addDocuments().
    void importRequested();

private:
    void showDocuments();
    void nationalityChosen();

    QLineEdit *m_name;
    widgets::DateField *m_birthDate;
    QLineEdit *m_email;
    QLineEdit *m_phone;
    QComboBox *m_nationality;
    QLineEdit *m_nationalityText;
    QWidget *m_nationalityTextField;
    QComboBox *m_idType;
    QString m_shownIdType;
    bool m_idTypeChosen = false;
    QLineEdit *m_idCard;
    widgets::DateField *m_idIssueDate;
    widgets::DateField *m_idExpiryDate;
    QLineEdit *m_city;
    QLineEdit *m_country;
    QPlainTextEdit *m_address;
    QLineEdit *m_emergencyName;
    QLineEdit *m_emergencyPhone;
    QLineEdit *m_notes;
    QVBoxLayout *m_documentList;
    QList<domain::GuestDocument> m_documents;
    QList<QWidget *> m_removeButtons;
    widgets::Button *m_import;
    widgets::Button *m_save;
};

} // namespace orvalia::frontdesk
