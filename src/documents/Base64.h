#pragma once

#include <QByteArray>
#include <QStringView>
#include <optional>

namespace orvalia::documents {

// The largest picture that a logo line may carry.
inline constexpr qsizetype kMaxDecodedBase64 = 4 * 1024 * 1024;

// Strict standard Base64: stops at the first '=', refuses any character outside the alphabet
// (spaces and line breaks included), drops left-over bits, and refuses an empty result or one
// larger than kMaxDecodedBase64.
std::optional<QByteArray> decodeBase64(QStringView text);

} // namespace orvalia::documents
