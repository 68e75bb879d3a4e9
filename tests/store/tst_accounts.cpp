/*
 * Tests sign-in, creation of the real account, password recovery, the employee record linked to an
 * account and a few shell texts, with a SQLite record store in a temporary directory. Before each
 * test function and each data row, init() opens a new database and builds an AccountStore over it,
 * with a fixed clock and sequential ids, so no row sees what another has stored. The tests act
 * through the AccountStore, then look at the keys, the account list and the session it leaves
 * behind. Creating the real account also opens a session, so a test about signing in has to end
 * that session first.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "shell/ShellRules.h"
#include "store/Accounts.h"
#include "store/Collections.h"
#include "store/RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::shell;

namespace {

// Both passwords contain capitals, so that a lower-case copy is a different text, and they differ
// from each other, so that one can be tried on the other account.
const QString adminPassword = QStringLiteral("Adm1n-Temp#42");
const QString receptionPassword = QStringLiteral("Rec3ption+Tmp9");

// Built in memory and used both for the AccountStore and for firstRunAccounts(), so that the two
// agree on the default accounts.
FirstRunConfig testConfig() {
    FirstRunConfig config;
    config.path = QStringLiteral("/etc/none/first-run.json");
    config.adminPassword = adminPassword;
    config.receptionPassword = receptionPassword;
    return config;
}

// A form that is accepted as it stands; refusal tests spoil one field of it. The spaces around the
// names, the phone and the answer are there to be trimmed, and the empty job title to be filled in
// from the role.
ProfileForm validForm() {
    ProfileForm form;
    form.fullName = QStringLiteral("  Hery Rakoto ");
    form.username = QStringLiteral(" Hery ");
    form.jobTitle = QString();
    form.password = QStringLiteral("MotDePasse1");
    form.confirmation = form.password;
    form.phone = QStringLiteral(" 034 00 000 00 ");
    form.securityQuestion = securityQuestions().first();
    form.securityAnswer = QStringLiteral(" Voahangy ");
    return form;
}

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT

private:
    // Declared before the store, so destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<RecordStore> m_store;
    // In UTC, so that the expected creation time does not depend on the time zone of the machine.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC)};
    // Not reset between rows, so the id of an account depends on what ran before; tests compare
    // with account.id, not with a fixed text.
    SequentialIdSource m_ids;
    std::unique_ptr<AccountStore> m_accounts;
    // Numbers the database files: accounts-1, accounts-2 and so on. With one fixed name, a row
    // would open the data left by the row before.
    int m_run = 0;

    // Looks an account up by its key ("admin"), which is not the name typed at sign-in
    // ("administrateur").
    FirstRunAccount firstRun(const QString &key) {
        for (const FirstRunAccount &account : firstRunAccounts(testConfig())) {
            if (account.key == key)
                return account;
        }
        // An unknown key gives an empty account, and nothing fails here.
        return {};
    }

    // Goes from the given first-run account to a stored real one, signed in. QVERIFY cannot be
    // used in a function that returns a value, since it leaves with a bare return, so a refusal
    // stops the whole program and prints its message.
    UserAccount createRealAccount(const QString &with = QStringLiteral("admin")) {
        const AccountOutcome outcome = m_accounts->createRealAccount(firstRun(with), validForm());
        if (!outcome.account)
            qFatal("account refused: %s", qPrintable(outcome.message));
        return *outcome.account;
    }

private Q_SLOTS:
    void init() {
        QString error;
        m_store =
            RecordStore::open(m_dir.filePath(QStringLiteral("accounts-%1.sqlite3").arg(++m_run)), &error);
        // When init() fails, Qt Test does not run the test function, so a store that did not open
        // is not dereferenced below.
        QVERIFY(m_store);
        m_accounts = std::make_unique<AccountStore>(*m_store, testConfig(), m_clock, m_ids);
    }

    // "accepted" is the key of the expected first-run account, or empty for a refusal. The user
    // name is matched without regard to case or outer spaces, but the password must be exact,
    // unlike that of a real account.
    void firstRunSignIn_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("accepted");
        QTest::newRow("admin in capitals with spaces") << "  ADMINISTRATEUR " << adminPassword << "admin";
        QTest::newRow("reception") << "reception" << receptionPassword << "reception";
        QTest::newRow("password in other case") << "administrateur" << adminPassword.toLower() << "";
        QTest::newRow("password with a space") << "administrateur" << adminPassword + " "
                                               << "";
        // The password must belong to the account named, not just to one of the two.
        QTest::newRow("other account's password") << "reception" << adminPassword << "";
        QTest::newRow("unknown user") << "root" << adminPassword << "";
    }
    void firstRunSignIn() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, accepted);
        const SignInOutcome outcome = m_accounts->signIn(username, password);
        if (accepted.isEmpty()) {
            QCOMPARE(outcome.kind, SignInOutcome::Kind::Refused);
            QCOMPARE(outcome.message,
                     QStringLiteral("Identifiants incorrects. Utilisez un compte par défaut pour "
                                    "la première connexion."));
        } else {
            // FirstRun is not SignedIn: the password was right, but the outcome only hands back
            // the first-run account from which the real one is to be created.
            QCOMPARE(outcome.kind, SignInOutcome::Kind::FirstRun);
            QCOMPARE(outcome.firstRun.key, accepted);
        }
        QVERIFY(m_store->keys().isEmpty()); // nothing is stored before the real account exists
    }

    // With no configured passwords, the empty password typed here would equal the empty default in
    // a plain comparison; it must still be refused.
    void firstRunWithoutConfigurationRefusesEverything() {
        AccountStore unconfigured(*m_store, FirstRunConfig{}, m_clock, m_ids);
        QCOMPARE(unconfigured.signIn(QStringLiteral("administrateur"), QString()).kind,
                 SignInOutcome::Kind::Refused);
    }

    // Each row breaks one rule of an otherwise valid form, so the message can be tied to that
    // rule.
    void creationRefusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString names = QStringLiteral("Renseignez votre nom complet et un nouveau nom d’utilisateur.");
        // The length counts after trimming: "  Al  " has six characters, but only two are left.
        QTest::newRow("short name") << "fullName"
                                    << "  Al  " << names;
        QTest::newRow("short user name") << "username"
                                         << " ab " << names;
        // The form is submitted from the admin account, yet the name of the reception account is
        // refused too: all default names are barred, whatever their case.
        QTest::newRow("first-run user name in other case")
            << "username"
            << "Reception"
            << "Le nom d’utilisateur doit être différent de tous les identifiants par défaut. Choisissez un "
               "vrai nom "
               "d’utilisateur personnel.";
        QTest::newRow("seven characters") << "password"
                                          << "1234567"
                                          << "Le nouveau mot de passe doit contenir au moins 8 caractères.";
        // Eight characters long, but blanks do not count towards the length.
        QTest::newRow("eight blanks") << "password"
                                      << "        "
                                      << "Le nouveau mot de passe doit contenir au moins 8 caractères.";
        QTest::newRow("first-run password")
            << "password" << adminPassword
            << "Le nouveau mot de passe doit être différent de tous les mots de "
               "passe par défaut.";
        QTest::newRow("confirmation differs") << "confirmation"
                                              << "MotDePasse2"
                                              << "La confirmation du mot de passe ne correspond pas.";
        QTest::newRow("blank answer") << "securityAnswer"
                                      << "   "
                                      << "La réponse de récupération est obligatoire.";
    }
    void creationRefusals() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ProfileForm form = validForm();
        // A password row sets the confirmation as well, or it would also break the rule that the
        // two match. The last branch takes any other field name, so a new field in the data needs
        // a branch of its own.
        if (field == "fullName")
            form.fullName = value;
        else if (field == "username")
            form.username = value;
        else if (field == "password")
            form.password = form.confirmation = value;
        else if (field == "confirmation")
            form.confirmation = value;
        else
            form.securityAnswer = value;
        const AccountOutcome outcome = m_accounts->createRealAccount(firstRun(QStringLiteral("admin")), form);
        QVERIFY(!outcome.account);
        QCOMPARE(outcome.message, message);
        // init() writes nothing, so an empty key list proves that the refusal stored nothing, not
        // even a part of the account.
        QVERIFY(m_store->keys().isEmpty());
    }

    // Starts with a user list already present but no initialized mark: creation replaces that list
    // instead of adding to it.
    void creationStoresTheOneRealAccountAndSignsIn() {
        QVERIFY(m_store->write(usersKey, QStringLiteral("[{\"id\":\"old\",\"username\":\"old\"}]")));
        // Created from the reception account, which gives the role "Réception" and, as the form
        // has no job title, the title "Réceptionniste".
        const UserAccount account = createRealAccount(QStringLiteral("reception"));
        QCOMPARE(account.username, QStringLiteral("Hery"));
        QCOMPARE(account.fullName, QStringLiteral("Hery Rakoto"));
        QCOMPARE(account.role, QStringLiteral("Réception"));
        QCOMPARE(account.jobTitle, QStringLiteral("Réceptionniste"));
        QCOMPARE(account.phone, QStringLiteral("034 00 000 00"));
        QCOMPARE(account.createdAt, QStringLiteral("2026-12-14T09:05:00.000Z"));
        // The hash is stored in the encoded argon2id form, which starts with its own name; that
        // prefix is what tells it from the older SHA-256 hashes.
        QVERIFY(account.passwordHash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!account.passwordHash.contains(QStringLiteral("MotDePasse1")));

        // One account, not two: the "old" entry is gone.
        QCOMPARE(m_accounts->accounts().size(), 1);
        QVERIFY(m_accounts->isInitialized());
        QCOMPARE(m_accounts->readSession()->id, account.id);

        // The first-run accounts are refused for good, with the ordinary message.
        const SignInOutcome refused = m_accounts->signIn(QStringLiteral("administrateur"), adminPassword);
        QCOMPARE(refused.kind, SignInOutcome::Kind::Refused);
        QCOMPARE(refused.message, QStringLiteral("Nom d’utilisateur ou mot de passe incorrect."));
    }

    // A real password is matched without regard to case or outer spaces: "  MOTDEPASSE1 " opens
    // the account created with "MotDePasse1".
    void realSignIn_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as created") << "Hery"
                                    << "MotDePasse1" << true;
        QTest::newRow("password in capitals, name with spaces") << " HERY "
                                                                << "  MOTDEPASSE1 " << true;
        QTest::newRow("wrong password") << "hery"
                                        << "MotDePasse2" << false;
        QTest::newRow("unknown user") << "rabe"
                                      << "MotDePasse1" << false;
    }
    void realSignIn() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        createRealAccount();
        // Creation has opened a session; without this, the last session check would find it even
        // after a refused sign-in.
        m_accounts->endSession();
        QVERIFY(!m_accounts->readSession());
        const SignInOutcome outcome = m_accounts->signIn(username, password);
        QCOMPARE(outcome.kind, accepted ? SignInOutcome::Kind::SignedIn : SignInOutcome::Kind::Refused);
        QCOMPARE(m_accounts->readSession().has_value(), accepted);
        // An unknown name and a wrong password give the same message.
        if (!accepted)
            QCOMPARE(outcome.message, QStringLiteral("Nom d’utilisateur ou mot de passe incorrect."));
    }

    // Follows an account with SHA-256 hashes as each secret moves to argon2id when it is next
    // used: the password at sign-in, the security answer at recovery.
    void olderSha256AccountsSignInAndAreUpgraded() {
        // Trimming and lower-casing happen before hashing, which is why case and outer spaces do
        // not matter later.
        QCOMPARE(hashSecret(QStringLiteral("  Secret ")), hashSecret(QStringLiteral("secret")));
        // The published SHA-256 result for "abc": plain hexadecimal, with no salt and no prefix.
        QCOMPARE(hashSecret(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        UserAccount legacy;
        legacy.id = QStringLiteral("u1");
        legacy.username = QStringLiteral("Hery");
        legacy.passwordHash = hashSecret(QStringLiteral("ancienmotdepasse"));
        legacy.securityQuestion = securityQuestions().at(2);
        legacy.securityAnswerHash = hashSecret(QStringLiteral("Toamasina"));
        // Written straight to the store, because createRealAccount() would store argon2id hashes.
        QVERIFY(
            m_store->write(usersKey, QString::fromUtf8(QJsonDocument(QJsonArray{legacy.toJson()}).toJson())));
        // With this mark the store counts as set up, and sign-in uses the stored accounts rather
        // than the first-run ones.
        QVERIFY(m_store->write(initializedKey, QStringLiteral("1")));

        const SignInOutcome outcome =
            m_accounts->signIn(QStringLiteral("hery"), QStringLiteral("AncienMotDePasse"));
        QCOMPARE(outcome.kind, SignInOutcome::Kind::SignedIn);
        // Read again from the store, where the upgrade must have been saved; the local copy still
        // holds the old hashes.
        const UserAccount upgraded = m_accounts->accounts().first();
        QVERIFY(upgraded.passwordHash.startsWith(QStringLiteral("$argon2id$")));
        QCOMPARE(upgraded.securityAnswerHash, legacy.securityAnswerHash); // upgraded at its next use
        // Typed in another case than at the upgrade: the new hash must also be made from the
        // normalized text.
        QCOMPARE(m_accounts->signIn(QStringLiteral("hery"), QStringLiteral("ancienmotdepasse")).kind,
                 SignInOutcome::Kind::SignedIn);

        // resetPassword() returns the refusal message, or nothing on success, so the negation
        // means that the password was changed.
        QVERIFY(!m_accounts->resetPassword(upgraded, QStringLiteral(" TOAMASINA "),
                                           QStringLiteral("nouveau-mdp")));
        QVERIFY(m_accounts->accounts().first().securityAnswerHash.startsWith(QStringLiteral("$argon2id$")));
    }

    void recovery() {
        createRealAccount();
        m_accounts->endSession();
        // Recovery knows real accounts only: an empty name and a first-run name both find nothing.
        QVERIFY(!m_accounts->findAccount(QString()));
        QVERIFY(!m_accounts->findAccount(QStringLiteral("administrateur")));
        const std::optional<UserAccount> account = m_accounts->findAccount(QStringLiteral(" HERY"));
        QVERIFY(account);
        QVERIFY(m_accounts->verifySecurityAnswer(*account, QStringLiteral("voahangy  ")));

        // The answer is checked before the length of the new password.
        QCOMPARE(m_accounts->resetPassword(*account, QStringLiteral("Rasoa"), QStringLiteral("court")),
                 QStringLiteral("Réponse de sécurité incorrecte."));
        QCOMPARE(m_accounts->resetPassword(*account, QStringLiteral("Voahangy"), QStringLiteral("court")),
                 QStringLiteral("Le nouveau mot de passe doit contenir au moins 8 caractères."));
        // More than eight characters, but all blank: refused as too short, as at creation.
        QCOMPARE(
            m_accounts->resetPassword(*account, QStringLiteral("Voahangy"), QStringLiteral("          ")),
            QStringLiteral("Le nouveau mot de passe doit contenir au moins 8 caractères."));
        QCOMPARE(
            m_accounts->resetPassword(*account, QStringLiteral("VOAHANGY"), QStringLiteral("Nouveau123")),
            std::nullopt);
        QVERIFY(!m_accounts->readSession()); // recovery signs nobody in
        QCOMPARE(m_accounts->signIn(QStringLiteral("hery"), QStringLiteral("MotDePasse1")).kind,
                 SignInOutcome::Kind::Refused);
        QCOMPARE(m_accounts->signIn(QStringLiteral("hery"), QStringLiteral("nouveau123")).kind,
                 SignInOutcome::Kind::SignedIn);
    }

    // A list that cannot be parsed reads as no accounts, but the store still counts as set up: the
    // refusal is the ordinary one, without the offer of a default account.
    void brokenAccountListReadsAsEmpty() {
        QVERIFY(m_store->write(usersKey, QStringLiteral("[{broken")));
        QVERIFY(m_store->write(initializedKey, QStringLiteral("1")));
        QVERIFY(m_store->write(sessionKey, QStringLiteral("u1")));
        QVERIFY(m_accounts->accounts().isEmpty());
        // The session names "u1", but no account with that id can be read, so nobody is signed in.
        QVERIFY(!m_accounts->readSession());
        QCOMPARE(m_accounts->signIn(QStringLiteral("hery"), QStringLiteral("x")).message,
                 QStringLiteral("Nom d’utilisateur ou mot de passe incorrect."));
        QVERIFY(!m_accounts->findAccount(QStringLiteral("hery")));
    }

    void linkedEmployeeIsAddedOnce() {
        const UserAccount account = createRealAccount();
        // Three employees already exist, so the new one gets number 3 + 1, padded to three digits:
        // USR-004.
        RecordList employees{QJsonObject{{"id", "e1"}}, QJsonObject{{"id", "e2"}}, QJsonObject{{"id", "e3"}}};
        const std::optional<Change> change = linkedEmployeeChange(employees, account, m_clock);
        QVERIFY(change);
        // The change is only computed by linkedEmployeeChange(); the list gains the employee when
        // the operation is applied here.
        QVERIFY(applyOperation(employees, change->operations().first().second));
        const QJsonObject employee = employees.last().toObject();
        QCOMPARE(employee.value("id").toString(), QString(QStringLiteral("auth-") + account.id));
        QCOMPARE(employee.value("employeeNumber").toString(), QStringLiteral("USR-004"));
        // The full name goes whole into the last name; it is not split.
        QCOMPARE(employee.value("lastName").toString(), QStringLiteral("Hery Rakoto"));
        QCOMPARE(employee.value("jobTitle").toString(), QStringLiteral("Administrateur"));
        QCOMPARE(employee.value("department").toString(), QStringLiteral("Administration"));
        QCOMPARE(employee.value("email").toString(), QString());
        QCOMPARE(employee.value("active").toBool(), true);
        // The list now holds the linked employee, so a second call yields no change.
        QVERIFY(!linkedEmployeeChange(employees, account, m_clock));
    }

    void shellTexts() {
        QCOMPARE(headerDateText(QDateTime(QDate(2026, 12, 14), QTime(9, 5))),
                 QStringLiteral("lundi 14 décembre • 09:05"));
        QCOMPARE(userInitial(QStringLiteral("  hery")), QStringLiteral("H"));
        // A blank name has no first letter, so "U" stands in.
        QCOMPARE(userInitial(QStringLiteral("   ")), QStringLiteral("U"));
        // An unknown view id falls back to the dashboard.
        QCOMPARE(shellView(QStringLiteral("nowhere")).id, QStringLiteral("dashboard"));
        // The indexes 8 and 9 below are the last two of these ten; adding or moving a view means
        // changing them.
        QCOMPARE(shellViews().size(), 10);
        // "Rapports" comes after "Comptabilité".
        QCOMPARE(shellViews().at(8).id, QStringLiteral("accounting"));
        QCOMPARE(shellViews().at(9).id, QStringLiteral("reports"));
        QCOMPARE(shellViews().at(9).name, QStringLiteral("Rapports"));
    }
};

// No window is opened, so a core application is enough. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
