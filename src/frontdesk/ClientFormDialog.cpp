/*
 * Lets the user edit a form's title and its list of fields, and passes the request to print on as
 * a signal. It writes no PDF itself: a listener to printRequested can read title() and fields(),
 * which return the current text as typed.
 */
#include "ClientFormDialog.h"

#include "widgets/Style.h"

#include "widgets/Button.h"
#include "widgets/FormFields.h"
#include "widgets/Icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace orvalia::widgets;

namespace orvalia::frontdesk {

ClientFormDialog::ClientFormDialog(const QString &title, const QString &fields, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLineEdit(title))
    , m_fields(new QPlainTextEdit(fields))
    , m_print(new Button(QStringLiteral("Générer / Imprimer en PDF"), Button::Kind::Primary,
                         Button::Size::Large)) {
    setObjectName(QStringLiteral("clientFormDialog"));

    auto *note =
        new QLabel(QStringLiteral("Le bouton ci-dessous crée un vrai fichier PDF et vous laisse choisir "
                                  "directement\nson emplacement sur le PC."));
    note->setObjectName(QStringLiteral("formNote"));
    // Tab moves on to the print button instead of putting a tab character into a field name.
    m_fields->setTabChangesFocus(true);
    m_fields->setMinimumHeight(300);
    m_print->setIcon(appIcon(Icon::Printer, palette::white));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(note);
    layout->addWidget(labelledField(QStringLiteral("Titre du formulaire"), m_title));
    layout->addWidget(labelledField(QStringLiteral("Champs à afficher — un champ par ligne"), m_fields));
    layout->addWidget(m_print);

    // The starting texts were set in the initialiser list, before these connections, so opening
    // the window emits no edited(). A later setText from code does emit it.
    connect(m_title, &QLineEdit::textChanged, this, &ClientFormDialog::edited);
    connect(m_fields, &QPlainTextEdit::textChanged, this, &ClientFormDialog::edited);
    connect(m_print, &QPushButton::clicked, this, &ClientFormDialog::printRequested);
}

QString ClientFormDialog::title() const {
    return m_title->text();
}

QString ClientFormDialog::fields() const {
    return m_fields->toPlainText();
}

} // namespace orvalia::frontdesk
