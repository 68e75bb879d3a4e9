/*
 * Drives the dialogs and the form window drawn inside a host widget with simulated keys and
 * clicks, then checks what is visible, where focus sits, what the calls return and what
 * accessibility reports. Each test gets its own host and dialog service. Alerts shown without
 * waiting are inspected straight after the call. Calls that wait for an answer hold up the test
 * function, so their checks and input are queued beforehand and run while the dialog is open.
 */
#include "widgets/AccessibleLayers.h"
#include "widgets/Button.h"
#include "widgets/FormWindow.h"
#include "widgets/OverlayDialogs.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orvalia::widgets;

namespace {

// Lists the dialogs showing on the host, bottom to top: Qt keeps child widgets in stacking order,
// so `last()` is the topmost one. An overlay that is hidden but still a child of the host is not
// counted.
QList<DialogOverlay *> openOverlays(QWidget *host) {
    QList<DialogOverlay *> overlays;
    for (DialogOverlay *overlay : host->findChildren<DialogOverlay *>(Qt::FindDirectChildrenOnly)) {
        if (overlay->isVisible())
            overlays << overlay;
    }
    return overlays;
}

// Runs `step` once the dialog that the caller is about to open is on screen.
void whenOpen(QWidget *host, std::function<void(DialogOverlay *)> step) {
    // A zero timer fires only when an event loop runs, which here is the one the waiting dialog
    // call spins. It must therefore be set before that call. A failed QVERIFY inside leaves this
    // lambda only, not the test function.
    QTimer::singleShot(0, host, [host, step] {
        const QList<DialogOverlay *> overlays = openOverlays(host);
        QVERIFY(!overlays.isEmpty());
        step(overlays.last());
    });
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private:
    // The dialog service works on a raw pointer to the host, so the host is created first and
    // released last.
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<OverlayDialogs> m_dialogs;

private Q_SLOTS:
    void initTestCase() { installAccessibleLayers(); }

    void init() {
        m_host = std::make_unique<QWidget>();
        m_host->resize(1280, 820);
        m_host->show();
        // The overlays are found with `isVisible()`, which is true only while their parent is
        // shown too, so the host has to be on screen before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        m_dialogs = std::make_unique<OverlayDialogs>(m_host.get());
    }
    void cleanup() {
        m_dialogs.reset();
        m_host.reset();
    }

    // `showAlert` returns at once, so two alerts can be open together. Escape, sent to whatever
    // holds the focus, must close the newer one and leave the older one untouched.
    void alertsStackAndCloseFromTheTop() {
        m_dialogs->showAlert(QStringLiteral("Première ligne\nseconde ligne"));
        m_dialogs->showAlert(QStringLiteral("Deuxième"));
        QList<DialogOverlay *> overlays = openOverlays(m_host.get());
        QCOMPARE(overlays.size(), 2);
        QCOMPARE(overlays.last()->message(), QStringLiteral("Deuxième"));
        QCOMPARE(overlays.first()->message(), QStringLiteral("Première ligne\nseconde ligne"));
        QCOMPARE(overlays.last()->confirmButton()->text(), QStringLiteral("OK"));
        QVERIFY(overlays.last()->confirmButton()->hasFocus());
        QCOMPARE(overlays.last()->findChild<QLabel *>(QStringLiteral("dialogBand"))->text(),
                 QStringLiteral("MESSAGE IMPORTANT"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        overlays = openOverlays(m_host.get());
        QCOMPARE(overlays.size(), 1);
        QCOMPARE(overlays.first()->message(), QStringLiteral("Première ligne\nseconde ligne"));
        // Focus is set by hand so that this step checks Return on the button, not where focus
        // lands after the upper alert closes.
        overlays.first()->confirmButton()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(openOverlays(m_host.get()).isEmpty());
    }

    void focusGoesBackWhereItWas() {
        auto *field = new QLineEdit(m_host.get());
        field->show();
        field->setFocus();
        // Focus may arrive only once the window system has activated the window, hence the retry
        // instead of a single check.
        QTRY_VERIFY(field->hasFocus());
        m_dialogs->showAlert(QStringLiteral("Message"));
        QVERIFY(!field->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(openOverlays(m_host.get()).isEmpty());
        QVERIFY(field->hasFocus());
    }

    void dialogBoxFitsNarrowWindows() {
        m_dialogs->showAlert(QStringLiteral("Message"));
        DialogOverlay *overlay = openOverlays(m_host.get()).first();
        QCOMPARE(overlay->findChild<QFrame *>(QStringLiteral("dialogBox"))->width(), 520);
        // The box is 520 wide in the 1280 window; at 400 it shrinks to 384, leaving 16 pixels for
        // both sides together. The overlay itself must follow the host's new size.
        m_host->resize(400, 600);
        QCOMPARE(overlay->geometry(), m_host->rect());
        QCOMPARE(overlay->findChild<QFrame *>(QStringLiteral("dialogBox"))->width(), 384);
        // A click on the dimmed area leaves the dialog open.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(overlay->isVisible());
    }

    void alertAndWaitReturnsWhenClosed() {
        bool closed = false;
        whenOpen(m_host.get(), [&](DialogOverlay *overlay) {
            // Proves the step ran while `showAlertAndWait` was still waiting: `closed` turns true
            // only after that call returns.
            QVERIFY(!closed);
            QTest::mouseClick(overlay->confirmButton(), Qt::LeftButton);
        });
        m_dialogs->showAlertAndWait(QStringLiteral("Attendez"));
        closed = true;
        QVERIFY(openOverlays(m_host.get()).isEmpty());
    }

    // Qt Test runs `confirmAnswers` once per row, with `init` and `cleanup` around each, so no row
    // inherits an open dialog. Enter gives false on the starting focus because that is the cancel
    // button; after Tab it gives true.
    void confirmAnswers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("enter on the starting focus") << "enter" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("click confirm") << "confirm" << true;
        QTest::newRow("click cancel") << "cancel" << false;
        QTest::newRow("tab then enter") << "tab-enter" << true;
    }
    void confirmAnswers() {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        whenOpen(m_host.get(), [&](DialogOverlay *overlay) {
            QVERIFY(overlay->cancelButton()->hasFocus());
            // The labels are passed as "Non" and "Supprimer" below, yet the buttons must show them
            // in capitals.
            QCOMPARE(overlay->cancelButton()->text(), QStringLiteral("NON"));
            QCOMPARE(overlay->confirmButton()->text(), QStringLiteral("SUPPRIMER"));
            // The confirm button is the rightmost.
            QVERIFY(overlay->confirmButton()->x() > overlay->cancelButton()->x());
            if (action == "enter")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (action == "escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (action == "confirm")
                QTest::mouseClick(overlay->confirmButton(), Qt::LeftButton);
            else if (action == "cancel")
                QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
            else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QVERIFY(overlay->confirmButton()->hasFocus());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            }
        });
        // The queued step answers the question from inside this call, so its return value is the
        // answer to that row's action.
        QCOMPARE(m_dialogs->askConfirm(QStringLiteral("Supprimer ?"), QStringLiteral("Supprimer"),
                                       QStringLiteral("Non")),
                 expected);
        QVERIFY(openOverlays(m_host.get()).isEmpty());
    }

    void promptAnswers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("typed text with spaces")
            << "  abc " << int(Qt::Key_Return) << std::optional<QString>("  abc ");
        // A null and an empty QString compare equal, so this row turns on the optional holding a
        // value at all; a cancel holds none.
        QTest::newRow("empty text is not a cancel")
            << "" << int(Qt::Key_Enter) << std::optional<QString>(QString());
        // Text already typed is dropped on Escape: "abc" must not come back.
        QTest::newRow("escape cancels") << "abc" << int(Qt::Key_Escape) << std::optional<QString>();
    }
    void promptAnswers() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(std::optional<QString>, expected);
        whenOpen(m_host.get(), [&](DialogOverlay *overlay) {
            QVERIFY(overlay->input()->hasFocus());
            QCOMPARE(overlay->input()->placeholderText(), QStringLiteral("PHRASE"));
            QCOMPARE(overlay->input()->echoMode(), QLineEdit::Normal);
            QTest::keyClicks(overlay->input(), typed);
            QTest::keyClick(overlay->input(), Qt::Key(key));
        });
        TextPromptOptions options;
        options.placeholder = QStringLiteral("PHRASE");
        options.confirmLabel = QStringLiteral("Vérifier");
        QCOMPARE(m_dialogs->askText(QStringLiteral("Saisissez la phrase"), options), expected);
    }

    void aDialogRaisedFromAFormShowsAboveIt() {
        // The form is a local child of the host, so it is destroyed at the end of the test, before
        // `cleanup` deletes the host.
        FormWindow form(m_host.get(), QStringLiteral("Nouvelle chambre"));
        auto *content = new QLineEdit;
        form.setContent(content);
        int closeRequests = 0;
        // With a close action set, Escape and the close button only run it; the form stays open
        // until `dismiss()`.
        form.setCloseAction([&] { ++closeRequests; });
        form.open();
        QVERIFY(form.isOpen());
        QTest::keyClick(content, Qt::Key_Escape);
        QCOMPARE(closeRequests, 1); // Escape runs the close action, as the close button does
        QVERIFY(form.isOpen());

        m_dialogs->showAlert(QStringLiteral("Numéro déjà utilisé"));
        DialogOverlay *overlay = openOverlays(m_host.get()).first();
        const QObjectList &siblings = m_host->children();
        // A later position among the host's children means drawn above, so the alert covers the
        // form.
        QVERIFY(siblings.indexOf(overlay) > siblings.indexOf(&form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("formClose")), Qt::LeftButton);
        // Two, not three: the Return that closed the alert did not run the form's close action.
        QCOMPARE(closeRequests, 2);
        form.setTitle(QStringLiteral("Modifier la chambre"));
        // The accessible name must follow a title changed while the form is open.
        QCOMPARE(QAccessible::queryAccessibleInterface(&form)->text(QAccessible::Name),
                 QStringLiteral("Modifier la chambre"));
        form.dismiss();
        QVERIFY(!form.isOpen());
    }

    // Screen readers meet the in-window layers as dialogs named by what they say.
    void layersAreDialogsForScreenReaders() {
        FormWindow form(m_host.get(), QStringLiteral("Nouvelle chambre"));
        form.setContent(new QLineEdit);
        form.open();
        QAccessibleInterface *formInterface = QAccessible::queryAccessibleInterface(&form);
        QCOMPARE(formInterface->role(), QAccessible::Dialog);
        QCOMPARE(formInterface->text(QAccessible::Name), QStringLiteral("Nouvelle chambre"));

        m_dialogs->showAlert(QStringLiteral("Numéro déjà utilisé"));
        QAccessibleInterface *alert =
            QAccessible::queryAccessibleInterface(openOverlays(m_host.get()).last());
        // A plain alert has its own role, whereas the question below, which expects an answer, is
        // a Dialog like the form.
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Numéro déjà utilisé"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        whenOpen(m_host.get(), [](DialogOverlay *question) {
            QAccessibleInterface *confirm = QAccessible::queryAccessibleInterface(question);
            QCOMPARE(confirm->role(), QAccessible::Dialog);
            QCOMPARE(confirm->text(QAccessible::Name), QStringLiteral("Supprimer la chambre ?"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // The answer is ignored here; Escape in the queued step is what lets this call return.
        m_dialogs->askConfirm(QStringLiteral("Supprimer la chambre ?"), QStringLiteral("Supprimer"),
                              QStringLiteral("Annuler"));
        form.dismiss();
    }
};

// The test class is declared in a .cpp file, so the generated meta-object code has to be included
// after it.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
