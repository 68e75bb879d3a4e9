/*
 * Tests the backup file and the small helpers around it: its name, sizes in words, the reset
 * phrase and the import of a logo. A backup is a JSON object whose members are the business
 * entries of the store, each kept as a text; restoreBackup() checks such a file and writes its
 * entries back, or refuses it whole. init() gives each test and data row a new SQLite store with
 * the same six entries. Expected texts are written out from those entries, so a change in init()
 * must be followed in the tests.
 */
#include "domain/Clock.h"
#include "store/Accounts.h"
#include "store/Backup.h"
#include "store/Collections.h"
#include "store/RecordStore.h"
#include "widgets/LogoLine.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace orvalia::store;
using namespace orvalia::domain;
using namespace orvalia::widgets;

class TestBackup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RecordStore> m_store;
    int m_run = 0;

private Q_SLOTS:
    void init() {
        QString error;
        m_store = RecordStore::open(m_dir.filePath(QStringLiteral("backup-%1.sqlite3").arg(++m_run)), &error);
        QVERIFY(m_store);
        // The order of these writes matters, as the backup follows it. The accounts, the session
        // and other_key are there to be left out.
        QVERIFY(
            m_store->write(QStringLiteral("hotel_rooms"), QStringLiteral("[{\"id\":\"1\"},{\"id\":\"2\"}]")));
        QVERIFY(m_store->write(usersKey, QStringLiteral("[{\"id\":\"u1\"}]")));
        QVERIFY(m_store->write(QStringLiteral("restau_menu"), QStringLiteral("[]")));
        QVERIFY(m_store->write(sessionKey, QStringLiteral("u1")));
        QVERIFY(m_store->write(QStringLiteral("other_key"), QStringLiteral("x")));
        // The name contains quotes already escaped in its JSON, so the backup must escape a second
        // time: \" in the stored text becomes \\\" in the file.
        QVERIFY(m_store->write(QStringLiteral("hotel_settings"),
                               QStringLiteral("{\"name\":\"Hôtel \\\"Étoile\\\"\"}")));
    }

    void backupHoldsBusinessKeysAsTextsInStoreOrder() {
        const QByteArray backup = buildBackup(*m_store);
        // Three of the six entries, compared byte for byte. restau_menu comes before
        // hotel_settings, which shows the order of the store and not that of the alphabet.
        QCOMPARE(backup,
                 QByteArray("{\n"
                            "  \"hotel_rooms\": \"[{\\\"id\\\":\\\"1\\\"},{\\\"id\\\":\\\"2\\\"}]\",\n"
                            "  \"restau_menu\": \"[]\",\n"
                            "  \"hotel_settings\": \"{\\\"name\\\":\\\"Hôtel \\\\\\\"Étoile\\\\\\\"\\\"}\"\n"
                            "}"));
        // Reading takes two steps: the file gives a text for each key, and that text is JSON in
        // its turn.
        const QJsonObject parsed = QJsonDocument::fromJson(backup).object();
        QCOMPARE(QJsonDocument::fromJson(parsed.value("hotel_rooms").toString().toUtf8()).array().size(), 2);
        QCOMPARE(parsed.value("hotel_settings").toString(), m_store->read("hotel_settings").value());
    }

    void backupOfAnEmptyStore() {
        QVERIFY(m_store->clear());
        QCOMPARE(buildBackup(*m_store), QByteArray("{}"));
    }

    void backupFileNameUsesTheUtcDay() {
        // 01:00 on the 15th at three hours east of UTC is 22:00 on the 14th in UTC, so the file is
        // named after the 14th.
        const QDateTime earlyEastOfUtc(QDate(2026, 12, 15), QTime(1, 0), QTimeZone(3 * 3600));
        QCOMPARE(backupFileName(earlyEastOfUtc), QStringLiteral("backup_hotel_2026-12-14.json"));
    }

    void restoreOverwritesNamedKeysOnly() {
        // The accounts and the session in the file are passed over, so a restore neither replaces
        // the users nor ends the session. The number 5 does no harm there, whereas under a
        // business key it would have the file refused.
        const QByteArray file =
            "{\"hotel_guests\": \"[{\\\"id\\\":\\\"g1\\\"}]\", \"hotel_auth_users_v1\": \"[]\", "
            "\"hotel_auth_session_v1\": 5, \"hotel_rooms\": \"[]\"}";
        QVERIFY(restoreBackup(*m_store, file));
        QCOMPARE(m_store->read("hotel_guests"), QStringLiteral("[{\"id\":\"g1\"}]"));
        QCOMPARE(m_store->read("hotel_rooms"), QStringLiteral("[]"));
        // Not named in the file, so it keeps its value; the register of issued documents is
        // treated otherwise, as tested further down.
        QCOMPARE(m_store->read("restau_menu"), QStringLiteral("[]"));
        QCOMPARE(m_store->read(usersKey), QStringLiteral("[{\"id\":\"u1\"}]"));
        QCOMPARE(m_store->read(sessionKey), QStringLiteral("u1"));
    }

    void backupTextsAreEscapedAsTheJsonWriterDoes() {
        const QString awkward = QStringLiteral("[{\"n\":\"tab\\t quote\\\" back\\\\ ctrl\\u0001 € ’ 😀\"}]");
        QVERIFY(m_store->write(QStringLiteral("hotel_guests"), awkward));
        const QJsonObject parsed = QJsonDocument::fromJson(buildBackup(*m_store)).object();
        QCOMPARE(parsed.value("hotel_guests").toString(), awkward);
        // The JSON writer takes an array or an object, not a lone text, so the text is wrapped in
        // an array and the two brackets are cut off: ["a"] gives "a".
        QByteArray expected = QJsonDocument(QJsonArray{awkward}).toJson(QJsonDocument::Compact);
        QVERIFY(buildBackup(*m_store).contains(expected.mid(1, expected.size() - 2)));
    }

    void restoreRoundTripsABackup() {
        const QByteArray backup = buildBackup(*m_store);
        // Changes the store after the backup, so that the old value can only come from the
        // restore.
        QVERIFY(m_store->write(QStringLiteral("hotel_rooms"), QStringLiteral("[]")));
        QVERIFY(restoreBackup(*m_store, backup));
        QCOMPARE(m_store->read("hotel_rooms"), QStringLiteral("[{\"id\":\"1\"},{\"id\":\"2\"}]"));
        // The collections come back as records of their own.
        QVERIFY(m_store->readValue("hotel_rooms")->isList);
        QCOMPARE(m_store->readValue("hotel_rooms")->items.size(), 2);
        // A second backup equal to the first shows that the order of the keys survived too.
        QCOMPARE(buildBackup(*m_store), backup);
    }

    void restoreReadsRecordsLongerThanItsPieces() {
        // A collection is unescaped a piece at a time: records spanning pieces, escapes and
        // brackets inside texts must come back whole.
        const QString long_ = QStringLiteral("x\"\\é😀],{").repeated(30000);
        // The repeated text has 9 UTF-16 units, so the note is 270,000 units long, with quotes,
        // backslashes, brackets and characters of several bytes throughout. The bare 7 shows that
        // an item which is not an object comes back as well.
        const QJsonArray records{QJsonObject{{"id", "1"}, {"note", long_}},
                                 QJsonObject{{"id", "2"}, {"t", "[,]{}"}}, QJsonValue(7)};
        const QString text = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
        QVERIFY(m_store->write(QStringLiteral("hotel_guests"), text));
        const QByteArray backup = buildBackup(*m_store);
        // Emptied first, so that the comparison below sees restored records and not those written
        // above.
        QVERIFY(m_store->write(QStringLiteral("hotel_guests"), QStringLiteral("[]")));
        QVERIFY(restoreBackup(*m_store, backup));
        QCOMPARE(m_store->read("hotel_guests"), text);
    }

    // The register of issued documents goes in the backup; a backup of an older version, which has
    // no register, restores as an empty one (its documents belonged to the data it replaces).
    void issuedDocumentsGoWithTheBackup() {
        const QString registered =
            QStringLiteral("[{\"id\":\"doc-1\",\"kind\":\"invoice\",\"lines\":[\"N° A1\"]}]");
        QVERIFY(m_store->write(QStringLiteral("hotel_issued_documents"), registered));
        const QByteArray withRegister = buildBackup(*m_store);
        QVERIFY(withRegister.contains("\"hotel_issued_documents\": \"[{"));

        const QByteArray older = "{\"hotel_rooms\": \"[]\", \"hotel_guests\": \"[{\\\"id\\\":\\\"g1\\\"}]\"}";
        QVERIFY(restoreBackup(*m_store, older));
        // The key is gone, not left with its old value, although other keys missing from a file
        // are kept.
        QVERIFY(!m_store->read("hotel_issued_documents"));
        QCOMPARE(m_store->read("hotel_guests"), QStringLiteral("[{\"id\":\"g1\"}]"));
        {
            // The collections live in a block of their own, so they are gone before the store is
            // restored again underneath them.
            const FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC));
            Collections collections(*m_store, clock);
            collections.openAll();
            // A missing register opens as an empty list; the single guest shows that the other
            // collections did load.
            QVERIFY(collections.list(CollectionId::IssuedDocuments).isEmpty());
            QCOMPARE(collections.list(CollectionId::Guests).size(), 1);
        }

        QVERIFY(restoreBackup(*m_store, withRegister));
        QCOMPARE(m_store->read("hotel_issued_documents"), registered);
        QVERIFY(m_store->readValue("hotel_issued_documents")->isList);
    }

    void restoreTellsHowFarItHasCome() {
        const QByteArray backup = buildBackup(*m_store);
        QList<qint64> reached;
        // A failed QCOMPARE in here leaves only the callback, but the test is still marked as
        // failed.
        QVERIFY(restoreBackup(*m_store, backup, [&reached, &backup](qint64 done, qint64 total) {
            QCOMPARE(total, qint64(backup.size()));
            reached << done;
        }));
        // Needed before the checks below: an empty list counts as sorted, and first() and last()
        // require an element.
        QVERIFY(!reached.isEmpty());
        QVERIFY(std::is_sorted(reached.cbegin(), reached.cend()));
        QVERIFY(reached.first() > 0);
        // Progress must not pass the size of the file; it is not required to end exactly on it.
        QVERIFY(reached.last() <= backup.size());
    }

    // Many rows put a valid hotel_guests before the faulty part: a restore that wrote while
    // reading would leave that entry behind.
    void restoreRefusesBadFilesAndWritesNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not JSON") << QByteArray("hello");
        QTest::newRow("JSON array") << QByteArray("[\"hotel_rooms\", \"[]\"]");
        QTest::newRow("numbers instead of texts")
            << QByteArray("{\"hotel_guests\": \"[]\", \"hotel_rooms\": 12}");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << QByteArray("{\"hotel_guests\": \"[]\", \"hotel_rooms\": \"[{\\\"id");
        // A collection that would be read as its default after the restart: the whole file is refused.
        QTest::newRow("collection text that is not JSON")
            << QByteArray("{\"hotel_guests\": \"[]\", \"hotel_rooms\": \"ceci n est pas du json\"}");
        QTest::newRow("number instead of an array") << QByteArray("{\"hotel_guests\": \"5\"}");
        QTest::newRow("empty collection text") << QByteArray("{\"hotel_guests\": \"\"}");
        QTest::newRow("array instead of the settings object") << QByteArray("{\"hotel_settings\": \"[1]\"}");
        // The text inside a member is checked as strictly as the file around it.
        QTest::newRow("comma after the last record") << QByteArray("{\"hotel_guests\": \"[{},]\"}");
        QTest::newRow("text after the records") << QByteArray("{\"hotel_guests\": \"[{}] x\"}");
        QTest::newRow("broken record in the middle")
            << QByteArray("{\"hotel_guests\": \"[{\\\"id\\\":1},{\\\"id\\\":},{}]\"}");
        // Read as UTF-8, the name would become a key of its own ("hotel_\uFFFD").
        QTest::newRow("member name that is not UTF-8")
            << QByteArray("{\"hotel_guests\": \"[]\", \"hotel_\xff\xfe\": \"[]\"}");
        // The byte \xc3 opens a two-byte character, but the closing quote follows it.
        QTest::newRow("member name cut inside a character")
            << QByteArray("{\"hotel_guests\": \"[]\", \"hotel_caf\xc3\": \"x\"}");
    }
    void restoreRefusesBadFilesAndWritesNothing() {
        QFETCH(QByteArray, file);
        QVERIFY(!restoreBackup(*m_store, file));
        // init() does not write this key, so finding it would mean that part of the refused file
        // was stored.
        QCOMPARE(m_store->read("hotel_guests"), std::nullopt);
        QCOMPARE(m_store->read("hotel_rooms"), QStringLiteral("[{\"id\":\"1\"},{\"id\":\"2\"}]"));
    }

    // Units are decimal: 12,001 bytes are just over 12 thousands and round up to 13 ko, where
    // units of 1,024 would give 12. 2,400,000 keeps one decimal, while 235,800,000 is rounded to
    // 236 Mo.
    void sizesAreSaidInFrenchUnits_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("bytes") << qint64(850) << "850 octets";
        QTest::newRow("kilobytes, rounded up") << qint64(12'001) << "13 ko";
        QTest::newRow("a few megabytes, with a decimal comma") << qint64(2'400'000) << "2,4 Mo";
        QTest::newRow("a ten-year backup") << qint64(235'800'000) << "236 Mo";
    }
    void sizesAreSaidInFrenchUnits() {
        QFETCH(qint64, bytes);
        QFETCH(QString, said);
        QCOMPARE(sizeText(bytes), said);
    }

    // Case and outer spaces are forgiven, but one missing letter is not, and an empty field does
    // not pass.
    void resetPhrase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << "LRKSLMKXP AAFEFUU" << true;
        QTest::newRow("lower case with spaces") << "  lrkslmkxp aafefuu " << true;
        QTest::newRow("missing letter") << "LRKSLMKX AAFEFUU" << false;
        QTest::newRow("empty") << "" << false;
    }
    void resetPhrase() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(isResetPhrase(typed), accepted);
    }

    void logoImport() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        const LogoImport logo = importLogo(png.data());
        QVERIFY(logo.refusal.isEmpty());
        QVERIFY(logo.dataUrl.startsWith(QStringLiteral("data:image/png;base64,")));
        // The prefix is 22 characters long; what follows must decode to the very bytes given, so
        // the picture is embedded as it came and not encoded anew.
        QCOMPARE(QByteArray::fromBase64(logo.dataUrl.mid(22).toLatin1()), png.data());

        // Of the two fields one is filled: a refusal comes with no data URL, an accepted logo with
        // no refusal.
        QVERIFY(importLogo(QByteArray("not an image at all")).dataUrl.isEmpty());
        QVERIFY(!importLogo(QByteArray("not an image at all")).refusal.isEmpty());
        QVERIFY(!importLogo(QByteArray(maximumLogoBytes + 1, 'x')).refusal.isEmpty());
    }
};

// QImage works without a GUI application, so the logo test can run here too.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
