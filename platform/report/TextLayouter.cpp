#include "platform/report/TextLayouter.h"

#include "platform/report/ReportFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef QW_HAVE_RICHTEXT
#include "platform/richtext/Rtf.h"
#endif

namespace qw {

namespace {

PreparedFont preparedFont(const QFont& f, const QString& designFamily)
{
    PreparedFont p;
    p.family = designFamily.isEmpty() ? f.family() : designFamily;
    p.size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
    p.bold = f.bold();
    p.italic = f.italic();
    p.underline = f.underline();
    p.strikeOut = f.strikeOut();
    return p;
}

LayoutItem textItem(const QString& text, double x, double top, double width, double height, double ascent,
                    quint32 font, QRgb color)
{
    LayoutItem li;
    li.item.kind = PreparedItem::Kind::Text;
    // A line longer than this runs far past the widest sheet; its start is what shows,
    // and the pages keep within what loading accepts.
    li.item.text = text.left(PreparedReport::kMaxTextLength);
    li.item.rect = QRectF(x, top, width, height);
    li.item.baseline = ascent;
    li.item.font = font;
    li.item.color = color;
    return li;
}

bool isBreak(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QLatin1Char('\n');
}

// Whether a text holds characters written right to left (Hebrew, Arabic and the marks that
// start such a stretch).
bool hasRightToLeft(const QString& text)
{
    for (QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// One text item per word of `line` from `from` to `to`, each where the layout shows its
// glyphs. Where a line holds right-to-left text, a run's words stand in an order of their
// own and the ends of a stretch are not where its cursor positions lie, so each word is
// placed by itself; the painter orders the characters of a word as the layout does.
// `dx` is added to the line's x positions; `shown` gives a word's text.
template <typename Shown>
void placeWords(const QTextLine& line, const QString& text, int from, int to, double dx, double top, double height,
                double ascent, quint32 font, QRgb color, const Shown& shown, LayoutItems& out)
{
    const auto gap = [&](int i) { return text[i].isSpace() || isBreak(text[i]); };
    int ws = from;
    while (ws < to) {
        while (ws < to && gap(ws))
            ++ws;
        int we = ws;
        while (we < to && !gap(we))
            ++we;
        if (we > ws) {
            double left = 0, right = 0;
            bool any = false;
            for (const QGlyphRun& run : line.glyphRuns(ws, we - ws)) {
                const QRectF r = run.boundingRect();
                left = any ? std::min(left, r.left()) : r.left();
                right = any ? std::max(right, r.right()) : r.right();
                any = true;
            }
            if (!any) {
                left = std::min(line.cursorToX(ws), line.cursorToX(we));
                right = std::max(line.cursorToX(ws), line.cursorToX(we));
            }
            out.push_back(textItem(shown(ws, we), (dx + left) * kMmPerLayoutPx, top, (right - left) * kMmPerLayoutPx,
                                   height, ascent, font, color));
        }
        ws = we;
    }
}

// Properties the layout gives each picture before the document is laid out: its size in
// layout pixels and its place in the list of pictures to draw (-1: left out).
constexpr int kPictureWidth = QTextFormat::UserProperty + 0x5101;
constexpr int kPictureHeight = QTextFormat::UserProperty + 0x5102;
constexpr int kPictureIndex = QTextFormat::UserProperty + 0x5103;
// Sizes in rich text are CSS pixels.
constexpr double kLayoutPxPerCssPx = kLayoutDpi / 96.0;

// Sizes pictures from the properties above, so that one which cannot be read keeps its
// place; drawing is done from the prepared pages, never here.
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& f) override
    {
        return QSizeF(f.doubleProperty(kPictureWidth), f.doubleProperty(kPictureHeight));
    }
    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
};

// Pictures are kept with the pixels print needs where they are shown, and no more: a
// photograph kept whole would make its pages many times heavier than they need to be.
constexpr double kPrintDpi = 300;

// A picture of a document as it came: PNG or JPEG bytes, or an image; `size` is invalid
// when there is none.
struct SourcePicture {
    QByteArray bytes;
    QImage image;
    QSize size;
};

SourcePicture sourcePicture(const QTextDocument& doc, const QString& name)
{
    SourcePicture s;
    const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (res.typeId() == QMetaType::QByteArray) {
        s.bytes = res.toByteArray();
        s.size = PreparedReport::encodedPictureSize(s.bytes);
        return s;
    }
    if (res.typeId() == QMetaType::QImage)
        s.image = res.value<QImage>();
    else if (res.typeId() == QMetaType::QPixmap)
        s.image = res.value<QPixmap>().toImage();
    s.size = s.image.size();
    return s;
}

// The pixels a picture of `pixels` keeps when shown `w` x `h` layout pixels: what print
// needs in the direction that needs more, in the picture's own proportions, never more
// than it has.
QSize printPixels(QSize pixels, double w, double h)
{
    const double perLayoutPx = kPrintDpi / kLayoutDpi;
    const double scale =
        std::max(std::ceil(w * perLayoutPx) / pixels.width(), std::ceil(h * perLayoutPx) / pixels.height());
    if (scale >= 1)
        return pixels;
    return QSize(std::max(1, qRound(pixels.width() * scale)), std::max(1, qRound(pixels.height() * scale)));
}

// The bytes a picture is kept as when shown `w` x `h` layout pixels: those it came in
// when it needs all its pixels, else the picture made smaller, as JPEG when it came as
// JPEG and as PNG otherwise; empty when it is damaged or beyond the limits.
QByteArray storedPicture(const SourcePicture& s, double w, double h)
{
    if (!s.size.isValid() || s.size.isEmpty())
        return {};
    const QSize size = printPixels(s.size, w, h);
    if (!PreparedReport::pictureSizeAllowed(size))
        return {};
    QImage img;
    if (!s.bytes.isEmpty()) {
        if (size == s.size)
            return PreparedReport::decodePicture(s.bytes).isNull() ? QByteArray() : s.bytes;
        img = PreparedReport::decodeScaledPicture(s.bytes, size);
    } else {
        img = size == s.size ? s.image : s.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (img.isNull())
        return {};
    const bool jpeg = s.bytes.startsWith("\xff\xd8");
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Light compression for PNG: pictures are encoded again on every band that prints them.
    if (!img.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? 90 : 80))
        return {};
    return out;
}

// Gives every picture its size (scaled down to `widthPx`, or to its table column) and
// its bytes a place in `pictures`.
void preparePictures(QTextDocument& rich, double widthPx, std::vector<QByteArray>& pictures)
{
    struct Found {
        int position, length;
        QTextImageFormat format;
    };
    std::vector<Found> found;
    for (QTextBlock block = rich.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (fr.isValid() && fr.charFormat().isImageFormat())
                found.push_back({fr.position(), fr.length(), fr.charFormat().toImageFormat()});
        }
    QTextCursor cursor(&rich);
    for (Found& f : found) {
        cursor.setPosition(f.position);
        double limit = widthPx;
        if (QTextTable* table = cursor.currentTable()) {
            const QTextTableFormat tf = table->format();
            const QTextLength len = tf.columnWidthConstraints().value(table->cellAt(f.position).column());
            if (len.type() == QTextLength::FixedLength)
                limit = std::min(limit, (len.rawValue() - 2 * tf.cellPadding() - tf.border()) * kLayoutPxPerCssPx);
        }
        limit = std::max(1.0, limit);
        // The size shown, in layout pixels, for a picture of `px` (empty: none read).
        const auto shownSize = [&](QSize px) {
            double w = f.format.width() > 0 ? f.format.width() : 0;
            double h = f.format.height() > 0 ? f.format.height() : 0;
            if (!px.isEmpty()) {
                if (w <= 0 && h <= 0) {
                    w = px.width();
                    h = px.height();
                } else if (w <= 0) {
                    w = px.width() * h / px.height();
                } else if (h <= 0) {
                    h = px.height() * w / px.width();
                }
            }
            w *= kLayoutPxPerCssPx;
            h *= kLayoutPxPerCssPx;
            if (w > limit) {
                h *= limit / w;
                w = limit;
            }
            return QSizeF(w, h);
        };
        const SourcePicture source = sourcePicture(rich, f.format.name());
        QSizeF shown = shownSize(source.size);
        const QByteArray bytes = storedPicture(source, shown.width(), shown.height());
        // One that cannot be read keeps the place its format gives it.
        if (bytes.isEmpty())
            shown = shownSize({});
        f.format.setProperty(kPictureWidth, shown.width());
        f.format.setProperty(kPictureHeight, shown.height());
        f.format.setProperty(kPictureIndex, bytes.isEmpty() ? -1 : int(pictures.size()));
        if (!bytes.isEmpty())
            pictures.push_back(bytes);
    }
    for (const Found& f : found) {
        cursor.setPosition(f.position);
        cursor.setPosition(f.position + f.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(f.format);
    }
}

void collectTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        collectTables(child, tables);
    }
}

// Borders, shading and a keeper per cell of a table, from where the layout put the
// cells' text: a cell reaches from its text's edges out by the cell padding; a row ends
// where the next one starts.
void layoutTable(QTextTable* table, QAbstractTextDocumentLayout* layout, LayoutItems& under, LayoutItems& over)
{
    const QTextTableFormat tf = table->format();
    const int rows = table->rows(), columns = table->columns();
    if (rows <= 0 || columns <= 0)
        return;
    const double pad = (tf.cellPadding() + tf.border() / 2) * kLayoutPxPerCssPx;
    constexpr double kNone = 1e12;
    std::vector<double> rowTop(size_t(rows + 1), kNone), colLeft(size_t(columns + 1), kNone);
    double bottom = -kNone, right = -kNone;
    struct Box {
        QTextTableCell cell;
        QRectF content;
    };
    std::vector<Box> boxes;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            const QRectF a = layout->blockBoundingRect(cell.firstCursorPosition().block());
            const QRectF b = layout->blockBoundingRect(cell.lastCursorPosition().block());
            const QRectF content = a.united(b);
            boxes.push_back({cell, content});
            rowTop[size_t(r)] = std::min(rowTop[size_t(r)], content.top() - pad);
            colLeft[size_t(c)] = std::min(colLeft[size_t(c)], content.left() - pad);
            if (r + cell.rowSpan() >= rows)
                bottom = std::max(bottom, content.bottom() + pad);
            if (c + cell.columnSpan() >= columns)
                right = std::max(right, content.right() + pad);
        }
    rowTop[size_t(rows)] = bottom;
    colLeft[size_t(columns)] = right;
    // A row or column without a cell of its own starts where the one after it does.
    for (int r = rows - 1; r >= 0; --r)
        if (rowTop[size_t(r)] >= kNone)
            rowTop[size_t(r)] = rowTop[size_t(r + 1)];
    for (int c = columns - 1; c >= 0; --c)
        if (colLeft[size_t(c)] >= kNone)
            colLeft[size_t(c)] = colLeft[size_t(c + 1)];

    const bool borders = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
    const double lineWidth = std::max(0.1, tf.border() * 25.4 / 96.0);
    const QBrush borderBrush = tf.borderBrush();
    const QRgb borderColor = borderBrush.style() == Qt::NoBrush ? qRgb(0, 0, 0) : borderBrush.color().rgba();
    auto mm = [](double px) { return px * kMmPerLayoutPx; };
    for (const Box& box : boxes) {
        const int r = box.cell.row(), c = box.cell.column();
        const int r2 = std::min(rows, r + box.cell.rowSpan()), c2 = std::min(columns, c + box.cell.columnSpan());
        const QRectF cellRect(QPointF(mm(colLeft[size_t(c)]), mm(rowTop[size_t(r)])),
                              QPointF(mm(colLeft[size_t(c2)]), mm(rowTop[size_t(r2)])));
        if (cellRect.width() <= 0 || cellRect.height() <= 0)
            continue;
        LayoutItem keep;
        keep.keeper = true;
        keep.item.kind = PreparedItem::Kind::Rect;
        keep.item.rect = cellRect;
        under.push_back(keep);
        const QBrush bg = box.cell.format().background();
        if (bg.style() != Qt::NoBrush && bg.color().alpha() > 0) {
            LayoutItem fill;
            fill.item.kind = PreparedItem::Kind::Rect;
            fill.item.rect = cellRect;
            fill.item.color = bg.color().rgba();
            fill.cuttable = true;
            under.push_back(fill);
        }
        if (!borders)
            continue;
        auto side = [&](QPointF a, QPointF b, bool vertical) {
            LayoutItem l;
            l.item.kind = PreparedItem::Kind::Line;
            l.item.rect = QRectF(a, b);
            l.item.lineWidth = lineWidth;
            l.item.color = borderColor;
            l.cuttable = vertical;
            over.push_back(l);
        };
        side(cellRect.topLeft(), cellRect.topRight(), false);
        side(cellRect.topLeft(), cellRect.bottomLeft(), true);
        if (c2 >= columns)
            side(cellRect.topRight(), cellRect.bottomRight(), true);
        if (r2 >= rows)
            side(cellRect.bottomLeft(), cellRect.bottomRight(), false);
    }
}

} // namespace

QVariant ReportRichDocument::loadResource(int, const QUrl&)
{
    return {};
}

namespace {

// Before it breaks a word that does not fit, the line breaker looks for the word's end,
// on every line: a run of characters without a break opportunity takes time growing with
// its square. Longer runs than this get one (a zero-width space) after every so many
// characters; the texts of the items leave them out again.
constexpr int kLongestRun = 256;
constexpr QChar kAddedBreak(0x200B);

// `text` with the added breaks; `added` receives their positions in the result.
QString withBreaksInLongRuns(const QString& text, std::vector<int>& added)
{
    const auto breaks = [](QChar c) { return c.isSpace() || c == QChar::LineSeparator; };
    int run = 0;
    bool anyLong = false;
    for (QChar c : text) {
        run = breaks(c) ? 0 : run + 1;
        if (run > kLongestRun) {
            anyLong = true;
            break;
        }
    }
    if (!anyLong)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun + 1);
    run = 0;
    for (QChar c : text) {
        if (breaks(c)) {
            run = 0;
        } else if (++run > kLongestRun && !c.isLowSurrogate()) {
            added.push_back(int(out.size()));
            out += kAddedBreak;
            run = 1;
        }
        out += c;
    }
    return out;
}

} // namespace

LayoutItems layoutPlainText(const QString& input, const FontSpec& spec, double width, HAlign align, bool wordWrap,
                            PreparedReport& doc, double* height)
{
    LayoutItems out;
    QString text = input;
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    std::vector<int> added;
    if (wordWrap)
        text = withBreaksInLongRuns(text, added);
    // The characters from `from` to `to`, without the breaks added above.
    const auto shown = [&](int from, int to) {
        auto at = std::lower_bound(added.begin(), added.end(), from);
        if (at == added.end() || *at >= to)
            return text.mid(from, to - from);
        QString s;
        s.reserve(to - from);
        for (int i = from; i < to; ++i) {
            if (at != added.end() && *at == i) {
                ++at;
                continue;
            }
            s += text[i];
        }
        return s;
    };

    const QFont font = reportFont(spec);
    const quint32 fontIdx = doc.fontIndex(preparedFont(font, spec.family));
    const QRgb color = spec.color.rgba();
    const double widthPx = std::max(1.0, width * kLayoutPxPerMm);

    QTextLayout layout(text, font, layoutDevice());
    QTextOption opt;
    opt.setUseDesignMetrics(true);
    opt.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // The design's alignment holds for right-to-left text too: left is left.
    opt.setAlignment(align == HAlign::Justify ? Qt::AlignJustify : Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(opt);
    const bool rightToLeft = hasRightToLeft(text);
    layout.setCacheEnabled(true);

    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // An empty text still takes one line, as a memo does.
    if (text.isEmpty()) {
        const QFontMetricsF fm(font, layoutDevice());
        if (height)
            *height = (fm.ascent() + fm.descent()) * kMmPerLayoutPx;
        return out;
    }

    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = line.textStart();
        int end = start + line.textLength();
        while (end > start && (text[end - 1].isSpace() || isBreak(text[end - 1])))
            --end;
        const double top = line.y() * kMmPerLayoutPx;
        const double lh = line.height() * kMmPerLayoutPx;
        const double asc = line.ascent() * kMmPerLayoutPx;
        if (end <= start)
            continue;
        const bool lastOfParagraph = i + 1 == layout.lineCount() || isBreak(text[start + line.textLength() - 1]);
        if (rightToLeft) {
            const size_t first = out.size();
            placeWords(line, text, start, end, 0, top, lh, asc, fontIdx, color, shown, out);
            if (first == out.size() || (align != HAlign::Center && align != HAlign::Right))
                continue;
            double left = out[first].item.rect.left(), right = out[first].item.rect.right();
            for (size_t k = first; k < out.size(); ++k) {
                left = std::min(left, out[k].item.rect.left());
                right = std::max(right, out[k].item.rect.right());
            }
            const double shift = align == HAlign::Center ? (width - (right - left)) / 2 - left : width - right;
            for (size_t k = first; k < out.size(); ++k)
                out[k].moveBy(shift, 0);
            continue;
        }
        if (align == HAlign::Justify && !lastOfParagraph) {
            // Words placed where the justified layout put them.
            int ws = start;
            while (ws < end) {
                while (ws < end && text[ws].isSpace())
                    ++ws;
                int we = ws;
                while (we < end && !text[we].isSpace())
                    ++we;
                if (we > ws) {
                    const double x0 = line.cursorToX(ws);
                    const double x1 = line.cursorToX(we);
                    out.push_back(textItem(shown(ws, we), x0 * kMmPerLayoutPx, top,
                                           (x1 - x0) * kMmPerLayoutPx, lh, asc, fontIdx, color));
                }
                ws = we;
            }
            continue;
        }
        const double x0 = line.cursorToX(start);
        const double w = (line.cursorToX(end) - x0) * kMmPerLayoutPx;
        double x = x0 * kMmPerLayoutPx;
        if (align == HAlign::Center)
            x = (width - w) / 2;
        else if (align == HAlign::Right)
            x = width - w;
        out.push_back(textItem(shown(start, end), x, top, w, lh, asc, fontIdx, color));
    }
    if (height)
        *height = y * kMmPerLayoutPx;
    return out;
}

LayoutItems layoutRichText(QTextDocument& rich, double width, PreparedReport& doc, double* height)
{
    LayoutItems out;
    // Designed faces become the installed metric twins, without hinting, before layout.
    {
        QTextCursor cursor(&rich);
        for (QTextBlock block = rich.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                if (!fr.isValid())
                    continue;
                const QStringList families = fr.charFormat().fontFamilies().toStringList();
                const QString family = families.value(0, rich.defaultFont().family());
                QTextCharFormat m;
                m.setFontFamilies({substituteFontFamily(family)});
                m.setFontHintingPreference(QFont::PreferNoHinting);
                cursor.setPosition(fr.position());
                cursor.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(m);
            }
        }
    }
    rich.documentLayout()->setPaintDevice(layoutDevice());
    rich.setDocumentMargin(0);
    QTextOption opt = rich.defaultTextOption();
    opt.setUseDesignMetrics(true);
    rich.setDefaultTextOption(opt);
    std::vector<QByteArray> pictures;
    preparePictures(rich, std::max(1.0, width * kLayoutPxPerMm), pictures);
    auto* handler = new PictureHandler(&rich);
    rich.documentLayout()->registerHandler(QTextFormat::ImageObject, handler);
    rich.setTextWidth(std::max(1.0, width * kLayoutPxPerMm));
    const QSizeF size = rich.documentLayout()->documentSize();
    if (height)
        *height = size.height() * kMmPerLayoutPx;

    for (QTextBlock block = rich.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF br = rich.documentLayout()->blockBoundingRect(block);
        const QTextLayout* tl = block.layout();
        const QString text = block.text();
        const bool justify = block.blockFormat().alignment() & Qt::AlignJustify;
        const bool rightToLeft = block.textDirection() == Qt::RightToLeft || hasRightToLeft(text);
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const double top = (br.top() + line.y()) * kMmPerLayoutPx;
            const double lh = line.height() * kMmPerLayoutPx;
            const double asc = line.ascent() * kMmPerLayoutPx;
            const int ls = line.textStart();
            const int le = ls + line.textLength();
            if (i == 0 && block.textList()) {
                QTextList* list = block.textList();
                QString marker = list->itemText(block);
                if (marker.isEmpty())
                    marker = QString(QChar(0x2022));
                const QFont f = block.charFormat().font();
                const QFontMetricsF fm(f, layoutDevice());
                const double mw = fm.horizontalAdvance(marker);
                const double mx = br.left() + line.x() - mw - fm.horizontalAdvance(QLatin1Char(' '));
                out.push_back(textItem(marker, mx * kMmPerLayoutPx, top, mw * kMmPerLayoutPx, lh, asc,
                                       doc.fontIndex(preparedFont(f, {})),
                                       block.charFormat().foreground().color().rgba()));
            }
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                if (!fr.isValid())
                    continue;
                const int fs = fr.position() - block.position();
                const int fe = fs + fr.length();
                int s = std::max(fs, ls);
                int e = std::min(fe, le);
                if (s >= e)
                    continue;
                const QTextCharFormat cf = fr.charFormat();
                if (cf.isImageFormat()) {
                    // Pictures stand on the baseline.
                    const int index = cf.intProperty(kPictureIndex);
                    if (!cf.hasProperty(kPictureIndex) || index < 0 || index >= int(pictures.size()))
                        continue;
                    const double w = cf.doubleProperty(kPictureWidth), h = cf.doubleProperty(kPictureHeight);
                    const quint32 picture = doc.pictureIndex(pictures[size_t(index)]);
                    for (int p = s; p < e; ++p) {
                        LayoutItem li;
                        li.item.kind = PreparedItem::Kind::Image;
                        li.item.image = picture;
                        const double x = br.left() + line.cursorToX(p);
                        const double y = br.top() + line.y() + line.ascent() - h;
                        li.item.rect = QRectF(x * kMmPerLayoutPx, y * kMmPerLayoutPx, w * kMmPerLayoutPx,
                                              h * kMmPerLayoutPx);
                        out.push_back(li);
                    }
                    continue;
                }
                const QFont f = cf.font();
                const quint32 fi = doc.fontIndex(preparedFont(f, {}));
                const QBrush fg = cf.foreground();
                const QRgb color = fg.style() == Qt::NoBrush ? qRgb(0, 0, 0) : fg.color().rgba();
                auto emitRun = [&](int a, int b) {
                    if (rightToLeft) {
                        placeWords(line, text, a, b, br.left(), top, lh, asc, fi, color,
                                   [&](int x, int y) { return text.mid(x, y - x); }, out);
                        return;
                    }
                    while (b > a && (text[b - 1].isSpace() || isBreak(text[b - 1])))
                        --b;
                    while (a < b && (text[a].isSpace() || isBreak(text[a])))
                        ++a;
                    if (b <= a)
                        return;
                    const double x0 = br.left() + line.cursorToX(a);
                    const double x1 = br.left() + line.cursorToX(b);
                    out.push_back(textItem(text.mid(a, b - a), x0 * kMmPerLayoutPx, top, (x1 - x0) * kMmPerLayoutPx,
                                           lh, asc, fi, color));
                };
                if (justify && i + 1 < tl->lineCount()) {
                    int ws = s;
                    while (ws < e) {
                        while (ws < e && text[ws].isSpace())
                            ++ws;
                        int we = ws;
                        while (we < e && !text[we].isSpace())
                            ++we;
                        emitRun(ws, we);
                        ws = we;
                    }
                } else {
                    emitRun(s, e);
                }
            }
        }
    }
    QList<QTextTable*> tables;
    collectTables(rich.rootFrame(), tables);
    if (!tables.isEmpty()) {
        LayoutItems under, over;
        for (QTextTable* table : tables)
            layoutTable(table, rich.documentLayout(), under, over);
        out.insert(out.begin(), under.begin(), under.end());
        out.insert(out.end(), over.begin(), over.end());
    }
    return out;
}

void copyRichContent(const QTextDocument& source, QTextDocument* doc)
{
    doc->clear();
    QTextCursor cursor(doc);
    cursor.insertFragment(QTextDocumentFragment(&source));
#ifdef QW_HAVE_RICHTEXT
    copyImageResources(source, doc);
#endif
}

void loadRichContent(const QByteArray& data, QTextDocument* doc)
{
    doc->clear();
    if (data.isEmpty())
        return;
    const QByteArray head = data.left(64).trimmed();
    if (head.startsWith("{\\rtf")) {
#ifdef QW_HAVE_RICHTEXT
        QString error;
        // A text read only in part says so on the page rather than print shorter.
        if (!readRtf(data, doc, &error)) {
            QTextCursor end(doc);
            end.movePosition(QTextCursor::End);
            insertOmissionNote(end, error);
        }
#else
        doc->setPlainText(QString::fromLatin1(data));
#endif
        return;
    }
    // Stored texts are RTF or plain text. Anything else is shown as the characters it
    // holds: read as HTML, a stored text could make preparation open any file it names
    // (a picture, a device, a pipe that never answers).
    doc->setPlainText(QString::fromUtf8(data));
}

} // namespace qw

#include "TextLayouter.moc"
