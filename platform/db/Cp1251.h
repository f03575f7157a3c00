#pragma once

#include <QByteArray>
#include <QString>

namespace qw {

// Windows-1251, the character set of every database connection. Decoding never fails;
// strict encoding refuses characters the code page cannot hold instead of replacing them.
namespace cp1251 {

QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

// Returns false (and the position of the first character that cannot be written in
// *badPos) when the text holds a character outside Windows-1251.
bool encode(const QString& text, QByteArray* out, qsizetype* badPos = nullptr);

// Lenient form for texts that are not data (file names in messages): unknown characters become '?'.
QByteArray encodeLenient(const QString& text);

} // namespace cp1251
} // namespace qw
