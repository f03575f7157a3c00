/*
 * Turns a QTextDocument into indented text lines so two documents can be compared as strings.
 * Dumper walks the root frame in document order. For each paragraph it writes a "P" line with the
 * block format, then one quoted line per run of text whose character description stays the same,
 * and one line per image. Tables become a "T" line followed by "C" lines for each cell, with the
 * cell's paragraphs indented beneath. Lists are numbered in the order they are first met, so the
 * numbers depend on that walk.
 */
#include "DocDump.h"

#include "platform/richtext/Rtf.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

// Holds a reference to the document, so the document must outlive it; output builds up in out and
// is read once the walk ends.
struct Dumper {
    const QTextDocument& doc;
    // Maps each list met so far to its number, starting at 1, so blocks of the same list print the
    // same number.
    QHash<const QTextList*, int> lists;
    QString out;

    // Rounds to one decimal and drops trailing zeros, e.g. 12.34 becomes qRound(123.4)=123, giving
    // "12.3", and 2.0 prints as "2".
    QString num(double v) { return QString::number(qRound(v * 10) / 10.0); }

    QString charDesc(const QTextCharFormat& cf)
    {
        // Resolving against the default font fills in whatever the run leaves unset, so a run with
        // no family of its own reports the document's family.
        const QFont f = cf.font().resolve(doc.defaultFont());
        double pt = f.pointSizeF();
        // A font set in pixels has no point size; at 0.75 pt per pixel, 16 px reports as pt=12.
        if (pt <= 0)
            pt = f.pixelSize() * 0.75;
        QString s = QStringLiteral("fam=%1 pt=%2").arg(f.family(), num(pt));
        // Any weight above Medium counts as bold, so DemiBold and heavier all print " b".
        if (f.weight() > QFont::Medium)
            s += QStringLiteral(" b");
        if (f.italic())
            s += QStringLiteral(" i");
        if (f.underline())
            s += QStringLiteral(" u");
        if (f.strikeOut())
            s += QStringLiteral(" s");
        // Only a brush the run sets explicitly is printed, so unset colours add nothing to the
        // line.
        if (cf.hasProperty(QTextFormat::ForegroundBrush) && cf.foreground().style() != Qt::NoBrush)
            s += QStringLiteral(" fg=") + cf.foreground().color().name();
        if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
            s += QStringLiteral(" bg=") + cf.background().color().name();
        if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            s += QStringLiteral(" super");
        if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
            s += QStringLiteral(" sub");
        if (cf.hasProperty(qw::RtfNoteMarkProperty))
            s += QStringLiteral(" notemark=%1").arg(cf.intProperty(qw::RtfNoteMarkProperty));
        if (cf.hasProperty(qw::RtfNoteTextProperty))
            s += QStringLiteral(" note=%1").arg(cf.intProperty(qw::RtfNoteTextProperty));
        return s;
    }

    QString imageDesc(const QTextImageFormat& f)
    {
        // The image is looked up by the format's name among the document's resources; a pixmap
        // resource is converted so both kinds hash alike.
        const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage img = res.typeId() == QMetaType::QPixmap ? res.value<QPixmap>().toImage() : res.value<QImage>();
        if (img.isNull())
            return QStringLiteral("image missing");
        // Converting to a fixed 4-byte-per-pixel format makes the hash independent of how the
        // image was stored, and hashing width*4 bytes per line leaves out scanline padding.
        img = img.convertToFormat(QImage::Format_ARGB32);
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int y = 0; y < img.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
        // An unset or zero display size falls back to the pixel size, so "shown" always has a
        // value.
        const double w = f.width() > 0 ? f.width() : img.width();
        const double h = f.height() > 0 ? f.height() : img.height();
        return QStringLiteral("image %1x%2 shown %3x%4 #%5")
            .arg(img.width())
            .arg(img.height())
            .arg(qRound(w))
            .arg(qRound(h))
            .arg(QString::fromLatin1(hash.result().toHex().left(8)));
    }

    // Writes the block's format line, then its text runs and images, all prefixed with indent.
    void block(const QTextBlock& b, const QString& indent)
    {
        const QTextBlockFormat bf = b.blockFormat();
        QString line = indent + QStringLiteral("P");
        // Left alignment prints nothing; when several bits are set, justify wins over centre, and
        // centre wins over right.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify)
            line += QStringLiteral(" justify");
        else if (a & Qt::AlignHCenter)
            line += QStringLiteral(" center");
        else if (a & Qt::AlignRight)
            line += QStringLiteral(" right");
        if (bf.headingLevel() > 0)
            line += QStringLiteral(" h%1").arg(bf.headingLevel());
        // List items report list number, style and list indent instead of the block's left margin
        // and first-line indent.
        if (QTextList* list = b.textList()) {
            if (!lists.contains(list))
                lists.insert(list, int(lists.size()) + 1);
            line += QStringLiteral(" list#%1 style=%2 indent=%3")
                        .arg(lists.value(list))
                        .arg(int(list->format().style()))
                        .arg(list->format().indent());
        } else {
            if (bf.leftMargin() != 0)
                line += QStringLiteral(" li=") + num(bf.leftMargin());
            if (bf.textIndent() != 0)
                line += QStringLiteral(" fi=") + num(bf.textIndent());
        }
        if (bf.rightMargin() != 0)
            line += QStringLiteral(" ri=") + num(bf.rightMargin());
        if (bf.topMargin() != 0)
            line += QStringLiteral(" sb=") + num(bf.topMargin());
        if (bf.bottomMargin() != 0)
            line += QStringLiteral(" sa=") + num(bf.bottomMargin());
        // Prints the line-height type as its integer enum value, then the height, e.g. "
        // lh=1:150".
        if (bf.lineHeightType() != QTextBlockFormat::SingleHeight)
            line += QStringLiteral(" lh=%1:%2").arg(bf.lineHeightType()).arg(num(bf.lineHeight()));
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            line += QStringLiteral(" pagebreak");
        if (bf.layoutDirection() == Qt::RightToLeft)
            line += QStringLiteral(" rtl");
        out += line + QLatin1Char('\n');

        QString lastDesc;
        QString text;
        // Writes the collected text with the description it shares, then empties it; consecutive
        // fragments with equal descriptions end up on one quoted line.
        auto flush = [&] {
            if (!text.isEmpty())
                out += indent + QStringLiteral("  '") + text + QStringLiteral("' ") + lastDesc + QLatin1Char('\n');
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                flush();
                // One image fragment can span several characters, and each is written as its own
                // image line.
                for (int i = 0; i < frag.length(); ++i)
                    out += indent + QStringLiteral("  ") + imageDesc(cf.toImageFormat()) + QLatin1Char('\n');
                lastDesc.clear();
                continue;
            }
            const QString desc = charDesc(cf);
            if (desc != lastDesc)
                flush();
            lastDesc = desc;
            text += frag.text();
        }
        flush();
    }

    // Returns a string that starts with a space per item, or an empty string when the cell has no
    // span, padding or background.
    QString cellDesc(const QTextTableCell& cell)
    {
        QString s;
        if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
            s += QStringLiteral(" span=%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        const int sides[4] = {QTextFormat::TableCellLeftPadding, QTextFormat::TableCellTopPadding,
                              QTextFormat::TableCellRightPadding, QTextFormat::TableCellBottomPadding};
        // Unset sides print "-", so a cell with only left padding 4 gives " pad=4,-,-,-"; the item
        // is omitted when all four are unset.
        QStringList pads;
        for (int side : sides)
            pads << (cf.hasProperty(side) ? num(cf.doubleProperty(side)) : QStringLiteral("-"));
        if (pads != QStringList(4, QStringLiteral("-")))
            s += QStringLiteral(" pad=") + pads.join(QLatin1Char(','));
        if (cf.background().style() != Qt::NoBrush)
            s += QStringLiteral(" bg=") + cf.background().color().name();
        return s;
    }

    // Visits the frame's direct children in order: tables are written with their cells, other
    // frames are recursed into at the same indent, and blocks are written directly.
    void frame(QTextFrame* f, const QString& indent)
    {
        for (auto it = f->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* t = qobject_cast<QTextTable*>(child)) {
                    out += indent + QStringLiteral("T %1x%2 border=%3 pad=%4\n")
                                        .arg(t->rows())
                                        .arg(t->columns())
                                        .arg(t->format().border() > 0 ? 1 : 0)
                                        .arg(num(t->format().cellPadding()));
                    for (int r = 0; r < t->rows(); ++r) {
                        for (int c = 0; c < t->columns(); ++c) {
                            const QTextTableCell cell = t->cellAt(r, c);
                            // For a covered position, cellAt returns the spanning cell, whose row
                            // and column are where it starts.
                            if (cell.row() != r || cell.column() != c)
                                continue; // part of a merged cell, dumped where it starts
                            out += indent + QStringLiteral(" C%1,%2").arg(r).arg(c) + cellDesc(cell) + QLatin1Char('\n');
                            // Only blocks inside a cell are written; frames nested in a cell are
                            // passed over.
                            for (auto ci = cell.begin(); !ci.atEnd(); ++ci) {
                                if (ci.currentBlock().isValid())
                                    block(ci.currentBlock(), indent + QStringLiteral("  "));
                            }
                        }
                    }
                } else {
                    frame(child, indent);
                }
            } else {
                block(it.currentBlock(), indent);
            }
        }
    }
};

} // namespace

// Each call uses a fresh Dumper, so list numbers restart at 1.
QString dumpDocument(const QTextDocument& doc)
{
    Dumper d{doc, {}, {}};
    d.frame(doc.rootFrame(), QString());
    return d.out;
}

// Block iteration also reaches blocks inside table cells; the lines are joined without a trailing
// newline.
QString blockTexts(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(QLatin1Char('\n'));
}
