/*
 * Checks that the path names an existing regular file, then asks the desktop to open its absolute
 * local URL.
 */
#include "platform/office/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace qw {

bool openWithDesktop(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace qw
