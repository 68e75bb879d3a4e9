/*
 * Keeps the user accounts as one JSON list in a record store and decides sign-in, creation of the
 * real account and password resets. While the initialized marker reads as absent, signIn accepts
 * only the configured first-run accounts; createRealAccount then writes the list, the marker and
 * the session in one call. From then on signIn checks the stored hashes and records the account id
 * under the desk's session key, where readSession finds it again. An empty result can mean either
 * absent or unreadable, so the methods that write the list back ask the store for a read failure
 * first.
 */
#include "Accounts.h"

#include "domain/Log.h"

#include "RecordStore.h"
#include "domain/AppIdentity.h"
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sodium.h>

using namespace orvalia::domain;

namespace orvalia::store {

namespace {

const QString wrongCredentials = QStringLiteral("Nom d’utilisateur ou mot de passe incorrect.");
const QString shortPassword = QStringLiteral("Le nouveau mot de passe doit contenir au moins 8 caractères.");

// Runs both when a secret is hashed and when it is checked, so " Paris " and "paris" count as the
// same. Changing it would stop hashes already stored from matching.
QString normalizedSecret(const QString &secret) {
    return secret.trimmed().toLower();
}

// sodium_init returns 0 on first success, 1 when the library is already set up and -1 on failure,
// hence the comparison with zero. The static runs it once, so a failure lasts as long as the
// process.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

// With an empty desk the plain key is used; a desk named "2" gives "hotel_auth_session_v1@2".
QString sessionKeyOf(const RecordStore &store) {
    return store.desk().isEmpty() ? sessionKey : sessionKey + QLatin1Char('@') + store.desk();
}

// The '@' belongs to the tested prefix: it takes in each desk's session key but not an unrelated
// key such as "hotel_auth_session_v10".
bool isAccountKey(const QString &key) {
    // A desk of a shared establishment keeps its session under a key of its own (see sessionKeyOf).
    return key == usersKey || key == initializedKey || key == sessionKey ||
           key.startsWith(sessionKey + QLatin1Char('@'));
}

// A field that is missing or not a string becomes an empty string; no entry is rejected here.
UserAccount UserAccount::fromJson(const QJsonObject &json) {
    auto text = [&](const char *field) { return json.value(QLatin1String(field)).toString(); };
    // The values are assigned by position, so they must follow the order in which UserAccount
    // declares its fields. All are strings, so a swapped pair would still compile.
    return {text("id"),
            text("username"),
            text("passwordHash"),
            text("fullName"),
            text("role"),
            text("jobTitle"),
            text("phone"),
            text("email"),
            text("securityQuestion"),
            text("securityAnswerHash"),
            text("createdAt")};
}

// The names must match those fromJson reads. Lists are read, changed and written back whole, so a
// field left out here is lost from every account at the next write.
QJsonObject UserAccount::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("username"), username},
            {QStringLiteral("passwordHash"), passwordHash},
            {QStringLiteral("fullName"), fullName},
            {QStringLiteral("role"), role},
            {QStringLiteral("jobTitle"), jobTitle},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("email"), email},
            {QStringLiteral("securityQuestion"), securityQuestion},
            {QStringLiteral("securityAnswerHash"), securityAnswerHash},
            {QStringLiteral("createdAt"), createdAt}};
}

// The generic configuration folder is shared by all applications, so the application's identifier
// is added as a subfolder.
QString FirstRunConfig::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           applicationIdentifier() + QStringLiteral("/first-run.json");
}

// A missing file or invalid JSON is not an error: the result simply has no passwords, and its path
// is still set.
FirstRunConfig FirstRunConfig::load(const QString &path) {
    FirstRunConfig config;
    config.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return config;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    // An empty or non-string value counts as no password. Kept as an empty string, it would let
    // signIn accept a blank entry for that first-run account.
    auto password = [&](const char *key) -> std::optional<QString> {
        const QString value = json.value(QLatin1String(key)).toString();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    config.adminPassword = password("admin");
    config.receptionPassword = password("reception");
    return config;
}

// Both accounts are listed even when their password is not configured: signIn skips such an
// account, while createRealAccount still keeps its username reserved.
QList<FirstRunAccount> firstRunAccounts(const FirstRunConfig &config) {
    return {
        {QStringLiteral("admin"), QStringLiteral("administrateur"), QStringLiteral("Administrateur"),
         QStringLiteral("Administrateur"), config.adminPassword},
        {QStringLiteral("reception"), QStringLiteral("reception"), QStringLiteral("Réception"),
         QStringLiteral("Réceptionniste"), config.receptionPassword},
    };
}

const QStringList &securityQuestions() {
    // An account stores the text of its question, not an index, so rewording an entry here leaves
    // existing accounts with the old wording.
    static const QStringList questions = {
        QStringLiteral("Quel est le prénom de votre mère ?"),
        QStringLiteral("Quel était le nom de votre première école ?"),
        QStringLiteral("Dans quelle ville êtes-vous né(e) ?"),
        QStringLiteral("Quel est le prénom de votre premier enseignant ?"),
        QStringLiteral("Quel mot secret souhaitez-vous utiliser ?"),
    };
    return questions;
}

QString normalizeUsername(const QString &name) {
    return name.trimmed().toLower();
}

QString hashSecret(const QString &secret) {
    return QString::fromLatin1(
        QCryptographicHash::hash(normalizedSecret(secret).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Tells the two stored forms apart by shape alone: a libsodium hash string begins with '$', so it
// can never be 64 hexadecimal digits.
bool isLegacyHash(const QString &storedHash) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(storedHash).hasMatch();
}

// Returns an empty string when the library cannot start or hashing fails, for instance for lack of
// memory. secretMatches refuses an empty stored hash.
QString protectSecret(const QString &secret) {
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = normalizedSecret(secret).toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    // The resulting ASCII string carries its own random salt and cost limits, so verification
    // needs nothing else and new limits affect only new hashes. Hashing the same secret twice
    // gives different strings: compare through secretMatches, never with ==.
    if (crypto_pwhash_str(hashed, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(hashed);
}

bool secretMatches(const QString &storedHash, const QString &secret) {
    if (storedHash.isEmpty())
        return false;
    if (isLegacyHash(storedHash))
        return hashSecret(secret) == storedHash;
    if (!sodiumReady())
        return false;
    // The verifier needs a null-terminated string, and the named byte arrays keep both buffers
    // alive during the call.
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray utf8 = normalizedSecret(secret).toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

// The store, clock and id source are held by reference and must outlive this object; the
// configuration is its own copy.
AccountStore::AccountStore(RecordStore &store, FirstRunConfig config, const Clock &clock, IdSource &ids)
    : m_store(store)
    , m_config(std::move(config))
    , m_clock(clock)
    , m_ids(ids) {}

QList<UserAccount> AccountStore::accounts() const {
    // A missing or broken list reads as no account at all.
    QList<UserAccount> list;
    const QJsonArray array =
        QJsonDocument::fromJson(m_store.read(usersKey).value_or(QString()).toUtf8()).array();
    for (const QJsonValue &value : array) {
        // Entries that are not objects are skipped, so they also disappear when the list is next
        // written back.
        if (value.isObject())
            list << UserAccount::fromJson(value.toObject());
    }
    return list;
}

// Replaces the whole stored list, so callers must pass every account and not just the changed one.
bool AccountStore::writeAccounts(const QList<UserAccount> &accounts) {
    QJsonArray array;
    for (const UserAccount &account : accounts)
        array.append(account.toJson());
    QString error;
    if (m_store.write(usersKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)),
                      &error))
        return true;
    qCWarning(logStore).noquote() << "Could not write the accounts:" << error;
    return false;
}

// Has three answers: nothing when the read failed, false when the marker is "1", true when it is
// absent or holds something else.
std::optional<bool> AccountStore::provablyWithoutAccount() const {
    // The establishment's marker, written with its real account: absent, as the store answers.
    const std::optional<QString> initialized = m_store.read(initializedKey);
    // An absent value alone does not tell a missing marker from a failed read, so the failure is
    // checked before the value is interpreted.
    if (!m_store.readFailure().isEmpty())
        return std::nullopt;
    return initialized != QStringLiteral("1");
}

// An empty optional differs from true, so an unreadable marker yields true here, just like a
// marker of "1".
bool AccountStore::isInitialized() const {
    // Only an establishment that provably has no account is offered the first-run accounts: one
    // whose accounts cannot be read (a server out of reach) is not.
    return provablyWithoutAccount() != true;
}

QString AccountStore::unreadableAccountsMessage() const {
    if (m_store.isShared())
        return QStringLiteral(
            "Le serveur de l’établissement ne répond pas : la connexion est impossible pour "
            "le moment. Vérifiez le réseau et le serveur, puis réessayez.");
    return QStringLiteral("Les comptes n’ont pas pu être lus : la connexion est impossible pour le moment. "
                          "Réessayez.");
}

// Gives nothing when there is no session, when its id is no longer in the list, or when the list
// cannot be read.
std::optional<UserAccount> AccountStore::readSession() const {
    const std::optional<QString> id = m_store.read(sessionKeyOf(m_store));
    if (!id)
        return std::nullopt;
    for (const UserAccount &account : accounts()) {
        if (account.id == *id)
            return account;
    }
    return std::nullopt;
}

// Removes only this desk's key; sessions of other desks remain.
void AccountStore::endSession() {
    m_store.remove(sessionKeyOf(m_store));
}

SignInOutcome AccountStore::signIn(const QString &username, const QString &password) {
    const QString name = normalizeUsername(username);
    // The outcome starts as Refused, so the early returns below only have to fill in the message.
    SignInOutcome outcome;
    const std::optional<bool> withoutAccount = provablyWithoutAccount();
    if (!withoutAccount) {
        outcome.message = unreadableAccountsMessage();
        return outcome;
    }
    // Before the real account exists, the name is compared normalized but the password exactly as
    // typed. A match stores nothing and opens no session: the returned first-run account is what
    // createRealAccount takes as its first argument.
    if (*withoutAccount) {
        for (const FirstRunAccount &account : firstRunAccounts(m_config)) {
            if (normalizeUsername(account.username) == name && account.password &&
                *account.password == password) {
                outcome.kind = SignInOutcome::Kind::FirstRun;
                outcome.firstRun = account;
                return outcome;
            }
        }
        outcome.message = QStringLiteral(
            "Identifiants incorrects. Utilisez un compte par défaut pour la première connexion.");
        return outcome;
    }

    QList<UserAccount> list = accounts();
    // The marker and the list are separate reads, so the second can fail after the first
    // succeeded. Without this check, an unreachable store would be reported as wrong credentials.
    if (!m_store.readFailure().isEmpty()) {
        outcome.message = unreadableAccountsMessage();
        return outcome;
    }
    for (UserAccount &account : list) {
        if (normalizeUsername(account.username) != name)
            continue;
        // Leaving the loop gives the same message as an unknown name, so the refusal does not
        // reveal which of the two was wrong.
        if (!secretMatches(account.passwordHash, password))
            break;
        // An older hash can only be replaced while the plain password is at hand, which is now.
        // The loop variable is a reference, so the change lands in the list being written.
        if (isLegacyHash(account.passwordHash)) {
            account.passwordHash = protectSecret(password);
            writeAccounts(list);
        }
        m_store.write(sessionKeyOf(m_store), account.id);
        outcome.kind = SignInOutcome::Kind::SignedIn;
        outcome.account = account;
        return outcome;
    }
    outcome.message = wrongCredentials;
    return outcome;
}

// The form is checked in full before anything is written, and the first rule broken supplies the
// message. The first-run account contributes only its role and a fallback job title.
AccountOutcome AccountStore::createRealAccount(const FirstRunAccount &used, const ProfileForm &form) {
    const QString fullName = form.fullName.trimmed();
    const QString username = normalizeUsername(form.username);
    // Lengths are taken after trimming, so " Al " counts as 2 characters and is refused.
    if (fullName.size() < 3 || username.size() < 3)
        return {std::nullopt,
                QStringLiteral("Renseignez votre nom complet et un nouveau nom d’utilisateur.")};

    const QList<FirstRunAccount> defaults = firstRunAccounts(m_config);
    for (const FirstRunAccount &account : defaults) {
        if (normalizeUsername(account.username) == username)
            return {std::nullopt,
                    QStringLiteral(
                        "Le nom d’utilisateur doit être différent de tous les identifiants par défaut. "
                        "Choisissez un vrai nom d’utilisateur personnel.")};
    }
    // Blanks are trimmed before hashing: eight spaces would be the empty password.
    if (form.password.size() < 8 || form.password.trimmed().isEmpty())
        return {std::nullopt, shortPassword};
    for (const FirstRunAccount &account : defaults) {
        if (account.password && *account.password == form.password)
            return {std::nullopt,
                    QStringLiteral(
                        "Le nouveau mot de passe doit être différent de tous les mots de passe par défaut.")};
    }
    if (form.confirmation != form.password)
        return {std::nullopt, QStringLiteral("La confirmation du mot de passe ne correspond pas.")};
    if (form.securityAnswer.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("La réponse de récupération est obligatoire.")};

    UserAccount account;
    account.id = m_ids.newId();
    // The letter case is kept as typed; lookups normalize both sides, so "Marie" still signs in as
    // "marie".
    account.username = form.username.trimmed();
    account.passwordHash = protectSecret(form.password);
    account.fullName = fullName;
    account.role = used.role;
    account.jobTitle = form.jobTitle.trimmed().isEmpty() ? used.jobTitle : form.jobTitle.trimmed();
    account.phone = form.phone.trimmed();
    account.email = form.email.trimmed();
    account.securityQuestion = form.securityQuestion;
    account.securityAnswerHash = protectSecret(form.securityAnswer);
    account.createdAt = isoMoment(m_clock.now());

    // The application has one real account: creating it replaces whatever list was stored, and
    // the three keys change together; never once the establishment is marked as having its
    // account, nor when that mark could not be read.
    if (provablyWithoutAccount() != true)
        return {std::nullopt, QStringLiteral("Le profil n’a pas été enregistré : cet établissement a déjà un "
                                             "compte, ou ses comptes n’ont pas pu être lus. Connectez-vous "
                                             "avec votre compte.")};
    QString error;
    // The session is part of the same write, so the new user is signed in without a further call
    // to signIn.
    const bool written = m_store.writeAll(
        {{usersKey,
          QString::fromUtf8(QJsonDocument(QJsonArray{account.toJson()}).toJson(QJsonDocument::Compact))},
         {initializedKey, QStringLiteral("1")},
         {sessionKeyOf(m_store), account.id}},
        &error);
    if (!written) {
        qCWarning(logStore).noquote() << "Could not write the new account:" << error;
        return {std::nullopt, QStringLiteral("Impossible d’enregistrer le profil. "
                                             "Vérifiez l’espace disponible dans le stockage local.")};
    }
    return {account, {}};
}

// A blank name returns early, so it cannot match a stored account whose username is empty. The
// first match wins, and an unreadable list also gives nothing.
std::optional<UserAccount> AccountStore::findAccount(const QString &username) const {
    const QString name = normalizeUsername(username);
    if (name.isEmpty())
        return std::nullopt;
    for (const UserAccount &account : accounts()) {
        if (normalizeUsername(account.username) == name)
            return account;
    }
    return std::nullopt;
}

bool AccountStore::verifySecurityAnswer(const UserAccount &account, const QString &answer) const {
    return secretMatches(account.securityAnswerHash, answer);
}

// Leaves identity checks and the length rule to the caller. An unknown id returns false without
// writing.
bool AccountStore::setAccountPassword(const QString &accountId, const QString &newPassword) {
    QList<UserAccount> list = accounts();
    if (!m_store.readFailure().isEmpty())
        return false; // never a list read in part written back
    for (UserAccount &account : list) {
        if (account.id == accountId) {
            account.passwordHash = protectSecret(newPassword);
            return writeAccounts(list);
        }
    }
    return false;
}

std::optional<QString> AccountStore::resetPassword(const UserAccount &account, const QString &answer,
                                                   const QString &newPassword) {
    if (!verifySecurityAnswer(account, answer))
        return QStringLiteral("Réponse de sécurité incorrecte.");
    if (newPassword.size() < 8 || newPassword.trimmed().isEmpty())
        return shortPassword;
    // The list is read afresh and matched by id, because the account passed in is the caller's
    // earlier copy and writing it back could undo newer changes.
    QList<UserAccount> list = accounts();
    if (!m_store.readFailure().isEmpty())
        return unreadableAccountsMessage();
    for (UserAccount &stored : list) {
        if (stored.id != account.id)
            continue;
        stored.passwordHash = protectSecret(newPassword);
        // The answer has just been verified and is available in plain text, so an older hash of it
        // can be renewed in the same write. A hash in the current form stays as it is.
        if (isLegacyHash(stored.securityAnswerHash))
            stored.securityAnswerHash = protectSecret(answer);
        if (writeAccounts(list))
            return std::nullopt;
        return QStringLiteral("Impossible d’enregistrer le nouveau mot de passe. "
                              "Vérifiez l’espace disponible dans le stockage local.");
    }
    // Reached when the account found earlier is no longer in the list.
    return QStringLiteral("Aucun compte réel ne correspond à ce nom d’utilisateur.");
}

} // namespace orvalia::store
