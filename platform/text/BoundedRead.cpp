/*
 * Reads a device's remaining bytes in steps of at most 64 KiB, each step asking for one byte past
 * the limit so that an oversized source is caught without reading it whole.
 */
#include "platform/text/BoundedRead.h"

#include <algorithm>

namespace qw {

std::optional<QByteArray> readBounded(QIODevice& device, qint64 limit)
{
    constexpr qint64 kStep = 64 * 1024;
    QByteArray out;
    for (;;) {
        // With limit 100 and nothing read yet, the step is 101 bytes; receiving all 101 makes the
        // size exceed the limit.
        const qint64 step = std::min(kStep, limit - qint64(out.size()) + 1);
        const qsizetype at = out.size();
        out.resize(at + qsizetype(step));
        const qint64 got = device.read(out.data() + at, step);
        // Shrinks the buffer to what was actually read; an error (-1) counts as zero bytes.
        out.resize(at + qsizetype(std::max<qint64>(got, 0)));
        if (qint64(out.size()) > limit)
            return std::nullopt;
        if (got <= 0)
            return out;
    }
}

} // namespace qw
