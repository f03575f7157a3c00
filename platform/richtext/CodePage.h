#pragma once

#include <QByteArrayView>
#include <QString>

namespace qw {

// Windows code pages as RTF uses them. Windows-1251 and Windows-1252 come from
// tables of our own (they carry nearly every document these programs see);
// other pages go through the text codecs of the Qt build, with Latin-1 as the
// last resort so that no byte is ever dropped.
class CodePage {
public:
    static constexpr int Cyrillic = 1251;
    static constexpr int Western = 1252;

    // Text of `bytes` in Windows code page `codePage`.
    static QString decode(int codePage, QByteArrayView bytes);

    // Windows-1251 byte of a character, or -1 when the page has none.
    static int toCp1251(char16_t c);
    static char16_t fromCp1251(unsigned char b);
    static char16_t fromCp1252(unsigned char b);

    // Code page that an RTF \fcharset number stands for; `fallback` for the
    // default and unknown sets.
    static int fromCharset(int charset, int fallback);

    // Whether decode() knows the page (tables or the Qt codecs).
    static bool isKnown(int codePage);
};

} // namespace qw
