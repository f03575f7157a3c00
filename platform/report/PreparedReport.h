#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace qw {

// A font of prepared pages: the family as the template named it (mapped to an
// installed face when drawn) and the size in points.
struct PreparedFont {
    QString family;
    double size = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const PreparedFont&) const = default;
};

// One drawing primitive. Coordinates in millimetres from the sheet's top left corner.
//  Text: `rect` is the line box (width = the text's natural width); the baseline lies
//        `baseline` mm below the box's top; drawn in fonts[font] and `color`.
//  Rect: `rect` filled with `color`.
//  Line: from rect.topLeft() to rect.bottomRight(), `lineWidth` mm wide, in `color`.
//  Image: pictures[image] drawn into `rect`.
struct PreparedItem {
    enum class Kind : quint8 { Text = 1, Rect = 2, Line = 3, Image = 4 };
    Kind kind = Kind::Text;
    QRectF rect;
    double baseline = 0;
    double lineWidth = 0;
    QRgb color = 0xff000000;
    quint32 font = 0;
    quint32 image = 0;
    QString text;
    bool operator==(const PreparedItem&) const = default;
};

// An entry of the outline: a heading the template named, where it printed.
struct PreparedOutlineItem {
    QString text;
    int page = 0;   // 0-based
    double y = 0;   // mm from the sheet's top
    int level = 0;  // 0 outermost
    bool operator==(const PreparedOutlineItem&) const = default;
};

struct PreparedPage {
    double width = 210, height = 297; // mm
    // The template page's margins, for exports that lay a page out as a document.
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    QList<PreparedItem> items;
    bool landscape() const { return width > height; }
    bool operator==(const PreparedPage&) const = default;
};

// What loading accepts: the size of the file and of its contents, pages per file, items
// per page and items in all, texts, fonts and pictures; more is refused with ReportError.
// The contents are inflated in steps, so a header that claims much takes no more memory
// than the data behind it. Within these bounds opening a file and drawing any of its pages
// stays within a few hundred megabytes and a few seconds: every text of a page is laid out
// when it is drawn, and so is every picture decoded that the page shows.
struct PreparedLimits {
    qsizetype maxBytes = 128ll * 1024 * 1024;
    quint32 maxPages = 10000;
    quint32 maxItemsPerPage = 100000;
    quint32 maxItems = 1000000;
    // Characters of one text (a line, or a word of a justified line), of the texts of one
    // page and of all of them.
    qsizetype maxTextLength = 100000;
    qsizetype maxTextPerPage = 100000;
    qsizetype maxTextInAll = 16ll * 1024 * 1024;
    // Fonts, and the characters of a font's family name (installed faces have short ones).
    quint32 maxFonts = 10000;
    qsizetype maxFontName = 255;
    // The encoded bytes of all pictures; the decoded pixels of the pictures one page shows
    // and of all pictures.
    qsizetype maxPictureBytesInAll = 64ll * 1024 * 1024;
    qint64 maxPicturePixelsPerPage = 16ll * 1000 * 1000;
    qint64 maxPicturePixelsInAll = 100ll * 1000 * 1000;
};

// The pages a report prepared: what the preview shows, the printer prints and the
// exporters write. Serialised to a versioned, compressed byte stream for a blob or a
// file; loading checks every count, length and index and refuses anything else with
// ReportError.
//
// Pictures are kept once each, as PNG or JPEG bytes (the layout of rich text makes large
// ones smaller first), and decoded when drawn. A picture that does not decode, or whose encoded or decoded size is beyond the
// limits below, is not drawn; its place on the page stays empty and nothing else is lost.
// Decoded pictures are kept for the next drawing up to kMaxDecodedBytes in all (the ones
// drawn longest ago go first; the last one drawn stays whatever its size); pictures with
// the same bytes, also under several indexes of a loaded file, are decoded once.
class PreparedReport {
public:
    QList<PreparedPage> pages;
    QList<PreparedFont> fonts;
    QList<QByteArray> pictures;
    QList<PreparedOutlineItem> outline;

    int pageCount() const { return int(pages.size()); }
    void clear()
    {
        pages.clear();
        fonts.clear();
        pictures.clear();
        outline.clear();
        m_fontIndex.clear();
        m_pictureIndex.clear();
        m_decoded.clear();
        m_digests.clear();
        m_decodedBytes = 0;
    }
    quint32 fontIndex(const PreparedFont& f);
    // The index of a picture's bytes, added when they are new.
    quint32 pictureIndex(const QByteArray& encoded);
    // The decoded picture; null when it is damaged, too large or out of range.
    QImage picture(quint32 index) const;
    // Decodes PNG or JPEG bytes within the limits; null otherwise.
    static QImage decodePicture(const QByteArray& encoded);
    // Decodes PNG or JPEG bytes of up to kMaxScaledSourcePixels straight to `size`, which is
    // within the limits; null otherwise.
    static QImage decodeScaledPicture(const QByteArray& encoded, const QSize& size);
    // The size PNG or JPEG bytes declare in their header; invalid for any other bytes.
    static QSize encodedPictureSize(const QByteArray& encoded);
    static bool pictureSizeAllowed(const QSize& pixels);
    // The pixels the picture decodes to, read from its header; 0 for one that is not drawn.
    static qint64 picturePixels(const QByteArray& encoded);
    // Plain text of a page: its text items in reading order, one line per baseline.
    QString pageText(int page) const;

    QByteArray save() const;
    static PreparedReport load(const QByteArray& bytes, const PreparedLimits& limits = {});
    // Throws ReportError when the pages hold more than loading accepts, or would be saved to
    // more bytes than it reads; the report engine checks what it prepared, so that its pages
    // always open again.
    void checkLimits(const PreparedLimits& limits = {}) const;
    bool operator==(const PreparedReport& o) const
    {
        return pages == o.pages && fonts == o.fonts && pictures == o.pictures && outline == o.outline;
    }

    static constexpr qsizetype kMaxBytes = PreparedLimits().maxBytes;
    static constexpr qsizetype kMaxPictureBytes = 32ll * 1024 * 1024;     // encoded
    static constexpr qsizetype kMaxPicturePixels = PreparedLimits().maxPicturePixelsPerPage; // decoded
    static constexpr int kMaxPictureSide = 20000;
    // Pictures of up to this many pixels are read to be kept smaller; decoding one takes a
    // few hundred megabytes for a moment.
    static constexpr qint64 kMaxScaledSourcePixels = 40ll * 1000 * 1000;
    // Room for the decoded pictures of a page at its limit, so that drawing it again
    // decodes nothing.
    static constexpr qsizetype kMaxDecodedBytes = 4 * PreparedLimits().maxPicturePixelsPerPage;
    // What the decoded pictures kept for drawing take.
    qsizetype decodedBytes() const { return m_decodedBytes; }
    static constexpr int kMaxOutlineLevel = 32;
    // The longest side of a sheet, in mm: A0 either way round, the largest a printer takes.
    // Templates keep their pages within it, so that prepared pages always load again.
    static constexpr double kMaxPageSide = 1200;
    static constexpr qsizetype kMaxTextLength = PreparedLimits().maxTextLength;

private:
    // checkLimits() without the size of the saved stream.
    void checkContents(const PreparedLimits& limits) const;

    QHash<QString, quint32> m_fontIndex;
    QHash<QByteArray, quint32> m_pictureIndex; // by digest
    struct Decoded {
        QImage image;
        quint64 lastUse = 0;
    };
    mutable QHash<QByteArray, Decoded> m_decoded; // by digest
    mutable QHash<quint32, QByteArray> m_digests;  // picture index -> digest
    mutable qsizetype m_decodedBytes = 0;
    mutable quint64 m_uses = 0;
};

} // namespace qw
