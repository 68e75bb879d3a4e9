// orvalia-render, run as a process: same bytes as the engine, and clear failures.

#include "documents/DocumentEngine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program once and blocks until it ends. A start that fails, a run longer than 30 seconds
// and a crash all give exit code -1, which neither the success tests (0) nor failures() (above 0)
// accept.
Run render(const QStringList &arguments, const QByteArray &input = {}) {
    QProcess process;
    process.start(QStringLiteral(ORVALIA_RENDER_PATH), arguments);
    process.write(input);
    // Gives the program the end of its standard input; one that reads to the end would otherwise
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestOrvaliaRender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameBytesAsEngine_data();
    void sameBytesAsEngine();
    void writesFile();
    void failures_data();
    void failures();
};

void TestOrvaliaRender::sameBytesAsEngine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");

    // No bytes must give no lines at all, not one empty line.
    QTest::newRow("empty input is the empty list")
        << QStringList{} << QByteArray() << QStringList{} << u"a4"_qs;
    // The empty line in the middle counts, and the final line feed opens no fourth line: A, empty,
    // B.
    QTest::newRow("final line feed ends the last line")
        << QStringList{u"-"_qs} << QByteArray("A\n\nB\n") << QStringList{u"A"_qs, QString(), u"B"_qs}
        << u"a4"_qs;
    QTest::newRow("no final line feed")
        << QStringList{} << QByteArray("A\nB") << QStringList{u"A"_qs, u"B"_qs} << u"a4"_qs;
    // The option is in capitals and the engine gets the lower-case name, so both spellings must
    // give the same PDF.
    QTest::newRow("format lower-cased")
        << QStringList{u"--format"_qs, u"THERMAL58"_qs} << QByteArray("H\nFACTURE X\n")
        << QStringList{u"H"_qs, u"FACTURE X"_qs} << u"thermal58"_qs;
    QTest::newRow("format with equals sign")
        << QStringList{u"--format=a5"_qs} << QByteArray("Été\n") << QStringList{u"Été"_qs} << u"a5"_qs;
    // The byte FF never occurs in valid UTF-8; it must become one U+FFFD instead of stopping the
    // program.
    QTest::newRow("invalid UTF-8 replaced") << QStringList{} << QByteArray("\xFF\n")
                                            << QStringList{QString(QChar::ReplacementCharacter)} << u"a4"_qs;
}

void TestOrvaliaRender::sameBytesAsEngine() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, lines);
    QFETCH(QString, format);

    const Run run = render(arguments, input);
    QCOMPARE(run.exitCode, 0);
    // Compares the whole PDF, so nothing in it may vary from run to run, such as a time or a
    // random identifier.
    QCOMPARE(run.out, orvalia::documents::buildDocumentPdf(lines, format));
}

void TestOrvaliaRender::writesFile() {
    QTemporaryDir dir;
    const QString input = dir.filePath(u"lignes.txt"_qs);
    const QString output = dir.filePath(u"facture.pdf"_qs);
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("H\nFACTURE CLIENT\n");
    file.close();

    // One option stands before the input path and one after it: their order must not matter.
    const Run run = render({u"-o"_qs, output, input, u"--format"_qs, u"thermal80"_qs});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(),
             orvalia::documents::buildDocumentPdf({u"H"_qs, u"FACTURE CLIENT"_qs}, u"thermal80"_qs));
}

void TestOrvaliaRender::failures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown option") << QStringList{u"--colour"_qs}
                                    << QByteArray("option inconnue : --colour");
    QTest::newRow("unknown format") << QStringList{u"--format"_qs, u"letter"_qs}
                                    << QByteArray("format inconnu");
    QTest::newRow("missing value") << QStringList{u"--format"_qs} << QByteArray("attend une valeur");
    QTest::newRow("unreadable input") << QStringList{u"/nonexistent/lignes.txt"_qs}
                                      << QByteArray("impossible de lire /nonexistent/lignes.txt");
    // Without an input path the program gets the empty standard input, which is a valid document,
    // so the failure comes from the output path alone.
    QTest::newRow("unwritable output") << QStringList{u"-o"_qs, u"/nonexistent/dossier/facture.pdf"_qs}
                                       << QByteArray("impossible d'écrire /nonexistent/dossier/facture.pdf");
}

void TestOrvaliaRender::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    const Run run = render(arguments);
    // Above zero rather than just non-zero: -1 stands for a crash or a timeout and must not pass
    // as a reported error.
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestOrvaliaRender)
#include "tst_orvaliarender.moc"
