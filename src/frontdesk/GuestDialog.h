#pragma once

#include "widgets/Editor.h"

#include "domain/frontdesk/Guest.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace orvalia {

class Button;
class DateField;

// The content of the guest form window: the complete client file (identity, contact, identity
// document, address, emergency contact, remarks) and the files attached to it.
class GuestDialog : public Editor {
    Q_OBJECT

public:
    explicit GuestDialog(QWidget *parent = nullptr);

    void setForm(const GuestForm &form);
    GuestForm form() const;
    void addDocuments(const QList<GuestDocument> &documents);
    void showMissingFields() override;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *phoneEdit() const { return m_phone; }
    QLineEdit *emailEdit() const { return m_email; }
    QComboBox *nationalityChoice() const { return m_nationality; }
    QLineEdit *nationalityEdit() const { return m_nationalityText; }
    QWidget *nationalityTextField() const { return m_nationalityTextField; }
    QComboBox *idTypeChoice() const { return m_idType; }
    Button *importButton() const { return m_import; }
    Button *saveButton() const { return m_save; }
    // The "×" buttons of the attached files, in list order.
    QList<QWidget *> documentRemoveButtons() const;
    QStringList documentTexts() const;

Q_SIGNALS:
    void importRequested();

private:
    void showDocuments();
    void nationalityChosen();

    QLineEdit *m_name;
    DateField *m_birthDate;
    QLineEdit *m_email;
    QLineEdit *m_phone;
    QComboBox *m_nationality;
    QLineEdit *m_nationalityText;
    QWidget *m_nationalityTextField;
    QComboBox *m_idType;
    QString m_shownIdType;
    bool m_idTypeChosen = false;
    QLineEdit *m_idCard;
    DateField *m_idIssueDate;
    DateField *m_idExpiryDate;
    QLineEdit *m_city;
    QLineEdit *m_country;
    QPlainTextEdit *m_address;
    QLineEdit *m_emergencyName;
    QLineEdit *m_emergencyPhone;
    QLineEdit *m_notes;
    QVBoxLayout *m_documentList;
    QList<GuestDocument> m_documents;
    QList<QWidget *> m_removeButtons;
    Button *m_import;
    Button *m_save;
};

} // namespace orvalia
