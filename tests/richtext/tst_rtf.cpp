/*
 * Qt Test suite for the qw RTF reader and writer. Each table-driven slot has a `_data` function
 * that adds named rows, and its slot fetches them. The slots feed RTF bytes, or documents built in
 * code, to qw::readRtf, qw::insertRtf or qw::writeRtf. They then compare block texts, document
 * dumps, list styles, heading levels, table grids, omission counts and error messages. Round trips
 * write a built document, read it into a second document and require both an equal dump and
 * byte-identical output on a second write. Later slots bound the time and memory spent on
 * malformed, random or very large input through the timing helpers in the anonymous namespaces and
 * qw::test::peakGrowth.
 */
#include "DocDump.h"

#include "platform/richtext/CodePage.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfReader.h"
#include "tests/support/OfficeRtf.h"
#include "tests/support/ResidentMemory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <functional>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <functional>

using Builder = std::function<void(QTextDocument*)>;
// Registering Builder as a metatype lets QTest keep std::function values in data rows and hand
// them back through QFETCH; addColumn<Builder> needs this declaration.
Q_DECLARE_METATYPE(Builder)

namespace {

// Builds a QByteArray from a literal up to its first NUL byte, so it cannot carry embedded NULs;
// rows with binary payloads build their QByteArray by concatenation instead.
QByteArray rtf(const char* body)
{
    return QByteArray(body);
}

// Starts from an empty QTextCharFormat and lets the setter fill it, so each named entry in
// roundTrip_data becomes a plain format value that a row's lambda can capture by copy.
QTextCharFormat charFormat(const std::function<void(QTextCharFormat&)>& set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// Draws a white ARGB32 image with a red top-left quarter and a blue bottom-right one. Using w - w
// / 2 keeps odd sizes covered: for w = 5 the blue part starts at 2 and is 3 wide. readPictures
// relies on pixel (1, 1) lying in the red quarter.
QImage testImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(0, 128, 255));
    return img;
}

// Encodes the image into an in-memory buffer in the named format; callers hex-encode the bytes for
// \pict data or pass them raw after \bin.
QByteArray encodeImage(const QImage& img, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return data;
}

// A document as the programs' texts look: paragraphs of Cyrillic with some
// formatting, about `bytes` long.
QByteArray largeRtf(qsizetype bytes)
{
    // The header declares code page 1251, a default font f0 with charset 204, a second font and a
    // one-entry colour table, so the reader must apply font charsets and colours on every
    // paragraph.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Times New Roman;}"
                     "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\r\n";
    // Numbers the paragraphs so each bold run differs; largeDocumentReadsFast checks that the
    // first block's text includes the number 1.
    int n = 0;
    // Whole paragraphs are appended until the size is reached, so the result can overrun `bytes`
    // by up to one paragraph plus the closing brace.
    while (out.size() < bytes) {
        out += "\\pard\\qj\\fi360 \\f0\\fs24 ";
        out += "\\'cf\\'f0\\'ee\\'e3\\'f0\\'e0\\'ec\\'ec\\'e0 \\'ee\\'e1\\'f3\\'f7\\'e5\\'ed\\'e8\\'ff ";
        out += "{\\b \\'f0\\'e0\\'e7\\'e4\\'e5\\'eb " + QByteArray::number(++n) + "} ";
        out += "{\\i\\cf1 plain latin text} and more words in the paragraph \\u1046?\\u1046? ";
        out += "{\\f1\\fs20 \\'f1\\'ee\\'e4\\'e5\\'f0\\'e6\\'e0\\'ed\\'e8\\'e5}\\par\r\n";
    }
    out += "}";
    return out;
}

} // namespace

// Test class run by QTest: each private slot is a test, run in declaration order, and a slot named
// X_data supplies the rows for slot X. Q_OBJECT needs the moc file included at the end.
class TestRtf : public QObject {
    Q_OBJECT

private slots:
    void readText_data();
    void readText();
    void roundTrip_data();
    void roundTrip();
    void writerEncoding_data();
    void writerEncoding();
    void readLists_data();
    void readLists();
    void readTableFromWordProcessor();
    void readLeftOut_data();
    void readLeftOut();
    void officeText_data();
    void officeText();
    void officeWrittenBack_data();
    void officeWrittenBack();
    void officeTables_data();
    void officeTables();
    void readHeadings_data();
    void readHeadings();
    void readPictures_data();
    void readPictures();
    void malformed_data();
    void malformed();
    void randomJunk();
    void insertKeepsSurroundings();
    void largeDocumentReadsFast();
    void largeTableReadsFast();
    void tableCellsBounded_data();
    void tableCellsBounded();
    void paragraphsBounded_data();
    void paragraphsBounded();
    void paragraphMarksAtTheCap_data();
    void paragraphMarksAtTheCap();
};

void TestRtf::readText_data()
{
    // Each row pairs raw RTF bytes with the text blockTexts must produce from the document read
    // from them.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    const QString privet = QStringLiteral("Привет");
    QTest::newRow("cp1251 hex") << rtf("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << privet;
    // Without \ansicpg the reader still decodes hex escapes as code page 1251.
    QTest::newRow("1251 is the default page")
        << rtf("{\\rtf1\\ansi \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << privet;
    QTest::newRow("raw 1251 bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8\xe2\xe5\xf2}") << privet;
    QTest::newRow("unicode uc1")
        << rtf("{\\rtf1\\ansi\\uc1 \\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090?}") << privet;
    QTest::newRow("unicode uc0") << rtf("{\\rtf1\\ansi\\uc0 \\u1055 \\u1088 \\u1080 \\u1074 \\u1077 \\u1090 }")
                                 << privet;
    QTest::newRow("unicode uc2 with hex fallback")
        << rtf("{\\rtf1\\ansi\\uc2\\u1055\\'3f\\'3f\\u1088\\'3f\\'3f\\u1080 ab\\u1074\\'3f\\'3f\\u1077\\'3f\\'3f\\u1090\\'3f\\'3f}")
        << privet;
    QTest::newRow("uc is scoped to its group")
        << rtf("{\\rtf1\\ansi{\\uc2\\u1055\\'3f\\'3f}\\u1088?}") << QStringLiteral("Пр");
    // The font's charset 204 wins over the 1252 code page for text set in that font.
    QTest::newRow("fcharset 204 under a western page")
        << rtf("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << privet;
    // In the other direction, charset 0 decodes \'e9 as a western é even though the page is 1251,
    // while f1 with charset 204 gives Cyrillic.
    QTest::newRow("fcharset 0 is western under 1251")
        << rtf("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}}\\f0 caf\\'e9 \\f1 \\'e0}")
        << QStringLiteral("café а");
    // \deff1 makes f1 the font of text that appears before any \f, so f1's charset decodes \'e0.
    QTest::newRow("deff font gives the charset")
        << rtf("{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\'e0}")
        << QStringLiteral("а");
    QTest::newRow("cp866") << rtf("{\\rtf1\\ansi\\ansicpg866 \\'8f\\'e0\\'a8\\'a2\\'a5\\'e2}") << privet;
    QTest::newRow("cp1250") << rtf("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}") << QStringLiteral("šč");
    QTest::newRow("cp1252 table") << rtf("{\\rtf1\\ansi\\ansicpg1252 \\'80\\'93x\\'94}") << QStringLiteral("€“x”");
    // An unsupported code page number falls back to 1251 instead of failing the read.
    QTest::newRow("unknown page falls back to 1251") << rtf("{\\rtf1\\ansi\\ansicpg4242 \\'e0}") << QStringLiteral("а");
    QTest::newRow("surrogate pair") << rtf("{\\rtf1\\ansi\\u-10179?\\u-8704?!}") << QStringLiteral("😀!");
    // A high surrogate with no low one after it becomes U+FFFD, and the next character is read
    // normally.
    QTest::newRow("lone surrogate") << rtf("{\\rtf1\\ansi\\u-10179?x}") << QStringLiteral("\uFFFDx");
    QTest::newRow("escapes") << rtf("{\\rtf1 a\\{b\\}c\\\\d}") << QStringLiteral("a{b}c\\d");
    QTest::newRow("special characters")
        << rtf("{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~x}")
        << QStringLiteral("—–‘’“”•\u00A0x");
    // \line stays inside the paragraph as U+2028, and \tab becomes a tab character.
    QTest::newRow("tab and line") << rtf("{\\rtf1 a\\tab b\\line c}") << QStringLiteral("a\tb\u2028c");
    // \par splits blocks, which the expected strings separate with \n; the CR LF after the second
    // \par is not text.
    QTest::newRow("paragraphs") << rtf("{\\rtf1 a\\par b\\par\r\nc}") << QStringLiteral("a\nb\nc");
    // Raw CR and LF bytes in the source are formatting of the file, not characters of the
    // document.
    QTest::newRow("newlines in source are not text") << rtf("{\\rtf1 a\r\nb\nc}") << QStringLiteral("abc");
    // Only the field's \fldrslt text is read; the \fldinst instruction is dropped.
    QTest::newRow("field result, not instruction")
        << rtf("{\\rtf1 see {\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 3}} end}")
        << QStringLiteral("see 3 end");
    // \* marks an unknown destination. Its whole group, nested groups included, is skipped.
    QTest::newRow("unknown ignorable destination")
        << rtf("{\\rtf1 a{\\*\\somethingnew {nested} text}b}") << QStringLiteral("ab");
    QTest::newRow("info and note separators skipped")
        << rtf("{\\rtf1{\\info{\\title T}{\\author A}}a{\\*\\ftnsep\\chftnsep}b}") << QStringLiteral("ab");
    // \pntext and \listtext hold the bullet or number as the writing program drew it; they are
    // dropped, leaving only the paragraph texts.
    QTest::newRow("list texts skipped")
        << rtf("{\\rtf1{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}a\\par{\\listtext 1.\\tab}b}")
        << QStringLiteral("a\nb");
    // \bin4 takes the next four bytes, "}}{x", as data. So the braces in it do not close groups:
    // the following } ends the skipped group and 'b' is text.
    QTest::newRow("bin in a skipped group")
        << rtf("{\\rtf1 a{\\*\\blob\\bin4 }}{x}b}") << QStringLiteral("ab");
    // From an embedded object only the \result group's text is read; its class and data
    // destinations are skipped.
    QTest::newRow("object result")
        << rtf("{\\rtf1 a{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result shown}}b}")
        << QStringLiteral("ashownb");
    // A font name in the font table, even one written with hex escapes, never becomes document
    // text.
    QTest::newRow("font name in 1251")
        << rtf("{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'d8\\'f0\\'e8\\'f4\\'f2;}}\\f0 x}") << QStringLiteral("x");
    // \page starts a new block, like \par.
    QTest::newRow("page break") << rtf("{\\rtf1 a\\page b}") << QStringLiteral("a\nb");
    // An empty but well-formed document reads successfully and yields no text.
    QTest::newRow("empty document") << rtf("{\\rtf1}") << QString();
}

void TestRtf::readText()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QTextDocument doc;
    QString error;
    // readRtf returns false and fills `error` when the read is not whole; the message is shown on
    // failure.
    QVERIFY2(qw::readRtf(input, &doc, &error), qPrintable(error));
    QCOMPARE(blockTexts(doc), expected);
}

void TestRtf::roundTrip_data()
{
    // Each row is a function that fills a document and a flag passed to the writer as
    // RtfWriteOptions::headingStyles.
    QTest::addColumn<Builder>("build");
    QTest::addColumn<bool>("headingStyles");

    // Row builder that inserts one string, with an optional character format, at the start of the
    // document.
    auto text = [](const QString& s, const QTextCharFormat& f = {}) {
        return Builder([s, f](QTextDocument* d) { QTextCursor(d).insertText(s, f); });
    };
    QTest::newRow("cyrillic") << text(QStringLiteral("Съешь же ещё этих мягких французских булок, ёЁ №5 «—» …"))
                              << false;
    QTest::newRow("outside 1251") << text(QStringLiteral("café ñ Ω ₴ 中文 😀 ґ")) << false;
    // Characters that RTF escapes or writes as control words: tab, line separator, braces,
    // backslash, no-break space, soft hyphen and non-breaking hyphen.
    QTest::newRow("special characters")
        << text(QStringLiteral("a\tb\u2028c {x} \\y\u00A0z soft\u00ADhyphen non\u2011break")) << false;

    const QList<std::pair<const char*, std::function<void(QTextCharFormat&)>>> formats = {
        {"bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }},
        {"italic", [](QTextCharFormat& f) { f.setFontItalic(true); }},
        {"underline", [](QTextCharFormat& f) { f.setFontUnderline(true); }},
        {"strike", [](QTextCharFormat& f) { f.setFontStrikeOut(true); }},
        {"size", [](QTextCharFormat& f) { f.setFontPointSize(17.5); }},
        {"font", [](QTextCharFormat& f) { f.setFontFamilies({QStringLiteral("Arial")}); }},
        {"colour", [](QTextCharFormat& f) { f.setForeground(QColor(0, 0, 255)); }},
        {"highlight", [](QTextCharFormat& f) { f.setBackground(QColor(255, 255, 0)); }},
        {"superscript", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }},
        {"subscript", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }},
        {"all at once", [](QTextCharFormat& f) {
             f.setFontWeight(QFont::Bold);
             f.setFontItalic(true);
             f.setFontUnderline(true);
             f.setFontStrikeOut(true);
             f.setFontPointSize(9);
             f.setForeground(QColor(200, 10, 10));
         }},
    };
    // Each format wraps one word between plain text, so a round trip checks both where the format
    // starts and where it ends.
    for (const auto& [name, set] : formats) {
        const QTextCharFormat f = charFormat(set);
        QTest::newRow(name) << Builder([f](QTextDocument* d) {
            QTextCursor c(d);
            c.insertText(QStringLiteral("до "));
            c.insertText(QStringLiteral("формат"), f);
            // Passing an empty format makes the last run plain explicitly.
            c.insertText(QStringLiteral(" после"), QTextCharFormat());
        }) << false;
    }

    const QList<std::pair<const char*, Qt::Alignment>> aligns = {
        {"align left", Qt::AlignLeft},
        {"align center", Qt::AlignHCenter},
        {"align right", Qt::AlignRight},
        {"align justify", Qt::AlignJustify},
    };
    for (const auto& [name, align] : aligns) {
        QTest::newRow(name) << Builder([align](QTextDocument* d) {
            QTextCursor c(d);
            c.insertText(QStringLiteral("первый"));
            QTextBlockFormat bf;
            bf.setAlignment(align);
            // Only the second block gets the alignment, so a format that leaked from one paragraph
            // into the other would show up in the dump.
            c.insertBlock(bf);
            c.insertText(QStringLiteral("второй"));
        }) << false;
    }
    QTest::newRow("indents and spacing") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        QTextBlockFormat bf;
        // Margins, a negative first-line indent, spacing above and below, and a 150 percent
        // proportional line height. The next block uses a fixed 20-unit height, so both
        // line-height kinds are covered.
        bf.setLeftMargin(48);
        bf.setRightMargin(24);
        bf.setTextIndent(-12);
        bf.setTopMargin(8);
        bf.setBottomMargin(6);
        bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        c.setBlockFormat(bf);
        c.insertText(QStringLiteral("абзац с отступами"));
        QTextBlockFormat fixed;
        fixed.setLineHeight(20, QTextBlockFormat::FixedHeight);
        c.insertBlock(fixed);
        c.insertText(QStringLiteral("строка"));
    }) << false;
    QTest::newRow("page break") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        c.insertText(QStringLiteral("страница 1"));
        QTextBlockFormat bf;
        // The second block starts a new page, which must come back as a block format, not as text.
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.insertBlock(bf);
        c.insertText(QStringLiteral("страница 2"));
    }) << false;
    // Builds four blocks: an empty first block, "x", and two empty blocks at the end, so that
    // empty paragraphs in every position survive.
    QTest::newRow("empty paragraphs") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        c.insertBlock();
        c.insertText(QStringLiteral("x"));
        c.insertBlock();
        c.insertBlock();
    }) << false;
    // The same three-level heading document is written once with heading styles and once without,
    // and must read back identically either way.
    for (bool styles : {false, true}) {
        QTest::newRow(styles ? "headings with styles" : "headings without styles") << Builder([](QTextDocument* d) {
            QTextCursor c(d);
            for (int level = 1; level <= 3; ++level) {
                QTextBlockFormat bf;
                bf.setHeadingLevel(level);
                // Level 1 reuses the document's existing first block; levels 2 and 3 each start a
                // new block.
                if (level > 1)
                    c.insertBlock(bf);
                else
                    c.setBlockFormat(bf);
                c.insertText(QStringLiteral("Глава %1").arg(level));
            }
            // A default block format ends the headings, so the trailing paragraph must come back
            // with level 0.
            c.insertBlock(QTextBlockFormat());
            c.insertText(QStringLiteral("текст"));
        }) << styles;
    }

    const QList<std::pair<const char*, QTextListFormat::Style>> listStyles = {
        {"bullets", QTextListFormat::ListDisc},
        {"decimal", QTextListFormat::ListDecimal},
        {"lower alpha", QTextListFormat::ListLowerAlpha},
        {"upper alpha", QTextListFormat::ListUpperAlpha},
        {"lower roman", QTextListFormat::ListLowerRoman},
        {"upper roman", QTextListFormat::ListUpperRoman},
    };
    // One two-item list sits between plain paragraphs, so the reader must both start the list and
    // leave it.
    for (const auto& [name, style] : listStyles) {
        QTest::newRow(name) << Builder([style](QTextDocument* d) {
            QTextCursor c(d);
            c.insertText(QStringLiteral("перед"));
            c.insertBlock();
            QTextListFormat lf;
            lf.setStyle(style);
            c.createList(lf);
            c.insertText(QStringLiteral("один"));
            c.insertBlock();
            c.insertText(QStringLiteral("два"));
            // Inserting a block with an empty format takes the new block out of the list.
            c.insertBlock(QTextBlockFormat());
            c.insertText(QStringLiteral("после"));
        }) << false;
    }
    // An outer decimal list contains a nested disc list at indent 2 and then resumes. After a
    // plain paragraph, a second list with the same format follows; it must stay a separate
    // QTextList.
    QTest::newRow("nested and separate lists") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        QTextListFormat outer;
        outer.setStyle(QTextListFormat::ListDecimal);
        QTextList* first = c.createList(outer);
        c.insertText(QStringLiteral("1"));
        c.insertBlock();
        QTextListFormat inner;
        inner.setStyle(QTextListFormat::ListDisc);
        inner.setIndent(2);
        c.createList(inner);
        c.insertText(QStringLiteral("1.a"));
        c.insertBlock();
        // The block after "1.a" would belong to the inner list; add() moves it back into the outer
        // list, so "2" continues that list.
        first->add(c.block());
        c.insertText(QStringLiteral("2"));
        c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("между"));
        c.insertBlock();
        c.createList(outer);
        c.insertText(QStringLiteral("новый 1"));
    }) << false;
    QTest::newRow("table") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        c.insertText(QStringLiteral("до таблицы"));
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // A 2 x 3 table with a solid border: the header row has a bold cell and an empty cell, and
        // cell (1, 1) holds two paragraphs.
        QTextTable* t = c.insertTable(2, 3, tf);
        const QStringList cells = {QStringLiteral("А"), QStringLiteral("Б"), QString(),
                                   QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        for (int i = 0; i < 6; ++i) {
            // Cells are filled in row order: i / 3 is the row and i % 3 the column, so i = 4 is
            // cell (1, 1), the one that gets a second paragraph.
            QTextCursor cc = t->cellAt(i / 3, i % 3).firstCursorPosition();
            QTextCharFormat f;
            if (i == 1)
                f.setFontWeight(QFont::Bold);
            cc.insertText(cells[i], f);
            if (i == 4) {
                cc.insertBlock();
                cc.insertText(QStringLiteral("второй абзац"));
            }
        }
        // A fresh cursor moved to End places the closing text after the table frame, in the root
        // frame.
        c = QTextCursor(d);
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("после таблицы"));
    }) << false;
    QTest::newRow("merged cells with their own padding") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        QTextTableFormat tf;
        // Fixed column widths of 20, 180 and 100 units with cell padding 2; the reader turns these
        // into twips and back.
        tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 20), QTextLength(QTextLength::FixedLength, 180),
                                      QTextLength(QTextLength::FixedLength, 100)});
        tf.setCellPadding(2);
        QTextTable* t = c.insertTable(3, 3, tf);
        // mergeCells takes row, column, rows and columns. Three merges leave six cells out of
        // nine: (0,0) spans two columns, (0,2) spans two rows and (2,1) spans two columns.
        t->mergeCells(0, 0, 1, 2);
        t->mergeCells(0, 2, 2, 1);
        t->mergeCells(2, 1, 1, 2);
        QTextTableCellFormat padded;
        // The cell's own left padding is 28 / 15 units, exactly 28 twips on the 15-per-unit scale
        // used here, and is not a whole number of units.
        padded.setLeftPadding(28 / 15.0);
        padded.setRightPadding(4);
        t->cellAt(0, 0).setFormat(padded);
        // The starting cell of each of the six cells that remain after the merges.
        const QList<QPair<int, int>> at = {{0, 0}, {0, 2}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
        const QStringList texts = {QStringLiteral("Верх12"), QStringLiteral("Бок"), QStringLiteral("Низ1"),
                                   QStringLiteral("Низ2"), QStringLiteral("А"), QStringLiteral("Низ3")};
        for (int i = 0; i < at.size(); ++i)
            t->cellAt(at[i].first, at[i].second).firstCursorPosition().insertText(texts[i]);
    }) << false;
    QTest::newRow("right to left") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        c.insertText(QStringLiteral("слева"));
        QTextBlockFormat rtl;
        rtl.setLayoutDirection(Qt::RightToLeft);
        c.insertBlock(rtl);
        // A right-to-left paragraph after a left-to-right one; the direction must be kept per
        // block.
        c.insertText(QStringLiteral("שלום עולם"));
    }) << false;
    QTest::newRow("notes") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        // Marks a run as a note mark or as note text of the given kind through the qw note
        // properties. Marks are also superscript.
        const auto note = [](int property, int kind, bool super) {
            QTextCharFormat f;
            f.setProperty(property, kind);
            if (super)
                f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            return f;
        };
        c.insertText(QStringLiteral("Текст"));
        // Footnote mark "1", then its text inline right after it: a tab, braces that must be
        // escaped, and a line separator.
        c.insertText(QStringLiteral("1"), note(qw::RtfNoteMarkProperty, qw::RtfFootnote, true));
        c.insertText(QStringLiteral("\tСноска {первая}\u2028вторая строка"),
                     note(qw::RtfNoteTextProperty, qw::RtfFootnote, false));
        c.insertText(QStringLiteral(" и далее"), QTextCharFormat());
        // An endnote after the footnote, so both note kinds appear in one paragraph.
        c.insertText(QStringLiteral("i"), note(qw::RtfNoteMarkProperty, qw::RtfEndnote, true));
        c.insertText(QStringLiteral("Концевая"), note(qw::RtfNoteTextProperty, qw::RtfEndnote, false));
        c.insertText(QStringLiteral("."), QTextCharFormat());
    }) << false;
    // The document starts with a table and a second table follows at once. The first table has
    // text only in (0,0), the second only in (1,0).
    QTest::newRow("table first, two tables") << Builder([](QTextDocument* d) {
        QTextCursor c(d);
        QTextTableFormat tf;
        tf.setBorder(0);
        QTextTable* t = c.insertTable(1, 2, tf);
        t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("x"));
        c.movePosition(QTextCursor::End);
        QTextTable* t2 = c.insertTable(2, 1, tf);
        t2->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("y"));
    }) << false;
    QTest::newRow("picture") << Builder([](QTextDocument* d) {
        // The image is stored as a document resource named "pic". The first insert shows it at its
        // natural 20 x 12 size, the second at an explicit 40 x 24.
        d->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), testImage(20, 12));
        QTextCursor c(d);
        c.insertText(QStringLiteral("рисунок: "));
        QTextImageFormat f;
        f.setName(QStringLiteral("pic"));
        c.insertImage(f);
        c.insertBlock();
        f.setWidth(40);
        f.setHeight(24);
        c.insertImage(f);
    }) << false;
}

void TestRtf::roundTrip()
{
    QFETCH(Builder, build);
    QFETCH(bool, headingStyles);
    QTextDocument original;
    // The original and the read-back document get different default fonts. Equal dumps therefore
    // cannot come from two documents merely sharing a default.
    original.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    build(&original);

    qw::RtfWriteOptions options;
    options.headingStyles = headingStyles;
    // The written bytes are kept to compare with a second write of the document read from them.
    const QByteArray data = qw::writeRtf(original, options);

    QTextDocument back;
    back.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QString error;
    QVERIFY2(qw::readRtf(data, &back, &error), qPrintable(error));
    QCOMPARE(dumpDocument(back), dumpDocument(original));

    // Writing what was read gives the same file again.
    back.setDefaultFont(original.defaultFont());
    QCOMPARE(qw::writeRtf(back, options), data);
}

void TestRtf::writerEncoding_data()
{
    // Each row inserts a plain string and names a byte sequence that must appear in the writer's
    // output.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Text that code page 1251 holds is written as 1251 hex escapes.
    QTest::newRow("cyrillic as 1251 bytes") << QStringLiteral("Привет") << QByteArray("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2");
    QTest::newRow("yo and number sign") << QStringLiteral("Ёё№") << QByteArray("\\'a8\\'b8\\'b9");
    // A character outside 1251 is written as its decimal code unit with a '?' fallback.
    QTest::newRow("latin outside 1251") << QStringLiteral("é") << QByteArray("\\u233?");
    QTest::newRow("negative unicode above 32767") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
    QTest::newRow("surrogates") << QStringLiteral("😀") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("braces and backslash") << QStringLiteral("{\\}") << QByteArray("\\{\\\\\\}");
    // \tab is followed by a space that ends the control word before the next text.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
}

void TestRtf::writerEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    const QByteArray data = qw::writeRtf(doc);
    // The writer always declares code page 1251 in its header.
    QVERIFY(data.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    QVERIFY2(data.contains(expected), data.constData());
    // Every output byte must be ASCII, since anything else is escaped.
    for (char c : data)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "RTF output must be 7-bit");
}

void TestRtf::readLists_data()
{
    QTest::addColumn<QByteArray>("input");
    // Expected QTextListFormat style for each block in order, then an id per block numbered by
    // first appearance; equal ids mean the same QTextList.
    QTest::addColumn<QList<int>>("styles"); // per block, 0 when not in a list
    QTest::addColumn<QList<int>>("listIds"); // per block, which list (0 none)

    const int disc = QTextListFormat::ListDisc;
    const int dec = QTextListFormat::ListDecimal;
    const int lalpha = QTextListFormat::ListLowerAlpha;
    // Old-style \pn paragraph numbering: \pnlvlblt makes a bullet list that the second paragraph
    // continues, and \pard ends it.
    QTest::newRow("rich-edit bullets")
        << rtf("{\\rtf1{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 one\\par"
               "{\\pntext\\f1\\'B7\\tab}two\\par\\pard plain}")
        << QList<int>{disc, disc, 0} << QList<int>{1, 1, 0};
    // \pnlvlbody with \pndec gives a decimal list. After a plain paragraph, a new \pn with
    // \pnlcltr starts a second list in lower-case letters, id 2.
    QTest::newRow("rich-edit numbering")
        << rtf("{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}} a\\par b\\par\\pard c\\par"
               "{\\*\\pn\\pnlvlbody\\pnlcltr{\\pntxta)}} d}")
        << QList<int>{dec, dec, 0, lalpha} << QList<int>{1, 1, 0, 2};
    // The list table defines list 77, with a decimal level and a lower-alpha level, and list 78
    // with a bullet level. Overrides map \ls1 to 77 and \ls2 to 78. Level 1 of \ls1 becomes its
    // own list (id 2), and later \ls1 paragraphs rejoin list 1 even after a plain paragraph and a
    // \ls2 one.
    QTest::newRow("word processor list table")
        << rtf("{\\rtf1{\\*\\listtable{\\list\\listtemplateid5{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
               "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}"
               "{\\listname ;}\\listid77}{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid78}}"
               "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount0\\ls1}"
               "{\\listoverride\\listid78\\listoverridecount0\\ls2}}"
               "\\pard\\ls1{\\listtext 1.\\tab}first\\par\\pard\\ls1\\ilvl1{\\listtext a.\\tab}sub\\par"
               "\\pard\\ls1 second\\par\\pard text\\par\\pard\\ls2 dot\\par\\pard\\ls1 third}")
        << QList<int>{dec, lalpha, dec, 0, disc, dec} << QList<int>{1, 2, 1, 0, 3, 1};
    // A \ls number that no override defines still makes a list, shown as bullets.
    QTest::newRow("unknown list number is a bullet")
        << rtf("{\\rtf1\\pard\\ls9 x}") << QList<int>{disc} << QList<int>{1};
}

void TestRtf::readLists()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, styles);
    QFETCH(QList<int>, listIds);
    QTextDocument doc;
    QString error;
    QVERIFY2(qw::readRtf(input, &doc, &error), qPrintable(error));
    // Block counts must match before the per-block checks index into the expected lists.
    QCOMPARE(doc.blockCount(), styles.size());
    // List pointers in order of first appearance; a block's id is its list's index plus one, so
    // the expected ids must follow the order in which lists first occur.
    QList<QTextList*> seen;
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
        QTextList* list = b.textList();
        QCOMPARE(list ? int(list->format().style()) : 0, styles[i]);
        int id = 0;
        if (list) {
            if (!seen.contains(list))
                seen << list;
            id = int(seen.indexOf(list)) + 1;
        }
        QCOMPARE(id, listIds[i]);
    }
}

void TestRtf::readTableFromWordProcessor()
{
    // Row definitions before the cells, \pard\intbl per paragraph, a second
    // row with one more cell, and text right after the table.
    const QByteArray input = rtf(
        "{\\rtf1\\ansi\\ansicpg1251 before\\par"
        "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx2000\\cellx4000\r\n"
        "\\pard\\plain\\intbl \\'e0\\cell\\pard\\plain\\intbl {\\b b}\\par second\\cell\\pard\\plain\\intbl\\row\r\n"
        "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl 1\\cell 2\\cell 3\\cell\\row\r\n"
        "\\pard after}");
    QTextDocument doc;
    QString error;
    QVERIFY2(qw::readRtf(input, &doc, &error), qPrintable(error));
    // Scans the root frame's direct children and keeps the last table found.
    QTextTable* table = nullptr;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            table = t;
    }
    QVERIFY(table);
    // Each row keeps its own cell edges: 2000 and 4000 above, 1000, 2000 and 3000 below.
    QCOMPARE(table->rows(), 2);
    // The columns come from the union of both rows' edges: 1000, 2000, 3000 and 4000. The first
    // row's cells (0 to 2000, 2000 to 4000) therefore span two columns each, and the second row's
    // three cells leave column 3 empty.
    QCOMPARE(table->columns(), 4);
    // Selects a cell from its first to its last position and shows paragraph breaks as '|'.
    auto cellText = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cur.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('|'));
    };
    QCOMPARE(cellText(0, 0), QStringLiteral("а"));
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    // "{\b b}\par second" in one cell gives two paragraphs inside that cell.
    QCOMPARE(cellText(0, 2), QStringLiteral("b|second"));
    QCOMPARE(table->cellAt(0, 2).columnSpan(), 2);
    QCOMPARE(cellText(1, 1), QStringLiteral("2"));
    QCOMPARE(cellText(1, 2), QStringLiteral("3"));
    QCOMPARE(cellText(1, 3), QString());
    // \clbrdrt with \brdrs and \brdrw10 on a cell must give the table a visible border.
    QCOMPARE(table->format().border() > 0, true);
    // The narrowest first edge, \cellx1000, becomes a width of 1000 / 15 units for column 0.
    QCOMPARE(table->format().columnWidthConstraints().value(0).rawValue(), 1000 / 15.0);
    // Text before and after the table stays outside it, in the first and the last block.
    QCOMPARE(doc.begin().text(), QStringLiteral("before"));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("after"));
}

// Content a text holds that the editor does not keep is never dropped without a word: it is
// counted as left out, so that a paste asks and a stored text opens read-only. What it can
// keep it keeps: a picture in a shape stands where the shape is anchored, capitals typed
// as small letters are capitals, a symbol font's characters are the characters they show.
void TestRtf::readLeftOut_data()
{
    // Each row holds the input, the text read, and the omission summary expected from
    // RtfOmissions::text(); it is empty when nothing is left out.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leftOut");

    // Three hidden runs: a group, a \v … \v0 span and a second group. The count is 3 and only
    // "abd" remains.
    QTest::newRow("hidden text") << rtf("{\\rtf1 a{\\v hidden}b\\v c\\v0 d{\\v e}}") << QStringLiteral("abd")
                                 << QStringLiteral("скрытый текст (3)");
    // A picture inside hidden text counts as hidden text, not as a left-out picture.
    QTest::newRow("hidden picture")
        << rtf("{\\rtf1 a{\\v{\\pict\\wmetafile8 0100}}b}") << QStringLiteral("ab") << QStringLiteral("скрытый текст (1)");
    // Text marked deleted is counted and dropped, while text marked as a revision insert is kept.
    QTest::newRow("tracked deletion")
        << rtf("{\\rtf1 a{\\deleted\\revauthdel1 gone}b{\\revised\\revauth1 new}c}") << QStringLiteral("abnewc")
        << QStringLiteral("текст, удалённый при рецензировании (1)");
    // The link's visible text stays; its address cannot be kept and is counted.
    QTest::newRow("link address")
        << rtf("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} end}")
        << QStringLiteral("see link end") << QStringLiteral("адреса ссылок (1)");
    // A \l link to a place inside the text is not counted as a lost address.
    QTest::newRow("link to a place in the text")
        << rtf("{\\rtf1 {\\field{\\*\\fldinst { HYPERLINK \\\\l \"part2\" }}{\\fldrslt part}}}")
        << QStringLiteral("part") << QString();
    // Of a shape's properties, the picture under pib is shown, as U+FFFC where the shape is
    // anchored. The fill picture and the drawn fallback in \shprslt are both dropped without being
    // counted.
    QTest::newRow("picture of a shape, not its fill")
        << rtf("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn fillBlip}{\\sv {\\pict\\wmetafile8 0100}}}"
               "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip 89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
               "53de0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082}}}}"
               "{\\shprslt{\\*\\do\\dobxcolumn}{\\pict\\wmetafile8 0100}}}b}")
        << QStringLiteral("a\uFFFCb") << QString();
    // A text box's own text is read in place, and its drawn result is not read as well.
    QTest::newRow("text box with its drawn result")
        << rtf("{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt box}}{\\shprslt{\\pict\\wmetafile8 0100}}}b}")
        << QStringLiteral("aboxb") << QString();
    // A shape with neither text nor a picture is read from its \shprslt result.
    QTest::newRow("shape read only from its result")
        << rtf("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 136}}}{\\shprslt drawn}}b}")
        << QStringLiteral("adrawnb") << QString();
    // Level 0 of list 7 is a plain decimal list and becomes a real list, so "one" has no number
    // text. The two-level "1.1." and the "a)" numbering cannot be shown by a list, so the
    // \listtext text stays in the paragraph, tab included.
    QTest::newRow("list numbers a list cannot show")
        << rtf("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
               "{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}}\\listid7}"
               "{\\list{\\listlevel\\levelnfc4{\\leveltext\\'02\\'00);}}\\listid8}}"
               "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
               "{\\listtext 1.\\tab}\\ls1 one\\par{\\listtext 1.1.\\tab}\\ls1\\ilvl1 two\\par"
               "\\pard{\\listtext\\pard\\plain  a)\\tab}\\ls2 three}")
        << QStringLiteral("one\n1.1.\ttwo\na)\tthree") << QString();
    // \caps shows lower-case input as capitals, in a group and in a \caps … \caps0 span.
    QTest::newRow("capitals") << rtf("{\\rtf1 a{\\caps bc}\\caps d\\caps0 e}") << QStringLiteral("aBCDe") << QString();
    QTest::newRow("symbol font")
        << rtf("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Times;}{\\f1\\fcharset2 Symbol;}}\\f0 x"
               "{\\f1 \\'b7 a\\'a3}{\\f1\\u-3913?}y}")
        << QStringLiteral("x\u2022 \u03B1\u2264\u2022y") << QString();
}

void TestRtf::readLeftOut()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QFETCH(QString, leftOut);
    QTextDocument doc;
    QString error;
    qw::RtfOmissions omitted;
    // readRtf returns true only when nothing was left out.
    QCOMPARE(qw::readRtf(input, &doc, &error, &omitted), leftOut.isEmpty());
    QCOMPARE(omitted.text(), leftOut);
    QCOMPARE(blockTexts(doc), text);
    // When something was left out, the error message carries the same summary.
    if (!leftOut.isEmpty())
        QVERIFY2(error.contains(leftOut), qPrintable(error));
}

// Office texts: what the text holds beside its paragraphs is kept in its place (notes after
// their marks, a text box's text where the box stands); what is left out is counted.
void TestRtf::officeText_data()
{
    // Fixture files are read through qw::test::officeRtf; each row gives the text expected and the
    // omission summary.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leftOut");

    // Footnote and endnote texts follow their marks inline, and a text box's text stands where the
    // box is anchored.
    QTest::newRow("footnote, endnote, text box, right to left")
        << QStringLiteral("notes.rtf")
        << QStringLiteral("Основной текст1\tСноскатекст первая и дальшеi\tКонцевая сноска.\n"
                          "Рамка: Текст в рамке после рамки.\nשלום עולם\n")
        << QString();
    QTest::newRow("headers, footers and a comment")
        << QStringLiteral("beside.rtf") << QStringLiteral("С примечанием конец.\n")
        << QStringLiteral("колонтитулы (2); примечания (1)");
    // Cells of a table nested in a cell are counted as left out, and their text is still read.
    QTest::newRow("a table in a cell") << QStringLiteral("nested.rtf")
                                       << QStringLiteral("\nВнешняя\nВнутр1\tВнутр2\t\nСправа\n\n")
                                       << QStringLiteral("ячейки вложенных таблиц (2)");
    // Made by an office suite and, in its shape, as a word processor writes them.
    // The office suite anchors a floating picture at its paragraph's start.
    const QString reviewed = QStringLiteral("Видимое конец.\nПравка: %1осталось.\nСсылка на план рядом.\n"
                                            "%2после рисунка.\nВстроенный: \uFFFC в строке.\n");
    // Both review fixtures leave out one hidden run, one deletion and one link address.
    const QString reviewLeftOut =
        QStringLiteral("скрытый текст (1); текст, удалённый при рецензировании (1); адреса ссылок (1)");
    // The office suite anchors the floating picture at the start of its paragraph and has no
    // inserted run. The word processor's file has the inserted text and the picture after the
    // label, plus a symbol-font bullet paragraph.
    QTest::newRow("office suite: hidden text, a deletion, a link, pictures")
        << QStringLiteral("review.rtf") << reviewed.arg(QString(), QStringLiteral("\uFFFCПлавающий: ")) << reviewLeftOut;
    QTest::newRow("word processor: hidden text, a deletion, a link, pictures, a symbol")
        << QStringLiteral("wp-review.rtf")
        << reviewed.arg(QStringLiteral("Вставка "), QStringLiteral("Плавающий: \uFFFC")) + QStringLiteral("Знак \u2022 из шрифта символов.\n")
        << reviewLeftOut;
    QTest::newRow("office suite: title page header and footer")
        << QStringLiteral("titlepage.rtf") << QStringLiteral("Титульная страница.\nВторая страница.\n")
        << QStringLiteral("колонтитулы (4)");
    QTest::newRow("word processor: title page, left and right headers")
        << QStringLiteral("wp-titlepage.rtf") << QStringLiteral("Основная образовательная программа\n")
        << QStringLiteral("колонтитулы (4)");
    // A number a list of the editor cannot show ("1.1.", "a)") stays in the text as it was shown.
    QTest::newRow("office suite: numbers of two levels, a) numbering, capitals") << QStringLiteral("numbers.rtf")
        << QStringLiteral("Цели\n1.1.\tПервая задача\n1.2.\tВторая задача\na)\tпункт один\nb)\tпункт два\n"
                          "Обычный ПРОПИСНЫМИ текст.\n")
        << QString();
    // A merged-cell table read as plain blocks; the leading empty string is the block before the
    // table.
    QTest::newRow("merged cells") << QStringLiteral("table.rtf")
                                  << QStringLiteral("\nВерх12\nБок\nНиз1\nНиз2\nА\nНиз3 длинный текст\nпосле\n")
                                  << QString();
}

void TestRtf::officeText()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, leftOut);
    QTextDocument doc;
    QString error;
    qw::RtfOmissions omitted;
    // The boolean result must agree with whether the summary is empty.
    QCOMPARE(qw::readRtf(qw::test::officeRtf(file), &doc, &error, &omitted), leftOut.isEmpty());
    QCOMPARE(omitted.text(), leftOut);
    QCOMPARE(blockTexts(doc), text);
}

// Written back and read again, an office text is what it was: notes stay notes, right-to-left
// paragraphs stay so, cells keep their merges, widths and padding; writing it again gives the
// same file.
void TestRtf::officeWrittenBack_data()
{
    // Each row names a fixture and byte sequences its re-written RTF must contain.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArrayList>("written");

    // A footnote is written as a superscript \chftn mark and a \footnote destination; an endnote
    // adds \ftnalt. Right-to-left paragraphs get \rtlpar.
    QTest::newRow("notes and right to left")
        << QStringLiteral("notes.rtf")
        << QByteArrayList{"{\\super\\chftn}", "{\\*\\footnote\\pard\\plain{\\super\\chftn}",
                          "{\\*\\footnote\\ftnalt\\pard\\plain{\\super\\chftn}", "\\rtlpar"};
    // Vertical merges come out as \clvmgf and \clvmrg, padding as 30 twips, and edges as running
    // sums of the column widths: 650 and then 650 + 1245 + 1039 = 2934.
    QTest::newRow("office table")
        << QStringLiteral("table.rtf")
        << QByteArrayList{"\\clvmgf", "\\clvmrg", "\\clpadfl3\\clpadl30", "\\cellx650", "\\cellx2934"};
    // Widths of 300 and 2700 give edges at 300 and 3000, and the cell's own padding is 28 twips.
    QTest::newRow("merge words and padding")
        << QStringLiteral("merged.rtf")
        << QByteArrayList{"\\clpadfl3\\clpadl28", "\\cellx300", "\\cellx3000", "\\clvmgf"};
}

void TestRtf::officeWrittenBack()
{
    QFETCH(QString, file);
    QFETCH(QByteArrayList, written);
    QTextDocument doc;
    // The result is not checked: the checks below compare only the written bytes and a second
    // read.
    qw::readRtf(qw::test::officeRtf(file), &doc);
    const QByteArray data = qw::writeRtf(doc);
    for (const QByteArray& part : written)
        QVERIFY2(data.contains(part), qPrintable(QString::fromLatin1(part + "\\n\\n" + data)));
    QTextDocument back;
    QString error;
    QVERIFY2(qw::readRtf(data, &back, &error), qPrintable(error));
    QCOMPARE(dumpDocument(back), dumpDocument(doc));
    // Writing the re-read document must give the same bytes again.
    QCOMPARE(qw::writeRtf(back), data);
}

namespace {

// A table's grid as the reader built it: the columns' widths in twips, then each cell where
// it starts, with its span, its left and right padding in twips and its text.
QStringList tableGrid(const QTextDocument& doc)
{
    // One string for each table in the root frame with its column widths, then one string for each
    // cell that starts at its own position.
    QStringList out;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        auto* t = qobject_cast<QTextTable*>(it.currentFrame());
        if (!t)
            continue;
        QStringList widths;
        for (const QTextLength& w : t->format().columnWidthConstraints())
            widths << QString::number(qRound(w.rawValue() * 15));
        out << widths.join(QLatin1Char(' '));
        for (int r = 0; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // cellAt returns the spanning cell for a covered position, and that cell reports
                // its origin; positions covered by a span are therefore skipped.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                QTextCursor cur = cell.firstCursorPosition();
                cur.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                // The line is "row,column rowsxcolumns left/right text". A padding the cell does
                // not set itself prints as -1, so inherited padding differs from padding of zero.
                out << QStringLiteral("%1,%2 %3x%4 %5/%6 %7")
                           .arg(r)
                           .arg(c)
                           .arg(cell.rowSpan())
                           .arg(cell.columnSpan())
                           .arg(cf.hasProperty(QTextFormat::TableCellLeftPadding) ? qRound(cf.leftPadding() * 15) : -1)
                           .arg(cf.hasProperty(QTextFormat::TableCellRightPadding) ? qRound(cf.rightPadding() * 15) : -1)
                           .arg(cur.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('|')));
            }
        }
    }
    return out;
}

} // namespace

void TestRtf::officeTables_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("grid");

    // Rows with their own edges, a cell over two rows, padding of 30 twips.
    QTest::newRow("office table") << QStringLiteral("table.rtf")
                                  << QStringList{QStringLiteral("650 1245 1039"),
                                                 QStringLiteral("0,0 1x2 30/30 Верх12"),
                                                 QStringLiteral("0,2 2x1 30/30 Бок"),
                                                 QStringLiteral("1,0 1x1 30/30 Низ1"),
                                                 QStringLiteral("1,1 1x1 30/30 Низ2"),
                                                 QStringLiteral("2,0 1x1 30/30 А"),
                                                 QStringLiteral("2,1 1x2 30/30 Низ3 длинный текст")};
    // Merges written with merge words, the row's padding where a cell has none of its own.
    QTest::newRow("merge words") << QStringLiteral("merged.rtf")
                                 << QStringList{QStringLiteral("300 2700 1500"),
                                                QStringLiteral("0,0 1x2 28/28 Верх"),
                                                QStringLiteral("0,2 2x1 28/28 Бок"),
                                                QStringLiteral("1,0 1x1 -1/-1 Низ1"),
                                                QStringLiteral("1,1 1x1 -1/-1 Низ2"),
                                                QStringLiteral("2,0 1x1 -1/-1 А"),
                                                QStringLiteral("2,1 1x2 -1/-1 Низ3 длинный текст")};
}

void TestRtf::officeTables()
{
    QFETCH(QString, file);
    QFETCH(QStringList, grid);
    QTextDocument doc;
    QString error;
    // The read must be whole, with nothing left out, before the grids are compared.
    QVERIFY2(qw::readRtf(qw::test::officeRtf(file), &doc, &error), qPrintable(error));
    QCOMPARE(tableGrid(doc), grid);
}

void TestRtf::readHeadings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("levels");

    // "heading 1" and "heading 2,H2" give levels 1 and 2, so an alias after a comma does not hide
    // the name. The "Body" style and a paragraph with no style stay at level 0.
    QTest::newRow("style names") << rtf("{\\rtf1{\\stylesheet{Normal;}{\\s1\\b heading 1;}{\\s2 heading 2,H2;}"
                                        "{\\s7 Body;}}\\pard\\s1 A\\par\\pard\\s2 B\\par\\pard\\s7 C\\par\\pard D}")
                                 << QList<int>{1, 2, 0, 0};
    // \outlinelevel counts from 0, so 0 is level 1. Style s5 has outline level 2, so its paragraph
    // gets level 3.
    QTest::newRow("outline levels") << rtf("{\\rtf1{\\stylesheet{\\s5\\outlinelevel2 Mine;}}\\pard\\outlinelevel0 A"
                                           "\\par\\pard\\s5 B\\par\\pard C}")
                                    << QList<int>{1, 3, 0};
    // A style name written as 1251 hex escapes is decoded before it is matched as a heading name.
    QTest::newRow("russian style names")
        << rtf("{\\rtf1{\\stylesheet{\\s2 \\'c7\\'e0\\'e3\\'ee\\'eb\\'ee\\'e2\\'ee\\'ea 2;}}\\pard\\s2 A}")
        << QList<int>{2};
}

void TestRtf::readHeadings()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, levels);
    QTextDocument doc;
    QString error;
    QVERIFY2(qw::readRtf(input, &doc, &error), qPrintable(error));
    QList<int> got;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        got << b.blockFormat().headingLevel();
    // Heading levels of all blocks in order, 0 for ordinary paragraphs.
    QCOMPARE(got, levels);
}

void TestRtf::readPictures_data()
{
    QTest::addColumn<QByteArray>("input");
    // The size the picture is shown at; an invalid size means the picture must be left out and
    // counted.
    QTest::addColumn<QSize>("shown"); // invalid: no picture expected

    const QImage img = testImage(16, 8);
    const QByteArray png = encodeImage(img, "PNG").toHex();
    const QByteArray jpeg = encodeImage(img, "JPEG").toHex();
    // \picw and \pich give the natural 16 x 8 size.
    QTest::newRow("png natural size") << QByteArray("{\\rtf1{\\pict\\pngblip\\picw16\\pich8 " + png + "}}")
                                      << QSize(16, 8);
    // Goal sizes are in twips: 480 / 15 = 32 and 240 / 15 = 16.
    QTest::newRow("png goal size") << QByteArray("{\\rtf1{\\pict\\pngblip\\picwgoal480\\pichgoal240 " + png + "}}")
                                   << QSize(32, 16);
    // Percent scaling of the natural size: 16 at 50 percent is 8 wide, and 8 at 200 percent is 16
    // high.
    QTest::newRow("png scaled") << QByteArray("{\\rtf1{\\pict\\pngblip\\picscalex50\\picscaley200 " + png + "}}")
                                << QSize(8, 16);
    // With no size words the image's own size is shown.
    QTest::newRow("jpeg") << QByteArray("{\\rtf1{\\pict\\jpegblip " + jpeg + "}}") << QSize(16, 8);
    // Of \shppict and \nonshppict, the PNG inside \shppict is read and the metafile fallback is
    // ignored; the \picprop group is skipped.
    QTest::newRow("word shape picture")
        << QByteArray("{\\rtf1{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv 1}}}\\pngblip " + png
                      + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}")
        << QSize(16, 8);
    const QByteArray raw = encodeImage(img, "PNG");
    // \bin followed by the byte count carries the raw PNG bytes, NULs included, instead of hex.
    QTest::newRow("binary data")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(raw.size()) + " " + raw + "}}") << QSize(16, 8);
    // Pictures left out make the read incomplete: saved back, the text would lose them.
    QTest::newRow("metafile is left out") << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0100090000}b}") << QSize();
    // A PNG cut off inside its header cannot be decoded and is counted as left out.
    QTest::newRow("broken png is left out") << QByteArray("{\\rtf1{\\pict\\pngblip 89504e470d0a1a0a0000}}") << QSize();

    // A PNG header that claims 40000 x 40000 pixels must not be decoded.
    QByteArray bomb = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    bomb += QByteArray::fromHex("00009c4000009c400802000000");
    bomb += QByteArray(4, '\0');
    QTest::newRow("huge picture is left out") << QByteArray("{\\rtf1{\\pict\\pngblip " + bomb.toHex() + "}}")
                                              << QSize();
}

void TestRtf::readPictures()
{
    QFETCH(QByteArray, input);
    QFETCH(QSize, shown);
    QTextDocument doc;
    QString error;
    qw::RtfOmissions omitted;
    // `whole` must be true exactly when a picture is expected, and then nothing may be counted.
    const bool whole = qw::readRtf(input, &doc, &error, &omitted);
    QCOMPARE(whole, shown.isValid());
    QCOMPARE(omitted.pictures, qint64(shown.isValid() ? 0 : 1));
    QCOMPARE(error.isEmpty(), whole);
    QTextImageFormat found;
    bool hasImage = false;
    // Walks every fragment of every block and keeps the last image format found.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                found = it.fragment().charFormat().toImageFormat();
                hasImage = true;
            }
        }
    }
    QCOMPARE(hasImage, shown.isValid());
    if (!shown.isValid())
        return;
    // The shown size comes from the image format's width and height.
    QCOMPARE(QSize(qRound(found.width()), qRound(found.height())), shown);
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(found.name())).value<QImage>();
    // The stored resource keeps the natural 16 x 8 pixels whatever size it is shown at, and its
    // top-left red quarter proves it was decoded.
    QCOMPARE(image.size(), QSize(16, 8));
    QCOMPARE(QColor(image.pixel(1, 1)).red() > 200, true);
}

void TestRtf::malformed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    // The text in each row must appear in the document after the read; an empty string is not
    // checked.
    QTest::addColumn<QString>("text"); // what must have been read

    // Input that is not RTF, or is empty, is refused with an error.
    QTest::newRow("not rtf") << QByteArray("hello world") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
    // A truncated document still keeps what was read before the end, but the read counts as
    // failed.
    QTest::newRow("truncated text") << rtf("{\\rtf1\\ansi {\\b Hello} wor") << false << QStringLiteral("Hello wor");
    QTest::newRow("truncated after backslash") << rtf("{\\rtf1 abc\\") << false << QStringLiteral("abc");
    QTest::newRow("truncated hex") << rtf("{\\rtf1 ab\\'c") << false << QStringLiteral("ab");
    QTest::newRow("unclosed groups") << rtf("{\\rtf1 {\\b bold {\\i it") << false << QStringLiteral("bold it");
    // Text after the document's closing brace is ignored and the read succeeds.
    QTest::newRow("extra closing braces") << rtf("{\\rtf1 a}}}b") << true << QStringLiteral("a");
    // A \bin count beyond the input, or a negative one, fails the read, and the text before it
    // stays.
    QTest::newRow("huge bin") << rtf("{\\rtf1 a\\bin999999999999 xyz}") << false << QStringLiteral("a");
    QTest::newRow("negative bin") << rtf("{\\rtf1 a\\bin-5 xyz}") << false << QStringLiteral("a");
    QTest::newRow("bin in picture past the end") << rtf("{\\rtf1 a{\\pict\\pngblip\\bin100 xx}}") << false
                                                 << QStringLiteral("a");
    // Oversized numeric parameters are limited instead of failing the read, and later text is
    // still read.
    QTest::newRow("huge parameters")
        << rtf("{\\rtf1\\fs99999999999999999999 {\\uc99999999\\u99999999999 a}\\f-2147483649 b\\cellx-99999 c}") << true
        << QStringLiteral("b");
    // Cell edges beyond the 32-bit range, or at its limits, still yield the cells' text.
    QTest::newRow("huge cell edges")
        << rtf("{\\rtf1\\trowd\\cellx2000\\cellx1077777777777777777700\\intbl a\\cell b\\cell\\row"
               "\\trowd\\cellx-2147483648\\cellx2147483647\\intbl c\\cell\\row}")
        << true << QStringLiteral("a\nb\nc");
    QTest::newRow("truncated picture") << rtf("{\\rtf1 a{\\pict\\pngblip 89504e47") << false << QStringLiteral("a");
    QTest::newRow("truncated table") << rtf("{\\rtf1 a\\par\\trowd\\cellx100\\intbl x\\cell y") << false
                                     << QStringLiteral("a\nx\ny");
    // A 100000-letter control word is skipped as unknown, and the text after it is read.
    QTest::newRow("long control word") << QByteArray("{\\rtf1 \\" + QByteArray(100000, 'a') + " z}") << true
                                       << QStringLiteral("z");
    // 200000 open groups exceed the nesting limit and fail the read; 900 levels are within it.
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 a" + QByteArray(200000, '{') + "b") << false
                                  << QStringLiteral("a");
    QTest::newRow("nesting within the limit")
        << QByteArray("{\\rtf1 a" + QByteArray(900, '{') + "b" + QByteArray(900, '}') + "}") << true
        << QStringLiteral("ab");
    // 10000 cell edges and 5000 cells in one row must read without error and within the time
    // limit.
    QTest::newRow("many columns and cells")
        << QByteArray("{\\rtf1\\trowd" + QByteArray("\\cellx1").repeated(10000) + "\\intbl"
                      + QByteArray("x\\cell").repeated(5000) + "\\row}")
        << true << QString();
    // Colour and font tables with 100000 entries each must not stop the text after them.
    QTest::newRow("many table entries")
        << QByteArray("{\\rtf1{\\colortbl" + QByteArray("\\red1;").repeated(100000) + "}{\\fonttbl"
                      + QByteArray("\\f1 a;\\f2 b;").repeated(50000) + "}z}")
        << true << QStringLiteral("z");
}

void TestRtf::malformed()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QTextDocument doc;
    QString error;
    QElapsedTimer timer;
    timer.start();
    const bool result = qw::readRtf(input, &doc, &error);
    // Every row must finish within three seconds, including the refused ones.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    QCOMPARE(result, ok);
    // An error message is set exactly when the read fails, and it starts with the fixed prefix.
    QCOMPARE(error.isEmpty(), ok);
    if (!ok)
        QVERIFY(error.startsWith(QStringLiteral("Ошибка RTF")));
    if (!text.isEmpty())
        QVERIFY2(doc.toPlainText().contains(text), qPrintable(doc.toPlainText().left(200)));
    // Whatever was read can be written and read again.
    QTextDocument back;
    // Whatever a failed read left in the document must still write as valid RTF, and read back to
    // the same plain text.
    QVERIFY(qw::readRtf(qw::writeRtf(doc), &back, &error));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
}

// Random bytes after a valid start, and random mixes of RTF tokens: never a
// crash, always within a bounded time.
void TestRtf::randomJunk()
{
    // A fixed seed makes every run produce the same inputs, so a failure can be repeated.
    QRandomGenerator rng(20240601);
    const QList<QByteArray> tokens = {"{", "}", "\\par ", "\\cell ", "\\row ", "\\trowd", "\\cellx500", "\\intbl ",
                                      "\\pict ", "\\pngblip ", "\\bin3 ", "\\u-5?", "\\uc3 ", "\\'e0", "\\'z",
                                      "\\*\\x ", "\\ls1 ", "\\pn ", "\\pnlvlblt ", "\\fonttbl ", "\\f1 ", ";", "a",
                                      "\\page ", "\\b ", "\\fs-3 ", "\\listtable ", "\\list ", "\\listlevel ",
                                      "\\field ", "\\fldrslt ", "\\object ", "\\result ", "\\colortbl ", "\\s1 ",
                                      "\\stylesheet ", "\\outlinelevel1 ", "\\nestcell ", "\\line ", "\\\\", "\\{"};
    for (int round = 0; round < 300; ++round) {
        QByteArray input = "{\\rtf1 ";
        const int n = int(rng.bounded(400));
        for (int i = 0; i < n; ++i) {
            // Every third round appends random bytes; the other rounds append random RTF tokens.
            if (round % 3 == 0)
                input += char(rng.bounded(256));
            else
                input += tokens[int(rng.bounded(tokens.size()))];
        }
        QTextDocument doc;
        QString error;
        // The result is ignored; the only requirements are no crash and output that can be
        // written.
        qw::readRtf(input, &doc, &error);
        QTextDocument back;
        QVERIFY(qw::readRtf(qw::writeRtf(doc), &back, &error));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
    }
}

void TestRtf::insertKeepsSurroundings()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("начало конец"));
    // Undo is enabled after the initial text is inserted, so the only recorded step is the RTF
    // insertion.
    doc.setUndoRedoEnabled(true);
    // Position 7 is after "начало " (six letters and a space).
    c.setPosition(7);
    QString error;
    const QByteArray pict = encodeImage(testImage(4, 4), "PNG").toHex();
    // A bold word, a picture and a space that is still inside the outer group are all inserted at
    // the cursor, with no paragraph marks added.
    QVERIFY(qw::insertRtf(c, "{\\rtf1 {\\b \\'f1\\'e5\\'f0\\'e5\\'e4\\'e8\\'ed\\'e0}{\\pict\\pngblip " + pict + "} }",
                          &error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("начало середина\uFFFC конец"));
    // Only one block remains, so the RTF document's end adds no paragraph break.
    QCOMPARE(doc.blockCount(), 1);
    QTextCursor probe(&doc);
    // Position 9 lies inside the inserted word; charFormat() reports the character before the
    // cursor.
    probe.setPosition(9);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    // The picture's data travelled with it.
    probe.setPosition(16);
    const QString name = probe.charFormat().toImageFormat().name();
    QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().isNull());
    // One edit, one undo step.
    doc.undo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("начало конец"));
}

namespace {

// Milliseconds readRtf takes for data; fails the test when the document is refused.
qint64 timedRead(const QByteArray& data, QTextDocument& doc)
{
    QString error;
    qw::RtfOmissions omitted;
    QElapsedTimer timer;
    timer.start();
    qw::readRtf(data, &doc, &error, &omitted);
    const qint64 ms = timer.elapsed();
    // Rows beyond the cells a table may have are left out; only a fault ends the read early.
    if (omitted.stopped)
        qWarning("%s", qPrintable(error));
    // Returns -1 when the read stopped early, so that bestRead and checkLinearRead fail instead of
    // timing a partial read.
    return omitted.stopped ? -1 : ms;
}

// The best of three reads, each into a fresh document; the last document is kept in doc.
qint64 bestRead(const QByteArray& data, QTextDocument& doc)
{
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        // Clearing the document each round means every read starts from empty, and the last
        // document stays in doc.
        doc.clear();
        const qint64 ms = timedRead(data, doc);
        if (ms < 0)
            return -1;
        // The fastest of the three reads is kept, which lowers the effect of noise from other
        // load.
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Reading grows with the size of the input, not faster: four times the input may take
// at most twelve times as long (a reader that slows down with what it has read already
// takes sixteen times and more). Comparing reads on the same machine, the best of three
// each, keeps the check meaningful on a slow or busy one, where a fixed budget would not be.
void checkLinearRead(const std::function<QByteArray(int)>& make, const std::function<void(QTextDocument&)>& check)
{
    // Both inputs come from the same generator, at 1 MiB and at 4 MiB.
    const QByteArray small = make(1024 * 1024);
    const QByteArray large = make(4 * 1024 * 1024);
    QTextDocument smallDoc, largeDoc;
    const qint64 smallMs = bestRead(small, smallDoc);
    const qint64 largeMs = bestRead(large, largeDoc);
    QVERIFY(smallMs >= 0 && largeMs >= 0);
    qInfo("read %lld bytes in %lld ms, %lld bytes in %lld ms", qlonglong(small.size()), qlonglong(smallMs),
          qlonglong(large.size()), qlonglong(largeMs));
    // The small time is raised to at least 25 ms, so a very fast small read does not demand
    // near-zero for the large one: a 2 ms small read still allows 300 ms.
    QVERIFY2(largeMs <= 12 * std::max<qint64>(smallMs, 25),
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(largeMs).arg(smallMs)));
    // The content checks run on the last document read from the large input.
    check(largeDoc);
}

} // namespace

void TestRtf::largeDocumentReadsFast()
{
    checkLinearRead([](int size) { return largeRtf(size); },
                    [](QTextDocument& doc) {
                        // 4 MiB of the generated paragraphs give more than 8000 blocks, so the
                        // text is not cut short.
                        QVERIFY(doc.blockCount() > 8000);
                        QVERIFY(doc.begin().text().startsWith(
                            QStringLiteral("Программа обучения раздел 1 plain latin")));
                        QElapsedTimer timer;
                        timer.start();
                        // Writing time is only reported; no limit is checked.
                        const QByteArray written = qw::writeRtf(doc);
                        qInfo("wrote %lld bytes in %lld ms", qlonglong(written.size()), qlonglong(timer.elapsed()));
                    });
}

void TestRtf::largeTableReadsFast()
{
    // Appends identical three-cell rows, each with Cyrillic hex text, plain text and an italic
    // run, until the size is reached, then a closing paragraph.
    const auto table = [](int size) {
        QByteArray data = "{\\rtf1\\ansi\\ansicpg1251 ";
        while (data.size() < size)
            data += "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl \\'e0\\'e1\\cell b\\cell{\\i c}\\cell\\row\r\n";
        data += "\\pard end}";
        return data;
    };
    // The paragraph after tens of thousands of rows must still be read last.
    checkLinearRead(table, [](QTextDocument& doc) { QCOMPARE(doc.lastBlock().text(), QStringLiteral("end")); });
}

void TestRtf::tableCellsBounded_data()
{
    QTest::addColumn<QByteArray>("input");
    // One row 63 cells wide, then thousands of one-cell rows that the table widens to 63.
    const QByteArray wide = "\\trowd" + QByteArray("\\cellx100").repeated(63) + "\\intbl "
        + QByteArray("w\\cell ").repeated(63) + "\\row";
    // The first row plus 4000 one-cell rows that widen to 63 columns: 4001 x 63 = 252063 cells in
    // one table.
    QTest::newRow("rows of one table") << QByteArray("{\\rtf1 " + wide + QByteArray("\\intbl a\\row").repeated(4000)
                                                     + "\\pard end}");
    // Tables each within the limit of a table, many of them.
    const QByteArray table = wide + QByteArray("\\intbl a\\row").repeated(100) + "\\pard\\par ";
    // 50 tables of 101 rows of 63 cells each: 6363 cells per table and 318150 in all.
    QTest::newRow("many tables") << QByteArray("{\\rtf1 " + table.repeated(50) + "\\pard end}");
}

// Tables from outside input keep the rows that fit within the cells a table and a
// document may have and drop the rest, saying so; the text after them is read on.
void TestRtf::tableCellsBounded()
{
    QFETCH(QByteArray, input);
    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    QString error;
    bool read = true;
    qw::RtfOmissions omitted;
    // peakGrowth reports how much memory use grew while the lambda ran.
    const qint64 grown = qw::test::peakGrowth([&] { read = qw::readRtf(input, &doc, &error, &omitted); });
    // The rows left out are said: saved back, the text would lose them.
    QVERIFY(!read);
    // Rows are counted as left out, but `stopped` stays false, because the read goes on after the
    // tables.
    QVERIFY(omitted.tableRows > 0 && !omitted.stopped);
    QVERIFY2(error.contains(QStringLiteral("строки таблиц")), qPrintable(error));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    // Dropping rows must also bound memory, below 150 MiB of growth.
    QVERIFY2(grown < 150ll * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("end"));
    qint64 cells = 0;
    QTextTable* first = nullptr;
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f)) {
            // Every table keeps within the per-table cell limit and the document within the total.
            QVERIFY(qint64(t->rows()) * t->columns() <= qw::RtfReader::MaxTableCells);
            cells += qint64(t->rows()) * t->columns();
            first = first ? first : t;
        }
    }
    QVERIFY(cells <= qw::RtfReader::MaxDocumentCells);
    QVERIFY(first);
    // The first table keeps all 63 columns. Its first row still has its last cell's text, and the
    // first short row's text is in column 0.
    QCOMPARE(first->columns(), 63);
    QCOMPARE(first->cellAt(0, 62).firstCursorPosition().block().text(), QStringLiteral("w"));
    QCOMPARE(first->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("a"));
}

void TestRtf::paragraphsBounded_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("first");
    // 2 Mi marks of five bytes each make 10 MiB, far above the paragraph limit.
    QTest::newRow("10 MB of paragraph marks")
        << QByteArray("{\\rtf1 first\\par " + QByteArray("\\par ").repeated(2 * 1024 * 1024) + "}") << QStringLiteral("first");
    // The same flood inside a table cell must hit the same limit.
    QTest::newRow("in a table cell") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\intbl first\\par "
                                                   + QByteArray("\\par ").repeated(2 * 1024 * 1024) + "\\cell\\row}")
                                     << QStringLiteral("first");
}

// Paragraphs beyond the limit end the document with a message, soon and within bounded
// memory; what was read before them stays.
void TestRtf::paragraphsBounded()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, first);
    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    QString error;
    bool read = true;
    // The read fails with the paragraph-count message; time and memory stay bounded and the first
    // text is kept.
    const qint64 grown = qw::test::peakGrowth([&] { read = qw::readRtf(input, &doc, &error); });
    QVERIFY(!read);
    QVERIFY2(error.contains(QStringLiteral("более 100000 абзацев")), qPrintable(error));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    QVERIFY2(grown < 300ll * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    // Two blocks are allowed beyond the limit, for the document's final block and the one in
    // progress.
    QVERIFY(doc.blockCount() <= qw::RtfReader::MaxParagraphs + 2);
    QVERIFY(doc.toPlainText().contains(first));
}

void TestRtf::paragraphMarksAtTheCap_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<bool>("accepted");
    // Exactly at the limit the read succeeds; one mark more is refused.
    QTest::newRow("100,000 marks") << 100000 << true;
    QTest::newRow("100,001 marks") << 100001 << false;
}

// A document of exactly as many paragraph marks as the reader takes is read whole, every
// paragraph with its text; one mark more is refused.
void TestRtf::paragraphMarksAtTheCap()
{
    QFETCH(int, marks);
    QFETCH(bool, accepted);
    QTextDocument doc;
    QString error;
    // Each "p\par " gives a paragraph "p", and the last \par leaves an empty final block. The
    // plain text is therefore "p\n" repeated marks times.
    const bool read = qw::readRtf("{\\rtf1 " + QByteArray("p\\par ").repeated(marks) + "}", &doc, &error);
    QCOMPARE(read, accepted);
    if (!accepted) {
        QVERIFY2(error.contains(QStringLiteral("более 100000 абзацев")), qPrintable(error));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("p\n").repeated(marks));
}

// Runs every slot of TestRtf with the given command-line arguments and returns QTest's exit
// status, which is nonzero when any test failed.
int runTestRtf(int argc, char** argv)
{
    TestRtf test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rtf.moc"
