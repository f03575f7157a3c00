#include "psychology/DiagDocument.h"

#include "platform/office/Desktop.h"
#include "platform/office/WordDocument.h"
#include "psychology/TDM.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DiagDocument {

std::function<void(const QString&)> Opener = [](const QString& path) { qw::openWithDesktop(path); };

namespace {

const QString kFile = QStringLiteral("DiagM.doc");

// A folder counts as writable when a file can be created in it; the permission bits
// alone say nothing on a read-only mount or for an administrator.
bool canWriteIn(const QString& dir)
{
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("DiagM.XXXXXX")));
    return probe.open();
}

} // namespace

QString FileName()
{
    const QString program = AppPath();
    if (canWriteIn(program))
        return QDir(program).filePath(kFile);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(own);
    return QDir(own).filePath(kFile);
}

bool Write(const QImage& picture, QString* path, QString* error)
{
    const QString name = FileName();
    if (path)
        *path = name;
    qw::WordDocument doc;
    doc.addPicture(picture);
    return doc.save(name, error);
}

} // namespace DiagDocument
