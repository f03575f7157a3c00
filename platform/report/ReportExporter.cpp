/*
 * Writes a prepared report to files as PDF, as one JPEG picture per page, as a single HTML page or
 * as RTF. PDF and JPEG paint each page through paintPreparedPage at a pixels-per-millimetre scale,
 * while HTML and RTF turn each item into markup placed at absolute positions. Every format is
 * built whole in memory and only then handed to writeWholeFile or writeWholeFiles, whose error
 * text is thrown as ReportError. PDF and JPEG report progress after each page; HTML and RTF report
 * it once, with the page count, after the write. RTF output exists only when built with
 * QW_HAVE_RICHTEXT.
 */
#include "platform/report/ReportExporter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportPainter.h"
#include "platform/text/WholeFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#ifdef QW_HAVE_RICHTEXT
#include "platform/richtext/RtfWriter.h"
#endif

namespace qw {

ReportExporter::~ReportExporter() = default;

// writeWholeFile returns an error message or nothing; a message is thrown as ReportError, so
// callers see one kind of failure for every format.
void writeFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    if (const std::optional<QString> error = writeWholeFile(fileName, bytes))
        throw ReportError(*error);
}

namespace {

// QPageSize takes the portrait size, short side first, and the orientation comes from the page, so
// a 297 x 210 mm landscape page becomes a 210 x 297 size with Landscape. ExactMatch keeps odd
// sizes from being snapped to a nearby standard size.
QPageLayout layoutFor(const PreparedPage& p)
{
    const QSizeF portrait(std::min(p.width, p.height), std::max(p.width, p.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       p.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

// ---------------------------------------------------------------- PDF

QString PdfExporter::caption() const { return QStringLiteral("Файл PDF..."); }
QString PdfExporter::fileFilter() const { return QStringLiteral("Файлы PDF (*.pdf)"); }

void PdfExporter::exportReport(const PreparedReport& report, const QString& fileName)
{
    // Made in memory and written whole: a failed export leaves the old file as it was.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setCreator(creator);
        writer.setTitle(title);
        // The first page's layout has to be on the writer before painter.begin, since that opens
        // the first page; a report without pages gets A4 portrait.
        if (report.pages.isEmpty())
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
        else
            writer.setPageLayout(layoutFor(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Не удалось создать файл PDF \"%1\".").arg(fileName));
        // Painting works in device pixels: at a resolution of 1200, one millimetre is 1200 / 25.4
        // ≈ 47.24 pixels.
        const double pxPerMm = resolution / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            // The next page's layout is set before newPage so that the new page takes it; pages of
            // mixed size or orientation each keep their own.
            if (i > 0) {
                writer.setPageLayout(layoutFor(report.pages[i]));
                writer.newPage();
            }
            paintPreparedPage(painter, report, i, pxPerMm);
            reportProgress(i + 1);
        }
        painter.end();
    }
    writeFileAtomically(fileName, file.data());
}

// ---------------------------------------------------------------- JPEG

QString JpegExporter::caption() const { return QStringLiteral("Рисунки JPEG..."); }
QString JpegExporter::fileFilter() const { return QStringLiteral("Рисунки JPEG (*.jpg *.jpeg)"); }

// One page keeps the chosen name as it is. More pages get the page number after the base name:
// "out/report.jpg" with 3 pages gives out/report_1.jpg to out/report_3.jpg, and a name without a
// suffix gets "jpg".
QStringList JpegExporter::fileNames(const QString& fileName, int pageCount)
{
    if (pageCount <= 1)
        return {fileName};
    const QFileInfo fi(fileName);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QStringLiteral("jpg") : fi.suffix();
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(suffix);
    return names;
}

void JpegExporter::exportReport(const PreparedReport& report, const QString& fileName)
{
    const QStringList names = fileNames(fileName, report.pageCount());
    // The pictures of one export are one set: all of them replace the old ones or none
    // does, so a full disk never leaves new pages among old ones.
    QList<std::pair<QString, QByteArray>> pictures;
    const double pxPerMm = dpi / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& p = report.pages[i];
        // The picture size is rounded from millimetres and kept at least 1 pixel: an A4 page at
        // 150 dpi is 210 × 5.9055 ≈ 1240 by 297 × 5.9055 ≈ 1754 pixels.
        QImage img(std::max(1, int(std::lround(p.width * pxPerMm))), std::max(1, int(std::lround(p.height * pxPerMm))),
                   QImage::Format_RGB32);
        // Dots per metre carry the dpi into the file: 150 / 0.0254 ≈ 5905.5, rounded to 5906.
        const int dpm = qRound(dpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        // RGB32 has no transparency, so the page starts white; without the fill, unpainted areas
        // would hold whatever the new image held.
        img.fill(Qt::white);
        {
            // The painter is scoped so it ends before the image is encoded.
            QPainter painter(&img);
            paintPreparedPage(painter, report, i, pxPerMm);
        }
        QByteArray bytes;
        {
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            if (!img.save(&buf, "JPEG", quality))
                throw ReportError(QStringLiteral("Не удалось записать рисунок JPEG."));
        }
        pictures.append({names[i], bytes});
        reportProgress(i + 1);
    }
    if (const std::optional<QString> error = writeWholeFiles(pictures))
        throw ReportError(*error);
}

// ---------------------------------------------------------------- HTML

QString HtmlExporter::caption() const { return QStringLiteral("Документ HTML..."); }
QString HtmlExporter::fileFilter() const { return QStringLiteral("Документы HTML (*.html *.htm)"); }

namespace {

// Millimetres with two decimals as a CSS length, e.g. 12.5 gives "12.50mm".
QString mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// Only red, green and blue reach the CSS colour; alpha is dropped.
QString cssColor(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

// Both the family and its substitute are stripped of everything but word characters, spaces and
// hyphens, so quotes, semicolons or braces in a name cannot end the quoted CSS string or the rule;
// the substitute then serves as a fallback before sans-serif.
QString cssFamily(const QString& family)
{
    QString f = family;
    f.remove(QRegularExpression(QStringLiteral("[^\\w \\-]"), QRegularExpression::UseUnicodePropertiesOption));
    const QString sub = substituteFontFamily(family);
    QString s = sub;
    s.remove(QRegularExpression(QStringLiteral("[^\\w \\-]"), QRegularExpression::UseUnicodePropertiesOption));
    return QStringLiteral("'%1', '%2', sans-serif").arg(f, s);
}

} // namespace

QByteArray HtmlExporter::html(const PreparedReport& report, const QString& title)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    h += title.toHtmlEscaped();
    h += QStringLiteral("</title>\n<style>\n"
                        "body { background: #808080; margin: 0; padding: 8px; }\n"
                        ".page { position: relative; background: #ffffff; margin: 0 auto 8px auto; overflow: hidden; }\n"
                        ".page span { position: absolute; white-space: pre; line-height: 1; }\n"
                        ".page div { position: absolute; }\n"
                        ".page img { position: absolute; }\n");
    // One CSS class per prepared font, named by its index (.f0, .f1, …), which is what each text
    // item's font field points to. Underline wins over strikeOut, because text-decoration is
    // written only once.
    for (int i = 0; i < report.fonts.size(); ++i) {
        const PreparedFont& f = report.fonts[i];
        h += QStringLiteral(".f%1 { font-family: %2; font-size: %3pt;%4%5%6 }\n")
                 .arg(i)
                 .arg(cssFamily(f.family))
                 .arg(f.size, 0, 'g', 6)
                 .arg(f.bold ? QStringLiteral(" font-weight: bold;") : QString())
                 .arg(f.italic ? QStringLiteral(" font-style: italic;") : QString())
                 .arg(f.underline   ? QStringLiteral(" text-decoration: underline;")
                      : f.strikeOut ? QStringLiteral(" text-decoration: line-through;")
                                    : QString());
    }
    h += QStringLiteral("</style>\n</head>\n<body>\n");
    for (const PreparedPage& p : report.pages) {
        // Each page is a relative box of the page's size, and every item inside it is placed
        // absolutely in millimetres from the page's top left.
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(mm(p.width), mm(p.height));
        for (const PreparedItem& it : p.items) {
            switch (it.kind) {
            case PreparedItem::Kind::Rect:
                h += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                         .arg(mm(it.rect.left()), mm(it.rect.top()), mm(it.rect.width()), mm(it.rect.height()),
                              cssColor(it.color));
                break;
            case PreparedItem::Kind::Line: {
                // A line becomes a box widened by half the pen width on each side, with the pen at
                // least 0.1 mm: from (10,20) to (50,20) with width 0.3 gives left 9.85, top 19.85,
                // width 40.30, height 0.30.
                const QRectF r = it.rect.normalized();
                const double w = std::max(it.lineWidth, 0.1);
                h += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                         .arg(mm(r.left() - w / 2), mm(r.top() - w / 2), mm(r.width() + w), mm(r.height() + w),
                              cssColor(it.color));
                break;
            }
            case PreparedItem::Kind::Image: {
                // Pictures that do not decode are left out; the rest are embedded as data URLs,
                // PNG when the bytes start with the PNG signature and JPEG otherwise.
                if (report.picture(it.image).isNull())
                    break;
                const QByteArray& bytes = report.pictures[int(it.image)];
                const char* mime = bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg";
                h += QStringLiteral("<img style=\"left:%1;top:%2;width:%3;height:%4\" src=\"data:%5;base64,%6\">\n")
                         .arg(mm(it.rect.left()), mm(it.rect.top()), mm(it.rect.width()), mm(it.rect.height()),
                              QLatin1String(mime), QString::fromLatin1(bytes.toBase64()));
                break;
            }
            case PreparedItem::Kind::Text: {
                // The box's top plus the ascent is the baseline; with line-height 1 the
                // browser puts the baseline near the same place.
                h += QStringLiteral("<span class=\"f%1\" style=\"left:%2;top:%3;color:%4\">%5</span>\n")
                         .arg(it.font)
                         .arg(mm(it.rect.left()), mm(it.rect.top()), cssColor(it.color), it.text.toHtmlEscaped());
                break;
            }
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

void HtmlExporter::exportReport(const PreparedReport& report, const QString& fileName)
{
    // The whole document is built before anything is written, so progress is reported only once
    // the file is in place.
    writeFileAtomically(fileName, html(report, title));
    reportProgress(report.pageCount());
}

// ---------------------------------------------------------------- RTF

QString RtfExporter::caption() const { return QStringLiteral("Документ RTF..."); }
QString RtfExporter::fileFilter() const { return QStringLiteral("Документы RTF (*.rtf)"); }

// Whether RTF export exists depends only on the build; without QW_HAVE_RICHTEXT, rtf() throws.
bool RtfExporter::available()
{
#ifdef QW_HAVE_RICHTEXT
    return true;
#else
    return false;
#endif
}

#ifdef QW_HAVE_RICHTEXT
namespace {

// Twentieths of a point, 1440 per inch: 210 mm gives 210 × 1440 / 25.4 ≈ 11905.5, rounded to
// 11906.
int twips(double mm)
{
    return int(std::lround(mm * 1440 / 25.4));
}

// RTF colours of drawing objects are 0x00BBGGRR.
int shapeColor(QRgb c)
{
    // For example, qRgb(0x12, 0x34, 0x56) gives 0x563412; alpha is dropped.
    return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}

// Writes prepared pages as a word-processor document: a section per page with the
// page's size, orientation and margins, and every item as a drawing object placed on
// the page: texts in text boxes that do not wrap, fills and straight lines as
// rectangles behind them, other lines as lines, pictures in picture frames. The
// objects hang on the one paragraph of their section, so a page stays one page.
class RtfPageWriter {
public:
    explicit RtfPageWriter(const PreparedReport& r) : m_r(r) {}

    QByteArray write()
    {
        // The body is written first because writing it fills the font and colour tables, and those
        // tables must come before the body in the file.
        QByteArray body;
        for (int i = 0; i < m_r.pageCount(); ++i) {
            const PreparedPage& p = m_r.pages[i];
            if (i > 0)
                body += "\\sect";
            // Each page opens a section of its own that starts on a new page, with the page's
            // size, orientation and margins; \sect separates it from the previous page.
            body += "\\sectd\\sbkpage";
            if (p.landscape())
                body += "\\lndscpsxn";
            body += "\\pgwsxn" + num(twips(p.width)) + "\\pghsxn" + num(twips(p.height)) + "\\marglsxn" +
                    num(twips(p.marginLeft)) + "\\margrsxn" + num(twips(p.marginRight)) + "\\margtsxn" +
                    num(twips(p.marginTop)) + "\\margbsxn" + num(twips(p.marginBottom)) + "\r\n";
            // The one paragraph that holds the page's objects uses a size of 2 half-points, so it
            // takes almost no height and cannot push anything onto a second page.
            body += "{\\pard\\plain\\fs2 ";
            // Drawing order restarts with each page, so shpz counts from 0 within every section.
            m_z = 0;
            writePage(body, p);
            body += "\\par}\r\n";
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + num(i) + "\\fcharset204 ";
            RtfWriter::appendText(out, m_fonts[i]);
            out += ";}";
        }
        out += "}\r\n{\\colortbl;";
        for (QRgb c : m_colors)
            out += "\\red" + num(qRed(c)) + "\\green" + num(qGreen(c)) + "\\blue" + num(qBlue(c)) + ";";
        out += "}\r\n";
        // The document-wide paper size and margins come from the first page; the sections still
        // set each page's own.
        if (!m_r.pages.isEmpty()) {
            const PreparedPage& p = m_r.pages.first();
            out += "\\paperw" + num(twips(p.width)) + "\\paperh" + num(twips(p.height));
            if (p.landscape())
                out += "\\landscape";
            out += "\\margl" + num(twips(p.marginLeft)) + "\\margr" + num(twips(p.marginRight)) + "\\margt" +
                   num(twips(p.marginTop)) + "\\margb" + num(twips(p.marginBottom)) + "\r\n";
        }
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    static QByteArray num(qint64 v) { return QByteArray::number(v); }

    // Families are listed in order of first use, and each family is added once; the index is its
    // \f number in the font table.
    int fontIndex(const QString& family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    // Alpha is cleared before the lookup, so colours that differ only in alpha share one entry.
    // The result is one higher than the list position, because the table starts with an empty
    // automatic colour.
    int colorIndex(QRgb c)
    {
        c = qRgb(qRed(c), qGreen(c), qBlue(c));
        qsizetype i = m_colors.indexOf(c);
        if (i < 0) {
            m_colors.append(c);
            i = m_colors.size() - 1;
        }
        return int(i) + 1;
    }

    // A drawing object on the page; `props` are its shape properties.
    void shape(QByteArray& out, const QRectF& r, int type, bool behind, const QList<QPair<QByteArray, QByteArray>>& props,
               const QByteArray& inside = {})
    {
        // The rectangle is in twips from the page's corner, with no text wrapping around it; shpz
        // takes the next number, so later objects lie above earlier ones.
        out += "{\\shp{\\*\\shpinst\\shpleft" + num(twips(r.left())) + "\\shptop" + num(twips(r.top())) +
               "\\shpright" + num(twips(r.right())) + "\\shpbottom" + num(twips(r.bottom())) +
               "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt" +
               num(behind ? 1 : 0) + "\\shpz" + num(m_z++);
        out += "{\\sp{\\sn shapeType}{\\sv " + num(type) + "}}";
        if (behind)
            out += "{\\sp{\\sn fBehindDocument}{\\sv 1}}";
        for (const auto& p : props)
            out += "{\\sp{\\sn " + p.first + "}{\\sv " + p.second + "}}";
        out += inside;
        out += "}}\r\n";
    }

    void fill(QByteArray& out, const QRectF& r, QRgb color)
    {
        shape(out, r, 1, true,
              {{"fFilled", "1"}, {"fillColor", num(shapeColor(color))}, {"fLine", "0"}});
    }

    void writePage(QByteArray& out, const PreparedPage& p)
    {
        // Fills and lines first, behind the texts.
        for (const PreparedItem& it : p.items) {
            if (it.kind == PreparedItem::Kind::Rect) {
                fill(out, it.rect, it.color);
            } else if (it.kind == PreparedItem::Kind::Line) {
                const QRectF r = it.rect.normalized();
                const double w = std::max(0.1, it.lineWidth);
                // A line with no width or no height, horizontal or vertical, becomes a filled
                // rectangle widened by half the pen: (10,20) to (50,20) at 0.3 mm fills
                // (9.85,19.85) to (50.15,20.15).
                if (r.width() < 0.01 || r.height() < 0.01) {
                    fill(out, r.adjusted(-w / 2, -w / 2, w / 2, w / 2), it.color);
                } else {
                    QList<QPair<QByteArray, QByteArray>> props = {
                        {"lineColor", num(shapeColor(it.color))}, {"lineWidth", num(std::lround(w * 36000))}};
                    // A line shape runs from the top left of its box to the bottom right. When the
                    // two coordinate differences have opposite signs, the line is flipped
                    // vertically: (10,30) to (40,10) has 30 × -20 < 0, so it runs up from bottom
                    // left to top right.
                    const bool down = (it.rect.right() - it.rect.left()) * (it.rect.bottom() - it.rect.top()) > 0;
                    if (!down)
                        props.append(qMakePair(QByteArray("fFlipV"), QByteArray("1")));
                    shape(out, r, 20, true, props);
                }
            }
        }
        for (const PreparedItem& it : p.items) {
            if (it.kind != PreparedItem::Kind::Image || m_r.picture(it.image).isNull())
                continue;
            const QByteArray& bytes = m_r.pictures[int(it.image)];
            const QImage img = m_r.picture(it.image);
            QByteArray pict = "{\\pict";
            pict += bytes.startsWith("\x89PNG") ? "\\pngblip" : "\\jpegblip";
            // picw and pich are the decoded picture's pixel size; the goals are the box size in
            // twips, so the word processor scales the picture to the box.
            pict += "\\picw" + num(img.width()) + "\\pich" + num(img.height()) + "\\picwgoal" +
                    num(twips(it.rect.width())) + "\\pichgoal" + num(twips(it.rect.height())) + "\r\n";
            RtfWriter::appendHex(pict, bytes);
            pict += "}";
            shape(out, it.rect, 75, false, {{"fLine", "0"}}, "{\\sp{\\sn pib}{\\sv " + pict + "}}");
        }
        // Texts: the runs of one line that follow each other closely share a box.
        QList<const PreparedItem*> line;
        auto flush = [&] {
            if (!line.isEmpty())
                writeText(out, line);
            line.clear();
        };
        for (const PreparedItem& it : p.items) {
            // Text items whose font index lies outside the font list are left out. Other kinds of
            // items are skipped without breaking the run being collected.
            if (it.kind != PreparedItem::Kind::Text || it.font >= quint32(m_r.fonts.size()))
                continue;
            if (!line.isEmpty()) {
                const PreparedItem* last = line.last();
                const bool sameLine = std::fabs(last->rect.top() + last->baseline - it.rect.top() - it.baseline) < 0.05;
                const double gap = it.rect.left() - last->rect.right();
                // Runs share a box when their baselines are within 0.05 mm and the next one starts
                // between 0.05 mm to the left of the previous right edge and 3 mm to its right: a
                // run ending at 50 joins one that starts at 51, but one that starts at 54 opens a
                // new box.
                if (!sameLine || gap < -0.05 || gap > 3)
                    flush();
            }
            line.append(&it);
        }
        flush();
    }

    void writeText(QByteArray& out, const QList<const PreparedItem*>& runs)
    {
        QRectF box = runs.first()->rect;
        for (const PreparedItem* r : runs)
            box = box.united(r->rect);
        // A little room to the right: the word processor measures text its own way and
        // the box does not wrap.
        box.setRight(box.right() + 2 + box.width() * 0.1);
        QByteArray text = "{\\shptxt\\pard\\plain\\ql\\sl0 ";
        double lastRight = 0;
        for (int i = 0; i < runs.size(); ++i) {
            const PreparedItem* r = runs[i];
            const PreparedFont& f = m_r.fonts[int(r->font)];
            // fs is in half-points, so a 10 pt font gives \fs20.
            text += "{\\f" + num(fontIndex(f.family)) + "\\fs" + num(std::lround(f.size * 2));
            if (f.bold)
                text += "\\b";
            if (f.italic)
                text += "\\i";
            if (f.underline)
                text += "\\ul";
            if (f.strikeOut)
                text += "\\strike";
            // Black text gets no \cf and uses the default colour, which keeps black out of the
            // colour table.
            if (qRgb(qRed(r->color), qGreen(r->color), qBlue(r->color)) != qRgb(0, 0, 0))
                text += "\\cf" + num(colorIndex(r->color));
            // The space ends the control words. A second, real space is added when this run starts
            // more than 0.3 mm right of the previous one, so separate words do not run together.
            text += ' ';
            if (i > 0 && r->rect.left() - lastRight > 0.3)
                text += ' ';
            RtfWriter::appendText(text, r->text);
            text += '}';
            lastRight = r->rect.right();
        }
        text += "\\par}";
        // A text box with no fill, no border, no wrapping and no inner margins, so the text begins
        // at the box's own edge.
        shape(out, box, 202, false,
              {{"fFilled", "0"}, {"fLine", "0"}, {"WrapText", "2"}, {"dxTextLeft", "0"}, {"dyTextTop", "0"},
               {"dxTextRight", "0"}, {"dyTextBottom", "0"}},
              text);
    }

    const PreparedReport& m_r;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    int m_z = 0;
};

} // namespace
#endif

// Without QW_HAVE_RICHTEXT every call throws ReportError instead of returning bytes.
QByteArray RtfExporter::rtf(const PreparedReport& report)
{
#ifdef QW_HAVE_RICHTEXT
    return RtfPageWriter(report).write();
#else
    Q_UNUSED(report);
    throw ReportError(QStringLiteral("Экспорт в RTF недоступен."));
#endif
}

void RtfExporter::exportReport(const PreparedReport& report, const QString& fileName)
{
    writeFileAtomically(fileName, rtf(report));
    reportProgress(report.pageCount());
}

} // namespace qw
