#include "platform/text/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

// What refused a write for want of a right: the folder (no new file may be made in it) or
// the file itself (it may not be written).
enum class Refused { Folder, File };

QString reason(int error, const QString& detail, Refused refused)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("на диске не хватает места");
    case EACCES:
    case EPERM:
        return refused == Refused::File ? QStringLiteral("нет права на запись в этот файл")
                                        : QStringLiteral("нет права на запись в эту папку");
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

QString failure(const QString& path, bool existed, int error, const QString& detail = QString(),
                Refused refused = Refused::Folder)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2.%3")
        .arg(QDir::toNativeSeparators(path), reason(error, detail, refused),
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

// The new file gets the old one's owner and group: QSaveFile copies only the mode, and a file
// a group reads (a machine's settings for the teachers' group, a shared export) would
// otherwise become the writer's group's alone. Root keeps both, a member of the group the
// group; anyone else could not have given the file that group either, and keeps the mode.
void keepOwnership(int fd, const QString& path)
{
    struct stat old {};
    struct stat now {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0 || ::fstat(fd, &now) != 0)
        return;
    if (old.st_uid == now.st_uid && old.st_gid == now.st_gid)
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
        return;
    // A change of owner clears the set-id bits; they are the old file's again.
    ::fchmod(fd, now.st_mode & 07777);
}

// Why a file could not be written.
struct Failure {
    int error = 0;
    QString detail;
    Refused refused = Refused::Folder;
};

// One file on its way: the new content written beside the old file and synced, not yet put
// in its place.
struct Staged {
    QString path;
    bool created = false;
    std::unique_ptr<QSaveFile> file;
};

std::optional<Failure> stage(Staged& s, const QByteArray& bytes, FileAccess access)
{
    s.created = !QFileInfo::exists(s.path);
    s.file = std::make_unique<QSaveFile>(s.path);
    QSaveFile& file = *s.file;
    // Writing into the file itself when its folder refuses a new file would lose the old
    // content on a failure.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // QSaveFile refuses a file that may not be written before it tries the folder, and
        // leaves no error number for it.
        if (!s.created && ::access(QFile::encodeName(s.path).constData(), W_OK) != 0
            && (errno == EACCES || errno == EPERM))
            return Failure{EACCES, file.errorString(), Refused::File};
        return Failure{errno ? errno : EACCES, file.errorString()};
    }
    const bool ownerOnly =
        access == FileAccess::OwnerOnly || (s.created && access == FileAccess::OwnerOnlyWhenNew);
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Failure{EPERM, file.errorString()};
    const int fd = file.handle();
    if (fd < 0)
        return Failure{EIO, file.errorString()};
    if (!s.created)
        keepOwnership(fd, s.path);
    // QSaveFile's commit does not report a failed sync: this one is what keeps the old file
    // when the disk fails or fills only as the data reaches it.
    if (!writeAll(fd, bytes.constData(), bytes.size()) || !synced(fd))
        return Failure{errno, QString()};
    return std::nullopt;
}

std::optional<Failure> putInPlace(Staged& s)
{
    errno = 0;
    if (!s.file->commit())
        return Failure{errno ? errno : EIO, s.file->errorString()};
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(s.path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        synced(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

QString failure(const Staged& s, const Failure& f, bool existed)
{
    return failure(s.path, existed, f.error, f.detail, f.refused);
}

QString fileName(const QString& path)
{
    return QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
}

} // namespace

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes, FileAccess access)
{
    return writeWholeFiles({{path, bytes}}, access);
}

std::optional<QString> writeWholeFiles(const QList<std::pair<QString, QByteArray>>& files, FileAccess access)
{
    const auto noneWritten = [&files] {
        return QStringLiteral(" Ни один файл от %1 до %2 не записан; прежние файлы не изменены.")
            .arg(fileName(files.first().first), fileName(files.last().first));
    };
    std::vector<Staged> staged(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        Staged& s = staged[size_t(i)];
        s.path = files[i].first;
        if (const std::optional<Failure> f = stage(s, files[i].second, access)) {
            if (files.size() == 1)
                return failure(s, *f, !s.created);
            // What was staged goes with the QSaveFiles, never into place.
            return failure(s, *f, false) + noneWritten();
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        Staged& s = staged[size_t(i)];
        if (const std::optional<Failure> f = putInPlace(s)) {
            if (files.size() == 1)
                return failure(s, *f, !s.created);
            if (i == 0)
                return failure(s, *f, false) + noneWritten();
            return failure(s, *f, false)
                + QStringLiteral(" Файлы от %1 до %2 уже записаны заново, файлы от %3 до %4 остались прежними.")
                      .arg(fileName(files.first().first), fileName(files[i - 1].first), fileName(s.path),
                           fileName(files.last().first));
        }
    }
    return std::nullopt;
}

} // namespace qw
