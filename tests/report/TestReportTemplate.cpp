/*
 * Qt Test suite for the report template XML reader and writer (loadTemplate, loadTemplateFile,
 * saveTemplate). It covers round trips of fixture files and of a hand-built model, tolerance of
 * unknown markup, refusal of malformed input, size limits, and robustness against truncated or
 * corrupted bytes. Each slot ending in _data fills a table that QtTest feeds, row by row, to the
 * slot of the same name without the suffix through QFETCH. Refusals are expected as ReportError
 * exceptions, and their messages are compared either exactly or by substring.
 */
#include "ReportTestUtil.h"

#include "platform/report/ReportError.h"
#include "platform/report/TemplateXml.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qw;

// QtTest runs the private slots in declaration order. No state is shared between slots, because
// each builds its own input.
class TestReportTemplate : public QObject {
    Q_OBJECT

private slots:
    void fixturesRoundTripToTheSameBytes_data();
    void fixturesRoundTripToTheSameBytes();
    void modelSurvivesSaveAndLoad();
    void unknownElementsAreSkipped();
    void refused_data();
    void refused();
    void limits_data();
    void limits();
    void hostileAttributesRefusedNamingTheFile_data();
    void hostileAttributesRefusedNamingTheFile();
    void attributesPerElementAtTheCap_data();
    void attributesPerElementAtTheCap();
    void damagedBytesNeverCrash();
};

void TestReportTemplate::fixturesRoundTripToTheSameBytes_data()
{
    QTest::addColumn<QString>("file");
    // Fixtures are read straight from the source tree through the QW_SOURCE_DIR prefix. Each row
    // is named after the file so a failure names the fixture.
    QDirIterator it(QStringLiteral(QW_SOURCE_DIR "/tests/report/templates"), {QStringLiteral("*.xml")});
    while (it.hasNext()) {
        const QString f = it.next();
        QTest::newRow(qPrintable(QFileInfo(f).fileName())) << f;
    }
}

// Compares the second save with the first, not with the fixture's own bytes. This checks that the
// writer is stable after one pass and that reloading gives an equal model.
void TestReportTemplate::fixturesRoundTripToTheSameBytes()
{
    QFETCH(QString, file);
    const ReportTemplate t = loadTemplateFile(file);
    const QByteArray once = saveTemplate(t);
    const ReportTemplate again = loadTemplate(once);
    QVERIFY(again == t);
    QCOMPARE(saveTemplate(again), once);
}

// Builds a model that sets many fields at once, including non-ASCII names and XML-special
// characters, so that escaping and every attribute the writer emits are exercised.
void TestReportTemplate::modelSurvivesSaveAndLoad()
{
    ReportTemplate t;
    // The characters <, & and > must be escaped inside an attribute value to survive.
    t.name = QStringLiteral("Отчет <&>");
    // The style name is reused by o.style below, so the object refers to an existing style.
    t.styles << ReportStyle{QStringLiteral("Основной текст"), FontSpec{QStringLiteral("Times New Roman"), 12, false, true, true, false, QColor(10, 20, 30)}, QColor(1, 2, 3)};
    // One parameter is linked to a field of another query; the second has empty link fields, which
    // must come back empty rather than missing.
    t.queries << ReportQuery{QStringLiteral("qryDetail"), QStringLiteral("select * from T where id = :id and a < 5"),
                             {{QStringLiteral("id"), QStringLiteral("qryMaster"), QStringLiteral("ID")}, {QStringLiteral("p"), {}, {}}}};
    ReportPage p;
    p.name = QStringLiteral("Page1");
    p.width = 297;
    p.height = 210;
    p.marginLeft = 12.5;
    p.font = FontSpec{QStringLiteral("Arial Narrow"), 9, true, false, false, true, Qt::black};
    ReportBand b;
    b.type = BandType::GroupHeader;
    b.name = QStringLiteral("GroupHeader1");
    b.height = 7.25;
    b.condition = QStringLiteral("rds.\"NAME\"");
    b.keepWithData = b.stretch = b.allowSplit = b.printIfDetailEmpty = true;
    b.visible = false;
    b.child = QStringLiteral("Child1");
    ReportObject o;
    o.name = QStringLiteral("m1");
    o.x = 1;
    o.y = 2;
    o.width = 3;
    o.height = 4;
    // Leading spaces, a newline, markup, an ampersand, the CDATA terminator ]]> and a trailing tab
    // all have to come back unchanged, with no trimming and no split.
    o.text = QStringLiteral("  [rds.\"A\"]\n  <b>x</b> & ]]> \t");
    o.style = QStringLiteral("Основной текст");
    o.hasFont = true;
    o.font = FontSpec{QStringLiteral("Arial"), 16, true, false, false, false, QColor(255, 0, 0)};
    o.hAlign = HAlign::Justify;
    o.vAlign = VAlign::Bottom;
    o.wordWrap = false;
    o.grow = o.shift = o.stretchToBand = true;
    o.frame = FrameSpec{true, false, true, true, 0.5, QColor(0, 0, 255)};
    o.fill = QColor(152, 204, 0);
    o.format = DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("%2.2f"), QStringLiteral(","), true};
    b.objects << o;
    // Only width, frame width and stretch are set, so the line otherwise round-trips the default
    // field values.
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.width = 100;
    line.frame.width = 0.75;
    line.stretchToBand = true;
    b.objects << line;
    ReportObject sub;
    sub.kind = ObjectKind::Subreport;
    sub.name = QStringLiteral("sb");
    // Names the second page added below; without p2 the load would be refused as a dangling
    // sub-report, as in refused_data.
    sub.page = QStringLiteral("Page2");
    sub.x = 50;
    sub.width = 60;
    b.objects << sub;
    p.bands << b;
    ReportObject rich;
    rich.kind = ObjectKind::Rich;
    rich.text = QStringLiteral("{\\rtf1 {\\b x}}");
    p.objects << rich;
    t.pages << p;
    ReportPage p2;
    p2.name = QStringLiteral("Page2");
    p2.subreport = true;
    t.pages << p2;

    const ReportTemplate back = loadTemplate(saveTemplate(t));
    QCOMPARE(back.pages.size(), 2);
    // Checking the text on its own first gives a readable diff, whereas the whole-model QVERIFY
    // below only reports false.
    QCOMPARE(back.pages[0].bands[0].objects[0].text, o.text);
    QVERIFY(back.pages[0].bands[0] == b);
    QVERIFY(back == t);
}

void TestReportTemplate::unknownElementsAreSkipped()
{
    // The root carries an unknown attribute and the band carries future. The script, chart and
    // picture elements are unknown, the band type cross-tab is unknown, and an unknown element
    // sits inside text.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report format=\"qw-report\" version=\"1\" colour=\"x\">\n"
        " <script language=\"basic\"><begin><end/></begin></script>\n"
        " <page name=\"Page1\">\n"
        "  <chart x=\"1\"><series/></chart>\n"
        "  <band type=\"cross-tab\" name=\"Cross1\" height=\"5\"><text>lost</text></band>\n"
        "  <band type=\"master-data\" name=\"md\" height=\"5\" rows=\"2\" future=\"1\">\n"
        "   <picture/><text name=\"t\" width=\"10\" height=\"5\">kept<unknown>dropped</unknown> too</text>\n"
        "  </band>\n"
        " </page>\n"
        "</report>\n";
    // Expected result: the unknown band is dropped together with its text child, and the unknown
    // inner element is dropped with its content, so "kept" and " too" join as "kept too".
    const ReportTemplate t = loadTemplate(xml);
    QCOMPARE(t.pages.size(), 1);
    QCOMPARE(t.pages[0].bands.size(), 1);
    QCOMPARE(t.pages[0].bands[0].name, QStringLiteral("md"));
    QCOMPARE(t.pages[0].bands[0].objects.size(), 1);
    QCOMPARE(t.pages[0].bands[0].objects[0].text, QStringLiteral("kept too"));
}

void TestReportTemplate::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notTemplate = QStringLiteral("Данные не являются шаблоном отчета.");
    // Whitespace-only input counts as empty, not as malformed XML.
    QTest::newRow("empty") << QByteArray("  \n") << QStringLiteral("Шаблон отчета пуст.");
    // The explicit length 10 keeps the embedded zero bytes that the const char* constructor would
    // stop at.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << notTemplate;
    QTest::newRow("other xml") << QByteArray("<html><body/></html>") << notTemplate;
    QTest::newRow("other format") << QByteArray("<report format=\"fr3\" version=\"1\"/>") << notTemplate;
    // The message names both the version found (7) and the highest version read (1).
    QTest::newRow("newer version") << QByteArray("<report format=\"qw-report\" version=\"7\"><page/></report>")
                                   << QStringLiteral("Шаблон отчета записан в формате версии 7, программа читает версии до 1.");
    QTest::newRow("no version") << QByteArray("<report format=\"qw-report\"><page/></report>")
                                << QStringLiteral("Шаблон отчета поврежден: не указана версия формата (строка 1).");
    // The reader's own English error text is embedded. The line is 3 because two newlines come
    // before the cut.
    QTest::newRow("cut short") << QByteArray("<report format=\"qw-report\" version=\"1\">\n<page name=\"a\">\n<band type=\"header\"")
                               << QStringLiteral("Шаблон отчета поврежден: Premature end of document. (строка 3).");
    QTest::newRow("no pages") << QByteArray("<report format=\"qw-report\" version=\"1\"/>")
                              << QStringLiteral("Шаблон отчета поврежден: нет ни одной страницы (строка 1).");
    QTest::newRow("bad number") << QByteArray("<report format=\"qw-report\" version=\"1\">\n<page width=\"abc\"/></report>")
                                << QStringLiteral("Шаблон отчета поврежден: недопустимое значение width=\"abc\" (строка 2).");
    // 1e400 overflows a double to infinity and is refused like non-numeric text.
    QTest::newRow("infinite size") << QByteArray("<report format=\"qw-report\" version=\"1\"><page><band type=\"header\" height=\"1e400\"/></page></report>")
                                   << QStringLiteral("Шаблон отчета поврежден: недопустимое значение height=\"1e400\" (строка 1).");
    QTest::newRow("bad colour") << QByteArray("<report format=\"qw-report\" version=\"1\"><page><text fill=\"red\"/></page></report>")
                                << QStringLiteral("Шаблон отчета поврежден: недопустимый цвет fill=\"red\" (строка 1).");
    // The first and third of the four margin values sum to 60, which exceeds the width of 50.
    QTest::newRow("margins past the page") << QByteArray("<report format=\"qw-report\" version=\"1\"><page width=\"50\" margins=\"30 0 30 0\"/></report>")
                                           << QStringLiteral("Шаблон отчета поврежден: поля страницы больше самой страницы (строка 1).");
    // This message carries no line number, unlike the parse errors above.
    QTest::newRow("dangling sub-report") << QByteArray("<report format=\"qw-report\" version=\"1\"><page name=\"P\"><band type=\"master-data\" rows=\"1\"><subreport name=\"s\" page=\"Q\"/></band></page></report>")
                                         << QStringLiteral("Шаблон отчета поврежден: вложенный отчет \"s\" ссылается на отсутствующую страницу \"Q\".");
    QTest::newRow("dtd") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\">]><report format=\"qw-report\" version=\"1\"/>")
                         << QStringLiteral("Шаблон отчета поврежден: объявления DTD не допускаются (строка 1).");
    // A second root element after the first one closes is refused.
    QTest::newRow("trailing element") << QByteArray("<report format=\"qw-report\" version=\"1\"><page/></report><report/>")
                                      << QStringLiteral("Шаблон отчета поврежден: Extra content at end of document. (строка 1).");
}

void TestReportTemplate::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        loadTemplate(bytes);
        // Reached only if no exception was thrown. An exception of another type escapes the catch
        // and fails the test too.
        QFAIL("loaded");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestReportTemplate::limits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // With the small limits set in limits(): 60 children plus report and page make 62 elements,
    // over 50.
    QByteArray many = "<report format=\"qw-report\" version=\"1\"><page>";
    for (int i = 0; i < 60; ++i)
        many += "<x/>";
    many += "</page></report>";
    QTest::newRow("elements") << many << QStringLiteral("Шаблон отчета превышает допустимый размер: более 50 элементов.");
    // 20 unclosed x elements under page reach depth 22, over 10. The document is also cut short,
    // yet the depth message is expected, so depth is checked as the reader descends.
    QByteArray deep = "<report format=\"qw-report\" version=\"1\"><page>";
    for (int i = 0; i < 20; ++i)
        deep += "<x>";
    QTest::newRow("depth") << deep << QStringLiteral("Шаблон отчета превышает допустимый размер: вложенность более 10.");
    // 5000 spaces give the size message, not the empty-template one, so the byte count is checked
    // before emptiness.
    QTest::newRow("bytes") << QByteArray(5000, ' ') << QStringLiteral("Шаблон отчета превышает допустимый размер: более 4000 байт.");
    QTest::newRow("text") << QByteArray("<report format=\"qw-report\" version=\"1\"><page><text>" + QByteArray(300, 'a') + "</text></page></report>")
                          << QStringLiteral("Шаблон отчета превышает допустимый размер: текст длиннее 200 знаков.");
    QByteArray pages = "<report format=\"qw-report\" version=\"1\">";
    for (int i = 0; i < 4; ++i)
        pages += "<page/>";
    pages += "</report>";
    QTest::newRow("pages") << pages << QStringLiteral("Шаблон отчета превышает допустимый размер: более 3 страниц.");
    QByteArray crowded = "<report format=\"qw-report\" version=\"1\"><page";
    // Attributes a0 to a8 make 9 on page, one over the per-element cap of 8.
    for (int i = 0; i < 9; ++i)
        crowded += " a" + QByteArray::number(i) + "='1'";
    QTest::newRow("attributes of one element")
        << crowded + "/></report>" << QStringLiteral("Шаблон отчета превышает допустимый размер: более 8 атрибутов у одного элемента.");
    QByteArray spread = "<report format=\"qw-report\" version=\"1\"><page>";
    // Each text has 3 attributes, under the per-element cap. With the report's 2, six texts reach
    // exactly 20, and the seventh makes 23, over the total of 20.
    for (int i = 0; i < 7; ++i)
        spread += "<text x=\"1\" y=\"1\" width=\"1\"/>";
    QTest::newRow("attributes in all")
        << spread + "</page></report>" << QStringLiteral("Шаблон отчета превышает допустимый размер: более 20 атрибутов.");
    QTest::newRow("long value")
        << "<report format=\"qw-report\" version=\"1\"><page name=\"" + QStringLiteral("я").repeated(101).toUtf8() + "\"/></report>"
        << QStringLiteral("Шаблон отчета превышает допустимый размер: значение атрибута длиннее 100 знаков.");
}

void TestReportTemplate::limits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Only these limits are lowered; any other fields keep their default values.
    TemplateLimits l;
    l.maxBytes = 4000;
    l.maxElements = 50;
    l.maxDepth = 10;
    l.maxTextLength = 200;
    l.maxPages = 3;
    l.maxAttributesPerElement = 8;
    l.maxAttributes = 20;
    l.maxAttributeLength = 100;
    try {
        loadTemplate(bytes, l);
        QFAIL("loaded");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestReportTemplate::hostileAttributesRefusedNamingTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    QByteArray one = "<report format=\"qw-report\" version=\"1\"><page><text";
    // Under default limits, 100,000 empty attributes on one element exceed the per-element cap.
    for (int i = 0; i < 100000; ++i)
        one += " a" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("100,000 attributes on one element") << one + "/></page></report>" << QStringLiteral("атрибутов у одного элемента");
    QByteArray spread = "<report format=\"qw-report\" version=\"1\"><page>";
    // Each element carries 43 attributes, under the per-element cap of 64, so only the total
    // trips: 12,000 × 43 = 516,000, over 500,000.
    for (int i = 0; i < 12000; ++i)
        spread += "<x a='' b='' c='' d='' e='' f='' g='' h='' i='' j='' k='' l='' m='' n='' o='' p='' q='' r='' s='' t=''"
                  " u='' v='' w='' y='' z='' aa='' ab='' ac='' ad='' ae='' af='' ag='' ah='' ai='' aj='' ak='' al='' am=''"
                  " an='' ao='' ap='' aq='' ar=''/>";
    QTest::newRow("500,000 attributes in all") << spread + "</page></report>" << QStringLiteral("более 500000 атрибутов");
    QTest::newRow("a value of 10 MB")
        << "<report format=\"qw-report\" version=\"1\" name=\"" + QByteArray(10 << 20, 'a') + "\"><page/></report>"
        << QStringLiteral("значение атрибута длиннее");
}

// Attributes in numbers or lengths no template has are refused under the default limits,
// before the XML reader spends its time on them, with a message that names the file.
void TestReportTemplate::hostileAttributesRefusedNamingTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    // The temporary directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hostile.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    try {
        loadTemplateFile(path);
        QFAIL("loaded");
    } catch (const ReportError& e) {
        // Both the kind of limit and the file path must appear; the message is printed on failure.
        QVERIFY2(e.message().contains(what) && e.message().contains(path), qPrintable(e.message()));
    }
}

void TestReportTemplate::attributesPerElementAtTheCap_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    // 64 is the default per-element cap, matching the message expected below; 65 is the first
    // count refused.
    QTest::newRow("64 on one element") << 64 << true;
    QTest::newRow("65 on one element") << 65 << false;
}

// Under the default limits an element may carry as many attributes as the cap and not one
// more.
void TestReportTemplate::attributesPerElementAtTheCap()
{
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QByteArray bytes = "<report format=\"qw-report\" version=\"1\"><page><text";
    for (int i = 0; i < count; ++i)
        bytes += " a" + QByteArray::number(i) + "=\"\"";
    bytes += "/></page></report>";
    try {
        loadTemplate(bytes);
        // Fails if a count that should be refused was loaded.
        QVERIFY2(accepted, "loaded");
    } catch (const ReportError& e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Шаблон отчета превышает допустимый размер: более 64 атрибутов у одного элемента."));
    }
}

void TestReportTemplate::damagedBytesNeverCrash()
{
    // Every prefix and a spread of byte flips of a real template: each either loads or
    // is refused with a message, never anything else.
    QFile f(rt::fixture(QStringLiteral("subreports.xml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    int refused = 0;
    // Steps by 7 from the empty prefix and never reaches the full file. Truncated prefixes must
    // either load or throw a ReportError with a non-empty message.
    for (int n = 0; n < good.size(); n += 7) {
        try {
            loadTemplate(good.left(n));
        } catch (const ReportError& e) {
            QVERIFY(!e.message().isEmpty());
            ++refused;
        }
    }
    // Ensures truncation actually produced refusals, so the loop did not pass vacuously.
    QVERIFY(refused > 0);
    for (int i = 0; i < good.size(); i += 13) {
        QByteArray bad = good;
        // XOR with 0x5a flips one byte per copy, every 13th position. A copy may still load, for
        // example if the change falls inside text, so either outcome is accepted.
        bad[i] = char(bad[i] ^ 0x5a);
        try {
            loadTemplate(bad);
        } catch (const ReportError& e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
}

// Runs every slot with the given command-line arguments and returns QTest's result, which is 0
// when all tests pass.
int runTestReportTemplate(int argc, char** argv)
{
    TestReportTemplate t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReportTemplate.moc"
