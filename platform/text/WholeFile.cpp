#include "platform/text/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qw {

namespace {

QString reason(int error, const QString& detail)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("на диске не хватает места");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет права на запись в эту папку");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папки для него нет");
    default:
        return QStringLiteral("ошибка «%1»").arg(detail.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : detail);
    }
}

QString failure(const QString& path, bool existed, int error, const QString& detail = QString())
{
    return QStringLiteral("Не удалось записать файл «%1»: %2.%3")
        .arg(QDir::toNativeSeparators(path), reason(error, detail),
             existed ? QStringLiteral(" Прежний файл не изменён.") : QString());
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A file system that cannot sync (some network and virtual ones) says so; that is not a
// failed write.
bool synced(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL || errno == ENOTSUP;
    }
    return true;
}

} // namespace

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const bool created = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Writing into the file itself when its folder refuses a new file would lose the old
    // content on a failure.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, !created, errno ? errno : EACCES, file.errorString());
    const bool ownerOnly =
        access == FileAccess::OwnerOnly || (created && access == FileAccess::OwnerOnlyWhenNew);
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return failure(path, !created, EPERM, file.errorString());
    }
    const int fd = file.handle();
    if (fd < 0)
        return failure(path, !created, EIO, file.errorString());
    if (!writeAll(fd, bytes.constData(), bytes.size()) || !synced(fd))
        return failure(path, !created, errno);
    errno = 0;
    if (!file.commit())
        return failure(path, !created, errno ? errno : EIO, file.errorString());

    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        synced(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

} // namespace qw
