/*
 * Converts between Windows-1251 bytes and QString. Bytes below 0x80 map to themselves and higher
 * ones go through kHigh. Encoding uses a reverse table built once from kHigh, either refusing
 * unknown characters or turning them into '?'.
 */
#include "platform/db/Cp1251.h"

#include <array>

namespace qw::cp1251 {

namespace {

// Indexed by byte minus 0x80; a zero entry marks a byte with no character.
constexpr char16_t kHigh[128] = {
#include "Cp1251Table.inc"
};

// Reverse map for the Cyrillic block and the few punctuation marks, built once.
struct ReverseTable {
    // Indexed directly by code point. Zero means none, because every byte stored here is 0x80 or
    // more.
    std::array<unsigned char, 0x500> cyrillicAndLatin1{};  // U+0000..U+04FF
    std::array<unsigned char, 0x100> punctuation{};        // U+2000..U+20FF
    unsigned char numero = 0;                              // U+2116
    unsigned char trademark = 0;                           // U+2122
    ReverseTable()
    {
        for (int i = 0; i < 128; ++i) {
            const char16_t cp = kHigh[i];
            const auto b = static_cast<unsigned char>(0x80 + i);
            if (cp == 0)
                continue;
            // Each code point goes into one of four places. One outside them is not stored, and
            // lookup returns 0 for it.
            if (cp < 0x500)
                cyrillicAndLatin1[cp] = b;
            else if (cp >= 0x2000 && cp < 0x2100)
                punctuation[cp - 0x2000] = b;
            else if (cp == 0x2116)
                numero = b;
            else if (cp == 0x2122)
                trademark = b;
        }
    }
    unsigned char lookup(char16_t c) const
    {
        if (c < 0x80)
            return static_cast<unsigned char>(c);
        if (c < 0x500)
            return cyrillicAndLatin1[c];
        if (c >= 0x2000 && c < 0x2100)
            return punctuation[c - 0x2000];
        if (c == 0x2116)
            return numero;
        if (c == 0x2122)
            return trademark;
        return 0;
    }
};

const ReverseTable& reverse()
{
    // Built on the first call; the language initializes a local static only once, even when first
    // calls run at the same time.
    static const ReverseTable table;
    return table;
}

} // namespace

QString decode(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // Byte 0x41 gives U+0041. A byte whose kHigh entry is zero gives U+FFFD, so decoding never
        // fails.
        dst[i] = b < 0x80 ? char16_t(b) : (kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(0xFFFD));
    }
    return out;
}

bool encode(const QString& text, QByteArray* out, qsizetype* badPos)
{
    const qsizetype n = text.size();
    out->resize(n);
    char* dst = out->data();
    // The text is walked in UTF-16 units. Half of a surrogate pair finds no byte, so badPos points
    // at its first unit.
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    const ReverseTable& rev = reverse();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dst[i] = static_cast<char>(c);
            continue;
        }
        const unsigned char b = rev.lookup(c);
        if (b == 0) {
            if (badPos)
                *badPos = i;
            // On failure out is cleared, so the caller never receives partial bytes.
            out->clear();
            return false;
        }
        dst[i] = static_cast<char>(b);
    }
    return true;
}

QByteArray encodeLenient(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const ReverseTable& rev = reverse();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const unsigned char b = c < 0x80 ? static_cast<unsigned char>(c) : rev.lookup(c);
        // A lookup result of 0 means the code page lacks the character, and '?' stands in its
        // place.
        out[i] = b ? static_cast<char>(b) : '?';
    }
    return out;
}

} // namespace qw::cp1251
