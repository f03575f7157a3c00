/*
 * Exercises ReportEngine::prepare on in-memory data. It covers master-detail linking, group
 * headings kept with their rows, band splitting across pages, side-by-side sub-reports, growing
 * rich text, objects that push down what stands below, row hooks that restyle objects, number
 * formats, page numbers with the page total, appended templates, variables and value callbacks,
 * error messages, and limits on size and layout time. The helpers in the anonymous namespace read
 * a PreparedReport back: texts collects a page's text items, findText and bottomOf locate them,
 * linesWith gathers lines by prefix over all pages, and checkBodyLimit asserts that no text
 * crosses a height. Most tests fill MemoryDataSource rows, put them in a ReportContext, prepare
 * into a fresh PreparedReport and compare rt::pageLines; several also write a PDF for inspection.
 */
#include "ReportTestUtil.h"

#include "platform/report/DataSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/TemplateXml.h"
#include "platform/report/TextLayouter.h"
#include "tests/support/ResidentMemory.h"

#include <QtTest>

#include <algorithm>

using namespace qw;

namespace {

// Text items of a page with their vertical extent.
QList<const PreparedItem*> texts(const PreparedReport& r, int page)
{
    QList<const PreparedItem*> out;
    // The pointers point into r.pages, so they stay valid only while r is not changed.
    for (const PreparedItem& it : r.pages[page].items)
        if (it.kind == PreparedItem::Kind::Text)
            out.append(&it);
    return out;
}

// Returns the first item on the page whose text equals the argument exactly, or nullptr; callers
// QVERIFY the result before using it.
const PreparedItem* findText(const PreparedReport& r, int page, const QString& text)
{
    for (const PreparedItem* it : texts(r, page))
        if (it->text == text)
            return it;
    return nullptr;
}

// Where a text laid out over several lines ends on the first page.
double bottomOf(const PreparedReport& r, const QString& text)
{
    // A grown object prints one item per line, so every item whose text is part of the whole text
    // counts toward the bottom. The result is 0 when nothing matches.
    double bottom = 0;
    for (const PreparedItem* it : texts(r, 0))
        if (text.contains(it->text))
            bottom = std::max(bottom, it->rect.bottom());
    return bottom;
}

// Lines that start with `prefix`, in reading order over all pages, with their page.
QList<QPair<int, QString>> linesWith(const PreparedReport& r, const QString& prefix)
{
    QList<QPair<int, QString>> out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const QString& l : rt::pageLines(r, p))
            if (l.startsWith(prefix))
                out.append({p, l});
    return out;
}

// No text line may reach into the footer or past the sheet.
void checkBodyLimit(const PreparedReport& r, double limit, const QString& except = {})
{
    // Only items whose top lies above the limit are checked, so a page footer placed below it is
    // ignored. An empty except skips nothing; otherwise items containing it, such as page numbers,
    // are skipped. The 0.01 allows for rounding.
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PreparedItem* it : texts(r, p))
            if ((except.isEmpty() || !it->text.contains(except)) && it->rect.top() < limit)
                QVERIFY2(it->rect.bottom() <= limit + 0.01,
                         qPrintable(QStringLiteral("page %1: \"%2\" ends at %3").arg(p + 1).arg(it->text).arg(it->rect.bottom())));
}

void savePdf(const PreparedReport& r, const QString& name)
{
    // Writes name.pdf into rt::outputDir() for a person to look at; the tests do not check the
    // file.
    PdfExporter pdf;
    pdf.exportReport(r, rt::outputDir() + QLatin1Char('/') + name + QStringLiteral(".pdf"));
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    void masterDetailFollowsMasterRow();
    void detailFieldInMasterBandFollowsMasterRow();
    void nestedGroupsKeptWithFirstRow_data();
    void nestedGroupsKeptWithFirstRow();
    void tallBandSplitsAtLineOrMoves_data();
    void tallBandSplitsAtLineOrMoves();
    void subreportsSideBySideSplitOnOwnLines();
    void richTextGrowsAcrossPages_data();
    void richTextGrowsAcrossPages();
    void grownObjectMovesWhatStandsBelow_data();
    void grownObjectMovesWhatStandsBelow();
    void curriculumHeadingLabelsFollowTheirValues();
    void rowHookChangesStyleAlignFillVisibility_data();
    void rowHookChangesStyleAlignFillVisibility();
    void hourCellsFormattedWithCommaAndHiddenZeros();
    void pageNumbersAndTotalPages_data();
    void pageNumbersAndTotalPages();
    void appendedTemplatesKeepTheirOrientation();
    void variablesAndValueCallback();
    void countSourceDrivesRows();
    void errors_data();
    void errors();
    void oversizedPreparationStopped_data();
    void oversizedPreparationStopped();
    void longUnbrokenTextLaidOutInLinearTime_data();
    void longUnbrokenTextLaidOutInLinearTime();
};

void TestReportEngine::masterDetailFollowsMasterRow()
{
    const ReportTemplate t = rt::loadFixture(QStringLiteral("themes.xml"));
    MemoryDataSource themes(QStringLiteral("rdsThemes"), {"ID", "NUM", "NAME", "HOURS", "THEMETEXT"},
                            {{1, 1, QStringLiteral("Числа"), 12.5, QStringLiteral("Текст первой темы")},
                             {2, 2, QStringLiteral("Дроби"), 3.0, QVariant()},
                             {3, 3, QStringLiteral("Уравнения"), 0.0, QStringLiteral("Текст третьей темы")}});
    MemoryDataSource labs(QStringLiteral("rdsThemeLabs"), {"THEMEID", "ITEMPOS", "NAME"},
                          {{1, 1, QStringLiteral("Работа А")},
                           {3, 1, QStringLiteral("Работа В")},
                           {1, 2, QStringLiteral("Работа Б")}});
    // setMaster maps the master's ID field to the parameter id, and addFilter keeps only lab rows
    // whose THEMEID equals it. Theme 3's lab sits between theme 1's two labs, so the filter, not
    // row order, picks each theme's items. Theme 2 has none.
    labs.setMaster(&themes, {{QStringLiteral("id"), QStringLiteral("ID")}});
    labs.addFilter(QStringLiteral("THEMEID"), QStringLiteral("id"));

    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("rdsThemes"), &themes}, {QStringLiteral("rdsThemeLabs"), &labs}};
    // Child1 prints only when the current theme has text. Theme 2's THEMETEXT is null, so it
    // prints just its name and hours.
    ctx.beforeBandPrint = [](ReportHookContext& h) {
        if (h.bandName() == QLatin1String("MasterData1"))
            h.setBandVisible(QStringLiteral("Child1"), !h.value(QStringLiteral("rdsThemes"), QStringLiteral("THEMETEXT")).isNull());
    };
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    savePdf(r, QStringLiteral("master-detail"));

    QCOMPARE(r.pageCount(), 1);
    // Hours print with a comma and two decimals: 12.5 becomes "12,50" and 0.0 becomes "0,00".
    const QStringList expected = {
        QStringLiteral("1. Числа"),
        QStringLiteral("Количество часов: 12,50 ч."),
        QStringLiteral("Содержание темы:"),
        QStringLiteral("Текст первой темы"),
        QStringLiteral("Практические, лабораторные и другие виды работ:"),
        QStringLiteral("1. Работа А"),
        QStringLiteral("2. Работа Б"),
        QStringLiteral("2. Дроби"),
        QStringLiteral("Количество часов: 3,00 ч."),
        QStringLiteral("3. Уравнения"),
        QStringLiteral("Количество часов: 0,00 ч."),
        QStringLiteral("Содержание темы:"),
        QStringLiteral("Текст третьей темы"),
        QStringLiteral("Практические, лабораторные и другие виды работ:"),
        QStringLiteral("1. Работа В"),
        QStringLiteral("Конец отчета"),
        QStringLiteral("стр.№1"),
    };
    QCOMPARE(rt::pageLines(r, 0), expected);
    // The footer sits at the bottom of the sheet, right-aligned.
    const PreparedItem* footer = findText(r, 0, QStringLiteral("стр.№1"));
    QVERIFY(footer);
    // The sheet is 297 with a bottom margin of 10, so a 6-high footer may start no higher than
    // 281, allowing for rounding. Its right edge must lie within 0.05 of 199.5.
    QVERIFY(footer->rect.top() >= 297 - 10 - 6 - 0.01);
    QVERIFY(qAbs(footer->rect.right() - (10 + 190 - 0.5)) < 0.05);
}

// A master band that prints a field of its detail (a sum per theme) shows the detail row
// of its own master row, not the one read for the first theme.
void TestReportEngine::detailFieldInMasterBandFollowsMasterRow()
{
    const ReportTemplate t = loadTemplate(R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="sums">
 <page name="Page1" width="210" height="297" margins="10 10 10 10" font-family="Arial" font-size="10">
  <band type="master-data" name="MasterData1" height="6" dataset="rdsThemes">
   <text name="memSum" x="0" y="0" width="190" height="6">[rdsThemes."NAME"]: [rdsSum."QLSUM"] ч.</text>
  </band>
 </page>
</report>)");
    MemoryDataSource themes(QStringLiteral("rdsThemes"), {"ID", "NAME"},
                            {{1, QStringLiteral("Числа")}, {2, QStringLiteral("Дроби")}, {3, QStringLiteral("Уравнения")}});
    // Only themes 3 and 1 have sums, and in that order. Theme 2 finds no detail row, so its field
    // prints empty and leaves a double space: "Дроби:  ч.".
    MemoryDataSource sums(QStringLiteral("rdsSum"), {"THEMEID", "QLSUM"}, {{3, 4}, {1, 2}});
    sums.setMaster(&themes, {{QStringLiteral("id"), QStringLiteral("ID")}});
    sums.addFilter(QStringLiteral("THEMEID"), QStringLiteral("id"));
    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("rdsThemes"), &themes}, {QStringLiteral("rdsSum"), &sums}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    QCOMPARE(rt::pageLines(r, 0), (QStringList{QStringLiteral("Числа: 2 ч."), QStringLiteral("Дроби:  ч."),
                                               QStringLiteral("Уравнения: 4 ч.")}));
}

void TestReportEngine::nestedGroupsKeptWithFirstRow_data()
{
    // Different row counts per paragraph make chapter and paragraph boundaries fall at different
    // places relative to page ends.
    QTest::addColumn<int>("rowsPerPara");
    for (int n : {3, 5, 6, 7, 9, 11})
        QTest::addRow("%d rows", n) << n;
}

void TestReportEngine::nestedGroupsKeptWithFirstRow()
{
    QFETCH(int, rowsPerPara);
    const ReportTemplate t = rt::loadFixture(QStringLiteral("groups.xml"));
    MemoryDataSource rds(QStringLiteral("rds"), {"CHAPTER", "PARA", "NAME"});
    QStringList names;
    // There are 5 chapters of 4 paragraphs each, every one with rowsPerPara rows. With 3 rows per
    // paragraph that gives 60 named rows, kept in names in the order they were added.
    for (int c = 1; c <= 5; ++c)
        for (int p = 1; p <= 4; ++p)
            for (int i = 1; i <= rowsPerPara; ++i) {
                const QString n = QStringLiteral("Блок %1.%2.%3").arg(c).arg(p).arg(i);
                rds.addRow({c, p, n});
                names << n;
            }
    ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("rds"), &rds);
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    // The test means something only if the rows run over at least one page break.
    QVERIFY(r.pageCount() > 1);

    // Every row once, in order.
    QStringList rows;
    for (const auto& l : linesWith(r, QStringLiteral("Блок ")))
        rows << l.second;
    QCOMPARE(rows, names);

    // Headings: one chapter heading per chapter, a paragraph heading per paragraph of each
    // chapter (paragraph 1 of chapter 2 gets its own), and none left at a page's end.
    QCOMPARE(linesWith(r, QStringLiteral("Глава ")).size(), 5);
    QCOMPARE(linesWith(r, QStringLiteral("Параграф ")).size(), 20);
    QVERIFY(!linesWith(r, QStringLiteral("Параграф 2.1")).isEmpty());
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList lines = rt::pageLines(r, p);
        QVERIFY(!lines.isEmpty());
        // A page that ends in a chapter or paragraph heading would leave that heading apart from
        // its first row.
        QVERIFY2(lines.last().startsWith(QStringLiteral("Блок ")),
                 qPrintable(QStringLiteral("page %1 ends with \"%2\"").arg(p + 1).arg(lines.last())));
    }
    // 287 is the sheet's 297 less its 10 bottom margin.
    checkBodyLimit(r, 297 - 10);
}

void TestReportEngine::tallBandSplitsAtLineOrMoves_data()
{
    // splitLines is the line count of the band that may split; wholeLines is that of the band
    // expected to move to the next sheet whole. wholeOnOneSheet says whether that second band fits
    // on one sheet.
    QTest::addColumn<int>("splitLines");
    QTest::addColumn<int>("wholeLines");
    QTest::addColumn<bool>("wholeOnOneSheet");
    QTest::newRow("split then move") << 150 << 30 << true;
    QTest::newRow("short split then move") << 20 << 45 << true;
    // A band that cannot split but is taller than a sheet is split all the same.
    QTest::newRow("unsplittable taller than a sheet") << 5 << 90 << false;
}

void TestReportEngine::tallBandSplitsAtLineOrMoves()
{
    QFETCH(int, splitLines);
    QFETCH(int, wholeLines);
    QFETCH(bool, wholeOnOneSheet);
    const ReportTemplate t = rt::loadFixture(QStringLiteral("split.xml"));
    QStringList a, b;
    // Each line carries a three-digit number, "Деление 001" and so on. The lines are joined with
    // newlines into the one field of a single row, so one band holds them all.
    for (int i = 1; i <= splitLines; ++i)
        a << QStringLiteral("Деление %1").arg(i, 3, 10, QLatin1Char('0'));
    for (int i = 1; i <= wholeLines; ++i)
        b << QStringLiteral("Целиком %1").arg(i, 3, 10, QLatin1Char('0'));
    MemoryDataSource rds(QStringLiteral("rds"), {"TEXT"}, {{a.join(QLatin1Char('\n'))}});
    MemoryDataSource whole(QStringLiteral("rdsWhole"), {"TEXT"}, {{b.join(QLatin1Char('\n'))}});
    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("rds"), &rds}, {QStringLiteral("rdsWhole"), &whole}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    savePdf(r, QStringLiteral("split-%1-%2").arg(splitLines).arg(wholeLines));

    QStringList gotA, gotB;
    QSet<int> pagesOfB;
    for (const auto& l : linesWith(r, QStringLiteral("Деление ")))
        gotA << l.second;
    for (const auto& l : linesWith(r, QStringLiteral("Целиком "))) {
        gotB << l.second;
        pagesOfB.insert(l.first);
    }
    QCOMPARE(gotA, a);
    QCOMPARE(gotB, b);
    // The whole band's lines must land on a single page exactly when the row says it fits.
    QCOMPARE(pagesOfB.size() == 1, wholeOnOneSheet);
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList lines = rt::pageLines(r, p);
        // Every page, including those a split band continues on, starts with the page header and
        // ends with its page number.
        QCOMPARE(lines.first(), QStringLiteral("Верхний колонтитул"));
        QCOMPARE(lines.last(), QString::number(p + 1));
    }
    // Body text may not pass 279, so no split line runs into the footer area.
    checkBodyLimit(r, 297 - 10 - 8, QString());
}

void TestReportEngine::subreportsSideBySideSplitOnOwnLines()
{
    const ReportTemplate t = rt::loadFixture(QStringLiteral("subreports.xml"));
    MemoryDataSource themes(QStringLiteral("rdsThemes"), {"ID"}, {{1}, {2}});
    MemoryDataSource dsA(QStringLiteral("dsA"), {"THEMEID", "NAME"});
    MemoryDataSource dsB(QStringLiteral("dsB"), {"THEMEID", "TAG", "NAME"});
    MemoryDataSource dsC(QStringLiteral("dsC"), {"THEMEID", "NAME"});
    QStringList a, bb, c;
    for (int th = 1; th <= 2; ++th) {
        for (int i = 1; i <= 45; ++i) {
            a << QStringLiteral("А%1-%2 дидактическая единица темы").arg(th).arg(i, 2, 10, QLatin1Char('0'));
            dsA.addRow({th, a.last()});
        }
        for (int i = 1; i <= 60; ++i) {
            bb << QStringLiteral("Б%1-%2 результат").arg(th).arg(i, 2, 10, QLatin1Char('0'));
            dsB.addRow({th, QStringLiteral("Вид %1").arg((i - 1) / 20 + 1), bb.last()});
        }
        for (int i = 1; i <= 95; ++i) {
            c << QStringLiteral("В%1-%2 действие").arg(th).arg(i, 2, 10, QLatin1Char('0'));
            dsC.addRow({th, c.last()});
        }
    }
    for (MemoryDataSource* d : {&dsA, &dsB, &dsC}) {
        d->setMaster(&themes, {{QStringLiteral("id"), QStringLiteral("ID")}});
        d->addFilter(QStringLiteral("THEMEID"), QStringLiteral("id"));
    }
    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("rdsThemes"), &themes}, {QStringLiteral("dsA"), &dsA},
                    {QStringLiteral("dsB"), &dsB}, {QStringLiteral("dsC"), &dsC}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    savePdf(r, QStringLiteral("subreports"));
    QVERIFY(r.pageCount() >= 3);

    // Each column holds its own lines, complete and in order, within its own strip.
    struct Column {
        QString prefix;
        double left, right;
        QStringList expected;
    };
    // Three strips, from 10 to 72, 74 to 136 and 138 to 200. An item counts for a column only if
    // it lies wholly inside that column's strip.
    const QList<Column> columns = {{QStringLiteral("А"), 10, 72, a},
                                   {QStringLiteral("Б"), 74, 136, bb},
                                   {QStringLiteral("В"), 138, 200, c}};
    for (const Column& col : columns) {
        QStringList got;
        for (int p = 0; p < r.pageCount(); ++p) {
            QList<const PreparedItem*> items;
            for (const PreparedItem* it : texts(r, p))
                if (it->rect.left() >= col.left - 0.01 && it->rect.right() <= col.right + 0.01)
                    items.append(it);
            // Justified lines come as words: join the words of one line.
            std::stable_sort(items.begin(), items.end(), [](auto x, auto y) {
                // Items whose tops differ by more than 0.01 are ordered by top; items on the same
                // line are ordered left to right.
                return qAbs(x->rect.top() - y->rect.top()) > 0.01 ? x->rect.top() < y->rect.top()
                                                                  : x->rect.left() < y->rect.left();
            });
            QString line;
            double top = -1;
            auto flush = [&] {
                // Only lines that start with the column's letter followed by a digit are kept.
                // This drops "Вид" headings and any other text in the strip, for example keeping
                // "А1-01 ..." but not a heading.
                if (line.startsWith(col.prefix) && line.size() > 1 && line[1].isDigit())
                    got << line;
                line.clear();
            };
            for (const PreparedItem* it : items) {
                if (qAbs(it->rect.top() - top) > 0.01) {
                    flush();
                    top = it->rect.top();
                }
                line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + it->text;
            }
            flush();
        }
        QCOMPARE(got, col.expected);
    }
    // Group headings of the middle column: one per kind and theme, in its strip.
    int tags = 0;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PreparedItem* it : texts(r, p))
            if (it->text.startsWith(QStringLiteral("Вид ")) && it->rect.left() >= 74 && it->rect.right() <= 136)
                ++tags;
    // Three kinds for each of two themes give six headings.
    QCOMPARE(tags, 6);
    // The column separators continue on every sheet the band covers.
    for (int p = 0; p < r.pageCount(); ++p) {
        int vertical = 0;
        for (const PreparedItem& it : r.pages[p].items)
            if (it.kind == PreparedItem::Kind::Line && qAbs(it.rect.left() - 73) < 0.01)
                ++vertical;
        QVERIFY2(vertical >= 1, qPrintable(QStringLiteral("page %1 has no separator").arg(p + 1)));
    }
    checkBodyLimit(r, 297 - 10);
}

void TestReportEngine::richTextGrowsAcrossPages_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("plain text") << QStringLiteral("plain");
    QTest::newRow("rtf") << QStringLiteral("rtf");
}

void TestReportEngine::richTextGrowsAcrossPages()
{
    QFETCH(QString, format);
    // The RTF case needs RtfExporter::available(); without it the row is skipped, not failed.
    if (format == QLatin1String("rtf") && !RtfExporter::available())
        QSKIP("the rich-text layer is not built");
    const ReportTemplate t = rt::loadFixture(QStringLiteral("richtext.xml"));
    QStringList paragraphs;
    for (int i = 1; i <= 90; ++i)
        paragraphs << QStringLiteral("Абзац %1 пояснительной записки").arg(i, 2, 10, QLatin1Char('0'));
    QByteArray content;
    if (format == QLatin1String("plain")) {
        QString h;
        for (const QString& p : paragraphs)
            h += p + QStringLiteral(" текст.\n");
        content = h.toUtf8();
    } else {
        content = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
        for (const QString& p : paragraphs) {
            content += "{\\b ";
            for (QChar ch : p)
                content += ch.unicode() < 128 ? QByteArray(1, char(ch.unicode()))
                                              : "\\u" + QByteArray::number(ch.unicode()) + "?";
            content += "} text.\\par ";
        }
        content += "}";
    }
    ReportContext ctx;
    // The content reaches the template through the variable retext, as bytes, and the title
    // through title.
    ctx.variables = {{QStringLiteral("retext"), content}, {QStringLiteral("title"), QStringLiteral("Пояснительная записка")}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    savePdf(r, QStringLiteral("richtext-") + format);
    QVERIFY(r.pageCount() >= 2);

    QStringList got;
    for (const auto& l : linesWith(r, QStringLiteral("Абзац ")))
        got << l.second.section(QLatin1Char(' '), 0, 3);
    QCOMPARE(got, paragraphs);
    // Bold runs of RTF stay bold; plain text has none.
    const PreparedItem* first = nullptr;
    for (const PreparedItem* it : texts(r, 0))
        if (it->text.startsWith(QStringLiteral("Абзац 01")))
            first = it;
    QVERIFY(first);
    QCOMPARE(r.fonts[int(first->font)].bold, format == QLatin1String("rtf"));
    // The object under the rich text moved below its last line, on the last page.
    const QStringList last = rt::pageLines(r, r.pageCount() - 1);
    // The last line of the last page is its page number, so the object placed under the text is
    // the one before it.
    QCOMPARE(last.at(last.size() - 2), QStringLiteral("После текста"));
    QCOMPARE(rt::pageLines(r, 0).first(), QStringLiteral("Пояснительная записка"));
    for (int p = 0; p < r.pageCount(); ++p)
        QCOMPARE(rt::pageLines(r, p).last(), QStringLiteral("стр.№ %1").arg(p + 1));
    // Body text may not pass 280; the page-number items are left out of the check.
    checkBodyLimit(r, 297 - 10 - 7, QStringLiteral("стр.№"));
}

void TestReportEngine::grownObjectMovesWhatStandsBelow_data()
{
    QTest::addColumn<QString>("grown");  // the object of the first line that takes three lines
    QTest::newRow("value") << QStringLiteral("Value1");
    QTest::newRow("label") << QStringLiteral("Label1");
}

// Lines of a label, its value and a unit, one under the other. When an object of the first
// line grows, the whole second line moves below it together: a value never stands beside
// the next line's label.
void TestReportEngine::grownObjectMovesWhatStandsBelow()
{
    // Builds a template in code: one master band with no dataset and rowCount 1, so it prints
    // once. Its seven objects all have grow and shift set, laid out in lines at heights 0, 8 and
    // 16.
    ReportTemplate t;
    ReportPage p;
    p.name = QStringLiteral("Page1");
    ReportBand b;
    b.type = BandType::MasterData;
    b.name = QStringLiteral("MasterData1");
    b.rowCount = 1;
    b.height = 20;
    b.stretch = true;
    const auto add = [&b](const QString& name, double x, double y, double width, const QString& text) {
        ReportObject o;
        o.kind = ObjectKind::Text;
        o.name = name;
        o.x = x;
        o.y = y;
        o.width = width;
        o.height = 6;
        o.text = text;
        o.grow = o.shift = true;
        b.objects << o;
    };
    QFETCH(QString, grown);
    const QString longText = QStringLiteral("первый второй третий четвертый пятый шестой седьмой восьмой");
    // Only one object of the first line gets the long text, so only that one grows to several
    // lines.
    add(QStringLiteral("Label1"), 0, 0, 40, grown == u"Label1" ? longText : QStringLiteral("Метка 1"));
    add(QStringLiteral("Value1"), 45, 0, 40, grown == u"Value1" ? longText : QStringLiteral("Значение 1"));
    add(QStringLiteral("Label2"), 0, 8, 40, QStringLiteral("Метка 2"));
    add(QStringLiteral("Value2"), 45, 8, 40, QStringLiteral("Значение 2"));
    add(QStringLiteral("Unit2"), 90, 8, 20, QStringLiteral("кг"));
    add(QStringLiteral("Label3"), 0, 16, 40, QStringLiteral("Метка 3"));
    add(QStringLiteral("Value3"), 45, 16, 40, QStringLiteral("Значение 3"));
    p.bands << b;
    t.pages << p;
    ReportContext ctx;
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);

    const double grownBottom = bottomOf(r, longText);
    const PreparedItem* label1 = findText(r, 0, QStringLiteral("Метка 1"));
    const PreparedItem* value1 = findText(r, 0, QStringLiteral("Значение 1"));
    QVERIFY(grownBottom > 12);  // three lines at least
    // Whichever of Label1 and Value1 kept its short text is the first line's object that did not
    // grow.
    const PreparedItem* first = label1 ? label1 : value1;
    QVERIFY(first);
    const QStringList second{"Метка 2", "Значение 2", "кг"};
    const PreparedItem* label2 = findText(r, 0, second[0]);
    QVERIFY(label2);
    // The second line must start no higher than the grown object's last line ends.
    QVERIFY2(label2->rect.top() >= grownBottom - 0.01, qPrintable(QString::number(label2->rect.top())));
    for (const QString& text : second) {
        const PreparedItem* it = findText(r, 0, text);
        QVERIFY(it);
        // All three objects of the second line, including the unit, share one top, so they moved
        // together.
        QCOMPARE(it->rect.top(), label2->rect.top());
    }
    // The line after it keeps its distance.
    QCOMPARE(findText(r, 0, QStringLiteral("Метка 3"))->rect.top() - label2->rect.top(), 8.0);
    QCOMPARE(findText(r, 0, QStringLiteral("Значение 3"))->rect.top(), findText(r, 0, QStringLiteral("Метка 3"))->rect.top());
    // The grown object's own line stays where it was designed.
    QVERIFY(first->rect.top() < label2->rect.top() - 8);
}

// The curriculum print's heading: a long speciality of the school grows over lines, and
// the status and year below it move down with their labels.
void TestReportEngine::curriculumHeadingLabelsFollowTheirValues()
{
    // Loads a real template from the source tree and keeps only its Header1 band, so only the
    // heading is laid out.
    ReportTemplate t = loadTemplateFile(QStringLiteral(QW_SOURCE_DIR "/reports/korvel3/repPlanCrossTab.xml"));
    QList<ReportBand>& bands = t.pages[0].bands;
    bands.erase(std::remove_if(bands.begin(), bands.end(), [](const ReportBand& b) { return b.name != u"Header1"; }),
                bands.end());
    QCOMPARE(bands.size(), 1);
    // Forty repetitions make the speciality text run over many lines.
    const QString specs = QStringList(40, QStringLiteral("углубленное изучение")).join(QLatin1Char(' '));
    ReportContext ctx;
    // afterData runs once data is filled in, so these assignments replace whatever the heading
    // objects would otherwise print.
    ctx.afterData = [&](ReportHookContext& h) {
        const QString name = h.object()->name;
        if (name == u"memSpecs")
            h.object()->text = specs;
        else if (name == u"memStatus")
            h.object()->text = QStringLiteral("Действующий");
        else if (name == u"memYear")
            h.object()->text = QStringLiteral("2026");
    };
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    const double specsBottom = bottomOf(r, specs);
    const PreparedItem* status = findText(r, 0, QStringLiteral("Действующий"));
    const PreparedItem* year = findText(r, 0, QStringLiteral("2026"));
    QVERIFY(status && year);
    QVERIFY2(status->rect.top() >= specsBottom - 0.01, qPrintable(QString::number(status->rect.top())));
    // Each label must end up on the same line as its value after the value moved down.
    QCOMPARE(findText(r, 0, QStringLiteral("Статус:"))->rect.top(), status->rect.top());
    QCOMPARE(findText(r, 0, QStringLiteral("Год внедрения:"))->rect.top(), year->rect.top());
}

void TestReportEngine::rowHookChangesStyleAlignFillVisibility_data()
{
    // One row for each branch of the hook's chain, in the order the hook tests them. Type 0 is
    // tested before the order, so it wins even with an order of 3.
    QTest::addColumn<int>("itemType");
    QTest::addColumn<int>("orderNum");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("silver");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("fullNumShown");
    QTest::newRow("type 0, negative order: italic on silver") << 0 << -1 << false << true << true << false << false;
    QTest::newRow("type 0 wins over order >= 0") << 0 << 3 << false << true << true << false << false;
    QTest::newRow("order >= 0: bold centred") << 5 << 2 << true << false << false << true << false;
    QTest::newRow("type 18: bold left") << 18 << -1 << true << false << false << false << false;
    QTest::newRow("type 29: regular") << 29 << -1 << false << false << false << false << false;
    QTest::newRow("type 31: bold italic") << 31 << -1 << true << true << false << false << false;
    QTest::newRow("other: full number shown") << 7 << -1 << false << false << false << false << true;
}

void TestReportEngine::rowHookChangesStyleAlignFillVisibility()
{
    QFETCH(int, itemType);
    QFETCH(int, orderNum);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, silver);
    QFETCH(bool, centred);
    QFETCH(bool, fullNumShown);
    const ReportTemplate t = rt::loadFixture(QStringLiteral("unitreport.xml"));
    // The row under test comes second, after a row that sets every attribute the other
    // way, so that nothing carries over from one row to the next.
    MemoryDataSource ds(QStringLiteral("frxDBDataset1"), {"ID", "NAME", "NUM", "ORDERNUM", "FULLNUM", "ITEMTYPE"},
                        {{1, QStringLiteral("Предыдущая"), QStringLiteral("1"), 9, QStringLiteral("9.9"), 0},
                         {2, QStringLiteral("Строка"), QStringLiteral("7"), orderNum, QStringLiteral("1.2.7"), itemType}});
    ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("frxDBDataset1"), &ds);
    ctx.afterData = [](ReportHookContext& h) {
        ObjectState* o = h.object();
        if (o->name != QLatin1String("frxDBDataset1NAME"))
            return;
        const int type = h.value(QStringLiteral("frxDBDataset1"), QStringLiteral("ITEMTYPE")).toInt();
        const int order = h.value(QStringLiteral("frxDBDataset1"), QStringLiteral("ORDERNUM")).toInt();
        // Every attribute is reset before the branches run. Otherwise the first row's italic,
        // silver fill and hidden numbers would carry into the second.
        o->font.bold = o->font.italic = false;
        o->fill = QColor();
        o->hAlign = HAlign::Left;
        h.object(QStringLiteral("frxDBDataset1NUM"))->visible = false;
        h.object(QStringLiteral("frxDBDataset1FULLNUM"))->visible = false;
        if (type == 0) {
            o->font.italic = true;
            o->fill = QColor(0xC0, 0xC0, 0xC0);
        } else if (order >= 0) {
            o->font.bold = true;
            o->hAlign = HAlign::Center;
        } else if (type == 18 || type == 21) {
            o->font.bold = true;
        } else if (type == 29) {
        } else if (type == 31) {
            o->font.bold = o->font.italic = true;
        } else {
            h.object(QStringLiteral("frxDBDataset1FULLNUM"))->visible = true;
        }
    };
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    const PreparedItem* name = findText(r, 0, QStringLiteral("Строка"));
    QVERIFY(name);
    QCOMPARE(r.fonts[int(name->font)].bold, bold);
    QCOMPARE(r.fonts[int(name->font)].italic, italic);
    // Centring is judged by the middle of the printed name lying within 0.05 of 115. Left-aligned
    // text does not land there.
    const double centre = 10 + 20 + 85;
    QCOMPARE(qAbs(name->rect.center().x() - centre) < 0.05, centred);
    bool hasSilver = false;
    for (const PreparedItem& it : r.pages[0].items)
        if (it.kind == PreparedItem::Kind::Rect && it.rect.top() <= name->rect.top() && it.rect.bottom() >= name->rect.bottom())
            hasSilver = hasSilver || it.color == qRgb(0xC0, 0xC0, 0xC0);
    QCOMPARE(hasSilver, silver);
    // NUM prints "7" for the tested row and is hidden in every branch.
    QVERIFY(!findText(r, 0, QStringLiteral("7")));
    // FULLNUM is shown only by the final else branch, which covers types that match nothing else.
    QCOMPARE(findText(r, 0, QStringLiteral("1.2.7")) != nullptr, fullNumShown);
}

void TestReportEngine::hourCellsFormattedWithCommaAndHiddenZeros()
{
    const ReportTemplate t = rt::loadFixture(QStringLiteral("curriculum.xml"));
    MemoryDataSource title(QStringLiteral("rdsPlanTitle"), {"NAME"}, {{QStringLiteral("Учебный план 2024")}});
    // Hours print with a comma and two decimals, while zeros and nulls print nothing. So 4.0, 12.5
    // and 16.5 print as "4,00", "12,50" and "16,50", H3 and H4 are blank, and the all-zero row
    // prints only its subject.
    MemoryDataSource hours(QStringLiteral("rdsSubjectHours"), {"SUBJECTNAME", "H1", "H2", "H3", "H4", "HSUMM"},
                           {{QStringLiteral("Математика"), 4.0, 12.5, 0.0, QVariant(), 16.5},
                            {QStringLiteral("Музыка"), 0.0, 0.0, 0.0, 0.0, 0.0}});
    ReportContext ctx;
    ctx.datasets = {{QStringLiteral("rdsPlanTitle"), &title}, {QStringLiteral("rdsSubjectHours"), &hours}};
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    savePdf(r, QStringLiteral("curriculum"));
    QCOMPARE(r.pageCount(), 1);
    QVERIFY(r.pages[0].landscape());
    const QStringList lines = rt::pageLines(r, 0);
    QCOMPARE(lines.value(0), QStringLiteral("Учебный план 2024"));
    QCOMPARE(lines.value(1), QStringLiteral("Учебные предметы I II III IV Всего"));
    QCOMPARE(lines.value(2), QStringLiteral("Математика 4,00 12,50 16,50"));
    QCOMPARE(lines.value(3), QStringLiteral("Музыка"));
    // The "Всего" column is filled on the header and on every row, zero or not.
    int green = 0;
    for (const PreparedItem& it : r.pages[0].items)
        if (it.kind == PreparedItem::Kind::Rect && it.color == qRgb(152, 204, 0))
            ++green;
    // The green total column gives one filled cell on the header plus one on each of the two rows,
    // three in all.
    QCOMPARE(green, 3);
}

void TestReportEngine::pageNumbersAndTotalPages_data()
{
    QTest::addColumn<int>("pagesBefore");
    QTest::addColumn<QString>("where");   // of the text "[Page#] из [TotalPages#]": header, footer
    QTest::addColumn<QString>("change");  // narrow, outline, hook, twice, or none
    QTest::addColumn<int>("layouts");     // how often the pages are laid out
    QTest::newRow("alone") << 0 << "header" << "" << 1;
    QTest::newRow("appended after two pages") << 2 << "header" << "" << 1;
    QTest::newRow("in the page footer") << 0 << "footer" << "" << 1;
    // Each place is filled in where it stood, though the first one's digits move the second.
    QTest::newRow("twice in one text") << 0 << "header" << "twice" << 1;
    QTest::newRow("appended, in the page footer") << 2 << "footer" << "" << 1;
    // The total is filled in where the page's number stood only while that keeps the lines.
    QTest::newRow("where the total's digits break the line") << 0 << "header" << "narrow" << 2;
    QTest::newRow("also in an outline entry") << 0 << "header" << "outline" << 2;
    QTest::newRow("in a text a hook rewrites") << 0 << "header" << "hook" << 2;
}

// Every page prints its number and the count of pages of the whole report; the pages are
// laid out once unless the count changes what prints besides the number itself.
void TestReportEngine::pageNumbersAndTotalPages()
{
    QFETCH(int, pagesBefore);
    QFETCH(QString, where);
    QFETCH(QString, change);
    QFETCH(int, layouts);
    ReportTemplate t = rt::loadFixture(QStringLiteral("pagenumbers.xml"));
    ReportPage& page = t.pages[0];
    ReportBand& numbers = page.bands[0];
    ReportBand& rows = page.bands[1];
    rows.rowCount = 700; // over twenty pages: the count has more digits than the first pages' numbers
    if (where == u"footer")
        numbers.type = BandType::PageFooter;
    ReportObject& text = numbers.objects[0];
    // Measures "1 из 1" on one line and makes the object only slightly wider. With grow set, "1 из
    // 25" then needs a second line, so the total changes the layout and the pages are laid out
    // again.
    if (change == u"narrow") {
        // Wide enough for "1 из 1" on one line, not for "1 из 25".
        PreparedReport scratch;
        double height = 0;
        const LayoutItems one = layoutPlainText(QStringLiteral("1 из 1"), page.font, 200, HAlign::Left, true, scratch, &height);
        QCOMPARE(int(one.size()), 1);
        text.width = one[0].item.rect.width() + 1 + 0.2;
        text.hAlign = HAlign::Left;
        text.grow = true;
    } else if (change == u"twice") {
        // A second placeholder is appended to the same text; the expected line adds the total in
        // brackets.
        text.text += QStringLiteral(" ([<TotalPages#>])");
    } else if (change == u"outline") {
        // The outline entry depends on the total, so it too has to be filled in after the count is
        // known.
        rows.outline = QStringLiteral("Строка [Line#] из [TotalPages#]");
    }
    ReportContext ctx;
    int rowsLaidOut = 0;
    // Counts MasterData1 prints: 700 per layout, so 1400 means the pages were laid out twice.
    ctx.beforeBandPrint = [&](ReportHookContext& h) {
        if (h.bandName() == u"MasterData1")
            ++rowsLaidOut;
    };
    // The hook rewrites the text that holds the page number, so the run lays the pages out again;
    // the expected line uses "/" in place of "из".
    if (change == u"hook")
        ctx.afterData = [](ReportHookContext& h) {
            if (h.object()->name == u"memPages")
                h.object()->text.replace(QStringLiteral(" из "), QStringLiteral(" / "));
        };
    PreparedReport r;
    // Blank pages added beforehand count toward both the number and the total. With two of them,
    // the first new page prints "3 из N", where N includes them.
    for (int i = 0; i < pagesBefore; ++i)
        r.pages.append(PreparedPage{});
    ReportEngine::prepare(t, ctx, r, pagesBefore > 0);
    QCOMPARE(rowsLaidOut, 700 * layouts);
    const int total = r.pageCount();
    QVERIFY(total - pagesBefore > 20);
    int printed = 0;
    for (int p = pagesBefore; p < total; ++p) {
        // simplified collapses the whitespace between items into single spaces, so the page number
        // text can be matched as one string.
        const QString text = r.pageText(p).simplified();
        QString number = QStringLiteral("%1 %2 %3").arg(p + 1).arg(change == u"hook" ? "/" : "из").arg(total);
        if (change == u"twice")
            number += QStringLiteral(" (%1)").arg(total);
        if (where == u"footer")
            QVERIFY2(text.endsWith(QLatin1Char(' ') + number), qPrintable(text.right(40)));
        else
            QVERIFY2(text.startsWith(number + QLatin1Char(' ')), qPrintable(text.left(40)));
        printed += int(text.count(QStringLiteral("Строка ")));
    }
    QCOMPARE(printed, 700);
    QVERIFY(r.pageText(total - 1).contains(QStringLiteral("Строка 700")));
    if (change == u"outline")
        QCOMPARE(r.outline.first().text, QStringLiteral("Строка 1 из %1").arg(total));
}

void TestReportEngine::appendedTemplatesKeepTheirOrientation()
{
    const ReportTemplate title = rt::loadFixture(QStringLiteral("title.xml"));
    const ReportTemplate note = rt::loadFixture(QStringLiteral("richtext.xml"));
    const ReportTemplate numbers = rt::loadFixture(QStringLiteral("pagenumbers.xml"));

    MemoryDataSource titleTexts(QStringLiteral("rdsThemeTitle"), {"TITLETEXT1", "TITLETEXT2", "TITLETEXT3", "TITLETEXT4"},
                                {{QStringLiteral("Школа № 1"), QStringLiteral("Согласовано\nЗаместитель директора\n_______"),
                                  QStringLiteral("Утверждаю\nДиректор"), QStringLiteral("Рассмотрен")}});
    ReportContext tctx;
    tctx.datasets.insert(QStringLiteral("rdsThemeTitle"), &titleTexts);
    // The callback answers every name: two known ones get values, and every other name gets an
    // empty string.
    tctx.getValue = [](const QString& name, QVariant& v) {
        if (name == QLatin1String("varEduYear"))
            v = QStringLiteral("2012/2013");
        else if (name == QLatin1String("varEduSubjectName"))
            v = QStringLiteral("Математика");
        else
            v = QString();
        return true;
    };
    PreparedReport r;
    // The title is prepared first. The note and page-number templates follow with the append flag,
    // each keeping the orientation of its own pages.
    ReportEngine::prepare(title, tctx, r);
    ReportContext nctx;
    nctx.variables = {{QStringLiteral("retext"), QStringLiteral("Записка")}, {QStringLiteral("title"), QStringLiteral("Заголовок")}};
    ReportEngine::prepare(note, nctx, r, true);
    ReportContext pctx;
    ReportEngine::prepare(numbers, pctx, r, true);
    savePdf(r, QStringLiteral("appended"));

    // Five pages in all; the page-number template prints the total of the whole report, hence "3
    // из 5" on its first page.
    QCOMPARE(r.pageCount(), 5);
    QVERIFY(r.pages[0].landscape());
    QVERIFY(!r.pages[1].landscape());
    QVERIFY(r.pages[2].landscape());
    const QStringList t0 = rt::pageLines(r, 0);
    // The title texts grew and pushed what lies under them down, in design order.
    QCOMPARE(t0.value(0), QStringLiteral("Школа № 1"));
    QCOMPARE(t0.indexOf(QStringLiteral("Тематический план")) > t0.indexOf(QStringLiteral("_______")), true);
    // The double space is how the template prints the year between its fixed words.
    QVERIFY(t0.contains(QStringLiteral("на 2012/2013  учебный год")));
    QVERIFY(t0.contains(QStringLiteral("По предмету Математика")));
    QCOMPARE(t0.last(), QStringLiteral("Рассмотрен"));
    QCOMPARE(rt::pageLines(r, 1).first(), QStringLiteral("Заголовок"));
    QCOMPARE(rt::pageLines(r, 1).last(), QStringLiteral("стр.№ 2"));
    QCOMPARE(rt::pageLines(r, 2).first(), QStringLiteral("3 из 5"));

    // A part that fails leaves what was prepared before untouched.
    ReportContext bad;
    const PreparedReport before = r;
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportEngine::prepare(rt::loadFixture(QStringLiteral("themes.xml")), bad, r, true));
    QVERIFY(r == before);
}

void TestReportEngine::variablesAndValueCallback()
{
    ReportTemplate t;
    ReportPage p;
    p.name = QStringLiteral("Page1");
    ReportBand b;
    b.type = BandType::ReportTitle;
    b.height = 40;
    auto text = [](const QString& name, double y, const QString& s) {
        ReportObject o;
        o.name = name;
        o.y = y;
        o.width = 150;
        o.height = 6;
        o.text = s;
        return o;
    };
    // Each object shows a different source. a reads ctx.variables; b falls through to getValue's
    // default; c mixes the built-in [Date] with an unclosed bracket that prints as written; d
    // reads a day count through getValue and formats it as a date.
    b.objects << text(QStringLiteral("a"), 0, QStringLiteral("ФИО: [ФИО]"))
              << text(QStringLiteral("b"), 7, QStringLiteral("Группа: [ГРУППАЗДОРОВЬЯ]"))
              << text(QStringLiteral("c"), 14, QStringLiteral("[Date] [Unclosed"))
              << text(QStringLiteral("d"), 21, QStringLiteral("[<ДатаЗамера>]"));
    b.objects.last().format.kind = DisplayFormat::Kind::Date;
    b.objects.last().format.format = QStringLiteral("dd.mm.yyyy");
    p.bands << b;
    t.pages << p;

    ReportContext ctx;
    ctx.date = QDate(2025, 3, 1);
    ctx.variables.insert(QStringLiteral("ФИО"), QStringLiteral("Иванов Иван"));
    // The callback answers every name, so a printing "Иванов Иван" shows that ctx.variables is
    // consulted before getValue.
    ctx.getValue = [](const QString& name, QVariant& v) {
        if (name == QStringLiteral("ДатаЗамера")) {
            v = 45717.0; // 1 March 2025 as a day count
            return true;
        }
        v = QStringLiteral("нет данных");
        return true;
    };
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    QCOMPARE(rt::pageLines(r, 0), (QStringList{QStringLiteral("ФИО: Иванов Иван"), QStringLiteral("Группа: нет данных"),
                                                QStringLiteral("01.03.2025 [Unclosed"), QStringLiteral("01.03.2025")}));
}

void TestReportEngine::countSourceDrivesRows()
{
    // One empty record, then each recommendation: the count is items + 1.
    const QStringList recs = {QStringLiteral("Первая рекомендация"), QStringLiteral("Вторая рекомендация")};
    ReportTemplate t;
    ReportPage p;
    p.name = QStringLiteral("Page1");
    ReportBand b;
    b.type = BandType::MasterData;
    b.name = QStringLiteral("MasterData1");
    b.dataset = QStringLiteral("frUserDataset1");
    b.height = 5;
    b.stretch = true;
    ReportObject o;
    o.kind = ObjectKind::Rich;
    o.name = QStringLiteral("Rich1");
    o.width = 190;
    o.height = 5;
    o.grow = true;
    o.text = QStringLiteral("[current]");
    b.objects << o;
    p.bands << b;
    t.pages << p;

    // The dataset is told to yield recs.size() + 1 records, here 3. onFirst fires for record 1 and
    // clears current; onNext receives records 2 and 3 and maps them to recs[0] and recs[1].
    CountDataSource ds(QStringLiteral("frUserDataset1"), int(recs.size()) + 1);
    QString current;
    QList<int> seen;
    ds.onFirst = [&] { current.clear(); seen << 1; };
    ds.onNext = [&](int rec) { current = recs.value(rec - 2); seen << rec; };
    ReportContext ctx;
    ctx.datasets.insert(QStringLiteral("frUserDataset1"), &ds);
    // Returning false for any other name leaves those names to the engine's other sources.
    ctx.getValue = [&](const QString& name, QVariant& v) {
        if (name != QLatin1String("current"))
            return false;
        v = current;
        return true;
    };
    PreparedReport r;
    ReportEngine::prepare(t, ctx, r);
    // The empty first record prints a rich text with no content, so only the two recommendations
    // appear as lines.
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
    QCOMPARE(rt::pageLines(r, 0), (QStringList{QStringLiteral("Первая рекомендация"), QStringLiteral("Вторая рекомендация")}));
}

void TestReportEngine::errors_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing dataset") << "dataset" << QStringLiteral("Набор данных \"nowhere\" не найден.");
    QTest::newRow("query without a connection") << "query" << QStringLiteral("Нет соединения с базой данных для набора данных \"qryX\".");
    QTest::newRow("sub-reports in a circle") << "cycle" << QStringLiteral("Вложенные отчеты \"A\" ссылаются друг на друга по кругу.");
}

void TestReportEngine::errors()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    ReportTemplate t;
    ReportPage p;
    p.name = QStringLiteral("Page1");
    ReportBand b;
    b.type = BandType::MasterData;
    b.height = 5;
    // By default the band points at a dataset nobody supplies. The query case instead gives it a
    // template query but no ctx.database.
    b.dataset = QStringLiteral("nowhere");
    if (what == QLatin1String("query")) {
        t.queries << ReportQuery{QStringLiteral("qryX"), QStringLiteral("select 1 from rdb$database"), {}};
        b.dataset = QStringLiteral("qryX");
    }
    if (what == QLatin1String("cycle")) {
        // In the cycle case, page A's band holds the same sub-report object, which points back to
        // A.
        b.dataset.clear();
        b.rowCount = 1;
        ReportObject s;
        s.kind = ObjectKind::Subreport;
        s.page = QStringLiteral("A");
        s.width = 50;
        b.objects << s;
        ReportPage a;
        a.name = QStringLiteral("A");
        a.subreport = true;
        ReportBand ab;
        ab.type = BandType::MasterData;
        ab.rowCount = 1;
        ab.height = 5;
        ab.objects << s;
        a.bands << ab;
        t.pages << a;
    }
    p.bands << b;
    // Prepended so that Page1 is the first page and the one that starts the run.
    t.pages.prepend(p);
    ReportContext ctx;
    int stops = 0;
    ctx.progressStop = [&] { ++stops; };
    PreparedReport r;
    try {
        ReportEngine::prepare(t, ctx, r);
        QFAIL("no error");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), message);
    }
    // The progress window is closed on failure too.
    QCOMPARE(stops, 1);
}

void TestReportEngine::oversizedPreparationStopped_data()
{
    QTest::addColumn<QByteArray>("bands");
    QTest::addColumn<QString>("message");
    // Builds the expected refusal from the limit's value and its unit word, as the engine's
    // message formats them.
    const auto stopped = [](quint64 limit, const char* what) {
        return QStringLiteral("Отчет слишком велик: больше %1 %2. Подготовка остановлена.").arg(limit).arg(QString::fromUtf8(what));
    };
    // Each row takes a line, so pages fill up and kMaxPages is reached first.
    QTest::newRow("a row per line, rows beyond any page count")
        << QByteArray(R"(<band type="master-data" name="md" height="6" rows="100000000">
                           <text name="t" x="0" y="0" width="100" height="6">Строка [Line#]</text></band>)")
        << stopped(ReportEngine::kMaxPages, "страниц");
    // Rows of height 0 never fill a page, so only the count of bands and objects can stop them.
    QTest::newRow("rows that take no room")
        << QByteArray(R"(<band type="master-data" name="md" height="0" rows="100000000">
                           <text name="t" x="0" y="0" width="100" height="0"/></band>)")
        << stopped(ReportEngine::kMaxObjects, "полос и объектов");
    // Three nested levels of 100000000 rows each: the rows inside a single outer row alone exceed
    // the object limit.
    QTest::newRow("sub-reports of many rows inside one row")
        << QByteArray(R"(<band type="master-data" name="md" height="5" rows="100000000">
                           <subreport name="s" x="0" y="0" width="100" height="5" page="A"/></band></page>
                         <page name="A" width="210" height="297" subreport="1">
                          <band type="master-data" name="mdA" height="5" rows="100000000">
                           <subreport name="s2" x="0" y="0" width="100" height="5" page="B"/></band></page>
                         <page name="B" width="210" height="297" subreport="1">
                          <band type="master-data" name="mdB" height="1" rows="100000000">
                           <text name="t" x="0" y="0" width="100" height="1">[Line#]</text></band>)")
        << stopped(ReportEngine::kMaxObjects, "полос и объектов");
}

// A stored template that asks for far more than any report prints: preparation stops with
// a message, within bounded time and memory, and the report it was to go into is unchanged.
void TestReportEngine::oversizedPreparationStopped()
{
    QFETCH(QByteArray, bands);
    QFETCH(QString, message);
    const ReportTemplate t = loadTemplate(R"(<?xml version="1.0" encoding="UTF-8"?>
<report format="qw-report" version="1" name="large">
 <page name="Page1" width="210" height="297" margins="10 10 10 10" font-family="Arial" font-size="10">)"
                                          + bands + "</page></report>");
    ReportContext ctx;
    PreparedReport r;
    // One page is already there and the run appends. After the refusal, that one page must be all
    // that remains.
    r.pages.append(PreparedPage());
    QElapsedTimer timer;
    timer.start();
    QString said;
    const qint64 grown = test::peakGrowth([&] {
        try {
            ReportEngine::prepare(t, ctx, r, true);
        } catch (const ReportError& e) {
            said = e.message();
        }
    });
    QCOMPARE(said, message);
    // The ceilings are 60 seconds and 150 MB of memory growth.
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QVERIFY2(grown < 150ll * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    QCOMPARE(r.pageCount(), 1);
}

void TestReportEngine::longUnbrokenTextLaidOutInLinearTime_data()
{
    QTest::addColumn<QString>("unit"); // repeated to the length of the text
    QTest::addColumn<int>("align");
    QTest::newRow("letters") << QStringLiteral("абвгд") << int(HAlign::Left);
    QTest::newRow("letters, justified") << QStringLiteral("абвгд") << int(HAlign::Justify);
    // The second unit has a character beyond the basic plane, which takes two UTF-16 code units.
    // With the "z", the unit is 3 units long, so 25000 / 3 gives 8333 repetitions.
    QTest::newRow("characters beyond the basic plane") << QStringLiteral("z\U0001D400") << int(HAlign::Left);
}

// A text without a place to break, in an object a few characters wide: laying it out takes
// time in proportion to its length (four times the text at most twelve times as long, the
// best of three each), and every character is printed once, in order, within the object.
void TestReportEngine::longUnbrokenTextLaidOutInLinearTime()
{
    QFETCH(QString, unit);
    QFETCH(int, align);
    FontSpec font;
    font.family = QStringLiteral("Arial");
    font.size = 10;
    const double width = 10;
    // Each length is laid out three times and the fastest run is kept, which damps scheduling
    // noise. Only the items of the last run are handed back.
    const auto layout = [&](int length, LayoutItems* items) {
        const QString text = unit.repeated(length / unit.size());
        qint64 best = -1;
        for (int i = 0; i < 3; ++i) {
            PreparedReport doc;
            QElapsedTimer timer;
            timer.start();
            LayoutItems out = layoutPlainText(text, font, width, HAlign(align), true, doc, nullptr);
            best = best < 0 ? timer.elapsed() : std::min(best, timer.elapsed());
            if (items)
                *items = std::move(out);
        }
        return best;
    };
    LayoutItems items;
    const qint64 smallMs = layout(25000, nullptr);
    const qint64 largeMs = layout(100000, &items);
    qInfo("laid out 25000 characters in %lld ms, 100000 in %lld ms", qlonglong(smallMs), qlonglong(largeMs));
    // The 25 ms floor keeps a very fast small run from making the bound too tight. For example, a
    // 10 ms small run still allows 300 ms for the large one.
    QVERIFY2(largeMs <= 12 * std::max<qint64>(smallMs, 25), qPrintable(QStringLiteral("%1 ms against %2 ms").arg(largeMs).arg(smallMs)));
    QString printed;
    for (const LayoutItem& it : items) {
        // Every printed piece must fit the object's width of 10.
        QVERIFY(it.item.rect.right() <= width + 0.01);
        printed += it.item.text;
    }
    // The pieces joined in order must give back exactly the text that went in.
    QCOMPARE(printed, unit.repeated(100000 / unit.size()));
}

// Runs every private slot through QTest::qExec and returns its result, which is zero when all of
// them passed.
int runTestReportEngine(int argc, char** argv)
{
    TestReportEngine t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportEngine.moc"
