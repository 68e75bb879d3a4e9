// A form window over the whole application (the shell with every view, as the program wires
// them): Tab never leaves it, nothing behind it answers, the view behind it stays, and confirming
// saves as usual. Run under the sanitizers in CI: a form that used a deleted view would crash.

#include "domain/Clock.h"
#include "domain/IdSource.h"
#include "frontdesk/BookingDialog.h"
#include "host/Views.h"
#include "restaurant/OrderDialogs.h"
#include "shell/Shell.h"
#include "shell/SignInScreen.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "support/AppFixture.h"
#include "support/FakeServices.h"
#include "widgets/Button.h"
#include "widgets/FormWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace orvalia;
using namespace orvalia::domain;
using namespace orvalia::store;
using namespace orvalia::widgets;
using namespace orvalia::shell;

namespace {

const QString adminPassword = QStringLiteral("Adm1n-Temp#42");

FirstRunConfig testConfig() {
    FirstRunConfig config;
    config.path = QStringLiteral("/etc/orvalia/first-run.json");
    config.adminPassword = adminPassword;
    config.receptionPassword = QStringLiteral("Rec3ption+Tmp9");
    return config;
}

// Finds a field by the exact text of its label and follows the label's buddy, not the layout.
// Labels hidden within root are skipped, so a field on a page not yet shown is not found. The
// result is null when no label matches or when the buddy is not a line edit.
QLineEdit *fieldAfter(QWidget *root, const QString &labelText) {
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == labelText && label->isVisibleTo(root))
            return qobject_cast<QLineEdit *>(label->buddy());
    }
    return nullptr;
}

// Matches the whole accessible name or the whole text, so a button without text can be found too,
// and "Réservation" does not pick the "Réservations" tab. The first visible match wins; null when
// there is none.
QPushButton *buttonNamed(QWidget *root, const QString &name) {
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if ((button->accessibleName() == name || button->text() == name) && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

FormWindow *openForm(QWidget *root) {
    for (FormWindow *form : root->findChildren<FormWindow *>()) {
        if (form->isOpen())
            return form;
    }
    return nullptr;
}

// processEvents() can leave objects given to deleteLater() alive, so their deletion is delivered
// explicitly, and second, since the events handled first may be what asks for it. The checks on a
// QPointer depend on this: without it a view or form already condemned would still look alive.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFormSafety : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before m_shell because members are destroyed in reverse order: the shell built on
    // this store goes first.
    std::unique_ptr<RecordStore> m_store;
    // The fixed day is also the date of the dish in furnish() and the first night of the booking,
    // so the three have to move together.
    FixedClock m_clock{QDateTime(QDate(2024, 5, 2), QTime(10, 0))};
    SequentialIdSource m_ids;
    test::FakeDialogs m_dialogs;
    test::FakeFiles m_files;
    std::unique_ptr<Shell> m_shell;
    // Counts the calls of init(), which Qt Test makes before each data row. Every run thus gets
    // its own database file in the shared folder, forms-1.sqlite3, then forms-2.sqlite3, and
    // starts again from the first sign-in with no records left over.
    int m_run = 0;

    // Goes through the first run in two steps: the temporary administrator password from
    // testConfig(), then the real profile that replaces it. The later steps of each test need the
    // signed-in user this leaves.
    void signIn() {
        auto *screen = m_shell->findChild<SignInScreen *>();
        QVERIFY(screen);
        const auto type = [screen](const QString &label, const QString &text) {
            QLineEdit *edit = fieldAfter(screen, label);
            QVERIFY2(edit, qPrintable(label));
            edit->setText(text);
        };
        type(QStringLiteral("Nom d'utilisateur"), QStringLiteral("Administrateur"));
        type(QStringLiteral("Mot de passe"), adminPassword);
        buttonNamed(screen, QStringLiteral("Se connecter"))->click();
        // No settle() comes between the two steps: fieldAfter() skips hidden labels, so the click
        // above must already have brought up the profile fields.
        type(QStringLiteral("Nom et prénom du vrai utilisateur"), QStringLiteral("Hery Rakoto"));
        type(QStringLiteral("Nouveau nom d'utilisateur"), QStringLiteral("hery"));
        type(QStringLiteral("Nouveau mot de passe"), QStringLiteral("MotDePasse1"));
        type(QStringLiteral("Confirmer mot de passe"), QStringLiteral("MotDePasse1"));
        type(QStringLiteral("Réponse secrète"), QStringLiteral("Voahangy"));
        buttonNamed(screen, QStringLiteral("Enregistrer mon vrai profil"))->click();
        QVERIFY(m_shell->currentUser());
    }

    // The hotel and its restaurant of the worked example: a free room, a guest, today's dish, a
    // table.
    void furnish() {
        // The records go straight into the collections, past the forms. Bookings and orders are
        // left out on purpose of the count made after confirming: one saved record then means
        // exactly one save.
        Collections &collections = m_shell->collections();
        collections.replaceAll(CollectionId::Rooms, {QJsonObject{{"id", "r1"},
                                                                 {"number", "101"},
                                                                 {"type", "Double"},
                                                                 {"price", 60000},
                                                                 {"status", "Disponible"}}});
        collections.replaceAll(CollectionId::Guests,
                               {QJsonObject{{"id", "g1"}, {"name", "Rasoa"}, {"phone", "034 11"}}});
        // The dish carries the day of m_clock, which makes it today's dish for the order form.
        collections.replaceAll(CollectionId::Menu, {QJsonObject{{"id", "m1"},
                                                                {"name", "Poulet au coco & riz"},
                                                                {"price", 25000},
                                                                {"available", true},
                                                                {"date", "2024-05-02"}}});
        collections.replaceAll(CollectionId::Tables,
                               {QJsonObject{{"id", "t1"}, {"name", "3"}, {"capacity", 4}}});
    }

private Q_SLOTS:
    void initTestCase() { test::setUpLikeTheApplication(); }

    void init() {
        QString error;
        m_store = RecordStore::open(m_dir.filePath(QStringLiteral("forms-%1.sqlite3").arg(++m_run)), &error);
        QVERIFY(m_store);
        // A fresh fake drops the alerts of the row before, so the check for no alerts speaks of
        // this row alone.
        m_dialogs = test::FakeDialogs();
        ShellEnvironment environment{*m_store,     m_clock, m_ids, m_dialogs, m_files,
                                     testConfig(), nullptr, {},    {},        {}};
        // The views and the loading flag must be set before the environment is moved into the
        // shell; afterwards this local object is no longer the one in use.
        host::installViews(environment);
        environment.loadInBackground = false;
        m_shell = std::make_unique<Shell>(std::move(environment));
        m_shell->resize(1280, 820);
        m_shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_shell.get()));
        signIn();
        furnish();
    }
    // Drops the shell while its store is still there, since the next init() replaces the store.
    void cleanup() { m_shell.reset(); }

    // Each row names the shell view, the tab inside it, the button that opens the form, and the
    // collection that must end with one record. The number of tabs decides which widget has the
    // keyboard when Space is pressed, so each form is tried from two places.
    void tabOutSpaceThenConfirm_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<CollectionId>("saved");
        QTest::newRow("booking, 25 tabs") << "hotel"
                                          << "Réservations"
                                          << "Réservation" << 25 << CollectionId::Bookings;
        QTest::newRow("booking, 60 tabs") << "hotel"
                                          << "Réservations"
                                          << "Réservation" << 60 << CollectionId::Bookings;
        QTest::newRow("order, 25 tabs") << "restaurant"
                                        << "Commandes"
                                        << "Nouvelle Commande" << 25 << CollectionId::Orders;
        QTest::newRow("order, 60 tabs") << "restaurant"
                                        << "Commandes"
                                        << "Nouvelle Commande" << 60 << CollectionId::Orders;
    }

    void tabOutSpaceThenConfirm() {
        QFETCH(QString, view);
        QFETCH(QString, tab);
        QFETCH(QString, opener);
        QFETCH(int, tabs);
        QFETCH(CollectionId, saved);

        m_shell->showView(view);
        settle();
        // A QPointer turns null when its widget is deleted. The later checks can then tell a view
        // that survived from one that was replaced, without touching a dead pointer.
        QPointer<QWidget> shown = m_shell->currentViewWidget();
        QPushButton *tabButton = buttonNamed(shown, tab);
        QVERIFY(tabButton);
        QTest::mouseClick(tabButton, Qt::LeftButton);
        QPushButton *open = buttonNamed(shown, opener);
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        settle();
        FormWindow *form = openForm(m_shell.get());
        QVERIFY(form);

        // Tab many times: the keyboard stays in the form.
        for (int i = 0; i < tabs; ++i) {
            // The focus widget is looked up again for each key, as the last Tab moved it.
            // isAncestorOf() does not count the form itself, so something inside the form must
            // hold the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(form->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget()->metaObject()->className()));
        }
        // Space where the keyboard is; then on the sidebar entries, by keys, a click and their
        // own toggle (as an assistive technology does): the view behind does not change.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        // Sidebar entries are known by the object name "nav-" followed by their view. The entry of
        // the current view is skipped, as choosing it would not show a change.
        for (QToolButton *entry : m_shell->findChildren<QToolButton *>()) {
            if (!entry->objectName().startsWith("nav-") || entry->objectName() == "nav-" + view)
                continue;
            // QTest sends these events straight to the entry, even with the form lying over it.
            // click() then triggers the button without any input event, so blocking the keyboard
            // and mouse alone would not be enough to pass.
            QTest::keyClick(entry, Qt::Key_Space);
            QTest::mouseClick(entry, Qt::LeftButton);
            entry->click();
            settle();
        }
        QCOMPARE(m_shell->currentView(), view);
        QVERIFY(shown);
        QCOMPARE(m_shell->currentViewWidget(), shown.data());
        // The entry's check mark is tested apart from the view: a click could move the mark in the
        // sidebar even where the view stayed.
        QVERIFY(m_shell->findChild<QToolButton *>("nav-" + view)->isChecked());
        // Looked up afresh, because the pointer taken before the keys and clicks would dangle if
        // one of them had closed the form.
        form = openForm(m_shell.get());
        QVERIFY2(form, "the form is still open");

        // Confirm, with the form filled as a user does.
        QPushButton *confirm = nullptr;
        // The content of the form decides how it is filled. Content of neither kind leaves confirm
        // null, and the check after the branches fails.
        if (auto *booking = qobject_cast<frontdesk::BookingDialog *>(form->content())) {
            BookingForm filled;
            // The ids are those of furnish(), and the stay runs from the clock's own day, 2 May,
            // to 4 May.
            filled.guestId = "g1";
            filled.roomId = "r1";
            filled.startDate = "2024-05-02";
            filled.endDate = "2024-05-04";
            booking->setForm(filled);
            confirm = booking->saveButton();
        } else if (auto *order = qobject_cast<restaurant::OrderEditor *>(form->content())) {
            // The Space pressed earlier may have put a dish in the cart. Emptying it gives every
            // row the same start; row 0 is removed each time, as the remaining rows move up.
            while (!order->cart().isEmpty())
                order->removeButton(0)->click();
            order->tableTarget()->setChecked(true);
            order->menuEntries().first()->click();
            order->tableChoice()->setCurrentIndex(1);
            confirm = order->confirmButton();
            // Stops here with the cart, table and notice in the message, which say why the order
            // cannot be confirmed; the general check below would not.
            QVERIFY2(confirm->isEnabled(),
                     qPrintable(QString("cart %1, table %2, notice %3")
                                    .arg(order->cart().size())
                                    .arg(order->tableChoice()->currentText(), order->notice()->text())));
        }
        QVERIFY(confirm);
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        settle();
        QCOMPARE(m_dialogs.alerts, QStringList());
        // The store began without such records, so 1 rules out both a lost save and a double one,
        // such as Space saving before the confirm click.
        QCOMPARE(m_shell->collections().list(saved).size(), 1);
        QVERIFY(!openForm(m_shell.get()));
        QCOMPARE(m_shell->currentViewWidget(), shown.data());
    }

    // When the view goes anyway (the application starts again after a restore), its form goes
    // with it.
    void aFormGoesWithItsView() {
        m_shell->showView("hotel");
        settle();
        buttonNamed(m_shell->currentViewWidget(), "Réservations")->click();
        buttonNamed(m_shell->currentViewWidget(), "Réservation")->click();
        // Held by QPointer because the form is expected to be destroyed, not merely hidden: after
        // the reload the pointer itself must be null.
        QPointer<FormWindow> form = openForm(m_shell.get());
        QVERIFY(form);
        m_shell->reload();
        // The deletion may be deferred, so it has to be delivered before the form can be said to
        // be gone.
        settle();
        QVERIFY(!form);
        QVERIFY(!openForm(m_shell.get()));
    }
};

QTEST_MAIN(TestFormSafety)
#include "tst_formsafety.moc"
