/*
 * Builds and reads zip archives of one entry in memory with QuaZip. build deflates the entry into
 * a QBuffer, and writeSingleEntry hands those bytes to writeWholeFile. Both readEntry overloads
 * and readEntryFromBytes feed a QIODevice to one reader. That reader finds the entry by exact name
 * and checks the entry count, declared size and method. It then inflates in chunks, checking the
 * cap and the CRC. Every failure becomes an ArchiveError whose message is meant for the user.
 */
#include "platform/archive/ZipArchive.h"
#include "platform/text/WholeFile.h"

#include <QBuffer>
#include <QFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace qw::ZipArchive {

QByteArray build(const QString& entryName, const QByteArray& content)
{
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw ArchiveError(QStringLiteral("Не удалось создать архив (код %1)").arg(zip.getZipError()));
        QuaZipFile entry(&zip);
        QuaZipNewInfo info(entryName);
        // No password and no CRC are given, and the entry is deflated at zlib's default level. A
        // short write counts as a failure.
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)
            || entry.write(content) != content.size()) {
            throw ArchiveError(QStringLiteral("Не удалось записать «%1» в архив (код %2)")
                                   .arg(entryName)
                                   .arg(entry.getZipError()));
        }
        // Closing the entry finishes its deflated data and local header, so its error is checked
        // apart from the write.
        entry.close();
        if (entry.getZipError() != ZIP_OK)
            throw ArchiveError(QStringLiteral("Не удалось записать «%1» в архив (код %2)")
                                   .arg(entryName)
                                   .arg(entry.getZipError()));
        // Closing the archive writes its central directory; without it the bytes would not read
        // back as a zip.
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw ArchiveError(QStringLiteral("Не удалось закрыть архив (код %1)").arg(zip.getZipError()));
    }
    return buffer.data();
}

void writeSingleEntry(const QString& path, const QString& entryName, const QByteArray& content)
{
    const QByteArray bytes = build(entryName, content);
    // writeWholeFile returns an error text or nothing; any text becomes an ArchiveError.
    if (const std::optional<QString> error = writeWholeFile(path, bytes))
        throw ArchiveError(*error);
}

QByteArray readEntry(QIODevice* device, const QString& entryName, qint64 cap)
{
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip))
        throw ArchiveError(QStringLiteral("Файл не является zip-архивом"));

    // An exchange archive holds a few entries: one with very many takes long to search.
    const auto tooMany = [] {
        return ArchiveError(QStringLiteral("В архиве больше %1 файлов").arg(MaxEntries));
    };
    // The declared count is checked first. The walk also counts for itself, so an archive that
    // declares fewer entries than it holds still stops at entry MaxEntries+1.
    if (zip.getEntriesCount() > MaxEntries)
        throw tooMany();
    bool found = false;
    int read = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++read > MaxEntries)
            throw tooMany();
        if (zip.getCurrentFileName() == entryName) {
            found = true;
            break;
        }
    }
    if (!found) {
        // A walk that ended with an error code means the directory is damaged; without one, the
        // name is simply absent.
        if (zip.getZipError() != UNZ_OK)
            throw ArchiveError(QStringLiteral("Архив повреждён (код %1)").arg(zip.getZipError()));
        throw ArchiveError(QStringLiteral("В архиве нет файла «%1»").arg(entryName));
    }

    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        throw ArchiveError(QStringLiteral("Архив повреждён (код %1)").arg(zip.getZipError()));
    const auto tooLarge = [&] {
        return ArchiveError(QStringLiteral("Файл «%1» в архиве больше %2 МБ").arg(entryName).arg(cap / (1024 * 1024)));
    };
    // The declared size is checked before anything is inflated. The message gives the cap in MB:
    // the default cap gives 64.
    if (static_cast<quint64>(info.uncompressedSize) > static_cast<quint64>(cap))
        throw tooLarge();
    // Zip tools write Deflate (or nothing) unless told otherwise; an entry packed another way
    // is said so by its method, with what to do, instead of by the reader's code.
    if (info.method != 0 && info.method != Z_DEFLATED) {
        // Method 0 (stored) and Z_DEFLATED pass. The others named here get a name for the message,
        // and an unlisted one shows as «№ N».
        const QString method = info.method == 12   ? QStringLiteral("BZIP2")
                               : info.method == 14 ? QStringLiteral("LZMA")
                               : info.method == 93 ? QStringLiteral("Zstandard")
                               : info.method == 95 ? QStringLiteral("XZ")
                               : info.method == 98 ? QStringLiteral("PPMd")
                               : info.method == 99 ? QStringLiteral("с шифрованием AES")
                                                   : QStringLiteral("№ %1").arg(info.method);
        throw ArchiveError(QStringLiteral("Файл «%1» в архиве сжат методом %2, который программа не читает; сохраните "
                                          "архив как обычный ZIP (метод Deflate) и повторите импорт")
                               .arg(entryName, method));
    }

    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("Не удалось открыть «%1» в архиве (код %2)").arg(entryName).arg(entry.getZipError()));

    QByteArray content;
    // Reserving the declared size is bounded, since that size has already passed the cap.
    content.reserve(static_cast<qsizetype>(info.uncompressedSize));
    // crc32 with Z_NULL gives zlib's starting value, which each chunk then updates.
    uLong crc = crc32(0L, Z_NULL, 0);
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = entry.read(chunk, sizeof chunk);
        if (n < 0)
            throw ArchiveError(QStringLiteral("Файл «%1» в архиве повреждён").arg(entryName));
        if (n == 0)
            break;
        // The cap is checked before each append, so an entry whose declared size understates its
        // data never grows past the cap. With the default 64 MiB cap, 63.99 MiB already held plus
        // a 64 KiB chunk throws.
        if (content.size() + n > cap)
            throw tooLarge();
        content.append(chunk, n);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk), static_cast<uInt>(n));
    }
    entry.close();
    // Both the inflated length and its CRC must equal the entry's declared values.
    if (static_cast<quint64>(content.size()) != static_cast<quint64>(info.uncompressedSize) || crc != info.crc)
        throw ArchiveError(QStringLiteral("Файл «%1» в архиве повреждён (не совпадает контрольная сумма)").arg(entryName));
    return content;
}

QByteArray readEntry(const QString& path, const QString& entryName, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("Не удалось открыть файл: %1").arg(file.errorString()));
    // The file closes when its QFile is destroyed, on return or on a throw alike.
    return readEntry(&file, entryName, cap);
}

QByteArray readEntryFromBytes(const QByteArray& archive, const QString& entryName, qint64 cap)
{
    // QBuffer takes a pointer to a modifiable array, so it is given a local copy of the const
    // input.
    QByteArray copy = archive;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readEntry(&buffer, entryName, cap);
}

} // namespace qw::ZipArchive
