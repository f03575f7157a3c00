/*
 * Turns bytes in a Windows code page into text. Pages 1251 and 1252 are mapped one byte to one
 * character from fixed tables. Any other page goes through a Qt decoder that is looked up by its
 * codecName and kept in one process-wide cache behind a mutex. When no decoder exists, each byte
 * is read as Latin-1. fromCharset maps RTF charset numbers to pages, and isKnown asks the same
 * cache that decode uses.
 */
#include "platform/richtext/CodePage.h"

#include "platform/text/Cp1251.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <memory>
#include <mutex>

namespace qw {

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest is Latin-1. Unassigned bytes map
// to the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Maps a page number to a Qt codec name, or to an empty name when the page is unknown. For
// example, 1253 gives "windows-1253", 28595 gives "ISO-8859-5" (28595 − 28590 = 5), and 866 gives
// "IBM866".
QByteArray codecName(int codePage)
{
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 65001: return "UTF-8";
    default: break;
    }
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    if (codePage == 437 || codePage == 737 || codePage == 775 || (codePage >= 850 && codePage <= 869))
        return "IBM" + QByteArray::number(codePage);
    return {};
}

// One stateless decoder per page, made on first use. The codec objects behind
// them are not safe to share between threads, hence the lock around each use.
struct DecoderCache {
    std::mutex lock;
    QHash<int, std::shared_ptr<QStringDecoder>> decoders;

    // The caller must hold lock. A page with no decoder is cached as a null pointer, so its name
    // is looked up only once, and every caller treats null as "no decoder".
    std::shared_ptr<QStringDecoder> getLocked(int codePage)
    {
        auto it = decoders.find(codePage);
        if (it != decoders.end())
            return it.value();
        std::shared_ptr<QStringDecoder> decoder;
        const QByteArray name = codecName(codePage);
        if (!name.isEmpty()) {
            // The Stateless flag keeps a partial multibyte sequence at the end of one call from
            // carrying into the next decode on this shared decoder.
            auto candidate = std::make_shared<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
            if (candidate->isValid())
                decoder = candidate;
        }
        decoders.insert(codePage, decoder);
        return decoder;
    }
};

DecoderCache& cache()
{
    static DecoderCache instance;
    return instance;
}

} // namespace

char16_t CodePage::fromCp1251(unsigned char b)
{
    return Cp1251::charFor(b);
}

char16_t CodePage::fromCp1252(unsigned char b)
{
    // For example, byte 0x80 gives index 0, which is U+20AC. Bytes below 0x80 and from 0xA0 up
    // keep their own value as the code point.
    if (b >= 0x80 && b < 0xA0)
        return kCp1252High[b - 0x80];
    return b;
}

int CodePage::toCp1251(char16_t c)
{
    // U+0098 only stands for the unassigned byte when reading; written text keeps it as \uN.
    return c == 0x0098 ? -1 : Cp1251::byteFor(c);
}

QString CodePage::decode(int codePage, QByteArrayView bytes)
{
    QString out;
    if (codePage == Cyrillic || codePage == Western) {
        // Each byte gives exactly one UTF-16 unit, so the string is sized once and then filled in
        // place.
        out.resize(bytes.size());
        char16_t* dst = reinterpret_cast<char16_t*>(out.data());
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
        if (codePage == Cyrillic) {
            for (qsizetype i = 0; i < bytes.size(); ++i)
                dst[i] = fromCp1251(src[i]);
        } else {
            for (qsizetype i = 0; i < bytes.size(); ++i)
                dst[i] = fromCp1252(src[i]);
        }
        return out;
    }
    {
        DecoderCache& c = cache();
        std::lock_guard guard(c.lock);
        // The decoder is used while the lock is still held, because other threads may use the same
        // decoder object.
        if (auto decoder = c.getLocked(codePage))
            return decoder->decode(bytes);
    }
    // Reached only when the page has no decoder. Each byte becomes the character of the same
    // value, so the output has as many characters as the input has bytes.
    return QString::fromLatin1(bytes.data(), bytes.size());
}

int CodePage::fromCharset(int charset, int fallback)
{
    switch (charset) {
    case 0: return 1252;   // ANSI
    case 2: return 1252;   // Symbol: glyph codes, shown as Latin text
    case 77: return 10000; // Mac Roman
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return fallback; // 1 (default) and anything unknown
    }
}

bool CodePage::isKnown(int codePage)
{
    if (codePage == Cyrillic || codePage == Western)
        return true;
    DecoderCache& c = cache();
    std::lock_guard guard(c.lock);
    // For a page not asked about before, this call creates and caches its decoder, just as a
    // decode call would.
    return c.getLocked(codePage) != nullptr;
}

} // namespace qw
