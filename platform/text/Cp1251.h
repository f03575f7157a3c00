#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace qw {

// Windows-1251, the code page of every database connection and of older ini files and
// RTF documents on Russian systems. Every byte decodes (0x98, which the code page leaves
// unassigned, becomes U+0098 so that bytes survive a round trip); encoding refuses
// characters the code page cannot hold instead of replacing them.
class Cp1251 {
public:
    static QString decode(QByteArrayView bytes);
    static QString decode(const char* data, qsizetype size) { return decode(QByteArrayView(data, size)); }

    // Empty optional when some character has no Windows-1251 byte. A letter written as its
    // base and a combining mark is stored composed (NFC), as the code page holds it.
    static std::optional<QByteArray> encode(QStringView text);
    // The same, telling where the first character without a byte stands in the composed
    // text (text.normalized(QString::NormalizationForm_C)).
    static bool encode(QStringView text, QByteArray* out, qsizetype* badPos = nullptr);
    // For texts that are not data (file names in messages): characters without a byte become '?'.
    static QByteArray encodeLenient(QStringView text);

    // The byte for one character, or -1 when it has none.
    static int byteFor(char16_t ch);
    // The character of one byte.
    static char16_t charFor(unsigned char byte);
};

} // namespace qw
