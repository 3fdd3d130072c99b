#pragma once
// This process's memory figures for the benchmarks, from /proc/self (Linux).
#include <QByteArray>
#include <QFile>

// A memory figure in KiB ("VmHWM:", "VmRSS:"); -1 when it cannot be read.
inline qint64 memoryKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak: VmHWM is the resident size from here on.
inline void clearPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
