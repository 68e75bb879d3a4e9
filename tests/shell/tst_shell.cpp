/*
 * Drives the application's main window the way a user would, from first sign-in through
 * navigation, settings, invoices, backup and restore to quitting, and checks what is shown and
 * stored. Before a test runs, a new record store file is opened and a shell is started over it;
 * after the test the shell is destroyed. Tests find widgets by object name, accessible name or
 * tied label, queue the answers that the fake dialogs will give, act, then compare the recorded
 * alerts, the collections or the raw store entries. Most scenarios first pass through the shared
 * account creation, which leaves the shell signed in on the dashboard. Where a test swaps the
 * store or plants damaged data, the running shell must go first.
 */
#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "shell/SettingsView.h"
#include "shell/Shell.h"
#include "shell/SignInScreen.h"
#include "store/Accounts.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "support/AppFixture.h"
#include "support/FakeServices.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace orvalia;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;

namespace {

// Shared by the configuration and the first sign-in below, so the two can't drift apart.
const QString adminPassword = QStringLiteral("Adm1n-Temp#42");

// The values are handed over directly, and nothing here creates a file at the path. A shell
// started on an empty store accepts the administrator password from here once, on the way to the
// real account.
FirstRunConfig testConfig() {
    FirstRunConfig config;
    config.path = QStringLiteral("/etc/orvalia/first-run.json");
    config.adminPassword = adminPassword;
    config.receptionPassword = QStringLiteral("Rec3ption+Tmp9");
    return config;
}

// The field that the label with this text is tied to (its buddy), as screen readers find it.
QLineEdit *fieldAfter(QWidget *root, const QString &labelText) {
    // Hidden labels are skipped because the same text can stand on more than one page of the
    // sign-in screen: "Réponse secrète" is filled in both when the profile is created and during
    // recovery. Visibility is asked relative to root, so root itself need not be on screen.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == labelText && label->isVisibleTo(root))
            return qobject_cast<QLineEdit *>(label->buddy());
    }
    // Also null when the matching label has no buddy or one that isn't a line edit, since the cast
    // then yields null. type() turns a null into a failed check that prints the label.
    return nullptr;
}

// Accepts either the accessible name or the visible text, and takes the first visible match.
// Sidebar entries are tool buttons, not push buttons, so they can't be found this way and are
// looked up by object name instead.
QPushButton *buttonNamed(QWidget *root, const QString &accessibleName) {
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if ((button->accessibleName() == accessibleName || button->text() == accessibleName) &&
            button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each of them.
// One object serves them all, so a member that init() doesn't renew, such as m_files, m_ids or
// m_clock, carries its state into the next test. Members are destroyed in reverse order of
// declaration, which the order below relies on.
class TestShell : public QObject {
    Q_OBJECT

private:
    // Declared first so that it is destroyed last: the directory is removed once the store that
    // has a file open in it is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<RecordStore> m_store;
    // A fixed Monday at 09:05. The header's date text and the suggested backup name are compared
    // with exact strings, so changing this moment means changing those expectations too.
    FixedClock m_clock{QDateTime(QDate(2026, 12, 14), QTime(9, 5))};
    SequentialIdSource m_ids;
    // Answers must be queued before the action that asks for them, while alerts and questions are
    // read afterwards. Assigning a new FakeDialogs clears the records but keeps the same object,
    // the one handed to the shell.
    test::FakeDialogs m_dialogs;
    test::FakeFiles m_files;
    // Declared after the store, clock and fakes it is given, so it is destroyed before them.
    std::unique_ptr<Shell> m_shell;
    // Raised before use: the first test opens shell-1.sqlite3. Tests that make further files reuse
    // the current number, which keeps their names distinct as well.
    int m_run = 0;

    // Starts a shell over whatever m_store holds now, so calling it again on the same store
    // imitates a restart. The new shell is built before reset() deletes the old one; a test that
    // needs the old one gone first resets m_shell itself.
    void startShell() {
        // The members are initialised by position, so a change in the order of ShellEnvironment's
        // fields must be followed here and in the two tests that build their own environment. The
        // eighth is the function that receives composed invoices, left empty here.
        ShellEnvironment environment{*m_store,     m_clock, m_ids, m_dialogs, m_files,
                                     testConfig(), nullptr, {},    {},        {}};
        m_shell.reset(new Shell(std::move(environment)));
        m_shell->resize(1280, 820);
        m_shell->show();
    }

    // Null when the shell has no sign-in screen, which the restart test takes as proof that the
    // session was resumed. It is looked up at every use instead of being kept, as the shell can be
    // replaced within a test.
    SignInScreen *signIn() const { return m_shell->findChild<SignInScreen *>(); }

    // setText() replaces the whole content, so a second attempt in the same field needs no
    // clearing. A failed check in a helper returns from the helper alone: the failure is recorded,
    // but the calling test goes on.
    void type(const QString &label, const QString &text) {
        QLineEdit *edit = fieldAfter(signIn(), label);
        QVERIFY2(edit, qPrintable(label));
        edit->setText(text);
    }

    // Walks through the two steps of a first start: the temporary administrator signs in, then the
    // screen switches to the profile page, where the real account is entered and saved. It needs
    // an uninitialised store and a visible sign-in screen. Later tests compare against the values
    // typed here, including the displayed name, its initial, the user name and the secret answer.
    void createRealAccount() {
        // The trailing space is deliberate: the name must still be recognised.
        type(QStringLiteral("Nom d'utilisateur"), QStringLiteral("Administrateur "));
        type(QStringLiteral("Mot de passe"), adminPassword);
        QTest::mouseClick(buttonNamed(signIn(), QStringLiteral("Se connecter")), Qt::LeftButton);
        QCOMPARE(signIn()->mode(), SignInScreen::Mode::Profile);
        // The profile page arrives with the role already filled in from the temporary account.
        QCOMPARE(fieldAfter(signIn(), QStringLiteral("Fonction"))->text(), QStringLiteral("Administrateur"));
        type(QStringLiteral("Nom et prénom du vrai utilisateur"), QStringLiteral("Hery Rakoto"));
        type(QStringLiteral("Nouveau nom d'utilisateur"), QStringLiteral("hery"));
        type(QStringLiteral("Nouveau mot de passe"), QStringLiteral("MotDePasse1"));
        type(QStringLiteral("Confirmer mot de passe"), QStringLiteral("MotDePasse1"));
        type(QStringLiteral("Réponse secrète"), QStringLiteral("Voahangy"));
        QTest::mouseClick(buttonNamed(signIn(), QStringLiteral("Enregistrer mon vrai profil")),
                          Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { test::setUpLikeTheApplication(); }

    // If a check fails here, Qt Test skips the test itself, so no test runs without a store. The
    // store has to exist before startShell(), which dereferences it.
    void init() {
        QString error;
        // A file name not used before gives the test an empty store, and so a true first start.
        m_store = RecordStore::open(m_dir.filePath(QStringLiteral("shell-%1.sqlite3").arg(++m_run)), &error);
        QVERIFY(m_store);
        m_dialogs = test::FakeDialogs();
        startShell();
    }
    // The shell goes while its store and fakes still exist. The store itself stays open until the
    // next init() replaces it.
    void cleanup() { m_shell.reset(); }

    void firstStartCreatesTheRealAccountThenVisitsEveryView() {
        QVERIFY(signIn());
        QVERIFY(!m_shell->currentUser());
        QVERIFY(m_shell->findChild<QLabel *>(QStringLiteral("firstRunTitle")));

        // A required field left empty stops before any check.
        QTest::mouseClick(buttonNamed(signIn(), QStringLiteral("Se connecter")), Qt::LeftButton);
        QCOMPARE(m_dialogs.alerts.last(),
                 QStringLiteral("Veuillez renseigner le champ « Nom d'utilisateur »."));

        createRealAccount();
        QVERIFY(m_shell->currentUser());
        QCOMPARE(m_shell->currentView(), QStringLiteral("dashboard"));
        QCOMPARE(m_shell->findChild<QLabel *>(QStringLiteral("headerTitle"))->text(),
                 QStringLiteral("TABLEAU DE BORD"));
        QCOMPARE(m_shell->findChild<QLabel *>(QStringLiteral("headerDate"))->text(),
                 QStringLiteral("lundi 14 décembre • 09:05"));
        // Creating the account also adds one employee record with the first number, USR-001. The
        // sign-out test later checks that signing in again doesn't add a second.
        const QJsonArray employees = m_shell->collections().list(CollectionId::Employees).toArray();
        QCOMPARE(employees.size(), 1);
        QCOMPARE(employees.first().toObject().value("employeeNumber").toString(), QStringLiteral("USR-001"));

        const QStringList names = {"Tableau de bord",    "Configuration",      "Clients",
                                   "Hébergement",        "Stock & Inventaire", "Restauration",
                                   "Facturation Client", "Personnels",         "Comptabilité"};
        // The first click lands on the dashboard, which is already current: its entry must stay
        // checked instead of toggling off. The header shows the entry's name in capitals, accents
        // included, so "Hébergement" gives "HÉBERGEMENT". The list ends with "Comptabilité", hence
        // the accounting view expected after the loop.
        for (const QString &name : names) {
            QToolButton *button = nullptr;
            for (QToolButton *candidate : m_shell->findChildren<QToolButton *>()) {
                if (candidate->accessibleName() == name)
                    button = candidate;
            }
            QVERIFY2(button, qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(button->isChecked());
            QCOMPARE(m_shell->findChild<QLabel *>(QStringLiteral("headerTitle"))->text(), name.toUpper());
            QVERIFY(m_shell->currentViewWidget());
        }
        QCOMPARE(m_shell->currentView(), QStringLiteral("accounting"));

        // An assistive technology's "toggle" action checks the entry: the view follows.
        m_shell->findChild<QToolButton *>(QStringLiteral("nav-guests"))->toggle();
        QCOMPARE(m_shell->currentView(), QStringLiteral("guests"));
        QVERIFY(!m_shell->findChild<QToolButton *>(QStringLiteral("nav-accounting"))->isChecked());
    }

    // Screen readers meet the sidebar's entries as page tabs, the current one selected (not as
    // check boxes); pressing one shows its view.
    void sidebarEntriesArePageTabs() {
        createRealAccount();
        // Qt keeps ownership of the returned interface, so it must not be deleted here. Its state
        // is computed when asked, which lets the same pointers be read again after the view has
        // changed.
        const auto entry = [this](const QString &id) {
            return QAccessible::queryAccessibleInterface(
                m_shell->findChild<QToolButton *>(QStringLiteral("nav-") + id));
        };
        QAccessibleInterface *dashboard = entry(QStringLiteral("dashboard"));
        QAccessibleInterface *accounting = entry(QStringLiteral("accounting"));
        QVERIFY(dashboard && accounting);
        QCOMPARE(accounting->role(), QAccessible::PageTab);
        QCOMPARE(accounting->text(QAccessible::Name), QStringLiteral("Comptabilité"));
        QVERIFY(dashboard->state().selected);
        QVERIFY(accounting->state().selectable && !accounting->state().selected);
        // The underlying buttons are checkable, as the other tests use isChecked(), but a page tab
        // must report selection in place of a check mark.
        QVERIFY(!accounting->state().checkable);

        QVERIFY(accounting->actionInterface());
        // Goes through the accessibility action instead of a mouse click, the path a screen reader
        // takes.
        accounting->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_shell->currentView(), QStringLiteral("accounting"));
        QVERIFY(accounting->state().selected);
        QVERIFY(!dashboard->state().selected);
    }

    void aViewShowsThatItsListsAreLoadingUntilTheyArrive() {
        createRealAccount();
        QJsonArray orders;
        for (int i = 1; i <= 50; ++i)
            orders.append(QJsonObject{{"id", QStringLiteral("o%1").arg(i)}, {"totalPrice", 1000}});
        // The orders are written through the first shell, which is then dropped. The next one
        // finds them, and the saved session, in the same store.
        QVERIFY(m_shell->collections().replaceAll(CollectionId::Orders, orders));
        m_shell.reset();

        ShellEnvironment environment{*m_store,     m_clock, m_ids, m_dialogs, m_files,
                                     testConfig(), nullptr, {},    {},        {}};
        environment.views.insert(QStringLiteral("dashboard"), [](AppServices &services, QWidget *parent) {
            return new QLabel(QString::number(services.collections.list(CollectionId::Orders).size()),
                              parent);
        });
        // Tells the shell which lists the view waits for.
        environment.viewLists.insert(QStringLiteral("dashboard"), {CollectionId::Orders});
        environment.loadInBackground = true;
        m_shell.reset(new Shell(std::move(environment)));
        m_shell->show();

        // The window is there at once; the view tells that it is loading, then shows the orders.
        const auto shownCount = [this] {
            // While loading, the current widget is not a label, so the cast gives null and the
            // text stays empty. That lets the retrying comparison below keep polling instead of
            // failing on a null pointer.
            const auto *count = qobject_cast<QLabel *>(m_shell->currentViewWidget());
            return count ? count->text() : QString();
        };
        QVERIFY(m_shell->currentUser());
        // Checked before the event loop runs again, so the loading state is what is seen.
        // QTRY_COMPARE then processes events until the count appears or its time runs out.
        QVERIFY(m_shell->currentViewWidget()->findChild<QProgressBar *>());
        QTRY_COMPARE(shownCount(), QStringLiteral("50"));
    }

    // Runs without signing in: the shell's services are already usable behind the sign-in screen.
    void printInvoiceComposesWithTheCurrentSettings() {
        QStringList saved;
        QStringList printedLines;
        ShellEnvironment environment{*m_store,
                                     m_clock,
                                     m_ids,
                                     m_dialogs,
                                     m_files,
                                     testConfig(),
                                     nullptr,
                                     [&](const QString &name, const PdfLines &lines, const QString &format) {
                                         // Names and formats accumulate, but the lines are
                                         // overwritten by every call, so the checks on
                                         // printedLines concern the latest invoice. Returning true
                                         // reports success, and the test expects no alert.
                                         saved << name + " " + format;
                                         printedLines = lines.toList();
                                         return true;
                                     },
                                     {},
                                     {}};
        m_shell.reset(new Shell(std::move(environment)));
        // The settings are read, changed and written back whole, which keeps the entries that the
        // test doesn't touch. They change after the shell was built, so the invoices below show
        // that the values are read at printing time.
        QJsonObject settings = m_shell->collections().settings();
        settings.insert("name", "Hôtel Test");
        settings.insert("taxRate", 10);
        QVERIFY(m_shell->collections().setSettings(settings));

        // An empty format falls back to a4.
        m_shell->services().printInvoice("order", {{"id", "ab1"}, {"subtotal", 1000}}, {});
        m_shell->services().printInvoice("client-bill", {{"id", "ab2"}}, "thermal58");
        QCOMPARE(printedLines.first(), "HÔTEL TEST");
        // This bill has no subtotal, so the 10 % rate from the settings applies to nothing and the
        // line reads 0 Ar.
        QVERIFY(printedLines.contains("TVA 10 % : 0 Ar"));
        m_shell->services().printInvoice("pro-forma", {{"id", "ab3"}, {"subtotal", 1000}}, "thermal80");
        // The name is built from the kind of invoice, the thermal width if there is one, and the
        // id in capitals: "client-bill" with "ab2" on thermal58 gives
        // FACTURE_CLIENT_THERMIQUE_58MM_AB2.pdf.
        QCOMPARE(saved, (QStringList{"FACTURE_RESTAURATION_AB1.pdf a4",
                                     "FACTURE_CLIENT_THERMIQUE_58MM_AB2.pdf thermal58",
                                     "FACTURE_PRO_FORMA_THERMIQUE_80MM_AB3.pdf thermal80"}));
        QVERIFY(printedLines.contains("FACTURE PRO FORMA"));
        // Printing issues nothing: the settlement or the cash-in registers its invoice.
        QCOMPARE(m_shell->collections().list(orvalia::domain::CollectionId::IssuedDocuments).size(), 0);
        QVERIFY(m_dialogs.alerts.isEmpty());
    }

    void sidebarCollapsesToIcons() {
        createRealAccount();
        auto *sidebar = m_shell->findChild<QFrame *>(QStringLiteral("sidebar"));
        QCOMPARE(sidebar->width(), 282);
        auto *userName = m_shell->findChild<QLabel *>(QStringLiteral("userName"));
        QCOMPARE(userName->text(), QStringLiteral("Hery Rakoto"));
        QCOMPARE(m_shell->findChild<QLabel *>(QStringLiteral("userRole"))->text(),
                 QStringLiteral("Administrateur • Données locales"));
        QTest::mouseClick(m_shell->findChild<QToolButton *>(QStringLiteral("sidebarToggle")), Qt::LeftButton);
        QVERIFY(!m_shell->isSidebarOpen());
        QCOMPARE(sidebar->width(), 88);
        // The label is hidden, not destroyed, so the pointer taken before collapsing remains
        // usable.
        QVERIFY(!userName->isVisible());
        auto *initial = m_shell->findChild<QLabel *>(QStringLiteral("userInitial"));
        QVERIFY(initial->isVisible());
        QCOMPARE(initial->text(), QStringLiteral("H"));
        auto *signOut = m_shell->findChild<QToolButton *>(QStringLiteral("signOut"));
        // With its text gone, the button's meaning is carried by its tool tip.
        QCOMPARE(signOut->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(signOut->toolTip(), QStringLiteral("Déconnexion"));
        QVERIFY(signOut->isVisible() && signOut->isEnabled());
    }

    void signOutAsksAndSignInShowsTheDashboard() {
        createRealAccount();
        // Leaving the dashboard first makes the last part meaningful: ending on the dashboard then
        // shows that signing in goes there, not that the view never changed.
        m_shell->showView(QStringLiteral("guests"));
        auto *signOut = m_shell->findChild<QToolButton *>(QStringLiteral("signOut"));

        m_dialogs.confirmAnswers = {false};
        QTest::mouseClick(signOut, Qt::LeftButton);
        // The fake records the question followed by the confirming button's caption in brackets,
        // so both are checked at once.
        QCOMPARE(m_dialogs.questions.last(),
                 QStringLiteral("Voulez-vous vraiment vous déconnecter du logiciel ? [Se déconnecter]"));
        QVERIFY(m_shell->currentUser());

        m_dialogs.confirmAnswers = {true};
        QTest::mouseClick(signOut, Qt::LeftButton);
        QVERIFY(!m_shell->currentUser());
        // Signing out removes the stored session entry, so a restart would not resume it.
        QCOMPARE(m_store->read(sessionKey), std::nullopt);
        QVERIFY(signIn());
        QVERIFY(!m_shell->findChild<QLabel *>(QStringLiteral("firstRunTitle"))); // initialised now

        // The account was created as "hery"; its name is matched whatever the case.
        type(QStringLiteral("Nom d'utilisateur"), QStringLiteral("HERY"));
        type(QStringLiteral("Mot de passe"), QStringLiteral("motdepasse1"));
        // Return in the password field submits the form, with no click on the button.
        QTest::keyClick(fieldAfter(signIn(), QStringLiteral("Mot de passe")), Qt::Key_Return);
        QVERIFY(m_shell->currentUser());
        QCOMPARE(m_shell->currentView(), QStringLiteral("dashboard"));
        QCOMPARE(m_shell->collections().list(CollectionId::Employees).size(), 1); // nothing added again
    }

    void sessionSurvivesARestartOfTheShell() {
        createRealAccount();
        // Dropping the shell before starting the next leaves the store as the sole carrier of the
        // session.
        m_shell.reset();
        startShell();
        QVERIFY(m_shell->currentUser());
        QVERIFY(!signIn());
        // A session naming no account is no session.
        QVERIFY(m_store->write(sessionKey, QStringLiteral("ghost")));
        m_shell->reload();
        QVERIFY(!m_shell->currentUser());
        // An unknown session is ignored but not erased, unlike after signing out, where the entry
        // is removed.
        QCOMPARE(m_store->read(sessionKey), QStringLiteral("ghost"));
    }

    void recoveryResetsThePassword() {
        createRealAccount();
        m_dialogs.confirmAnswers = {true};
        m_shell->signOut();
        QTest::mouseClick(
            buttonNamed(signIn(), QStringLiteral("Mot de passe oublié ? Récupération hors ligne")),
            Qt::LeftButton);
        QCOMPARE(signIn()->mode(), SignInScreen::Mode::Recovery);
        type(QStringLiteral("Nom d'utilisateur réel"), QStringLiteral("inconnu"));
        QTest::mouseClick(buttonNamed(signIn(), QStringLiteral("Continuer")), Qt::LeftButton);
        QCOMPARE(m_dialogs.alerts.last(),
                 QStringLiteral("Aucun compte réel ne correspond à ce nom d’utilisateur."));
        // The failed search left the field editable, so a second name can be typed. It becomes
        // read-only once an account is found.
        type(QStringLiteral("Nom d'utilisateur réel"), QStringLiteral("hery"));
        QTest::mouseClick(buttonNamed(signIn(), QStringLiteral("Continuer")), Qt::LeftButton);
        QVERIFY(m_shell->findChild<QLabel *>(QStringLiteral("recoveryQuestion"))->isVisible());
        // The account found is the one reset: its name is locked.
        QVERIFY(fieldAfter(signIn(), QStringLiteral("Nom d'utilisateur réel"))->isReadOnly());
        // The answer was saved as "Voahangy"; surrounding spaces and case are ignored when
        // comparing.
        type(QStringLiteral("Réponse secrète"), QStringLiteral(" voahangy "));
        type(QStringLiteral("Nouveau mot de passe"), QStringLiteral("Nouveau123"));
        QTest::mouseClick(buttonNamed(signIn(), QStringLiteral("Réinitialiser le mot de passe")),
                          Qt::LeftButton);
        QCOMPARE(m_dialogs.alerts.last(),
                 QStringLiteral("Mot de passe modifié. Vous pouvez maintenant vous connecter."));
        // Resetting returns to the login page without signing in, so the new password still has to
        // be entered.
        QCOMPARE(signIn()->mode(), SignInScreen::Mode::Login);
        QVERIFY(!m_shell->currentUser());
    }

    void settingsAreWrittenAtEachChangeAndBackedUp() {
        createRealAccount();
        m_shell->showView(QStringLiteral("settings"));
        auto *name = m_shell->findChild<QLineEdit *>(QStringLiteral("name"));
        QVERIFY(name);
        // Keys are sent one by one, as the settings are written while typing. The result is read
        // from the store itself, not from the collections, to prove that it was written.
        QTest::keyClicks(name, QStringLiteral("Hotel Etoile"));
        QCOMPARE(QJsonDocument::fromJson(m_store->read("hotel_settings")->toUtf8())
                     .object()
                     .value("name")
                     .toString(),
                 QStringLiteral("Hotel Etoile"));
        auto *currency = m_shell->findChild<QComboBox *>(QStringLiteral("currency"));
        QCOMPARE(currency->currentText(), QStringLiteral("Ariary (Ar)"));
        currency->setCurrentIndex(1);
        // QComboBox emits activated() for a user's choice, not for setCurrentIndex(), so the test
        // sends the signal itself.
        Q_EMIT currency->activated(1);
        QCOMPARE(m_shell->collections().currency(), QStringLiteral("EUR"));
        auto *taxRate = m_shell->findChild<QLineEdit *>(QStringLiteral("taxRate"));
        QCOMPARE(taxRate->accessibleName(), QStringLiteral("TVA (%)")); // told to screen readers
        QCOMPARE(taxRate->text(), QStringLiteral("20"));
        // Emptying the field counts as a rate of 0, not as the previous 20. The cleared field then
        // receives the next value from its first digit.
        taxRate->selectAll();
        QTest::keyClick(taxRate, Qt::Key_Backspace);
        QCOMPARE(m_shell->collections().settings().value("taxRate").toDouble(), 0.0);
        // A French decimal comma is a decimal point.
        QTest::keyClicks(taxRate, QStringLiteral("20,5"));
        QCOMPARE(m_shell->collections().settings().value("taxRate").toDouble(), 20.5);

        // The till's receipts without their preview: ticked from the keyboard, written at once.
        auto *skipPreview = m_shell->findChild<QCheckBox *>(QStringLiteral("skipReceiptPreview"));
        QVERIFY(skipPreview);
        QCOMPARE(skipPreview->text(), QStringLiteral("Imprimer les tickets de caisse sans aperçu"));
        QVERIFY(!skipPreview->isChecked());
        // The focus policy is a set of flags; the box must be reachable with the Tab key before
        // Space can tick it.
        QVERIFY(skipPreview->focusPolicy() & Qt::TabFocus);
        skipPreview->setFocus();
        QTest::keyClick(skipPreview, Qt::Key_Space);
        QVERIFY(m_shell->collections().settings().value("skipReceiptPreview").toBool());

        m_shell->findChild<SettingsView *>()->saveInformation();
        QCOMPARE(m_dialogs.alerts.last(),
                 QStringLiteral("Les informations de l’établissement / restaurant ont été enregistrées."));

        // Given without an extension: the backup is expected to add .json, and that is the file
        // opened below.
        m_files.savePath = m_dir.filePath(QStringLiteral("sauvegarde"));
        m_shell->findChild<SettingsView *>()->downloadBackup();
        QCOMPARE(m_files.lastSuggestedName, QStringLiteral("backup_hotel_2026-12-14.json"));
        QFile backup(m_files.savePath + QStringLiteral(".json"));
        // Said where it went and how large it is; readable by this user alone.
        QCOMPARE(m_dialogs.alerts.last(), QStringLiteral("Sauvegarde enregistrée : %1 (%2)")
                                              .arg(backup.fileName(), sizeText(backup.size())));
        // Qt's User flags describe the current user's access and double the owner's, so they are
        // masked out first. What remains must be owner read and write, with no bit for the group
        // or others.
        QCOMPARE(backup.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        const QJsonObject content = QJsonDocument::fromJson(backup.readAll()).object();
        QVERIFY(content.contains("hotel_rooms"));
        // Accounts are left out of the backup.
        QVERIFY(!content.contains(QString(usersKey)));
    }

    void restoreRestartsSignedInAndResetReturnsToFirstRun() {
        createRealAccount();
        QFile file(m_dir.filePath(QStringLiteral("restore-%1.json").arg(m_run)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file maps each store entry to a string that itself holds JSON, hence the double
        // escaping: the value of hotel_guests is the text of an array with one guest.
        file.write("{\"hotel_guests\": \"[{\\\"id\\\":\\\"g1\\\",\\\"fullName\\\":\\\"Rabe\\\"}]\"}");
        file.close();
        m_files.openPaths = {file.fileName()};
        m_shell->showView(QStringLiteral("settings"));

        m_dialogs.confirmAnswers = {true};
        m_shell->findChild<SettingsView *>()->restoreFromBackup();
        QCOMPARE(m_dialogs.alerts.last(),
                 QStringLiteral("Restauration réussie ! L'application va redémarrer."));
        // The restart comes after the alert, once events are processed, so the result is awaited.
        // The file holds no accounts, and the current user stays signed in.
        QTRY_COMPARE(m_shell->collections().list(CollectionId::Guests).size(), 1);
        QVERIFY(m_shell->currentUser());
        QCOMPARE(m_shell->currentView(), QStringLiteral("dashboard"));

        m_shell->showView(QStringLiteral("settings"));
        // One letter short of the phrase accepted below. It is refused before any confirmation, so
        // none is queued.
        m_dialogs.textAnswers = {QStringLiteral("lrkslmkxp aafefu")};
        m_shell->findChild<SettingsView *>()->resetEverything();
        QCOMPARE(m_dialogs.alerts.last(),
                 QStringLiteral("Phrase de sécurité incorrecte. Le formatage a été annulé."));

        // Spaces around the phrase are ignored, and a confirmation is asked as well.
        m_dialogs.textAnswers = {QStringLiteral(" lrkslmkxp aafefuu ")};
        m_dialogs.confirmAnswers = {true};
        m_shell->findChild<SettingsView *>()->resetEverything();
        QCOMPARE(m_dialogs.alerts.last(), QStringLiteral("Formatage terminé. Le logiciel va redémarrer."));
        QTRY_VERIFY(signIn());
        QVERIFY(!m_shell->currentUser());
        QVERIFY(m_shell->findChild<QLabel *>(QStringLiteral("firstRunTitle")));
        QVERIFY(m_shell->collections().list(CollectionId::Guests).isEmpty());
        // A reset store isn't empty: it starts again with four rooms, while the restored guest is
        // gone.
        QCOMPARE(m_shell->collections().list(CollectionId::Rooms).size(), 4);
    }

    void damagedDataIsToldOnceAtStart() {
        // init() has already started a shell. It is dropped so that the damaged entry is met by a
        // fresh start, as it would be after a crash.
        m_shell.reset();
        QVERIFY(m_store->write(QStringLiteral("hotel_bookings"), QStringLiteral("pas du json")));
        m_dialogs = test::FakeDialogs();
        startShell();
        QCOMPARE(m_dialogs.alerts, QStringList{damagedDataMessage({QStringLiteral("hotel_bookings")})});
        QVERIFY(m_dialogs.alerts.first().startsWith(
            QStringLiteral("Des données endommagées n’ont pas pu être lues (les réservations).")));
        // The unreadable text is moved aside rather than lost. That is also why the second start
        // below finds nothing damaged and stays silent.
        QCOMPARE(m_store->setAsideEntries().size(), 1);

        m_shell.reset();
        m_dialogs = test::FakeDialogs();
        startShell();
        QVERIFY(m_dialogs.alerts.isEmpty());
    }

    void quittingWithChangesNotOnTheDiskAsksFirst() {
        m_shell.reset();
        QString error;
        // The page limit imitates a full disk. With SQLite's usual pages of 4096 bytes, 40 pages
        // hold 163,840 bytes, while the guest's name alone takes 400,000.
        m_store = RecordStore::open(m_dir.filePath(QStringLiteral("full-%1.sqlite3").arg(m_run)), &error,
                                    {.maxPageCount = 40});
        QVERIFY(m_store);
        startShell();
        QVERIFY(m_shell->mayClose());
        QVERIFY(m_dialogs.questions.isEmpty());

        const QJsonObject huge{{"id", "g1"}, {"fullName", QString(400'000, QLatin1Char('x'))}};
        // apply() reports the failed write, yet the change remains pending in memory, and that is
        // what mayClose() then asks about.
        QVERIFY(!m_shell->collections().apply(Change().insert(CollectionId::Guests, huge)));
        QCOMPARE(m_dialogs.alerts.last(), storageFailureMessage());
        m_dialogs.confirmAnswers = {false};
        QVERIFY(!m_shell->mayClose());
        QCOMPARE(m_dialogs.questions.last(), unwrittenChangesQuestion({QStringLiteral("hotel_guests")}) +
                                                 QStringLiteral(" [Quitter sans enregistrer]"));

        // Once the change no longer needs the room, the next write takes what was pending.
        QVERIFY(m_shell->collections().apply(Change().remove(CollectionId::Guests, QStringLiteral("g1"))));
        QVERIFY(!m_shell->collections().hasUnwrittenChanges());
        // Cleared so that the last check speaks for the second mayClose() alone.
        m_dialogs.questions.clear();
        QVERIFY(m_shell->mayClose());
        QVERIFY(m_dialogs.questions.isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file has to be included
// below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
