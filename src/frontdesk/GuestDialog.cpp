/*
 * Shows a guest's record as an editable form, with the imported files listed below it. setForm
 * fills the widgets and form() reads them back, while two things live outside the widgets: the
 * document list in m_documents, and the stored identity document type, kept until the user picks
 * one. Each change to m_documents is followed by showDocuments, which rebuilds the rows from that
 * list. Saving and importing are only signalled; addDocuments is the way chosen files come back
 * in.
 */
#include "GuestDialog.h"

#include "widgets/Style.h"

#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvalia::widgets;
using namespace orvalia::domain;

namespace orvalia::frontdesk {

// The fields are created without a parent and become children of this dialog once the layout
// holding them is installed.
GuestDialog::GuestDialog(QWidget *parent)
    : Editor(parent)
    , m_name(new QLineEdit)
    , m_birthDate(new DateField)
    , m_email(new QLineEdit)
    , m_phone(new QLineEdit)
    , m_nationality(new QComboBox)
    , m_nationalityText(new QLineEdit)
    , m_nationalityTextField(nullptr)
    , m_idType(new QComboBox)
    , m_idCard(new QLineEdit)
    , m_idIssueDate(new DateField)
    , m_idExpiryDate(new DateField)
    , m_city(new QLineEdit)
    , m_country(new QLineEdit)
    , m_address(new QPlainTextEdit)
    , m_emergencyName(new QLineEdit)
    , m_emergencyPhone(new QLineEdit)
    , m_notes(new QLineEdit)
    , m_documentList(new QVBoxLayout)
    , m_import(new Button(QStringLiteral("Importer fichiers"), Button::Kind::Outline, Button::Size::Medium))
    , m_save(new Button(QStringLiteral("Enregistrer le profil complet"), Button::Kind::Primary,
                        Button::Size::Large)) {
    setObjectName(QStringLiteral("guestDialog"));

    m_name->setPlaceholderText(QStringLiteral("Ex: RAKOTO JEAN"));
    m_email->setPlaceholderText(QStringLiteral("client@exemple.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->setPlaceholderText(QStringLiteral("034 00 000 00"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_nationality->addItems(nationalityOptions());
    m_nationality->addItem(otherNationalityOption());
    m_nationalityText->setPlaceholderText(QStringLiteral("Saisir la nationalité du client"));
    m_idType->addItems(identityDocumentTypes());
    // activated is sent only for a choice made by the user, not for setCurrentText, so filling the
    // form does not count as choosing. It is also sent when the entry already shown is picked
    // again.
    connect(m_idType, &QComboBox::activated, this, [this] { m_idTypeChosen = true; });
    m_idCard->setPlaceholderText(QStringLiteral("N° CIN / Passeport"));
    m_address->setPlaceholderText(QStringLiteral("Adresse du client"));
    m_address->setTabChangesFocus(true);
    m_address->setFixedHeight(64);

    // The label and its input are wrapped in one widget, so hiding that widget removes both from
    // the grid.
    m_nationalityTextField = labelledField(QStringLiteral("Préciser la nationalité"), m_nationalityText);
    m_nationalityTextField->hide();

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int row = 0;
    // The first field of a pair uses row as it is and the second advances it, so both share a
    // line. A field two columns wide advances it alone.
    grid->addWidget(labelledField(QStringLiteral("Nom complet et Prénoms"), m_name), row, 0);
    grid->addWidget(labelledField(QStringLiteral("Date de naissance"), m_birthDate), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("E-mail de contact"), m_email), row, 0);
    grid->addWidget(labelledField(QStringLiteral("N° de Téléphone"), m_phone), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Nationalité"), m_nationality), row, 0);
    grid->addWidget(m_nationalityTextField, row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Type de pièce"), m_idType), row, 0);
    grid->addWidget(labelledField(QStringLiteral("N° Identité"), m_idCard), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Date de délivrance"), m_idIssueDate), row, 0);
    grid->addWidget(labelledField(QStringLiteral("Date d'expiration"), m_idExpiryDate), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Ville"), m_city), row, 0);
    grid->addWidget(labelledField(QStringLiteral("Pays de résidence"), m_country), row++, 1);
    grid->addWidget(labelledField(QStringLiteral("Adresse complète"), m_address), row++, 0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("Contact d'urgence — Nom"), m_emergencyName), row, 0);
    grid->addWidget(labelledField(QStringLiteral("Contact d'urgence — Téléphone"), m_emergencyPhone), row++,
                    1);
    grid->addWidget(labelledField(QStringLiteral("Observations"), m_notes), row++, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *filesNote =
        new QLabel(QStringLiteral("Les fichiers sont rattachés à la fiche complète ci-dessus : "
                                  "identité, nationalité, contacts, adresse et pièce\nd'identité "
                                  "restent dans le même dossier client."));
    filesNote->setObjectName(QStringLiteral("formNote"));
    m_import->setIcon(appIcon(Icon::Upload));
    auto *importRow = new QHBoxLayout;
    importRow->addWidget(m_import);
    auto *limit = new QLabel(QStringLiteral("Plusieurs fichiers à la fois • 2 Mo au plus par fichier"));
    limit->setObjectName(QStringLiteral("documentSize"));
    importRow->addWidget(limit);
    importRow->addStretch();
    m_documentList->setSpacing(6);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(sectionTitle(QStringLiteral("Renseignements complets du client / dossier")));
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addWidget(sectionTitle(QStringLiteral("Dossiers / fichiers importés")));
    layout->addWidget(filesNote);
    layout->addLayout(importRow);
    layout->addLayout(m_documentList);
    layout->addSpacing(4);
    layout->addWidget(m_save);

    // Only a choice by the user runs nationalityChosen, which clears text and moves the focus;
    // setForm sets the visibility itself and so keeps the stored text.
    connect(m_nationality, &QComboBox::activated, this, &GuestDialog::nationalityChosen);
    connect(m_import, &QPushButton::clicked, this, &GuestDialog::importRequested);
    // The click is passed on without checking the fields here; showMissingFields is a separate
    // call.
    connect(m_save, &QPushButton::clicked, this, &Editor::submitted);
    // textEdited follows typing and not setText, so a mark goes away as soon as the user starts to
    // correct the field.
    connect(m_name, &QLineEdit::textEdited, this, [this] { setMissing(m_name, false); });
    connect(m_phone, &QLineEdit::textEdited, this, [this] { setMissing(m_phone, false); });
    connect(m_email, &QLineEdit::textEdited, this, [this] { setMissing(m_email, false); });
    connect(m_nationalityText, &QLineEdit::textEdited, this,
            [this] { setMissing(m_nationalityText, false); });
    // Puts the "Aucun dossier importé." note in place, so the section is not blank before setForm
    // is called.
    showDocuments();
}

void GuestDialog::nationalityChosen() {
    const bool other = m_nationality->currentText() == otherNationalityOption();
    // Choosing "AUTRE (A PRECISER)" empties the nationality until it is typed.
    if (other)
        m_nationalityText->clear();
    // The field is shown before it is given the focus, as a hidden widget can't take it. Choosing
    // a listed nationality only hides the typed text, so form() still returns it beside
    // nationalityOption.
    m_nationalityTextField->setVisible(other);
    if (other)
        m_nationalityText->setFocus(Qt::OtherFocusReason);
}

// Replaces everything shown, including files added or removed since the last call.
void GuestDialog::setForm(const GuestForm &form) {
    m_name->setText(form.name);
    m_birthDate->setDateText(form.birthDate);
    m_email->setText(form.email);
    m_phone->setText(form.phone);
    // The option must be one of the entries: on a list that can't be typed into, setCurrentText
    // leaves the selection alone when nothing matches.
    m_nationality->setCurrentText(form.nationalityOption);
    m_nationalityText->setText(form.nationalityText);
    m_nationalityTextField->setVisible(form.nationalityOption == otherNationalityOption());
    // A document type written by hand in an older version stays as it was.
    if (!form.idType.isEmpty() && m_idType->findText(form.idType) < 0)
        m_idType->addItem(form.idType);
    // An empty document type shows the first choice but stays empty unless another is chosen.
    m_idType->setCurrentText(form.idType.isEmpty() ? identityDocumentTypes().constFirst() : form.idType);
    // The stored value is kept apart from the list, which can't show an empty type. For an empty
    // type the list displays its first entry while form() returns empty text, until the user picks
    // an entry, be it that same first one.
    m_shownIdType = form.idType;
    // Reset on each load; otherwise a choice made for one guest would make form() take the
    // displayed entry for the next.
    m_idTypeChosen = false;
    m_idCard->setText(form.idCard);
    m_idIssueDate->setDateText(form.idIssueDate);
    m_idExpiryDate->setDateText(form.idExpiryDate);
    m_city->setText(form.city);
    m_country->setText(form.country);
    m_address->setPlainText(form.address);
    m_emergencyName->setText(form.emergencyContactName);
    m_emergencyPhone->setText(form.emergencyContactPhone);
    m_notes->setText(form.notes);
    m_documents = form.documents;
    showDocuments();
}

// Texts are returned as typed, without trimming, so the caller must allow for spaces around a name
// or phone number.
GuestForm GuestDialog::form() const {
    GuestForm form;
    form.name = m_name->text();
    form.birthDate = m_birthDate->dateText();
    form.email = m_email->text();
    form.phone = m_phone->text();
    form.nationalityOption = m_nationality->currentText();
    form.nationalityText = m_nationalityText->text();
    // Reading the list directly would turn an empty stored type into the first entry just by
    // opening and saving the guest.
    form.idType = m_idTypeChosen ? m_idType->currentText() : m_shownIdType;
    form.idCard = m_idCard->text();
    form.idIssueDate = m_idIssueDate->dateText();
    form.idExpiryDate = m_idExpiryDate->dateText();
    form.city = m_city->text();
    form.country = m_country->text();
    form.address = m_address->toPlainText();
    form.emergencyContactName = m_emergencyName->text();
    form.emergencyContactPhone = m_emergencyPhone->text();
    form.notes = m_notes->text();
    form.documents = m_documents;
    return form;
}

// New files go after the existing ones, with no test for duplicates.
void GuestDialog::addDocuments(const QList<GuestDocument> &documents) {
    m_documents += documents;
    showDocuments();
}

// Rebuilds the whole list instead of changing single rows, because each remove button remembers
// its index and removing one file shifts those after it.
void GuestDialog::showDocuments() {
    // takeAt hands over the layout item, and deleting the item does not delete its widget, so the
    // two are disposed of separately.
    while (QLayoutItem *item = m_documentList->takeAt(0)) {
        if (item->widget()) {
            // deleteLater waits for the event loop, so the old row is hidden now to keep it from
            // showing beside the new ones. Deleting at once is not possible: this may be running
            // inside the click of a button in that very row.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // These pointers refer to buttons about to be deleted, so they are dropped before new ones are
    // added.
    m_removeButtons.clear();
    if (m_documents.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Aucun dossier importé."));
        none->setObjectName(QStringLiteral("emptyNote"));
        m_documentList->addWidget(none);
        return;
    }
    for (int i = 0; i < m_documents.size(); ++i) {
        const GuestDocument &document = m_documents.at(i);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("documentRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        auto *icon = new QLabel;
        // The pixmap is drawn for the screen's pixel ratio, so the icon stays sharp on a scaled
        // display.
        icon->setPixmap(iconPixmap(Icon::File, 18, palette::violet, devicePixelRatioF()));
        auto *name = new QLabel(document.name);
        name->setObjectName(QStringLiteral("documentName"));
        auto *size =
            new QLabel(documentSizeText(document.size) +
                       (document.dataUrl.isEmpty() ? QStringLiteral(" • contenu illisible") : QString()));
        size->setObjectName(QStringLiteral("documentSize"));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("otherBack"));
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(QStringLiteral("Retirer ce fichier"));
        remove->setAccessibleName(QStringLiteral("Retirer ") + document.name);
        remove->setCursor(Qt::PointingHandCursor);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 6, 6, 6);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(icon);
        rowLayout->addWidget(name, 1);
        rowLayout->addWidget(size);
        rowLayout->addWidget(remove);
        m_documentList->addWidget(row);
        m_removeButtons << remove;
        // The id is copied because document refers into m_documents, which may have changed by the
        // time the button is clicked.
        const QString id = document.id;
        connect(remove, &QToolButton::clicked, this, [this, id, i] {
            // Files added or removed reach the record only when the guest is saved.
            if (i < m_documents.size() && m_documents.at(i).id == id)
                m_documents.removeAt(i);
            showDocuments();
        });
    }
}

// The buttons follow the order of the documents. The pointers hold only until the next
// showDocuments, so they should be fetched again after any change.
QList<QWidget *> GuestDialog::documentRemoveButtons() const {
    return m_removeButtons;
}

QStringList GuestDialog::documentTexts() const {
    QStringList texts;
    for (const GuestDocument &document : m_documents)
        texts << document.name + QLatin1Char(' ') + documentSizeText(document.size);
    return texts;
}

// Text made only of spaces counts as missing. Both fields are set each time, which also takes the
// mark off one that has since been filled, and the focus goes to the first missing field, name
// before phone.
void GuestDialog::showMissingFields() {
    const bool nameMissing = m_name->text().trimmed().isEmpty();
    const bool phoneMissing = m_phone->text().trimmed().isEmpty();
    setMissing(m_name, nameMissing);
    setMissing(m_phone, phoneMissing);
    if (nameMissing)
        m_name->setFocus(Qt::OtherFocusReason);
    else if (phoneMissing)
        m_phone->setFocus(Qt::OtherFocusReason);
}

} // namespace orvalia::frontdesk
