// The line protocol: logo line, strict Base64, kind recognition and the text helpers that every
// layout relies on (word wrap, width estimate, trimming).

#include "documents/Base64.h"
#include "documents/DocumentLines.h"
#include "documents/PageElements.h"

#include <QTest>

using namespace orvalia::documents;

// Lets the enum be stored in a QVariant, which is how values travel from a data table to QFETCH.
// The macro belongs outside any namespace.
Q_DECLARE_METATYPE(orvalia::documents::DocumentKind)

namespace {

// The size is passed as raw text rather than two numbers, so that rows can build malformed sizes
// such as "++10x10".
QString logoLine(const QString &size, const QByteArray &data) {
    return kLogoLinePrefix.toString() + size + u':' + QString::fromLatin1(data.toBase64());
}

// The 15 bytes are the four marker bytes, ten characters of text and the literal's closing zero
// byte. As 15 is a multiple of 3, the Base64 form has no "=", so the row that appends a space to
// it really puts the space where a decoder that stops at "=" still reads.
const QByteArray jpegStart("\xFF\xD8\xFF\xE0 fake jpeg", 15);

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without the
// suffix runs once for each row. Renaming one of a pair without the other breaks the link. Slots
// without a table run once.
class TestDocumentLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodeBase64_data();
    void decodeBase64();
    void decodeBase64Limit();
    void parseLogoLine_data();
    void parseLogoLine();
    void recognizeKind_data();
    void recognizeKind();
    void wrapText_data();
    void wrapText();
    void textWidth_data();
    void textWidth();
    void trimAndBlank();
    void cellsAndLabels();
};

// Values in a row must follow the order and types of the columns declared here, and QFETCH finds
// them by column name. In refused rows the bytes column is only a filler, since the test does not
// read it.
void TestDocumentLines::decodeBase64_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("padded") << u"TWFu"_qs << true << QByteArray("Man");
    QTest::newRow("one padding") << u"TWE="_qs << true << QByteArray("Ma");
    // Three characters carry 18 bits: two whole bytes and two bits that are dropped, with or
    // without the padding sign.
    QTest::newRow("no padding") << u"TWE"_qs << true << QByteArray("Ma");
    // Everything after the first "=" is ignored, even when it would be valid Base64 itself.
    QTest::newRow("stops at first =") << u"TQ==TWFu"_qs << true << QByteArray("M");
    QTest::newRow("left-over bits dropped") << u"TWFuT"_qs << true << QByteArray("Man");
    // "+" is 62 and "/" is 63, so the bits 111110 111111 111110 111111 regroup into FB FF BF.
    QTest::newRow("plus and slash") << u"+/+/"_qs << true << QByteArray("\xFB\xFF\xBF", 3);
    // Foreign characters make the whole text invalid; they are not skipped as lenient decoders do.
    QTest::newRow("space refused") << u"TW Fu"_qs << false << QByteArray();
    QTest::newRow("line break refused") << u"TWFu\nTWFu"_qs << false << QByteArray();
    QTest::newRow("url-safe refused") << u"TW-_"_qs << false << QByteArray();
    QTest::newRow("non-ASCII refused") << u"TWFé"_qs << false << QByteArray();
    QTest::newRow("empty") << QString() << false << QByteArray();
    QTest::newRow("only padding") << u"===="_qs << false << QByteArray();
    // A single character holds 6 bits, less than a byte. A result without bytes counts as a
    // refusal, as with the empty text and bare padding above.
    QTest::newRow("one character gives no byte") << u"T"_qs << false << QByteArray();
}

void TestDocumentLines::decodeBase64() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);

    // The full name is required: inside the class, the plain name would find the test slot of the
    // same name instead of the function under test. The same holds for the other functions that
    // share their name with a slot.
    const auto decoded = orvalia::documents::decodeBase64(text);
    // Compared first because QCOMPARE leaves the slot on failure, so the optional is read below
    // only when it holds a value.
    QCOMPARE(decoded.has_value(), ok);
    if (ok)
        QCOMPARE(*decoded, bytes);
}

// The limit applies to decoded bytes, not to the length of the text, and is inclusive: exactly
// kMaxDecodedBase64 bytes pass and one more is refused.
void TestDocumentLines::decodeBase64Limit() {
    const QByteArray largest(kMaxDecodedBase64, 'x');
    const auto decoded = orvalia::documents::decodeBase64(QString::fromLatin1(largest.toBase64()));
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->size(), kMaxDecodedBase64);

    const QByteArray tooLarge(kMaxDecodedBase64 + 1, 'x');
    QVERIFY(!orvalia::documents::decodeBase64(QString::fromLatin1(tooLarge.toBase64())).has_value());
}

void TestDocumentLines::parseLogoLine_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("width"); // 0: no logo
    QTest::addColumn<int>("height");

    const QString valid = logoLine(u"480x320"_qs, jpegStart);
    QTest::newRow("valid") << QStringList{u"FACTURE CLIENT"_qs, valid} << 480 << 320;
    // One leading plus sign is accepted on either number, while a second one, or a sign without
    // digits, is refused in the rows below.
    QTest::newRow("plus signs") << QStringList{logoLine(u"+10x+10"_qs, jpegStart)} << 10 << 10;
    // 4096 x 3906 is 15,998,976 pixels, just under 16 million, with the width at its own limit.
    QTest::newRow("largest side") << QStringList{logoLine(u"4096x3906"_qs, jpegStart)} << 4096 << 3906;
    QTest::newRow("no logo line") << QStringList{u"FACTURE CLIENT"_qs} << 0 << 0;
    QTest::newRow("zero width") << QStringList{logoLine(u"0x10"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("side over 4096") << QStringList{logoLine(u"5000x10"_qs, jpegStart)} << 0 << 0;
    // Both sides are below 4096 here, so only the area of 16,004,000 pixels can cause the refusal.
    QTest::newRow("over 16 megapixels") << QStringList{logoLine(u"4000x4001"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("minus sign") << QStringList{logoLine(u"-10x10"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("two signs") << QStringList{logoLine(u"++10x10"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("lone sign") << QStringList{logoLine(u"+x10"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("empty height") << QStringList{logoLine(u"10x"_qs, jpegStart)} << 0 << 0;
    // The number has 20 digits and exceeds the 64-bit range; it has to be refused rather than wrap
    // round to a size that looks valid.
    QTest::newRow("beyond 64 bits") << QStringList{logoLine(u"99999999999999999999x10"_qs, jpegStart)} << 0
                                    << 0;
    QTest::newRow("space in size") << QStringList{logoLine(u"10 x10"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("no x") << QStringList{logoLine(u"10*10"_qs, jpegStart)} << 0 << 0;
    QTest::newRow("no colon") << QStringList{u"__HOTEL_LOGO_JPEG__:10x10"_qs} << 0 << 0;
    QTest::newRow("not a JPEG") << QStringList{logoLine(u"10x10"_qs, QByteArray("\x89PNG\r\n"))} << 0 << 0;
    // The data is shorter than a JPEG signature, so the check has to look at the length before
    // comparing bytes.
    QTest::newRow("one byte") << QStringList{logoLine(u"10x10"_qs, QByteArray("\xFF"))} << 0 << 0;
    QTest::newRow("line break in data")
        << QStringList{logoLine(u"10x10"_qs, jpegStart).insert(30, u'\n')} << 0 << 0;
    QTest::newRow("space in data") << QStringList{logoLine(u"10x10"_qs, jpegStart) + u" "_qs} << 0 << 0;
    // The first line with the prefix decides alone. When it is broken the document has no logo,
    // even if a later line is valid.
    QTest::newRow("first broken, second valid")
        << QStringList{logoLine(u"0x10"_qs, jpegStart), valid} << 0 << 0;
    QTest::newRow("indented line is not a logo line") << QStringList{u" "_qs + valid} << 0 << 0;
}

void TestDocumentLines::parseLogoLine() {
    QFETCH(QStringList, lines);
    QFETCH(int, width);
    QFETCH(int, height);

    const auto logo = orvalia::documents::parseLogoLine(lines);
    QCOMPARE(logo.has_value(), width != 0);
    if (logo) {
        QCOMPARE(int(logo->width), width);
        QCOMPARE(int(logo->height), height);
        // The decoded bytes must come back unchanged, including the closing zero byte of the
        // sample.
        QCOMPARE(logo->jpeg, jpegStart);
    }
}

// The rows fix an order of precedence: invoice title, then pay slip, then client form, then
// report. Swapping two tests in the recognition changes the result for documents that carry two
// markers.
void TestDocumentLines::recognizeKind_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");
    QTest::addColumn<DocumentKind>("kind");

    const QStringList invoice{u"HÔTEL"_qs, u"FACTURE RESTAURATION"_qs};
    QTest::newRow("empty list") << QStringList{} << u"a4"_qs << DocumentKind::Generic;
    QTest::newRow("invoice") << invoice << u"a4"_qs << DocumentKind::Invoice;
    QTest::newRow("invoice on a5") << invoice << u"a5"_qs << DocumentKind::Invoice;
    // Thermal formats turn an invoice into a receipt. The other kinds tried on a thermal format
    // below keep their own kind.
    QTest::newRow("invoice on 58 mm") << invoice << u"thermal58"_qs << DocumentKind::ThermalReceipt;
    QTest::newRow("invoice on 80 mm") << invoice << u"thermal80"_qs << DocumentKind::ThermalReceipt;
    QTest::newRow("invoice on other format") << invoice << u"letter"_qs << DocumentKind::Invoice;
    QTest::newRow("FACTURE HÉBERGEMENT")
        << QStringList{u"FACTURE HÉBERGEMENT"_qs} << u"a4"_qs << DocumentKind::Invoice;
    // The invoice title needs "FACTURE" followed by a space at the very start of a line.
    QTest::newRow("FACTURE without space") << QStringList{u"FACTURE"_qs} << u"a4"_qs << DocumentKind::Generic;
    QTest::newRow("FACTURE not at start")
        << QStringList{u" FACTURE CLIENT"_qs} << u"a4"_qs << DocumentKind::Generic;
    QTest::newRow("pay slip") << QStringList{u"X"_qs, u"BULLETIN DE PAIE"_qs} << u"a4"_qs
                              << DocumentKind::PaySlip;
    QTest::newRow("pay slip on 58 mm stays A4")
        << QStringList{u"BULLETIN DE PAIE"_qs} << u"thermal58"_qs << DocumentKind::PaySlip;
    // The pay slip title comes first in the list and the invoice still wins, so precedence counts,
    // not position.
    QTest::newRow("pay slip with invoice title")
        << QStringList{u"BULLETIN DE PAIE"_qs, u"FACTURE X"_qs} << u"a4"_qs << DocumentKind::Invoice;
    QTest::newRow("indented pay slip title")
        << QStringList{u" BULLETIN DE PAIE"_qs} << u"a4"_qs << DocumentKind::Generic;
    // The pay slip title must be the whole line; a suffix or an indent makes the document generic.
    // The client form below differs, as its words may stand anywhere in a line.
    QTest::newRow("pay slip continuation title")
        << QStringList{u"BULLETIN DE PAIE - SUITE"_qs} << u"a4"_qs << DocumentKind::Generic;
    QTest::newRow("client form") << QStringList{u"LE FORMULAIRE CLIENT DU JOUR"_qs} << u"thermal80"_qs
                                 << DocumentKind::ClientForm;
    QTest::newRow("pay slip before client form")
        << QStringList{u"FORMULAIRE CLIENT"_qs, u"BULLETIN DE PAIE"_qs} << u"a4"_qs << DocumentKind::PaySlip;
    QTest::newRow("renamed client form")
        << QStringList{u"FICHE CLIENT"_qs} << u"a4"_qs << DocumentKind::Generic;
    // Four lines of heading put "RAPPORT" at index 4, where it marks a report. Without the first
    // line, as in the row after next, it moves to index 3 and no longer counts.
    const QStringList block{u"HÔTEL"_qs, u"Lot IV"_qs, u"Tél : 034"_qs, u"NIF : 1"_qs};
    QTest::newRow("report") << (block + QStringList{u"RAPPORT"_qs, u"Recettes"_qs}) << u"a4"_qs
                            << DocumentKind::Report;
    QTest::newRow("report marker on another line")
        << (block.mid(1) + QStringList{u"RAPPORT"_qs}) << u"a4"_qs << DocumentKind::Generic;
    QTest::newRow("client form before report")
        << (block + QStringList{u"RAPPORT"_qs, u"FORMULAIRE CLIENT"_qs}) << u"a4"_qs
        << DocumentKind::ClientForm;
}

void TestDocumentLines::recognizeKind() {
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    QFETCH(DocumentKind, kind);
    QCOMPARE(recognizeDocumentKind(lines, format), kind);
}

void TestDocumentLines::wrapText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("expected");

    // "un deux" fills the 7 characters exactly; adding " trois" would need 13.
    QTest::newRow("three words") << u"un deux trois"_qs << 7 << QStringList{u"un deux"_qs, u"trois"_qs};
    QTest::newRow("fits exactly") << u"un deux"_qs << 7 << QStringList{u"un deux"_qs};
    QTest::newRow("long word cut") << QString(100, u'a') << 46
                                   << QStringList{QString(46, u'a'), QString(46, u'a'), QString(8, u'a')};
    // The short word is closed off on its own line first, then the long one is cut every 4
    // characters; its start is not used to fill up the line of "ab".
    QTest::newRow("long word after a word")
        << u"ab cdefghij"_qs << 4 << QStringList{u"ab"_qs, u"cdef"_qs, u"ghij"_qs};
    // Empty or blank text still gives one empty line, so a caller always has a line to place.
    QTest::newRow("empty") << QString() << 10 << QStringList{QString()};
    QTest::newRow("all blank") << u" \t\u00A0\u3000"_qs << 10 << QStringList{QString()};
    // Any run of white space becomes one space and the ends are dropped. The narrow no-break space
    // and the line separator count as white space here, so neither survives in the result.
    QTest::newRow("white space runs collapse")
        << u"  a\t\tb\u202Fc\u2028d  "_qs << 20 << QStringList{u"a b c d"_qs};
    QTest::newRow("zero-width space is not white space")
        << u"a\u200Bb"_qs << 20 << QStringList{u"a\u200Bb"_qs};
    // Each of these characters takes two UTF-16 units. A limit of 2 keeps two of them together,
    // where counting units would allow only one.
    QTest::newRow("characters, not code units") << u"\U0001F600\U0001F600\U0001F600"_qs << 2
                                                << QStringList{u"\U0001F600\U0001F600"_qs, u"\U0001F600"_qs};
}

void TestDocumentLines::wrapText() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QStringList, expected);
    QCOMPARE(orvalia::documents::wrapText(text, max), expected);
}

void TestDocumentLines::textWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("width");

    QTest::newRow("page number") << u"Page 1 / 2"_qs << 7.2f << 36.72f;
    QTest::newRow("accented") << u"Été"_qs << 10.0f << 15.3f;
    QTest::newRow("surrogate pair is one character") << u"\U0001F600"_qs << 10.0f << 5.1f;
    QTest::newRow("empty") << QString() << 16.0f << 0.0f;
}

void TestDocumentLines::textWidth() {
    QFETCH(QString, text);
    QFETCH(float, size);
    QFETCH(float, width);
    // For floats QCOMPARE allows a small relative difference, so rounding in the product does not
    // fail the test.
    QCOMPARE(orvalia::documents::textWidth(text, size), width);
}

void TestDocumentLines::trimAndBlank() {
    QCOMPARE(trimmedText(u"\u00A0 DÉTAILS\u3000\t"), u"DÉTAILS"_qs);
    // The zero-width space is kept, in line with wrapText(), where it is not white space either.
    QCOMPARE(trimmedText(u"\u200BDÉTAILS"), u"\u200BDÉTAILS"_qs);
    QVERIFY(isBlank(u"   "));
    QVERIFY(isBlank(u""));
    QVERIFY(isBlank(u"\u2003\u2029"));
    QVERIFY(!isBlank(u" . "));
}

void TestDocumentLines::cellsAndLabels() {
    // Three bars always make four cells, so empty cells keep their place and later columns do not
    // shift. Each cell is trimmed.
    QCOMPARE(splitCells(u" Salaire de base | 850 Ar | |"),
             (QStringList{u"Salaire de base"_qs, u"850 Ar"_qs, QString(), QString()}));
    QCOMPARE(splitCells(u"sans barre"), QStringList{u"sans barre"_qs});
    QCOMPARE(splitCells(u"|"), (QStringList{QString(), QString()}));

    const LabelValue tax = splitLabelValue(u"TVA 20% :  17.300 Ar : x ");
    // The text is cut at the first colon only. The label keeps its trailing space while the value
    // is trimmed and keeps its own later colon.
    QCOMPARE(tax.label, u"TVA 20% "_qs);
    QCOMPARE(tax.value, u"17.300 Ar : x"_qs);
    const LabelValue bare = splitLabelValue(u"TVA sans valeur");
    // Without a colon the whole text is the label and the value is empty.
    QCOMPARE(bare.label, u"TVA sans valeur"_qs);
    QCOMPARE(bare.value, QString());
}

// These helpers work on plain values, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestDocumentLines)
#include "tst_documentlines.moc"
