/*
 * Checks the text of printed invoices: the lines from hotel header to closing words, the amounts
 * and tax worked out when a record is incomplete, and the PDF file name. JSON records are turned
 * into an InvoiceDocument and composed with hotel settings and a fixed time, then compared as
 * whole lines, by position or by their opening words. Positions depend on the header filling the
 * first five lines, which holds even with empty settings. Logo conversion is passed in as a
 * function, so the tests can count its calls and choose its answer.
 */
#include "domain/frontdesk/Invoice.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

using namespace orvalia::domain;

namespace {

// Set in the machine's own time zone, so a date printed in local time shows the same day wherever
// the tests run.
const QDateTime now(QDate(2024, 5, 2), QTime(9, 30), QTimeZone::systemTimeZone());

// Has no logo; the logo test adds one to a copy. Its tax rate equals the rate used when none is
// given anywhere, so a test of that default must remove it first.
const QJsonObject settings{{"name", "Hôtel des Orchidées"},
                           {"address", "Lot II M 45"},
                           {"phone", "034 12"},
                           {"email", "contact@orchidees.mg"},
                           {"nif", "4001"},
                           {"stat", "5502"},
                           {"currency", "MGA"},
                           {"taxRate", 20}};

// The five lines the settings above produce, the last being the blank separator. The hotel name is
// printed in upper case.
const QStringList header{"HÔTEL DES ORCHIDÉES", "Lot II M 45", "Tél : 034 12   Email : contact@orchidees.mg",
                         "NIF : 4001   STAT : 5502", ""};

// The amounts agree with each other: 80000 + 20000 gives the subtotal 100000, 20 % of it is 20000,
// and the total is 120000.
QJsonObject clientBill() {
    return {{"id", "mj5s3k2a-4fz9q1x"},
            {"guestName", "Rakoto Jean"},
            {"guestPhone", "034 00 000 00"},
            {"guestAddress", "Lot II"},
            {"roomNumber", "101"},
            {"lines", QJsonArray{QJsonObject{{"kind", "Hébergement"},
                                             {"description", "Chambre 101 — 01/05/2024 au 03/05/2024"},
                                             {"amount", 80000}},
                                 QJsonObject{{"kind", "Restauration"},
                                             {"description", "Chambre 101 — restauration — 2 article(s)"},
                                             {"amount", 20000}}}},
            {"subtotal", 100000},
            {"taxRate", 20},
            {"taxAmount", 20000},
            {"totalPrice", 120000}};
}

// Composes without a logo maker. The defaults let a test name only what it changes: the record,
// the kind or the settings.
QStringList lines(const QJsonObject &record, const QString &kind = invoiceKind::clientBill,
                  const QJsonObject &withSettings = settings) {
    return composeInvoiceLines(kind, InvoiceDocument::fromJson(record), withSettings, now);
}

// Returns the first match, or an empty string when no line begins that way, so a missing line
// fails the comparison instead of stopping the test.
QString lineStartingWith(const QStringList &lines, const QString &start) {
    for (const QString &line : lines) {
        if (line.startsWith(start))
            return line;
    }
    return {};
}

} // namespace

class TestInvoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clientBillWithLogo() {
        // Shared by both makers below, so the count runs on through the whole test.
        int logoAsked = 0;
        const LogoLineMaker logo = [&logoAsked](const QString &dataUrl) -> std::optional<QString> {
            ++logoAsked;
            // Keeps what follows the first comma of the data URL, here "AAAA", which shows that
            // the logo from the settings reached the maker.
            return "__HOTEL_LOGO_JPEG__:1x1:" + dataUrl.section(',', 1);
        };
        QJsonObject withLogo = settings;
        withLogo.insert("logo", "data:image/png;base64,AAAA");
        const ComposedInvoice invoice =
            composeInvoice(invoiceKind::clientBill, InvoiceDocument::fromJson(clientBill()), withLogo, now,
                           "thermal80", logo);
        // Compares the whole invoice, so a line added, dropped or moved fails here. The id is
        // printed in upper case, thousands are separated by dots, the currency MGA appears as
        // "Ar", and the logo line comes after the closing words.
        QCOMPARE(invoice.lines,
                 header + (QStringList{"FACTURE CLIENT",
                                       "N° MJ5S3K2A-4FZ9Q1X",
                                       "Date : 02/05/2024",
                                       "",
                                       "CLIENT : Rakoto Jean",
                                       "Téléphone : 034 00 000 00",
                                       "Adresse : Lot II",
                                       "Chambre : 101",
                                       "",
                                       "DÉTAILS",
                                       "Hébergement | Chambre 101 — 01/05/2024 au 03/05/2024 | 80.000 Ar",
                                       "Restauration | Chambre 101 — restauration — 2 article(s) | 20.000 Ar",
                                       "",
                                       "Sous-total HT : 100.000 Ar",
                                       "TVA 20 % : 20.000 Ar",
                                       "TOTAL TTC : 120.000 Ar",
                                       "",
                                       "Montant en lettres : cent vingt mille ariary.",
                                       "",
                                       "Merci de votre visite.",
                                       "__HOTEL_LOGO_JPEG__:1x1:AAAA"}));
        // One invoice asks for the logo once.
        QCOMPARE(logoAsked, 1);
        QCOMPARE(invoice.fileName, "FACTURE_CLIENT_THERMIQUE_80MM_MJ5S3K2A-4FZ9Q1X.pdf");
        QCOMPARE(invoice.pageFormat, "thermal80");

        // Without a logo in the settings the maker is not asked; a logo it cannot convert adds nothing.
        const LogoLineMaker none = [&logoAsked](const QString &) -> std::optional<QString> {
            ++logoAsked;
            return std::nullopt;
        };
        // These settings hold no logo, so the count must still be 1 afterwards.
        QCOMPARE(composeInvoiceLines(invoiceKind::clientBill, InvoiceDocument::fromJson(clientBill()),
                                     settings, now, none)
                     .last(),
                 "Merci de votre visite.");
        QCOMPARE(logoAsked, 1);
        // Here the maker is asked, raising the count to 2, and its empty answer leaves the closing
        // words as the last line.
        QCOMPARE(composeInvoiceLines(invoiceKind::clientBill, InvoiceDocument::fromJson(clientBill()),
                                     withLogo, now, none)
                     .last(),
                 "Merci de votre visite.");
        QCOMPARE(logoAsked, 2);
    }

    void restaurantOrder() {
        // The guest name is empty, so the customer name is printed. The amounts agree: 2 × 25000 +
        // 3 × 2500.5 + 0 gives 57501.5, 20 % of it is 11500.3, and the total is 69001.8.
        const QJsonObject order{
            {"id", "ord-7b"},
            {"guestName", ""},
            {"customerName", "Société Vanille"},
            {"customerPhone", "032 11"},
            {"customerIdCard", "101 221 334"},
            {"items",
             QJsonArray{
                 QJsonObject{{"name", "Zébu aux baies roses"}, {"quantity", 2}, {"priceAtOrder", 25000}},
                 QJsonObject{{"quantity", 3}, {"priceAtOrder", 2500.5}},
                 QJsonObject{{"name", "Jus | maison"}, {"quantity", 1}, {"priceAtOrder", 0}}}},
            {"subtotal", 57501.5},
            {"taxRate", 20},
            {"taxAmount", 11500.3},
            {"totalPrice", 69001.8}};
        const QStringList printed = lines(order, invoiceKind::order);
        // Skips the five header lines and takes everything from the title to the subtotal. An item
        // without a name prints as "Article", and a bar inside a name becomes a slash because " |
        // " separates the columns.
        QCOMPARE(printed.mid(5, 14),
                 (QStringList{
                     "FACTURE RESTAURATION", "N° ORD-7B", "Date : 02/05/2024", "", "CLIENT : Société Vanille",
                     "Téléphone : 032 11", "Pièce d'identité : 101 221 334", "", "DÉTAILS",
                     "Zébu aux baies roses | Qté 2 | P.U 25.000 Ar | Total 50.000 Ar",
                     "Article | Qté 3 | P.U 2.500,50 Ar | Total 7.501,50 Ar",
                     "Jus / maison | Qté 1 | P.U 0 Ar | Total 0 Ar", "", "Sous-total HT : 57.501,50 Ar"}));
        // The fraction is spelled out in hundredths: 69001.8 is 69001 and 80 hundredths.
        QCOMPARE(lineStartingWith(printed, "Montant"),
                 "Montant en lettres : soixante-neuf mille un ariary et quatre-vingts centièmes d’ariary.");
        QCOMPARE(invoiceFileName(invoiceKind::order, "ORD-7B", "a4"), "FACTURE_RESTAURATION_ORD-7B.pdf");
    }

    void figures_data() {
        QTest::addColumn<QJsonObject>("amounts");
        QTest::addColumn<QJsonValue>("settingsRate");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");

        // The settings rate of 10 differs on purpose: the rate stored with the record is the one
        // used.
        QTest::newRow("all given") << QJsonObject{{"subtotal", 100000},
                                                  {"taxRate", 20},
                                                  {"taxAmount", 20000},
                                                  {"totalPrice", 120000}}
                                   << QJsonValue(10) << "Sous-total HT : 100.000 Ar"
                                   << "TVA 20 % : 20.000 Ar"
                                   << "TOTAL TTC : 120.000 Ar";
        // A stored 0 is a real rate and not a missing one, so the settings rate of 20 must not
        // replace it.
        QTest::newRow("rate 0 stays 0")
            << QJsonObject{{"subtotal", 5000}, {"taxRate", 0}, {"totalPrice", 5000}} << QJsonValue(20)
            << "Sous-total HT : 5.000 Ar"
            << "TVA 0 % : 0 Ar"
            << "TOTAL TTC : 5.000 Ar";
        // With no rate in the record, the settings rate applies: 1000 × 5.5 / 100 is 55, giving
        // 1055. Decimals print with a comma.
        QTest::newRow("settings rate")
            << QJsonObject{{"subtotal", 1000}} << QJsonValue(5.5) << "Sous-total HT : 1.000 Ar"
            << "TVA 5,5 % : 55 Ar"
            << "TOTAL TTC : 1.055 Ar";
        // A rate saved as text is read as a number, and its 0 is kept too.
        QTest::newRow("settings rate 0 as text")
            << QJsonObject{{"subtotal", 1000}} << QJsonValue("0") << "Sous-total HT : 1.000 Ar"
            << "TVA 0 % : 0 Ar"
            << "TOTAL TTC : 1.000 Ar";
        // Without a rate in either place, 20 % is used: 1000 gives 200 of tax and 1200 in total.
        QTest::newRow("no rate anywhere")
            << QJsonObject{{"subtotal", 1000}} << QJsonValue() << "Sous-total HT : 1.000 Ar"
            << "TVA 20 % : 200 Ar"
            << "TOTAL TTC : 1.200 Ar";
        // A total without a subtotal is taken as the amount before tax, so the printed total of
        // 1200 is higher than the 1000 given.
        QTest::newRow("total alone is before tax")
            << QJsonObject{{"totalPrice", 1000}} << QJsonValue() << "Sous-total HT : 1.000 Ar"
            << "TVA 20 % : 200 Ar"
            << "TOTAL TTC : 1.200 Ar";
        // A given tax amount wins over the computed one even when it is 0. The rate is still
        // printed as 20 %, although 20 % of 1000 would be 200.
        QTest::newRow("tax 0 given") << QJsonObject{{"subtotal", 1000}, {"taxAmount", 0}} << QJsonValue(20)
                                     << "Sous-total HT : 1.000 Ar"
                                     << "TVA 20 % : 0 Ar"
                                     << "TOTAL TTC : 1.000 Ar";
        QTest::newRow("nothing") << QJsonObject{} << QJsonValue() << "Sous-total HT : 0 Ar"
                                 << "TVA 20 % : 0 Ar"
                                 << "TOTAL TTC : 0 Ar";
        // Numeric text is read, while "abc" and null count as absent. The rate therefore falls
        // back to 10, and the tax becomes 2000 × 10 / 100 = 200.
        QTest::newRow("amounts as text, unreadable ones absent")
            << QJsonObject{{"subtotal", "2000"}, {"taxRate", "abc"}, {"taxAmount", QJsonValue()}}
            << QJsonValue(10) << "Sous-total HT : 2.000 Ar"
            << "TVA 10 % : 200 Ar"
            << "TOTAL TTC : 2.200 Ar";
    }
    void figures() {
        QFETCH(QJsonObject, amounts);
        QFETCH(QJsonValue, settingsRate);
        QFETCH(QString, subtotal);
        QFETCH(QString, tax);
        QFETCH(QString, total);
        QJsonObject withRate = settings;
        // Without this removal the shared rate of 20 would hide whether the "no rate anywhere" row
        // really reaches the default.
        withRate.remove("taxRate");
        // A null in the column means the key is left out of the settings, not stored as null.
        if (!settingsRate.isNull())
            withRate.insert("taxRate", settingsRate);
        const QStringList printed = lines(amounts, invoiceKind::clientBill, withRate);
        QCOMPARE(lineStartingWith(printed, "Sous-total HT"), subtotal);
        QCOMPARE(lineStartingWith(printed, "TVA "), tax);
        QCOMPARE(lineStartingWith(printed, "TOTAL TTC"), total);
        // Also proves that the amount in words is printed at all, even for a total of 0, since a
        // missing line gives an empty string here.
        QVERIFY(lineStartingWith(printed, "Montant en lettres : ").endsWith("ariary."));
    }

    void withoutClientOrSettings() {
        const QStringList printed = lines({{"id", "x1"}}, invoiceKind::clientBill, {});
        // Absent settings keep their lines, with an empty address and placeholders for the two
        // registration numbers, so the title stays at position 5. With no client there is a single
        // placeholder line, and with no items the details heading is followed directly by the
        // blank line.
        QCOMPARE(printed.mid(0, 14),
                 (QStringList{"HÔTEL", "", "Tél :    Email : ", "NIF : NON RENSEIGNÉ   STAT : NON RENSEIGNÉ",
                              "", "FACTURE CLIENT", "N° X1", "Date : 02/05/2024", "",
                              "CLIENT : Client non renseigné", "", "DÉTAILS", "", "Sous-total HT : 0 Ar"}));

        const QStringList phoneOnly = lines({{"customerPhone", "034 99"}});
        // Position 9 is the client line: five header lines, then title, number, date and a blank.
        // The phone is printed even when the name is missing.
        QCOMPARE(phoneOnly.mid(9, 3),
                 (QStringList{"CLIENT : Client non renseigné", "Téléphone : 034 99", ""}));
    }

    void noLineBreakInAnyLine() {
        // The breaks cover the different cases: a single one, a doubled Windows one, and a
        // trailing one.
        QJsonObject multiline = settings;
        multiline.insert("name", "Hôtel\ndes Orchidées");
        multiline.insert("address", "Lot II M 45\r\n\r\nAntananarivo\n");
        QJsonObject bill = clientBill();
        bill.insert("guestName", "Rakoto\nJean");
        bill.insert("guestAddress", "Lot II\nAmbohijatovo\n");
        bill.insert("lines",
                    QJsonArray{QJsonObject{
                        {"kind", "Hébergement"}, {"description", "Ligne 1\nLigne 2"}, {"amount", 1}}});
        const QStringList printed = lines(bill, invoiceKind::clientBill, multiline);
        for (qsizetype i = 0; i < printed.size(); ++i) {
            QVERIFY2(!printed.at(i).contains('\n') && !printed.at(i).contains('\r'),
                     qPrintable(printed.at(i)));
            // The first test on i keeps the look at the previous line from going below index 0.
            QVERIFY2(i == 0 || !printed.at(i).isEmpty() || !printed.at(i - 1).isEmpty(), "two blank lines");
        }
        QCOMPARE(printed.at(0), "HÔTEL, DES ORCHIDÉES");
        // The run of breaks becomes one comma and the trailing break disappears, so no empty part
        // such as ", ," is left behind.
        QCOMPARE(printed.at(1), "Lot II M 45, Antananarivo");
        QVERIFY(printed.contains("CLIENT : Rakoto, Jean"));
        QVERIFY(printed.contains("Adresse : Lot II, Ambohijatovo"));
        QVERIFY(printed.contains("Hébergement | Ligne 1, Ligne 2 | 1 Ar"));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");

        // A4 is the plain case and adds nothing to the name; the other known formats put their own
        // part before the number.
        QTest::newRow("client bill on A4") << "client-bill"
                                           << "AB12"
                                           << "a4"
                                           << "FACTURE_CLIENT_AB12.pdf";
        QTest::newRow("client bill on A5") << "client-bill"
                                           << "AB12"
                                           << "a5"
                                           << "FACTURE_CLIENT_A5_AB12.pdf";
        QTest::newRow("order on 58 mm") << "order"
                                        << "AB12"
                                        << "thermal58"
                                        << "FACTURE_RESTAURATION_THERMIQUE_58MM_AB12.pdf";
        // The format is recognised whatever its case.
        QTest::newRow("order on 80 mm, format in capitals") << "order"
                                                            << "AB12"
                                                            << "THERMAL80"
                                                            << "FACTURE_RESTAURATION_THERMIQUE_80MM_AB12.pdf";
        // An unknown format is named like A4 and is not refused.
        QTest::newRow("unknown format") << "order"
                                        << "AB12"
                                        << "letter"
                                        << "FACTURE_RESTAURATION_AB12.pdf";
        // The slash and the colon are each replaced by a dash, so the number cannot split the
        // path.
        QTest::newRow("characters no file name accepts") << "client-bill"
                                                         << "A/B:1"
                                                         << "a4"
                                                         << "FACTURE_CLIENT_A-B-1.pdf";
    }
    void fileNames() {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        QCOMPARE(invoiceFileName(kind, number, format), fileName);
    }

    void numberWithoutId() {
        // Neither an id nor a page format is given, so both fallbacks are seen in one invoice.
        const ComposedInvoice invoice =
            composeInvoice(invoiceKind::order, InvoiceDocument::fromJson({}), settings, now, QString());
        // The composition time in milliseconds stands in for the missing number, and the same
        // digits must appear in both the printed line and the file name.
        const QString millis = QString::number(now.toMSecsSinceEpoch());
        QCOMPARE(invoice.lines.at(6), "N° " + millis);
        QCOMPARE(invoice.fileName, "FACTURE_RESTAURATION_" + millis + ".pdf");
        // An empty format is reported back as "a4", so the result names a usable page format.
        QCOMPARE(invoice.pageFormat, "a4");
    }
};

// No image is decoded in these tests, as the logo makers are plain functions, so a run without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestInvoice)
#include "tst_invoice.moc"
