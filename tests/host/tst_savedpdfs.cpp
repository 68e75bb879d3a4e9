// The documents the program saves, through its own save path (the application's save request,
// the host's command, every library linked as in the executable), are byte for byte those of the
// document engine alone. Two libraries defining one name once made the saved colours garbage.

#include "documents/DocumentEngine.h"
#include "host/CommandDispatcher.h"
#include "host/SavePdfCommand.h"
#include "support/FakeServices.h"
#include "widgets/Button.h"
#include "widgets/LogoLine.h"
#include "widgets/PdfPreview.h"
#include "widgets/PdfSave.h"
#include "widgets/Style.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvalia;
using namespace orvalia::host;

namespace {

// A file that cannot be opened gives an empty list. Splitting "a\nb\n" gives "a", "b" and an empty
// string; that last one comes from the final line break and is removed, while a real blank line
// before it stays.
QStringList fixtureLines(const QString &name) {
    QFile file(QStringLiteral(ORVALIA_DOCUMENT_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The logo line the composition functions add when the settings hold a logo.
QString logoLine() {
    QImage picture(40, 24, QImage::Format_RGB32);
    // A filled picture puts colour data in the document, so damage to the colours would show in
    // the comparison.
    picture.fill(widgets::palette::crimson);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The picture travels as a data URL, as text in a line. A refused picture gives an empty
    // string, which the caller checks before using it.
    return widgets::makeLogoLine(QStringLiteral("data:image/png;base64,") +
                                 QString::fromLatin1(png.toBase64()))
        .value_or(QString());
}

} // namespace

class TestSavedPdfs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameBytesAsTheEngine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("pageFormat");
        QTest::addColumn<bool>("withLogo");
        // The same order lines are laid out on A4 and on both receipt widths, and the logo is
        // tried with wide and narrow pages.
        QTest::newRow("restaurant invoice") << "invoice-order.txt"
                                            << "a4" << false;
        QTest::newRow("client invoice with its logo") << "invoice-bill.txt"
                                                      << "a4" << true;
        QTest::newRow("receipt 80 mm") << "invoice-order.txt"
                                       << "thermal80" << false;
        QTest::newRow("receipt 58 mm with its logo") << "invoice-order.txt"
                                                     << "thermal58" << true;
        QTest::newRow("pay slip") << "payslip.txt"
                                  << "a4" << false;
        QTest::newRow("blank client form") << "client-form.txt"
                                           << "a4" << false;
        QTest::newRow("blank client form with its logo") << "client-form.txt"
                                                         << "a4" << true;
    }

    void sameBytesAsTheEngine() {
        QFETCH(QString, fixture);
        QFETCH(QString, pageFormat);
        QFETCH(bool, withLogo);
        QStringList lines = fixtureLines(fixture);
        QVERIFY(!lines.isEmpty());
        if (withLogo) {
            const QString logo = logoLine();
            QVERIFY(!logo.isEmpty());
            // Added to the list before it is used, so the save path and the engine alone receive
            // the same logo.
            lines << logo;
        }

        QTemporaryDir folder;
        test::FakeFiles files;
        // The answer the fake chooser gives. It already ends in .pdf; the preview test below gives
        // a path without the extension.
        files.savePath = folder.filePath(QStringLiteral("document.pdf"));
        test::FakeDialogs dialogs;
        CommandDispatcher commands;
        // The command object is a temporary, gone at the end of this statement, so what it
        // registers must not refer back to it. The file chooser it was given lives until the end
        // of the test.
        SavePdfCommand(files).registerWith(commands);
        QVERIFY(widgets::savePdf(&commands, dialogs, QStringLiteral("document"), lines, pageFormat));

        QFile saved(files.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // The engine runs a second time here, so the comparison also needs it to give the same
        // bytes for the same lines and format, with nothing such as the current time in them.
        const QByteArray expected = documents::buildDocumentPdf(lines, pageFormat);
        QVERIFY(bytes.startsWith("%PDF-"));
        // Sizes are compared first because QCOMPARE prints both numbers; the plain comparison
        // after it says only that the bytes differ.
        QCOMPARE(bytes.size(), expected.size());
        QVERIFY(bytes == expected);
    }

    // Every document opens first in the preview; "Enregistrer le PDF…" there writes, through the
    // chooser, the very bytes the engine makes of the lines.
    void previewSavesTheSameBytes_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("pageFormat");
        QTest::addColumn<int>("pages");
        QStringList statement = fixtureLines("statement.txt");
        // Adds 800 lines, two for each turn, to push the statement over many pages. The day stays
        // between 01 and 28: for i = 29 it is 29 % 28 + 1 = 2, written "02", with table 5 and
        // 29000 Ar.
        for (int i = 0; i < 400; ++i)
            statement << QStringLiteral("%1/12/2026 | RECETTE | Encaissement restauration — Table %2")
                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 12)
                      << QStringLiteral("Montant : %1 Ar").arg(1000 * i);
        QTest::newRow("restaurant invoice") << fixtureLines("invoice-order.txt") << "a4" << 1;
        QTest::newRow("receipt 58 mm") << fixtureLines("invoice-order.txt") << "thermal58" << 1;
        // The page count is fixed, so a change to the fixture, the lines added above or the A5
        // layout will move it.
        QTest::newRow("long statement, A5") << statement << "a5" << 18;
    }

    void previewSavesTheSameBytes() {
        QFETCH(QStringList, lines);
        QFETCH(QString, pageFormat);
        QFETCH(int, pages);
        widgets::applyApplicationSetUp(*qApp);
        QWidget window;
        window.resize(1080, 700);
        window.show();
        QTemporaryDir folder;
        test::FakeFiles files;
        files.savePath = folder.filePath(QStringLiteral("document"));
        test::FakeDialogs dialogs;
        const SavePdfCommand command(files);

        int shownPages = 0;
        // previewThenSave() blocks while the preview is open, so the user's part is queued
        // beforehand and runs inside its event loop.
        QTimer::singleShot(0, &window, [&] {
            widgets::PdfPreview *preview = widgets::openPdfPreview(&window);
            QVERIFY(preview);
            // Copied out while the preview exists; it is compared once the preview has closed.
            shownPages = preview->pageCount();
            preview->saveButton()->click();
            // Comes after the save click and closes the preview, which lets the blocked call
            // return.
            QTest::keyClick(preview->pageView(), Qt::Key_Escape);
        });
        QVERIFY(previewThenSave(&window, dialogs, command, QStringLiteral("document"),
                                documents::linesOf(lines), pageFormat));
        QCOMPARE(shownPages, pages);
        // The extension is added in two places: to the name suggested to the chooser, and to the
        // path it returns. The alert must give the final path, where the file is then read.
        QCOMPARE(files.lastSuggestedName, "document.pdf");
        QCOMPARE(dialogs.waitedAlerts,
                 QStringList{"Fichier PDF enregistré avec succès :\n" + files.savePath + ".pdf"});

        QFile saved(files.savePath + ".pdf");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(bytes == documents::buildDocumentPdf(lines, pageFormat));
    }

    // The setting applies to the receipt formats, whatever the case of their name. A4 keeps its
    // preview even with the setting on, and settings without the key keep it for receipts too.
    void receiptsMayGoWithoutThePreview() {
        const QJsonObject till{{"skipReceiptPreview", true}};
        QVERIFY(skipsPreview(till, "thermal58"));
        QVERIFY(skipsPreview(till, "THERMAL80"));
        QVERIFY(!skipsPreview(till, "a4"));
        QVERIFY(!skipsPreview(QJsonObject(), "thermal80"));
    }
};

QTEST_MAIN(TestSavedPdfs)
#include "tst_savedpdfs.moc"
