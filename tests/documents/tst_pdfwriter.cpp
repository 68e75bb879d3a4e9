// The PDF writer: number format, drawing operations, WinAnsi text and the assembly of objects,
// cross-reference table and trailer.

#include "documents/PdfChecks.h"
#include "documents/PdfWriter.h"
#include "documents/WinAnsi.h"

#include <QLocale>
#include <QTest>

#include <clocale>

using namespace orvalia;
using namespace orvalia::documents;
using orvalia::test::parsePdf;

namespace {

// Every page carries the same single text operation, so a test can rebuild the expected content
// stream with pagesWithText(1)[0].bytes() whatever the number of pages.
QList<PageContent> pagesWithText(int count) {
    QList<PageContent> pages;
    for (int i = 0; i < count; ++i) {
        PageContent page;
        page.drawText(Font::Regular, 9.0f, 50.0f, 748.0f, Colour{0, 0, 0}, u"Page");
        pages.append(page);
    }
    return pages;
}

// The bytes are a mere payload: twoPagesWithLogo expects them unchanged in the image stream, with
// /Length 4, and the width and height taken from the two numbers given here.
const LogoImage tinyLogo{QByteArray("\xFF\xD8\xFF\xD9", 4), 48, 32};

} // namespace

class TestPdfWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decimal_data();
    void decimal();
    void decimalIgnoresLocale();
    void operations_data();
    void operations();
    void winAnsi_data();
    void winAnsi();
    void onePageWithoutLogo();
    void twoPagesWithLogo();
    void a5Scaling();
};

void TestPdfWriter::decimal_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("integer") << 50.0f << QByteArray("50.00");
    QTest::newRow("tenths") << 0.8f << QByteArray("0.80");
    // A width in millimetres becomes points at 72 to the inch: 58 × 72 = 4176, and 4176 / 25.4 =
    // 164.409, written 164.41.
    QTest::newRow("58 mm roll") << 4176.0f / 25.4f << QByteArray("164.41");
    QTest::newRow("80 mm roll") << 5760.0f / 25.4f << QByteArray("226.77");
    // The right edge less an estimated text width: 10 × 7.2 × 0.51 = 36.72, and 545 - 36.72 =
    // 508.28.
    QTest::newRow("right-aligned page number") << 545.0f - 10.0f * 7.2f * 0.51f << QByteArray("508.28");
    QTest::newRow("A5 width") << 595.0f * 0.704f << QByteArray("418.88");
    QTest::newRow("negative") << -12.5f << QByteArray("-12.50");
    // Below 2^24 (16777216) a float holds every whole number exactly, so all eight digits can be
    // expected.
    QTest::newRow("no thousands separator") << 12345678.0f << QByteArray("12345678.00");
    // The float nearest to 0.005 lies just under it, about 0.00499999989, so two decimals give
    // 0.00 where the decimal value would round up to 0.01.
    QTest::newRow("rounded from the float, not the decimal") << 0.005f << QByteArray("0.00");
    QTest::newRow("zero") << 0.0f << QByteArray("0.00");
}

void TestPdfWriter::decimal() {
    QFETCH(float, value);
    QFETCH(QByteArray, text);
    QByteArray out;
    appendDecimal(out, value);
    QCOMPARE(out, text);
}

void TestPdfWriter::decimalIgnoresLocale() {
    // The application runs with a French locale, whose decimal separator is a comma.
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    // A null result means the locale is not installed and the C locale is unchanged. The test
    // still runs, with only Qt's default locale in French, and says so at the end.
    const bool french = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QByteArray out;
    appendDecimal(out, 1.5f);
    PageContent page;
    page.fillRect(0.5f, 1.25f, 2.0f, 3.0f, Colour{0.18f, 0.06f, 0.42f});
    // Both locales are put back before the comparisons, because a QCOMPARE that fails returns at
    // once and would leave French set for the tests that follow.
    std::setlocale(LC_ALL, previous.constData());
    QLocale::setDefault(QLocale::c());
    QCOMPARE(out, QByteArray("1.50"));
    QCOMPARE(page.bytes(), QByteArray("q 0.18 0.06 0.42 rg 0.50 1.25 2.00 3.00 re f Q\n"));
    if (!french)
        qInfo("fr_FR.UTF-8 not installed: only the Qt default locale was French");
}

void TestPdfWriter::operations_data() {
    QTest::addColumn<int>("operation");
    // The number in the first column selects the case in operations(), so rows and cases must be
    // changed together.
    QTest::addColumn<QByteArray>("line");

    // The q and Q around the shape save and restore the graphics state, so its colour does not
    // reach the next operation. Fills set the colour with rg, strokes with RG.
    QTest::newRow("fillRect") << 0 << QByteArray("q 0.95 0.93 0.99 rg 50.00 564.00 495.00 24.00 re f Q\n");
    QTest::newRow("strokeRect") << 1
                                << QByteArray(
                                       "q 0.86 0.86 0.91 RG 0.70 w 50.00 564.00 495.00 24.00 re S Q\n");
    QTest::newRow("drawLine") << 2
                              << QByteArray(
                                     "q 0.92 0.90 0.98 RG 1.40 w 50.00 730.00 m 545.00 730.00 l S Q\n");
    // Text goes out as a hexadecimal string in WinAnsi bytes: É is C9, t is 74, é is E9. The Tm
    // matrix places it at an absolute position, here 57, 548.
    QTest::newRow("drawText") << 3
                              << QByteArray("BT /F2 8.20 Tf 0.22 0.25 0.31 rg 1 0 0 1 57.00 548.00 Tm "
                                            "<C974E9> Tj ET\n");
    // An empty text still writes the whole operation, with an empty string between the angle
    // brackets.
    QTest::newRow("drawText oblique, empty")
        << 4 << QByteArray("BT /F3 7.80 Tf 0.43 0.47 0.54 rg 1 0 0 1 50.00 62.00 Tm <> Tj ET\n");
    // An image fills a unit square, so the matrix both sizes and places it: 42 wide, 21 high,
    // lower left corner at 50, 780.5. drawLogo takes the size first, then the position.
    QTest::newRow("drawLogo") << 5 << QByteArray("q 42.00 0 0 21.00 50.00 780.50 cm /HotelLogo Do Q\n");
}

void TestPdfWriter::operations() {
    QFETCH(int, operation);
    QFETCH(QByteArray, line);

    PageContent page;
    switch (operation) {
    case 0:
        page.fillRect(50, 564, 495, 24, Colour{0.95f, 0.93f, 0.99f});
        break;
    case 1:
        page.strokeRect(50, 564, 495, 24, Colour{0.86f, 0.86f, 0.91f}, 0.7f);
        break;
    case 2:
        page.drawLine(50, 730, 545, 730, Colour{0.92f, 0.90f, 0.98f}, 1.4f);
        break;
    case 3:
        page.drawText(Font::Bold, 8.2f, 57, 548, Colour{0.22f, 0.25f, 0.31f}, u"Été");
        break;
    case 4:
        page.drawText(Font::Oblique, 7.8f, 50, 62, Colour{0.43f, 0.47f, 0.54f}, u"");
        break;
    case 5:
        page.drawLogo(42, 21, 50, 780.5f);
        break;
    }
    QCOMPARE(page.bytes(), line);
}

void TestPdfWriter::winAnsi_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("ASCII") << u"Page 1"_qs << QByteArray("506167652031");
    QTest::newRow("Latin-1") << u"é°Ô\u00A0"_qs << QByteArray("E9B0D4A0");
    // U+0080 keeps byte 80, which is also the byte of the euro sign in the next row, so two
    // characters can share one byte.
    QTest::newRow("C1 controls keep their byte") << u"\u0080\u0081\u009F"_qs << QByteArray("80819F");
    QTest::newRow("Windows-1252 extras") << u"Œ—€"_qs << QByteArray("8C9780");
    QTest::newRow("quotes and bullet") << u"‘’“”•–…"_qs << QByteArray("91929394959685");
    QTest::newRow("other Windows-1252 letters and signs")
        << u"ŠŽšžŸƒˆ˜™‰‹›†‡‚„"_qs << QByteArray("8A8E9A9E9F83889899898B9B86878284");
    // A character without a WinAnsi byte becomes a question mark, 3F.
    QTest::newRow("Greek omega") << u"Ω"_qs << QByteArray("3F");
    QTest::newRow("narrow no-break space") << u"\u202F"_qs << QByteArray("3F");
    // The emoji takes two UTF-16 units but must give a single 3F; going unit by unit would give
    // two.
    QTest::newRow("emoji is one character") << u"a\U0001F600b"_qs << QByteArray("613F62");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("3F");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestPdfWriter::winAnsi() {
    QFETCH(QString, text);
    QFETCH(QByteArray, hex);
    ByteWriter out;
    appendWinAnsiHex(out, text);
    QCOMPARE(out.bytes(), hex);
}

void TestPdfWriter::onePageWithoutLogo() {
    const QByteArray pdf = writePdf(pagesWithText(1), PageSize{595, 842}, std::nullopt, false);
    const auto parsed = parsePdf(pdf);
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    // Catalog, page tree, three fonts, and two objects for each page (the page and its content): 2
    // + 3 + 2 × 1 = 7.
    QCOMPARE(parsed.objects.size(), 7);
    // The table counts 8 entries because object 0, the head of the free list, comes before the
    // seven real ones.
    QVERIFY(pdf.contains("\nxref\n0 8\n0000000000 65535 f \n0000000015 00000 n \n"));
    // startxref must give the byte offset of the table. The search includes "0 8" so that it finds
    // the table and not the end of the word startxref.
    QVERIFY(pdf.endsWith(QByteArray("trailer\n<< /Size 8 /Root 1 0 R >>\nstartxref\n" +
                                    QByteArray::number(pdf.indexOf("xref\n0 8")) + "\n%%EOF")));

    QCOMPARE(parsed.objects[0].body, QByteArray("<< /Type /Catalog /Pages 2 0 R >>"));
    QCOMPARE(parsed.objects[1].body, QByteArray("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"));
    QCOMPARE(parsed.objects[2].body,
             QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.00 842.00] /Resources << /Font << "
                        "/F1 5 0 R /F2 6 0 R /F3 7 0 R >> >> /Contents 4 0 R >>"));
    // The 74 bytes include the line feed that ends the text operation, which is why endstream
    // follows it directly.
    QCOMPARE(parsed.objects[3].body,
             "<< /Length 74 >>\nstream\n" + pagesWithText(1)[0].bytes() + "endstream");
    QCOMPARE(parsed.objects[4].body,
             QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QCOMPARE(
        parsed.objects[5].body,
        QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"));
    QCOMPARE(parsed.objects[6].body, QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique "
                                                "/Encoding /WinAnsiEncoding >>"));
}

void TestPdfWriter::twoPagesWithLogo() {
    const QByteArray pdf = writePdf(pagesWithText(2), PageSize{595, 842}, tinyLogo, false);
    const auto parsed = parsePdf(pdf);
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    // Two pages give 2 + 2 × 2 objects, then three fonts and the logo: 10. The logo comes last, so
    // the font numbers do not depend on it.
    QCOMPARE(parsed.objects.size(), 10);
    QVERIFY(pdf.contains("trailer\n<< /Size 11 /Root 1 0 R >>"));
    QCOMPARE(parsed.objects[1].body, QByteArray("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"));
    // List indexes start at 0 and object numbers at 1: index 2 is object 3, whose content is
    // object 4, hence page + 2.
    for (const int page : {2, 4}) {
        QCOMPARE(
            parsed.objects[page].body,
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.00 842.00] /Resources << /Font << /F1 7 0 R "
            "/F2 8 0 R /F3 9 0 R >> /XObject << /HotelLogo 10 0 R >> >> /Contents " +
                QByteArray::number(page + 2) + " 0 R >>");
    }
    QVERIFY(parsed.objects[8].body.contains("/Helvetica-Oblique"));
    // Here the line feed before endstream is a separator and is not counted in /Length, unlike the
    // one in a page's content.
    QCOMPARE(parsed.objects[9].body,
             QByteArray(
                 "<< /Type /XObject /Subtype /Image /Width 48 /Height 32 /ColorSpace /DeviceRGB "
                 "/BitsPerComponent 8 /Filter /DCTDecode /Length 4 >>\nstream\n\xFF\xD8\xFF\xD9\nendstream"));
}

void TestPdfWriter::a5Scaling() {
    const QByteArray pdf = writePdf(pagesWithText(1), PageSize{420, 595}, std::nullopt, true);
    const auto parsed = parsePdf(pdf);
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    QVERIFY(parsed.objects[2].body.contains("/MediaBox [0 0 420.00 595.00]"));
    // Only the drawing is scaled; the MediaBox keeps the size passed in. At 0.704 a layout of 595
    // by 842 becomes 418.88 by 592.77, which fits in 420 by 595.
    QCOMPARE(parsed.pageContents().value(0),
             "q 0.704 0 0 0.704 0 0 cm\n" + pagesWithText(1)[0].bytes() + "Q\n");
}

QTEST_APPLESS_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"
