// savePdf, the application side of the PDF save: what it sends to the host and what the user
// sees for each answer.

#include "support/FakeServices.h"
#include "widgets/CommandBridge.h"
#include "widgets/DialogService.h"
#include "widgets/PdfSave.h"

#include <QJsonArray>
#include <QTest>

// Lets QTest carry a CommandResult in a data column and fetch it back, which goes through
// QVariant. The macro specialises a Qt template, so it has to stay at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(orvalia::widgets::CommandResult)

using namespace orvalia;
using namespace orvalia::widgets;

namespace {

// Answers every command with a prepared result and keeps the last request.
class ScriptedBridge final : public CommandBridge {
public:
    CommandResult answer;
    QString command;
    QJsonObject arguments;
    int calls = 0;

    // Overwrites the previous request, so a test that calls savePdf several times on one bridge
    // must check each request before making the next.
    CommandResult invoke(const QString &name, const QJsonObject &args) override {
        ++calls;
        command = name;
        arguments = args;
        return answer;
    }
};

// The one text that the user sees for a refused command and for an unusable answer alike; the
// technical detail goes only to the log.
const QString failureMessage =
    u"Impossible d'enregistrer le PDF. Vérifiez les droits du dossier choisi puis réessayez."_qs;

} // namespace

class TestPdfSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void request();
    void outcome_data();
    void outcome();
    void withoutDesktopHost();
};

void TestPdfSave::request() {
    ScriptedBridge bridge;
    // An empty path is the host's answer for a cancelled save, so savePdf finishes without a
    // message and only the request matters here.
    bridge.answer = CommandResult::success(QString());
    test::FakeDialogs dialogs;
    savePdf(&bridge, dialogs, u"FACTURE_CLIENT_X1"_qs, {u"HÔTEL"_qs, QString()}, u"thermal80"_qs);
    QCOMPARE(bridge.command, u"save_pdf_text"_qs);
    // The null string must arrive as an empty entry: dropping it would remove a blank line from
    // the document.
    QCOMPARE(bridge.arguments, (QJsonObject{{u"defaultName"_qs, u"FACTURE_CLIENT_X1"_qs},
                                            {u"lines"_qs, QJsonArray{u"HÔTEL"_qs, QString()}},
                                            {u"pageFormat"_qs, u"thermal80"_qs}}));

    // A value typed on several lines never splits a document line.
    savePdf(&bridge, dialogs, u"f"_qs, {u"Rue Rainandriamampandry\n101 Antananarivo"_qs, u"a\r\n\r\nb"_qs});
    // A whole run of line breaks becomes one separator: the \r\n\r\n between a and b gives "a, b",
    // with no empty piece between two commas.
    QCOMPARE(bridge.arguments.value(u"lines"_qs),
             QJsonValue(QJsonArray{u"Rue Rainandriamampandry, 101 Antananarivo"_qs, u"a, b"_qs}));

    // Without a format argument the request still names one, a4, and an empty document is still
    // sent.
    savePdf(&bridge, dialogs, u"f"_qs, {});
    QCOMPARE(bridge.arguments.value(u"pageFormat"_qs), QJsonValue(u"a4"_qs));
}

void TestPdfSave::outcome_data() {
    QTest::addColumn<CommandResult>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("logged"); // empty: nothing logged

    QTest::newRow("saved") << CommandResult::success(u"/home/a/Facture.pdf"_qs) << true
                           << QStringList{u"Fichier PDF enregistré avec succès :\n/home/a/Facture.pdf"_qs}
                           << QString();
    QTest::newRow("cancelled") << CommandResult::success(QString()) << false << QStringList{} << QString();
    QTest::newRow("write failure") << CommandResult::failure(u"Échec de l'écriture PDF: Permission denied"_qs)
                                   << false << QStringList{failureMessage}
                                   << u"PDF save error: Échec de l'écriture PDF: Permission denied"_qs;
    QTest::newRow("argument refused")
        << CommandResult::failure(u"Argument manquant : lines"_qs) << false << QStringList{failureMessage}
        << u"PDF save error: Argument manquant : lines"_qs;
    // The command succeeds here but carries a number, so savePdf has to check the type of the
    // value as well as the success flag before announcing a saved file.
    QTest::newRow("answer that is not a path")
        << CommandResult::success(42) << false << QStringList{failureMessage}
        << u"PDF save error: réponse inattendue de l'hôte"_qs;
}

void TestPdfSave::outcome() {
    QFETCH(CommandResult, answer);
    QFETCH(bool, saved);
    QFETCH(QStringList, shown);
    QFETCH(QString, logged);

    ScriptedBridge bridge;
    bridge.answer = answer;
    test::FakeDialogs dialogs;
    // The expected warning has to be registered before savePdf runs. QTest then swallows it, and
    // fails the test if it never comes.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, logged.toUtf8().constData());
    QCOMPARE(savePdf(&bridge, dialogs, u"Facture"_qs, {u"FACTURE CLIENT"_qs}), saved);
    QCOMPARE(dialogs.waitedAlerts, shown);
    QCOMPARE(dialogs.alerts, shown); // every message waits for the user
    // One call for each save, even after a failure: the command is not tried again behind the
    // user's back.
    QCOMPARE(bridge.calls, 1);
}

void TestPdfSave::withoutDesktopHost() {
    test::FakeDialogs dialogs;
    // A null bridge is a legal argument meaning that there is no desktop host. The user is told so
    // in a message that, unlike the others, does not wait.
    QVERIFY(!savePdf(nullptr, dialogs, u"Facture"_qs, {u"FACTURE CLIENT"_qs}));
    QCOMPARE(dialogs.alerts.size(), 1);
    QVERIFY(dialogs.alerts.first().contains(u"application de bureau"));
    QVERIFY(dialogs.waitedAlerts.isEmpty());
}

QTEST_GUILESS_MAIN(TestPdfSave)
#include "tst_pdfsave.moc"
