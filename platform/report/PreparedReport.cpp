/*
 * Stores a prepared report as a compressed stream and reads it back, and caches decoded pictures.
 * save writes the payload through Out and deflates it with zlib. It puts a header in front with
 * the magic, the version, a zero word, the payload length and the payload's CRC-32. load checks
 * the header, inflates no further than the declared length, checks the CRC, then reads the records
 * with In, holding each count and text to PreparedLimits as it goes. writePayload is one template
 * shared by Out and Measure, so checkLimits sizes the same layout save writes.
 */
#include "platform/report/PreparedReport.h"

#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace qw {

namespace {

// The stream's first four bytes; load refuses any input that does not begin with them.
const char kMagic[4] = {'Q', 'W', 'P', 'R'};
// Version 2 added pictures; version 1 streams still load.
constexpr quint16 kVersion = 2;
// Header layout: magic at offset 0, version at 4, zero word at 6, payload size at 8, CRC-32 at 16,
// 20 bytes in all.
constexpr int kHeaderSize = 4 + 2 + 2 + 8 + 4;
// Every double read from a stream must be finite and no larger than this in magnitude, or the
// stream is refused. This covers coordinates, font sizes, margins and outline positions alike.
constexpr double kMaxCoord = 100000; // mm
// The smallest item in the payload: kind, six doubles, colour, font, empty text.
constexpr qsizetype kMinItemBytes = 1 + 6 * 8 + 4 + 4 + 4;

// Appends values in little-endian order. Doubles go as their raw bits, and texts as a 32-bit UTF-8
// byte length followed by the bytes.
class Out {
public:
    void u8(quint8 v) { m_b.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_b.append(b, 4);
    }
    void f64(double v)
    {
        quint64 u;
        // memcpy copies the double's bits without reading it through an integer pointer.
        std::memcpy(&u, &v, 8);
        char b[8];
        qToLittleEndian(u, b);
        m_b.append(b, 8);
    }
    void str(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        u32(quint32(u.size()));
        m_b.append(u);
    }
    void raw(const QByteArray& b) { m_b.append(b); }
    QByteArray& bytes() { return m_b; }

private:
    QByteArray m_b;
};

// Counts what Out would write without writing it; texts at most their UTF-8 length (a
// character that does not convert takes fewer bytes than counted).
class Measure {
public:
    void u8(quint8) { m_n += 1; }
    void u32(quint32) { m_n += 4; }
    void f64(double) { m_n += 8; }
    void str(const QString& s)
    {
        m_n += 4;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            // Counts follow UTF-8 widths: é counts 2, a CJK character 3, a valid surrogate pair 4
            // for both halves, and an unpaired surrogate 3.
            if (c < 0x80) {
                m_n += 1;
            } else if (c < 0x800) {
                m_n += 2;
            } else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                m_n += 4;
                ++i;
            } else {
                m_n += 3;
            }
        }
    }
    void raw(const QByteArray& b) { m_n += b.size(); }
    qint64 size() const { return m_n; }

private:
    qint64 m_n = 0;
};

// The payload of the stream: what save() compresses, and what checkLimits() measures.
template <class Sink>
void writePayload(const PreparedReport& r, Sink& o)
{
    // Record order is fonts, pictures, pages with their items, then the outline; load reads them
    // in this same order, so the two must change together.
    o.u32(quint32(r.fonts.size()));
    for (const PreparedFont& f : r.fonts) {
        o.str(f.family);
        o.f64(f.size);
        // Styles are packed into one byte: bold 1, italic 2, underline 4, strike-out 8, so bold
        // italic writes 3.
        o.u8(quint8((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0)));
    }
    o.u32(quint32(r.pictures.size()));
    for (const QByteArray& pic : r.pictures) {
        o.u32(quint32(pic.size()));
        o.raw(pic);
    }
    o.u32(quint32(r.pages.size()));
    for (const PreparedPage& p : r.pages) {
        o.f64(p.width);
        o.f64(p.height);
        // Margins go in the order left, top, right, bottom, which is the order load reads back for
        // version 2.
        for (double m : {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom})
            o.f64(m);
        o.u32(quint32(p.items.size()));
        for (const PreparedItem& it : p.items) {
            o.u8(quint8(it.kind));
            o.f64(it.rect.x());
            o.f64(it.rect.y());
            o.f64(it.rect.width());
            o.f64(it.rect.height());
            o.f64(it.baseline);
            o.f64(it.lineWidth);
            o.u32(it.color);
            // One slot serves two uses: an image item stores its picture index here, and any other
            // item stores its font index.
            o.u32(it.kind == PreparedItem::Kind::Image ? it.image : it.font);
            o.str(it.text);
        }
    }
    o.u32(quint32(r.outline.size()));
    for (const PreparedOutlineItem& e : r.outline) {
        o.str(e.text);
        o.u32(quint32(e.page));
        o.f64(e.y);
        o.u32(quint32(e.level));
    }
}

[[noreturn]] void broken(const QString& what)
{
    throw ReportError(QStringLiteral("Подготовленный отчет поврежден: %1.").arg(what));
}

[[noreturn]] void tooLong(qsizetype maxChars)
{
    throw ReportError(QStringLiteral("Подготовленный отчет слишком велик: текст длиннее %1 знаков.").arg(maxChars));
}

class In {
public:
    explicit In(const QByteArray& b) : m_b(b) {}
    qsizetype left() const { return m_b.size() - m_pos; }
    // Every read passes through need, so a length beyond the remaining payload throws instead of
    // reading past the end.
    void need(qsizetype n) const
    {
        if (n < 0 || left() < n)
            broken(QStringLiteral("данные обрываются"));
    }
    quint8 u8()
    {
        need(1);
        return quint8(m_b[m_pos++]);
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromLittleEndian<quint32>(m_b.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    double f64()
    {
        need(8);
        const quint64 u = qFromLittleEndian<quint64>(m_b.constData() + m_pos);
        m_pos += 8;
        double v;
        std::memcpy(&v, &u, 8);
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoord)
            broken(QStringLiteral("недопустимое число"));
        return v;
    }
    // A text of at most `maxChars` characters.
    QString str(qsizetype maxChars)
    {
        const quint32 n = u32();
        // need runs before the length limit, so a length longer than the data left is reported as
        // truncation rather than as too long.
        need(qsizetype(n));
        // No UTF-8 character takes more than four bytes: a longer text is refused unread.
        if (qsizetype(n) > 4 * maxChars)
            tooLong(maxChars);
        // The character count is checked after decoding. With maxChars 10, 30 bytes of Cyrillic
        // pass the byte check (30 ≤ 40) but decode to 15 characters and are refused.
        const QString s = QString::fromUtf8(m_b.constData() + m_pos, qsizetype(n));
        if (s.size() > maxChars)
            tooLong(maxChars);
        m_pos += n;
        return s;
    }
    // A picture's bytes. One beyond the size limit is kept empty, so it is not drawn
    // while the rest of its page is.
    QByteArray picture()
    {
        const quint32 n = u32();
        need(qsizetype(n));
        QByteArray b;
        if (qsizetype(n) <= PreparedReport::kMaxPictureBytes)
            b = QByteArray(m_b.constData() + m_pos, qsizetype(n));
        // An oversized picture's bytes are still skipped, so the reader stays aligned with the
        // next record.
        m_pos += n;
        return b;
    }
    // A count of records, each at least minBytes long, must fit in what is left.
    quint32 count(qsizetype minBytes)
    {
        const quint32 n = u32();
        // A count is refused unless count times the smallest record still fits in what is left,
        // before anything is allocated. For example, 1,000 items need at least 61,000 bytes left
        // at kMinItemBytes 61.
        if (qsizetype(n) * minBytes > left())
            broken(QStringLiteral("неверное число записей"));
        return n;
    }

private:
    // Only a reference is held, so the payload array must outlive the reader, as it does in load.
    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

[[noreturn]] void tooLarge(const QString& what)
{
    throw ReportError(QStringLiteral("Подготовленный отчет слишком велик: %1.").arg(what));
}

constexpr qsizetype kMB = 1024 * 1024;

// Each bound of the pages with its refusal, so that loading and the engine's check refuse
// alike. Pages are counted from 0 and named from 1.
class Bounds {
public:
    // Holds the limits by reference, so a Bounds must not outlive the PreparedLimits it was given.
    explicit Bounds(const PreparedLimits& limits) : m_l(limits) {}
    void pages(quint64 n) const { atMost(n, m_l.maxPages, "страниц"); }
    void fonts(quint64 n) const { atMost(n, m_l.maxFonts, "шрифтов"); }
    void itemsOnPage(quint64 n, qsizetype page) const { atMost(n, m_l.maxItemsPerPage, "элементов", page); }
    void items(quint64 n) const { atMost(n, m_l.maxItems, "элементов"); }
    void textOnPage(qsizetype n, qsizetype page) const { atMost(n, m_l.maxTextPerPage, "знаков текста", page); }
    void text(qsizetype n) const { atMost(n, m_l.maxTextInAll, "знаков текста"); }

private:
    // "больше <max> <what>", "на странице <page>" added for a bound of one page.
    static void atMost(qint64 n, qint64 max, const char* what, qsizetype page = -1)
    {
        // A value equal to the bound passes; one more throws. A page index of 0 is shown as page
        // 1.
        if (n <= max)
            return;
        QString text = QStringLiteral("больше %1 %2").arg(max).arg(QString::fromUtf8(what));
        if (page >= 0)
            text += QStringLiteral(" на странице %1").arg(page + 1);
        tooLarge(text);
    }

    const PreparedLimits& m_l;
};

// Inflates in steps, so memory follows what the stream really holds; more output than
// the header declared stops the read at once.
QByteArray inflateBounded(const char* data, qsizetype size, qsizetype declared)
{
    constexpr qsizetype kStep = 1024 * 1024;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw ReportError(QStringLiteral("Не удалось распаковать подготовленный отчет."));
    // The guard frees zlib's state on every way out, including the exceptions that broken throws
    // inside the loop.
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(size);
    QByteArray out;
    for (;;) {
        const qsizetype at = out.size();
        // One byte more than declared is room enough to see a stream that overruns.
        const qsizetype step = std::min(kStep, declared - at + 1);
        out.resize(at + step);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        zs.avail_out = uInt(step);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // The buffer is cut back to what inflate actually wrote, so out.size() is the true output
        // so far.
        out.resize(at + step - qsizetype(zs.avail_out));
        if (out.size() > declared)
            broken(QStringLiteral("объем не совпадает с заголовком"));
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK)
            broken(QStringLiteral("сжатые данные не читаются"));
    }
    // A stream that ends early is refused too, so the returned payload's length always equals the
    // header's.
    if (out.size() != declared)
        broken(QStringLiteral("объем не совпадает с заголовком"));
    return out;
}

// Builds a key from the family, the size to 10 significant digits and the four style flags; bold
// Arial 10 gives "Arial|10|1000".
QString fontKey(const PreparedFont& f)
{
    return QStringLiteral("%1|%2|%3%4%5%6")
        .arg(f.family)
        .arg(f.size, 0, 'g', 10)
        .arg(int(f.bold))
        .arg(int(f.italic))
        .arg(int(f.underline))
        .arg(int(f.strikeOut));
}

} // namespace

quint32 PreparedReport::fontIndex(const PreparedFont& f)
{
    // The map is rebuilt from the list whenever their sizes differ, so fonts appended or cleared
    // directly on the public list are taken into account.
    if (m_fontIndex.size() != fonts.size()) {
        m_fontIndex.clear();
        for (int i = 0; i < fonts.size(); ++i)
            m_fontIndex.insert(fontKey(fonts[i]), quint32(i));
    }
    const QString key = fontKey(f);
    auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd())
        return *it;
    // A font not seen before is appended at the end, so indices already handed out keep their
    // meaning.
    fonts.append(f);
    const quint32 idx = quint32(fonts.size() - 1);
    m_fontIndex.insert(key, idx);
    return idx;
}

quint32 PreparedReport::pictureIndex(const QByteArray& encoded)
{
    // Pictures are keyed by the SHA-1 of their encoded bytes, so identical bytes always share one
    // index. The map is rebuilt the same way as the font map.
    if (m_pictureIndex.size() != pictures.size()) {
        m_pictureIndex.clear();
        for (int i = 0; i < pictures.size(); ++i)
            m_pictureIndex.insert(QCryptographicHash::hash(pictures[i], QCryptographicHash::Sha1), quint32(i));
    }
    const QByteArray key = QCryptographicHash::hash(encoded, QCryptographicHash::Sha1);
    auto it = m_pictureIndex.constFind(key);
    if (it != m_pictureIndex.constEnd())
        return *it;
    pictures.append(encoded);
    const quint32 idx = quint32(pictures.size() - 1);
    m_pictureIndex.insert(key, idx);
    return idx;
}

bool PreparedReport::pictureSizeAllowed(const QSize& size)
{
    // A size passes only when both sides are positive and neither exceeds kMaxPictureSide. Its
    // pixel count, multiplied in 64 bits so it cannot overflow, must also stay within
    // kMaxPicturePixels.
    return size.isValid() && !size.isEmpty() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide &&
           qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

namespace {

// A reader of PNG or JPEG bytes within the size limit; none for anything else.
std::unique_ptr<QImageReader> pictureReader(const QByteArray& encoded, QBuffer& buffer)
{
    // The format is chosen from the leading PNG or JPEG bytes and passed to the reader explicitly.
    // The reader reads from the caller's buffer, which must outlive it.
    if (encoded.isEmpty() || encoded.size() > PreparedReport::kMaxPictureBytes)
        return {};
    const bool png = encoded.startsWith("\x89PNG");
    const bool jpeg = encoded.startsWith("\xff\xd8");
    if (!png && !jpeg)
        return {};
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<QImageReader>(&buffer, png ? "png" : "jpeg");
}

} // namespace

QImage PreparedReport::decodePicture(const QByteArray& encoded)
{
    QBuffer buffer;
    const auto reader = pictureReader(encoded, buffer);
    if (!reader)
        return {};
    // The size comes from the header: a picture too large is refused before decoding.
    const QSize size = reader->size();
    if (!pictureSizeAllowed(size))
        return {};
    QImage image;
    // An image decoded at a size other than the header's is refused as well, so a returned image
    // always has the size checked above.
    if (!reader->read(&image) || image.isNull() || image.size() != size)
        return {};
    return image;
}

QImage PreparedReport::decodeScaledPicture(const QByteArray& encoded, const QSize& size)
{
    QBuffer buffer;
    const auto reader = pictureReader(encoded, buffer);
    // Here the requested size is checked, and the source size is held separately to
    // kMaxScaledSourcePixels.
    if (!reader || !pictureSizeAllowed(size))
        return {};
    const QSize source = reader->size();
    if (!source.isValid() || source.isEmpty() || qint64(source.width()) * source.height() > kMaxScaledSourcePixels)
        return {};
    reader->setScaledSize(size);
    QImage image;
    if (!reader->read(&image) || image.isNull() || image.size() != size)
        return {};
    return image;
}

QSize PreparedReport::encodedPictureSize(const QByteArray& encoded)
{
    QBuffer buffer;
    const auto reader = pictureReader(encoded, buffer);
    return reader ? reader->size() : QSize();
}

qint64 PreparedReport::picturePixels(const QByteArray& encoded)
{
    const QSize size = encodedPictureSize(encoded);
    // A picture that fails the size check counts 0 pixels, so it adds nothing to the pixel limits
    // in checkContents.
    return pictureSizeAllowed(size) ? qint64(size.width()) * size.height() : 0;
}

void PreparedReport::checkLimits(const PreparedLimits& limits) const
{
    checkContents(limits);
    // What save() writes opens again: the stream, compressed as badly as it can be, within
    // the size loading accepts.
    Measure payload;
    writePayload(*this, payload);
    // compressBound is zlib's largest possible output for that input, so the check holds however
    // the content compresses. Measure can only overcount texts, which makes the check stricter.
    if (kHeaderSize + qint64(compressBound(uLong(payload.size()))) > limits.maxBytes)
        tooLarge(QStringLiteral("больше %1 МБ").arg(limits.maxBytes / kMB));
}

void PreparedReport::checkContents(const PreparedLimits& limits) const
{
    const Bounds bounds(limits);
    bounds.pages(quint64(pages.size()));
    bounds.fonts(quint64(fonts.size()));
    for (const PreparedFont& f : fonts)
        if (f.family.size() > limits.maxFontName)
            tooLarge(QStringLiteral("имя шрифта длиннее %1 знаков").arg(limits.maxFontName));
    // Bytes and pixels are summed over the distinct stored pictures; each picture's pixel count is
    // kept so that pages can be charged below.
    qsizetype pictureBytes = 0;
    QList<qint64> pixels;
    qint64 pixelsInAll = 0;
    for (const QByteArray& pic : pictures) {
        pictureBytes += pic.size();
        pixels.append(picturePixels(pic));
        pixelsInAll += pixels.last();
    }
    if (pictureBytes > limits.maxPictureBytesInAll)
        tooLarge(QStringLiteral("рисунки больше %1 МБ").arg(limits.maxPictureBytesInAll / kMB));
    if (pixelsInAll > limits.maxPicturePixelsInAll)
        tooLarge(QStringLiteral("рисунки больше %1 млн точек").arg(limits.maxPicturePixelsInAll / 1000000));
    qint64 items = 0;
    qsizetype textInAll = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<PreparedItem>& list = pages[p].items;
        bounds.itemsOnPage(quint64(list.size()), p);
        items += list.size();
        bounds.items(quint64(items));
        qsizetype text = 0;
        QSet<quint32> shown;
        qint64 pagePixels = 0;
        for (const PreparedItem& it : list) {
            if (it.text.size() > limits.maxTextLength)
                tooLong(limits.maxTextLength);
            text += it.text.size();
            // A picture is charged to a page once, however many items on that page show it; an
            // index out of range charges nothing.
            if (it.kind == PreparedItem::Kind::Image && it.image < quint32(pixels.size()) && !shown.contains(it.image)) {
                shown.insert(it.image);
                pagePixels += pixels[it.image];
            }
        }
        textInAll += text;
        // Page bounds are checked after all of a page's items, and the running totals after each
        // page, so the error names the first page that breaks a bound.
        bounds.textOnPage(text, p);
        bounds.text(textInAll);
        if (pagePixels > limits.maxPicturePixelsPerPage)
            tooLarge(QStringLiteral("рисунки страницы %1 больше %2 млн точек")
                         .arg(p + 1)
                         .arg(limits.maxPicturePixelsPerPage / 1000000));
    }
}

QImage PreparedReport::picture(quint32 index) const
{
    if (index >= quint32(pictures.size()))
        return {};
    // The decoded cache is keyed by the digest of the bytes, so indices holding identical bytes
    // share one decoded image. Each index's digest is cached as well.
    auto digest = m_digests.constFind(index);
    if (digest == m_digests.constEnd())
        digest = m_digests.insert(index, QCryptographicHash::hash(pictures[int(index)], QCryptographicHash::Sha1));
    auto it = m_decoded.find(*digest);
    if (it != m_decoded.end()) {
        // lastUse comes from a running counter, so the smallest value marks the least recently
        // used image.
        it->lastUse = ++m_uses;
        return it->image;
    }
    const QImage image = decodePicture(pictures[int(index)]);
    const qsizetype size = image.sizeInBytes();
    // Least recently used images are dropped until the new one fits within kMaxDecodedBytes. A
    // single image larger than the limit empties the cache and is still stored.
    while (!m_decoded.isEmpty() && m_decodedBytes + size > kMaxDecodedBytes) {
        auto oldest = m_decoded.begin();
        for (auto i = m_decoded.begin(); i != m_decoded.end(); ++i)
            if (i->lastUse < oldest->lastUse)
                oldest = i;
        m_decodedBytes -= oldest->image.sizeInBytes();
        m_decoded.erase(oldest);
    }
    // A failed decode is cached too, as a null image of zero bytes, so it is not tried again.
    m_decoded.insert(*digest, {image, ++m_uses});
    m_decodedBytes += size;
    return image;
}

QString PreparedReport::pageText(int page) const
{
    if (page < 0 || page >= pages.size())
        return {};
    QList<const PreparedItem*> texts;
    for (const PreparedItem& it : pages[page].items)
        if (it.kind == PreparedItem::Kind::Text)
            texts.append(&it);
    // A text's baseline on the page is its top plus its baseline offset.
    auto base = [](const PreparedItem* i) { return i->rect.top() + i->baseline; };
    std::stable_sort(texts.begin(), texts.end(), [&](const PreparedItem* a, const PreparedItem* b) {
        // Baselines within 0.5 mm of each other count as one line, ordered left to right; 20.0 and
        // 20.3 share a line, while 20.0 and 20.6 do not.
        if (std::fabs(base(a) - base(b)) > 0.5)
            return base(a) < base(b);
        return a->rect.left() < b->rect.left();
    });
    QString out;
    double lastBase = -1e9;
    for (const PreparedItem* i : texts) {
        if (!out.isEmpty())
            out += std::fabs(base(i) - lastBase) > 0.5 ? QLatin1Char('\n') : QLatin1Char(' ');
        out += i->text;
        lastBase = base(i);
    }
    return out;
}

QByteArray PreparedReport::save() const
{
    Out o;
    writePayload(*this, o);
    const QByteArray& payload = o.bytes();

    // The buffer is first sized for the worst case, then cut to what compress2 reports; level 6 is
    // zlib's default balance of speed and size.
    uLongf packedSize = compressBound(uLong(payload.size()));
    QByteArray out(kHeaderSize + qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + kHeaderSize), &packedSize,
                  reinterpret_cast<const Bytef*>(payload.constData()), uLong(payload.size()), 6) != Z_OK)
        throw ReportError(QStringLiteral("Не удалось сжать подготовленный отчет."));
    out.resize(kHeaderSize + qsizetype(packedSize));
    char* h = out.data();
    std::memcpy(h, kMagic, 4);
    qToLittleEndian(kVersion, h + 4);
    // The reserved word is written as zero, and load does not read it.
    qToLittleEndian(quint16(0), h + 6);
    qToLittleEndian(quint64(payload.size()), h + 8);
    // The CRC covers the uncompressed payload, which load checks after inflating.
    qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size()))),
                    h + 16);
    return out;
}

PreparedReport PreparedReport::load(const QByteArray& bytes, const PreparedLimits& limits)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        throw ReportError(QStringLiteral("Данные не являются подготовленным отчетом."));
    const char* h = bytes.constData();
    const quint16 version = qFromLittleEndian<quint16>(h + 4);
    // Version 0 and any version newer than kVersion are refused; versions 1 and 2 both load.
    if (version == 0 || version > kVersion)
        throw ReportError(QStringLiteral("Подготовленный отчет записан в формате версии %1, программа читает "
                                         "версии до %2.")
                              .arg(version)
                              .arg(kVersion));
    const quint64 size = qFromLittleEndian<quint64>(h + 8);
    const quint32 crc = qFromLittleEndian<quint32>(h + 16);
    // Both the declared payload size and the file itself are held to maxBytes before inflating, so
    // the inflated buffer never grows past the limit.
    if (size > quint64(limits.maxBytes))
        broken(QStringLiteral("слишком большой объем"));

    if (bytes.size() > limits.maxBytes)
        broken(QStringLiteral("слишком большой объем"));
    const QByteArray payload = inflateBounded(h + kHeaderSize, bytes.size() - kHeaderSize, qsizetype(size));
    if (crc32(0, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size())) != crc)
        broken(QStringLiteral("контрольная сумма не совпадает"));

    PreparedReport r;
    In in(payload);
    // Counts are held to their bounds before their records are read, and texts as they
    // grow, so that memory follows the bounds rather than the file; the rest is checked
    // once all is read.
    const Bounds bounds(limits);
    // Each font takes at least a length word, a double and a flag byte: 13 bytes.
    const quint32 fontCount = in.count(4 + 8 + 1);
    bounds.fonts(fontCount);
    for (quint32 i = 0; i < fontCount; ++i) {
        PreparedFont f;
        f.family = in.str(limits.maxFontName);
        f.size = in.f64();
        // Sizes outside the range above 0 up to 1000 are refused.
        if (f.size <= 0 || f.size > 1000)
            broken(QStringLiteral("недопустимый размер шрифта"));
        const quint8 flags = in.u8();
        // Only the low four flag bits are used; any higher bits are ignored.
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        f.strikeOut = flags & 8;
        r.fonts.append(f);
    }
    quint32 pictureCount = 0;
    if (version >= 2) {
        // Version 1 streams have no pictures, so pictureCount stays 0 for them.
        pictureCount = in.count(4);
        for (quint32 i = 0; i < pictureCount; ++i)
            r.pictures.append(in.picture());
    }
    // A page's smallest record is its six doubles plus its item count, 52 bytes; before version 2
    // there were no margins, so it is two doubles and the count, 20 bytes.
    const quint32 pageCount = in.count(version >= 2 ? 6 * 8 + 4 : 8 + 8 + 4);
    bounds.pages(pageCount);
    quint32 itemsInAll = 0;
    qsizetype textInAll = 0;
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        page.width = in.f64();
        page.height = in.f64();
        if (page.width < 1 || page.height < 1)
            broken(QStringLiteral("недопустимый размер страницы"));
        // A page side is refused below 1 or above kMaxPageSide; the too-large message names the
        // page from 1 and gives both of its sides.
        if (page.width > kMaxPageSide || page.height > kMaxPageSide)
            tooLarge(QStringLiteral("страница %1 размером %2 x %3 мм, больше листа, который берет принтер (до %4 мм)")
                         .arg(p + 1)
                         .arg(page.width)
                         .arg(page.height)
                         .arg(kMaxPageSide));
        if (version >= 2) {
            for (double* m : {&page.marginLeft, &page.marginTop, &page.marginRight, &page.marginBottom})
                *m = in.f64();
            if (page.marginLeft < 0 || page.marginTop < 0 || page.marginRight < 0 || page.marginBottom < 0)
                broken(QStringLiteral("недопустимые поля страницы"));
        }
        const quint32 itemCount = in.count(kMinItemBytes);
        bounds.itemsOnPage(itemCount, p);
        // The running total is widened to 64 bits before this page's count is added, so it cannot
        // wrap before the bound is checked.
        bounds.items(quint64(itemsInAll) + itemCount);
        itemsInAll += itemCount;
        page.items.reserve(itemCount);
        for (quint32 i = 0; i < itemCount; ++i) {
            PreparedItem it;
            const quint8 kind = in.u8();
            // Kinds start at 1; version 1 streams allow only the first three.
            if (kind < 1 || kind > (version >= 2 ? 4 : 3))
                broken(QStringLiteral("неизвестный вид элемента"));
            it.kind = PreparedItem::Kind(kind);
            const double x = in.f64(), y = in.f64(), w = in.f64(), hh = in.f64();
            it.rect = QRectF(x, y, w, hh);
            it.baseline = in.f64();
            it.lineWidth = in.f64();
            it.color = in.u32();
            if (it.kind == PreparedItem::Kind::Image) {
                it.image = in.u32();
                if (it.image >= pictureCount)
                    broken(QStringLiteral("ссылка на отсутствующий рисунок"));
            } else {
                it.font = in.u32();
            }
            // Only text items must name an existing font; other non-image kinds may carry any
            // value in that slot.
            if (it.kind == PreparedItem::Kind::Text && it.font >= fontCount)
                broken(QStringLiteral("ссылка на отсутствующий шрифт"));
            it.text = in.str(limits.maxTextLength);
            textInAll += it.text.size();
            bounds.text(textInAll);
            page.items.append(it);
        }
        r.pages.append(page);
    }
    if (version >= 2) {
        const quint32 entries = in.count(4 + 4 + 8 + 4);
        for (quint32 i = 0; i < entries; ++i) {
            PreparedOutlineItem e;
            e.text = in.str(limits.maxTextLength);
            const quint32 page = in.u32();
            e.y = in.f64();
            const quint32 level = in.u32();
            // An outline entry must point at a page that was read and at a level no deeper than
            // kMaxOutlineLevel.
            if (page >= pageCount || level > quint32(kMaxOutlineLevel))
                broken(QStringLiteral("неверная ссылка оглавления"));
            e.page = int(page);
            e.level = int(level);
            r.outline.append(e);
        }
    }
    // The payload must be used up exactly; bytes left over after the outline are refused.
    if (in.left() != 0)
        broken(QStringLiteral("лишние данные в конце"));
    // The stream's size is bounded by the file it came in.
    r.checkContents(limits);
    return r;
}

} // namespace qw

