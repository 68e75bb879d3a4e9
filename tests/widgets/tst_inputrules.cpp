// The keyboard and mouse rules of the kit: a form window or a dialog holds the keyboard and the
// mouse while it is open, Enter presses the focused button and never ticks a box, Escape closes a
// form (asking first when something was typed), and user texts on buttons are shown as typed.

#include "widgets/Button.h"
#include "widgets/FormWindow.h"
#include "widgets/InputRules.h"
#include "widgets/OverlayDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvalia::widgets;

namespace {

// A window with what a view shows behind a form: a button, a field and a tab-like tool button.
struct Window {
    // Owns the three widgets below once the layout has given them their parent, so they are
    // deleted with it.
    QWidget host;
    QPushButton *behindButton = new QPushButton(QStringLiteral("Derrière"));
    QLineEdit *behindField = new QLineEdit;
    QToolButton *behindTab = new QToolButton;
    // Counted by the lambda in the constructor, which keeps a pointer to this Window; the object
    // must therefore stay where it was built.
    int behindClicks = 0;

    Window() {
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(behindButton);
        layout->addWidget(behindField);
        layout->addWidget(behindTab);
        // Checkable, so that a key that gets through leaves a lasting mark the test can read
        // afterwards.
        behindTab->setCheckable(true);
        QObject::connect(behindButton, &QPushButton::clicked, &host, [this] { ++behindClicks; });
        host.resize(900, 700);
        host.show();
    }
};

// A form as the views build them: a field, a tick box and the confirm button.
struct Form {
    // Has no parent at first, and Form deletes nothing itself: a test must hand it to a FormWindow
    // or to the layout of a window.
    QWidget *content = new QWidget;
    QLineEdit *name = new QLineEdit;
    QCheckBox *wifi = new QCheckBox(QStringLiteral("Wi-Fi"));
    Button *confirm = new Button(QStringLiteral("Enregistrer"));
    int confirms = 0;

    Form() {
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(name);
        layout->addWidget(wifi);
        layout->addWidget(confirm);
        // Starts ticked, so an Enter that wrongly toggles the box shows up as an unticked one.
        wifi->setChecked(true);
        QObject::connect(confirm, &QPushButton::clicked, content, [this] { ++confirms; });
    }
};

// Also false when no widget has the focus, so a lost focus fails the test just as one that went
// behind the layer does.
bool isInside(const QWidget *layer) {
    const QWidget *focused = QApplication::focusWidget();
    return focused && layer->isAncestorOf(focused);
}

} // namespace

class TestInputRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formHoldsTheKeyboardAndTheMouse();
    void dialogOverAFormHoldsItToo();
    void enterOnFocusedWidgets_data();
    void enterOnFocusedWidgets();
    void escapeClosesAForm_data();
    void escapeClosesAForm();
    void userTextOnButtonsIsShownAsTyped();
};

void TestInputRules::formHoldsTheKeyboardAndTheMouse() {
    Window window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.host));
    // Gives the focus a known place before the form opens; dismiss() is expected to bring it back
    // here.
    window.behindField->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window.behindField);

    FormWindow form(&window.host, QStringLiteral("Nouvelle réservation"));
    Form content;
    form.setContent(content.content);
    form.open();
    // Asked about a widget behind, topLayer() answers with the layer that covers it, and with null
    // once nothing does.
    QCOMPARE(InputRules::topLayer(window.behindButton), &form);
    // Compared without waiting: open() itself must have put the focus in the first field by the
    // time it returns.
    QCOMPARE(QApplication::focusWidget(), content.name);

    // Tab and Shift+Tab go round the form: its close button, the field, the box, the button.
    QSet<QWidget *> reached;
    // Twelve steps are more than the four stops named above, so the focus has to wrap past the
    // last one and start again.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(isInside(&form), qPrintable(QApplication::focusWidget()->metaObject()->className()));
        reached.insert(QApplication::focusWidget());
    }
    QVERIFY(reached.contains(content.confirm));
    QVERIFY(reached.contains(form.findChild<QPushButton *>(QStringLiteral("formClose"))));
    for (int i = 0; i < 12; ++i) {
        // Qt reports Shift+Tab as its own key, Backtab, with Shift still held.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(isInside(&form));
    }

    // Nothing behind answers the mouse, the keyboard or a shortcut.
    QTest::mouseClick(window.behindButton, Qt::LeftButton);
    // The keys are sent straight to the covered widgets, so it is not enough that the focus is
    // elsewhere: the events themselves have to be stopped.
    QTest::keyClick(window.behindButton, Qt::Key_Space);
    QTest::keyClick(window.behindTab, Qt::Key_Space);
    QCOMPARE(window.behindClicks, 0);
    QVERIFY(!window.behindTab->isChecked());

    // A widget behind that takes the keyboard by itself gives it back.
    window.behindField->setFocus();
    // Polled, since the focus may rest outside the form for a moment before it is brought back.
    QTRY_VERIFY(isInside(&form));

    // Closed, the form gives the keyboard back where it was, and the window answers again.
    form.dismiss();
    QCOMPARE(QApplication::focusWidget(), window.behindField);
    QVERIFY(!InputRules::topLayer(window.behindButton));
    // The same click as before now counts. A total of exactly 1 also shows that the earlier click
    // was dropped, not kept for later.
    QTest::mouseClick(window.behindButton, Qt::LeftButton);
    QCOMPARE(window.behindClicks, 1);
}

// askConfirm() does not return until the dialog is answered, so the checks are queued beforehand
// and run from the event loop that the dialog keeps going. Two layers are then open at once, and
// the newer one must win until it closes.
void TestInputRules::dialogOverAFormHoldsItToo() {
    Window window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.host));
    FormWindow form(&window.host, QStringLiteral("Nouvelle commande"));
    Form content;
    form.setContent(content.content);
    form.open();
    OverlayDialogs dialogs(&window.host);
    // A failed QVERIFY inside the lambda only leaves the lambda. This flag, set on its last line,
    // tells the test that all the checks there were reached.
    bool answered = false;
    QTimer::singleShot(0, &window.host, [&] {
        auto *overlay = window.host.findChild<DialogOverlay *>();
        QVERIFY(overlay);
        // Asked about a field of the form, the answer is now the dialog and no longer the form.
        QCOMPARE(InputRules::topLayer(content.name), overlay);
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(isInside(overlay));
        }
        // The form under the dialog does not answer either.
        QTest::keyClick(content.confirm, Qt::Key_Space);
        QCOMPARE(content.confirms, 0);
        // Escape answers no and ends the wait, which is why askConfirm() is expected to return
        // false below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        answered = true;
    });
    QVERIFY(!dialogs.askConfirm(QStringLiteral("Supprimer ?")));
    QVERIFY(answered);
    // With the dialog gone the form is the top layer again and has the focus back, without being
    // opened a second time.
    QCOMPARE(InputRules::topLayer(content.name), &form);
    QVERIFY(isInside(&form));
    form.dismiss();
}

// The first column picks the target widget by a short key, the second says whether it sits in an
// open form or directly in the window. The box has a row for both places, as Enter must leave it
// alone in either.
void TestInputRules::enterOnFocusedWidgets_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("inForm");
    QTest::newRow("kit button in a form") << "button" << true;
    QTest::newRow("tick box in a form") << "box" << true;
    QTest::newRow("kit button in a view") << "button" << false;
    QTest::newRow("plain button in a view") << "plain" << false;
    QTest::newRow("tool button in a view") << "tool" << false;
    QTest::newRow("tick box in a view") << "box" << false;
}

void TestInputRules::enterOnFocusedWidgets() {
    QFETCH(QString, widget);
    QFETCH(bool, inForm);
    // Runs again for each row in the same application, so a repeated call must not make one Enter
    // count twice.
    InputRules::install();
    Window window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.host));
    Form content;
    // This button and the tool button are children of the content, so they follow it into the form
    // or the window although no layout holds them.
    auto *plain = new QPushButton(QStringLiteral("Simple"), content.content);
    auto *tool = new QToolButton(content.content);
    tool->setFocusPolicy(Qt::StrongFocus);
    int plainClicks = 0;
    int toolClicks = 0;
    connect(plain, &QPushButton::clicked, this, [&] { ++plainClicks; });
    connect(tool, &QToolButton::clicked, this, [&] { ++toolClicks; });
    FormWindow form(&window.host, QStringLiteral("Chambre"));
    if (inForm) {
        form.setContent(content.content);
        form.open();
    } else {
        window.host.layout()->addWidget(content.content);
        // The window is already on screen, so the content is shown at once; a hidden widget could
        // not take the focus below.
        content.content->show();
    }
    // The casts give the branches one common type, which the conditional operator needs. Any key
    // other than the three tested here falls to the tool button.
    QWidget *target = widget == "button"  ? static_cast<QWidget *>(content.confirm)
                      : widget == "box"   ? static_cast<QWidget *>(content.wifi)
                      : widget == "plain" ? static_cast<QWidget *>(plain)
                                          : static_cast<QWidget *>(tool);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Return);
    // The main Return key and the keypad's Enter have different key codes. Each must press the
    // button once, hence the 2 expected below.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);

    // In the rows for the box all three counters stay at 0: Enter is not passed on to the confirm
    // button either.
    QCOMPARE(content.confirms, widget == "button" ? 2 : 0);
    QCOMPARE(plainClicks, widget == "plain" ? 2 : 0);
    QCOMPARE(toolClicks, widget == "tool" ? 2 : 0);
    QVERIFY(content.wifi->isChecked()); // never unticked by Enter
    QTest::keyClick(content.wifi, Qt::Key_Space);
    QVERIFY(!content.wifi->isChecked()); // Space still unticks it
    // In the view rows the form was never opened, so dismiss() has to accept that as well.
    form.dismiss();
}

// The "answer" column is what the user would reply, and it matters only in rows where "asked" is
// true. The "\b" text is a mark read by the test, which types a letter and erases it.
void TestInputRules::escapeClosesAForm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("nothing typed") << QString() << false << false << true;
    QTest::newRow("typed, user goes on typing") << "Rakoto" << false << true << false;
    QTest::newRow("typed, user closes") << "Rakoto" << true << true << true;
    QTest::newRow("typed then erased") << "\b" << false << false << true;
}

void TestInputRules::escapeClosesAForm() {
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    Window window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.host));
    FormWindow form(&window.host, QStringLiteral("Nouveau client"));
    Form content;
    form.setContent(content.content);
    QStringList questions;
    // Stands in for the real dialog: it notes the question and replies at once, so no event loop
    // has to be kept running. The third text is ignored.
    form.setCloseQuestion([&](const QString &message, const QString &confirm, const QString &) {
        questions << message + " [" + confirm + "]";
        return answer;
    });
    form.open();
    // After R and Backspace the field is as it was at opening. The form must compare contents, not
    // remember that a key was pressed, so it closes without asking.
    if (typed == "\b") {
        QTest::keyClicks(content.name, "R");
        QTest::keyClick(content.name, Qt::Key_Backspace);
    } else if (!typed.isEmpty()) {
        QTest::keyClicks(content.name, typed);
    }
    QTest::keyClick(content.name, Qt::Key_Escape);
    // Comparing the whole list also catches a question asked twice.
    QCOMPARE(questions,
             asked ? QStringList{unsavedFormQuestion() + " [Fermer sans enregistrer]"} : QStringList());
    QCOMPARE(form.isOpen(), !closed);
    QCOMPARE(content.confirms, 0);
    // Closes the form in the row where the user goes on typing; in the others it is already closed
    // and this must do no harm.
    form.dismiss();
}

void TestInputRules::userTextOnButtonsIsShownAsTyped() {
    Button button(QStringLiteral("Poulet au coco & riz"));
    // Qt takes a single "&" in a button's text as the mark of a shortcut, so it is doubled to be
    // drawn once. The accessible name keeps the typed text, with neither capitals nor doubling.
    QCOMPARE(button.text(), QStringLiteral("POULET AU COCO && RIZ"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Poulet au coco & riz"));
    // Drawn as a single "&", with no shortcut under "r".
    button.setLabel(QStringLiteral("Thé & Café"));
    QCOMPARE(button.text(), QStringLiteral("THÉ && CAFÉ"));
    QVERIFY(QKeySequence::mnemonic(button.text()).isEmpty());

    QWidget host;
    FormWindow form(&host, QStringLiteral("<b>Table</b> & co"));
    auto *title = form.findChild<QLabel *>(QStringLiteral("formTitle"));
    // With its default format a QLabel would detect the tags and draw "Table" in bold instead of
    // showing what was typed.
    QCOMPARE(title->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestInputRules)
#include "tst_inputrules.moc"
