// libFuzzer target for exchange archives: everything an import does before the database
// (entry look-up, size and CRC checks, the UTF-8 check, parsing and the whole-document
// check) on an archive's bytes; a document that reads must write and read back the same.
#include "model/Krv3Exchange.h"
#include "platform/archive/ZipArchive.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename Read, typename Write>
void roundTrip(const QByteArray& archive, const QString& entry, Read read, Write write)
{
    QByteArray xml;
    try {
        xml = qw::ZipArchive::readEntryFromBytes(archive, entry);
    } catch (const qw::ArchiveError&) {
        return;
    }
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    krv3x::ReadReport report;
    try {
        const QByteArray written = write(read(xml, report, locale), locale);
        // What the writer makes must read back and write the same text again.
        if (write(read(written, report, locale), locale) != written)
            std::abort();
    } catch (const krv3x::ExchangeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray archive(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip(archive, krv3x::SubjectEntry, &krv3x::readSubject, &krv3x::writeSubject);
    roundTrip(archive, krv3x::VptgEntry, &krv3x::readVptgSet, &krv3x::writeVptgSet);
    roundTrip(archive, krv3x::ThemePlansEntry, &krv3x::readTPBand, &krv3x::writeTPBand);
    return 0;
}
