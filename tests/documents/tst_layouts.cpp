// The layouts, through buildDocumentPdf: exact drawing lines of representative elements of each
// kind of document (header, rows, totals, footers, page breaks, receipt height), page counts and
// page sizes, and the qpdf / pdftotext checks on every layout's output.

#include "documents/DocumentEngine.h"
#include "documents/PageElements.h"
#include "documents/PdfChecks.h"
#include "documents/PdfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace orvalia;
using namespace orvalia::documents;
using orvalia::test::parsePdf;

namespace {

// The trailing empty string closes the establishment block, so a title appended by the builders
// below follows a blank line. The position matters too: drawing_data() takes the NIF and STAT line
// as order[3], so an entry inserted before it changes what those rows look for.
const QStringList establishment{u"HÔTEL DES ORCHIDÉES"_qs, u"Lot II M 45 Analakely"_qs,
                                u"Tél : 034 12 345 67   Email : contact@orchidees.mg"_qs,
                                u"NIF : 4001234567   STAT : 55101"_qs, QString()};

// A real 8 × 6 JPEG, so that PDF readers can decode the image; the declared size is what counts.
const QString tinyJpegBase64 =
    u"/9j/4AAQSkZJRgABAQAAAQABAAD/"
    u"2wBDAAQDAwMDAgQDAwMEBAQFBgoGBgUFBgwICQcKDgwPDg4MDQ0PERYTDxAVEQ0NExoTFRcYGRkZDxIbHRsYHRYYGRj/2wBDAQQE"
    u"BAYFBgsGBgsYEA0QGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBgYGBj/"
    u"wAARCAAGAAgDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAA"
    u"AAAAAAAAAAf/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAAAAAAAAAAAAAABwj/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCtAI7Oj//Z"_qs;

// The same small image is used for each logo, and only the size written into the prefix differs. A
// case can therefore ask for 480x240 or 480x320 and test how the logo is fitted without carrying a
// second picture.
QString logoLine(int width, int height) {
    return QStringLiteral("__HOTEL_LOGO_JPEG__:%1x%2:").arg(width).arg(height) + tinyJpegBase64;
}

// The totals are fixed text (86.500 + 17.300 = 103.800) and do not follow from the detail rows, so
// a case can change the number of rows and still look for the same amounts. An empty client list
// leaves two blank lines in a row, which is how the cases without a client are made.
QStringList invoice(const QString &title, const QStringList &client, const QStringList &details) {
    QStringList lines = establishment;
    lines << title << u"N° FAC-1"_qs << u"Date : 14/12/2026"_qs << QString() << client << QString()
          << u"DÉTAILS"_qs << details << QString() << u"Sous-total HT : 86.500 Ar"_qs
          << u"TVA 20% : 17.300 Ar"_qs << u"TOTAL TTC : 103.800 Ar"_qs << QString()
          << u"Montant en lettres : cent trois mille ariary."_qs << QString() << u"Merci de votre visite."_qs;
    return lines;
}

// Numbering starts at 1, so the name tells the position: "Plat 15" is the fifteenth row. The page
// break cases rely on that to say which row opened a page.
QStringList orderRows(int count) {
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("Plat %1 | Qté 2 | P.U 25.000 Ar | Total 50.000 Ar").arg(i);
    return rows;
}

QStringList orderInvoice(int rows) {
    return invoice(u"FACTURE RESTAURATION"_qs, {u"CLIENT : Rakoto Jean"_qs, u"Téléphone : 034 00 000 01"_qs},
                   orderRows(rows));
}

// Odd rows carry a gain and even rows a deduction, so two rows are enough to reach both amount
// columns and to have an empty cell in each. Lines that start with a prefix from `without` are
// left out at the end, which lets a case drop one total or the status and keep the rest in order.
QStringList paySlip(int rows, const QStringList &without = {}) {
    QStringList lines = establishment;
    lines << u"BULLETIN DE PAIE"_qs << u"Période : Décembre 2026"_qs << u"Date d'émission : 31/12/2026"_qs
          << QString() << u"Personnel : Randria Miora"_qs << u"Fonction : Réceptionniste"_qs
          << u"Matricule : EMP-007"_qs << QString() << u"DÉSIGNATION | GAINS | DÉDUCTIONS | NET À PAYER"_qs;
    for (int i = 1; i <= rows; ++i)
        lines << (i % 2 ? QStringLiteral("Ligne %1 | 850.000 Ar | |")
                        : QStringLiteral("Ligne %1 | | 9.525 Ar |"))
                     .arg(i);
    lines << QString() << u"Salaire brut : 952.500 Ar"_qs << u"Total déductions : 97.050 Ar"_qs
          << u"NET À PAYER : 855.450 Ar"_qs << QString() << u"Montant en lettres : huit cent mille ariary."_qs
          << u"Statut : Payé"_qs;
    QStringList kept;
    for (const QString &line : lines) {
        // The prefixes are tested against every line of the slip, the establishment and the table
        // rows included, so a prefix has to be specific. An empty one would match each line and
        // leave an empty slip.
        if (!std::any_of(without.begin(), without.end(),
                         [&](const QString &p) { return line.startsWith(p); }))
            kept << line;
    }
    return kept;
}

// Each field is two input lines, a label and a run of underscores, so clientForm(17) adds 34 lines
// for 17 fields. With 0 the form ends after its instruction line and a blank one.
QStringList clientForm(int fields) {
    QStringList lines = establishment;
    lines << u"FORMULAIRE CLIENT"_qs << u"Date : ____ / ____ / ______"_qs << QString()
          << u"FORMULAIRE VIERGE À COMPLÉTER PAR LE CLIENT"_qs << QString();
    for (int i = 1; i <= fields; ++i)
        lines << QStringLiteral("Champ %1").arg(i) << u"______________________________"_qs;
    return lines;
}

// The receipt's height follows its content, so the baselines expected in the receipt cases depend
// on this exact list: adding or lengthening a line moves them and the 190.40 page height in
// pages_data(). The three blank lines after the name take no room, as the name is expected at
// 177.4 and the title at 166.2, one step of 11.2 below.
const QStringList smallReceipt{u"HÔTEL"_qs,
                               QString(),
                               QString(),
                               QString(),
                               u"FACTURE RESTAURATION"_qs,
                               u"N° 1"_qs,
                               u"Date : 1"_qs,
                               QString(),
                               u"CLIENT : A"_qs,
                               u"DÉTAILS"_qs,
                               u"Café | Qté 1 | P.U 1 Ar | Total 1 Ar"_qs,
                               u"Sous-total HT : 1 Ar"_qs,
                               u"TVA 20% : 0,2 Ar"_qs,
                               u"TOTAL TTC : 1,2 Ar"_qs,
                               u"Montant en lettres : un ariary."_qs,
                               u"Merci de votre visite."_qs};

// One drawing line, as the writer produces it for the given operation.
template <typename Draw> QByteArray op(Draw draw) {
    // The expected bytes come from PageContent itself, so the cases state positions, fonts,
    // colours and text, and need no edit when only the way a number or an operator is written
    // changes.
    PageContent page;
    draw(page);
    // The last byte is the line ending, and the entries of pageLines() are compared without one.
    // The drawing has to append something, since chopped(1) may not be called on empty bytes.
    return page.bytes().chopped(1);
}

QByteArray text(Font font, float size, float x, float y, Colour colour, const QString &value) {
    return op([&](PageContent &p) { p.drawText(font, size, x, y, colour, value); });
}

// The left edge comes from drawTextRight()'s own measuring of the text. The cases that pass a
// literal x to text() for right-aligned words, such as 337.02 for the invoice title, are the ones
// that pin the measured width down.
QByteArray textRight(Font font, float size, float right, float y, Colour colour, const QString &value) {
    return op([&](PageContent &p) { drawTextRight(p, font, size, right, y, colour, value); });
}

QByteArray line(float x1, float y1, float x2, float y2, Colour colour, float width) {
    return op([&](PageContent &p) { p.drawLine(x1, y1, x2, y2, colour, width); });
}

QByteArray fill(float x, float y, float w, float h, Colour colour) {
    return op([&](PageContent &p) { p.fillRect(x, y, w, h, colour); });
}

QByteArray stroke(float x, float y, float w, float h, Colour colour, float width) {
    return op([&](PageContent &p) { p.strokeRect(x, y, w, h, colour, width); });
}

// Called while test data is being built, so a file that cannot be opened ends the whole run
// through qFatal() and does not leave a case with no lines. Blank lines inside the file are kept,
// because they are part of the input the layouts read.
QStringList fixture(const char *name) {
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A file that ends in a newline gives one empty string after the split, which is not a line of
    // the document. Only that one is removed, so a deliberate blank line before it stays.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test and fills it from the slot of the same name ending in
// _data, so the two names have to change together. The class is declared in a .cpp file, which is
// why the moc output is included at the very end.
class TestLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawing_data();
    void drawing();
    void pages_data();
    void pages();
    void pageOrder();
    void externalTools_data();
    void externalTools();
    void hostileInput_data();
    void hostileInput();
    void streamedEqualsWhole_data();
    void streamedEqualsWhole();
    void streamedPagesLeaveAsTheyAreDrawn();
};

void TestLayouts::drawing_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("present");

    // Pages count from 0, unlike the printed "Page 1 / 1". With `present` false the case asks that
    // the line be absent, and such a case also passes when its expected line is simply mistyped.
    // Most of them therefore repeat the exact line of a case where it is present, and the two have
    // to be edited together.
    const auto row = [](const char *name, const QStringList &lines, const QString &format, int page,
                        const QByteArray &expected, bool present = true) {
        QTest::newRow(name) << lines << format << page << expected << present;
    };
    using namespace palette;

    // Generic layout.
    row("generic: empty list titled ORVALIA", {}, u"a4"_qs, 0,
        text(Font::Bold, 18, 50, 792, brand, u"ORVALIA"_qs));
    row("generic: title rule", {}, u"a4"_qs, 0, line(50, 774, 545, 774, border, 0.8f));
    // The x is a literal: "Page 1 / 1" is 32.82 points wide in Helvetica at 7.2 points, and 545 -
    // 32.82 = 512.18. A longer number starts further left, so pageOrder() uses textRight() for its
    // footers.
    row("generic: page number", {}, u"a4"_qs, 0,
        text(Font::Regular, 7.2f, 512.18f, 33, muted, u"Page 1 / 1"_qs));
    // The four printed lines give the vertical steps. The first is at 748, a heading takes 18, so
    // the second is at 730. Another 18 and 8 for the blank line lead to 704, and a body line takes
    // 14, which puts the last one at 690.
    const QStringList statement{u"ÉTAT"_qs, u"SYNTHÈSE FINANCIÈRE"_qs, QString(), u"Recettes : 12 Ar"_qs,
                                u"2026"_qs};
    row("generic: first line is also a heading", statement, u"a4"_qs, 0,
        text(Font::Bold, 10.5f, 50, 748, brand, u"ÉTAT"_qs));
    row("generic: heading", statement, u"a4"_qs, 0,
        text(Font::Bold, 10.5f, 50, 730, brand, u"SYNTHÈSE FINANCIÈRE"_qs));
    row("generic: body after a blank line", statement, u"a4"_qs, 0,
        text(Font::Regular, 9, 50, 704, dark, u"Recettes : 12 Ar"_qs));
    // The lines expected as headings here hold no lower-case letter, and a line of digits has none
    // either. "Recettes : 12 Ar" has some and is drawn in the regular font at 9 points.
    row("generic: digits make a heading", statement, u"a4"_qs, 0,
        text(Font::Bold, 10.5f, 50, 690, brand, u"2026"_qs));
    // Here the logo marker gets no special handling and comes out like any body line, at 730 under
    // the title's heading. The A4 invoice and the receipt draw an image for it.
    row("generic: logo line printed as text", {u"T"_qs, u"__HOTEL_LOGO_JPEG__:1x1:/9j/"_qs}, u"a4"_qs, 0,
        text(Font::Regular, 9, 50, 730, dark, u"__HOTEL_LOGO_JPEG__:1x1:/9j/"_qs));
    // The same box is expected to be present for the order invoice just below, so this case shows
    // that the header with the monogram belongs to the other layouts.
    row("generic: no header block", statement, u"a4"_qs, 0, fill(50, 772, 38, 38, brand), false);

    // Header and footer of the A4 documents.
    const QStringList order = orderInvoice(1);
    row("header: monogram box", order, u"a4"_qs, 0, fill(50, 772, 38, 38, brand));
    row("header: monogram letters", order, u"a4"_qs, 0, text(Font::Bold, 12, 60, 786, white, u"OV"_qs));
    // The logo is reduced to 42 points wide, so 480x240 becomes 42 x 21. It is centred on the
    // height of the 38-point monogram box: 772 + (38 - 21) / 2 = 780.5.
    row("header: logo fitted and centred", QStringList(order) << logoLine(480, 240), u"a4"_qs, 0,
        op([](PageContent &p) { p.drawLogo(42, 21, 50, 780.5f); }));
    row("header: no monogram with a logo", QStringList(order) << logoLine(480, 240), u"a4"_qs, 0,
        text(Font::Bold, 12, 60, 786, white, u"OV"_qs), false);
    row("header: establishment name", order, u"a4"_qs, 0,
        text(Font::Bold, 20, 98, 792, brand, u"HÔTEL DES ORCHIDÉES"_qs));
    row("header: NIF line", order, u"a4"_qs, 0, text(Font::Regular, 7.8f, 98, 748, headerGrey, order[3]));
    // Right-aligned text is placed by Helvetica's and Helvetica-Bold's real widths, so that it
    // ends at its edge: "FACTURE RESTAURATION" is 207.984 points wide in bold at 16 points.
    row("header: title", order, u"a4"_qs, 0,
        text(Font::Bold, 16, 337.02f, 792, crimson, u"FACTURE RESTAURATION"_qs));
    row("header: client bill's title ends at the margin", invoice(u"FACTURE CLIENT"_qs, {}, orderRows(1)),
        u"a4"_qs, 0, text(Font::Bold, 16, 406.34f, 792, crimson, u"FACTURE CLIENT"_qs));
    row("header: second subtitle", order, u"a4"_qs, 0,
        textRight(Font::Regular, 8.5f, 545, 758, headerGrey, u"Date : 14/12/2026"_qs));
    row("header: rule", order, u"a4"_qs, 0, line(50, 730, 545, 730, headerRule, 1.4f));
    row("footer: rule", order, u"a4"_qs, 0, line(50, 48, 545, 48, footerRule, 0.8f));
    row("footer: NIF and STAT", order, u"a4"_qs, 0, text(Font::Bold, 7.2f, 50, 33, footerGrey, order[3]));
    row("footer: page number", order, u"a4"_qs, 0,
        text(Font::Regular, 7.2f, 512.18f, 33, footerGrey, u"Page 1 / 1"_qs));

    // Invoice.
    row("invoice: client name", order, u"a4"_qs, 0, text(Font::Bold, 12, 64, 675, dark, u"Rakoto Jean"_qs));
    row("invoice: first client detail", order, u"a4"_qs, 0,
        text(Font::Regular, 8.5f, 64, 658, muted, u"Téléphone : 034 00 000 01"_qs));
    // With no client given, a fixed text takes the name's place at the same position, so the
    // client block is never left without a name.
    row("invoice: no client line", invoice(u"FACTURE CLIENT"_qs, {}, orderRows(1)), u"a4"_qs, 0,
        text(Font::Bold, 12, 64, 675, dark, u"Client non renseigné"_qs));
    // The client lines after the name are a, b, c and d. The last two share one right-aligned line
    // with a bullet between them, so four details need no more height than the block has.
    row("invoice: third and fourth details joined on the right",
        invoice(u"FACTURE CLIENT"_qs, {u"CLIENT : A"_qs, u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}, orderRows(1)),
        u"a4"_qs, 0, textRight(Font::Regular, 8, 530, 649, muted, u"c   •   d"_qs));
    // Column titles end 8 points before the column's edge. The quantity column ends at the
    // separator at 370 and "QTÉ" is 14.39 points wide in bold at 7 points, so it starts at 370 - 8
    // - 14.39 = 347.61. The cells below end 7 points before the edge, at 363.
    row("invoice: 4-column header title", order, u"a4"_qs, 0,
        text(Font::Bold, 7, 347.61f, 572, brand, u"QTÉ"_qs));
    row("invoice: 4-column separator", order, u"a4"_qs, 0, line(370, 564, 370, 588, border, 0.6f));
    // The rows hang from the bottom of the table header at 564: a one-line row is 27 high, and 564
    // - 27 = 537. The page break cases further down follow from this height.
    row("invoice: row outline", order, u"a4"_qs, 0, stroke(50, 537, 495, 27, border, 0.5f));
    row("invoice: item name bold", order, u"a4"_qs, 0, text(Font::Bold, 8.2f, 57, 548, dark, u"Plat 1"_qs));
    row("invoice: quantity right-aligned regular", order, u"a4"_qs, 0,
        textRight(Font::Regular, 8, 363, 547, dark, u"Qté 2"_qs));
    row("invoice: line total right-aligned bold", order, u"a4"_qs, 0,
        textRight(Font::Bold, 8, 538, 547, dark, u"Total 50.000 Ar"_qs));
    // Three cells in a row select the 3-column table, where the order's four cells select the
    // 4-column one. The description is long on purpose: up to "au" it has 48 characters, and
    // "jardin" would bring it to 55, past the limit of 49, so that word goes to a second line.
    const QStringList bill =
        invoice(u"FACTURE CLIENT"_qs, {u"CLIENT : B"_qs},
                {u"Restaurant | Dîner pour deux personnes avec vin et dessert au jardin | 96.000 Ar"_qs});
    row("invoice: 3-column TYPE title left-aligned", bill, u"a4"_qs, 0,
        text(Font::Bold, 7, 158, 572, brand, u"DESCRIPTION"_qs));
    // The same 8-point inset applies at the table's right edge: "MONTANT" is 34.99 points wide in
    // bold at 7 points, and 545 - 8 - 34.99 = 502.01.
    row("invoice: 3-column MONTANT heading ends inside its column", bill, u"a4"_qs, 0,
        text(Font::Bold, 7, 502.01f, 572, brand, u"MONTANT"_qs));
    row("invoice: bill kind bold", bill, u"a4"_qs, 0, text(Font::Bold, 8, 57, 547, dark, u"Restaurant"_qs));
    row("invoice: bill description wrapped at 49", bill, u"a4"_qs, 0,
        text(Font::Regular, 8.2f, 157, 537, dark, u"jardin"_qs));
    // The second text line adds 7 points to the 27 of a simple row, so the outline starts at 564 -
    // 34 = 530. Its text sits 11 points under the first line, at 537.
    row("invoice: two-line row is 34 high", bill, u"a4"_qs, 0, stroke(50, 530, 495, 34, border, 0.5f));
    // A stay is given as three plain lines without bars. They are expected in one table row, all
    // on the same baseline of 547, with the "Montant : " label taken off the amount.
    const QStringList stay =
        invoice(u"FACTURE HÉBERGEMENT"_qs, {u"CLIENT : C"_qs},
                {u"Chambre 7 - Suite"_qs, u"Du 10/12 au 14/12"_qs, u"Montant : 480.000 Ar"_qs});
    row("invoice: accommodation period column", stay, u"a4"_qs, 0,
        text(Font::Bold, 8, 287, 547, dark, u"Du 10/12 au 14/12"_qs));
    row("invoice: accommodation amount without its label", stay, u"a4"_qs, 0,
        textRight(Font::Bold, 8, 538, 547, dark, u"480.000 Ar"_qs));
    row("invoice: plain line in TYPE column", invoice(u"FACTURE CLIENT"_qs, {}, {u"Boissons"_qs}), u"a4"_qs,
        0, text(Font::Bold, 8, 57, 547, dark, u"Boissons"_qs));
    // A row with a single text still draws its description, as an empty string. The pay slip does
    // the opposite for an empty cell, so the two tables cannot share one rule for empty text.
    row("invoice: empty description still drawn", invoice(u"FACTURE CLIENT"_qs, {}, {u"Boissons"_qs}),
        u"a4"_qs, 0, text(Font::Regular, 8.2f, 157, 548, dark, QString()));
    // The box starts 18 points under the last row and is 98 high: 537 - 18 - 98 = 421. Its right
    // side is the page margin, 328 + 217 = 545.
    row("invoice: totals box", order, u"a4"_qs, 0, fill(328, 421, 217, 98, softFill));
    // The line is cut at its colon and the label keeps the space in front of it. Trimming the
    // label would change the drawn bytes and break this case, and likewise "Salaire brut " on the
    // pay slip.
    row("invoice: subtotal label", order, u"a4"_qs, 0,
        text(Font::Bold, 8.2f, 342, 496, muted, u"Sous-total HT "_qs));
    row("invoice: tax value", order, u"a4"_qs, 0,
        textRight(Font::Regular, 8.8f, 531, 473, dark, u"17.300 Ar"_qs));
    row("invoice: total rule", order, u"a4"_qs, 0, line(342, 459, 531, 459, brand, 1.4f));
    row("invoice: total value", order, u"a4"_qs, 0,
        textRight(Font::Bold, 11, 531, 448, crimson, u"103.800 Ar"_qs));
    // The invoice puts its own sentence before the words and drops the "Montant en lettres" label
    // of the input. The pay slip draws the words alone, and the receipt prints the input line as
    // it stands.
    row("invoice: amount in words", order, u"a4"_qs, 0,
        text(Font::Bold, 8.2f, 64, 376, dark,
             u"Arrêtée la présente facture à la somme de : cent trois mille ariary."_qs));
    // The drawn sentence is longer than the input's "Merci de votre visite.", so the A4 invoice
    // uses a text of its own here. The receipt prints the input line.
    row("invoice: closing sentence", order, u"a4"_qs, 0,
        text(Font::Oblique, 7.8f, 50, 62, muted, u"Merci de votre visite et à très bientôt."_qs));
    row("invoice: continuation title", orderInvoice(15), u"a4"_qs, 1,
        textRight(Font::Bold, 16, 545, 792, crimson, u"FACTURE RESTAURATION - SUITE"_qs));
    row("invoice: continuation has one subtitle", orderInvoice(15), u"a4"_qs, 1,
        textRight(Font::Regular, 8.5f, 545, 758, headerGrey, u"Date : 14/12/2026"_qs), false);
    row("invoice: continuation table header", orderInvoice(15), u"a4"_qs, 1,
        fill(50, 668, 495, 24, bandFill));
    // Fourteen rows fit on the first page, and the fifteenth opens the second. It sits 16 points
    // under the table header's lower edge, 668 - 16 = 652, just as the first row of page one does
    // with 564 - 16 = 548.
    row("invoice: continuation first row", orderInvoice(15), u"a4"_qs, 1,
        text(Font::Bold, 8.2f, 57, 652, dark, u"Plat 15"_qs));
    row("invoice: closing sentence only on last page", orderInvoice(15), u"a4"_qs, 0,
        text(Font::Oblique, 7.8f, 50, 62, muted, u"Merci de votre visite et à très bientôt."_qs), false);
    // Twelve rows of 27 points end at 564 - 324 = 240, and with the gap of 18 the box would reach
    // down to 124, with the amount in words still to come below it. That is too low, so the totals
    // move. With eleven rows the box ends at 151 and stays, as pages_data() checks.
    row("invoice: totals on a page of their own", orderInvoice(12), u"a4"_qs, 1,
        fill(328, 582, 217, 98, softFill));
    // When only the totals move there are no rows to head, so the band that the 15-row invoice
    // shows at this very place has to be missing.
    row("invoice: no table header above moved totals", orderInvoice(12), u"a4"_qs, 1,
        fill(50, 668, 495, 24, bandFill), false);

    // Pay slip.
    const QStringList slip = paySlip(2);
    row("pay slip: personnel name", slip, u"a4"_qs, 0,
        text(Font::Bold, 10.5f, 64, 672, dark, u"Personnel : Randria Miora"_qs));
    row("pay slip: staff number right", slip, u"a4"_qs, 0,
        textRight(Font::Regular, 8.5f, 530, 653, muted, u"Matricule : EMP-007"_qs));
    row("pay slip: header band", slip, u"a4"_qs, 0, fill(50, 580, 495, 26, bandFill));
    row("pay slip: column title", slip, u"a4"_qs, 0,
        textRight(Font::Bold, 6.8f, 473, 589, brand, u"DÉDUCTIONS"_qs));
    row("pay slip: row outline", slip, u"a4"_qs, 0, stroke(50, 555, 495, 25, border, 0.5f));
    row("pay slip: designation", slip, u"a4"_qs, 0, text(Font::Bold, 8, 57, 564, dark, u"Ligne 1"_qs));
    row("pay slip: gain", slip, u"a4"_qs, 0, textRight(Font::Regular, 8, 398, 564, dark, u"850.000 Ar"_qs));
    // This is the second row, one row height of 25 points under the first: 564 - 25 = 539. The
    // first row has no deduction, and the next case asks that nothing be drawn for it.
    row("pay slip: deduction", slip, u"a4"_qs, 0,
        textRight(Font::Regular, 8, 473, 539, dark, u"9.525 Ar"_qs));
    row("pay slip: empty cell draws nothing", slip, u"a4"_qs, 0,
        textRight(Font::Regular, 8, 473, 564, dark, {}), false);
    row("pay slip: gross label", slip, u"a4"_qs, 0,
        text(Font::Bold, 8.2f, 324, 487, muted, u"Salaire brut "_qs));
    row("pay slip: net value", slip, u"a4"_qs, 0,
        textRight(Font::Bold, 11, 531, 439, crimson, u"855.450 Ar"_qs));
    row("pay slip: words alone", slip, u"a4"_qs, 0,
        text(Font::Bold, 8.2f, 64, 366, dark, u"huit cent mille ariary."_qs));
    row("pay slip: status", slip, u"a4"_qs, 0, text(Font::Bold, 8.5f, 50, 328, dark, u"Statut : Payé"_qs));
    // A missing status leaves nothing behind, while the two cases that follow expect an empty text
    // where a total or the amount in words is missing. The three cases keep these two behaviours
    // apart.
    row("pay slip: no status line", paySlip(2, {u"Statut"_qs}), u"a4"_qs, 0,
        text(Font::Bold, 8.5f, 50, 328, dark, u"Statut : Payé"_qs), false);
    row("pay slip: missing deductions still drawn empty", paySlip(2, {u"Total déductions"_qs}), u"a4"_qs, 0,
        text(Font::Bold, 8.2f, 324, 464, muted, QString()));
    row("pay slip: missing words give an empty text", paySlip(2, {u"Montant en lettres"_qs}), u"a4"_qs, 0,
        text(Font::Bold, 8.2f, 64, 366, dark, QString()));
    row("pay slip: employee signature", slip, u"a4"_qs, 0,
        text(Font::Bold, 8, 420.65f, 92, muted, u"Signature du personnel"_qs));
    // The slip has no rows of its own, so the inserted one is the first under the header band. The
    // search text has to match the line in paySlip() exactly, because insert() needs a valid
    // index. The row lands after the blank line that precedes the totals and is still read as a
    // table row.
    QStringList longDesignation = paySlip(0);
    longDesignation.insert(longDesignation.indexOf(u"Salaire brut : 952.500 Ar"_qs),
                           QString(u"Prime "_qs.repeated(10)) + u"| 1 Ar | |"_qs);
    // "Prime " repeated ten times gives 60 characters, which do not fit on one line of the column.
    // The row grows from 25 to 33 points, and its outline starts at 580 - 33 = 547.
    row("pay slip: 60-character designation is 33 high", longDesignation, u"a4"_qs, 0,
        stroke(50, 547, 495, 33, border, 0.5f));
    row("pay slip: signature line", slip, u"a4"_qs, 0, line(390, 78, 525, 78, border, 0.8f));
    // Fifteen rows of 25 points fill the first page from 580 down to 205. The sixteenth starts the
    // next table at 664 - 16 = 648, the same offset as row one has under its own band.
    row("pay slip: 16th row on page 2", paySlip(16), u"a4"_qs, 1,
        text(Font::Bold, 8, 57, 648, dark, u"Ligne 16"_qs));
    row("pay slip: continuation header", paySlip(16), u"a4"_qs, 1,
        text(Font::Bold, 16, 336.09f, 792, crimson, u"BULLETIN DE PAIE - SUITE"_qs));
    row("pay slip: continuation band", paySlip(16), u"a4"_qs, 1, fill(50, 664, 495, 26, bandFill));
    row("pay slip: totals moved", paySlip(12), u"a4"_qs, 1, fill(310, 575, 235, 100, softFill));
    // The position is the same as in the A4 case above. The receipt formats change the layout of
    // invoices only; a pay slip or a generic document keeps the A4 page.
    row("pay slip: on a thermal format stays A4", slip, u"thermal58"_qs, 0,
        text(Font::Bold, 8, 57, 564, dark, u"Ligne 1"_qs));

    // Client form.
    row("client form: instruction band", clientForm(3), u"a4"_qs, 0, fill(50, 667, 495, 42, bandFill));
    row("client form: instructions", clientForm(3), u"a4"_qs, 0,
        text(Font::Regular, 7.6f, 64, 678, muted,
             u"Merci de renseigner lisiblement chaque information demandée ci-dessous."_qs));
    row("client form: first field", clientForm(3), u"a4"_qs, 0,
        text(Font::Bold, 7.5f, 58, 640, dark, u"Champ 1"_qs));
    // Fields are 31 points apart: the first is at 640 and the seventeenth at 640 - 16 x 31 = 144.
    // An eighteenth would come to 113, so it starts page 2, again at 640.
    row("client form: last field of a page", clientForm(17), u"a4"_qs, 0,
        text(Font::Bold, 7.5f, 58, 144, dark, u"Champ 17"_qs));
    row("client form: its writing line", clientForm(17), u"a4"_qs, 0,
        line(58, 129, 537, 129, Colour{0.78f, 0.80f, 0.85f}, 0.7f));
    row("client form: 18th field on page 2", clientForm(18), u"a4"_qs, 1,
        text(Font::Bold, 7.5f, 58, 640, dark, u"Champ 18"_qs));
    row("client form: continuation title", clientForm(18), u"a4"_qs, 1,
        textRight(Font::Bold, 16, 545, 792, crimson, u"FORMULAIRE CLIENT - SUITE"_qs));
    // The form repeats its date line on continuation pages, where the invoice leaves its second
    // subtitle out. A change to a shared page header has to respect both.
    row("client form: date line on every page", clientForm(18), u"a4"_qs, 1,
        textRight(Font::Bold, 8.5f, 545, 772, headerGrey, u"Date : ____ / ____ / ______"_qs));
    // The input stops at the title, so this date line comes from the layout and not from the
    // document. It has the same text as the one clientForm() supplies.
    row("client form: default date line", QStringList(establishment) << u"FORMULAIRE CLIENT"_qs, u"a4"_qs, 0,
        textRight(Font::Bold, 8.5f, 545, 772, headerGrey, u"Date : ____ / ____ / ______"_qs));
    // The title itself contains the words that introduce the fields, so the fields begin on the
    // very next line. "Date : 1" is therefore expected as the first field and not as the date of
    // the header.
    row("client form: title holding FORMULAIRE VIERGE",
        QStringList(establishment) << u"FORMULAIRE CLIENT - FORMULAIRE VIERGE"_qs << u"Date : 1"_qs
                                   << u"Nom"_qs,
        u"a4"_qs, 0, text(Font::Bold, 7.5f, 58, 640, dark, u"Date : 1"_qs));

    // Thermal receipt.
    row("receipt: establishment name larger", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Bold, 10.2f, 10, 177.4f, dark, u"HÔTEL"_qs));
    row("receipt: title in brand colour", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Bold, 8.7f, 10, 166.2f, brand, u"FACTURE RESTAURATION"_qs));
    row("receipt: item name", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Bold, 8.2f, 10, 111.4f, brand, u"Café"_qs));
    // An item with four cells takes three lines on the receipt, 11.2 points apart: the name at
    // 111.4, the two middle cells joined by a dash at 100.2, and the total at 89.
    row("receipt: middle cells joined", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Regular, 8.2f, 10, 100.2f, dark, u"Qté 1 — P.U 1 Ar"_qs));
    // The paper width in points is 80 x 72 / 25.4, hence 5760 / 25.4 = 226.77, and the text ends
    // 10 points inside it. The 58 mm case uses 58 x 72 = 4176 and a margin of 8.
    row("receipt: amount right-aligned", smallReceipt, u"thermal80"_qs, 0,
        textRight(Font::Bold, 8.2f, 5760.0f / 25.4f - 10.0f, 89, dark, u"Total 1 Ar"_qs));
    row("receipt: grand total", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Bold, 8.2f, 10, 37.2f, crimson, u"TOTAL TTC"_qs));
    row("receipt: amount in words", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Regular, 7.8f, 10, 26, muted, u"Montant en lettres : un ariary."_qs));
    row("receipt: thanks line 1.6 above the edge", smallReceipt, u"thermal80"_qs, 0,
        text(Font::Regular, 7.8f, 10, 1.6f, muted, u"Merci de votre visite."_qs));
    row("receipt: 58 mm right edge", smallReceipt, u"thermal58"_qs, 0,
        textRight(Font::Bold, 7.4f, 4176.0f / 25.4f - 8.0f, 85, dark, u"Total 1 Ar"_qs));
    // Without a colon there is no value to cut off, so an empty text is expected at the right
    // edge. The bare label still has to pass through the totals branch without a failure.
    row("receipt: tax line without colon", {u"H"_qs, u"FACTURE X"_qs, u"TVA exonérée"_qs}, u"thermal80"_qs, 0,
        textRight(Font::Regular, 8.2f, 5760.0f / 25.4f - 10.0f, 89.2f, dark, QString()));
    // A 480x320 logo is reduced to 24 x 16 points. The page grows by 30 points, from 190.40 to
    // 220.40, so the logo's top at 196.4 + 16 = 212.4 lies 8 points under the edge.
    row("receipt: logo centred above the name", QStringList(smallReceipt) << logoLine(480, 320),
        u"thermal80"_qs, 0,
        op([](PageContent &p) { p.drawLogo(24, 16, (5760.0f / 25.4f - 24.0f) / 2.0f, 196.4f); }));
}

void TestLayouts::drawing() {
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    QFETCH(int, page);
    QFETCH(QByteArray, expected);
    QFETCH(bool, present);

    const auto parsed = parsePdf(buildDocumentPdf(lines, format));
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    // This comes before pageLines() so that a document with too few pages fails here and is not
    // indexed out of range. It also keeps an "absent" case from passing merely because its page
    // does not exist.
    QVERIFY(page < parsed.pageCount());
    const QByteArrayList drawn = parsed.pageLines(page);
    // The comparison is on whole drawing lines, so a difference in font, colour or position counts
    // as missing even when the text is on the page. The warning then lists every line of the page,
    // which shows what was drawn instead.
    if (drawn.contains(expected) != present) {
        qWarning().noquote() << "page" << page << "holds:\n" << QString::fromLatin1(drawn.join('\n'));
        const QByteArray message =
            (present ? QByteArray("expected line missing: ") : QByteArray("unexpected line: ")) + expected;
        QFAIL(message.constData());
    }
}

void TestLayouts::pages_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QByteArray>("mediaBox");

    const QByteArray a4("[0 0 595.00 842.00]");
    // The title counts as a body line, because the generic layout prints it again as a heading.
    // RAPPORT and 46 more lines make 47, one more than a page holds.
    QStringList body47{u"RAPPORT"_qs};
    for (int i = 1; i < 47; ++i)
        body47 << QStringLiteral("ligne %1").arg(i);
    // Twenty times "mot " without its last space is 79 characters, which A4 prints on one line.
    // Cut at 60, each line becomes 15 words and then 5, so the 40 lines turn into 80 and need a
    // second page.
    QStringList longStatement{u"RAPPORT"_qs};
    for (int i = 0; i < 40; ++i)
        longStatement << QStringLiteral("mot ").repeated(20).trimmed();

    QTest::newRow("generic: empty") << QStringList{} << u"a4"_qs << 1 << a4;
    QTest::newRow("generic: 46 body lines") << body47.mid(0, 46) << u"a4"_qs << 1 << a4;
    QTest::newRow("generic: 47 body lines") << body47 << u"a4"_qs << 2 << a4;
    QTest::newRow("generic: 80 characters on A4") << longStatement << u"a4"_qs << 1 << a4;
    QTest::newRow("generic: wrapped at 60 on A5")
        << longStatement << u"a5"_qs << 2 << QByteArray("[0 0 420.00 595.00]");
    QTest::newRow("generic: thermal format is A4") << body47 << u"thermal80"_qs << 2 << a4;
    // All fourteen rows fit on the first page; the second one is there for the totals alone. With
    // fifteen rows the count is the same, but the last row moves as well.
    QTest::newRow("invoice: 14 rows") << orderInvoice(14) << u"a4"_qs << 2 << a4;
    QTest::newRow("invoice: 11 rows keep their totals") << orderInvoice(11) << u"a4"_qs << 1 << a4;
    QTest::newRow("invoice: 15 rows") << orderInvoice(15) << u"a4"_qs << 2 << a4;
    QTest::newRow("invoice: a5") << orderInvoice(1) << u"a5"_qs << 1 << QByteArray("[0 0 420.00 595.00]");
    QTest::newRow("invoice: upper-case format")
        << orderInvoice(1) << u"A5"_qs << 1 << QByteArray("[0 0 420.00 595.00]");
    QTest::newRow("invoice: unknown format") << orderInvoice(1) << u"letter"_qs << 1 << a4;
    // Two short lines need far less than 160 points, so this case fixes the lowest height of a
    // receipt page. The next two are taller and follow their content.
    QTest::newRow("receipt: 58 mm, few lines")
        << QStringList{u"H"_qs, u"FACTURE X"_qs} << u"thermal58"_qs << 1 << QByteArray("[0 0 164.41 160.00]");
    QTest::newRow("receipt: 80 mm height")
        << smallReceipt << u"thermal80"_qs << 1 << QByteArray("[0 0 226.77 190.40]");
    QTest::newRow("receipt: with logo") << (QStringList(smallReceipt) << logoLine(480, 320))
                                        << u"thermal80"_qs << 1 << QByteArray("[0 0 226.77 220.40]");
    QTest::newRow("pay slip: 11 rows") << paySlip(11) << u"a4"_qs << 1 << a4;
    QTest::newRow("pay slip: 12 rows move the totals") << paySlip(12) << u"a4"_qs << 2 << a4;
    QTest::newRow("client form: 17 fields") << clientForm(17) << u"a4"_qs << 1 << a4;
    QTest::newRow("client form: 18 fields") << clientForm(18) << u"a4"_qs << 2 << a4;
    QTest::newRow("client form: no field") << clientForm(0) << u"a4"_qs << 1 << a4;
}

void TestLayouts::pages() {
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    QFETCH(int, pages);
    QFETCH(QByteArray, mediaBox);

    const auto parsed = parsePdf(buildDocumentPdf(lines, format));
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    QCOMPARE(parsed.pageCount(), pages);
    // Page dictionaries are expected at entries 2, 4, 6 and so on, with one other object between
    // two pages. This depends on the order in which the writer emits its objects, so a change
    // there has to be followed here. Each page is checked, not only the first.
    for (int i = 0; i < pages; ++i)
        QVERIFY(parsed.objects[2 * i + 2].body.contains(QByteArray("/MediaBox " + mediaBox)));
}

void TestLayouts::pageOrder() {
    // Footers come last on each page, once the number of pages is known; the closing sentence
    // of the invoice follows the footer of the last page.
    const auto parsed = parsePdf(buildDocumentPdf(orderInvoice(15), u"a4"_qs));
    QCOMPARE(parsed.pageCount(), 2);
    const QByteArrayList first = parsed.pageLines(0);
    QCOMPARE(first.last(), textRight(Font::Regular, 7.2f, 545, 33, palette::footerGrey, u"Page 1 / 2"_qs));
    const QByteArrayList last = parsed.pageLines(1);
    // The page number is the last line but one, because the closing sentence is drawn after the
    // footer. The first page ends with its footer, which also shows that the sentence was not
    // drawn there.
    QCOMPARE(last.at(last.size() - 2),
             textRight(Font::Regular, 7.2f, 545, 33, palette::footerGrey, u"Page 2 / 2"_qs));
    QCOMPARE(last.last(), text(Font::Oblique, 7.8f, 50, 62, palette::muted,
                               u"Merci de votre visite et à très bientôt."_qs));

    // The generic layout repeats its title on every page.
    QStringList lines{u"RAPPORT"_qs};
    for (int i = 0; i < 50; ++i)
        lines << u"x"_qs;
    const auto generic = parsePdf(buildDocumentPdf(lines, u"a4"_qs));
    QCOMPARE(generic.pageLines(1).first(), text(Font::Bold, 18, 50, 792, palette::brand, u"RAPPORT"_qs));
    // The second page holds the title and its rule, five body lines and the page number. The five
    // come from 51 input lines less the 46 that fit on page one.
    QCOMPARE(generic.pageLines(1).size(), 2 + 5 + 1);
}

// The third column lists texts that pdftotext has to find in the result. They check that the fonts
// and their encoding can be read back by other programs, which the comparison of drawing lines
// cannot show.
void TestLayouts::externalTools_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("texts");

    const QStringList order = fixture("invoice-order.txt");
    QTest::newRow("order invoice") << order << u"a4"_qs
                                   << QStringList{u"FACTURE RESTAURATION"_qs, u"Rakoto Jean"_qs,
                                                  u"Total 50.000 Ar"_qs, u"Arrêtée la présente facture"_qs,
                                                  u"Page 1 / 1"_qs};
    QTest::newRow("order invoice, A5") << order << u"a5"_qs << QStringList{u"FACTURE RESTAURATION"_qs};
    QTest::newRow("80 mm receipt") << order << u"thermal80"_qs
                                   << QStringList{u"Zébu grillé sauce au poivre vert"_qs, u"TOTAL TTC"_qs,
                                                  u"Merci de votre visite."_qs};
    QTest::newRow("58 mm receipt with logo") << (QStringList(order) << logoLine(480, 320)) << u"thermal58"_qs
                                             << QStringList{u"HÔTEL DES ORCHIDÉES"_qs};
    QTest::newRow("client bill") << fixture("invoice-bill.txt") << u"a4"_qs
                                 << QStringList{u"FACTURE CLIENT"_qs, u"Rasoanaivo Hanitra"_qs,
                                                u"Blanchisserie"_qs};
    QTest::newRow("long invoice") << orderInvoice(30) << u"a4"_qs
                                  << QStringList{u"FACTURE RESTAURATION - SUITE"_qs, u"Page 3 / 3"_qs};
    QTest::newRow("pay slip") << fixture("payslip.txt") << u"a4"_qs
                              << QStringList{u"BULLETIN DE PAIE"_qs, u"Randria Miora"_qs, u"NET À PAYER"_qs,
                                             u"Signature de l'employeur"_qs};
    QTest::newRow("client form") << fixture("client-form.txt") << u"a4"_qs
                                 << QStringList{u"FORMULAIRE CLIENT"_qs, u"Nationalité"_qs,
                                                u"FORMULAIRE VIERGE À COMPLÉTER PAR LE CLIENT"_qs};
    QTest::newRow("statement") << fixture("statement.txt") << u"a4"_qs
                               << QStringList{u"SYNTHÈSE FINANCIÈRE"_qs, u"Achat Stock"_qs};
    // Œ, the long dash and the euro sign exist in Windows-1252 and have to survive. Omega does
    // not, and is expected as a question mark with the rest of the word intact.
    QTest::newRow("Windows-1252 extras") << QStringList{u"Œuvre — 12 €"_qs, u"Ωmega"_qs} << u"a4"_qs
                                         << QStringList{u"Œuvre — 12 €"_qs, u"?mega"_qs};
}

void TestLayouts::externalTools() {
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    QFETCH(QStringList, texts);

    const QByteArray pdf = buildDocumentPdf(lines, format);
    const auto parsed = parsePdf(pdf);
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    bool skipped = false;
    const QString problem = orvalia::test::checkWithExternalTools(pdf, texts, &skipped);
    // Missing tools skip the case and do not fail it, and this has to be looked at before
    // `problem`. The document has already been through parsePdf() by then, so a skipped case still
    // had its structure checked.
    if (skipped)
        QSKIP("qpdf and pdftotext are not installed");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::hostileInput_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");

    // A line of 5000 separators with nothing between them gives far more cells than a table has
    // columns. It is tried on the invoice, the receipt and the pay slip, since each splits rows
    // for its own table.
    const QString bars(5000, u'|');
    QTest::newRow("only bars, invoice") << QStringList{u"FACTURE "_qs, u"DÉTAILS"_qs, bars} << u"a4"_qs;
    QTest::newRow("only bars, receipt") << QStringList{u"FACTURE "_qs, bars, bars} << u"thermal58"_qs;
    QTest::newRow("only bars, pay slip") << QStringList{u"BULLETIN DE PAIE"_qs, bars} << u"a4"_qs;
    // There is no space in the line, so wrapping cannot wait for the end of a word and has to cut
    // inside it. The next case does the same at the receipt's narrow width.
    QTest::newRow("huge line") << QStringList{QString(200000, u'é')} << u"a5"_qs;
    QTest::newRow("huge word in a receipt")
        << QStringList{u"FACTURE "_qs + QString(20000, u'x')} << u"thermal80"_qs;
    QTest::newRow("invalid UTF-8") << QStringList{QString::fromUtf8("\xC3\x28\xFF\xFE FACTURE ")} << u"a4"_qs;
    // The low surrogate comes first and the high one second, so the two never form a valid pair
    // and each has to be handled alone.
    QTest::newRow("lone surrogates") << QStringList{u"FACTURE "_qs + QChar(0xDC00) + QChar(0xD800)}
                                     << u"a4"_qs;
    QTest::newRow("title is the first line") << QStringList{u"FACTURE X"_qs} << u"thermal58"_qs;
    // The markers come in an order that no real invoice has, with the totals before the title.
    // Code that takes the lines between two markers then meets an end that lies before its start.
    QTest::newRow("markers in odd order")
        << QStringList{u"Sous-total HT"_qs, u"CLIENT :"_qs, u"DÉTAILS"_qs, u"FACTURE X"_qs, u"TOTAL TTC"_qs}
        << u"a4"_qs;
    QTest::newRow("pay slip markers reversed") << QStringList{u"Salaire brut : 1"_qs, u"DÉSIGNATION | x"_qs,
                                                              u"Personnel :"_qs, u"BULLETIN DE PAIE"_qs}
                                               << u"a4"_qs;
    QTest::newRow("broken logo line") << QStringList{u"FACTURE X"_qs, u"__HOTEL_LOGO_JPEG__:"_qs} << u"a4"_qs;
    // The data begins with FF D8, the bytes that open a JPEG, and goes on with 4 MiB of the same
    // letter. It has the right start and a declared size but no picture inside, and as Base64 it
    // makes a line of about 5.6 million characters.
    QByteArray largest(4 * 1024 * 1024, 'x');
    largest[0] = '\xFF';
    largest[1] = '\xD8';
    QTest::newRow("4 MiB logo") << QStringList{u"FACTURE X"_qs, u"__HOTEL_LOGO_JPEG__:4096x3906:"_qs +
                                                                    QString::fromLatin1(largest.toBase64())}
                                << u"thermal80"_qs;
}

void TestLayouts::hostileInput() {
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    const auto parsed = parsePdf(buildDocumentPdf(lines, format));
    // Nothing is said about what such input looks like on the page. The requirement is that the
    // engine returns, and that the result is a well-formed PDF with at least one page.
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
    QVERIFY(parsed.pageCount() >= 1);
}

// A statement of `entries` movements, as the restaurant statement composes it.
QStringList longStatement(int entries) {
    QStringList lines{u"ÉTAT FINANCIER DU RESTAURANT"_qs, u"Période : du 01/01/2016 au 31/12/2025"_qs,
                      QString(), u"DÉTAIL DES MOUVEMENTS"_qs};
    for (int i = 0; i < entries; ++i) {
        // The day is i % 28 + 1, written with two digits, so it runs from 01 to 28 and each date
        // exists. The table number and the amount vary too, so lines that were swapped or lost
        // would change the bytes.
        lines << QStringLiteral("%1/05/2024 | RECETTE | Encaissement restauration — Table %2")
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 40)
              << QStringLiteral("Montant : %1 Ar").arg(12000 + i);
        // One entry in 97, the first included, adds a line too long for the page width. Wrapped
        // lines then fall at changing places, so page breaks cannot be worked out by dividing the
        // number of input lines.
        if (i % 97 == 0)
            lines << u"Une description longue qui passe la largeur d'une ligne de la page et se coupe "
                     u"en deux ou trois lignes selon le format choisi pour le document"_qs;
    }
    return lines;
}

void TestLayouts::streamedEqualsWhole_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");

    QTest::newRow("statement of 60 pages") << longStatement(1300) << u"a4"_qs;
    QTest::newRow("statement of 60 pages, A5") << longStatement(1300) << u"A5"_qs;
    QTest::newRow("statement with a logo line") << (longStatement(100) << logoLine(8, 6)) << u"a4"_qs;
    // With 46 lines the page is exactly full, and with 47 one line is left over. A counting pass
    // and a drawing pass that disagree by one line would show here, in the number of pages printed
    // in the footer.
    QTest::newRow("exactly one full page") << QStringList(46, u"x"_qs) << u"a4"_qs;
    QTest::newRow("one line past a page") << QStringList(47, u"x"_qs) << u"a4"_qs;
    QTest::newRow("empty first line") << QStringList{QString(), u"a"_qs} << u"a4"_qs;
    QTest::newRow("no line") << QStringList() << u"a4"_qs;
    QTest::newRow("huge line") << QStringList{QString(200000, u'é')} << u"a5"_qs;
    QTest::newRow("order invoice") << orderInvoice(30) << u"a4"_qs;
    QTest::newRow("receipt") << (fixture("invoice-order.txt") << logoLine(480, 320)) << u"thermal58"_qs;
    QTest::newRow("pay slip") << fixture("payslip.txt") << u"a4"_qs;
    QTest::newRow("client form") << fixture("client-form.txt") << u"a4"_qs;
    // A report's table markers are read by its own layout, never printed as text.
    QTest::newRow("report") << QStringList{u"HÔTEL"_qs,
                                           u"Lot IV"_qs,
                                           u"Tél : 034"_qs,
                                           u"NIF : 1"_qs,
                                           u"RAPPORT"_qs,
                                           u"Recettes et dépenses"_qs,
                                           u"Période : décembre 2026"_qs,
                                           u"§TABLE Chiffres clés"_qs,
                                           u"§COLS Indicateur | décembre 2026"_qs,
                                           u"§ALIGN L | R"_qs,
                                           u"§ROW Recettes | 89.529.000 Ar"_qs}
                            << u"a4"_qs;
}

// The same lines go through both entry points, once written to a device and once returned as
// bytes, and the two results have to be identical to the byte.
void TestLayouts::streamedEqualsWhole() {
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    QByteArray streamed;
    QBuffer device(&streamed);
    QVERIFY(device.open(QIODevice::WriteOnly));
    QVERIFY(writeDocumentPdf(linesOf(lines), format, device));
    const QByteArray whole = buildDocumentPdf(lines, format);
    // The sizes are compared first because a difference there gives a short, readable message. The
    // contents go through QVERIFY, which does not try to print two whole PDF files when they
    // differ.
    QCOMPARE(streamed.size(), whole.size());
    QVERIFY(streamed == whole);
    const auto parsed = parsePdf(streamed);
    QVERIFY2(parsed.problem.isEmpty(), qPrintable(parsed.problem));
}

void TestLayouts::streamedPagesLeaveAsTheyAreDrawn() {
    // The source is read twice: once to count the pages, once to draw them. By the time it hands
    // its last line, most of the file is already in the device.
    const QStringList lines = longStatement(6000);
    int readings = 0;
    qint64 writtenBeforeTheLastLine = 0;
    QByteArray pdf;
    QBuffer device(&pdf);
    QVERIFY(device.open(QIODevice::WriteOnly));
    // The source is a function that hands its lines to the sink it is given, and it has to deliver
    // the same ones each time it is called. This one also counts the calls and notes how much the
    // device holds at the end of each.
    const LineSource source = [&](const LineSink &sink) {
        ++readings;
        for (const QString &line : lines) {
            // The last line is recognised by its address and not by its text, since lines may
            // repeat. This works because the loop goes over the const list by reference, so both
            // sides point into the same storage.
            if (&line == &lines.constLast())
                writtenBeforeTheLastLine = device.size();
            sink(line);
        }
    };
    QVERIFY(writeDocumentPdf(source, u"a4"_qs, device));
    QCOMPARE(readings, 2);
    // 6000 entries give 4 + 12000 + 62 = 12066 input lines. At 46 to a page that is already more
    // than 262 pages, before counting the lines that wrap.
    QVERIFY(parsePdf(pdf).pageCount() > 250);
    // More than nine tenths of the file has to be out before the last line arrives. A writer that
    // gathered the document in memory and wrote it at the end would leave the device almost empty
    // at that point.
    QVERIFY2(writtenBeforeTheLastLine > pdf.size() * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2 bytes").arg(writtenBeforeTheLastLine).arg(pdf.size())));

    // A device that refuses the bytes is said.
    QBuffer readOnly;
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    // Qt prints this warning when write() is refused. Announcing it keeps it out of the log, and
    // Qt Test fails the test if it does not appear, so the case also proves that a write was
    // really attempted.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!writeDocumentPdf(linesOf(lines), u"a4"_qs, readOnly));
}

// The tests run without an application object, so the document engine has to work without one, and
// a layout that came to need one would fail here.
QTEST_APPLESS_MAIN(TestLayouts)
#include "tst_layouts.moc"
