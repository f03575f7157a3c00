/*
 * Checks how rich content in a report object is laid out into prepared pages and exported:
 * pictures, framed tables with a shaded header row, right-to-left text, and stored text that is
 * not RTF. Helpers build QTextDocuments and RTF in memory and feed them either through the
 * [content] variable or through an afterData hook on the object named Rich1 of the richcontent.xml
 * fixture; the results are then searched as prepared items by kind and text. Exports are checked
 * with the pdftotext, pdfimages and pdftoppm tools, and one test converts the RTF export with
 * LibreOffice when it is installed. Sizes are compared in millimetres, a CSS pixel being 25.4 / 96
 * mm.
 */
#include "ReportTestUtil.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/richtext/Rtf.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>
#include <zlib.h>

using namespace qw;

namespace {

// Background of the table's header cells; the tests count rects of exactly this colour.
const QColor kShade(0xE4, 0xE4, 0xE4);

QImage samplePicture()
{
    // Left half red, right half blue, so one sample in each outer quarter tells whether the
    // picture was drawn whole and the right way round.
    QImage img(160, 80, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    for (int y = 0; y < 80; ++y)
        for (int x = 80; x < 160; ++x)
            img.setPixel(x, y, qRgb(30, 30, 200));
    return img;
}

// Encodes in memory; the large-picture test compares a stored picture against these bytes.
QByteArray pngBytes(const QImage& img)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// `before`, the picture named "pic" at `size` CSS pixels, then "После рисунка".
QTextCursor pictureBetweenTexts(QTextDocument& doc, const QString& before, QSize size)
{
    // The returned cursor stands after the closing text, so the caller can go on inserting, as
    // richDocument does with its table.
    QTextCursor c(&doc);
    c.insertText(before);
    c.insertBlock();
    QTextImageFormat pic;
    // The name must match the resource URL registered on the document for the picture to load.
    pic.setName(QStringLiteral("pic"));
    pic.setWidth(size.width());
    pic.setHeight(size.height());
    c.insertImage(pic);
    c.insertBlock();
    c.insertText(QStringLiteral("После рисунка"));
    return c;
}

// A paragraph, a picture of 160 x 80 pixels and a framed table of three columns
// whose header row is shaded; cells read A1, B1, C1, A2... Cells of the last column
// hold two lines when asked.
std::unique_ptr<QTextDocument> richDocument(int rows, bool twoLineCells = false)
{
    auto doc = std::make_unique<QTextDocument>();
    // Registered under "pic", the name pictureBetweenTexts gives its image format.
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), samplePicture());
    QTextCursor c = pictureBetweenTexts(*doc, QStringLiteral("Перед рисунком"), QSize(160, 80));
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setCellPadding(4);
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    // Fixed widths in CSS pixels; the test converts 150 and 300 px to about 39.7 and 79.4 mm when
    // checking column offsets.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 150), QTextLength(QTextLength::FixedLength, 300),
                                  QTextLength(QTextLength::FixedLength, 150)});
    QTextTable* t = c.insertTable(rows, 3, tf);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < 3; ++col) {
            QTextTableCell cell = t->cellAt(r, col);
            // Only the three cells of the first row are shaded.
            if (r == 0) {
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setBackground(kShade);
                cell.setFormat(cf);
            }
            QTextCursor cc = cell.firstCursorPosition();
            // Column letter from A plus the one-based row, e.g. row 0, column 2 gives "C1".
            const QString name = QString(QChar(u'A' + col)) + QString::number(r + 1);
            cc.insertText(name);
            if (twoLineCells && col == 2) {
                // The second block makes each last-column cell two lines tall, so rows are taller
                // and a page break is more likely to fall inside one.
                cc.insertBlock();
                cc.insertText(name + QStringLiteral(" низ"));
            }
        }
    return doc;
}

// First text item equal to text, or null; items of other kinds are ignored.
const PreparedItem* findText(const PreparedPage& page, const QString& text)
{
    for (const PreparedItem& it : page.items)
        if (it.kind == PreparedItem::Kind::Text && it.text == text)
            return &it;
    return nullptr;
}

// Index of the first page holding the text, -1 when none does.
int pageOf(const PreparedReport& r, const QString& text)
{
    for (int p = 0; p < r.pageCount(); ++p)
        if (findText(r.pages[p], text))
            return p;
    return -1;
}

// Pointers into r's pages, valid only while r is alive and unchanged.
QList<const PreparedItem*> items(const PreparedReport& r, PreparedItem::Kind kind)
{
    QList<const PreparedItem*> out;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& it : p.items)
            if (it.kind == kind)
                out.append(&it);
    return out;
}

// The content of Rich1 comes from the [content] variable, or from a hook that sets
// `hookDoc` on it.
PreparedReport prepare(const QVariant& content, const QTextDocument* hookDoc = nullptr)
{
    ReportContext ctx;
    // The variable is set even when a hook is given; the tests pass an empty string in that case.
    ctx.variables.insert(QStringLiteral("content"), content);
    if (hookDoc)
        ctx.afterData = [&](ReportHookContext& h) {
            if (h.object()->name == QLatin1String("Rich1"))
                h.object()->setRichContent(*hookDoc);
        };
    PreparedReport r;
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("richcontent.xml")), ctx, r);
    return r;
}

// The text of `line` with the positions at which each of `words` starts; -1 when missing.
QList<qsizetype> columnsOf(const QString& line, const QStringList& words)
{
    QList<qsizetype> at;
    for (const QString& w : words)
        at << line.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(w)),
                                              QRegularExpression::UseUnicodePropertiesOption));
    return at;
}

// Whether some line of `text` holds `words` left to right.
bool lineInColumns(const QString& text, const QStringList& words)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QList<qsizetype> at = columnsOf(line, words);
        bool ok = true;
        for (int i = 0; i < at.size(); ++i)
            ok = ok && at[i] >= 0 && (i == 0 || at[i] > at[i - 1]);
        if (ok)
            return true;
    }
    return false;
}

QString layoutText(const QString& pdf)
{
    // -layout keeps column positions that lineInColumns relies on; "-" sends the text to standard
    // output.
    return rt::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 pdf, QStringLiteral("-")});
}

int imageCount(const QString& pdf)
{
    const QStringList lines = rt::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages -list prints two header lines and then one line per image; max keeps the count at
    // zero for empty output.
    return std::max(0, int(lines.size()) - 2); // two header lines
}

// A PNG whose header claims a size far beyond the limits.
QByteArray hugePngHeader()
{
    QByteArray ihdr("IHDR");
    char dims[8];
    qToBigEndian(quint32(60000), dims);
    qToBigEndian(quint32(60000), dims + 4);
    ihdr.append(dims, 8);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    char len[4];
    // The chunk length counts only the data, 8 bytes of size plus the 5 that follow, giving 13.
    qToBigEndian(quint32(13), len);
    b.append(len, 4);
    b.append(ihdr);
    char crc[4];
    // The CRC covers the chunk type and data as PNG requires, so a reader takes the header as
    // sound and meets the declared 60000 × 60000 size.
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))), crc);
    b.append(crc, 4);
    return b + QByteArray(64, '\0');
}

// A photograph-like picture: smooth shades with a pattern of its own per `seed`, so that
// no two seeds give the same bytes.
QImage photo(QSize size, int seed)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Red runs left to right shifted by seed × 40, green top to bottom, blue alternates in
        // 50-pixel squares between 0 and 120 plus seed × 10; e.g. seed 1 at x 0 gives red 40.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255 / size.width() + seed * 40) % 256, (y * 255 / size.height()) % 256,
                           ((x / 50 + y / 50) % 2) * 120 + seed * 10);
    }
    return img;
}

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    // JPEG at quality 90; -1 leaves other formats at the writer's default.
    img.save(&buf, format, qstrcmp(format, "JPEG") == 0 ? 90 : -1);
    return b;
}

// A stored text of one paragraph holding `count` JPEG pictures of `pixels`, each shown at
// `shown` CSS pixels.
QByteArray rtfWithPhotos(int count, QSize pixels, QSize shown)
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 ");
    for (int i = 0; i < count; ++i)
        rtf += "{\\pict\\jpegblip\\picw" + QByteArray::number(pixels.width()) + "\\pich" +
               QByteArray::number(pixels.height()) + "\\picwgoal" + QByteArray::number(shown.width() * 15) +
               "\\pichgoal" + QByteArray::number(shown.height() * 15) + "\n" +
               encoded(photo(pixels, i), "JPEG").toHex() + "}";
    return rtf + "\\par}";
}

// A document of one paragraph holding `count` pictures, each a resource of its own made by
// `resource` and shown at `shown` CSS pixels.
std::unique_ptr<QTextDocument> documentWithPictures(int count, QSize shown,
                                                    const std::function<QVariant(int)>& resource)
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("photo%1").arg(i);
        // Each picture gets a resource of its own, photo0, photo1 and so on, so pictures made from
        // different seeds stay distinct.
        doc->addResource(QTextDocument::ImageResource, QUrl(name), resource(i));
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(shown.width());
        f.setHeight(shown.height());
        c.insertImage(f);
    }
    return doc;
}

// RTF of `paragraphs` as an office suite writes right-to-left text: \\rtlpar paragraphs
// with every character beyond ASCII as a \\u escape; `control` goes before each paragraph's text.
QByteArray rtlRtf(const QStringList& paragraphs, const QByteArray& control = {})
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ");
    for (const QString& p : paragraphs) {
        // control, such as \qj, follows \rtlpar so it applies to this paragraph.
        rtf += "\\pard\\rtlpar" + control + " ";
        for (QChar c : p)
            rtf += c.unicode() < 128 ? QByteArray(1, char(c.unicode()))
                                     : "\\u" + QByteArray::number(c.unicode()) + "?";
        rtf += "\\par\n";
    }
    return rtf + "}";
}

// One object of `kind` at 20 mm from the left margin, 120 mm wide, showing [content].
ReportTemplate oneTextObject(ObjectKind kind, HAlign align)
{
    ReportTemplate t;
    ReportPage page; // A4, margins of 10 mm
    ReportBand band;
    band.type = BandType::MasterData;
    // One master-data band printed once; stretch, allowSplit and grow let the object and the band
    // grow with a long paragraph.
    band.rowCount = 1;
    band.height = 10;
    band.stretch = true;
    band.allowSplit = true;
    ReportObject o;
    o.kind = kind;
    o.name = QStringLiteral("Text1");
    // Left edge at 10 + 20 = 30 mm on the page and right edge at 150 mm, the bounds the
    // right-to-left test checks.
    o.x = 20;
    o.width = 120;
    o.height = 10;
    o.grow = true;
    o.hAlign = align;
    o.text = QStringLiteral("[content]");
    band.objects << o;
    page.bands << band;
    t.pages << page;
    return t;
}

} // namespace

// Each private slot is one QtTest case; the _data slots supply rows for the slot of the same name.
class TestReportRichContent : public QObject {
    Q_OBJECT

private slots:
    void pictureAndTableArePrinted_data();
    void pictureAndTableArePrinted();
    void pdfHoldsThePictureAndTheColumns();
    void rtfOpensInLibreOfficeAsLaidOut();
    void hookSetsTheContent_data();
    void hookSetsTheContent();
    void storedMarkupIsNotRead_data();
    void storedMarkupIsNotRead();
    void unreadablePictureKeepsItsPlace_data();
    void unreadablePictureKeepsItsPlace();
    void widePictureScaledToTheObject();
    void largePicturesKeptAtPrintSize_data();
    void largePicturesKeptAtPrintSize();
    void tableRowsStayWholeAcrossPages();
    void rightToLeftLinesPrintEveryWordOnThePage_data();
    void rightToLeftLinesPrintEveryWordOnThePage();
};

void TestReportRichContent::pictureAndTableArePrinted_data()
{
    QTest::addColumn<bool>("throughRtf");
    // Both rows start from the same document: one goes through writeRtf as stored RTF, the other
    // is set directly by the hook, and the same layout must come out.
    QTest::newRow("stored RTF") << true;
    QTest::newRow("document from a hook") << false;
}

void TestReportRichContent::pictureAndTableArePrinted()
{
    QFETCH(bool, throughRtf);
    const auto doc = richDocument(3);
    const PreparedReport r = throughRtf ? prepare(writeRtf(*doc)) : prepare(QString(), doc.get());
    QCOMPARE(r.pageCount(), 1);
    const PreparedPage& page = r.pages[0];

    const QList<const PreparedItem*> pictures = items(r, PreparedItem::Kind::Image);
    QCOMPARE(pictures.size(), 1);
    // 160 x 80 CSS pixels at their size.
    QCOMPARE(qRound(pictures[0]->rect.width() * 10), qRound(160 * 25.4 / 96 * 10));
    QCOMPARE(qRound(pictures[0]->rect.height() * 10), qRound(80 * 25.4 / 96 * 10));
    QVERIFY(!r.picture(pictures[0]->image).isNull());
    const PreparedItem* before = findText(page, QStringLiteral("Перед рисунком"));
    const PreparedItem* after = findText(page, QStringLiteral("После рисунка"));
    QVERIFY(before && after);
    // The 0.1 mm tolerance lets the items touch.
    QVERIFY(pictures[0]->rect.top() >= before->rect.bottom() - 0.1);
    QVERIFY(after->rect.top() >= pictures[0]->rect.bottom() - 0.1);

    // Cells in their columns, the header row shaded, borders around.
    for (int row = 1; row <= 3; ++row) {
        const PreparedItem* a = findText(page, QStringLiteral("A%1").arg(row));
        const PreparedItem* b = findText(page, QStringLiteral("B%1").arg(row));
        const PreparedItem* c = findText(page, QStringLiteral("C%1").arg(row));
        QVERIFY(a && b && c);
        // Cells of one row share their text top to a tenth of a millimetre.
        QCOMPARE(qRound(a->rect.top() * 10), qRound(c->rect.top() * 10));
        // Columns 150, 300 and 150 pixels wide.
        QVERIFY(qAbs(b->rect.left() - a->rect.left() - 150 * 25.4 / 96) < 1);
        QVERIFY(qAbs(c->rect.left() - b->rect.left() - 300 * 25.4 / 96) < 1);
    }
    const PreparedItem* a1 = findText(page, QStringLiteral("A1"));
    const PreparedItem* a2 = findText(page, QStringLiteral("A2"));
    int shaded = 0;
    // The shaded rects must be the header's three cells: each holds A1's centre or lies above row
    // 2.
    for (const PreparedItem* f : items(r, PreparedItem::Kind::Rect))
        if (f->color == kShade.rgba()) {
            ++shaded;
            QVERIFY(f->rect.contains(a1->rect.center()) || f->rect.top() < a2->rect.top());
        }
    QCOMPARE(shaded, 3);
    // Horizontal lines between the header text and row 2; three are expected, as many as the
    // columns.
    int horizontalAboveA2 = 0;
    for (const PreparedItem* l : items(r, PreparedItem::Kind::Line))
        if (qAbs(l->rect.top() - l->rect.bottom()) < 0.01 && l->rect.top() > a1->rect.bottom() &&
            l->rect.top() < a2->rect.top())
            ++horizontalAboveA2;
    QCOMPARE(horizontalAboveA2, 3);
    // The object grew around it all: the text under it comes after the table.
    const PreparedItem* under = findText(page, QStringLiteral("Текст под объектом"));
    const PreparedItem* a3 = findText(page, QStringLiteral("A3"));
    // "Текст под объектом" comes from the fixture below Rich1.
    QVERIFY(under && under->rect.top() > a3->rect.bottom());

    // Pictures travel with the prepared pages.
    QVERIFY(PreparedReport::load(r.save()) == r);
}

void TestReportRichContent::pdfHoldsThePictureAndTheColumns()
{
    const auto doc = richDocument(3);
    const PreparedReport r = prepare(writeRtf(*doc));
    const QString pdf = rt::outputDir() + QStringLiteral("/richcontent.pdf");
    // Exported from the stored-RTF route; the PDF must hold exactly one image.
    PdfExporter().exportReport(r, pdf);
    QCOMPARE(imageCount(pdf), 1);
    const QString text = layoutText(pdf);
    for (int row = 1; row <= 3; ++row)
        QVERIFY2(lineInColumns(text, {QStringLiteral("A%1").arg(row), QStringLiteral("B%1").arg(row),
                                      QStringLiteral("C%1").arg(row)}),
                 qPrintable(text));
    // Writes PNG renderings at 50 dpi into the output directory; nothing here reads them back.
    rt::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf,
                                         rt::outputDir() + QStringLiteral("/richcontent-pdf")});

    // HTML and JPEG show the picture too.
    const QString html = QString::fromUtf8(HtmlExporter::html(r));
    QCOMPARE(html.count(QStringLiteral("<img ")), 1);
    QVERIFY(html.contains(QStringLiteral("src=\"data:image/png;base64,")));
    QTemporaryDir dir;
    JpegExporter jpeg;
    // At 96 dpi a millimetre is 96 / 25.4 pixels, so item rects map straight onto image pixels.
    jpeg.dpi = 96;
    jpeg.exportReport(r, dir.filePath(QStringLiteral("p.jpg")));
    const QImage img(dir.filePath(QStringLiteral("p.jpg")));
    const PreparedItem* pic = items(r, PreparedItem::Kind::Image).value(0);
    QVERIFY(pic);
    // A quarter of the width in from each edge and vertically centred: inside the red and the blue
    // half of the sample picture.
    const QPoint redAt((pic->rect.left() + pic->rect.width() / 4) * 96 / 25.4, pic->rect.center().y() * 96 / 25.4);
    const QPoint blueAt((pic->rect.right() - pic->rect.width() / 4) * 96 / 25.4, pic->rect.center().y() * 96 / 25.4);
    QVERIFY(qRed(img.pixel(redAt)) > 150 && qBlue(img.pixel(redAt)) < 100);
    QVERIFY(qBlue(img.pixel(blueAt)) > 150 && qRed(img.pixel(blueAt)) < 100);
}

void TestReportRichContent::rtfOpensInLibreOfficeAsLaidOut()
{
    if (!RtfExporter::available())
        QSKIP("the rich-text layer is not built");
    // soffice is looked up on PATH; without it the test is skipped rather than failed.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    const auto doc = richDocument(3);
    PreparedReport r = prepare(writeRtf(*doc));
    ReportContext ctx;
    ctx.variables.insert(QStringLiteral("content"), QStringLiteral("Вторая страница"));
    // The fourth argument true adds to r's existing page, so the second content lands on a second
    // page and the count becomes 2.
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("richcontent.xml")), ctx, r, true);
    QCOMPARE(r.pageCount(), 2);
    const QString file = rt::outputDir() + QStringLiteral("/richcontent.rtf");
    RtfExporter().exportReport(r, file);

    QTemporaryDir out;
    const QString pdf = rt::officeToPdf(office, file, out.path());
    QVERIFY2(!pdf.isEmpty(), "LibreOffice did not convert the RTF");
    // One page per page, landscape as prepared.
    const QString info = rt::pdfInfo(pdf, 2);
    QVERIFY2(info.contains(QStringLiteral("Pages:           2")), qPrintable(info));
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)"));
    auto it = size.globalMatch(info);
    int pages = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        // Width above height means landscape; 297 mm is 841.89 points, allowed within 2.
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), qPrintable(info));
        QVERIFY(qAbs(m.captured(1).toDouble() - 297 / 25.4 * 72) < 2);
        ++pages;
    }
    QCOMPARE(pages, 2);
    const QString text = layoutText(pdf);
    // "Левая" and "Правая" come from the fixture and must stay side by side on one line.
    QVERIFY2(lineInColumns(text, {QStringLiteral("Левая"), QStringLiteral("Правая")}), qPrintable(text));
    for (int row = 1; row <= 3; ++row)
        QVERIFY2(lineInColumns(text, {QStringLiteral("A%1").arg(row), QStringLiteral("B%1").arg(row),
                                      QStringLiteral("C%1").arg(row)}),
                 qPrintable(text));
    // The table on page one comes before page two's text.
    QVERIFY(text.indexOf(QStringLiteral("A3")) < text.indexOf(QStringLiteral("Вторая страница")));
    QCOMPARE(imageCount(pdf), 1);
    // QFile::copy does not overwrite, so the earlier copy is removed first.
    QFile::remove(rt::outputDir() + QStringLiteral("/richcontent-rtf.pdf"));
    QFile::copy(pdf, rt::outputDir() + QStringLiteral("/richcontent-rtf.pdf"));
}

void TestReportRichContent::hookSetsTheContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // A stored RTF with bold text in Windows-1251 escapes; the row expects the word given beside
    // it.
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\b \\'cf\\'eb\\'e0\\'ed\\b0\\par}")
                         << QStringLiteral("План");
    // Markup handed over by the hook is printed as its characters, tags included.
    QTest::newRow("markup, as characters") << QStringLiteral("<p><i>Записка</i></p>").toUtf8()
                                           << QStringLiteral("<p><i>Записка</i></p>");
    QTest::newRow("plain text") << QStringLiteral("Протокол").toUtf8() << QStringLiteral("Протокол");
    // Empty content leaves the object blank; only the absence of the variable's text is checked.
    QTest::newRow("emptied") << QByteArray() << QString();
}

void TestReportRichContent::hookSetsTheContent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    ReportContext ctx;
    ctx.variables.insert(QStringLiteral("content"), QStringLiteral("Из выражения"));
    ctx.afterData = [&](ReportHookContext& h) {
        if (h.object()->name == QLatin1String("Rich1"))
            h.object()->setRichContent(content);
    };
    PreparedReport r;
    ReportEngine::prepare(rt::loadFixture(QStringLiteral("richcontent.xml")), ctx, r);
    const QString text = r.pageText(0);
    // The hook's content replaces whatever the [content] variable would have shown.
    QVERIFY(!text.contains(QStringLiteral("Из выражения")));
    if (!expected.isEmpty())
        QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Текст под объектом")));
}

void TestReportRichContent::storedMarkupIsNotRead_data()
{
    QTest::addColumn<QString>("markup"); // %1: a picture file beside the test
    // Each row names the temporary picture differently: an img source, a file URL, a CSS
    // background and a linked style sheet.
    QTest::newRow("picture") << QStringLiteral("<p><img src=\"%1\"></p>");
    QTest::newRow("picture as a file URL") << QStringLiteral("<p><img src=\"file://%1\" width=\"50\"></p>");
    QTest::newRow("background picture") << QStringLiteral("<p style=\"background-image: url(%1)\">Фон</p>");
    QTest::newRow("style sheet") << QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head>"
                                                   "<body><p>Текст</p></body></html>");
}

// A stored text that is not RTF is shown as the characters it holds: its markup is not
// read, and no file it names is opened or printed, whether it comes from a field or a hook.
void TestReportRichContent::storedMarkupIsNotRead()
{
    QFETCH(QString, markup);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    // A real PNG on disk, so any load of it would show up as an image item or stored picture.
    QVERIFY(samplePicture().save(picture));
    const QString stored = markup.arg(picture);
    // Both routes, the variable and the hook, must treat the text alike.
    for (bool viaHook : {false, true}) {
        ReportContext ctx;
        ctx.variables.insert(QStringLiteral("content"), stored);
        if (viaHook)
            ctx.afterData = [&](ReportHookContext& h) {
                if (h.object()->name == QLatin1String("Rich1"))
                    h.object()->setRichContent(stored.toUtf8());
            };
        PreparedReport r;
        ReportEngine::prepare(rt::loadFixture(QStringLiteral("richcontent.xml")), ctx, r);
        QCOMPARE(items(r, PreparedItem::Kind::Image).size(), 0);
        QVERIFY(r.pictures.isEmpty());
        const QString text = r.pageText(0);
        // The path and the '<' of the markup appear as printed characters.
        QVERIFY2(text.contains(picture), qPrintable(text));
        QVERIFY2(text.contains(QLatin1Char('<')), qPrintable(text));
    }
}

void TestReportRichContent::unreadablePictureKeepsItsPlace_data()
{
    QTest::addColumn<QVariant>("resource");
    QTest::addColumn<bool>("drawn");
    const QByteArray png = pngBytes(samplePicture());
    // Only the complete PNG is drawn; every other row must still keep the picture's space.
    QTest::newRow("sound picture") << QVariant(png) << true;
    // Half of the PNG's bytes.
    QTest::newRow("truncated PNG") << QVariant(png.left(png.size() / 2)) << false;
    QTest::newRow("bytes of no picture") << QVariant(QByteArray("GIF89a not what we read")) << false;
    QTest::newRow("JPEG start, then noise") << QVariant(QByteArray("\xff\xd8\xff\xe0") + QByteArray(200, 'x')) << false;
    QTest::newRow("beyond the size limit") << QVariant(hugePngHeader()) << false;
    // An invalid QVariant adds no resource at all, so the name "pic" resolves to nothing.
    QTest::newRow("no such picture") << QVariant() << false;
}

void TestReportRichContent::unreadablePictureKeepsItsPlace()
{
    QFETCH(QVariant, resource);
    QFETCH(bool, drawn);
    QTextDocument doc;
    if (resource.isValid())
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), resource);
    pictureBetweenTexts(doc, QStringLiteral("До рисунка"), QSize(120, 60));
    const PreparedReport r = prepare(QString(), &doc);
    QCOMPARE(r.pageCount(), 1);
    QCOMPARE(items(r, PreparedItem::Kind::Image).size(), drawn ? 1 : 0);
    const PreparedItem* before = findText(r.pages[0], QStringLiteral("До рисунка"));
    const PreparedItem* after = findText(r.pages[0], QStringLiteral("После рисунка"));
    QVERIFY(before && after);
    // 60 CSS pixels is 15.875 mm; the gap between the two texts must reach that, less 0.1 mm,
    // whether or not the picture was drawn.
    QVERIFY(after->rect.top() - before->rect.bottom() >= 60 * 25.4 / 96 - 0.1);
    // The object still ends normally: the text under it is printed.
    QVERIFY(findText(r.pages[0], QStringLiteral("Текст под объектом")));
}

void TestReportRichContent::widePictureScaledToTheObject()
{
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("wide")), samplePicture());
    QTextCursor c(&doc);
    QTextImageFormat f;
    f.setName(QStringLiteral("wide"));
    f.setWidth(2000); // far wider than the 267 mm object
    c.insertImage(f);
    const PreparedReport r = prepare(QString(), &doc);
    const QList<const PreparedItem*> pictures = items(r, PreparedItem::Kind::Image);
    QCOMPARE(pictures.size(), 1);
    // 2000 px would be 529 mm; the picture is shrunk to between 260 and 267 mm wide and keeps the
    // 2:1 shape of the 160 × 80 picture.
    QVERIFY(pictures[0]->rect.width() <= 267 && pictures[0]->rect.width() > 260);
    QCOMPARE(qRound(pictures[0]->rect.width() / pictures[0]->rect.height()), 2);
    // The right edge stays left of 297 − 15 mm, within 0.01 mm.
    QVERIFY(pictures[0]->rect.right() <= 297 - 15 + 0.01);
}

void TestReportRichContent::largePicturesKeptAtPrintSize_data()
{
    QTest::addColumn<QByteArray>("stored");  // the stored text, or empty for `hookDoc`
    QTest::addColumn<std::shared_ptr<QTextDocument>>("hookDoc");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("pixels");       // of each picture given
    QTest::addColumn<QSize>("shown");        // CSS pixels
    QTest::addColumn<bool>("sameBytes");     // the picture kept as it came

    // 12 MP is 4000 × 3000 pixels, 24 MP is 6000 × 4000.
    const QSize twelveMp(4000, 3000), twentyFourMp(6000, 4000);
    QTest::newRow("three 12 MP photos in a stored text, on one page")
        << rtfWithPhotos(3, twelveMp, QSize(300, 225)) << std::shared_ptr<QTextDocument>() << 3 << twelveMp
        << QSize(300, 225) << false;
    QTest::newRow("photo shown in a square keeps its proportions")
        << rtfWithPhotos(1, twelveMp, QSize(200, 200)) << std::shared_ptr<QTextDocument>() << 1 << twelveMp
        << QSize(200, 200) << false;
    // Seed i makes each picture's bytes differ, and the test expects one stored picture per
    // picture shown.
    const auto jpeg = [=](int i) { return QVariant(encoded(photo(twelveMp, i), "JPEG")); };
    QTest::newRow("two 12 MP JPEG photos from a hook")
        << QByteArray() << std::shared_ptr<QTextDocument>(documentWithPictures(2, QSize(400, 300), jpeg)) << 2
        << twelveMp << QSize(400, 300) << false;
    const auto png = [=](int i) { return QVariant(encoded(photo(twentyFourMp, i), "PNG")); };
    QTest::newRow("24 MP PNG picture from a hook")
        << QByteArray() << std::shared_ptr<QTextDocument>(documentWithPictures(1, QSize(600, 400), png)) << 1
        << twentyFourMp << QSize(600, 400) << false;
    const auto image = [=](int i) { return QVariant(photo(twentyFourMp, i)); };
    QTest::newRow("24 MP decoded picture from a hook")
        << QByteArray() << std::shared_ptr<QTextDocument>(documentWithPictures(1, QSize(600, 400), image)) << 1
        << twentyFourMp << QSize(600, 400) << false;
    // Shown at 42.33 × 21.17 mm, 300 dots an inch would ask 500 × 250 pixels, more than the
    // picture has, so it must be kept at 160 × 80 with its PNG bytes unchanged.
    const auto small = [](int) { return QVariant(pngBytes(samplePicture())); };
    QTest::newRow("small picture is not enlarged")
        << QByteArray() << std::shared_ptr<QTextDocument>(documentWithPictures(1, QSize(160, 80), small)) << 1
        << QSize(160, 80) << QSize(160, 80) << true;
}

// Large pictures are kept with the pixels their place on the page needs in print, never
// more and never fewer than they have: a text with a few photographs prepares, and every
// picture keeps its place and size on the page.
void TestReportRichContent::largePicturesKeptAtPrintSize()
{
    QFETCH(QByteArray, stored);
    QFETCH(std::shared_ptr<QTextDocument>, hookDoc);
    QFETCH(int, count);
    QFETCH(QSize, pixels);
    QFETCH(QSize, shown);
    QFETCH(bool, sameBytes);
    PreparedReport r;
    try {
        // A ReportError from prepare becomes a test failure carrying its message.
        r = stored.isEmpty() ? prepare(QString(), hookDoc.get()) : prepare(stored);
    } catch (const ReportError& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(r.pageCount(), 1);
    const QList<const PreparedItem*> pictures = items(r, PreparedItem::Kind::Image);
    QCOMPARE(pictures.size(), count);
    for (int i = 0; i < pictures.size(); ++i) {
        const PreparedItem* pic = pictures[i];
        // The place on the page matches the shown size to a hundredth of a mm, e.g. 300 px gives
        // 79.375 mm.
        QCOMPARE(qRound(pic->rect.width() * 100), qRound(shown.width() * 25.4 / 96 * 100));
        QCOMPARE(qRound(pic->rect.height() * 100), qRound(shown.height() * 25.4 / 96 * 100));
        const QImage kept = r.picture(pic->image);
        QVERIFY(!kept.isNull());
        if (sameBytes) {
            QCOMPARE(kept.size(), pixels);
            QCOMPARE(r.pictures[int(pic->image)], pngBytes(samplePicture()));
            continue;
        }
        // 300 dots an inch of the place it is shown at, exactly so in the direction that
        // needs more of its pixels.
        const double needW = pic->rect.width() / 25.4 * 300, needH = pic->rect.height() / 25.4 * 300;
        // Example: 300 × 225 px shown is 79.375 × 59.53 mm, needing 937.5 × 703.1 dots, which a
        // 4:3 photo meets in both directions; for the 200 × 200 square 625 × 625 dots are needed
        // and a 4:3 photo kept at about 833 × 625 reaches both, meeting the height within a pixel.
        QVERIFY2(kept.width() >= std::floor(needW) - 1 && kept.height() >= std::floor(needH) - 1 &&
                     (kept.width() <= std::ceil(needW) + 1 || kept.height() <= std::ceil(needH) + 1),
                 qPrintable(QStringLiteral("%1 x %2 for %3 x %4 mm").arg(kept.width()).arg(kept.height())
                                .arg(pic->rect.width()).arg(pic->rect.height())));
        // The kept picture's aspect ratio stays within 0.01 of the given one.
        QVERIFY(qAbs(double(kept.width()) / kept.height() - double(pixels.width()) / pixels.height()) < 0.01);
        // The whole picture made smaller: points in the middle of squares of its pattern
        // keep their colours.
        const QImage given = photo(pixels, i);
        // 1025 is 25 pixels past 1000, the middle of a 50-pixel square and far from its edges;
        // each point is scaled to the kept size before sampling, and channels may differ by under
        // 30.
        for (const QPoint at : {QPoint(1025, 525), QPoint(2025, 1525), QPoint(3025, 2525)}) {
            const QRgb a = given.pixel(at);
            const QRgb b = kept.pixel(at.x() * kept.width() / pixels.width(), at.y() * kept.height() / pixels.height());
            QVERIFY2(qAbs(qRed(a) - qRed(b)) < 30 && qAbs(qGreen(a) - qGreen(b)) < 30 && qAbs(qBlue(a) - qBlue(b)) < 30,
                     qPrintable(QStringLiteral("%1 against %2 at %3, %4")
                                    .arg(b, 0, 16).arg(a, 0, 16).arg(at.x()).arg(at.y())));
        }
    }
    // One stored picture per picture shown.
    QCOMPARE(r.pictures.size(), count);
    r.checkLimits();
    // The resized pictures survive save and load.
    QVERIFY(PreparedReport::load(r.save()) == r);
}

void TestReportRichContent::tableRowsStayWholeAcrossPages()
{
    // Sixty rows with two-line cells in the last column need at least two sheets.
    const auto doc = richDocument(60, true);
    const PreparedReport r = prepare(QString(), doc.get());
    QVERIFY(r.pageCount() >= 2);
    for (int row = 1; row <= 60; ++row) {
        const int page = pageOf(r, QStringLiteral("A%1").arg(row));
        QVERIFY(page >= 0);
        // A row's cells, including the second line of its last cell, must be on the page of its
        // first cell.
        QCOMPARE(pageOf(r, QStringLiteral("C%1").arg(row)), page);
        QCOMPARE(pageOf(r, QStringLiteral("C%1 низ").arg(row)), page);
    }
    // Every sheet ends with a whole row: its last line is a border, not a cut cell.
    for (int p = 0; p + 1 < r.pageCount(); ++p) {
        // lastText tracks the lowest text bottom and lastLine the lowest horizontal line; a row
        // cut by the page would leave text below the last border.
        double lastText = 0, lastLine = 0;
        for (const PreparedItem& it : r.pages[p].items) {
            if (it.kind == PreparedItem::Kind::Text)
                lastText = std::max(lastText, it.rect.bottom());
            if (it.kind == PreparedItem::Kind::Line && qAbs(it.rect.top() - it.rect.bottom()) < 0.01)
                lastLine = std::max(lastLine, it.rect.top());
        }
        QVERIFY(lastLine > lastText);
    }
}

int runTestReportRichContent(int argc, char** argv)
{
    // qExec runs every slot of the class and returns nonzero when any of them fails.
    TestReportRichContent t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportRichContent.moc"

void TestReportRichContent::rightToLeftLinesPrintEveryWordOnThePage_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QVariant>("content");
    // Held as an int and turned back into HAlign(align) in the test.
    QTest::addColumn<int>("align");       // HAlign of the object
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("edge");    // where the lines stand: left, right, centre, or anywhere

    const QString hebrew = QStringLiteral("שלום עולם זהו טקסט בעברית");
    const QString arabic = QStringLiteral("مرحبا بالعالم هذا نص عربي");
    // Hebrew mixed with a number, a Latin word and a final period, each of which must still be
    // printed once.
    const QString mixed = QStringLiteral("תוכנית 2026 עבור PDF כיתה ה.");
    QString longHebrew;
    // Twelve copies make a paragraph long enough to wrap over several lines of the 120 mm object.
    for (int i = 0; i < 12; ++i)
        longHebrew += hebrew + QStringLiteral(" ");
    longHebrew = longHebrew.trimmed();
    const auto words = [](const QString& s) { return s.split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    const int left = int(HAlign::Left), centre = int(HAlign::Center), right = int(HAlign::Right),
              justify = int(HAlign::Justify);

    QTest::newRow("Hebrew paragraph, stored text") << true << QVariant(rtlRtf({hebrew})) << left << words(hebrew)
                                                   << "right";
    QTest::newRow("Arabic paragraph, stored text") << true << QVariant(rtlRtf({arabic})) << left << words(arabic)
                                                   << "right";
    QTest::newRow("Hebrew with a number and a Latin word") << true << QVariant(rtlRtf({mixed})) << left
                                                           << words(mixed) << "right";
    QTest::newRow("Hebrew and Arabic paragraphs over several lines, justified")
        << true << QVariant(rtlRtf({longHebrew, arabic + QStringLiteral(" ") + arabic + QStringLiteral(" ") + arabic},
                                   "\\qj"))
        << left << words(longHebrew) + words(arabic) + words(arabic) + words(arabic) << "";
    // A left-to-right paragraph in Windows-1251 escapes; its first word "План" also marks the row
    // that skips the right-to-left order check.
    QTest::newRow("Russian paragraph beside them") << true << QVariant(QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0"
                                                   "{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'eb\\'e0\\'ed \\'ed\\'e0 "
                                                   "\\'e3\\'ee\\'e4\\par}"))
                                                   << left << QStringList{"План", "на", "год"} << "left";
    // Plain text rows go through a Text object, whose alignment alone decides where the lines
    // stand.
    QTest::newRow("Hebrew field, left") << false << QVariant(hebrew) << left << words(hebrew) << "left";
    QTest::newRow("Hebrew field, centred") << false << QVariant(hebrew) << centre << words(hebrew) << "centre";
    QTest::newRow("Arabic field, right") << false << QVariant(arabic) << right << words(arabic) << "right";
    QTest::newRow("Hebrew field over several lines, justified") << false << QVariant(longHebrew) << justify
                                                                << words(longHebrew) << "";
}

// Right-to-left lines print every word once, inside their object, words side by side in
// reading order from the right, and the lines where the object's alignment puts them.
void TestReportRichContent::rightToLeftLinesPrintEveryWordOnThePage()
{
    QFETCH(bool, rich);
    QFETCH(QVariant, content);
    QFETCH(int, align);
    QFETCH(QStringList, words);
    QFETCH(QString, edge);
    ReportContext ctx;
    ctx.variables.insert(QStringLiteral("content"), content);
    PreparedReport r;
    // Rich rows pass the RTF through a Rich object, the others the plain string through a Text
    // object.
    ReportEngine::prepare(oneTextObject(rich ? ObjectKind::Rich : ObjectKind::Text, HAlign(align)), ctx, r);
    QCOMPARE(r.pageCount(), 1);
    // The page margin of 10 mm plus the object's x of 20 mm, and 120 mm of object width.
    const double objectLeft = 10 + 20, objectRight = objectLeft + 120;

    QStringList printed;
    QMap<double, QList<QRectF>> lines; // by the line's top
    for (const PreparedItem& it : r.pages[0].items) {
        if (it.kind != PreparedItem::Kind::Text)
            continue;
        // An item may hold several words, so it is split into words before counting.
        printed += it.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(it.rect.width() > 0, qPrintable(it.text));
        QVERIFY2(it.rect.left() >= objectLeft - 0.01 && it.rect.right() <= objectRight + 0.01,
                 qPrintable(QStringLiteral("%1 at %2..%3").arg(it.text).arg(it.rect.left()).arg(it.rect.right())));
        // Items are grouped by their top rounded to 0.01 mm, so the words of one line share a key.
        lines[qRound(it.rect.top() * 100) / 100.0].append(it.rect);
    }
    QStringList expected = words;
    // Sorting both lists compares them as a multiset: every word printed exactly once, whatever
    // the order.
    expected.sort();
    printed.sort();
    QCOMPARE(printed, expected);

    for (QList<QRectF>& line : lines) {
        // Sorted left to right, each word must start no more than 0.01 mm before the previous one
        // ends.
        std::sort(line.begin(), line.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        for (int i = 1; i < line.size(); ++i)
            QVERIFY2(line[i].left() >= line[i - 1].right() - 0.01, "two words of a line overlap");
        // from is the gap to the object's left edge and to the gap to its right; a right-aligned
        // line needs to under 1 mm, a centred one equal gaps within 1 mm.
        const double from = line.first().left() - objectLeft, to = objectRight - line.last().right();
        if (edge == u"left")
            QVERIFY2(from < 1, qPrintable(QString::number(from)));
        else if (edge == u"right")
            QVERIFY2(to < 1, qPrintable(QString::number(to)));
        else if (edge == u"centre")
            QVERIFY2(std::abs(from - to) < 1, qPrintable(QStringLiteral("%1 / %2").arg(from).arg(to)));
    }
    // A right-to-left line reads from the right: its first word stands right of its second.
    if (words.first() != u"План") {
        // Each of the first two words must be printed as an item of its own, since findText
        // compares whole item texts.
        const PreparedItem* first = findText(r.pages[0], words[0]);
        const PreparedItem* second = findText(r.pages[0], words[1]);
        QVERIFY(first && second);
        QVERIFY(first->rect.left() > second->rect.left());
    }
}
