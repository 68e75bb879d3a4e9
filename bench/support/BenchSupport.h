#pragma once

// What the benchmarks share that needs Qt Core only: the years of data they are run on, and the
// memory the process holds.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

namespace orvalia::bench {

// The backup file named by ORVALIA_BENCH_BACKUP (the ten-year data set), read anew at each call;
// empty when the variable is not set or the file cannot be read.
inline QByteArray readBackupFile() {
    const QByteArray path = qgetenv("ORVALIA_BENCH_BACKUP");
    QFile file(QString::fromLocal8Bit(path));
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same, read once and kept for the whole run.
inline const QByteArray &backupFile() {
    static const QByteArray content = readBackupFile();
    return content;
}

// A field of /proc/self/status in megabytes ("VmRSS" the resident set now, "VmHWM" its peak).
inline double statusMegabytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts a new peak ("VmHWM") from the present resident size.
inline void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The largest resident set of the whole run so far, in megabytes.
inline double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace orvalia::bench
