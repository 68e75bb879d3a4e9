#pragma once

#include <QFile>
#include <QStringList>
#include <QTest>

namespace orvalia::test {

// The lines of an exported CSV file (byte-order mark checked and taken off), or nothing when it
// cannot be read or does not start with the mark.
inline QStringList csvLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {};
    bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace orvalia::test
