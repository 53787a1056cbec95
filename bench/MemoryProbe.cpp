#include "MemoryProbe.h"

#include <QFile>
#include <malloc.h>

namespace {
qint64 statusField(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // Files under /proc have no size, so they are read to their end rather than up to it.
    const QByteArray prefix = name + ':';
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
} // namespace

bool MemoryProbe::resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak resident size and nothing else.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

qint64 MemoryProbe::residentKiB()
{
    return statusField(QByteArrayLiteral("VmRSS"));
}

qint64 MemoryProbe::peakKiB()
{
    return statusField(QByteArrayLiteral("VmHWM"));
}

void MemoryProbe::releaseFreeHeap()
{
    malloc_trim(0);
}
