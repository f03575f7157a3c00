#include "platform/richtext/CodePage.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <memory>
#include <mutex>

namespace qw {

namespace {

// Upper half of Windows-1251 from 0x80 to 0xBF; 0xC0..0xFF are U+0410..U+044F.
// 0x98 is unassigned and maps to U+0098, as the Windows converter does.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Windows-1252 from 0x80 to 0x9F; the rest is Latin-1. Unassigned bytes map
// to the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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

    std::shared_ptr<QStringDecoder> getLocked(int codePage)
    {
        auto it = decoders.find(codePage);
        if (it != decoders.end())
            return it.value();
        std::shared_ptr<QStringDecoder> decoder;
        const QByteArray name = codecName(codePage);
        if (!name.isEmpty()) {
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
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    return kCp1251High[b - 0x80];
}

char16_t CodePage::fromCp1252(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kCp1252High[b - 0x80];
    return b;
}

int CodePage::toCp1251(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F)
        return 0xC0 + (c - 0x0410);
    for (int i = 0; i < int(kCp1251High.size()); ++i) {
        if (kCp1251High[i] == c && c != 0x0098)
            return 0x80 + i;
    }
    return -1;
}

QString CodePage::decode(int codePage, QByteArrayView bytes)
{
    QString out;
    if (codePage == Cyrillic || codePage == Western) {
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
        if (auto decoder = c.getLocked(codePage))
            return decoder->decode(bytes);
    }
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
    return c.getLocked(codePage) != nullptr;
}

} // namespace qw
