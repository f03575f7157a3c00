#include "platform/report/TextLayouter.h"

#include "platform/report/ReportFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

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
    li.item.text = text;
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

} // namespace

LayoutItems layoutPlainText(const QString& input, const FontSpec& spec, double width, HAlign align, bool wordWrap,
                            PreparedReport& doc, double* height)
{
    LayoutItems out;
    QString text = input;
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));

    const QFont font = reportFont(spec);
    const quint32 fontIdx = doc.fontIndex(preparedFont(font, spec.family));
    const QRgb color = spec.color.rgba();
    const double widthPx = std::max(1.0, width * kLayoutPxPerMm);

    QTextLayout layout(text, font, layoutDevice());
    QTextOption opt;
    opt.setUseDesignMetrics(true);
    opt.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    opt.setAlignment(align == HAlign::Justify ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(opt);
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
                    out.push_back(textItem(text.mid(ws, we - ws), x0 * kMmPerLayoutPx, top,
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
        out.push_back(textItem(text.mid(start, end - start), x, top, w, lh, asc, fontIdx, color));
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
                if (cf.isImageFormat())
                    continue;
                const QFont f = cf.font();
                const quint32 fi = doc.fontIndex(preparedFont(f, {}));
                const QBrush fg = cf.foreground();
                const QRgb color = fg.style() == Qt::NoBrush ? qRgb(0, 0, 0) : fg.color().rgba();
                auto emitRun = [&](int a, int b) {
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
    return out;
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
        readRtf(data, doc, &error);
#else
        doc->setPlainText(QString::fromLatin1(data));
#endif
        return;
    }
    const QString text = QString::fromUtf8(data);
    if (Qt::mightBeRichText(text))
        doc->setHtml(text);
    else
        doc->setPlainText(text);
}

} // namespace qw
