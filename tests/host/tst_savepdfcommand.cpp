// The host's command dispatcher and the save_pdf_text command, with a scripted save dialog and
// real files in a temporary folder.

#include "documents/DocumentEngine.h"
#include "host/CommandDispatcher.h"
#include "host/SavePdfCommand.h"
#include "widgets/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalia::documents;
using namespace orvalia::widgets;
using namespace orvalia::host;

namespace {

// Answers the save dialog with a prepared path (empty: cancelled) and remembers what it was asked.
class ScriptedSaveDialog final : public FileDialogs {
public:
    QString answer;
    QString suggestedName;
    QString filterName;
    QString extension;
    // Counts the questions asked, so a test can prove that a call was refused before the dialog
    // was reached.
    int calls = 0;

    QString saveFileName(const QString &suggested, const QString &filter, const QString &ext) override {
        ++calls;
        suggestedName = suggested;
        filterName = filter;
        extension = ext;
        return answer;
    }
    QStringList openFileNames(const QString &, bool) override { return {}; }
};

// Builds the argument object as a caller would send it. An Undefined pageFormat leaves the key
// out, while a Null one is sent as an explicit null, so the tests can tell the two cases apart.
QJsonObject saveArguments(const QString &defaultName, const QStringList &lines,
                          const QJsonValue &pageFormat) {
    QJsonObject arguments{{u"defaultName"_qs, defaultName}, {u"lines"_qs, QJsonArray::fromStringList(lines)}};
    if (!pageFormat.isUndefined())
        arguments.insert(u"pageFormat"_qs, pageFormat);
    return arguments;
}

// Gives an empty array both for a file that cannot be opened and for an empty one. A comparison
// with a document's bytes fails in either case.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Accents, a degree sign and two blank lines in a row, so the byte comparisons below also cover
// text outside ASCII and lines without content.
const QStringList invoiceLines{u"HÔTEL"_qs, u""_qs, u""_qs, u"NIF"_qs, u"FACTURE CLIENT"_qs, u"N° 1"_qs};

} // namespace

class TestSavePdfCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dispatcherRefusals_data();
    void dispatcherRefusals();
    void suggestedName_data();
    void suggestedName();
    void extension_data();
    void extension();
    void cancel();
    void savesDocument_data();
    void savesDocument();
    void replacesExistingFile();
    void unwritableFolder_data();
    void unwritableFolder();
};

void TestSavePdfCommand::dispatcherRefusals_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("error");

    const QJsonArray lines{u"a"_qs};
    // The arguments are empty as well, yet the error names the command: the name is looked up
    // before any argument is checked.
    QTest::newRow("unknown command") << u"save_pdf"_qs << QJsonObject{} << u"Commande inconnue : save_pdf"_qs;
    QTest::newRow("missing defaultName")
        << u"save_pdf_text"_qs << QJsonObject{{u"lines"_qs, lines}} << u"Argument manquant : defaultName"_qs;
    // A null counts as missing, not as a wrong type: the key is present here but the message is
    // the one for an absent argument.
    QTest::newRow("null lines") << u"save_pdf_text"_qs
                                << QJsonObject{{u"defaultName"_qs, u"f"_qs}, {u"lines"_qs, QJsonValue::Null}}
                                << u"Argument manquant : lines"_qs;
    QTest::newRow("lines not an array")
        << u"save_pdf_text"_qs << QJsonObject{{u"defaultName"_qs, u"f"_qs}, {u"lines"_qs, u"a"_qs}}
        << u"Argument de type incorrect : lines"_qs;
    // One element that is not a string refuses the whole array. The message names the argument,
    // not the position of the faulty element.
    QTest::newRow("a line that is not a text")
        << u"save_pdf_text"_qs
        << QJsonObject{{u"defaultName"_qs, u"f"_qs}, {u"lines"_qs, QJsonArray{u"a"_qs, 3}}}
        << u"Argument de type incorrect : lines"_qs;
    // Numbers are not converted: 12 is refused, it does not become the name "12".
    QTest::newRow("defaultName a number")
        << u"save_pdf_text"_qs << QJsonObject{{u"defaultName"_qs, 12}, {u"lines"_qs, lines}}
        << u"Argument de type incorrect : defaultName"_qs;
    // pageFormat may be left out, but once given it must be a text.
    QTest::newRow("pageFormat a number")
        << u"save_pdf_text"_qs
        << QJsonObject{{u"defaultName"_qs, u"f"_qs}, {u"lines"_qs, lines}, {u"pageFormat"_qs, 4}}
        << u"Argument de type incorrect : pageFormat"_qs;
}

void TestSavePdfCommand::dispatcherRefusals() {
    QFETCH(QString, command);
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, error);

    ScriptedSaveDialog dialog;
    // A path is ready, so a refused call that still went on to the dialog would not be mistaken
    // for a cancelled one.
    dialog.answer = u"/nonexistent/never.pdf"_qs;
    CommandDispatcher dispatcher;
    // The command object is a temporary that is gone at the end of this statement, while invoke
    // comes later. What it registers must therefore not point back to it. The dialog is declared
    // before the dispatcher, so it is destroyed after it.
    SavePdfCommand(dialog).registerWith(dispatcher);

    const CommandResult result = dispatcher.invoke(command, arguments);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    // The arguments are checked before the user is asked anything.
    QCOMPARE(dialog.calls, 0);
}

void TestSavePdfCommand::suggestedName_data() {
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("suggested");

    // The ending is compared without regard to case, and the name keeps its own spelling.
    QTest::newRow("upper-case ending kept") << u"FACTURE.PDF"_qs << u"FACTURE.PDF"_qs;
    QTest::newRow("no ending") << u"facture"_qs << u"facture.pdf"_qs;
    // A different ending is kept and .pdf is added after it. This differs from withPdfExtension,
    // which replaces what follows the last dot of a chosen path.
    QTest::newRow("other ending") << u"x.pdf.txt"_qs << u"x.pdf.txt.pdf"_qs;
    // An empty name gets no substitute: only the ending is left.
    QTest::newRow("empty") << QString() << u".pdf"_qs;
}

void TestSavePdfCommand::suggestedName() {
    QFETCH(QString, defaultName);
    QFETCH(QString, suggested);
    QCOMPARE(SavePdfCommand::suggestedFileName(defaultName), suggested);
}

void TestSavePdfCommand::extension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("typed without extension") << u"/tmp/facture"_qs << u"/tmp/facture.pdf"_qs;
    // The user's own extension gives way: the dialog's answer is rewritten, so the file is not
    // written under the exact path that was chosen.
    QTest::newRow("other extension replaced") << u"/tmp/facture.txt"_qs << u"/tmp/facture.pdf"_qs;
    QTest::newRow("upper-case PDF kept") << u"/tmp/FACTURE.PDF"_qs << u"/tmp/FACTURE.PDF"_qs;
    // Only "txt" is replaced. The earlier ".pdf" is part of the base name, hence a.pdf.pdf.
    QTest::newRow("only the last dot counts") << u"/tmp/a.pdf.txt"_qs << u"/tmp/a.pdf.pdf"_qs;
    // The last dot of the whole path stands in "v1.2". Cutting there would give /tmp/v1.pdf, so
    // the search must stop at the last slash.
    QTest::newRow("dot in a folder name") << u"/tmp/v1.2/facture"_qs << u"/tmp/v1.2/facture.pdf"_qs;
    // A trailing dot is an empty extension and is replaced as one, so no double dot appears.
    QTest::newRow("trailing dot") << u"/tmp/facture."_qs << u"/tmp/facture.pdf"_qs;
}

void TestSavePdfCommand::extension() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(SavePdfCommand::withPdfExtension(chosen), written);
}

void TestSavePdfCommand::cancel() {
    ScriptedSaveDialog dialog; // answers "": cancelled
    int built = 0;
    CommandDispatcher dispatcher;
    // The second constructor argument takes the place of the document builder and only counts its
    // calls.
    SavePdfCommand(dialog, [&built](const QStringList &, const QString &) {
        ++built;
        return QByteArray();
    }).registerWith(dispatcher);

    // An empty initialiser makes a Null value, not an Undefined one, so pageFormat is sent here as
    // null.
    const CommandResult result = dispatcher.invoke(u"save_pdf_text"_qs, saveArguments(u"facture"_qs, {}, {}));
    QVERIFY(result.ok);
    // Cancelling is a success whose value is an empty string. A caller tells it from a saved file
    // by that value, not by ok.
    QCOMPARE(result.value, QJsonValue(QString()));
    // The document is built only once a path is known, so a cancelled save costs no work.
    QCOMPARE(built, 0);
    // The default name "facture" has already gained its ending when the dialog receives it.
    QCOMPARE(dialog.suggestedName, u"facture.pdf"_qs);
    QCOMPARE(dialog.filterName, u"Document PDF"_qs);
    QCOMPARE(dialog.extension, u"pdf"_qs);
}

// fileName is what the dialog answers, writtenName the only file expected afterwards, and
// engineFormat the format handed to the engine for the expected bytes.
void TestSavePdfCommand::savesDocument_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QJsonValue>("pageFormat");
    QTest::addColumn<QString>("writtenName");
    QTest::addColumn<QString>("engineFormat");

    QTest::newRow("a4") << u"facture.pdf"_qs << QJsonValue(u"a4"_qs) << u"facture.pdf"_qs << u"a4"_qs;
    QTest::newRow("A5 lower-cased") << u"facture.pdf"_qs << QJsonValue(u"A5"_qs) << u"facture.pdf"_qs
                                    << u"a5"_qs;
    QTest::newRow("THERMAL58 lower-cased")
        << u"ticket.pdf"_qs << QJsonValue(u"THERMAL58"_qs) << u"ticket.pdf"_qs << u"thermal58"_qs;
    // Undefined makes saveArguments drop the key. An absent format and a null one both fall back
    // to a4.
    QTest::newRow("missing format") << u"facture.pdf"_qs << QJsonValue(QJsonValue::Undefined)
                                    << u"facture.pdf"_qs << u"a4"_qs;
    QTest::newRow("null format") << u"facture.pdf"_qs << QJsonValue(QJsonValue::Null) << u"facture.pdf"_qs
                                 << u"a4"_qs;
    QTest::newRow("name typed without extension")
        << u"facture"_qs << QJsonValue(u"a4"_qs) << u"facture.pdf"_qs << u"a4"_qs;
    // The space and the accents must survive on disk while .txt becomes .pdf.
    QTest::newRow("accented name") << u"reçu été.txt"_qs << QJsonValue(u"a4"_qs) << u"reçu été.pdf"_qs
                                   << u"a4"_qs;
}

void TestSavePdfCommand::savesDocument() {
    QFETCH(QString, fileName);
    QFETCH(QJsonValue, pageFormat);
    QFETCH(QString, writtenName);
    QFETCH(QString, engineFormat);

    QTemporaryDir dir;
    ScriptedSaveDialog dialog;
    dialog.answer = dir.filePath(fileName);
    CommandDispatcher dispatcher;
    SavePdfCommand(dialog).registerWith(dispatcher);

    const CommandResult result =
        dispatcher.invoke(u"save_pdf_text"_qs, saveArguments(u"Facture"_qs, invoiceLines, pageFormat));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QString written = dir.filePath(writtenName);
    // The value returned is the path really written, with its extension corrected, not the one the
    // dialog gave.
    QCOMPARE(result.value.toString(), written);
    // This holds only while buildDocumentPdf gives equal bytes for equal arguments. A time or a
    // random identifier in its output would break the comparison.
    QCOMPARE(readFile(written), buildDocumentPdf(invoiceLines, engineFormat));
    // The whole folder is listed, so a leftover temporary file or a second file under the typed
    // name would fail the test. For "facture", only facture.pdf may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{writtenName});
}

void TestSavePdfCommand::replacesExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"facture.pdf"_qs);
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // A long filler, so that old bytes remaining behind a shorter new document would show in the
    // comparison.
    existing.write(QByteArray(100000, 'x'));
    existing.close();

    ScriptedSaveDialog dialog;
    dialog.answer = path;
    CommandDispatcher dispatcher;
    SavePdfCommand(dialog).registerWith(dispatcher);
    const CommandResult result =
        dispatcher.invoke(u"save_pdf_text"_qs, saveArguments(u"facture"_qs, invoiceLines, u"a4"_qs));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(readFile(path), buildDocumentPdf(invoiceLines, u"a4"_qs));
}

void TestSavePdfCommand::unwritableFolder_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("read-only folder holding the previous file") << u"read-only"_qs;
    QTest::newRow("folder that does not exist") << u"missing"_qs;
    QTest::newRow("folder that is a file") << u"file"_qs;
}

void TestSavePdfCommand::unwritableFolder() {
    QFETCH(QString, situation);

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"dossier"_qs);
    // For "missing" nothing is created below, so the parent of this path does not exist.
    const QString path = folder + u"/facture.pdf"_qs;
    if (situation == u"read-only") {
        QVERIFY(QDir().mkdir(folder));
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("ancienne facture");
        previous.close();
        // Without the write right on the folder no entry can be created or replaced in it, while
        // read and execute still let the test read the previous file.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (situation == u"file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Gives the owner the write right back on every way out, the skip included. The guard is
    // declared after the temporary folder, so it runs before that folder is removed.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::Permissions(0x7700)); });
    // A user such as root can write whatever the mode says. The save would then succeed and the
    // refusal could not be observed.
    if (situation == u"read-only" && QFileInfo(folder).isWritable())
        QSKIP("running with rights that ignore folder permissions");

    ScriptedSaveDialog dialog;
    dialog.answer = path;
    CommandDispatcher dispatcher;
    SavePdfCommand(dialog).registerWith(dispatcher);
    const CommandResult result =
        dispatcher.invoke(u"save_pdf_text"_qs, saveArguments(u"facture"_qs, invoiceLines, u"a4"_qs));
    QVERIFY(!result.ok);
    // The error must go on after this prefix: the prefix alone, without a cause, is refused.
    const QString prefix = u"Échec de l'écriture PDF: "_qs;
    QVERIFY2(result.error.startsWith(prefix) && result.error.size() > prefix.size(),
             qPrintable(result.error));
    if (situation == u"read-only") {
        // The previous file is left whole: never a truncated PDF in its place.
        QCOMPARE(readFile(path), QByteArray("ancienne facture"));
    }
}

// No widget is created here, as the dialog is scripted, so the tests run on a core application
// without a display.
QTEST_GUILESS_MAIN(TestSavePdfCommand)
#include "tst_savepdfcommand.moc"
