// The documents the program saves, through its own save path (the application's save request,
// the host's command, every library linked as in the executable), are byte for byte those of the
// document engine alone. Two libraries defining one name once made the saved colours garbage.

#include "documents/DocumentEngine.h"
#include "host/CommandDispatcher.h"
#include "host/SavePdfCommand.h"
#include "support/FakeServices.h"
#include "widgets/LogoLine.h"
#include "widgets/PdfSave.h"
#include "widgets/Style.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalia;
using namespace orvalia::host;

namespace {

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
    picture.fill(widgets::palette::crimson);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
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
            lines << logo;
        }

        QTemporaryDir folder;
        test::FakeFiles files;
        files.savePath = folder.filePath(QStringLiteral("document.pdf"));
        test::FakeDialogs dialogs;
        CommandDispatcher commands;
        SavePdfCommand(files).registerWith(commands);
        QVERIFY(widgets::savePdf(&commands, dialogs, QStringLiteral("document"), lines, pageFormat));

        QFile saved(files.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        const QByteArray expected = documents::buildDocumentPdf(lines, pageFormat);
        QVERIFY(bytes.startsWith("%PDF-"));
        QCOMPARE(bytes.size(), expected.size());
        QVERIFY(bytes == expected);
    }
};

QTEST_MAIN(TestSavedPdfs)
#include "tst_savedpdfs.moc"
