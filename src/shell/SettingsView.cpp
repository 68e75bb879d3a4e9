#include "SettingsView.h"

#include "domain/Settings.h"

#include "domain/Log.h"

#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "widgets/AppServices.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/FormFields.h"
#include "widgets/LogoLine.h"
#include "widgets/ProgressLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace orvalia::widgets;
using namespace orvalia::store;
using namespace orvalia::domain;

namespace orvalia::shell {

namespace {

QLabel *fieldLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

QLabel *note(const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("settingsNote"));
    label->setWordWrap(true);
    return label;
}

QImage imageFromDataUrl(const QString &dataUrl) {
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (!dataUrl.startsWith(QLatin1String("data:image/")) || comma < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1()));
}

} // namespace

SettingsView::SettingsView(AppServices &services, std::function<void()> restart, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_restart(std::move(restart))
    , m_logoPreview(new QLabel)
    , m_name(new QLineEdit)
    , m_currency(new QComboBox)
    , m_taxRate(new QLineEdit)
    , m_phone(new QLineEdit)
    , m_email(new QLineEdit)
    , m_address(new QPlainTextEdit)
    , m_nif(new QLineEdit)
    , m_stat(new QLineEdit)
    , m_skipReceiptPreview(new QCheckBox(QStringLiteral("Imprimer les tickets de caisse sans aperçu"))) {

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    // Identity of the establishment
    auto *identity = new Card(QStringLiteral("Informations de l'Établissement / Restaurant"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    identity->body()->addLayout(grid);

    // Each line field is written to the settings as it is typed.
    auto lineField = [&](QLineEdit *edit, const char *field) {
        edit->setObjectName(QLatin1StringView(field));
        connect(edit, &QLineEdit::textEdited, this, &SettingsView::formEdited);
        return edit;
    };
    auto place = [&](int row, int column, const QString &label, QWidget *input, int span = 1,
                     QWidget *buddy = nullptr) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        QLabel *caption = fieldLabel(label);
        QWidget *field = buddy ? buddy : input;
        caption->setBuddy(field);
        // Named after its caption for screen readers, a field inside a column of its own too.
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(label);
        box->addWidget(caption);
        box->addWidget(input);
        grid->addLayout(box, row, column, 1, span);
    };

    place(0, 0, QStringLiteral("Nom et prénom / Raison sociale"), lineField(m_name, "name"), 2);

    auto *logoBox = new QWidget;
    auto *logoLayout = new QHBoxLayout(logoBox);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    auto *importButton = new Button(QStringLiteral("Importer depuis le PC"), Button::Kind::Outline);
    importButton->setObjectName(QStringLiteral("importLogo"));
    connect(importButton, &QPushButton::clicked, this, &SettingsView::importLogo);
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    m_logoPreview->setFixedHeight(64);
    logoLayout->addWidget(importButton);
    logoLayout->addWidget(m_logoPreview);
    logoLayout->addStretch();
    auto *logoColumn = new QWidget;
    auto *logoColumnLayout = new QVBoxLayout(logoColumn);
    logoColumnLayout->setContentsMargins(0, 0, 0, 0);
    logoColumnLayout->addWidget(logoBox);
    logoColumnLayout->addWidget(
        note(QStringLiteral("Le logo est enregistré localement dans l'application, non par URL.")));
    place(1, 0, QStringLiteral("Logo de l'hôtel / restaurant"), logoColumn, 2, importButton);

    m_currency->setObjectName(QStringLiteral("currency"));
    for (const Currency &entry : currencies())
        m_currency->addItem(QStringLiteral("%1 (%2)").arg(entry.label, entry.symbol), entry.code);
    connect(m_currency, &QComboBox::activated, this, &SettingsView::formEdited);
    auto *currencyColumn = new QWidget;
    auto *currencyLayout = new QVBoxLayout(currencyColumn);
    currencyLayout->setContentsMargins(0, 0, 0, 0);
    currencyLayout->addWidget(m_currency);
    currencyLayout->addWidget(note(QStringLiteral(
        "Tous les prix, totaux, stocks, encaissements, comptabilité et factures utilisent cette devise. "
        "Jusqu’à 2 décimales ; les ,00 sont masqués.")));
    place(2, 0, QStringLiteral("Devise du logiciel"), currencyColumn, 1, m_currency);

    // A rate typed with a French comma ("20,5") is read as a number; the rule keeps it within 0–100.
    makeNumberField(m_taxRate, NumberKind::Rate);
    lineField(m_taxRate, "taxRate");
    auto *taxColumn = new QWidget;
    auto *taxLayout = new QVBoxLayout(taxColumn);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    taxLayout->addWidget(m_taxRate);
    taxLayout->addStretch();
    place(2, 1, QStringLiteral("TVA (%)"), taxColumn, 1, m_taxRate);

    place(3, 0, QStringLiteral("Téléphone"), lineField(m_phone, "phone"));
    place(3, 1, QStringLiteral("E-mail"), lineField(m_email, "email"));

    m_address->setObjectName(QStringLiteral("address"));
    m_address->setFixedHeight(84);
    m_address->setTabChangesFocus(true);
    place(4, 0, QStringLiteral("Adresse complète"), m_address, 2);
    place(5, 0, QStringLiteral("NIF"), lineField(m_nif, "nif"));
    place(5, 1, QStringLiteral("STAT"), lineField(m_stat, "stat"));
    // The box carries its own text, so it is its own label; Space ticks it.
    m_skipReceiptPreview->setObjectName(QStringLiteral("skipReceiptPreview"));
    m_skipReceiptPreview->setFocusPolicy(Qt::StrongFocus);
    connect(m_skipReceiptPreview, &QCheckBox::toggled, this, &SettingsView::formEdited);
    grid->addWidget(m_skipReceiptPreview, 6, 0, 1, 2);
    setForm(SettingsForm::fromSettings(services.collections.settings()));
    // Connected once the stored text is shown, so that showing it writes nothing.
    connect(m_address, &QPlainTextEdit::textChanged, this, &SettingsView::formEdited);

    auto *save = new Button(QStringLiteral("Enregistrer les informations"));
    save->setObjectName(QStringLiteral("saveInformation"));
    connect(save, &QPushButton::clicked, this, &SettingsView::saveInformation);
    identity->body()->addSpacing(8);
    identity->body()->addWidget(save, 0, Qt::AlignRight);
    layout->addWidget(identity);

    // Backup and restore
    auto *backup = new Card(QStringLiteral("Sauvegarde & Restauration"));
    auto *buttons = new QHBoxLayout;
    auto *download = new Button(QStringLiteral("Télécharger la Sauvegarde (JSON)"), Button::Kind::Secondary);
    download->setObjectName(QStringLiteral("downloadBackup"));
    auto *restore = new Button(QStringLiteral("Restaurer une Sauvegarde"), Button::Kind::Amber);
    restore->setObjectName(QStringLiteral("restoreBackup"));
    connect(download, &QPushButton::clicked, this, &SettingsView::downloadBackup);
    connect(restore, &QPushButton::clicked, this, &SettingsView::restoreFromBackup);
    buttons->addWidget(download);
    buttons->addWidget(restore);
    buttons->addStretch();
    backup->body()->addLayout(buttons);
    backup->body()->addWidget(note(QStringLiteral(
        "La sauvegarde contient toutes les données de l'application : chambres, clients, réservations, menu, "
        "commandes, stock, configuration et mouvements.")));
    layout->addWidget(backup);

    // The complete reset stays out of the way at the foot of the view.
    auto *reset = m_reset = new QPushButton(QStringLiteral("Lrkslmkxp aafefuu"));
    reset->setObjectName(QStringLiteral("resetEverything"));
    reset->setToolTip(QStringLiteral("Réinitialiser toutes les données de l'application"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this, &SettingsView::resetEverything);
    layout->addWidget(reset, 0, Qt::AlignRight);
    layout->addStretch();
}

void SettingsView::addSection(QWidget *section) {
    auto *column = qobject_cast<QVBoxLayout *>(m_reset->parentWidget()->layout());
    column->insertWidget(column->indexOf(m_reset), section);
}

void SettingsView::setForm(const SettingsForm &form) {
    m_logo = form.logo;
    showLogo(form.logo);
    m_name->setText(form.name);
    m_currency->setCurrentIndex(std::max(0, m_currency->findData(form.currency)));
    m_taxRate->setText(form.taxRate);
    m_phone->setText(form.phone);
    m_email->setText(form.email);
    const QSignalBlocker blocker(m_address);
    m_address->setPlainText(form.address);
    m_nif->setText(form.nif);
    m_stat->setText(form.stat);
    const QSignalBlocker boxBlocker(m_skipReceiptPreview);
    m_skipReceiptPreview->setChecked(form.skipReceiptPreview);
}

SettingsForm SettingsView::form() const {
    SettingsForm form;
    form.name = m_name->text();
    form.logo = m_logo;
    form.currency = m_currency->currentData().toString();
    form.taxRate = m_taxRate->text();
    form.phone = m_phone->text();
    form.email = m_email->text();
    form.address = m_address->toPlainText();
    form.nif = m_nif->text();
    form.stat = m_stat->text();
    form.skipReceiptPreview = m_skipReceiptPreview->isChecked();
    return form;
}

void SettingsView::formEdited() {
    m_services.collections.setSettings(applySettingsForm(m_services.collections.settings(), form()));
}

void SettingsView::showLogo(const QString &dataUrl) {
    const QImage image = imageFromDataUrl(dataUrl);
    m_logoPreview->setVisible(!image.isNull());
    if (!image.isNull())
        m_logoPreview->setPixmap(QPixmap::fromImage(image.scaledToHeight(58, Qt::SmoothTransformation)));
}

void SettingsView::importLogo() {
    const QStringList paths = m_services.files.openFileNames(
        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg)"), false);
    if (paths.isEmpty())
        return;
    QFile file(paths.first());
    if (!file.open(QIODevice::ReadOnly)) {
        m_services.dialogs.showAlert(
            QStringLiteral("Impossible de lire ce fichier. Vérifiez qu’il est accessible."));
        return;
    }
    // Reading one byte past the limit is enough to refuse a file that is too large.
    const LogoImport logo = orvalia::widgets::importLogo(file.read(maximumLogoBytes + 1));
    if (!logo.refusal.isEmpty()) {
        m_services.dialogs.showAlert(logo.refusal);
        return;
    }
    m_logo = logo.dataUrl;
    showLogo(logo.dataUrl);
    formEdited();
}

void SettingsView::saveInformation() {
    QString error;
    if (m_services.collections.setSettings(m_services.collections.settings(), &error)) {
        m_services.dialogs.showAlert(
            QStringLiteral("Les informations de l’établissement / restaurant ont été enregistrées."));
        return;
    }
    qCWarning(logShell).noquote() << "Could not write the settings:" << error;
    m_services.dialogs.showAlert(QStringLiteral(
        "Impossible d’enregistrer les informations. Vérifiez l’espace disponible dans le stockage local."));
}

QWidget *SettingsView::progressHost() const {
    return m_services.overlayHost ? m_services.overlayHost : window();
}

void SettingsView::downloadBackup() {
    QString path = m_services.files.saveFileName(backupFileName(m_services.clock.now()),
                                                 QStringLiteral("Sauvegarde JSON"), QStringLiteral("json"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        path += QStringLiteral(".json");
    QSaveFile file(path);
    bool written = false;
    {
        ProgressLayer progress(progressHost(), QStringLiteral("Sauvegarde en cours… Veuillez patienter."));
        // The file is about the size of the pages the records take (ten years: a backup of 236 MB
        // for 239 MB of pages); the bar stops short of its end until the last record is written.
        const qint64 expected = std::max<qint64>(1, m_services.collections.storedSize());
        // Written piece by piece: years of records are never held twice in memory. The guests'
        // identities and the salaries are for this user alone.
        written = file.open(QIODevice::WriteOnly) &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                  m_services.collections.backupTo(file,
                                                  [&progress, expected](qint64 done, qint64) {
                                                      progress.advance(std::min(done, expected * 99 / 100),
                                                                       expected);
                                                  }) &&
                  file.commit();
    }
    if (written) {
        m_services.dialogs.showAlert(
            QStringLiteral("Sauvegarde enregistrée : %1 (%2)")
                .arg(QDir::toNativeSeparators(path), sizeText(QFileInfo(path).size())));
        return;
    }
    qCWarning(logShell).noquote() << "Backup write error:" << file.errorString();
    m_services.dialogs.showAlert(QStringLiteral("Impossible d’écrire la sauvegarde à cet endroit. Vérifiez "
                                                "les droits du dossier choisi puis réessayez."));
}

void SettingsView::restoreFromBackup() {
    const QStringList paths =
        m_services.files.openFileNames(QStringLiteral("Sauvegarde JSON (*.json)"), false);
    if (paths.isEmpty())
        return;
    // On a shared establishment the other desks take the restored records too.
    const QString replaced =
        m_services.collections.isShared()
            ? QStringLiteral("les données actuelles de tous les postes de l’établissement")
            : QStringLiteral("les données actuelles");
    if (!m_services.dialogs.askConfirm(
            QStringLiteral("Attention : la restauration remplacera %1. "
                           "Les comptes de connexion ne seront pas modifiés. Voulez-vous continuer ?")
                .arg(replaced),
            QStringLiteral("Restaurer"), QStringLiteral("Annuler")))
        return;
    QFile file(paths.first());
    bool restored = false;
    {
        ProgressLayer progress(progressHost(), QStringLiteral("Restauration en cours… Veuillez patienter."));
        restored = file.open(QIODevice::ReadOnly) &&
                   m_services.collections.restoreFrom(
                       file, [&progress](qint64 done, qint64 total) { progress.advance(done, total); });
    }
    if (!restored) {
        m_services.dialogs.showAlert(
            QStringLiteral("Erreur lors de la restauration. Le fichier est peut-être corrompu."));
        return;
    }
    m_services.dialogs.showAlertAndWait(
        QStringLiteral("Restauration réussie ! L'application va redémarrer."));
    m_restart();
}

void SettingsView::resetEverything() {
    TextPromptOptions options;
    options.placeholder = resetPhrase;
    options.confirmLabel = QStringLiteral("Vérifier");
    const std::optional<QString> typed = m_services.dialogs.askText(
        QStringLiteral("DANGER : cette action supprimera toutes les données de gestion et les comptes "
                       "utilisateurs.\nPour autoriser le formatage, saisissez exactement : ") +
            resetPhrase,
        options);
    if (!typed)
        return;
    if (!isResetPhrase(*typed)) {
        m_services.dialogs.showAlert(
            QStringLiteral("Phrase de sécurité incorrecte. Le formatage a été annulé."));
        return;
    }
    if (!m_services.dialogs.askConfirm(
            QStringLiteral("Dernière confirmation : supprimer toutes les données de "
                           "gestion ? Cette action est irréversible."),
            QStringLiteral("FORMATER")))
        return;
    QString error;
    if (!m_services.collections.eraseAll(&error)) {
        qCWarning(logShell).noquote() << "Reset failed:" << error;
        m_services.dialogs.showAlert(QStringLiteral("Le formatage a échoué : aucune donnée n’a été "
                                                    "supprimée. Vérifiez le stockage local puis réessayez."));
        return;
    }
    m_services.dialogs.showAlertAndWait(QStringLiteral("Formatage terminé. Le logiciel va redémarrer."));
    m_restart();
}

} // namespace orvalia::shell
