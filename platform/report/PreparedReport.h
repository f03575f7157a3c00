#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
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
struct PreparedItem {
    enum class Kind : quint8 { Text = 1, Rect = 2, Line = 3 };
    Kind kind = Kind::Text;
    QRectF rect;
    double baseline = 0;
    double lineWidth = 0;
    QRgb color = 0xff000000;
    quint32 font = 0;
    QString text;
    bool operator==(const PreparedItem&) const = default;
};

struct PreparedPage {
    double width = 210, height = 297; // mm
    QList<PreparedItem> items;
    bool landscape() const { return width > height; }
    bool operator==(const PreparedPage&) const = default;
};

// What loading accepts: the size of the file and of its contents, pages per file, items
// per page and items in all; more is refused with ReportError. The contents are inflated
// in steps, so a header that claims much takes no more memory than the data behind it.
struct PreparedLimits {
    qsizetype maxBytes = 512ll * 1024 * 1024;
    quint32 maxPages = 10000;
    quint32 maxItemsPerPage = 100000;
    quint32 maxItems = 1000000;
};

// The pages a report prepared: what the preview shows, the printer prints and the
// exporters write. Serialised to a versioned, compressed byte stream for a blob or a
// file; loading checks every count, length and index and refuses anything else with
// ReportError.
class PreparedReport {
public:
    QList<PreparedPage> pages;
    QList<PreparedFont> fonts;

    int pageCount() const { return int(pages.size()); }
    void clear() { pages.clear(); fonts.clear(); m_fontIndex.clear(); }
    quint32 fontIndex(const PreparedFont& f);
    // Plain text of a page: its text items in reading order, one line per baseline.
    QString pageText(int page) const;

    QByteArray save() const;
    static PreparedReport load(const QByteArray& bytes, const PreparedLimits& limits = {});
    bool operator==(const PreparedReport& o) const { return pages == o.pages && fonts == o.fonts; }

    static constexpr qsizetype kMaxBytes = PreparedLimits().maxBytes;

private:
    QHash<QString, quint32> m_fontIndex;
};

} // namespace qw
