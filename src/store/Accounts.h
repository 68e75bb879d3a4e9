#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvalia::domain {
class Clock;
class IdSource;
} // namespace orvalia::domain

namespace orvalia::store {

class RecordStore;

inline const QString usersKey = QStringLiteral("hotel_auth_users_v1");
inline const QString initializedKey = QStringLiteral("hotel_auth_initialized_v1");
inline const QString sessionKey = QStringLiteral("hotel_auth_session_v1");

// True for the three keys that hold the accounts; backups and restores never touch them.
bool isAccountKey(const QString &key);
// Where the signed-in user of this desk is kept: the accounts are the establishment's, the session
// is each desk's own.
QString sessionKeyOf(const RecordStore &store);

struct UserAccount {
    QString id;
    QString username;
    QString passwordHash;
    QString fullName;
    QString role;
    QString jobTitle;
    QString phone;
    QString email;
    QString securityQuestion;
    QString securityAnswerHash;
    QString createdAt;

    static UserAccount fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One of the two temporary accounts that exist only until the real account is created. Their
// passwords come from the installation's configuration file, never from the program.
struct FirstRunAccount {
    QString key; // "admin" or "reception"
    QString username;
    QString role;
    QString jobTitle;
    std::optional<QString> password; // absent when the installation does not provide it
};

// The installation's first-run passwords, read from a JSON file in the per-user configuration
// folder: {"admin": "…", "reception": "…"}.
struct FirstRunConfig {
    QString path;
    std::optional<QString> adminPassword;
    std::optional<QString> receptionPassword;
    bool isUsable() const { return adminPassword && receptionPassword; }

    static QString defaultPath();
    static FirstRunConfig load(const QString &path);
};

QList<FirstRunAccount> firstRunAccounts(const FirstRunConfig &config);
const QStringList &securityQuestions();

// Trimmed and lower-cased, so that user names match whatever the letter case.
QString normalizeUsername(const QString &name);
// SHA-256 of the trimmed, lower-cased text, in 64 lower-case hexadecimal digits: the form in
// which older account lists hold passwords and answers.
QString hashSecret(const QString &secret);
// The form in which secrets are stored now: the trimmed, lower-cased text under a salted slow
// hash (Argon2id).
QString protectSecret(const QString &secret);
// Whether the secret matches a stored hash of either form.
bool secretMatches(const QString &storedHash, const QString &secret);
bool isLegacyHash(const QString &storedHash);

struct ProfileForm {
    QString fullName;
    QString username;
    QString jobTitle;
    QString password;
    QString confirmation;
    QString phone;
    QString email;
    QString securityQuestion;
    QString securityAnswer;
};

struct SignInOutcome {
    enum class Kind { SignedIn, FirstRun, Refused };
    Kind kind = Kind::Refused;
    UserAccount account;      // SignedIn
    FirstRunAccount firstRun; // FirstRun
    QString message;          // Refused
};

struct AccountOutcome {
    std::optional<UserAccount> account;
    QString message; // the refusal when there is no account
};

// The accounts kept in the record store, and every rule of signing in, creating the real
// account and resetting a forgotten password.
class AccountStore {
public:
    AccountStore(RecordStore &store, FirstRunConfig config, const domain::Clock &clock,
                 domain::IdSource &ids);

    QList<UserAccount> accounts() const;
    // Whether the first-run accounts may be used: false unless the store answered that the
    // establishment has no account (nothing when it could not be read).
    std::optional<bool> provablyWithoutAccount() const;
    bool isInitialized() const;
    const FirstRunConfig &firstRunConfig() const { return m_config; }

    std::optional<UserAccount> readSession() const;
    void endSession();

    SignInOutcome signIn(const QString &username, const QString &password);
    AccountOutcome createRealAccount(const FirstRunAccount &used, const ProfileForm &form);
    std::optional<UserAccount> findAccount(const QString &username) const;
    bool verifySecurityAnswer(const UserAccount &account, const QString &answer) const;
    bool setAccountPassword(const QString &accountId, const QString &newPassword);
    // The whole recovery step: the answer first, then the new password. Returns the refusal, or
    // nothing when the password was changed.
    std::optional<QString> resetPassword(const UserAccount &account, const QString &answer,
                                         const QString &newPassword);

private:
    bool writeAccounts(const QList<UserAccount> &accounts);
    QString unreadableAccountsMessage() const;

    RecordStore &m_store;
    FirstRunConfig m_config;
    const domain::Clock &m_clock;
    domain::IdSource &m_ids;
};

} // namespace orvalia::store
