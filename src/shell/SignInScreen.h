#pragma once

#include "store/Accounts.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace orvalia::widgets {
class Button;
class DialogService;
} // namespace orvalia::widgets

namespace orvalia::shell {

// The sign-in screen with its three modes: sign in, create the real account after a first-run
// sign-in, and recover a forgotten password through the security question.
class SignInScreen : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Login, Profile, Recovery };

    SignInScreen(store::AccountStore &accounts, widgets::DialogService &dialogs, QWidget *parent = nullptr);

    Mode mode() const;

Q_SIGNALS:
    // A user signed in (newAccount false) or has just created the real account (true).
    void authenticated(const orvalia::store::UserAccount &account, bool newAccount);

private:
    QWidget *buildLoginPage();
    QWidget *buildProfilePage();
    QWidget *buildRecoveryPage();
    void setMode(Mode mode);

    void submitLogin();
    void submitProfile();
    void findRecoveryAccount();
    void submitRecovery();
    void leaveRecovery();
    // Checks that every required field is filled; tells the user and focuses the first empty one.
    bool requiredFilled(const QList<std::pair<QLineEdit *, QString>> &fields);

    store::AccountStore &m_accounts;
    widgets::DialogService &m_dialogs;
    QList<QWidget *> m_pages; // login, profile, recovery
    Mode m_mode = Mode::Login;

    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;

    store::FirstRunAccount m_firstRun;
    QLineEdit *m_fullName = nullptr;
    QLineEdit *m_newUsername = nullptr;
    QLineEdit *m_jobTitle = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QComboBox *m_question = nullptr;
    QLineEdit *m_answer = nullptr;

    std::optional<store::UserAccount> m_recovered;
    QLineEdit *m_recoveryUsername = nullptr;
    QWidget *m_recoveryStep = nullptr;
    QLabel *m_recoveryQuestion = nullptr;
    QLineEdit *m_recoveryAnswer = nullptr;
    QLineEdit *m_recoveryPassword = nullptr;
};

} // namespace orvalia::shell
