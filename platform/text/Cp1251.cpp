/*
 * Converts between Windows-1251 bytes and UTF-16. Bytes below 0x80 map to themselves, and the high
 * half maps through the 128-entry kHigh table. Encoding inverts that table once, into two dense
 * arrays indexed by code point, where zero means the character has no byte. Strict encoding first
 * tries the text as it stands, then its NFC form. encodeLenient puts '?' in place of each
 * unencodable unit.
 */
#include "platform/text/Cp1251.h"

#include <array>

namespace qw {

namespace {

constexpr char16_t kHigh[128] = {
#include "Cp1251Table.inc"
};

// Reverse map for the characters below U+0500 and the punctuation block, built once.
struct ReverseTable {
    // Indexed directly by code point; zero marks a character with no byte, which is safe because
    // every filled entry is at least 0x80.
    std::array<unsigned char, 0x500> low{};          // U+0000..U+04FF
    std::array<unsigned char, 0x200> punctuation{};  // U+2000..U+21FF
    ReverseTable()
    {
        for (int i = 0; i < 128; ++i) {
            const char16_t cp = kHigh[i];
            const auto b = static_cast<unsigned char>(0x80 + i);
            // High-table characters outside both ranges get no reverse entry, so byteFor returns
            // -1 for them.
            if (cp < 0x500)
                low[cp] = b;
            else if (cp >= 0x2000 && cp < 0x2200)
                punctuation[cp - 0x2000] = b;
        }
    }
};

const ReverseTable& reverse()
{
    // A function-local static is built on the first call, and C++ makes that construction happen
    // only once even across threads.
    static const ReverseTable table;
    return table;
}

} // namespace

int Cp1251::byteFor(char16_t ch)
{
    if (ch < 0x80)
        return ch;
    const ReverseTable& rev = reverse();
    unsigned char b = 0;
    if (ch < 0x500)
        b = rev.low[ch];
    else if (ch >= 0x2000 && ch < 0x2200)
        b = rev.punctuation[ch - 0x2000];
    return b ? b : -1;
}

char16_t Cp1251::charFor(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kHigh[byte - 0x80];
}

QString Cp1251::decode(QByteArrayView bytes)
{
    // One byte always yields one UTF-16 unit, so the output length equals the input length.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = b < 0x80 ? char16_t(b) : kHigh[b - 0x80];
    }
    return out;
}

namespace {

bool encodeAsIs(QStringView text, QByteArray* out, qsizetype* badPos)
{
    out->resize(text.size());
    char* dst = out->data();
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dst[i] = static_cast<char>(c);
            continue;
        }
        const int b = Cp1251::byteFor(c);
        if (b < 0) {
            if (badPos)
                *badPos = i;
            // On failure the partial bytes are discarded, leaving out empty.
            out->clear();
            return false;
        }
        dst[i] = static_cast<char>(b);
    }
    return true;
}

} // namespace

bool Cp1251::encode(QStringView text, QByteArray* out, qsizetype* badPos)
{
    if (encodeAsIs(text, out, badPos))
        return true;
    // Text pasted from elsewhere may hold a letter as its base and a combining mark apart
    // ("и" and U+0306): the code page holds the composed letter ("й").
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    // When NFC leaves the text unchanged, a second pass would fail the same way, so it is skipped;
    // after a second pass, badPos refers to the composed text.
    return composed != text && encodeAsIs(composed, out, badPos);
}

std::optional<QByteArray> Cp1251::encode(QStringView text)
{
    QByteArray out;
    if (!encode(text, &out))
        return std::nullopt;
    return out;
}

QByteArray Cp1251::encodeLenient(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text[i].unicode());
        // Works per UTF-16 unit, so a surrogate pair becomes two '?'.
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

} // namespace qw
