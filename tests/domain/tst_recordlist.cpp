#include "domain/RecordList.h"
#include "domain/Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <typeindex>
#include <utility>

using namespace orvalia::domain;

namespace {

QJsonObject record(const QString &id, int n = 0) {
    return {{"id", id}, {"n", n}, {"note", QStringLiteral("é ’ \"quoted\"")}};
}

QStringList idsOf(const RecordList &list) {
    QStringList ids;
    for (const QJsonValue &value : list)
        ids << value.toObject().value("id").toString();
    return ids;
}

// Collections whose first reading of a list takes over values computed elsewhere, as the gateway
// does when a list read in the background arrives while a rule asks for it.
class TakenOverOnFirstRead final : public Records {
public:
    TakenOverOnFirstRead() {
        for (int i = 0; i < 50; ++i)
            m_list.append(record(QString::number(i), i));
    }
    const RecordList &list(CollectionId id) const override {
        if (std::exchange(m_arriving, false)) {
            forgetDerived(id);
            // Enough values to make the cache grow (and move) while it is being filled.
            DerivedValues arrived;
            arrived.emplace(std::type_index(typeid(QString)), std::make_shared<const QString>("arrived"));
            arrived.emplace(std::type_index(typeid(QStringList)), std::make_shared<const QStringList>());
            arrived.emplace(std::type_index(typeid(QByteArray)), std::make_shared<const QByteArray>());
            arrived.emplace(std::type_index(typeid(QJsonArray)), std::make_shared<const QJsonArray>());
            adoptDerived(id, arrived);
        }
        return m_list;
    }
    const QJsonObject &settings() const override { return m_settings; }
    void arriveAgain() { m_arriving = true; }

private:
    RecordList m_list;
    QJsonObject m_settings;
    mutable bool m_arriving = true;
};

} // namespace

class TestRecordList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothFormsAnswerAlike_data() {
        QTest::addColumn<bool>("texts");
        QTest::newRow("values") << false;
        QTest::newRow("texts") << true;
    }
    void bothFormsAnswerAlike() {
        QFETCH(bool, texts);
        const QJsonArray start{record("a"), record("b"), record("c")};
        RecordList list = texts ? RecordList::ofTexts(start) : RecordList(start);
        QCOMPARE(list.keepsTexts(), texts);
        list.prepend(record("z"));
        list.append(record("d"));
        list.replace(2, record("b", 7));
        list.removeAt(3);
        QCOMPARE(idsOf(list), (QStringList{"z", "a", "b", "d"}));
        QCOMPARE(list.at(2).toObject(), record("b", 7));
        QCOMPARE(list.indexOfId("d"), 3);
        QCOMPARE(list.indexOfId("c"), -1);
        QCOMPARE(list.idKey(1), recordKey("a"));
        QCOMPARE(QJsonDocument::fromJson(list.text(2)).object(), record("b", 7));
        QVERIFY(list.at(9).isUndefined());
        // Records that are not objects, as a hand-edited store may hold.
        QVERIFY(list.appendText("12"));
        QVERIFY(list.appendText("\"texte\""));
        QVERIFY(!list.appendText("{\"id\":"));
        QCOMPARE(list.size(), 6);
        QCOMPARE(list.at(4), QJsonValue(12));
        QCOMPARE(list.at(5), QJsonValue("texte"));
        QCOMPARE(list.toArray().size(), 6);
    }

    void copiesShareUntilOneChanges() {
        // A kept copy (the ledger keeps the transactions it was built from) sees the list as it
        // was, whatever the other copy does afterwards; records shared stay the same record.
        RecordList list = RecordList::ofTexts(QJsonArray{record("a"), record("b")});
        const RecordList kept = list;
        QVERIFY(list.sameRecord(0, kept, 0));
        list.append(record("c"));
        list.replace(0, record("a", 1));
        RecordList other = kept;
        other.append(record("x"));
        QCOMPARE(idsOf(kept), (QStringList{"a", "b"}));
        QCOMPARE(kept.at(0).toObject(), record("a"));
        QCOMPARE(idsOf(list), (QStringList{"a", "b", "c"}));
        QCOMPARE(idsOf(other), (QStringList{"a", "b", "x"}));
        QVERIFY(!list.sameRecord(0, kept, 0));
        QVERIFY(list.sameRecord(1, kept, 1));
        QVERIFY(other.sameRecord(1, kept, 1));
        QVERIFY(list != kept);
        QCOMPARE(RecordList::ofTexts(kept.toArray()), kept);
        QCOMPARE(RecordList(kept.toArray()), kept);
    }

    // Stored texts are checked and their fields read without Qt's parser: both must answer as the
    // parser does, for what this program writes and for what a damaged or hand-edited store holds.
    void textsReadAsTheParserReadsThem_data() {
        QTest::addColumn<QByteArray>("text");
        const QList<std::pair<const char *, QByteArray>> cases = {
            {"compact record",
             "{\"id\":\"o1\",\"total\":12500,\"status\":\"Payé\",\"items\":[{\"q\":2}],\"n\":null}"},
            {"spaces and new lines", " {\n \"id\" : \"a\" ,\t\"x\" : [ 1 , 2 ] }\r\n"},
            {"escapes", "{\"id\":\"a\\\"b\",\"note\":\"l\\u00e9\\n\\/\",\"\\u0069d2\":\"k\"}"},
            {"key written twice", "{\"id\":\"first\",\"id\":\"second\"}"},
            {"numbers", "{\"a\":0,\"b\":-0.5,\"c\":1e3,\"d\":-12E-2,\"e\":9007199254740993,\"f\":1.5e308}"},
            {"flags", "{\"a\":true,\"b\":false,\"c\":{}}"},
            {"empty object", "{}"},
            {"deep", QByteArray(1023, '[') + QByteArray(1023, ']')},
            {"too deep", "{\"a\":" + QByteArray(1024, '[') + QByteArray(1024, ']') + "}"},
            {"cut short", "{\"id\":\"o1\",\"total\":"},
            {"unclosed string", "{\"id\":\"o1"},
            {"trailing comma", "{\"id\":\"o1\",}"},
            {"two values", "{\"id\":\"a\"}{\"id\":\"b\"}"},
            {"leading zero", "{\"n\":012}"},
            {"bare dot", "{\"n\":1.}"},
            {"bad escape", "{\"s\":\"\\x41\"}"},
            {"short unicode escape", "{\"s\":\"\\u12\"}"},
            {"control character", "{\"s\":\"a\tb\"}"},
            {"invalid UTF-8", "{\"s\":\"\xC3\x28\"}"},
            {"overlong UTF-8", "{\"s\":\"\xC0\xAF\"}"},
            {"surrogate in UTF-8", "{\"s\":\"\xED\xA0\x80\"}"},
            {"four-byte UTF-8", "{\"s\":\"\xF0\x9F\x98\x80\"}"},
            {"single quotes", "{'id':'a'}"},
            {"word cut", "{\"a\":tru}"},
            {"missing colon", "{\"a\" 1}"},
            {"number then letter", "{\"a\":1x}"},
            {"empty text", ""},
        };
        for (const auto &[name, text] : cases)
            QTest::newRow(name) << text;
    }
    void textsReadAsTheParserReadsThem() {
        QFETCH(QByteArray, text);
        QJsonParseError error{};
        const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
        const bool parserAccepts = error.error == QJsonParseError::NoError;
        QCOMPARE(isValidJsonText(text), parserAccepts);

        RecordList list = RecordList::ofTexts();
        QCOMPARE(list.appendText(text), parserAccepts && !text.trimmed().isEmpty());
        if (!parserAccepts || !parsed.isObject())
            return;
        const QJsonObject object = parsed.object();
        QCOMPARE(list.idKey(0), recordKey(object.value("id").toString()));
        const RecordFields fields = list.fieldsAt(0);
        for (const QString &key : object.keys()) {
            const QByteArray latin1 = key.toLatin1();
            QVERIFY2(fields.contains(QLatin1StringView(latin1)), latin1.constData());
            QCOMPARE(fields.value(QLatin1StringView(latin1)), object.value(key));
            QCOMPARE(textField(fields, QLatin1StringView(latin1)),
                     textField(object, QLatin1StringView(latin1)));
            // The value as written, and the elements of an array, read back as the parser reads them.
            if (!fields.fromText())
                continue;
            const QByteArrayView stored = fields.storedValue(QLatin1StringView(latin1));
            QCOMPARE(jsonTextValue(stored), object.value(key));
            const QList<QByteArrayView> elements = jsonArrayElements(stored);
            const QJsonArray array = object.value(key).toArray();
            QCOMPARE(elements.size(), array.size());
            for (qsizetype i = 0; i < elements.size(); ++i)
                QCOMPARE(jsonTextValue(elements.at(i)), array.at(i));
        }
        QVERIFY(fields.value(QLatin1StringView("absent")).isUndefined());
    }

    void derivedValueKeptWhenItsListIsTakenOver() {
        // A list taken over while a value is computed from it must leave the value kept and whole
        // (under AddressSanitizer, a reference held across the takeover writes into freed memory).
        TakenOverOnFirstRead records;
        const auto count = [](const RecordList &list) { return int(list.size()); };
        const auto follow = [](qint64 &value, const RecordList &list, const QList<Change::Operation> &) {
            value = list.size();
            return true;
        };
        QCOMPARE(*records.derived<int>(CollectionId::Guests, count), 50);
        QCOMPARE(
            *records.derived<QString>(CollectionId::Guests, [](const RecordList &) { return QString(); }),
            QStringLiteral("arrived"));
        records.arriveAgain();
        QCOMPARE(*records.derived<qint64>(CollectionId::Guests, count, follow), 50);
        QCOMPARE(*records.derived<qint64>(
                     CollectionId::Guests, [](const RecordList &) { return -1; }, follow),
                 50);
    }

    void longTextsAndManyRecords() {
        // Records larger than a block of texts, and enough records to fill many blocks.
        RecordList list = RecordList::ofTexts();
        const QString long_ = QString(3 * 1024 * 1024, QChar(u'é'));
        list.append(QJsonObject{{"id", "long"}, {"text", long_}});
        for (int i = 0; i < 20000; ++i)
            list.append(record(QString::number(i), i));
        QCOMPARE(list.size(), 20001);
        QCOMPARE(list.at(0).toObject().value("text").toString(), long_);
        QCOMPARE(list.at(20000).toObject(), record("19999", 19999));
        QCOMPARE(list.indexOfId("12345"), 12346);
    }
};

QTEST_GUILESS_MAIN(TestRecordList)
#include "tst_recordlist.moc"
