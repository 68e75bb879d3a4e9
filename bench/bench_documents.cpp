// Time to build whole PDF files with the document engine, for the documents the application
// prints most: a one-page invoice, a long financial statement, a pay slip and a receipt with
// the establishment's logo.

#include "documents/DocumentEngine.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Heading lines shared by the invoice, the receipt and the pay slip. The list ends with an empty
// entry, so a caller appends its title straight after it.
QStringList establishment() {
    return {QStringLiteral("HÔTEL DES ORCHIDÉES"), QStringLiteral("Lot II M 45 Analakely, Antananarivo"),
            QStringLiteral("Tél : 034 12 345 67   Email : contact@orchidees.mg"),
            QStringLiteral("NIF : 4001234567   STAT : 55101 11 2020 0 01234"), QString()};
}

QStringList invoice() {
    QStringList lines = establishment();
    lines << QStringLiteral("FACTURE RESTAURATION") << QStringLiteral("N° LX3K9Q2-7HF2K1A")
          << QStringLiteral("Date : 14/12/2026") << QString() << QStringLiteral("CLIENT : Rakoto Jean")
          << QStringLiteral("Téléphone : 034 00 000 01") << QStringLiteral("Chambre : 12") << QString()
          << QStringLiteral("DÉTAILS");
    // The totals below are fixed text, not computed: 8 dishes at 50.000 make 400.000, 20% of that
    // is 80.000, and the sum is 480.000. Changing the number of dishes or a price means changing
    // those lines and the amount in words too.
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("Plat du jour numéro %1 | Qté 2 | P.U 25.000 Ar | Total 50.000 Ar").arg(i);
    lines << QString() << QStringLiteral("Sous-total HT : 400.000 Ar")
          << QStringLiteral("TVA 20% : 80.000 Ar") << QStringLiteral("TOTAL TTC : 480.000 Ar") << QString()
          << QStringLiteral("Montant en lettres : quatre cent quatre-vingt mille ariary.") << QString()
          << QStringLiteral("Merci de votre visite.");
    return lines;
}

QStringList statement30Pages() {
    QStringList lines{QStringLiteral("ÉTAT FINANCIER DU RESTAURANT"),
                      QStringLiteral("Période : décembre 2026")};
    // The loop is bounded by lines, not entries: it stops at 30 × 46 = 1380, title and group
    // headings included. That takes 1252 entries, since each full group of 20 fills 22 lines.
    for (int i = 0; lines.size() < 30 * 46; ++i) {
        if (i % 20 == 0)
            lines << QString() << QStringLiteral("OPÉRATIONS DU %1/12/2026").arg(i / 20 + 1);
        // The day wraps after 28 while the amount keeps growing, so entry 0 is day 1 at 10000 and
        // entry 28 is day 1 again at 17000.
        lines << QStringLiteral("%1/12/2026 - Achat Stock - Livraison de légumes et de viande : %2 Ar")
                     .arg(i % 28 + 1)
                     .arg(10000 + i * 250);
    }
    return lines;
}

QStringList paySlip() {
    QStringList lines = establishment();
    // The figures agree with each other: 850.000 + 42.500 = 892.500 gross, 8.925 + 8.925 + 70.000
    // = 87.850 deducted, 804.650 net. Nothing computes them, so they must be edited together.
    lines << QStringLiteral("BULLETIN DE PAIE") << QStringLiteral("Période : Décembre 2026")
          << QStringLiteral("Date d'émission : 31/12/2026") << QString()
          << QStringLiteral("Personnel : Randria Miora") << QStringLiteral("Fonction : Réceptionniste")
          << QStringLiteral("Matricule : EMP-007") << QString()
          << QStringLiteral("DÉSIGNATION | GAINS | DÉDUCTIONS | NET À PAYER")
          << QStringLiteral("Salaire de base | 850.000 Ar | |")
          << QStringLiteral("Heures supplémentaires | 42.500 Ar | |")
          << QStringLiteral("CNaPS (1%) | | 8.925 Ar |") << QStringLiteral("OSTIE (1%) | | 8.925 Ar |")
          << QStringLiteral("IRSA | | 70.000 Ar |") << QStringLiteral("Net à payer | | | 804.650 Ar")
          << QString() << QStringLiteral("Salaire brut : 892.500 Ar")
          << QStringLiteral("Total déductions : 87.850 Ar") << QStringLiteral("NET À PAYER : 804.650 Ar")
          << QString()
          << QStringLiteral("Montant en lettres : huit cent quatre mille six cent cinquante ariary.")
          << QStringLiteral("Statut : Payé");
    return lines;
}

// A logo line as the application makes it for a 480 × 320 picture: a JPEG of a few tens of
// kilobytes. The engine trusts the declared size and copies the bytes, so their content does
// not matter beyond the JPEG signature.
QStringList receiptWithLogo() {
    QByteArray jpeg(36 * 1024, '\x5A');
    jpeg[0] = '\xFF';
    jpeg[1] = '\xD8';
    QStringList lines = invoice();
    // The picture travels as text inside an ordinary line, after its size. Base64 turns the 36,864
    // bytes into 49,152 characters, all ASCII, so the Latin-1 conversion loses nothing.
    lines << QStringLiteral("__HOTEL_LOGO_JPEG__:480x320:") + QString::fromLatin1(jpeg.toBase64());
    return lines;
}

// The caller builds the lines before the timed loop, so only the engine's work and the release of
// each PDF are measured.
void run(benchmark::State &state, const QStringList &lines, const QString &format) {
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = orvalia::documents::buildDocumentPdf(lines, format);
        // Using the result keeps the compiler from discarding the build as unused.
        benchmark::DoNotOptimize(pdf.constData());
        bytes = pdf.size();
    }
    // Throughput multiplies the last PDF's size by the iterations, which relies on the same lines
    // giving the same size each time.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["pdf_bytes"] = double(bytes);
}

void BM_InvoiceA4(benchmark::State &state) {
    run(state, invoice(), QStringLiteral("a4"));
}

void BM_GenericStatement30Pages(benchmark::State &state) {
    run(state, statement30Pages(), QStringLiteral("a4"));
}

void BM_PaySlip(benchmark::State &state) {
    run(state, paySlip(), QStringLiteral("a4"));
}

void BM_Receipt80WithLogo(benchmark::State &state) {
    run(state, receiptWithLogo(), QStringLiteral("thermal80"));
}

} // namespace

BENCHMARK(BM_InvoiceA4);
BENCHMARK(BM_GenericStatement30Pages);
BENCHMARK(BM_PaySlip);
BENCHMARK(BM_Receipt80WithLogo);

// The generated main creates no Qt application object, so the engine has to run without one here.
BENCHMARK_MAIN();
