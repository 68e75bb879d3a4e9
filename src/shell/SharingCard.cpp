/*
 * Builds the card that moves a desk between its own records and a PostgreSQL server shared with
 * other desks. Testing, transferring and joining start on one path: the form is checked, then the
 * server is opened, and a refusal at either step is told to the user there, so the caller just
 * returns. Transferring and going back to working alone copy the store in use under a progress
 * layer, while joining copies nothing. These three moves end in switchTo, which keeps the password
 * and the setup and then asks for a restart, because the running program goes on with the store it
 * was given.
 */
#include "SharingCard.h"

#include "store/SharedStore.h"
#include "widgets/Button.h"
#include "widgets/DialogService.h"
#include "widgets/FileDialogs.h"
#include "widgets/ProgressLayer.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>

using namespace orvalia::store;
using namespace orvalia::widgets;

namespace orvalia::shell {

namespace {

// The label has no parent here; the grid that receives it gives it one. The buddy ties it to its
// field, so that a screen reader can announce the field by this text.
QLabel *fieldLabel(const QString &text, QWidget *field) {
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(field);
    return label;
}

} // namespace

SharingCard::SharingCard(SharingEnvironment environment, QWidget *parent)
    : Card(QStringLiteral("Postes et base partagée"), parent)
    , m_env(std::move(environment))
    , m_mode(new QLabel)
    , m_host(new QLineEdit)
    , m_port(new QLineEdit)
    , m_database(new QLineEdit)
    , m_user(new QLineEdit)
    , m_password(new QLineEdit)
    , m_security(new QComboBox)
    , m_authority(new QLineEdit)
    , m_chooseAuthority(new Button(QStringLiteral("Choisir…"), Button::Kind::Outline)) {
    m_mode->setObjectName(QStringLiteral("sharingMode"));
    m_mode->setTextFormat(Qt::PlainText);
    m_mode->setText(QStringLiteral("Mode actuel : %1").arg(m_env.desk.modeText()));
    body()->addWidget(m_mode);

    m_host->setObjectName(QStringLiteral("serverHost"));
    m_host->setPlaceholderText(QStringLiteral("ex. 192.168.1.10"));
    m_port->setObjectName(QStringLiteral("serverPort"));
    // The validator restrains typing, but an empty or half-typed port can still be read from the
    // field, which is why form() has its own fallback.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_port->setText(QStringLiteral("5432"));
    m_database->setObjectName(QStringLiteral("serverDatabase"));
    m_user->setObjectName(QStringLiteral("serverUser"));
    m_password->setObjectName(QStringLiteral("serverPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_security->setObjectName(QStringLiteral("serverSecurity"));
    // Each entry carries its enum value as data, and form(), setForm() and securityChosen() go
    // through that data. The wording can change freely without touching them.
    m_security->addItem(QStringLiteral("aucune"), int(ServerSettings::Security::None));
    m_security->addItem(QStringLiteral("exigée"), int(ServerSettings::Security::Required));
    m_security->addItem(QStringLiteral("vérifiée avec un certificat d'autorité (recommandée)"),
                        int(ServerSettings::Security::Verified));
    // Index 1 is "exigée", the second entry added above. This is the one place that depends on the
    // order of the entries, so an entry inserted before it changes the default.
    m_security->setCurrentIndex(1);
    m_authority->setObjectName(QStringLiteral("serverAuthority"));
    m_authority->setPlaceholderText(QStringLiteral("ex. /etc/ssl/certs/autorite-hotel.crt"));
    m_chooseAuthority->setObjectName(QStringLiteral("chooseAuthority"));
    m_chooseAuthority->setAccessibleName(QStringLiteral("Choisir le certificat d’autorité"));
    connect(m_chooseAuthority, &QPushButton::clicked, this, &SharingCard::chooseAuthorityCertificate);
    connect(m_security, &QComboBox::currentIndexChanged, this, &SharingCard::securityChosen);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // Each logical row takes two grid rows, the label above its field: row 0 fills grid rows 0 and
    // 1, row 1 fills 2 and 3. The certificate placed by hand below therefore starts at grid row 4.
    const auto place = [grid](int row, int column, const QString &label, QWidget *field) {
        grid->addWidget(fieldLabel(label, field), row * 2, column);
        grid->addWidget(field, row * 2 + 1, column);
    };
    place(0, 0, QStringLiteral("Serveur"), m_host);
    place(0, 1, QStringLiteral("Port"), m_port);
    place(0, 2, QStringLiteral("Base de données"), m_database);
    place(1, 0, QStringLiteral("Utilisateur"), m_user);
    place(1, 1, QStringLiteral("Mot de passe"), m_password);
    place(1, 2, QStringLiteral("Connexion sécurisée"), m_security);
    auto *authority = new QHBoxLayout;
    authority->setSpacing(8);
    authority->addWidget(m_authority, 1);
    authority->addWidget(m_chooseAuthority);
    grid->addWidget(fieldLabel(QStringLiteral("Certificat d’autorité"), m_authority), 4, 0, 1, 3);
    grid->addLayout(authority, 5, 0, 1, 3);
    body()->addLayout(grid);
    // The index was set before the signal was connected, so the certificate field is brought in
    // line with the starting choice by this direct call.
    securityChosen();

    // Two rows, so that the long labels stay whole in a narrow window.
    auto *buttons = new QHBoxLayout;
    auto *moves = new QHBoxLayout;
    auto *test = new Button(QStringLiteral("Tester la connexion"), Button::Kind::Outline);
    test->setObjectName(QStringLiteral("testConnection"));
    connect(test, &QPushButton::clicked, this, &SharingCard::testConnection);
    buttons->addWidget(test);
    // A desk already on a server is offered the way back to working alone; a desk on its own
    // records is offered the transfer or joining. The connection test is there in both cases.
    if (m_env.desk.shared) {
        auto *alone = new Button(QStringLiteral("Revenir à ce poste seul"), Button::Kind::Secondary);
        alone->setObjectName(QStringLiteral("workAlone"));
        connect(alone, &QPushButton::clicked, this, &SharingCard::workAlone);
        moves->addWidget(alone);
    } else {
        auto *transfer = new Button(QStringLiteral("Transférer les données de ce poste vers le serveur"),
                                    Button::Kind::Secondary);
        transfer->setObjectName(QStringLiteral("transferToServer"));
        connect(transfer, &QPushButton::clicked, this, &SharingCard::transferToServer);
        auto *join = new Button(QStringLiteral("Rejoindre l'établissement"), Button::Kind::Secondary);
        join->setObjectName(QStringLiteral("joinEstablishment"));
        connect(join, &QPushButton::clicked, this, &SharingCard::joinEstablishment);
        buttons->addWidget(join);
        moves->addWidget(transfer);
    }
    buttons->addStretch();
    moves->addStretch();
    body()->addLayout(buttons);
    body()->addLayout(moves);
    auto *note = new QLabel(QStringLiteral(
        "Plusieurs postes (réception, caisse du restaurant, bureau) peuvent travailler ensemble sur un "
        "serveur "
        "PostgreSQL. Chaque poste garde son propre utilisateur connecté ; le mot de passe du serveur n’est "
        "lisible que par l’utilisateur de ce poste. Sécurité recommandée : « vérifiée avec un certificat "
        "d'autorité », qui garantit que le poste parle bien au serveur de l’établissement ; le mot de passe "
        "n’est jamais envoyé en clair (SCRAM-SHA-256 exigé)."));
    note->setObjectName(QStringLiteral("settingsNote"));
    note->setWordWrap(true);
    body()->addWidget(note);

    // The saved setup holds no password, as sharedDeskOn() clears it, so a shared desk reads it
    // back from where it is kept. A desk that went back to working alone still finds its former
    // server in the form, with the password left empty.
    ServerSettings current = m_env.desk.server;
    if (m_env.desk.shared)
        current.password = password(current).read();
    // An empty host means that no server was ever set. Skipping setForm() then keeps the defaults
    // put in above, port 5432 and "exigée".
    if (!current.host.isEmpty())
        setForm(current);
}

// Starts from the desk's current server settings and overwrites what the form shows, so a setting
// without a field here keeps its value. Nothing is checked at this point; checkedForm() does that.
ServerSettings SharingCard::form() const {
    ServerSettings server = m_env.desk.server;
    server.host = m_host->text().trimmed();
    // An empty port, or 0, reads as 0 and becomes 5432; "5433" is kept as 5433.
    server.port = m_port->text().toInt() > 0 ? m_port->text().toInt() : 5432;
    server.database = m_database->text().trimmed();
    server.user = m_user->text().trimmed();
    // Unlike the other texts, the password is not trimmed: a space at either end may belong to it.
    server.password = m_password->text();
    server.security = ServerSettings::Security(m_security->currentData().toInt());
    server.authorityCertificate = m_authority->text().trimmed();
    return server;
}

void SharingCard::setForm(const ServerSettings &server) {
    m_host->setText(server.host);
    m_port->setText(QString::number(server.port));
    m_database->setText(server.database);
    m_user->setText(server.user);
    m_password->setText(server.password);
    // findData() returns -1 for a value the list lacks, which would leave the box with no
    // selection; max() turns that into 0, the first entry.
    m_security->setCurrentIndex(std::max(0, m_security->findData(int(server.security))));
    m_authority->setText(server.authorityCertificate);
}

// Disabling the field does not clear it. A path typed earlier comes back when the verified
// connection is chosen again, and form() returns it meanwhile, though checkedForm() looks at it
// for a verified connection alone.
void SharingCard::securityChosen() {
    const bool verified =
        ServerSettings::Security(m_security->currentData().toInt()) == ServerSettings::Security::Verified;
    m_authority->setEnabled(verified);
    m_chooseAuthority->setEnabled(verified);
}

void SharingCard::chooseAuthorityCertificate() {
    const QStringList paths = m_env.files.openFileNames(
        QStringLiteral("Certificats (*.crt *.pem *.cer);;Tous les fichiers (*)"), false);
    // Closing the file dialog without a choice leaves the path already in the field.
    if (paths.isEmpty())
        return;
    m_authority->setText(paths.first());
    m_authority->setFocus();
}

// Returns the settings when the form can be tried, otherwise tells the user, puts the focus on the
// field to correct and returns nothing. The password may be empty: that is left to the server to
// accept or refuse.
std::optional<ServerSettings> SharingCard::checkedForm() {
    const ServerSettings server = form();
    // Stops at the first empty field, in the order of the form. A host made of spaces counts as
    // empty, since form() would trim it to nothing.
    for (QLineEdit *field : {m_host, m_database, m_user}) {
        if (field->text().trimmed().isEmpty()) {
            m_env.dialogs.showAlert(
                QStringLiteral("Renseignez le serveur, la base de données et l’utilisateur."));
            field->setFocus();
            return std::nullopt;
        }
    }
    // Tested before connecting, so that a missing certificate is named plainly instead of coming
    // back as a connection error. isFile() also refuses a path that leads to a folder.
    if (server.security == ServerSettings::Security::Verified) {
        QString refusal;
        if (server.authorityCertificate.isEmpty())
            refusal = QStringLiteral("Choisissez le certificat d’autorité du serveur : une connexion "
                                     "vérifiée en a besoin pour s’assurer que c’est bien le serveur de "
                                     "l’établissement.");
        else if (!QFileInfo(server.authorityCertificate).isFile())
            refusal = QStringLiteral("Le certificat d’autorité « %1 » est introuvable. Choisissez le "
                                     "fichier du certificat.")
                          .arg(server.authorityCertificate);
        if (!refusal.isEmpty()) {
            m_env.dialogs.showAlert(refusal);
            m_authority->setFocus();
            return std::nullopt;
        }
    }
    return server;
}

// An opener given in the environment replaces the real engine entirely. The real one receives this
// desk's identifier, which may still be empty on a desk that has not been shared yet.
std::unique_ptr<RecordStore> SharingCard::openServer(const ServerSettings &server, QString *error) const {
    if (m_env.openServer)
        return m_env.openServer(server, error);
    RecordStoreOptions options;
    options.deskId = m_env.desk.deskId;
    return SharedStore::open(server, error, options);
}

// When this returns nothing the user has already been told why, by checkedForm() or by the alert
// below, so callers must not add a message of their own.
std::optional<SharingCard::Reached> SharingCard::reachFormServer() {
    std::optional<ServerSettings> server = checkedForm();
    if (!server)
        return std::nullopt;
    QString error;
    std::unique_ptr<RecordStore> store = openServer(*server, &error);
    if (!store) {
        error[0] = error.at(0).toUpper();
        m_env.dialogs.showAlert(error);
        return std::nullopt;
    }
    // Null when the store comes from another engine; callers test it before asking about an
    // establishment. The pointer stays valid after the store is moved into Reached, because moving
    // the unique_ptr leaves the object where it is, but it must not outlive Reached.
    const auto *shared = dynamic_cast<const SharedStore *>(store.get());
    return Reached{std::move(*server), std::move(store), shared};
}

// The source is always the store in use: this desk's own for a transfer, the server's when going
// back to working alone. The layer is a local object, so it is gone before the caller shows a
// result.
bool SharingCard::copyWithProgress(RecordStore &to, const QString &waiting, QString *error) {
    ProgressLayer progress(m_env.progressHost ? m_env.progressHost : window(), waiting);
    return copyStore(m_env.store, to, error,
                     [&progress](qint64 done, qint64 total) { progress.advance(done, total); });
}

// Returns a changed copy and leaves m_env.desk as it was, so switchTo() can still compare the old
// server with the new one. The password is cleared here and handed to switchTo() separately, which
// keeps it out of the saved setup.
DeskSetup SharingCard::sharedDeskOn(const ServerSettings &server) const {
    DeskSetup desk = m_env.desk;
    desk.shared = true;
    desk.server = server;
    desk.server.password.clear();
    // An identifier is made the first time the desk is shared; a desk that has one keeps it, even
    // after a spell of working alone.
    if (desk.deskId.isEmpty())
        desk.deskId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return desk;
}

// The server's store lives as long as `reached` and is released at the end of the test, with
// nothing copied and no setting saved.
void SharingCard::testConnection() {
    if (const std::optional<Reached> reached = reachFormServer())
        m_env.dialogs.showAlert(
            QStringLiteral("Connexion réussie au serveur %1.").arg(reached->server.description()));
}

ServerPassword SharingCard::password(const ServerSettings &server) const {
    return {m_env.passwordPath, server, m_env.keyring ? *m_env.keyring : SystemKeyring::instance()};
}

bool SharingCard::switchTo(const DeskSetup &desk, const QString &serverPassword) {
    QString error;
    const ServerPassword left = password(m_env.desk.server);
    const ServerPassword kept = password(desk.server);
    // The password comes first: if it cannot be written, && skips desk.save() and the setup file
    // is left alone. For a desk going back to its own records there is nothing to write; forget()
    // runs and the comma makes that side true.
    const bool saved = (desk.shared ? kept.write(serverPassword, &error) : (left.forget(), true)) &&
                       desk.save(m_env.deskPath, &error);
    // The password of a server this desk leaves for another goes; the file, if any, was rewritten.
    if (saved && desk.shared && m_env.desk.shared &&
        ServerPassword::keyringKey(m_env.desk.server) != ServerPassword::keyringKey(desk.server))
        left.forgetInKeyring();
    if (!saved) {
        m_env.dialogs.showAlert(
            QStringLiteral("Impossible d’enregistrer le réglage de ce poste : %1").arg(error));
        return false;
    }
    // Without a restart function the new setup is merely saved, and the running program keeps the
    // store it already has.
    if (m_env.restartProgram)
        m_env.restartProgram();
    return true;
}

// Copies the records first and switches afterwards, so a failed copy leaves this desk on its own
// store. Any refusal, in the form, the connection or the question, ends the move before a record
// is copied.
void SharingCard::transferToServer() {
    const std::optional<Reached> reached = reachFormServer();
    if (!reached)
        return;
    const ServerSettings &server = reached->server;
    // A server that already holds an establishment gets the stronger question, since its records
    // are replaced for all desks. A store of another engine cannot be asked and falls to the
    // ordinary question.
    if (reached->shared && reached->shared->holdsEstablishment()) {
        if (!m_env.dialogs.askConfirm(
                QStringLiteral(
                    "Le serveur %1 contient déjà les données d’un établissement. Les remplacer par "
                    "celles de ce poste ? Les données du serveur seront perdues pour tous les postes.")
                    .arg(server.description()),
                QStringLiteral("Remplacer"), QStringLiteral("Annuler")))
            return;
    } else if (!m_env.dialogs.askConfirm(
                   QStringLiteral("Transférer toutes les données de ce poste vers le serveur %1 ? Ce poste "
                                  "travaillera ensuite sur la base partagée.")
                       .arg(server.description()),
                   QStringLiteral("Transférer"), QStringLiteral("Annuler"))) {
        return;
    }
    QString error;
    if (!copyWithProgress(*reached->store, QStringLiteral("Transfert vers le serveur… Veuillez patienter."),
                          &error)) {
        m_env.dialogs.showAlert(
            QStringLiteral("Le transfert a échoué ; rien n’a été modifié sur le serveur. %1").arg(error));
        return;
    }
    // This message must be read before switchTo(), which may restart the program straight away.
    m_env.dialogs.showAlertAndWait(
        QStringLiteral(
            "Les données ont été transférées vers le serveur %1. Orvalia va redémarrer sur la base "
            "partagée.")
            .arg(server.description()));
    switchTo(sharedDeskOn(server), server.password);
}

void SharingCard::joinEstablishment() {
    const std::optional<Reached> reached = reachFormServer();
    if (!reached)
        return;
    const ServerSettings &server = reached->server;
    // The reverse of the transfer's test: joining needs an establishment on the server, otherwise
    // the desk would restart on an empty base.
    if (reached->shared && !reached->shared->holdsEstablishment()) {
        m_env.dialogs.showAlert(
            QStringLiteral(
                "Le serveur %1 ne contient encore aucun établissement. Transférez d’abord les données "
                "du poste principal vers le serveur.")
                .arg(server.description()));
        return;
    }
    if (!m_env.dialogs.askConfirm(
            QStringLiteral(
                "Ce poste va travailler sur les données de l’établissement du serveur %1. Les données "
                "de ce poste restent sur l’ordinateur, sans être utilisées.")
                .arg(server.description()),
            QStringLiteral("Rejoindre"), QStringLiteral("Annuler")))
        return;
    switchTo(sharedDeskOn(server), server.password);
}

// Copies the server's records into the local store, then leaves the server. A failed copy returns
// before switchTo(), so the desk stays shared with its setup unchanged.
void SharingCard::workAlone() {
    if (!m_env.dialogs.askConfirm(
            QStringLiteral(
                "Ce poste va travailler seul, sur une copie des données actuelles de l’établissement. "
                "Les changements faits ensuite ici ne seront plus vus par les autres postes."),
            QStringLiteral("Travailler seul"), QStringLiteral("Annuler")))
        return;
    QString error;
    const std::unique_ptr<RecordStore> local = RecordStore::open(RecordStore::defaultPath(), &error);
    // If the local store does not open, the copy is not tried; either failure leaves its reason in
    // `error` for the one message below.
    if (!local ||
        !copyWithProgress(*local, QStringLiteral("Copie sur ce poste… Veuillez patienter."), &error)) {
        m_env.dialogs.showAlert(
            QStringLiteral("La copie des données sur ce poste a échoué ; ce poste reste sur "
                           "la base partagée. %1")
                .arg(error));
        return;
    }
    // Only the flag changes: the server's address stays in the setup, so the form is filled in
    // again if the desk is shared later.
    DeskSetup desk = m_env.desk;
    desk.shared = false;
    m_env.dialogs.showAlertAndWait(
        QStringLiteral("Les données ont été copiées sur ce poste. Orvalia va redémarrer sur ce poste seul."));
    switchTo(desk, {});
}

} // namespace orvalia::shell
