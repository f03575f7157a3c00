#pragma once

#include <QByteArray>
#include <QFile>

namespace qw::test {

// What the process holds in memory: its resident set now ("VmRSS") or at its largest
// ("VmHWM"), in bytes; 0 when unknown.
inline qint64 residentBytes(const QByteArray& field = "VmRSS")
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// How much more than at its start the process held at most while `work` ran.
template <typename Work>
qint64 peakGrowth(Work&& work)
{
    // Writing 5 to clear_refs starts the largest resident set anew from the current one.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    const qint64 before = residentBytes();
    work();
    return residentBytes("VmHWM") - before;
}

} // namespace qw::test
