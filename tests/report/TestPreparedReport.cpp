#include "ReportTestUtil.h"

#include "platform/report/DataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/ResidentMemory.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

using namespace qw;

namespace {

PreparedReport sample()
{
    const ReportTemplate t = rt::loadFixture(QStringLiteral("themes.xml"));
    MemoryDataSource themes(QStringLiteral("rdsThemes"), {"ID", "NUM", "NAME", "HOURS", "THEMETEXT"});
    for (int i = 1; i <= 40; ++i)
        themes.addRow({i, i, QStringLiteral("Тема %1 «кавычки» & <теги>").arg(i), i * 1.5, QStringLiteral("Текст ") + QString(i, QChar(0x0416))});
    MemoryDataSource labs(QStringLiteral("rdsThemeLabs"), {"ITEMPOS", "NAME"});
    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("rdsThemes"), &themes}, {QStringLiteral("rdsThemeLabs"), &labs}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    PreparedPage landscape;
    landscape.width = 297;
    landscape.height = 210;
    landscape.marginLeft = 15;
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    PreparedItem pic;
    pic.kind = PreparedItem::Kind::Image;
    pic.rect = QRectF(20, 20, 40, 20);
    pic.image = r.pictureIndex(png);
    landscape.items.append(pic);
    landscape.items.append(r.pages[0].items.value(0));
    r.pages.append(landscape);
    return r;
}

// A stream with a valid header and checksum around any payload: what a crafted file
// looks like, to reach the checks behind the checksum.
QByteArray wrap(const QByteArray& payload, quint16 version = 1)
{
    uLongf size = compressBound(uLong(payload.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(payload.constData()),
              uLong(payload.size()), 6);
    packed.resize(qsizetype(size));
    QByteArray h(20, '\0');
    memcpy(h.data(), "QWPR", 4);
    qToLittleEndian(version, h.data() + 4);
    qToLittleEndian(quint64(payload.size()), h.data() + 8);
    qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size()))), h.data() + 16);
    return h + packed;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray f64(double v)
{
    QByteArray b(8, '\0');
    quint64 u;
    memcpy(&u, &v, 8);
    qToLittleEndian(u, b.data());
    return b;
}

QByteArray pngOf(const QSize& size, QRgb color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

} // namespace

class TestPreparedReport : public QObject {
    Q_OBJECT

private slots:
    void savedPagesLoadBackIdentical();
    void refused_data();
    void refused();
    void limits_data();
    void limits();
    void checkedPagesOpenAgain_data();
    void checkedPagesOpenAgain();
    void everyTruncationRefused();
    void everyFlippedByteRefused();
    void damagedPictureLeavesTheRestOfItsPage();
    void decodedPicturesStayWithinBudget_data();
    void decodedPicturesStayWithinBudget();
    void openedFilesStayWithinBounds_data();
    void openedFilesStayWithinBounds();
};

void TestPreparedReport::savedPagesLoadBackIdentical()
{
    const PreparedReport r = sample();
    QVERIFY(r.pageCount() >= 3);
    const QByteArray bytes = r.save();
    const PreparedReport back = PreparedReport::load(bytes);
    QVERIFY(back == r);
    QCOMPARE(back.save(), bytes);
    QCOMPARE(back.pageText(1), r.pageText(1));
    // An empty report is a report too.
    QVERIFY(PreparedReport::load(PreparedReport().save()) == PreparedReport());
}

void TestPreparedReport::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray newer = PreparedReport().save();
    qToLittleEndian(quint16(9), newer.data() + 4);
    QTest::newRow("not prepared pages") << QByteArray("%PDF-1.4 whatever") << QStringLiteral("Данные не являются подготовленным отчетом.");
    QTest::newRow("newer version") << newer << QStringLiteral("Подготовленный отчет записан в формате версии 9, программа читает версии до 2.");
    QByteArray huge = PreparedReport().save();
    qToLittleEndian(quint64(1) << 40, huge.data() + 8);
    QTest::newRow("size beyond the limit") << huge << QStringLiteral("Подготовленный отчет поврежден: слишком большой объем.");
    QTest::newRow("font count past the data") << wrap(u32(1000000)) << QStringLiteral("Подготовленный отчет поврежден: неверное число записей.");
    QTest::newRow("item count past the data") << wrap(u32(0) + u32(1) + f64(210) + f64(297) + u32(0x7fffffff))
                                              << QStringLiteral("Подготовленный отчет поврежден: неверное число записей.");
    QByteArray item = QByteArray(1, char(1)) + f64(0) + f64(0) + f64(1) + f64(1) + f64(0) + f64(0) + u32(0) + u32(3) + u32(0);
    QTest::newRow("font index out of range") << wrap(u32(0) + u32(1) + f64(210) + f64(297) + u32(1) + item)
                                             << QStringLiteral("Подготовленный отчет поврежден: ссылка на отсутствующий шрифт.");
    QByteArray badKind = item;
    badKind[0] = char(9);
    QTest::newRow("unknown item") << wrap(u32(0) + u32(1) + f64(210) + f64(297) + u32(1) + badKind)
                                  << QStringLiteral("Подготовленный отчет поврежден: неизвестный вид элемента.");
    QByteArray textLen = QByteArray(1, char(2)) + f64(0) + f64(0) + f64(1) + f64(1) + f64(0) + f64(0) + u32(0) + u32(0) + u32(1000);
    QTest::newRow("string past the data") << wrap(u32(0) + u32(1) + f64(210) + f64(297) + u32(1) + textLen)
                                          << QStringLiteral("Подготовленный отчет поврежден: данные обрываются.");
    QTest::newRow("not a number") << wrap(u32(0) + u32(1) + f64(qQNaN()) + f64(297) + u32(0))
                                  << QStringLiteral("Подготовленный отчет поврежден: недопустимое число.");
    QTest::newRow("zero-sized page") << wrap(u32(0) + u32(1) + f64(0) + f64(297) + u32(0))
                                     << QStringLiteral("Подготовленный отчет поврежден: недопустимый размер страницы.");
    const QByteArray v2page = f64(297) + f64(210) + f64(10) + f64(10) + f64(10) + f64(10);
    QByteArray picture = QByteArray(1, char(4)) + f64(0) + f64(0) + f64(1) + f64(1) + f64(0) + f64(0) + u32(0) + u32(0) + u32(0);
    QTest::newRow("picture index out of range") << wrap(u32(0) + u32(0) + u32(1) + v2page + u32(1) + picture, 2)
                                                << QStringLiteral("Подготовленный отчет поврежден: ссылка на отсутствующий рисунок.");
    QTest::newRow("picture past the data") << wrap(u32(0) + u32(1) + u32(1000) + "abcd", 2)
                                           << QStringLiteral("Подготовленный отчет поврежден: данные обрываются.");
    QTest::newRow("picture in a version 1 stream") << wrap(u32(0) + u32(1) + f64(210) + f64(297) + u32(1) + picture)
                                                   << QStringLiteral("Подготовленный отчет поврежден: неизвестный вид элемента.");
    QTest::newRow("negative margin") << wrap(u32(0) + u32(0) + u32(1) + f64(297) + f64(210) + f64(-1) + f64(0) + f64(0) + f64(0) + u32(0), 2)
                                     << QStringLiteral("Подготовленный отчет поврежден: недопустимые поля страницы.");
    QTest::newRow("trailing bytes") << wrap(u32(0) + u32(0) + "x") << QStringLiteral("Подготовленный отчет поврежден: лишние данные в конце.");
    // 73 bytes that would take gigabytes to draw or export as pictures.
    QTest::newRow("page of 10 x 10 m") << wrap(u32(0) + u32(1) + f64(10000) + f64(10000) + u32(0))
                                       << QStringLiteral("Подготовленный отчет слишком велик: страница 1 размером 10000 x 10000 мм, "
                                                         "больше листа, который берет принтер (до 1200 мм).");
    QTest::newRow("page of 2 m, landscape") << wrap(u32(0) + u32(0) + u32(1) + f64(2000) + f64(841) + f64(0).repeated(4) + u32(0), 2)
                                            << QStringLiteral("Подготовленный отчет слишком велик: страница 1 размером 2000 x 841 мм, "
                                                              "больше листа, который берет принтер (до 1200 мм).");
    const QByteArray longText = QByteArray(100001, 'a');
    QTest::newRow("text of 100,001 characters")
        << wrap(u32(0) + u32(1) + f64(210) + f64(297) + u32(1) + QByteArray(1, char(3)) + f64(0).repeated(6) + u32(0) + u32(0)
                + u32(quint32(longText.size())) + longText)
        << QStringLiteral("Подготовленный отчет слишком велик: текст длиннее 100000 знаков.");
    QTest::newRow("font name of 100,001 characters")
        << wrap(u32(1) + u32(quint32(longText.size())) + longText + f64(10) + QByteArray(1, '\0') + u32(0))
        << QStringLiteral("Подготовленный отчет слишком велик: текст длиннее 255 знаков.");
}

void TestPreparedReport::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        PreparedReport::load(bytes);
        QFAIL("loaded");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestPreparedReport::limits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("maxPages");
    QTest::addColumn<quint32>("maxItemsPerPage");
    QTest::addColumn<quint32>("maxItems");
    QTest::addColumn<QString>("message"); // empty: loads
    const QByteArray item = QByteArray(1, char(2)) + f64(0) + f64(0) + f64(1) + f64(1) + f64(0) + f64(0) + u32(0) + u32(0) + u32(0);
    // Texts of 100,000 Cyrillic characters (two bytes each) in a line item, with one font.
    const QByteArray cyrillic = QStringLiteral("ж").repeated(100000).toUtf8();
    const QByteArray longLine = QByteArray(1, char(3)) + f64(0).repeated(6) + u32(0) + u32(0) + u32(quint32(cyrillic.size())) + cyrillic;
    const QByteArray font = u32(1) + u32(5) + "Arial" + f64(10) + QByteArray(1, '\0');
    QTest::newRow("longest text, on A0") << wrap(font + u32(1) + f64(841) + f64(1189) + u32(1) + longLine) << 10u << 10u << 10u
                                         << QString();
    QTest::newRow("texts in all over the limit")
        << wrap(font + u32(11) + (f64(841) + f64(1189) + u32(1) + longLine).repeated(11)) << 20u << 20u << 20u
        << QStringLiteral("Подготовленный отчет слишком велик: больше 1000000 знаков текста.");
    const auto page = [&](int items) { return f64(210) + f64(297) + u32(quint32(items)) + item.repeated(items); };
    const QByteArray threePages = wrap(u32(0) + u32(3) + page(0) + page(0) + page(0));
    const QByteArray busyPage = wrap(u32(0) + u32(2) + page(1) + page(3));
    const QByteArray fourItems = wrap(u32(0) + u32(2) + page(2) + page(2));
    QTest::newRow("pages at the limit") << threePages << 3u << 10u << 10u << QString();
    QTest::newRow("pages over the limit") << threePages << 2u << 10u << 10u
                                          << QStringLiteral("Подготовленный отчет слишком велик: больше 2 страниц.");
    QTest::newRow("items on a page at the limit") << busyPage << 10u << 3u << 10u << QString();
    QTest::newRow("items on a page over the limit") << busyPage << 10u << 2u << 10u
                                                    << QStringLiteral("Подготовленный отчет слишком велик: больше 2 элементов на странице 2.");
    QTest::newRow("items in all at the limit") << fourItems << 10u << 10u << 4u << QString();
    QTest::newRow("items in all over the limit") << fourItems << 10u << 10u << 3u
                                                 << QStringLiteral("Подготовленный отчет слишком велик: больше 3 элементов.");

    // The header's size against what the stream really inflates to.
    const QByteArray pages = PreparedReport().save();
    QByteArray claimsMore = pages;
    qToLittleEndian(quint64(PreparedReport::kMaxBytes), claimsMore.data() + 8);
    QByteArray claimsLess = wrap(u32(0) + u32(3) + page(0) + page(0) + page(0));
    qToLittleEndian(quint64(10), claimsLess.data() + 8);
    const QString sizeMismatch = QStringLiteral("Подготовленный отчет поврежден: объем не совпадает с заголовком.");
    QTest::newRow("header claims more than the stream holds") << claimsMore << 10u << 10u << 10u << sizeMismatch;
    QTest::newRow("stream holds more than the header claims") << claimsLess << 10u << 10u << 10u << sizeMismatch;
}

void TestPreparedReport::limits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, maxPages);
    QFETCH(quint32, maxItemsPerPage);
    QFETCH(quint32, maxItems);
    QFETCH(QString, message);
    PreparedLimits limits;
    limits.maxPages = maxPages;
    limits.maxItemsPerPage = maxItemsPerPage;
    limits.maxItems = maxItems;
    limits.maxTextInAll = 1000000;
    try {
        const PreparedReport r = PreparedReport::load(bytes, limits);
        QVERIFY2(message.isEmpty(), "loaded");
        QVERIFY(r.pageCount() > 0);
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestPreparedReport::checkedPagesOpenAgain_data()
{
    QTest::addColumn<PreparedReport>("report");
    QTest::addColumn<bool>("accepted");
    // Bytes that do not compress, as photographs' are.
    const auto noise = [](qsizetype size) {
        QByteArray b(size, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (char& c : b)
            c = char(gen.bounded(256));
        return b;
    };
    const auto withPicture = [](const QByteArray& bytes) {
        PreparedReport r;
        r.pictures.append(bytes);
        r.pages.append(PreparedPage{});
        return r;
    };
    QTest::newRow("pictures well within the file") << withPicture(noise(960 * 1024)) << true;
    QTest::newRow("pictures filling the file") << withPicture(noise(1024 * 1024 - 100)) << false;
    PreparedReport text;
    text.fonts.append(PreparedFont{QStringLiteral("Arial"), 10});
    for (int p = 0; p < 10; ++p) {
        PreparedPage page;
        for (int i = 0; i < 2000; ++i) {
            PreparedItem t;
            t.rect = QRectF(10, 10 + i % 250, 190, 5);
            t.baseline = 4;
            t.text = QStringLiteral("Тема урока");
            page.items.append(t);
        }
        text.pages.append(page);
    }
    QTest::newRow("text beyond the file, well compressed") << text << false;
}

// What the report engine accepts opens again: the checks made on prepared pages bound the
// size of the file they are saved to as loading does.
void TestPreparedReport::checkedPagesOpenAgain()
{
    QFETCH(PreparedReport, report);
    QFETCH(bool, accepted);
    PreparedLimits limits;
    limits.maxBytes = 1024 * 1024;
    const QByteArray saved = report.save();
    try {
        report.checkLimits(limits);
        QVERIFY2(accepted, "accepted");
        QVERIFY(PreparedReport::load(saved, limits) == report);
    } catch (const ReportError& e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Подготовленный отчет слишком велик: больше 1 МБ."));
        // Refused rightly: the file would not open.
        QVERIFY_THROWS_EXCEPTION(ReportError, PreparedReport::load(saved, limits));
    }
}

void TestPreparedReport::everyTruncationRefused()
{
    const QByteArray bytes = sample().save();
    for (qsizetype n = 0; n < bytes.size(); n += std::max<qsizetype>(1, bytes.size() / 300)) {
        try {
            PreparedReport::load(bytes.left(n));
            QFAIL(qPrintable(QStringLiteral("loaded %1 of %2 bytes").arg(n).arg(bytes.size())));
        } catch (const ReportError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Подготовленный отчет")) ||
                    e.message().startsWith(QStringLiteral("Данные не являются")));
        }
    }
}

void TestPreparedReport::everyFlippedByteRefused()
{
    const QByteArray bytes = sample().save();
    for (qsizetype i = 0; i < bytes.size(); i += std::max<qsizetype>(1, bytes.size() / 300)) {
        QByteArray bad = bytes;
        bad[i] = char(bad[i] ^ 0x01);
        // Bit 0 of the flags word is the one byte a reader may ignore.
        if (i == 6)
            continue;
        QVERIFY_THROWS_EXCEPTION(ReportError, PreparedReport::load(bad));
    }
}

void TestPreparedReport::damagedPictureLeavesTheRestOfItsPage()
{
    PreparedReport r = sample();
    QCOMPARE(r.pictures.size(), 1);
    QVERIFY(!r.picture(0).isNull());
    // A stream whose picture bytes are not a picture (checksum and all else sound).
    r.pictures[0] = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, 'z');
    const PreparedReport back = PreparedReport::load(r.save());
    QVERIFY(back.picture(0).isNull());
    const PreparedPage& last = back.pages.last();
    QCOMPARE(last.items.size(), 2);
    QCOMPARE(last.items[1].text, r.pages.last().items[1].text);
    QImage sheet(300, 220, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    paintPreparedPage(p, back, back.pageCount() - 1, 1.0);
    p.end();
    QCOMPARE(sheet.pixel(40, 30), qRgb(255, 255, 255)); // where the picture would be
    QVERIFY(!HtmlExporter::html(back).contains("<img "));
}

void TestPreparedReport::decodedPicturesStayWithinBudget_data()
{
    QTest::addColumn<bool>("sameBytes");
    // A small file whose pictures, once drawn, would take 300 MB when all were kept.
    QTest::newRow("one picture stored twelve times") << true;
    QTest::newRow("twelve different pictures") << false;
}

// A prepared-report file with many large pictures, drawn page by page as the preview and
// the printer do: the decoded pictures kept stay within a bound, and the same bytes are
// decoded once.
void TestPreparedReport::decodedPicturesStayWithinBudget()
{
    QFETCH(bool, sameBytes);
    const QSize side(2500, 2500);
    PreparedReport r;
    for (int i = 0; i < 12; ++i) {
        // Added to the list directly, as a crafted file holds them.
        r.pictures.append(pngOf(side, sameBytes ? qRgb(10, 20, 30) : qRgb(10 * i, 20, 30)));
        PreparedPage page;
        PreparedItem pic;
        pic.kind = PreparedItem::Kind::Image;
        pic.rect = QRectF(20, 20, 40, 40);
        pic.image = quint32(i);
        page.items.append(pic);
        r.pages.append(page);
    }
    const QByteArray file = r.save();
    QVERIFY(file.size() < 1024 * 1024);
    const PreparedReport back = PreparedReport::load(file);

    QElapsedTimer t;
    t.start();
    QImage sheet(300, 300, QImage::Format_RGB32);
    const qint64 grown = test::peakGrowth([&] {
        for (int page = 0; page < back.pageCount(); ++page) {
            sheet.fill(Qt::white);
            QPainter p(&sheet);
            paintPreparedPage(p, back, page, 1.0);
        }
    });
    QCOMPARE(sheet.pixel(40, 40), qRgb(sameBytes ? 10 : 110, 20, 30));
    QVERIFY2(grown < 150ll * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QVERIFY2(t.elapsed() < 30000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
    if (sameBytes)
        QCOMPARE(back.picture(11).cacheKey(), back.picture(0).cacheKey());
}

void TestPreparedReport::openedFilesStayWithinBounds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    const auto picturePage = [](PreparedReport& r, QList<quint32> pictures) {
        PreparedPage page;
        for (quint32 index : pictures) {
            PreparedItem pic;
            pic.kind = PreparedItem::Kind::Image;
            pic.rect = QRectF(10, 10 + index % 20, 100, 100);
            pic.image = index;
            page.items.append(pic);
        }
        r.pages.append(page);
    };
    const auto textPage = [](PreparedReport& r, int items, const QString& text) {
        if (r.fonts.isEmpty())
            r.fonts.append(PreparedFont{QStringLiteral("Arial"), 10});
        PreparedPage page;
        for (int i = 0; i < items; ++i) {
            PreparedItem t;
            t.rect = QRectF(10, 10 + i % 250, 190, 5);
            t.baseline = 4;
            t.text = text;
            page.items.append(t);
        }
        r.pages.append(page);
    };
    {
        // Picture bytes that are no picture, many megabytes of them, in a small file.
        PreparedReport r;
        for (int i = 0; i < 7; ++i)
            r.pictures.append("\x89PNG" + QByteArray(30 * 1024 * 1024 - 4 - i, '\0'));
        picturePage(r, {0});
        QTest::newRow("picture bytes inflating to 210 MB") << r.save() << false;
    }
    {
        PreparedReport r;
        QList<quint32> all;
        for (int i = 0; i < 10; ++i) {
            r.pictures.append(pngOf(QSize(5600, 5600), qRgb(10 * i, 20, 30)));
            all.append(quint32(i));
        }
        picturePage(r, all);
        // Each is beyond what one picture may decode to: none is drawn, the page stays light.
        QTest::newRow("ten pictures of 5600 x 5600 on one page") << r.save() << true;
    }
    {
        PreparedReport r;
        textPage(r, 200, QStringLiteral("ж").repeated(100000));
        QTest::newRow("twenty million characters on one page") << r.save() << false;
    }
    {
        PreparedReport r;
        for (int i = 0; i < 2000; ++i)
            r.fonts.append(PreparedFont{QString::number(i) + QString(30000, QLatin1Char('f')), 10});
        textPage(r, 1, QStringLiteral("текст"));
        QTest::newRow("two thousand fonts of 30,000-character names") << r.save() << false;
    }
    {
        // A page at the bounds: one large picture, a full sheet of text, fonts of long names.
        PreparedReport r;
        r.pictures.append(pngOf(QSize(4000, 4000), qRgb(200, 20, 30)));
        for (int i = 0; i < 100; ++i)
            r.fonts.append(PreparedFont{QString::number(i) + QString(200, QLatin1Char('f')), 10});
        textPage(r, 100, QStringLiteral("Тема урока. ").repeated(83));
        PreparedItem picture;
        picture.kind = PreparedItem::Kind::Image;
        picture.rect = QRectF(10, 10, 100, 100);
        r.pages.last().items.append(picture);
        QTest::newRow("a page at the bounds") << r.save() << true;
    }
}

// Opening a prepared-pages file in the preview and drawing each of its pages twice (as
// paging through it and back does) stays within 300 MB and 10 s; a file that would take
// more is refused on opening, and the message names the file.
void TestPreparedReport::openedFilesStayWithinBounds()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    QVERIFY(file.size() < 1024 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.qwp"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    file.clear();
    QString refusal;
    QElapsedTimer clock;
    clock.start();
    const qint64 grown = test::peakGrowth([&] {
        ReportPreview preview;
        try {
            preview.loadPrepared(path);
        } catch (const ReportError& e) {
            refusal = e.message();
            return;
        }
        QImage sheet(420, 600, QImage::Format_RGB32);
        for (int pass = 0; pass < 2; ++pass)
            for (int page = 0; page < preview.report().pageCount(); ++page) {
                sheet.fill(Qt::white);
                QPainter p(&sheet);
                paintPreparedPage(p, preview.report(), page, 2.0);
            }
    });
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(grown < 300ll * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QVERIFY2(elapsed < 10000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QVERIFY2(refusal.isEmpty() == accepted, qPrintable(refusal));
    if (!accepted)
        QVERIFY2(refusal.contains(path), qPrintable(refusal));
}

int runTestPreparedReport(int argc, char** argv)
{
    TestPreparedReport t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestPreparedReport.moc"
