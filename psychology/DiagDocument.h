#pragma once

#include <QImage>
#include <QString>

#include <functional>

// The word-processor document a chart is copied into: DiagM.doc, an RTF file holding the
// chart as one PNG picture. It lies beside the program when the program's folder can be
// written, otherwise in the user's own data folder for the program.
namespace DiagDocument {

QString FileName();
// Writes the picture into FileName(); false with the reason in `error` when it could not.
bool Write(const QImage& picture, QString* path, QString* error);
// Opens the written file with the desktop's handler; replaceable in tests.
extern std::function<void(const QString&)> Opener;

} // namespace DiagDocument
