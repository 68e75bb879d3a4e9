/*
 * Checks the guest register rules: how values derived from the register follow a change, how
 * nationalities and searches are read, when a save is accepted, and how files are attached to a
 * guest. Rows from a _data method feed the test of the same name, which builds JSON records or a
 * form, calls the domain function and compares the outcome. A save produces a change rather than a
 * new register, so tests apply it to the starting records before looking at the result. One fixed
 * clock and a fresh sequential id source make timestamps and ids exact.
 */
#include "domain/Clock.h"
#include "domain/Formatting.h"
#include "domain/IdSource.h"
#include "domain/frontdesk/BookingList.h"
#include "domain/frontdesk/Guest.h"
#include "domain/frontdesk/GuestFiles.h"
#include "domain/frontdesk/RecordIndexes.h"
#include "support/DomainChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets a GuestForm be a column value in saveChecks_data. The macro has to stand at global scope,
// outside any namespace.
Q_DECLARE_METATYPE(orvalia::domain::GuestForm)

using namespace orvalia::domain;
using namespace orvalia::test;

namespace {

// Held in UTC, so the expected timestamps ending in Z are the same on a machine in any time zone.
const FixedClock testClock(QDateTime(QDate(2024, 5, 2), QTime(9, 30), Qt::UTC));

// The default phone matters to the search rows: guests built without one are found by "034", the
// guest with its own number is not.
QJsonObject guest(const QString &id, const QString &name, const QString &nationality,
                  const QString &phone = "034") {
    return {{"id", id}, {"name", name}, {"nationality", nationality}, {"phone", phone}};
}

// Name and phone are filled because a form lacking either is ignored by saveGuest; with both, a
// row can vary one other field and see its effect alone.
GuestForm form(const QString &name, const QString &phone = "034 11 222 33") {
    GuestForm form;
    form.name = name;
    form.phone = phone;
    return form;
}

// Takes the form by value, so calls can be nested around form() inside a table row. The text
// counts when the option is the "other" one.
GuestForm withNationality(GuestForm form, const QString &option, const QString &text = {}) {
    form.nationalityOption = option;
    form.nationalityText = text;
    return form;
}

GuestForm withEmail(GuestForm form, const QString &email) {
    form.email = email;
    return form;
}

} // namespace

class TestGuests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Saving a guest in a register of thousands brings the values kept beside the register in
    // line instead of reading it again: they must equal a fresh reading after every change.
    void registerValuesFollowChanges_data() {
        QTest::addColumn<QString>("step");
        // The step is both the row's name and the value the test branches on. A step added here
        // needs its own branch below, or it falls into the final else and runs as a rename of g2.
        for (const char *step : {"added at the end", "added at the start", "renamed", "removed",
                                 "id shared by two guests renamed"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }
    void registerValuesFollowChanges() {
        QFETCH(QString, step);
        // Hides the file's guest() helper inside this test; these records carry no nationality.
        const auto guest = [](const QString &id, const QString &name) {
            return QJsonObject{{"id", id}, {"name", name}, {"phone", "034 11 222 33"}};
        };
        QJsonArray before{guest("g1", "RAKOTO Jean"), guest("g2", "RABE Élise"), guest("g3", "RASOA Hanta")};
        // Puts g2 in the register twice, at rows 1 and 3, so an id no longer points to a single
        // row when the rename arrives.
        if (step.startsWith(QLatin1String("id shared")))
            before.append(guest("g2", "DOUBLON Paul"));
        Change change;
        if (step == QLatin1String("added at the end"))
            change.insert(CollectionId::Guests, guest("g4", "ANDRIA Fidy"));
        else if (step == QLatin1String("added at the start"))
            change.insertAtStart(CollectionId::Guests, guest("g4", "ANDRIA Fidy"));
        else if (step == QLatin1String("removed"))
            change.remove(CollectionId::Guests, QStringLiteral("g2"));
        else
            change.replace(CollectionId::Guests, guest("g2", "RABEMANANJARA Élise"));
        RecordList list(before);
        QList<Change::Operation> done;
        // Applies the change to the list and keeps the same operations in order, because follow()
        // is given the finished list together with the steps that led to it.
        for (const auto &[collection, operation] : change.operations()) {
            QVERIFY(applyOperation(list, operation));
            done.append(operation);
        }

        // Built from the records as they were before the change, then moved forward. When follow()
        // returns false there is no followed value to compare, so the step passes without a
        // comparison.
        GuestSearchTexts search = GuestSearchTexts::build(RecordList(before));
        if (search.follow(list, done))
            QCOMPARE(search.texts, GuestSearchTexts::build(list).texts);
        GuestNames names = GuestNames::build(RecordList(before));
        if (names.follow(list, done)) {
            // Both maps are compared because they can go wrong separately: adding a guest at the
            // start leaves the existing names alone but moves g1 from row 0 to row 1.
            QCOMPARE(names.nameById, GuestNames::build(list).nameById);
            QCOMPARE(names.rowById, GuestNames::build(list).rowById);
        }
        // Follows from the operations alone, without the changed list.
        FoldedGuestNames folded = FoldedGuestNames::build(RecordList(before));
        if (folded.follow(done))
            QCOMPARE(folded.byId, FoldedGuestNames::build(list).byId);
        // The usual change, a guest added at the end or edited, is followed by all three.
        if (step == QLatin1String("added at the end") || step == QLatin1String("renamed")) {
            // Requires follow() to return true. The comparisons above are skipped on false, so
            // without this a follow() that declined everything would still pass. New values are
            // built because the ones above have already been moved forward.
            QVERIFY(GuestSearchTexts::build(RecordList(before)).follow(list, done));
            QVERIFY(GuestNames::build(RecordList(before)).follow(list, done));
        }
    }

    void nationalityNormalisation_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("freeText");

        QTest::newRow("malgache") << "Malgache"
                                  << "MALAGASY"
                                  << "";
        QTest::newRow("malgasy with blanks") << "  malgasy "
                                             << "MALAGASY"
                                             << "";
        QTest::newRow("française lower case") << "française"
                                              << "FRANCAISE"
                                              << "";
        QTest::newRow("américaine") << "Américaine"
                                    << "AMERICAINE"
                                    << "";
        QTest::newRow("standard entry") << "JAPONAISE"
                                        << "JAPONAISE"
                                        << "";
        // An unlisted nationality selects the "other" option and keeps its spelling as free text;
        // upper case comes later, when the guest is saved.
        QTest::newRow("other nationality keeps the stored text") << "Italienne"
                                                                 << "AUTRE (A PRECISER)"
                                                                 << "Italienne";
        // Empty and blank values give the default nationality, not the "other" option with an
        // empty text, which a save would refuse.
        QTest::newRow("empty") << ""
                               << "MALAGASY"
                               << "";
        QTest::newRow("blanks") << "   "
                                << "MALAGASY"
                                << "";
    }
    void nationalityNormalisation() {
        QFETCH(QString, stored);
        QFETCH(QString, option);
        QFETCH(QString, freeText);
        const NationalityChoice choice = normalizeNationality(stored);
        QCOMPARE(choice.option, option);
        QCOMPARE(choice.freeText, freeText);
    }

    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("empty shows all") << "" << QStringList{"g1", "g2", "g3"};
        QTest::newRow("nationality in lower case") << "malagasy" << QStringList{"g1", "g3"};
        // The typed text cuts through the number's own grouping: "45 6" is found in "033 45 678
        // 90".
        QTest::newRow("part of a phone number") << "45 6" << QStringList{"g2"};
        QTest::newRow("town") << "TOAMASINA" << QStringList{"g3"};
        QTest::newRow("accented name") << "éloïse" << QStringList{"g2"};
        QTest::newRow("accents and case ignored") << "ELOISE" << QStringList{"g2"};
        // The reverse case: digits typed together find a number stored with blanks.
        QTest::newRow("phone without blanks") << "0334567890" << QStringList{"g2"};
        QTest::newRow("every word, in any order") << "martin 033" << QStringList{"g2"};
        // Both words exist in the register, but "martin" belongs to g2 and "034" to g1 and g3. All
        // words must be found in the same guest, so the result is empty.
        QTest::newRow("a word that is missing") << "martin 034" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        QJsonObject third = guest("g3", "Rabe", "MALAGASY");
        // The guest() helper sets no city, so it is added here for the town row.
        third.insert("city", "Toamasina");
        const QJsonArray guests = {guest("g1", "Rakoto", "MALAGASY"),
                                   guest("g2", "Éloïse Martin", "FRANCAISE", "033 45 678 90"), third};
        // Matches are gathered in register order, which is the order the expected lists use.
        QStringList matches;
        for (const QJsonValue &value : guests) {
            if (guestMatches(guestSearchText(value.toObject()), search))
                matches << value.toObject().value("id").toString();
        }
        QCOMPARE(matches, found);
    }

    void saveChecks_data() {
        QTest::addColumn<GuestForm>("input");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("nationality");

        // Taken from the domain function, so the rows keep choosing the "other" entry if its
        // wording changes.
        const QString other = otherNationalityOption();
        QTest::newRow("default nationality") << form("Rakoto") << "accepted"
                                             << "MALAGASY";
        QTest::newRow("typed nationality trimmed and upper case")
            << withNationality(form("Rakoto"), other, "  suisse ") << "accepted"
            << "SUISSE";
        // The nationality column is left empty for refused and ignored rows, where no saved guest
        // exists to compare.
        QTest::newRow("other nationality left empty")
            << withNationality(form("Rakoto"), other, "") << "refused: " + guestMessages::nationalityMissing
            << "";
        QTest::newRow("other nationality of blanks") << withNationality(form("Rakoto"), other, "   ")
                                                     << "refused: " + guestMessages::nationalityMissing << "";
        // A missing name or phone gives "ignored", an outcome apart from "refused", which carries
        // a message. Blanks count as missing.
        QTest::newRow("name missing") << form("") << "ignored"
                                      << "";
        QTest::newRow("name of blanks") << form("   ") << "ignored"
                                        << "";
        QTest::newRow("phone missing") << form("Rakoto", "") << "ignored"
                                       << "";
        // Blanks around the address do not make it invalid.
        QTest::newRow("well-formed e-mail") << withEmail(form("Rakoto"), " jean@hotel.mg ") << "accepted"
                                            << "MALAGASY";
        QTest::newRow("e-mail without domain")
            << withEmail(form("Rakoto"), "jean@") << "refused: " + guestMessages::invalidEmail << "";
        QTest::newRow("e-mail without at")
            << withEmail(form("Rakoto"), "jean.hotel.mg") << "refused: " + guestMessages::invalidEmail << "";
    }
    void saveChecks() {
        QFETCH(GuestForm, input);
        QFETCH(QString, outcome);
        QFETCH(QString, nationality);
        SequentialIdSource ids;
        // An empty editing id makes this a new guest, saved into an empty register.
        const Decision decision = saveGuest(RecordSet{}, input, {}, testClock, ids);
        QCOMPARE(outcomeName(decision), outcome);
        if (decision.isAccepted()) {
            // The register started empty, so the new guest is at position 0 once the change is
            // applied.
            const QJsonObject saved = applied({}, decision.change, CollectionId::Guests).at(0).toObject();
            QCOMPARE(saved.value("nationality").toString(), nationality);
            // The saved record has exactly 18 keys, although the form filled only a few. Adding or
            // dropping a stored guest field means changing this number.
            QCOMPARE(saved.size(), 18);
            // The first id drawn from a new source is "id-1", which holds for each row because the
            // source is created inside the test.
            QCOMPARE(saved.value("id").toString(), "id-1");
            QCOMPARE(saved.value("createdAt").toString(), "2024-05-02T09:30:00.000Z");
        }
    }

    void editingNormalisesAndKeepsIdentity_data() {
        QTest::addColumn<QString>("storedNationality");
        QTest::addColumn<QString>("savedNationality");

        QTest::newRow("malgache") << "Malgache"
                                  << "MALAGASY";
        QTest::newRow("française") << "française"
                                   << "FRANCAISE";
        // The free text kept for an unlisted nationality is saved in upper case.
        QTest::newRow("italienne") << "Italienne"
                                   << "ITALIENNE";
        QTest::newRow("none") << ""
                              << "MALAGASY";
    }
    void editingNormalisesAndKeepsIdentity() {
        QFETCH(QString, storedNationality);
        QFETCH(QString, savedNationality);
        // The blanks around the name are there to be trimmed by the save.
        QJsonObject stored = guest("g1", "  Rakoto ", storedNationality);
        stored.insert("createdAt", "2020-01-01T00:00:00.000Z");
        // The document has no dataUrl, so the test can tell whether saving adds an empty one.
        stored.insert("documents", QJsonArray{QJsonObject{{"id", "d1"}, {"name", "cin.jpg"}, {"size", 300}}});
        // A key the guest record does not know; it must be gone after the save, since the record
        // is rebuilt from known fields.
        stored.insert("legacy", "x");
        // The edited guest is second, so reading position 1 afterwards also shows that an edit
        // keeps the guest's place in the register.
        const QJsonArray guests = {guest("g0", "Autre", "MALAGASY"), stored};

        SequentialIdSource ids;
        // The form is saved exactly as opened, so differences between the stored and saved records
        // come from the round trip and not from typing.
        const GuestForm opened = GuestForm::fromGuest(Guest::fromJson(stored));
        // A guest stored without a document type keeps none: "CIN" is only what the form shows.
        QCOMPARE(opened.idType, "");
        const Decision decision =
            saveGuest(RecordSet{{CollectionId::Guests, guests}}, opened, "g1", testClock, ids);
        QVERIFY(decision.isAccepted());
        const QJsonObject saved = applied(guests, decision.change, CollectionId::Guests).at(1).toObject();
        QCOMPARE(saved.value("nationality").toString(), savedNationality);
        QCOMPARE(saved.value("name").toString(), "Rakoto");
        QCOMPARE(saved.value("idType").toString(), "");
        // The original creation time is kept; the clock's time here would mean the edit was
        // treated as a new guest.
        QCOMPARE(saved.value("createdAt").toString(), "2020-01-01T00:00:00.000Z");
        QCOMPARE(saved.value("documents").toArray().size(), 1);
        QVERIFY(!saved.value("documents").toArray().at(0).toObject().contains("dataUrl"));
        QVERIFY(!saved.contains("legacy"));
    }

    void sizesInKilobytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The casts are needed because a row value must have exactly the column's type, and a
        // plain literal is an int.
        QTest::newRow("empty file") << qint64(0) << "1 Ko";
        QTest::newRow("300 bytes") << qint64(300) << "1 Ko";
        // Sizes round to the nearest kilobyte with a minimum of 1: 1535 / 1024 is 1.499 and gives
        // 1, 1536 / 1024 is 1.5 and gives 2, while 0 and 300 bytes are raised to 1.
        QTest::newRow("1535 bytes") << qint64(1535) << "1 Ko";
        QTest::newRow("1536 bytes rounds up") << qint64(1536) << "2 Ko";
        QTest::newRow("2 Mo") << qint64(2 * 1024 * 1024) << "2048 Ko";
    }
    void sizesInKilobytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(documentSizeText(bytes), text);
    }

    // A second guest with the same name and telephone, or the same identity number, is asked
    // about first; the guest being edited is not its own namesake.
    void namesakesAskedAbout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("idCard");
        QTest::addColumn<QString>("editingId");
        QTest::addColumn<QString>("question");
        const QString sameNameAndPhone =
            "Le registre contient déjà RAKOTO Jean (034 11 222 33) avec le même nom "
            "et le même téléphone. Enregistrer quand même ce client ?";
        QTest::newRow("same name and telephone") << "RAKOTO Jean"
                                                 << "034 11 222 33"
                                                 << ""
                                                 << "" << sameNameAndPhone;
        // Case, surrounding and doubled blanks, and blanks in the phone are ignored when
        // comparing. The question quotes the guest already registered, not what was typed.
        QTest::newRow("written otherwise") << "  rakoto  JEAN "
                                           << "0341122233"
                                           << ""
                                           << "" << sameNameAndPhone;
        // The identity number is enough by itself, as name and phone both differ here. It is
        // compared without blanks: "101 202 303" equals the stored "101202303".
        QTest::newRow("same identity number") << "RAKOTO J."
                                              << "032 00 000 00"
                                              << "101 202 303"
                                              << ""
                                              << "Le registre contient déjà RAKOTO Jean (034 11 222 33) avec "
                                                 "le même numéro d’identité (101202303). "
                                                 "Enregistrer quand même ce client ?";
        // The same name alone raises no question. The identity number is empty here and g2 has
        // none, so this also shows that two absent numbers do not count as equal.
        QTest::newRow("namesake with another telephone") << "RAKOTO Jean"
                                                         << "032 00 000 00"
                                                         << ""
                                                         << ""
                                                         << "";
        // Name, phone and identity number all match g1, and only the editing id keeps the question
        // empty.
        QTest::newRow("the guest edited") << "RAKOTO Jean"
                                          << "034 11 222 33"
                                          << "101202303"
                                          << "g1"
                                          << "";
    }
    void namesakesAskedAbout() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, idCard);
        QFETCH(QString, editingId);
        QJsonObject known = guest("g1", "RAKOTO Jean", "MALAGASY", "034 11 222 33");
        known.insert("idCard", "101202303");
        const RecordSet records{
            {CollectionId::Guests, RecordList{known, guest("g2", "RABE Paul", "MALAGASY")}}};
        GuestForm typed = form(name, phone);
        typed.idCard = idCard;
        // QTEST compares with the named column directly, so "question" needs no QFETCH.
        QTEST(duplicateGuestQuestion(records, typed, editingId), "question");
    }

    void importingFiles() {
        QTemporaryDir dir;
        // The QFile is closed when the lambda returns, so the bytes are on disk before the import
        // reads them. QVERIFY leaves through a plain return, which requires a lambda returning
        // void.
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("passeport.png", QByteArray("\x89PNG", 4));
        write("notes.zzunknown", QByteArray(300, 'a'));
        // One byte over the limit, and the next file exactly at it, so the pair pins the limit as
        // inclusive.
        write("scan.pdf", QByteArray(guestDocumentMaxBytes + 1, 'x'));
        write("limit.jpg", QByteArray(guestDocumentMaxBytes, 'y'));
        // A file that went away between the choice and the reading.
        const QString vanished = dir.filePath("vanished.txt");

        SequentialIdSource ids;
        // The refused file stands in the middle of the list, to show that the ones after it are
        // still imported.
        const GuestFileImport result =
            importGuestFiles({dir.filePath("passeport.png"), dir.filePath("scan.pdf"),
                              dir.filePath("notes.zzunknown"), dir.filePath("limit.jpg"), vanished},
                             testClock, ids);

        QStringList listed;
        for (const GuestDocument &document : result.documents)
            listed << QStringLiteral("%1 %2 %3 %4")
                          .arg(document.name, document.type)
                          .arg(document.size)
                          .arg(document.dataUrl.isEmpty() ? "without content" : "with content");
        // Accepted files keep the order they were given in. The vanished file is still listed,
        // with size 0 and a type that can only come from its name.
        QCOMPARE(listed, (QStringList{"passeport.png image/png 4 with content",
                                      "notes.zzunknown document 300 with content",
                                      "limit.jpg image/jpeg 2097152 with content",
                                      "vanished.txt text/plain 0 without content"}));
        // The four bytes 89 50 4E 47 encode to "iVBORw==": three fill the first group of four
        // characters, and the last one needs two padding signs.
        QCOMPARE(result.documents.first().dataUrl, "data:image/png;base64,iVBORw==");
        // An unrecognised extension is listed with the type "document", but its data URL needs a
        // real MIME type and uses the generic one.
        QVERIFY(result.documents.at(1).dataUrl.startsWith("data:application/octet-stream;base64,"));
        // The refused file is one byte over 2048 × 1024, so its rounded size reads the same as the
        // limit.
        QCOMPARE(result.refusal,
                 "Ce fichier dépasse la taille maximale de 2 Mo par fichier et n’a pas été importé "
                 ": « scan.pdf » (2048 Ko). Réduisez-le (photo moins lourde, scan compressé) puis "
                 "importez-le à nouveau.");
        QCOMPARE(result.documents.first().addedAt, "2024-05-02T09:30:00.000Z");
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestGuests)
#include "tst_guests.moc"
