#include "platform/richtext/RtfWriter.h"

#include "platform/richtext/CodePage.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

// 1440 twips per inch at 96 pixels per inch gives 15 twips per pixel.
constexpr double kTwipsPerPixel = 15.0;
// Text width of an A4 page with 2 cm margins, for tables without fixed widths.
constexpr int kTextWidthTwips = 9638;

// Lengths beyond any page are clamped: a document built from outside input
// may carry anything, and the sums below must stay in range.
constexpr double kMaxTwips = 31680 * 4;

// Rounds pixels times 15 to the nearest twip, within ±kMaxTwips (126720). For example, 2.5 px
// gives 37.5 and then 38.
int twips(double pixels)
{
    const double t = pixels * kTwipsPerPixel;
    // NaN fails every comparison, so clamp would pass it through to lround.
    if (!(t == t)) // NaN
        return 0;
    return int(std::lround(std::clamp(t, -kMaxTwips, kMaxTwips)));
}

// Maps a list style to the number written as \levelnfc. Every style not named here, disc included,
// yields 23, which isBullet uses to tell bullets from numbers.
int nfcFor(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    default: return 23; // bullets
    }
}

bool isBullet(QTextListFormat::Style style)
{
    return nfcFor(style) == 23;
}

const char* bulletText(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle: return "\\u9702 o";
    case QTextListFormat::ListSquare: return "\\u9642 \\'95";
    default: return "\\u8226 \\'95";
    }
}

// The start of a note's group up to its text: the note repeats its mark, and an endnote
// says it is one.
QByteArray noteOpening(int kind)
{
    // The group is left open. The caller writes the note's text and then closes it with '}'.
    return kind == RtfEndnote ? QByteArrayLiteral("{\\*\\footnote\\ftnalt\\pard\\plain{\\super\\chftn}")
                              : QByteArrayLiteral("{\\*\\footnote\\pard\\plain{\\super\\chftn}");
}

} // namespace

// Keeps a reference to the document, so the document must outlive the writer.
RtfWriter::RtfWriter(const QTextDocument& doc, const RtfWriteOptions& options)
    : m_doc(doc)
    , m_options(options)
{
}

QByteArray RtfWriter::write()
{
    const QFont base = m_doc.defaultFont();
    // Registered first so the default family gets index 0, which \deff0 and the "\f0" in the
    // stylesheet refer to.
    fontIndex(base.family());

    QByteArray body;
    body.reserve(m_doc.characterCount() * 2 + 256);
    // The body is written before the header because writing it fills m_fonts, m_colors and
    // m_lists.
    writeFrame(body, m_doc.rootFrame());

    // Heading styles take the look of the document's own headings, so a heading the user
    // applies later in the word processor matches the ones written.
    QByteArray headingLooks[3] = {"\\b\\f0\\fs32", "\\b\\i\\f0\\fs28", "\\b\\f0\\fs26"};
    // The first block of each heading level 1–3 supplies that style's look, from its first
    // fragment or from the block's char format if it is empty. This runs before the header is
    // built, so any font or color it adds still reaches the tables.
    if (m_options.headingStyles) {
        bool found[3] = {false, false, false};
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            const int level = b.blockFormat().headingLevel();
            if (level < 1 || level > 3 || found[level - 1])
                continue;
            found[level - 1] = true;
            headingLooks[level - 1].clear();
            writeCharFormat(headingLooks[level - 1], b.begin() != b.end() ? b.begin().fragment().charFormat()
                                                                          : b.charFormat());
        }
    }

    QByteArray out;
    out.reserve(body.size() + 4096);
    // The declared code page 1251 matches what appendText emits for non-ASCII text.
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049";
    out += "{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        // Font N is written as \fN, in the order fontIndex assigned. A ';' ends a font table
        // entry, so it is removed from the name.
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
        QString name = m_fonts.at(i);
        name.remove(QLatin1Char(';'));
        appendText(out, name);
        out += ";}";
    }
    // The empty first entry makes color indexes start at 1, matching colorIndex's i + 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : std::as_const(m_colors))
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';';
    out += "}\r\n";
    if (m_options.headingStyles) {
        const QByteArray f0 = "\\f0";
        // Style 0 is Normal. Styles s1–s3 are headings with outline levels 0–2, and the third one
        // also closes the stylesheet group.
        out += "{\\stylesheet{\\ql " + f0 + "\\fs24 \\snext0 Normal;}\r\n";
        for (int level = 1; level <= 3; ++level) {
            const QByteArray n = QByteArray::number(level);
            out += "{\\s" + n + "\\ql\\sb240\\sa60\\keepn\\outlinelevel" + QByteArray::number(level - 1) + ' '
                + headingLooks[level - 1] + " \\sbasedon0\\snext0 heading " + n + ";}";
            out += level == 3 ? "}\r\n" : "\r\n";
        }
    }
    // The list tables are written only when some block belonged to a list.
    if (!m_lists.isEmpty())
        writeListTables(out);
    out += "\\viewkind4\\uc1\r\n";
    out += body;
    out += "}\r\n";
    return out;
}

// Linear lookup with append on a miss, so indexes never change once given. An empty family counts
// as Times New Roman.
int RtfWriter::fontIndex(const QString& family)
{
    const QString name = family.isEmpty() ? QStringLiteral("Times New Roman") : family;
    int i = m_fonts.indexOf(name);
    if (i < 0) {
        m_fonts.append(name);
        i = int(m_fonts.size()) - 1;
    }
    return i;
}

// Compares by rgb(), which ignores alpha. A new color is appended and gets its 1-based index: the
// first one gets 1.
int RtfWriter::colorIndex(const QColor& color)
{
    const QColor c = color.toRgb();
    for (int i = 0; i < m_colors.size(); ++i) {
        if (m_colors.at(i).rgb() == c.rgb())
            return i + 1;
    }
    m_colors.append(c);
    return int(m_colors.size());
}

// Each QTextList becomes one RTF list, numbered from 1 in the order first met; the same number
// serves as \listid and \ls.
int RtfWriter::listIndex(QTextList* list)
{
    auto it = m_listIndex.constFind(list);
    if (it != m_listIndex.constEnd())
        return *it;
    m_lists.append(list->format().style());
    const int n = int(m_lists.size());
    m_listIndex.insert(list, n);
    return n;
}

// Every list gets nine levels in its own style. A numbered level's text is \'02 (two characters):
// a placeholder \'0N for level N's number, then '.'. \levelnumbers\'01 points at that placeholder.
// The indent is 720 twips per level with a 360 hanging indent, so level 0 gets \li720 and level 2
// gets \li2160.
void RtfWriter::writeListTables(QByteArray& out)
{
    out += "{\\*\\listtable";
    for (int n = 1; n <= m_lists.size(); ++n) {
        const QTextListFormat::Style style = m_lists.at(n - 1);
        const QByteArray nfc = QByteArray::number(nfcFor(style));
        out += "\r\n{\\list\\listtemplateid" + QByteArray::number(n);
        for (int level = 0; level < 9; ++level) {
            out += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc
                + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace360\\levelindent0";
            if (isBullet(style)) {
                out += "{\\leveltext\\'01";
                out += bulletText(style);
                out += ";}{\\levelnumbers;}";
            } else {
                out += "{\\leveltext\\'02\\'0" + QByteArray::number(level) + ".;}{\\levelnumbers\\'01;}";
            }
            const QByteArray li = QByteArray::number(720 * (level + 1));
            out += "\\fi-360\\li" + li + "\\lin" + li + " }";
        }
        out += "{\\listname ;}\\listid" + QByteArray::number(n) + "}";
    }
    // Each override maps \lsN to \listidN one to one, with no overridden levels.
    out += "}\r\n{\\*\\listoverridetable";
    for (int n = 1; n <= m_lists.size(); ++n)
        out += "{\\listoverride\\listid" + QByteArray::number(n) + "\\listoverridecount0\\ls" + QByteArray::number(n)
            + "}";
    out += "}\r\n";
}

// Blocks and tables of a frame in document order; other frames are opened up.
void RtfWriter::collect(QTextFrame* frame, QList<Item>& items)
{
    // Tables stay whole as items; any other nested frame is flattened into its blocks.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                items.append(Item{QTextBlock(), table});
            else
                collect(child, items);
        } else if (it.currentBlock().isValid()) {
            items.append(Item{it.currentBlock(), nullptr});
        }
    }
}

// \par goes only between items, so the last paragraph gets none. A table ends with \row, and the
// block after it opens with \pard.
void RtfWriter::writeFrame(QByteArray& out, QTextFrame* frame)
{
    QList<Item> items;
    collect(frame, items);
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items.at(i);
        if (item.table) {
            writeTable(out, item.table);
            continue;
        }
        writeBlock(out, item.block, false);
        if (i + 1 < items.size())
            out += "\\par\r\n";
    }
}

// Fixed widths are converted from pixels; percentages are taken of kTextWidthTwips, so 50% gives
// twips(321.27) = 4819. Other columns share what is left, at least 300 each: with 3000 fixed and
// two variable columns, each gets (9638 − 3000) / 2 = 3319.
void RtfWriter::writeTable(QByteArray& out, QTextTable* table)
{
    const QTextTableFormat tf = table->format();
    const int columns = table->columns();
    // Column widths in twips.
    QList<int> widths(columns, 0);
    const QList<QTextLength> constraints = tf.columnWidthConstraints();
    int fixed = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength len = c < constraints.size() ? constraints.at(c) : QTextLength();
        if (len.type() == QTextLength::FixedLength) {
            widths[c] = std::clamp(twips(len.rawValue()), 1, 31680);
        } else if (len.type() == QTextLength::PercentageLength) {
            // The division by kTwipsPerPixel undoes twips()'s multiplication, so its clamp and
            // rounding still apply.
            widths[c] = std::clamp(twips(kTextWidthTwips * len.rawValue() / 100.0 / kTwipsPerPixel), 1, 31680);
        } else {
            ++variable;
            continue;
        }
        fixed += widths[c];
    }
    if (variable > 0) {
        const int each = std::max(300, (kTextWidthTwips - fixed) / variable);
        for (int c = 0; c < columns; ++c) {
            // A zero marks a variable column, since every fixed or percentage width was clamped to
            // at least 1.
            if (widths[c] == 0)
                widths[c] = each;
        }
    }
    const bool borders = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
    // The table's cell padding becomes \trgaph for every row.
    const int gap = twips(tf.cellPadding());

    // Each row is defined against the full column grid, with right edges summed column by column.
    for (int r = 0; r < table->rows(); ++r) {
        QByteArray def = "\\trowd\\trgaph" + QByteArray::number(gap) + "\\trleft0";
        QList<QTextTableCell> cells;
        int right = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            right += widths[c];
            // A cell spanning columns is written only at its last column, so its \cellx is that
            // column's edge. For a cell at column 1 spanning 2, column 1 is skipped (1 + 2 − 1 >
            // 1) and column 2 writes the sum of widths 0–2.
            if (!cell.isValid() || cell.column() + cell.columnSpan() - 1 > c)
                continue; // the cell goes on in the next column
            // A cell that began in an earlier row continues a vertical merge and gets an empty
            // slot; its first row opens the merge.
            if (cell.row() != r)
                def += "\\clvmrg";
            else if (cell.rowSpan() > 1)
                def += "\\clvmgf";
            if (borders)
                def += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            const QBrush shade = cell.format().background();
            // A fully transparent or absent background writes no shading.
            if (shade.style() != Qt::NoBrush && shade.color().alpha() > 0)
                def += "\\clcbpat" + QByteArray::number(colorIndex(shade.color()));
            // A cell's own padding, in twips, instead of the table's.
            static const std::pair<int, const char*> paddings[] = {{QTextFormat::TableCellLeftPadding, "l"},
                                                                   {QTextFormat::TableCellTopPadding, "t"},
                                                                   {QTextFormat::TableCellRightPadding, "r"},
                                                                   {QTextFormat::TableCellBottomPadding, "b"}};
            const QTextCharFormat cellFormat = cell.format();
            for (const auto& [property, side] : paddings) {
                // \clpadf value 3 gives the padding in twips, clamped to 0–1440.
                if (cellFormat.hasProperty(property))
                    def += QByteArray("\\clpadf") + side + "3\\clpad" + side
                        + QByteArray::number(std::clamp(twips(cellFormat.doubleProperty(property)), 0, 1440));
            }
            def += "\\cellx" + QByteArray::number(right);
            // One entry per \cellx, so the \cell marks below match the definitions in number.
            cells.append(cell.row() == r ? cell : QTextTableCell());
        }
        out += def + "\r\n";
        for (const QTextTableCell& cell : std::as_const(cells)) {
            if (cell.isValid()) {
                QList<Item> items;
                // Nested frames, nested tables included, are flattened into the cell's own
                // paragraphs.
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame* child = it.currentFrame())
                        collectBlocks(child, items);
                    else if (it.currentBlock().isValid())
                        items.append(Item{it.currentBlock(), nullptr});
                }
                for (int i = 0; i < items.size(); ++i) {
                    writeBlock(out, items.at(i).block, true);
                    if (i + 1 < items.size())
                        out += "\\par\r\n";
                }
            } else {
                // A merged slot still needs an empty in-table paragraph before its \cell.
                out += "\\pard\\intbl";
            }
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
    }
}

// Tables inside a cell become plain paragraphs of that cell.
void RtfWriter::collectBlocks(QTextFrame* frame, QList<Item>& items)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame())
            collectBlocks(child, items);
        else if (it.currentBlock().isValid())
            items.append(Item{it.currentBlock(), nullptr});
    }
}

// Writes the paragraph properties after \pard, then list text, then the fragments. Inside a cell,
// page breaks are dropped and \intbl is added.
void RtfWriter::writeBlock(QByteArray& out, const QTextBlock& block, bool inCell)
{
    const QTextBlockFormat bf = block.blockFormat();
    if (!inCell && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        out += "\\page\r\n";
    out += "\\pard";
    if (inCell)
        out += "\\intbl";
    const int heading = bf.headingLevel();
    // \sN is written only for levels 1–3 and only when the stylesheet defines them; the outline
    // level goes up to 6.
    if (heading >= 1 && heading <= 3 && m_options.headingStyles)
        out += "\\s" + QByteArray::number(heading);
    if (heading >= 1 && heading <= 6)
        out += "\\outlinelevel" + QByteArray::number(heading - 1);
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignJustify)
        out += "\\qj";
    else if (align & Qt::AlignHCenter)
        out += "\\qc";
    else if (align & Qt::AlignRight)
        out += "\\qr";
    if (bf.layoutDirection() == Qt::RightToLeft)
        out += "\\rtlpar";

    QTextList* list = block.textList();
    if (list) {
        const int n = listIndex(list);
        // The list indent, clamped to 1–9, picks the level. Indent 2 gives \li1440\ilvl1, matching
        // level 1 in the list table. The block's own left margins are not written for list items.
        const int level = std::clamp(list->format().indent(), 1, 9);
        out += "\\fi-360\\li" + QByteArray::number(720 * level) + "\\ls" + QByteArray::number(n) + "\\ilvl"
            + QByteArray::number(level - 1);
    } else {
        // The margin in pixels plus indent steps times the document's indent width.
        const double left = bf.leftMargin() + bf.indent() * m_doc.indentWidth();
        if (left != 0)
            out += "\\li" + QByteArray::number(twips(left));
        if (bf.textIndent() != 0)
            out += "\\fi" + QByteArray::number(twips(bf.textIndent()));
    }
    if (bf.rightMargin() != 0)
        out += "\\ri" + QByteArray::number(twips(bf.rightMargin()));
    if (bf.topMargin() > 0)
        out += "\\sb" + QByteArray::number(twips(bf.topMargin()));
    if (bf.bottomMargin() > 0)
        out += "\\sa" + QByteArray::number(twips(bf.bottomMargin()));
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // lineHeight is a percent and \slmult1 takes 240ths of a line: 150% gives 360. The
        // division cancels twips()'s ×15.
        if (bf.lineHeight() > 0)
            out += "\\sl" + QByteArray::number(twips(bf.lineHeight() * 240 / 100 / kTwipsPerPixel)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        if (bf.lineHeight() > 0)
            out += "\\sl" + QByteArray::number(twips(bf.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        // The negative \sl value asks for an exact height instead of a minimum.
        if (bf.lineHeight() > 0)
            out += "\\sl-" + QByteArray::number(twips(bf.lineHeight())) + "\\slmult0";
        break;
    default:
        break;
    }
    // The space ends the last control word before any text.
    out += ' ';

    if (list) {
        // Text for readers that know no lists.
        const QTextCharFormat cf = block.charFormat();
        // Fallback number text in the block's font: \'95 for bullets, otherwise the item text such
        // as "3.", then a tab.
        out += "{\\listtext\\f" + QByteArray::number(fontIndex(effectiveFont(cf).family())) + ' ';
        if (isBullet(list->format().style()))
            out += "\\'95";
        else
            appendText(out, list->itemText(block));
        out += "\\tab}";
    }

    // A note's text goes back into its note, right after its mark.
    int note = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        const int fragNote = cf.intProperty(RtfNoteTextProperty);
        if (fragNote != note) {
            if (note != 0)
                out += '}';
            if (fragNote != 0)
                out += noteOpening(fragNote);
            note = fragNote;
        }
        // A mark becomes its own group. If the next fragment is not note text, an empty note group
        // follows at once.
        if (const int mark = cf.intProperty(RtfNoteMarkProperty); mark != 0) {
            // The word processor numbers the mark itself.
            out += '{';
            writeCharFormat(out, cf);
            out += "\\chftn}";
            // A note with no text still gets its note: a bare mark reads back as a footnote
            // and renumbers the notes after it.
            auto next = it;
            ++next;
            if (next.atEnd() || next.fragment().charFormat().intProperty(RtfNoteTextProperty) == 0)
                out += noteOpening(mark) + '}';
            continue;
        }
        // Writes one picture per object replacement character in the fragment; other characters in
        // it are not written.
        if (cf.isImageFormat()) {
            const QString text = frag.text();
            for (QChar ch : text) {
                if (ch == QChar::ObjectReplacementCharacter)
                    writePicture(out, cf.toImageFormat());
            }
            continue;
        }
        // Each fragment gets its own group because writeCharFormat only switches properties on and
        // never resets them.
        out += '{';
        writeCharFormat(out, cf);
        out += ' ';
        appendText(out, frag.text());
        out += '}';
    }
    // Closes a note group still open at the block's end, so the braces balance.
    if (note != 0)
        out += '}';
    if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) && !inCell)
        out += "\\page";
}

QFont RtfWriter::effectiveFont(const QTextCharFormat& cf) const
{
    // Attributes the char format leaves unset come from the document's default font.
    return cf.font().resolve(m_doc.defaultFont());
}

void RtfWriter::writeCharFormat(QByteArray& out, const QTextCharFormat& cf)
{
    const QFont font = effectiveFont(cf);
    out += "\\f" + QByteArray::number(fontIndex(font.family()));
    // The size comes from the point size, otherwise pixels × 0.75, otherwise 12. \fs is in half
    // points, within 2–3276: 10.5 pt gives \fs21, and 16 px gives \fs24.
    double points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 0.75;
    if (points <= 0)
        points = 12;
    out += "\\fs" + QByteArray::number(int(std::lround(std::clamp(points * 2, 2.0, 3276.0))));
    if (font.weight() > QFont::Medium)
        out += "\\b";
    if (font.italic())
        out += "\\i";
    if (font.underline())
        out += "\\ul";
    if (font.strikeOut())
        out += "\\strike";
    // A color is written only when the format sets it explicitly.
    if (cf.hasProperty(QTextFormat::ForegroundBrush) && cf.foreground().style() != Qt::NoBrush)
        out += "\\cf" + QByteArray::number(colorIndex(cf.foreground().color()));
    if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
        out += "\\highlight" + QByteArray::number(colorIndex(cf.background().color()));
    if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
}

void RtfWriter::writePicture(QByteArray& out, const QTextImageFormat& format)
{
    // The resource may be an image, a pixmap or encoded bytes. Anything else, or a failed decode,
    // writes no picture.
    const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image;
    if (resource.typeId() == QMetaType::QImage)
        image = resource.value<QImage>();
    else if (resource.typeId() == QMetaType::QPixmap)
        image = resource.value<QPixmap>().toImage();
    else if (resource.typeId() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    if (image.isNull())
        return;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return;
    }
    // If only one display dimension is set, the other keeps the image's aspect ratio: a 200×100
    // image with width 50 gets height 25. \picw/\pich are the pixel size and the goals are in
    // twips.
    double width = format.width() > 0 ? format.width() : image.width();
    double height = format.height() > 0 ? format.height() : image.height();
    if (format.width() > 0 && format.height() <= 0)
        height = image.height() * width / std::max(1, image.width());
    else if (format.height() > 0 && format.width() <= 0)
        width = image.width() * height / std::max(1, image.height());

    out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height())
        + "\\picwgoal" + QByteArray::number(twips(width)) + "\\pichgoal" + QByteArray::number(twips(height)) + "\r\n";
    appendHex(out, png);
    out += "}";
}

void RtfWriter::appendHex(QByteArray& out, const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    const qsizetype start = out.size();
    // Two digits per byte plus CRLF after every 64 bytes: 130 bytes need 260 + 4 = 264.
    out.resize(start + bytes.size() * 2 + bytes.size() / 64 * 2);
    char* dst = out.data() + start;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        *dst++ = digits[b >> 4];
        *dst++ = digits[b & 15];
        // Lines of 128 hex digits.
        if (i % 64 == 63) {
            *dst++ = '\r';
            *dst++ = '\n';
        }
    }
    out.resize(dst - out.data());
}

// Text in code page 1251 where it can be, \uN with a question mark for
// readers without Unicode otherwise.
void RtfWriter::appendText(QByteArray& out, QStringView text)
{
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '\\':
            out += "\\\\";
            continue;
        case '{':
            out += "\\{";
            continue;
        case '}':
            out += "\\}";
            continue;
        case '\t':
            out += "\\tab ";
            continue;
        case 0x2028:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        case 0xFFFC:
        case 0xFDD0:
        case 0xFDD1:
        case 0x2029:
            continue;
        default:
            break;
        }
        if (c < 0x20)
            continue;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const int b = CodePage::toCp1251(c);
        if (b >= 0) {
            out += "\\'";
            out += digits[b >> 4];
            out += digits[b & 15];
            continue;
        }
        out += "\\u" + QByteArray::number(int(static_cast<qint16>(c))) + '?';
    }
}

} // namespace qw
