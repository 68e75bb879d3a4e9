// The real file choosers keep Qt's own look: the application's style sheet styles its windows
// and what they hold, never Qt's dialogs.

#include "host/QtFileDialogs.h"
#include "support/AppFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace orvalia;

namespace {

// Qt puts a widget that a style sheet reaches under its internal class QStyleSheetStyle. That
// class has no public header, so the style is recognised by the name in its meta-object.
bool styledBySheet(const QWidget *widget) {
    return QByteArray(widget->style()->metaObject()->className()) == "QStyleSheetStyle";
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::setUpLikeTheApplication(); }

    void theApplicationWindowsAreStyled() {
        QMainWindow window;
        auto *field = new QLineEdit;
        window.setCentralWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(styledBySheet(field));
        // Popups take the look of the widget they belong to.
        QMenu menu(field);
        // A widget is normally polished when it is first shown; this does it without putting the
        // menu on screen.
        menu.ensurePolished();
        QVERIFY(styledBySheet(&menu));
        // A sheet set on the application itself would reach Qt's dialogs too, so the styling
        // checked above has to come from somewhere narrower.
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void fileChoosersKeepQtsLook_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("open") << false;
    }

    void fileChoosersKeepQtsLook() {
        QFETCH(bool, save);
        QMainWindow window;
        window.setCentralWidget(new QLineEdit);
        window.resize(1080, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        host::QtFileDialogs files(&window);

        bool seen = false;
        // The chooser call further down blocks in its own event loop. The checks are therefore
        // queued first and run inside that loop, while the dialog is the active modal widget.
        QTimer::singleShot(0, &window, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            // A child widget takes on its parent's style sheet, so a dialog placed under a styled
            // window would be styled with it.
            QVERIFY(!dialog->parentWidget());
            QVERIFY(!styledBySheet(dialog));
            const QList<QWidget *> parts = dialog->findChildren<QWidget *>();
            QVERIFY(!parts.isEmpty());
            for (const QWidget *part : parts)
                QVERIFY2(!styledBySheet(part), qPrintable(part->objectName()));
            // The side panel of places, in particular.
            auto *sidebar = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"));
            QVERIFY(sidebar);
            QCOMPARE(sidebar->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
            // Ends the modal loop, so that the blocked call returns; a cancelled choice must come
            // back empty.
            dialog->reject();
        });
        if (save)
            QVERIFY(
                files
                    .saveFileName(QStringLiteral("facture.pdf"), QStringLiteral("PDF"), QStringLiteral("pdf"))
                    .isEmpty());
        else
            QVERIFY(files.openFileNames(QStringLiteral("Sauvegardes (*.json)"), false).isEmpty());
        // Without this, a chooser that came back empty without opening Qt's dialog would pass.
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
