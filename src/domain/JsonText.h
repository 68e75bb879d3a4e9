#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

namespace orvalia::domain {

// Whether a text is exactly one JSON value as Qt's parser reads one (valid UTF-8, nesting at most
// 1024 deep; a little more lenient than RFC 8259 where Qt is), with white space around it. Checks
// without building the value, many times faster than parsing it, for the years of records read at
// each start.
bool isValidJsonText(QByteArrayView text);

// The value of one JSON text known to be valid (see isValidJsonText), decoded without Qt's parser
// where it is a plain string, number or literal.
QJsonValue jsonTextValue(QByteArrayView text);
// The texts of the elements of a JSON array text known to be valid, as views into it; none when
// the text is not an array.
QList<QByteArrayView> jsonArrayElements(QByteArrayView arrayText);

// The top-level fields of one record, read from its JSON text without parsing the whole record:
// the fields asked for are decoded, the others only skipped. Scans of years of records read a few
// fields of each record this way. Built from a valid text (see isValidJsonText) or from a value.
// The text must outlive the fields.
class RecordFields {
public:
    explicit RecordFields(QByteArrayView text);
    explicit RecordFields(QJsonObject object);

    // As QJsonObject::value: Undefined when the field is missing.
    QJsonValue value(QLatin1StringView key) const;
    bool contains(QLatin1StringView key) const;

    // Whether the fields were read from the text (not from a value, nor left to the parser).
    bool fromText() const { return !m_fromObject; }
    // A field's value as written in the text (JSON, quotes included): a view into the text. Empty
    // when the field is missing or the fields were not read from the text.
    QByteArrayView storedValue(QLatin1StringView key) const;

private:
    struct Field {
        QByteArrayView key; // as written, between its quotes
        QByteArrayView value;
    };
    const Field *find(QLatin1StringView key) const;

    QVarLengthArray<Field, 24> m_fields;
    QJsonObject m_object; // when built from a value, or when the text was not simple to scan
    bool m_fromObject = false;
};

} // namespace orvalia::domain
