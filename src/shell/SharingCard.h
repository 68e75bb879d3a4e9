#pragma once

#include "store/DeskSetup.h"
#include "widgets/Card.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvalia::widgets {
class DialogService;
class FileDialogs;
} // namespace orvalia::widgets

namespace orvalia::shell {

// What the section of the desks needs: the store in use, the desk's setup and where it is kept,
// and a way to start the program again on the other store.
struct SharingEnvironment {
    store::RecordStore &store;
    store::DeskSetup desk;
    QString deskPath;
    QString passwordPath;
    widgets::DialogService &dialogs;
    widgets::FileDialogs &files;
    QWidget *progressHost = nullptr;
    std::function<void()> restartProgram;
    // Opens a store on a server; the real one by default (tests may give another).
    std::function<std::unique_ptr<store::RecordStore>(const store::ServerSettings &, QString *error)>
        openServer = {};
    // Where the server's password is kept first; the system's keyring when none is given.
    const store::SecretPlace *keyring = nullptr;
};

// "Postes et base partagée" in "Configuration": the mode in use, the server's connection form with
// its test, the transfer of this desk's records to an empty server, joining an establishment
// already there, and the return to this desk alone with a copy of the records.
class SharingCard : public widgets::Card {
    Q_OBJECT

public:
    explicit SharingCard(SharingEnvironment environment, QWidget *parent = nullptr);

    store::ServerSettings form() const;
    void setForm(const store::ServerSettings &server);

    void chooseAuthorityCertificate();
    void testConnection();
    void transferToServer();
    void joinEstablishment();
    void workAlone();

private:
    // The authority's certificate is asked for a verified connection only.
    void securityChosen();
    // The form, checked: nothing (and the user told) when a field is missing.
    std::optional<store::ServerSettings> checkedForm();
    std::unique_ptr<store::RecordStore> openServer(const store::ServerSettings &server, QString *error) const;
    // The server of the form, checked and reached: its settings and its store (`shared` when it is
    // the shared engine's); nothing, with the reason told to the user, when it cannot be.
    struct Reached {
        store::ServerSettings server;
        std::unique_ptr<store::RecordStore> store;
        const store::SharedStore *shared = nullptr;
    };
    std::optional<Reached> reachFormServer();
    // Copies this desk's store into `to` under the progress layer; false with the reason.
    bool copyWithProgress(store::RecordStore &to, const QString &waiting, QString *error);
    // This desk's setup once it works on that server (the password kept apart).
    store::DeskSetup sharedDeskOn(const store::ServerSettings &server) const;
    // Keeps the setup and the password, then starts the program again on the chosen store.
    bool switchTo(const store::DeskSetup &desk, const QString &password);
    store::ServerPassword password(const store::ServerSettings &server) const;

    SharingEnvironment m_env;
    QLabel *m_mode;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_security;
    QLineEdit *m_authority;
    QPushButton *m_chooseAuthority;
};

} // namespace orvalia::shell
