/*
 * Checks composeBlankClientForm, which turns hotel settings, a title, field labels separated by
 * line breaks and a moment into the lines and file name of a form to fill in by hand. The tests
 * read the lines by position: ten fixed lines come first, with the title at index 5, then three
 * lines per field. If no label remains, the result is not ready and carries a message instead of
 * lines.
 */
#include "domain/frontdesk/ClientForm.h"

#include <QTest>
#include <QTimeZone>

using namespace orvalia::domain;

namespace {

// Given in UTC, so the date in the file name does not depend on the time zone of the machine.
const QDateTime morning(QDate(2024, 5, 2), QTime(9, 30), Qt::UTC);

} // namespace

class TestClientForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultForm() {
        const QJsonObject settings{{"name", "Hôtel des Orchidées"},
                                   {"address", "Lot II M 45"},
                                   {"phone", "034 12"},
                                   {"email", "contact@orchidees.mg"},
                                   {"nif", "4001"},
                                   {"stat", ""}};
        const BlankClientForm form = composeBlankClientForm(settings, defaultClientFormTitle(),
                                                            defaultClientFormFields().join('\n'), morning);
        QVERIFY(form.isReady());
        // Ten heading lines and 17 default fields of three lines each, 61 in all. A default field
        // added or removed changes this number.
        QCOMPARE(form.lines.size(), 10 + 17 * 3);
        // The hotel name is printed in capitals, and the empty "stat" setting appears as NON
        // RENSEIGNÉ.
        QCOMPARE(
            form.lines.mid(0, 11),
            (QStringList{"HÔTEL DES ORCHIDÉES", "Lot II M 45", "Tél : 034 12   Email : contact@orchidees.mg",
                         "NIF : 4001   STAT : NON RENSEIGNÉ", "", "FORMULAIRE CLIENT",
                         "Date : ____ / ____ / ______", "", "FORMULAIRE VIERGE À COMPLÉTER PAR LE CLIENT", "",
                         "NOM COMPLET ET PRÉNOMS"}));
        QCOMPARE(form.lines.at(11), QString(60, '_'));
        QCOMPARE(form.lines.last(), "");
        // The last field's label sits at index 58, followed by its writing line and an empty line.
        QCOMPARE(form.lines.at(form.lines.size() - 3), "SIGNATURE DU CLIENT");
        QCOMPARE(form.fileName, "FORMULAIRE_CLIENT_2024-05-02.pdf");
    }

    void titlesFieldsAndNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("titleLine");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("fileName");

        // Labels are trimmed and lines of blanks or a lone carriage return are dropped, so five
        // line breaks leave two fields.
        QTest::newRow("blank lines and blanks around labels")
            << "FORMULAIRE CLIENT"
            << "\n  Nom  \n   \n\r\nTéléphone\n"
            << morning << "FORMULAIRE CLIENT" << QStringList{"NOM", "TÉLÉPHONE"}
            << "FORMULAIRE_CLIENT_2024-05-02.pdf";
        // Only the printed title is put in capitals; the file name keeps the case as typed.
        QTest::newRow("own title") << "Fiche d'accueil"
                                   << "Nom" << morning << "FICHE D'ACCUEIL" << QStringList{"NOM"}
                                   << "Fiche_d'accueil_2024-05-02.pdf";
        // Each run of white space becomes one underscore in the file name, while the printed title
        // keeps it unchanged.
        QTest::newRow("runs of white space") << "Formulaire  client\tVIP"
                                             << "Nom" << morning << "FORMULAIRE  CLIENT\tVIP"
                                             << QStringList{"NOM"} << "Formulaire_client_VIP_2024-05-02.pdf";
        // The slash, colon and question mark each become a hyphen, so "1/2:" gives "1-2-".
        // Accented letters stay.
        QTest::newRow("characters no file name accepts")
            << "Fiche 1/2: arrivée?"
            << "Nom" << morning << "FICHE 1/2: ARRIVÉE?" << QStringList{"NOM"}
            << "Fiche_1-2-_arrivée-_2024-05-02.pdf";
        // 01:00 at three hours ahead of UTC is 22:00 on 2024-05-01 in UTC, hence the earlier day.
        QTest::newRow("file name dated on the UTC calendar")
            << "FORMULAIRE CLIENT"
            << "Nom" << QDateTime(QDate(2024, 5, 2), QTime(1, 0), QTimeZone(3 * 3600)) << "FORMULAIRE CLIENT"
            << QStringList{"NOM"} << "FORMULAIRE_CLIENT_2024-05-01.pdf";
    }
    void titlesFieldsAndNames() {
        QFETCH(QString, title);
        QFETCH(QString, fields);
        QFETCH(QDateTime, now);
        QFETCH(QString, titleLine);
        QFETCH(QStringList, labels);
        QFETCH(QString, fileName);
        const BlankClientForm form = composeBlankClientForm({}, title, fields, now);
        QVERIFY(form.isReady());
        QCOMPARE(form.lines.at(5), titleLine);
        QStringList printed;
        // Labels stand at 10, 13, 16 and so on; walking to the end also catches a field too many.
        for (qsizetype i = 10; i < form.lines.size(); i += 3)
            printed << form.lines.at(i);
        QCOMPARE(printed, labels);
        QCOMPARE(form.fileName, fileName);
    }

    void missingSettingsAndNoField() {
        // A "nif" stored as a number is printed as text. A missing name becomes HÔTEL, and a
        // missing address leaves its line empty so that later lines keep their positions.
        const BlankClientForm form = composeBlankClientForm({{"nif", 12345}}, "X", "Nom", morning);
        QCOMPARE(form.lines.mid(0, 4),
                 (QStringList{"HÔTEL", "", "Tél :    Email : ", "NIF : 12345   STAT : NON RENSEIGNÉ"}));

        // An address typed on two lines is one document line.
        const BlankClientForm twoLines = composeBlankClientForm(
            {{"address", "Rue Rainandriamampandry\n101 Antananarivo"}}, "X", "Nom", morning);
        QCOMPARE(twoLines.lines.at(1), "Rue Rainandriamampandry, 101 Antananarivo");

        // Spaces and tabs are no labels, so nothing remains to print.
        const BlankClientForm empty = composeBlankClientForm({}, "X", " \n\t\n", morning);
        QVERIFY(!empty.isReady());
        QCOMPARE(empty.message, "Ajoutez au moins un champ à afficher dans le formulaire.");
        QVERIFY(empty.lines.isEmpty());
    }
};

// Composing lines needs no window, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(TestClientForm)
#include "tst_clientform.moc"
