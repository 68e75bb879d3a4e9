// The print preview: a document's pages with their navigation, zoom and thumbnails, its two
// actions, and the window that holds it (modal, closed by Escape).

#include "documents/DocumentEngine.h"
#include "widgets/Button.h"
#include "widgets/FormWindow.h"
#include "widgets/PdfPreview.h"
#include "widgets/Style.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPdfDocument>
#include <QPdfView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace orvalia;
using namespace orvalia::widgets;

namespace {

// Builds a document of exactly the given number of lines: the title is the first, which is why the
// loop starts at 1. The tests rely on 46 such lines filling one A4 page, so 46 * 5 lines make five
// pages.
QByteArray documentOf(int lines, const QString &format = QStringLiteral("a4")) {
    QStringList text{QStringLiteral("ÉTAT FINANCIER DU RESTAURANT")};
    for (int i = 1; i < lines; ++i)
        text << QStringLiteral("Ligne %1 | RECETTE | Dîner").arg(i);
    return documents::buildDocumentPdf(text, format);
}

} // namespace

class TestPdfPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the application's set-up is in place when
    // the widgets are built.
    void initTestCase() { applyApplicationSetUp(*qApp); }

    void pagesNavigationAndZoom() {
        QByteArray pdf = documentOf(46 * 5);
        // The buffer reads from the byte array without copying it. Both are declared before the
        // preview, so they are destroyed after it.
        QBuffer device(&pdf);
        QVERIFY(device.open(QIODevice::ReadOnly));
        PdfPreview preview(&device);
        preview.resize(1000, 640);
        preview.show();
        // Checked without waiting, so the document must be loaded by the time the constructor
        // returns.
        QCOMPARE(preview.document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(preview.pageCount(), 5);
        QCOMPARE(preview.pageView()->pageMode(), QPdfView::PageMode::MultiPage);
        QVERIFY(preview.thumbnails()->isVisible());
        QCOMPARE(preview.thumbnails()->model()->rowCount(), 5);
        QVERIFY(
            !preview.thumbnails()->model()->index(4, 0).data(Qt::DecorationRole).value<QImage>().isNull());
        QCOMPARE(preview.pageLabel()->text(), "Page 1 / 5");
        QVERIFY(!preview.previousButton()->isEnabled());

        preview.nextButton()->click();
        preview.nextButton()->click();
        QCOMPARE(preview.pageLabel()->text(), "Page 3 / 5");
        // A number past the end goes to the last page instead of being ignored.
        preview.goToPage(99);
        QCOMPARE(preview.pageLabel()->text(), "Page 5 / 5");
        QVERIFY(!preview.nextButton()->isEnabled());
        preview.previousButton()->click();
        // Pages count from 0 here but from 1 in the label: one step back from "5 / 5" is index 3,
        // shown as page 4.
        QCOMPARE(preview.currentPage(), 3);

        // Fitted to the width at first; the zoom steps through the percentages.
        QCOMPARE(preview.zoomFactor(), 0.0);
        // Starts the steps from a known percentage: one step in gives 1.25, then two steps out
        // pass through 1.0 and end at 0.75.
        preview.zoomChoice()->setCurrentIndex(preview.zoomChoice()->findText("100 %"));
        QCOMPARE(preview.zoomFactor(), 1.0);
        preview.zoomInButton()->click();
        QCOMPARE(preview.zoomFactor(), 1.25);
        preview.zoomOutButton()->click();
        preview.zoomOutButton()->click();
        QCOMPARE(preview.zoomFactor(), 0.75);
        preview.zoomChoice()->setCurrentIndex(preview.zoomChoice()->findText("Page entière"));
        QCOMPARE(preview.pageView()->zoomMode(), QPdfView::ZoomMode::FitInView);

        // Every button without a word has a name a screen reader says.
        for (QToolButton *button : preview.findChildren<QToolButton *>())
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->text()));
        // Compared in capitals, so the test does not depend on the case in which the buttons show
        // their text.
        QCOMPARE(preview.saveButton()->text().toUpper(), "ENREGISTRER LE PDF…");
        QCOMPARE(preview.printButton()->text().toUpper(), "IMPRIMER…");
    }

    // A document of hundreds of pages shows a page at a time; Page Down and Page Up turn them.
    void longDocumentPageByPage() {
        QByteArray pdf = documentOf(46 * 120);
        QBuffer device(&pdf);
        QVERIFY(device.open(QIODevice::ReadOnly));
        PdfPreview preview(&device);
        preview.resize(1000, 640);
        preview.show();
        QCOMPARE(preview.pageCount(), 120);
        QCOMPARE(preview.pageView()->pageMode(), QPdfView::PageMode::SinglePage);
        // The keys go to the page view itself. Two down and one up lead from page 1 to 3 and back
        // to 2.
        QTest::keyClick(preview.pageView(), Qt::Key_PageDown);
        QTest::keyClick(preview.pageView(), Qt::Key_PageDown);
        QTest::keyClick(preview.pageView(), Qt::Key_PageUp);
        QCOMPARE(preview.pageLabel()->text(), "Page 2 / 120");
        // Emits the list's signal in place of a real click, so the hundredth thumbnail need not be
        // scrolled into view. Its row number, 99, is also the page index.
        preview.thumbnails()->clicked(preview.thumbnails()->model()->index(99, 0));
        QCOMPARE(preview.currentPage(), 99);
    }

    void shortDocumentWithoutThumbnails() {
        QByteArray pdf = documentOf(10, QStringLiteral("thermal80"));
        QBuffer device(&pdf);
        QVERIFY(device.open(QIODevice::ReadOnly));
        PdfPreview preview(&device);
        // Shown first, because the thumbnails would count as invisible in any preview that is not
        // on screen.
        preview.show();
        QCOMPARE(preview.pageCount(), 1);
        QVERIFY(!preview.thumbnails()->isVisible());
        QCOMPARE(preview.pageLabel()->text(), "Page 1 / 1");
    }

    void windowIsModalAndClosesWithEscape() {
        QWidget host;
        host.resize(1080, 700);
        host.show();
        QByteArray pdf = documentOf(60);
        QBuffer device(&pdf);
        QVERIFY(device.open(QIODevice::ReadOnly));
        int saves = 0;
        int prints = 0;
        bool sawWindow = false;
        // runPdfPreview() returns only when its window closes. The checks are therefore queued
        // before the call and run while the window is open.
        QTimer::singleShot(0, &host, [&] {
            PdfPreview *preview = openPdfPreview(&host);
            QVERIFY(preview);
            auto *window = host.findChild<FormWindow *>();
            sawWindow = window && window->isVisible() && window->accessibleName() == "Aperçu : etat.pdf";
            // The preview fills the window's height, within the form's margins.
            QVERIFY(preview->height() >= 700 - 200);
            preview->printButton()->click();
            preview->saveButton()->click();
            // Sent to the page view rather than to the window, so Escape has to work from where
            // the reader's focus is likely to be.
            QTest::keyClick(preview->pageView(), Qt::Key_Escape);
        });
        // Each action leaves a trace: saving adds one and reports success, printing adds the page
        // count of the document it is given.
        const PreviewActions actions{[&saves] { return ++saves > 0; },
                                     [&prints](QPdfDocument &document) { prints += document.pageCount(); }};
        QVERIFY(runPdfPreview(&host, QStringLiteral("Aperçu : etat.pdf"), device, actions));
        // Stays false if the lambda stopped early, since a failed check there does not end this
        // function.
        QVERIFY(sawWindow);
        QCOMPARE(saves, 1);
        // A single click on print: 60 lines at 46 a page make two pages, so the right document was
        // handed over.
        QCOMPARE(prints, 2);
        // Once the window is closed the host no longer has an open preview to find.
        QVERIFY(!openPdfPreview(&host));
    }
};

QTEST_MAIN(TestPdfPreview)
#include "tst_pdfpreview.moc"
