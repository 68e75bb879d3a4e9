#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

// Reading and writing JSON texts piece by piece, so that a large collection or a backup file is
// never held whole as parsed values.
namespace orvalia::store {

// Skips white space from `at`; false at the end of the text.
bool skipJsonSpace(QByteArrayView text, qsizetype &at);
// Moves past one JSON value, or up to the end of the enclosing container, without checking it;
// false when the text ends first.
bool skipJsonValue(QByteArrayView text, qsizetype &at);
// Whether the text is one valid JSON value.
bool isValidJson(QByteArrayView element);

// Hands the text of each element of a JSON array to `element`, each one checked to be valid JSON,
// in order. False when the text is not a JSON array (or when `element` says stop).
bool forEachJsonArrayElement(QByteArrayView text, const std::function<bool(QByteArrayView)> &element);

// Reads the JSON string literal that starts at `at` (on its opening quote) and gives its content
// in UTF-8, `at` then being past the closing quote; nothing when it is not a valid string.
std::optional<QByteArray> readJsonString(QByteArrayView text, qsizetype &at);
// Reads the JSON string literal that starts at `at` and whose content is the text of a JSON array,
// handing the text of each element to `element` (each one checked to be valid JSON) without the
// whole content being unescaped at once; `at` is then past the closing quote. Nothing when it is
// not a valid string; false when its content is not a JSON array, or when `element` says stop.
std::optional<bool> forEachJsonArrayElementInString(QByteArrayView text, qsizetype &at,
                                                    const std::function<bool(QByteArrayView)> &element);
// Appends the UTF-8 text as the content of a JSON string literal (without the quotes), escaped as
// Qt's JSON writer escapes it.
void appendJsonEscaped(QByteArray &out, QByteArrayView utf8);

} // namespace orvalia::store
