// ostrel's result views: what the class and parallel procedures compute for a small
// class worked by hand, the charts each view's buttons build, the chart windows, the class
// and parallel frames driven through the main window, and the copy into a document.
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "platform/settings/Registry.h"
#include "platform/ui/AppPaths.h"
#include "platform/ui/Messages.h"
#include "psychology/DiagDocument.h"
#include "psychology/DiagWindows.h"
#include "psychology/OstrelStartup.h"
#include "psychology/ResultRowsModel.h"
#include "psychology/ResultViews.h"
#include "psychology/TDM.h"
#include "psychology/TfrmDiagBase.h"
#include "psychology/TfrmInd.h"
#include "psychology/TfrmMain.h"
#include "psychology/TfrmResultView.h"
#include "tests/psychology/OstrelFixture.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/OutsideProgram.h"
#include "tests/support/TestDb.h"

#include <QAbstractItemModelTester>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QHeaderView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QValueAxis>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace ResultViews;

namespace {

// A first-grade class "1Т" (id 90) of four pupils worked by hand: one at the top of every
// scale, one at the bottom, one in the middle, one without a result row. Only the
// trajectory codes are set for the end of the year. A second class "1Я" has one pupil
// without results.
const QStringList kFixtureClass = {
    "INSERT INTO CLASSES (ID, PARALLELID, SHORTNAME) VALUES (95, 1, '1Я')",
    "INSERT INTO PUPILS (ID, CLASSID, NUM, LASTNAME, FIRSTNAME, MIDDLENAME) VALUES (96, 95, 1, 'Дятлов', 'Ян', 'Ильич')",
    "INSERT INTO CLASSES (ID, PARALLELID, SHORTNAME) VALUES (90, 1, '1Т')",
    "INSERT INTO PUPILS (ID, CLASSID, NUM, LASTNAME, FIRSTNAME, MIDDLENAME) VALUES (91, 90, 1, 'Аистов', 'Ян', 'Ильич')",
    "INSERT INTO PUPILS (ID, CLASSID, NUM, LASTNAME, FIRSTNAME, MIDDLENAME) VALUES (92, 90, 2, 'Бобров', 'Ян', 'Ильич')",
    "INSERT INTO PUPILS (ID, CLASSID, NUM, LASTNAME, FIRSTNAME, MIDDLENAME) VALUES (93, 90, 3, 'Вьюнов', 'Ян', 'Ильич')",
    "INSERT INTO PUPILS (ID, CLASSID, NUM, LASTNAME, FIRSTNAME, MIDDLENAME) VALUES (94, 90, 4, 'Галкин', 'Ян', 'Ильич')",
    "INSERT INTO DV_RES (ID, BA1, BB1, BA1C, TIT1, TIT1C, S, SC, VO1, VO1C, VK1, VK1C, PZ1, PZ1C, MS1, MS1C,"
    " S11, S12, S13, S14, S11C, BA2C, TIT2C) VALUES (91, 8, 1, 2, 7, 2, 24, 2, 520, 2, 12, -2, 10, 2, 85, 2,"
    " 5, 5, 5, 5, 2, 2, 2)",
    "INSERT INTO DV_RES (ID, BA1, BB1, BA1C, TIT1, TIT1C, S, SC, VO1, VO1C, VK1, VK1C, PZ1, PZ1C, MS1, MS1C,"
    " S11, S12, S13, S14, S11C, BA2C) VALUES (92, 2, 7, -2, 57, -2, 21, 0, 300, -2, 5, 0, 1, -2, 10, -2,"
    " 9, 9, 9, 9, -2, -2)",
    "INSERT INTO DV_RES (ID, BA1, BB1, BA1C, TIT1, TIT1C, S, SC, VO1, VO1C, VK1, VK1C, PZ1, PZ1C, MS1, MS1C,"
    " S11, S12, S13, S14, S11C, BA2C) VALUES (93, 5, 4, 0, 36, 0, 15, -2, 450, 0, 10, 0, 5, 0, 50, 0,"
    " 1, 2, 3, 1, -2, 0)",
};

// Rows built in a test: the first line names the columns.
Rows rows(const QStringList& columns, const QList<QVariantList>& data)
{
    // Rows is brace-built from the column names and the row data, so each inner list must give its
    // cells in the order of `columns`. The tables below name cells by column through this.
    return {columns, data};
}

// A default-constructed QVariant is null. In these tables it also stands in the ID column of a
// summary row: the class views' summary rows carry no pupil ID, and cellColours uses a null ID to
// make a row a summary.
const QVariant N;  // a null cell

// Flattens a chart into text so that a whole chart compares as one string. The first line is
// "window|caption|title". Then comes one line per series, "title:label=value,...". For example,
// the motivation case below gives "0|Мотивация|Мотивация" and then ":Середина года=56,Конец
// года=61".
QString describe(const Chart& c)
{
    // The two-string arg fills the lowest free markers, %2 and %3, with the caption and the title,
    // after %1 has taken the window number.
    QStringList out{QStringLiteral("%1|%2|%3").arg(int(c.window)).arg(c.caption, c.title)};
    for (const Series& s : c.series) {
        QStringList points;
        for (const Point& p : s.points)
            points << QStringLiteral("%1=%2").arg(p.label).arg(p.value);
        out << s.title + QLatin1Char(':') + points.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Each test builds its own program through the fixture's helpers and tears it down in cleanup. The
// two lists record what the program asked of the user and which files it handed to the document
// opener, so no dialog or outside program is ever left waiting.
class TestOstrelViews : public OstrelFixture {
    Q_OBJECT

private:
    // Every message the program raised during the current test, in order. Filled by the handler
    // installed in init.
    QList<qw::Prompt> m_prompts;
    // Full paths passed to DiagDocument::Opener, in order. A test reads the length to count the
    // copies made.
    QStringList m_opened;

    // The program in local mode on a fresh copy of the demo database with the fixture class
    // and the given statements.
    void openMainWindow(const QStringList& more = {})
    {
        // The order matters. The program folder and database come first, then the fixture and
        // extra statements, then the data module, and only then the main window, which reads the
        // classes when it is built.
        makeProgramFolder(true, true);
        runSql(gdb(), qw::test::embeddedParams(), kFixtureClass + more);
        // Later statements reach DM and frmMain as globals. A failed data module stops the helper
        // before any window is made.
        DM = new TDM;
        QVERIFY(!DM->Failed);
        // The new window is not kept; the check on the global `frmMain` shows that the constructor
        // registered itself.
        new TfrmMain;
        QVERIFY(frmMain);
    }

    void chooseClass(const QString& name)
    {
        // findText returns -1 for an unknown name, and that index leaves no class chosen.
        // cbKlassChange is then called by hand, so the main window reacts to the choice within
        // this call.
        frmMain->cbKlass->setCurrentIndex(frmMain->cbKlass->findText(name));
        frmMain->cbKlassChange();
    }

    // Rows that the procedure of a class view gives for a class.
    Rows klassRows(Klass v, int klass)
    {
        // Runs the view's statement into query 2 with KLASSID bound to the class. The frame built
        // next reads its rows when Refresh is called, so the query must be run first.
        DM->ExecQuery(2, klassStatement(v), false, false, {{QStringLiteral("KLASSID"), klass}});
        // The frame has no parent, so this helper owns it and must delete it itself.
        auto* frame = TfrmResultView::CreateKlass(v, nullptr);
        frame->Refresh();
        // Rows is copied into a value here, so the result outlives the frame deleted on the next
        // line.
        const Rows r = frame->rows();
        delete frame;
        return r;
    }

    // Opens the chart of a view's button and hands the window shown to `look`.
    bool chartShown(TfrmResultView* frame, int tag, const std::function<void(TfrmDiagBase*)>& look)
    {
        // `shown` stays false when no window opens, as with a class that has no summary rows.
        bool shown = false;
        // The handler is set before the click because the chart window is modal: click returns
        // only after the handler accepts the window.
        qw::test::whenModalShown<TfrmDiagBase>(
            [&](TfrmDiagBase* w) {
                look(w);
                w->accept();
            },
            &shown);
        // Tests number buttons from 1, as the views do; the list counts from 0, hence tag - 1.
        frame->chartButtons.value(tag - 1)->click();
        return shown;
    }

private slots:
    // Runs before every test function and every data row, so records never leak from one row into
    // the next.
    void init()
    {
        m_prompts.clear();
        m_opened.clear();
        // Answering No to every prompt keeps a message box from blocking the run; the prompt
        // itself is kept for the checks.
        qw::Messages::setPromptHandler([this](const qw::Prompt& p) {
            m_prompts << p;
            return QMessageBox::No;
        });
        // Files are not opened in an outside program; their paths are only recorded.
        DiagDocument::Opener = [this](const QString& path) { m_opened << path; };
    }

    // Closing the program after every row means the next openMainWindow starts from a fresh copy
    // of the database.
    void cleanup() { closeProgram(); }

    // Summary percentages of the fixture class: three pupils with data, one without.
    void klassSummaries_data()
    {
        // view is an int holding a Klass value. row is the label of a summary row. fields are
        // columns of that row, and expected gives their texts in the same order.
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        // A counts 8, 2, 5 of 27 answers; B counts 1, 7, 4.
        QTest::newRow("motivation") << int(Klass::B) << "Итого по классу" << QStringList{"BA1", "BB1", "BA2"}
                                    << QStringList{"56 %", "44 %", ""};
        // Percentages count the three pupils with results, not all four. One TIT1C of -2 gives 1
        // of 3, which is 33 %. No pupil has TIT2 data, so that cell stays empty.
        QTest::newRow("anxiety high") << int(Klass::T) << "Высокий уровень" << QStringList{"TIT1T", "TIT2T"}
                                      << QStringList{"33 %", ""};
        // Pupil 91 alone has TIT1C 2, so the low level also reads 1 of 3, or 33 %.
        QTest::newRow("anxiety low") << int(Klass::T) << "Низкий уровень" << QStringList{"TIT1T"}
                                     << QStringList{"33 %"};
        // Codes 2 and 0 are ready, -2 is not.
        QTest::newRow("ready") << int(Klass::G) << "Готовые к школе" << QStringList{"ST"} << QStringList{"67 %"};
        // Only pupil 92 has SC -2: 1 of 3 is 33 %. The ready row's 67 % counts pupils 91 and 93.
        QTest::newRow("not ready") << int(Klass::G) << "Неготовые к школе" << QStringList{"ST"}
                                   << QStringList{"33 %"};
        // VO1C is 2, -2 and 0, and VK1C is -2, 0 and 0. Two of three meet the norm in each column,
        // so both read 67 %.
        QTest::newRow("attention norm") << int(Klass::V) << "Выполнили норматив" << QStringList{"VO1", "VK1", "VO2"}
                                        << QStringList{"67 %", "67 %", ""};
        QTest::newRow("attention below") << int(Klass::V) << "Не выполнили норматив" << QStringList{"VO1", "VK1"}
                                         << QStringList{"33 %", "33 %"};
        // The PZ1 codes 2, -2 and 0 put one pupil in the very high level (33 %) and none in the
        // high level (0 %).
        QTest::newRow("memory very high") << int(Klass::P) << "Очень высокий" << QStringList{"PZ1"}
                                          << QStringList{"33 %"};
        QTest::newRow("memory high") << int(Klass::P) << "Высокий" << QStringList{"PZ1"} << QStringList{"0 %"};
        // MS1 codes 2, -2 and 0 put one pupil below average. MS11 is empty because no pupil has
        // it.
        QTest::newRow("thinking below average") << int(Klass::M) << "Ниже среднего" << QStringList{"MS1", "MS11"}
                                                << QStringList{"33 %", ""};
        // Scale means 5 (adequate), 9 (inflated), 1.75 (low).
        QTest::newRow("self-esteem") << int(Klass::S) << "Итого по классу" << QStringList{"OS11", "OS12", "OS13", "OS21"}
                                     << QStringList{"33 %", "33 %", "33 %", ""};
    }

    // The percentages are checked against the statement's own output, through the same frame the
    // program shows.
    void klassSummaries()
    {
        QFETCH(int, view);
        QFETCH(QString, row);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        openMainWindow();
        const Rows r = klassRows(Klass(view), 90);
        // findSummary gives -1 when no summary row carries the label; the message then names the
        // missing row.
        const int at = r.findSummary(row);
        QVERIFY2(at >= 0, qPrintable(row));
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(r.text(at, fields[i]), expected[i]);
        // Pupils come first, in list order, the pupil without a row among them.
        QCOMPARE(r.text(0, "SHORTNAME"), QStringLiteral("Аистов Я.И."));
        QCOMPARE(r.text(3, "SHORTNAME"), QStringLiteral("Галкин Я.И."));
        // Галкин has no DV_RES row yet is still listed in place as a pupil row, not taken for a
        // summary.
        QVERIFY(!r.isSummary(3));
    }

    // A pupil's cell shows the value as stored, whatever its decimals, with a comma and
    // never a bare one; a level is its word without padding.
    void storedValuesShownWhole_data()
    {
        // The text is spliced into an UPDATE on pupil 93 before the program opens, so the view
        // reads it as stored.
        QTest::addColumn<QString>("set");  // of the row of Вьюнов (pupil 93, third in the class)
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three decimals") << "MS21 = 19.999" << int(Klass::M) << "MS21" << "19,999";
        QTest::newRow("a thousandth") << "MS22 = 0.001" << int(Klass::M) << "MS22" << "0,001";
        QTest::newRow("five decimals") << "MS22 = 1.23456" << int(Klass::M) << "MS22" << "1,23456";
        QTest::newRow("rounds up at two decimals") << "MS23 = 25.995" << int(Klass::M) << "MS23" << "25,995";
        QTest::newRow("one decimal") << "MS24 = 19.5" << int(Klass::M) << "MS24" << "19,5";
        QTest::newRow("whole") << "MS11 = 20" << int(Klass::M) << "MS11" << "20";
        // The database adds the two doubles itself. A sum that lands within rounding of 20 must
        // show as the whole "20", with no tail of decimals.
        QTest::newRow("sum just below a whole") << "MS2 = 19.999e0 + 0.001e0" << int(Klass::M) << "MS2" << "20";
        // Readiness values keep their half, written with a comma.
        QTest::newRow("readiness half") << "S = 20.5" << int(Klass::G) << "S" << "20,5";
        // ST is built from SC: 2 gives "Готов", 0 gives "Готов условно" and -2 gives "Не готов",
        // as in the rows below.
        QTest::newRow("ready") << "SC = 2" << int(Klass::G) << "ST" << "Готов";
        QTest::newRow("ready with reservations") << "SC = 0" << int(Klass::G) << "ST" << "Готов условно";
        QTest::newRow("not ready") << "SC = -2" << int(Klass::G) << "ST" << "Не готов";
        // Scales typed in tenths whose mean is exactly a bound are adequate, not a hair off.
        QTest::newRow("self-esteem mean exactly 4") << "S21 = 3.8, S22 = 3, S23 = 4.6, S24 = 4.6" << int(Klass::S)
                                                    << "OS22" << "+";
        // The scales of the row above add to 3.8+3+4.6+4.6 = 16, a mean of 4. Those of this row
        // add to 1+6.4+8.8+7.8 = 24, a mean of 6. Tenths are not exact in binary, yet both means
        // must land on the adequate side of their bound.
        QTest::newRow("self-esteem mean exactly 6") << "S21 = 1, S22 = 6.4, S23 = 8.8, S24 = 7.8" << int(Klass::S)
                                                    << "OS22" << "+";
        QTest::newRow("low anxiety") << "TIT1C = 2" << int(Klass::T) << "TIT1T" << "Низкий";
        QTest::newRow("high anxiety") << "TIT1C = -2" << int(Klass::T) << "TIT1T" << "Высокий";
    }

    void storedValuesShownWhole()
    {
        QFETCH(QString, set);
        QFETCH(int, view);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // `set` has no check of its own; an UPDATE that fails to run would show as a wrong cell
        // further on.
        openMainWindow({QStringLiteral("UPDATE DV_RES SET %1 WHERE ID = 93").arg(set)});
        const Rows r = klassRows(Klass(view), 90);
        // Confirms that row 2 is pupil 93 before its field is read.
        QCOMPARE(r.text(2, "SHORTNAME"), QStringLiteral("Вьюнов Я.И."));
        QCOMPARE(r.text(2, field), expected);
        // No cell of the view ends in a comma or a blank.
        for (int row = 0; row < r.rows.size(); ++row) {
            for (const QVariant& cell : r.rows[row]) {
                const QString t = cell.toString();
                QVERIFY2(!t.endsWith(QLatin1Char(',')) && t == t.trimmed(),
                         qPrintable(QStringLiteral("row %1: \"%2\"").arg(row).arg(t)));
            }
        }
    }

    // Classes are listed in the order of the Russian alphabet, Ё after Е, in the class
    // choice and in the parallel views.
    void classesInRussianOrder()
    {
        // Plain UTF-16 comparison would put 1Ё before every other class, since Ё's code point lies
        // below А's. The expected list needs the alphabet's order instead.
        openMainWindow({QStringLiteral("INSERT INTO CLASSES (ID, PARALLELID, SHORTNAME) VALUES (97, 1, '1Ё')"),
                        QStringLiteral("INSERT INTO CLASSES (ID, PARALLELID, SHORTNAME) VALUES (98, 1, '1Е')")});
        QStringList listed;
        for (int i = 0; i < frmMain->cbKlass->count(); ++i)
            listed << frmMain->cbKlass->itemText(i);
        // 1А and 1Б come from the demo database, 1Т and 1Я from the fixture.
        const QStringList order{"1А", "1Б", "1Е", "1Ё", "1Т", "1Я"};
        QCOMPARE(listed, order);
        // The parallel readiness view lists one row per class, so its class order can be checked
        // just like the combo box.
        frmMain->sbP->click();  // readiness by class
        const Rows& r = frmMain->ResultFrame()->rows();
        QStringList paral;
        for (int i = 0; i < r.rows.size(); ++i)
            paral << r.text(i, "SHORTNAME");
        // Both lists must agree, so the class choice and the parallel views share a single
        // ordering.
        QCOMPARE(paral, order);
    }

    // A class whose pupils have no results gives no summary rows, so no chart opens.
    void classWithoutResultsOpensNoChart()
    {
        // 1Я has one pupil and no DV_RES row at all.
        openMainWindow();
        chooseClass(QStringLiteral("1Я"));
        frmMain->OpenKlassView(Klass::B);
        TfrmResultView* frame = frmMain->ResultFrame();
        // Only the pupil's own row is present; there are no summary rows to chart.
        QCOMPARE(frame->model()->rowCount(), 1);
        // Clicking the chart button opens no window when there is nothing to draw.
        QVERIFY(!chartShown(frame, 1, [](TfrmDiagBase*) {}));
        // klassChart also gives an empty result directly for rows without summary rows.
        QVERIFY(!klassChart(Klass::B, frame->rows()));
    }

    void trajectory()
    {
        // The trajectory view uses only the end-of-year codes BA2C and TIT2C set by the fixture.
        openMainWindow();
        chooseClass(QStringLiteral("1Т"));
        frmMain->OpenKlassView(Klass::IOT);
        TfrmResultView* frame = frmMain->ResultFrame();
        // The tester watches the model for the rest of the function and fails the test on any
        // inconsistent signal or index.
        QAbstractItemModelTester tester(frame->model());
        QCOMPARE(frame->lb->text(), QStringLiteral("Индивидуальная образовательная траектория 1Т класса"));
        const Rows& r = frame->rows();
        QStringList order;
        for (int i = 0; i < r.rows.size(); ++i)
            order << r.text(i, "SHORTNAME") + QLatin1Char('/') + r.text(i, "GRUPPANAME");
        // No group sorts first; then groups 1, 3, 5 from mean codes 2, 0, -2.
        QCOMPARE(order, (QStringList{"Галкин Я.И./", "Аистов Я.И./1 группа", "Вьюнов Я.И./3 группа",
                                     "Бобров Я.И./5 группа"}));
        // The window colour is read from the running palette, so the test holds under any style.
        const QColor window = QApplication::palette().color(QPalette::Base);
        QCOMPARE(frame->model()->cellColor(0, 1), window);
        // Аистов's codes are both 2, which gives green, as in cellColours.
        QCOMPARE(frame->model()->cellColor(1, 0), QColor(0, 255, 0));
        QCOMPARE(frame->model()->cellColor(1, 2), QColor(0, 255, 0));
        QCOMPARE(frame->model()->cellColor(2, 1), window);
        // Бобров's BA2C of -2 gives red in row 3.
        QCOMPARE(frame->model()->cellColor(3, 1), QColor(255, 0, 0));
        // The trajectory view offers no chart.
        QVERIFY(frame->chartButtons.isEmpty());
    }

    // Cells of pupil rows take their code's colour; summary rows and uncoded columns keep
    // the window colour, as does a code outside -2..2.
    void cellColours_data()
    {
        // code fills both VO1C and VK1C. summary decides whether the row's ID is null, which makes
        // it a summary row.
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QColor>("colour");
        const QColor window = QApplication::palette().color(QPalette::Base);
        QTest::newRow("-2") << QVariant(-2) << false << QColor(255, 0, 0);
        QTest::newRow("-1") << QVariant(-1) << false << QColor(255, 0, 255);
        QTest::newRow("0") << QVariant(0) << false << window;
        QTest::newRow("1") << QVariant(1) << false << QColor(0, 255, 128);
        QTest::newRow("2") << QVariant(2) << false << QColor(0, 255, 0);
        // A null code draws no colour, just as a code of 0 does.
        QTest::newRow("null") << N << false << window;
        // 7 lies outside -2..2 and falls back to the window colour rather than a nearby code's
        // colour.
        QTest::newRow("outside") << QVariant(7) << false << window;
        QTest::newRow("summary row") << QVariant(-2) << true << window;
    }

    void cellColours()
    {
        QFETCH(QVariant, code);
        QFETCH(bool, summary);
        QFETCH(QColor, colour);
        // A bare model with no view or database, so only the colouring rule is tested.
        ResultRowsModel model;
        QAbstractItemModelTester tester(&model);
        // Column indexes follow the layout from klassView, not the order of these columns. As the
        // checks below show, view column 2 is VO1 and column 1 the name.
        model.setRows(klassView(Klass::V), rows({"ID", "NUM", "SHORTNAME", "VO1", "VO1C", "VK1", "VK1C"},
                                                {{summary ? N : QVariant(1), 1, "А", "300", code, "3", code}}));
        QCOMPARE(model.cellColor(0, 2), colour);  // VO1 by VO1C
        QCOMPARE(model.cellColor(0, 1), QApplication::palette().color(QPalette::Base));  // the name
        // BackgroundRole must return the same colour, so a table view draws what cellColor
        // reports.
        QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), colour);
    }

    // Each class chart from summary rows: window, caption, series titles, labels, values.
    void klassCharts_data()
    {
        // input holds summary rows as the class statements give them, with percentages as text.
        QTest::addColumn<int>("view");
        QTest::addColumn<Rows>("input");
        QTest::addColumn<QString>("chart");
        const QStringList pupil{"ID", "SHORTNAME"};
        // The pupil row with ID 1 is skipped. "56 %" is read as 56, and the series follow the
        // column pairs BA1/BA2, then BB1/BB2.
        QTest::newRow("motivation, last row")
            << int(Klass::B)
            << rows({"ID", "SHORTNAME", "BA1", "BA2", "BB1", "BB2"},
                    {{1, "А", "5", "6", "4", "3"}, {N, "Итого по классу", "56 %", "61 %", "44 %", "39 %"}})
            << "0|Мотивация|Мотивация\n:Середина года=56,Конец года=61\n:Середина года=44,Конец года=39";
        // The middle level has no row at all and still gets a series of zeros. The empty TIT2T of
        // the low level reads 0.
        QTest::newRow("anxiety, a level missing reads 0")
            << int(Klass::T)
            << rows({"ID", "SHORTNAME", "TIT1T", "TIT2T"},
                    {{N, "Высокий уровень", "38 %", "33 %"}, {N, "Низкий уровень", "0 %", ""}})
            << "2|Индекс тревожности|Индекс тревожности\nВысокий уровень:Середина года=38,Конец года=33\n"
               "Средний уровень:Середина года=0,Конец года=0\nНизкий уровень:Середина года=0,Конец года=0";
        QTest::newRow("readiness")
            << int(Klass::G)
            << rows({"ID", "SHORTNAME", "ST"}, {{N, "Готовые к школе", "25 %"}, {N, "Неготовые к школе", "75 %"}})
            << "1|Готовность|Готовность\nКол-во в %:Готовые к школе=25,Неготовые к школе=75";
        QTest::newRow("attention")
            << int(Klass::V)
            << rows({"ID", "SHORTNAME", "VO1", "VO2", "VK1", "VK2"},
                    {{N, "Выполнили норматив", "38 %", "33 %", "50 %", "67 %"},
                     {N, "Не выполнили норматив", "63 %", "67 %", "50 %", "33 %"}})
            << "3|Внимание|Внимание\nВыполнили норматив (объем):Начало года=38,Конец года=33\n"
               "Выполнили норматив (концентрация):Начало года=50,Конец года=67\n"
               "Не выполнили норматив (объем):Начало года=63,Конец года=67\n"
               "Не выполнили норматив (концентрация):Начало года=50,Конец года=33";
        // The pupil named "Высокий" has ID 5, so its 9s are ignored. Only the row with a null ID
        // feeds the high series.
        QTest::newRow("memory: a pupil of a level's name is not its row")
            << int(Klass::P)
            << rows({"ID", "SHORTNAME", "PZ1", "PS1", "PZ2", "PS2"},
                    {{5, "Высокий", "9", "9", "9", "9"}, {N, "Высокий", "25 %", "13 %", "33 %", "17 %"}})
            << "4|Память|Память\nОчень высокий:Начало года (зрит.)=0,Начало года (слух.)=0,Конец года (зрит.)=0,"
               "Конец года (слух.)=0\nВысокий:Начало года (зрит.)=25,Начало года (слух.)=13,Конец года (зрит.)=33,"
               "Конец года (слух.)=17\nСредний:Начало года (зрит.)=0,Начало года (слух.)=0,Конец года (зрит.)=0,"
               "Конец года (слух.)=0\nНизкий:Начало года (зрит.)=0,Начало года (слух.)=0,Конец года (зрит.)=0,"
               "Конец года (слух.)=0\nОчень низкий:Начало года (зрит.)=0,Начало года (слух.)=0,"
               "Конец года (зрит.)=0,Конец года (слух.)=0";
        // "x" cannot be read as a number and gives 0. Levels without rows still appear, with
        // zeros.
        QTest::newRow("thinking")
            << int(Klass::M)
            << rows({"ID", "SHORTNAME", "MS1", "MS2"}, {{N, "Ниже среднего", "50 %", "x"}})
            << "4|Мышление|Мышление\nВысокий:Начало года=0,Конец года=0\nСредний:Начало года=0,Конец года=0\n"
               "Ниже среднего:Начало года=50,Конец года=0\nНизкий:Начало года=0,Конец года=0\n"
               "Очень низкий:Начало года=0,Конец года=0";
        QTest::newRow("self-esteem")
            << int(Klass::S)
            << rows({"ID", "SHORTNAME", "OS11", "OS21", "OS12", "OS22", "OS13", "OS23"},
                    {{N, "Итого по классу", "25 %", "17 %", "75 %", "67 %", "0 %", "17 %"}})
            << "2|Самооценка|Самооценка\nЗавышенная:Начало года=25,Конец года=17\n"
               "Адекватная:Начало года=75,Конец года=67\nЗаниженная:Начало года=0,Конец года=17";
    }

    // The window number, the caption and every point are compared at once through describe.
    void klassCharts()
    {
        QFETCH(int, view);
        QFETCH(Rows, input);
        QFETCH(QString, chart);
        // klassChart gives an empty result when nothing can be drawn, so it is checked before
        // being dereferenced.
        const auto c = klassChart(Klass(view), input);
        QVERIFY(c);
        QCOMPARE(describe(*c), chart);
        // Only the motivation chart sets an axis maximum, 100; the other class charts leave it at
        // 0.
        QCOMPARE(c->axisMax, Klass(view) == Klass::B ? 100.0 : 0.0);
    }

    // (view, button) → caption, title, series and their columns; rows with an empty first
    // cell give no bar in either series.
    void paralCharts_data()
    {
        // button is numbered from 1, as on screen. input is a parallel grid with the class name
        // first.
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("button");
        QTest::addColumn<Rows>("input");
        QTest::addColumn<QString>("chart");
        const Rows r2 = rows({"SHORTNAME", "R11", "R12", "R21", "R22", "R31", "R32"},
                             {{"1А", "10 %", "20 %", "30 %", "40 %", "50 %", "60 %"},
                              {"1Б", "", "5 %", " ", "7 %", N, "9 %"}});
        // 1Б's null cells give it no bar, so the series holds 1А alone.
        QTest::newRow("readiness 1")
            << int(Paral::G) << 1 << rows({"SHORTNAME", "R1", "R2"}, {{"1А", "25 %", "75 %"}, {"1Б", N, N}})
            << "1|Готовность|Готовые к школе, в %\nГотовые к школе, в %:1А=25";
        QTest::newRow("readiness 2")
            << int(Paral::G) << 2 << rows({"SHORTNAME", "R1", "R2"}, {{"1А", "25 %", "75 %"}})
            << "1|Готовность|Неготовые к школе, в %\nНеготовые к школе, в %:1А=75";
        QTest::newRow("motivation 1: R11, R21")
            << int(Paral::B) << 1 << r2
            << "0|Мотивация|Внутренняя мотивация, в %\nСередина года:1А=10\nКонец года:1А=30";
        // Motivation and self-esteem take button n from R1n and R2n. 1Б has R12 "5 %", so it gets
        // bars here but none for button 1, where R11 is empty.
        QTest::newRow("motivation 2: R12, R22")
            << int(Paral::B) << 2 << r2
            << "0|Мотивация|Мотивация на формальные стороны обучения, в %\nСередина года:1А=20,1Б=5\n"
               "Конец года:1А=40,1Б=7";
        // Anxiety, attention, memory and thinking take button n from Rn1 and Rn2: here R31 = 50
        // and R32 = 60. 1Б's null R31 drops it from both series.
        QTest::newRow("anxiety 3")
            << int(Paral::T) << 3 << r2
            << "0|Тревожность|Низкий уровень тревожности, в %\nСередина года:1А=50\nКонец года:1А=60";
        QTest::newRow("attention 2")
            << int(Paral::V) << 2 << r2
            << "0|Внимание|Не выполнили норматив,  в %\nНачало года:1А=30\nКонец года:1А=40";
        QTest::newRow("memory 1")
            << int(Paral::P) << 1 << r2
            << "0|Память|Очень высокий уровень, в %\nНачало года:1А=10\nКонец года:1А=20";
        QTest::newRow("thinking 3")
            << int(Paral::M) << 3 << r2
            << "0|Мышление|Ниже среднего уровень, в %\nНачало года:1А=50\nКонец года:1А=60";
        // Self-esteem draws its grid's columns: stage first, R11 and R21 adequate.
        QTest::newRow("self-esteem 1: R11, R21")
            << int(Paral::S) << 1 << r2
            << "0|Самооценка|Адекватная, в %\nНачало года:1А=10\nКонец года:1А=30";
        QTest::newRow("self-esteem 2: R12, R22")
            << int(Paral::S) << 2 << r2
            << "0|Самооценка|Неадекватная, в %\nНачало года:1А=20,1Б=5\nКонец года:1А=40,1Б=7";
        // An empty grid still gives the title and both series, each with no points.
        QTest::newRow("empty grid") << int(Paral::M) << 1 << Rows{} << "0|Мышление|Высокий уровень, в %\nНачало года:\nКонец года:";
    }

    // paralChart always returns a chart, unlike klassChart.
    void paralCharts()
    {
        QFETCH(int, view);
        QFETCH(int, button);
        QFETCH(Rows, input);
        QFETCH(QString, chart);
        const Chart c = paralChart(Paral(view), button, input);
        QCOMPARE(describe(c), chart);
        // Parallel charts fix the axis at 100, except readiness, which leaves 0.
        QCOMPARE(c.axisMax, Paral(view) == Paral::G ? 0.0 : 100.0);
    }

    // Window → series titles, colours, axis range, step and label format.
    void chartWindows_data()
    {
        // kind is an int holding a Diag value. format is the value axis's label pattern, and
        // axisLabel is a number as it must be drawn.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("axisLabel"); // one of the value axis's labels as drawn
        // Colours shared across the windows' series lists.
        const QColor light(128, 128, 255), red(255, 0, 0), green(0, 128, 0), yellow(255, 255, 0);
        // The answer-count window has a 0..10 axis in steps of 0.5, so its labels include 2,5 and
        // show the decimal comma.
        QTest::newRow("TfrmDiag") << int(Diag::Diag) << QStringList{"Ответы \"А\"", "Ответы \"Б\""}
                                  << QList<QColor>{light, QColor(255, 0, 255)} << 10.0 << 0.5 << "" << "2,5";
        QTest::newRow("TfrmDiag1") << int(Diag::Diag1) << QStringList{"Уровень тревожности"} << QList<QColor>{light}
                                   << 100.0 << 5.0 << "#,##0 %" << "50 %";
        QTest::newRow("TfrmDiag3") << int(Diag::Diag3)
                                   << QStringList{"Высокий уровень", "Средний уровень", "Низкий уровень"}
                                   << QList<QColor>{light, red, green} << 100.0 << 5.0 << "#,##0" << "50";
        QTest::newRow("TfrmDiag4") << int(Diag::Diag4)
                                   << QStringList{"Выполнили норматив (объем)", "Выполнили норматив (концентрация)",
                                                  "Не выполнили норматив (объем)",
                                                  "Не выполнили норматив (концентрация)"}
                                   << QList<QColor>{light, red, green, yellow} << 100.0 << 5.0 << "#,##0" << "50";
        QTest::newRow("TfrmDiag5") << int(Diag::Diag5)
                                   << QStringList{"1 субтест", "2 субтест", "3 субтест", "4 субтест", "Общая сумма"}
                                   << QList<QColor>{light, red, green, yellow, QColor(0, 0, 255)} << 100.0 << 5.0
                                   << "#,##0" << "50";
    }

    // Each window is checked as built, then shown, then closed by key.
    void chartWindows()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, titles);
        QFETCH(QList<QColor>, colours);
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(QString, format);
        QFETCH(QString, axisLabel);
        // The program's numbers are Russian ones, as the application sets them up.
        const QLocale before;
        // The scope guard restores the old default locale on every exit, including an early return
        // from a failed QCOMPARE.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        // The window has no parent and is owned by the unique_ptr.
        std::unique_ptr<TfrmDiagBase> w(DiagWindows::Create(Diag(kind), nullptr));
        QCOMPARE(w->windowTitle(), QStringLiteral("Диаграмма"));
        QCOMPARE(w->SeriesCount(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(w->SeriesTitle(i), titles[i]);
            QCOMPARE(w->SeriesColor(i), colours[i]);
        }
        QCOMPARE(w->LeftAxisMin(), 0.0);
        QCOMPARE(w->LeftAxisMax(), max);
        QCOMPARE(w->LeftAxisStep(), step);
        QCOMPARE(w->LeftAxisFormat(), format);
        QCOMPARE(w->leftAxis()->max(), max);
        QCOMPARE(w->btnPrint->text(), QStringLiteral("Просмотр и печать"));
        QCOMPARE(w->btnClose->text(), QStringLiteral("Закрыть"));
        QCOMPARE(w->chart()->titleFont().pixelSize(), 13);
        QVERIFY(w->chart()->titleFont().bold());
        QCOMPARE(w->chart()->titleBrush().color(), QColor(0, 0, 255));
        QCOMPARE(w->chart()->plotAreaBackgroundBrush().color(), QColor(Qt::white));
        // Values out of a hundred are percentages, and the value axis says so.
        QCOMPARE(w->leftAxis()->titleText(), max == 100 ? QStringLiteral("%") : QString());
        // Every series title stands whole in the legend, on as many lines as it needs.
        w->show();
        // Legend and axis layout exist only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Marker labels and the legend's width are read after layout.
        const QLegend* legend = w->chart()->legend();
        const QFontMetricsF metrics(legend->font());
        const auto marks = legend->markers();
        QCOMPARE(marks.size(), titles.size());
        // A marker label may hold HTML line breaks. Each line is stripped of markup and the lines
        // are joined with spaces, so the result must equal the series title.
        for (int i = 0; i < titles.size(); ++i) {
            QStringList lines;
            for (const QString& line : marks[i]->label().split(QStringLiteral("<br>")))
                lines << QTextDocumentFragment::fromHtml(line).toPlainText();
            QCOMPARE(lines.join(QLatin1Char(' ')), titles[i]);
            // A line plus one line height, taken as room for the marker, must fit inside the
            // legend's width.
            for (const QString& line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) + metrics.height() < legend->geometry().width(), qPrintable(line));
        }
        // The axis writes its numbers as the rest of the program does, with a decimal comma.
        QStringList drawn;
        // Every visible text item in the scene counts, axis labels among them.
        for (QGraphicsItem* item : w->c->scene()->items()) {
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                drawn << text->toPlainText();
        }
        QVERIFY2(drawn.contains(axisLabel), qPrintable(drawn.join(QLatin1Char('|'))));
        // A digit, a full stop and a digit anywhere in the text would mean a number written
        // outside the Russian locale.
        for (const QString& label : drawn)
            QVERIFY2(!label.contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))), qPrintable(label));
        // Hidden so that exec below can show it again as a modal window.
        w->hide();
        // Enter and Escape both close the window with OK.
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            // The flag is reset for each key, so each exec must show the window anew.
            bool shown = false;
            // The key goes to whatever modal widget is active once the window shows, and exec must
            // then return Accepted.
            qw::test::answerWhenShown(w.get(), [&] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key(key)); },
                                      &shown);
            QCOMPARE(w->exec(), int(QDialog::Accepted));
            QVERIFY(shown);
        }
    }

    // The class views through the main window: title, statement, colours; the chart
    // button leaves the grid on its row; a class change refreshes the view.
    void klassViewThroughMainWindow()
    {
        // The class chosen at first is 1А, from the demo database.
        openMainWindow();
        // The button opens the attention view of that class.
        frmMain->sbKlassV->click();
        TfrmResultView* frame = frmMain->ResultFrame();
        QVERIFY(frame);
        QVERIFY(frmMain->sbClose->isEnabled());
        QCOMPARE(frame->lb->text(), QStringLiteral("Динамика по классу 1А (Внимание)"));
        // Ten pupils and two summary rows, so 12 rows.
        QCOMPARE(frame->model()->rowCount(), 12);  // ten pupils, two summary rows
        // Алексеева: VO1 352 (code -2), VK1 12 (-2); "Выполнили норматив" row keeps the window colour.
        QCOMPARE(frame->model()->cellColor(0, 2), QColor(255, 0, 0));
        QCOMPARE(frame->model()->cellColor(10, 2), QApplication::palette().color(QPalette::Base));
        // Selects row 3 so the test can check that opening a chart does not move the selection.
        frame->dbg->setCurrentIndex(frame->model()->index(3, 1));
        QStringList series;
        QVERIFY(chartShown(frame, 1, [&](TfrmDiagBase* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Внимание"));
            QCOMPARE(w->Title(), QStringLiteral("Внимание"));
            for (int i = 0; i < w->SeriesCount(); ++i)
                series << w->SeriesTitle(i);
            // The first series reads the "Выполнили норматив" summary row, 38 and then 33.
            QCOMPARE(w->Points(0), (QList<QPair<QString, double>>{{"Начало года", 38}, {"Конец года", 33}}));
        }));
        QCOMPARE(series.size(), 4);
        // The grid is still on row 3 after the chart window closes.
        QCOMPARE(frame->dbg->currentIndex().row(), 3);

        // The same frame stays in place and reloads for the new class.
        chooseClass(QStringLiteral("1Б"));
        QCOMPARE(frmMain->ResultFrame(), frame);
        QCOMPARE(frame->lb->text(), QStringLiteral("Динамика по классу 1Б (Внимание)"));
        QCOMPARE(frame->rows().text(0, "SHORTNAME"), QStringLiteral("Павлова В.А."));

        // Another kind of view replaces it; the same button again keeps the frame.
        frmMain->sbKlassSR->click();
        // sbKlassSR replaces the attention frame with a frame of another kind.
        TfrmResultView* sr = frmMain->ResultFrame();
        QVERIFY(sr != nullptr && sr->klass() == Klass::SR);
        // This view hides its column header.
        QVERIFY(sr->dbg->horizontalHeader()->isHidden());
        // Here the codes colour the text through ForegroundRole, not the background.
        QCOMPARE(sr->model()->data(sr->model()->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
        QCOMPARE(sr->model()->data(sr->model()->index(0, 10), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        // Clicking the current view's button again keeps the same frame.
        frmMain->sbKlassSR->click();
        QCOMPARE(frmMain->ResultFrame(), sr);
    }

    void paralViewThroughMainWindow()
    {
        // sbP5 opens thinking for the parallel of first-grade classes.
        openMainWindow();
        frmMain->sbP5->click();  // thinking
        TfrmResultView* frame = frmMain->ResultFrame();
        QVERIFY(frame && frame->isParal());
        QCOMPARE(frame->lb->text(), QStringLiteral("Динамика по параллели \"1-ые классы\" (Мышление)"));
        QCOMPARE(frame->chartButtons.size(), 5);
        // The grid has four rows, one of them 1Я, but 1Я gets no bar in the chart below.
        QCOMPARE(frame->rows().rows.size(), 4);  // 1А, 1Б and the fixture classes; 1Я has no bars
        // The chosen row must survive the chart window.
        frame->dbg->setCurrentIndex(frame->model()->index(1, 0));
        QVERIFY(chartShown(frame, 3, [](TfrmDiagBase* w) {
            QCOMPARE(w->Title(), QStringLiteral("Ниже среднего уровень, в %"));
            QCOMPARE(w->SeriesTitle(0), QStringLiteral("Начало года"));
            // 1Я's empty cells drop it from the categories, and only three classes remain.
            QCOMPARE(w->Categories(), (QStringList{"1А", "1Б", "1Т"}));
            QCOMPARE(w->LeftAxisMax(), 100.0);
        }));
        QCOMPARE(frame->dbg->currentIndex().row(), 1);
        // Switching to self-esteem replaces the frame, and the new frame's first row gives R11 75
        // %.
        frmMain->SpeedButton1->click();  // self-esteem
        QCOMPARE(frmMain->ResultFrame()->paral(), Paral::S);
        QCOMPARE(frmMain->ResultFrame()->rows().text(0, "R11"), QStringLiteral("75 %"));
    }

    // The entry page's two buttons chart the current row, unsaved values included.
    void entryPageCharts()
    {
        // The entry page opens on the first pupil of 1А.
        openMainWindow();
        // IndFrame is reached only after the entry page's button has been clicked.
        frmMain->sbInd->click();
        TfrmInd* page = frmMain->IndFrame();
        QVERIFY(page && page->btnMotiv->isEnabled());
        // The flag is reused for both windows and reset between them.
        bool shown = false;
        // Each handler is set before its click, since the chart is modal.
        qw::test::whenModalShown<TfrmDiagBase>(
            [](TfrmDiagBase* w) {
                QCOMPARE(w->windowTitle(), QStringLiteral("Мотивация"));
                // The second series holds the B answers, 7 and then 8.
                QCOMPARE(w->Points(0), (QList<QPair<QString, double>>{{"Середина года", 2}, {"Конец года", 1}}));
                QCOMPARE(w->Points(1), (QList<QPair<QString, double>>{{"Середина года", 7}, {"Конец года", 8}}));
                // The motivation chart counts answers, so its axis stops at 10 and not 100.
                QCOMPARE(w->LeftAxisMax(), 10.0);
                w->accept();
            },
            &shown);
        page->btnMotiv->click();
        QVERIFY(shown);
        // Reset so a leftover true cannot hide a missing second window.
        shown = false;
        // The anxiety window is a different class of window, with its own title.
        qw::test::whenModalShown<TfrmDiagBase>(
            [](TfrmDiagBase* w) {
                QCOMPARE(w->Title(), QStringLiteral("Индекс тревожности"));
                QCOMPARE(w->Points(0), (QList<QPair<QString, double>>{{"Середина года", 36}, {"Конец года", 57}}));
                w->accept();
            },
            &shown);
        page->btnTrev->click();
        QVERIFY(shown);
    }

    // The copy: beside the program when its folder can be written, else in the user's own
    // folder; one PNG picture; a second copy overwrites; the opener gets the full path.
    void copyIntoDocument_data()
    {
        // Decides whether the program folder accepts the file.
        QTest::addColumn<bool>("writable");
        QTest::newRow("program folder writable") << true;
        QTest::newRow("program folder read-only") << false;
    }

    void copyIntoDocument()
    {
        QFETCH(bool, writable);
        // Test mode moves the standard locations to a test folder, so the user's real data folder
        // is not touched.
        QStandardPaths::setTestModeEnabled(true);
        // Removed at the end of the scope, with its files.
        QTemporaryDir dir;
        // Not even an administrator can create files in /proc.
        qw::AppPaths::setProgramDir(writable ? dir.path() : QStringLiteral("/proc/self/"));
        // The read-only case expects the file in the application's local data folder, under the
        // same name.
        const QString expected =
            writable ? dir.filePath(QStringLiteral("DiagM.doc"))
                     : QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                           .filePath(QStringLiteral("DiagM.doc"));
        // Removing any earlier file makes the checks below see this run's copy.
        QFile::remove(expected);
        // Diag3 is the three-level window that the self-esteem class chart is drawn on.
        std::unique_ptr<TfrmDiagBase> w(DiagWindows::Create(Diag::Diag3, nullptr));
        // klassChart has a summary row to draw here, so its result can be dereferenced.
        w->Apply(*klassChart(Klass::S, rows({"ID", "SHORTNAME", "OS11", "OS21"}, {{N, "Итого", "25 %", "17 %"}})));
        // Cleared so the image check proves this click put the picture there.
        QApplication::clipboard()->clear();
        // The copy runs without a prompt, so it finishes within this click.
        w->btnPrint->click();
        QCOMPARE(m_opened, QStringList{expected});
        // The picture is also placed on the clipboard.
        QVERIFY(!QApplication::clipboard()->image().isNull());
        QFile f(expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readAll();
        f.close();
        // The file is RTF, whatever its extension.
        QVERIFY(first.startsWith("{\\rtf1"));
        // One picture block holding one PNG, not several.
        QCOMPARE(first.count("{\\pict"), 1);
        QCOMPARE(first.count("\\pngblip"), 1);
        // Resizing changes the picture, so the second file's bytes must differ.
        w->resize(w->width() + 40, w->height());
        w->btnPrint->click();
        // Each copy is opened.
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file now holds the second picture, so it was overwritten rather than added to.
        QVERIFY(f.readAll() != first);
        // Neither copy raised a message.
        QVERIFY(m_prompts.isEmpty());
        if (writable) {
            // The word processor reads the file: one picture in the converted page.
            const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
            // Without the word processor the rest cannot run, and the test is skipped, not failed.
            if (office.isEmpty())
                QSKIP("the word processor is not available");
            // Keeps the converter's output for the failure message.
            QString log;
            // The result must be the PDF beside the document, with the same base name.
            const QString pdf = qw::test::officeConvert(office, expected, QStringLiteral("pdf"), dir.path(), {}, &log);
            QVERIFY2(pdf == dir.filePath(QStringLiteral("DiagM.pdf")), qPrintable(log));
            // pdfimages -list prints two heading lines and then one line for each image.
            const qw::test::OutsideRun images = qw::test::runOutside(QStringLiteral("pdfimages"), {"-list", pdf});
            QCOMPARE(images.exitCode, 0);
            const QStringList lines = QString::fromUtf8(images.output).trimmed().split(QLatin1Char('\n'));
            // Exactly one line for an image: the picture survives the conversion once.
            QCOMPARE(lines.size(), 3);  // two heading lines and one image
        }
    }

    // A file that cannot be written is reported with its name; the chart stays on the clipboard.
    void copyFailure()
    {
        // Program folder of this test; the copy aims at the file DiagM.doc inside it.
        QTemporaryDir dir;
        qw::AppPaths::setProgramDir(dir.path());
        // A folder with the document's name makes writing the file fail.
        QDir().mkpath(dir.filePath(QStringLiteral("DiagM.doc")));  // a folder in the file's place
        // Diag1 is built with no chart applied; an empty window is enough here.
        std::unique_ptr<TfrmDiagBase> w(DiagWindows::Create(Diag::Diag1, nullptr));
        // The failure is reported from within this click.
        w->btnPrint->click();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts.first().caption, QStringLiteral("Ошибка"));
        // The message names the full path that could not be written.
        QVERIFY(m_prompts.first().text.contains(dir.filePath(QStringLiteral("DiagM.doc"))));
        // No document is opened after a failed write.
        QVERIFY(m_opened.isEmpty());
        // The clipboard still holds the picture, so the chart can be pasted by hand.
        QVERIFY(!QApplication::clipboard()->image().isNull());
    }
};

// QTEST_MAIN builds a QApplication, which the widgets and clipboard need, and runs every private
// slot. The class is declared in this file, so its moc output is included here.
QTEST_MAIN(TestOstrelViews)
#include "tst_ostrel_views.moc"
