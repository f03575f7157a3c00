#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qw::test {

// A small text as an office suite writes it (notes, text boxes, merged cells, headers,
// comments), from tests/richtext/office: the rich-text tests and the programs' save paths
// read the same files.
inline QByteArray officeRtf(const QString& name)
{
    QFile file(QStringLiteral(QW_SOURCE_DIR "/tests/richtext/office/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace qw::test
