// libFuzzer target for prepared pages. An input that begins like a prepared-pages file
// is loaded as it is; any other input is taken as the uncompressed contents and packed
// into a file with a correct header first, so the search reaches the records behind the
// checksum. Pages that load must save to bytes that load back equal; their pictures are
// decoded as drawing decodes them.
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

QByteArray packed(const QByteArray& contents)
{
    uLongf packedSize = compressBound(uLong(contents.size()));
    QByteArray out(20 + qsizetype(packedSize), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data() + 20), &packedSize,
              reinterpret_cast<const Bytef*>(contents.constData()), uLong(contents.size()), 1);
    out.resize(20 + qsizetype(packedSize));
    char* h = out.data();
    std::memcpy(h, "QWPR", 4);
    qToLittleEndian(quint16(1), h + 4);
    qToLittleEndian(quint16(0), h + 6);
    qToLittleEndian(quint64(contents.size()), h + 8);
    qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(contents.constData()), uInt(contents.size()))),
                    h + 16);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray file = input.startsWith("QWPR") ? input : packed(input);
    qw::PreparedReport r;
    try {
        r = qw::PreparedReport::load(file);
    } catch (const qw::ReportError&) {
        return 0;
    }
    try {
        if (!(qw::PreparedReport::load(r.save()) == r))
            std::abort(); // pages changed on the way through save and load
    } catch (const qw::ReportError&) {
        std::abort(); // saved pages that do not load
    }
    for (int p = 0; p < r.pageCount(); ++p) {
        (void)r.pageText(p);
        for (const qw::PreparedItem& it : r.pages[p].items)
            if (it.kind == qw::PreparedItem::Kind::Image)
                (void)r.picture(it.image);
    }
    return 0;
}
