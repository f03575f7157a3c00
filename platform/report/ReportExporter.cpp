#include "platform/report/ReportExporter.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportPainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#ifdef QW_HAVE_RICHTEXT
#include "platform/richtext/Rtf.h"
#endif

namespace qw {

ReportExporter::~ReportExporter() = default;

void writeFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ReportError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, f.errorString()));
}

namespace {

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
    // Written beside the target first: a failed export leaves no broken file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setCreator(creator);
        writer.setTitle(title);
        if (report.pages.isEmpty())
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
        else
            writer.setPageLayout(layoutFor(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Не удалось создать файл PDF \"%1\".").arg(fileName));
        const double pxPerMm = resolution / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(report.pages[i]));
                writer.newPage();
            }
            paintPreparedPage(painter, report, i, pxPerMm);
            reportProgress(i + 1);
        }
        painter.end();
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
}

// ---------------------------------------------------------------- JPEG

QString JpegExporter::caption() const { return QStringLiteral("Рисунки JPEG..."); }
QString JpegExporter::fileFilter() const { return QStringLiteral("Рисунки JPEG (*.jpg *.jpeg)"); }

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
    const double pxPerMm = dpi / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& p = report.pages[i];
        QImage img(std::max(1, int(std::lround(p.width * pxPerMm))), std::max(1, int(std::lround(p.height * pxPerMm))),
                   QImage::Format_RGB32);
        const int dpm = qRound(dpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        img.fill(Qt::white);
        {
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
        writeFileAtomically(names[i], bytes);
        reportProgress(i + 1);
    }
}

// ---------------------------------------------------------------- HTML

QString HtmlExporter::caption() const { return QStringLiteral("Документ HTML..."); }
QString HtmlExporter::fileFilter() const { return QStringLiteral("Документы HTML (*.html *.htm)"); }

namespace {

QString mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString cssColor(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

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
                        ".page div { position: absolute; }\n");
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
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(mm(p.width), mm(p.height));
        for (const PreparedItem& it : p.items) {
            switch (it.kind) {
            case PreparedItem::Kind::Rect:
                h += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                         .arg(mm(it.rect.left()), mm(it.rect.top()), mm(it.rect.width()), mm(it.rect.height()),
                              cssColor(it.color));
                break;
            case PreparedItem::Kind::Line: {
                const QRectF r = it.rect.normalized();
                const double w = std::max(it.lineWidth, 0.1);
                h += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                         .arg(mm(r.left() - w / 2), mm(r.top() - w / 2), mm(r.width() + w), mm(r.height() + w),
                              cssColor(it.color));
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
    writeFileAtomically(fileName, html(report, title));
    reportProgress(report.pageCount());
}

// ---------------------------------------------------------------- RTF

QString RtfExporter::caption() const { return QStringLiteral("Документ RTF..."); }
QString RtfExporter::fileFilter() const { return QStringLiteral("Документы RTF (*.rtf)"); }

bool RtfExporter::available()
{
#ifdef QW_HAVE_RICHTEXT
    return true;
#else
    return false;
#endif
}

QByteArray RtfExporter::rtf(const PreparedReport& report)
{
    QTextDocument doc;
    QTextCursor cur(&doc);
    bool firstBlock = true;
    for (int pi = 0; pi < report.pageCount(); ++pi) {
        QList<const PreparedItem*> texts;
        for (const PreparedItem& it : report.pages[pi].items)
            if (it.kind == PreparedItem::Kind::Text)
                texts.append(&it);
        auto base = [](const PreparedItem* i) { return i->rect.top() + i->baseline; };
        std::stable_sort(texts.begin(), texts.end(), [&](const PreparedItem* a, const PreparedItem* b) {
            if (std::fabs(base(a) - base(b)) > 0.5)
                return base(a) < base(b);
            return a->rect.left() < b->rect.left();
        });
        bool pageStart = true;
        double lastBase = 0, lastRight = 0;
        for (const PreparedItem* it : texts) {
            const bool newLine = pageStart || std::fabs(base(it) - lastBase) > 0.5;
            if (newLine) {
                QTextBlockFormat bf;
                if (pageStart && pi > 0)
                    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                if (firstBlock)
                    cur.setBlockFormat(bf);
                else
                    cur.insertBlock(bf);
                firstBlock = false;
                pageStart = false;
            } else {
                // Words of one line: a blank between neighbours, a tab across a wide gap.
                const double gap = it->rect.left() - lastRight;
                cur.insertText(gap > 5 ? QStringLiteral("\t") : QStringLiteral(" "), QTextCharFormat());
            }
            QTextCharFormat cf;
            const PreparedFont& f = report.fonts[int(it->font)];
            cf.setFontFamilies({f.family});
            cf.setFontPointSize(f.size);
            cf.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(f.italic);
            cf.setFontUnderline(f.underline);
            cf.setFontStrikeOut(f.strikeOut);
            if (it->color != qRgb(0, 0, 0))
                cf.setForeground(QColor::fromRgba(it->color));
            cur.insertText(it->text, cf);
            lastBase = base(it);
            lastRight = it->rect.right();
        }
    }
#ifdef QW_HAVE_RICHTEXT
    return writeRtf(doc);
#else
    throw ReportError(QStringLiteral("Экспорт в RTF недоступен."));
#endif
}

void RtfExporter::exportReport(const PreparedReport& report, const QString& fileName)
{
    writeFileAtomically(fileName, rtf(report));
    reportProgress(report.pageCount());
}

} // namespace qw
