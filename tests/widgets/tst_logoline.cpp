// makeLogoLine: the settings' logo turned into the document line that the engine reads back.

#include "documents/DocumentLines.h"
#include "widgets/LogoLine.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace orvalia::documents;
using namespace orvalia::widgets;

namespace {

// Encodes the picture in memory and wraps it as a data URL. The format drives the encoder while
// the MIME type is only written in the header, so the caller must keep the two in step.
QString dataUrl(const QImage &image, const char *format, const char *mime) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(mime)) + QString::fromLatin1(bytes.toBase64());
}

// The format has an alpha channel, without which the transparent picture could not be made.
QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestLogoLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void size_data();
    void size();
    void transparentBecomesWhite();
    void noLogo_data();
    void noLogo();
};

void TestLogoLine::size_data() {
    QTest::addColumn<QString>("logo");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("small picture kept") << dataUrl(filled(120, 80, Qt::red), "PNG", "image/png") << 120 << 80;
    // The longer side comes down to 480, half of 960. Half of 641 is 320.5, which is rounded up to
    // 321.
    QTest::newRow("wide picture reduced")
        << dataUrl(filled(960, 641, Qt::blue), "PNG", "image/png") << 480 << 321;
    // 1000 becomes 480, a factor of 0.48, so the width goes from 300 to 144.
    QTest::newRow("tall picture reduced")
        << dataUrl(filled(300, 1000, Qt::green), "JPEG", "image/jpeg") << 144 << 480;
    // At this scale the height would be 0.24 and round to 0, which is no picture at all; it is
    // held at 1.
    QTest::newRow("thin side never zero")
        << dataUrl(filled(2000, 1, Qt::black), "PNG", "image/png") << 480 << 1;
    // The limit itself counts as fitting, so the size does not change.
    QTest::newRow("exactly 480") << dataUrl(filled(480, 480, Qt::gray), "PNG", "image/png") << 480 << 480;
}

void TestLogoLine::size() {
    QFETCH(QString, logo);
    QFETCH(int, width);
    QFETCH(int, height);

    const auto line = makeLogoLine(logo);
    QVERIFY(line.has_value());
    // The size in the prefix is that of the reduced picture, not of the one supplied.
    QVERIFY(line->startsWith(QStringLiteral("__HOTEL_LOGO_JPEG__:%1x%2:").arg(width).arg(height)));

    // The engine accepts the line, and the JPEG holds a picture of the declared size.
    const auto parsed = parseLogoLine({u"FACTURE CLIENT"_qs, *line});
    QVERIFY(parsed.has_value());
    QCOMPARE(int(parsed->width), width);
    QCOMPARE(int(parsed->height), height);
    const QImage decoded = QImage::fromData(parsed->jpeg, "JPEG");
    // Decoding the JPEG guards against a prefix and a picture that disagree.
    QCOMPARE(decoded.size(), QSize(width, height));
}

void TestLogoLine::transparentBecomesWhite() {
    // JPEG has no transparency, so clear pixels need a background colour before they are encoded.
    const auto line = makeLogoLine(dataUrl(filled(40, 30, Qt::transparent), "PNG", "image/png"));
    QVERIFY(line.has_value());
    const QImage decoded = QImage::fromData(parseLogoLine({*line})->jpeg, "JPEG");
    // The middle of a 40 by 30 picture. The margin down to 245 allows for the small losses of JPEG
    // compression.
    const QColor centre = decoded.pixelColor(20, 15);
    QVERIFY2(centre.red() > 245 && centre.green() > 245 && centre.blue() > 245, qPrintable(centre.name()));
}

// Each row breaks the logo at a different stage, from the shape of the URL to the decoding of the
// picture. All must end in an empty result.
void TestLogoLine::noLogo_data() {
    QTest::addColumn<QString>("logo");

    QTest::newRow("empty") << QString();
    QTest::newRow("not a data URL") << u"https://exemple.mg/logo.png"_qs;
    QTest::newRow("not an image") << u"data:text/plain;base64,SGVsbG8="_qs;
    QTest::newRow("undecodable picture") << u"data:image/png;base64,SGVsbG8gd29ybGQ="_qs;
    QTest::newRow("broken Base64") << u"data:image/png;base64,@@@"_qs;
    QTest::newRow("no comma") << u"data:image/png;base64"_qs;
}

void TestLogoLine::noLogo() {
    QFETCH(QString, logo);
    QVERIFY(!makeLogoLine(logo).has_value());
}

QTEST_MAIN(TestLogoLine)
#include "tst_logoline.moc"
