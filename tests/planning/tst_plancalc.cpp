// The curriculum arithmetic over plain rows: formulas, number texts, weekly values,
// computed bands and row totals.

#include "planning/PlanCalc.h"
#include "planning/PlanCrossTab.h"

#include <QTest>

using namespace PlanCalc;

// Registers TPlanWeekTexts so that it can serve as a QTest data column in weekColumnsToWrite_data.
Q_DECLARE_METATYPE(TPlanWeekTexts)

namespace {

// A row with no hours in any parallel; hours[p] = {HF, HR, HS} fill what is given.
TPlanGridNode row(std::uint8_t kind, int id, int subjectType = 0, std::uint8_t calcType = 0,
                  std::initializer_list<std::pair<int, std::array<double, 3>>> hours = {})
{
    // Builds a plain grid row for the tests; only the fields the calculations read are set.
    TPlanGridNode node;
    node.Item.Kind = kind;
    node.Item.ID = id;
    node.Item.SubjectTypeID = subjectType;
    node.Item.CalcType = calcType;
    // In every test row, CalcTypeID is CalcType + 1.
    node.Item.CalcTypeID = calcType + 1;
    // -1 marks a component as unset. Every parallel starts unset, and only the parallels listed in
    // `hours` get values.
    node.Item.HF.fill(-1);
    node.Item.HR.fill(-1);
    node.Item.HS.fill(-1);
    for (const auto& [p, h] : hours) {
        node.Item.HF[p] = h[0];
        node.Item.HR[p] = h[1];
        node.Item.HS[p] = h[2];
    }
    return node;
}

TPlanWeekTexts weeks(std::initializer_list<QString> texts)
{
    // Fills slots from index 0 in the order given. Index p holds the week text of parallel p, and
    // later slots keep their default.
    TPlanWeekTexts w;
    int i = 0;
    for (const QString& t : texts)
        w[i++] = t;
    return w;
}

// Two regions with subjects of types 2 and 3, an entered band, the three kinds of computed
// band, and two bands of referenced items that both stand for the same subject.
TPlanGrid fixtureGrid()
{
    // Tests reach root rows by index: grid[1] is the philology region and grid[5] is band 203.
    TPlanGrid grid;
    grid.push_back(row(pkMandatoryPart, 1));
    TPlanGridNode philology = row(pkRegion, 2);
    // Subject 101 has HF 165 in parallel 0 and HF 170 in parallel 1. Subject 102 has 132 + 0 + 33
    // in parallel 0.
    philology.Children.push_back(row(pkPlanSubject, 101, 2, 0, {{0, {165, 0, 0}}, {1, {170, 0, 0}}}));
    philology.Children.push_back(row(pkPlanSubject, 102, 2, 0, {{0, {132, 0, 33}}}));
    grid.push_back(philology);
    TPlanGridNode arts = row(pkRegion, 3);
    // Subject 103 is of type 3, so the type-2 band leaves it out.
    arts.Children.push_back(row(pkPlanSubject, 103, 3, 0, {{0, {33, 0, 0}}, {1, {0, 34, 0}}}));
    grid.push_back(arts);
    grid.push_back(row(pkBand, 201, 4, 0, {{0, {0, 0, 33}}, {1, {0, 0, 34}}}));   // entered
    // Band 202 sums subjects of type 2. In parallel 0 that is HF 165 + 132 = 297 and HS 33; in
    // parallel 1 it is HF 170.
    grid.push_back(row(pkBand, 202, 2, 1));                                     // type-2 subjects
    // Band 203 sums what its children refer to. In parallel 0, subject 101's HF 165 and band 201's
    // HS 33 give 165 + 0 + 33.
    TPlanGridNode referenced = row(pkBand, 203, 5, 2);
    referenced.Children.push_back(row(pkPlanSubject, 101, 2));   // copies, hours not loaded
    referenced.Children.push_back(row(pkBand, 201, 4));
    grid.push_back(referenced);
    // Band 205 refers only to subject 101, so in parallel 1 it sums to 170 + 0 + 0.
    TPlanGridNode again = row(pkBand, 205, 5, 2);
    again.Children.push_back(row(pkPlanSubject, 101, 2));
    grid.push_back(again);
    // In the fixture, band 201 is the only entered band.
    grid.push_back(row(pkBand, 204, 6, 3));                                     // entered rows
    return grid;
}

// Looks at root rows other than regions, and at children of regions only. Copies under bands are
// skipped, so find(grid, 101) returns the region's subject.
const TPlanSubjectItem& find(const TPlanGrid& grid, int id)
{
    for (const TPlanGridNode& root : grid) {
        if (root.Item.ID == id && root.Item.Kind != pkRegion)
            return root.Item;
        for (const TPlanGridNode& child : root.Children)
            if (child.Item.ID == id && root.Item.Kind == pkRegion)
                return child.Item;
    }
    // A missing ID ends the test run.
    qFatal("no row %d", id);
}

} // namespace

class TestPlanCalc : public QObject {
    Q_OBJECT
private slots:
    void numberTexts_data();
    void numberTexts();
    void cellText_data();
    void cellText();
    void parseFormula_data();
    void parseFormula();
    void formulaSetsCell();
    void weekText_data();
    void weekText();
    void weeklyValues_data();
    void weeklyValues();
    void computedBands_data();
    void computedBands();
    void referencedItemCountsOnce();
    void copiesShowTheirSource();
    void rowTotals();
    void activityWeeks();
    void bandChildSource_data();
    void bandChildSource();
    void cellToSave_data();
    void cellToSave();
    void cellToWrite_data();
    void cellToWrite();
    void weekColumnsToWrite_data();
    void weekColumnsToWrite();
    void typedHoursSurviveReading();
    void crossTabCells_data();
    void crossTabCells();
};

void TestPlanCalc::numberTexts_data()
{
    // NumberText rounds to one decimal, as in 5.666 → "5,7"; ShortText keeps all decimals, as in
    // "5,666". Both use a decimal comma.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shortest");
    QTest::newRow("integer") << 170.0 << "170" << "170";
    QTest::newRow("half") << 2.5 << "2,5" << "2,5";
    QTest::newRow("zero") << 0.0 << "0" << "0";
    QTest::newRow("two decimals") << 5.666 << "5,7" << "5,666";
    QTest::newRow("negative") << -1.0 << "-1" << "-1";
}

void TestPlanCalc::numberTexts()
{
    QFETCH(double, value);
    QTEST(NumberText(value), "number");
    QTEST(ShortText(value), "shortest");
}

void TestPlanCalc::cellText_data()
{
    QTest::addColumn<double>("hf");
    QTest::addColumn<double>("hr");
    QTest::addColumn<double>("hs");
    QTest::addColumn<QString>("text");
    QTest::newRow("unset components left out") << 2.0 << -1.0 << 0.5 << "2,5";
    QTest::newRow("all unset") << -1.0 << -1.0 << -1.0 << "";
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << "";
    QTest::newRow("school only") << 0.0 << 0.0 << 34.0 << "34";
}

// Parallel 3 is used. Set components are summed and unset ones skipped: 2 + 0.5 → "2,5". A sum of
// zero with no school hours gives an empty text.
void TestPlanCalc::cellText()
{
    QFETCH(double, hf);
    QFETCH(double, hr);
    QFETCH(double, hs);
    TPlanSubjectItem item = row(pkPlanSubject, 1).Item;
    item.HF[3] = hf;
    item.HR[3] = hr;
    item.HS[3] = hs;
    QTEST(CellText(item, 3, false), "text");
}

void TestPlanCalc::parseFormula_data()
{
    // A valid formula has exactly three numbers joined by '+'. Either a comma or a point is
    // accepted as the decimal mark, and each part comes back rounded to one decimal: 1,26 → "1,3",
    // 0,04 → "0".
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("three integers") << "165+0+5" << true << QStringList{"165", "0", "5"};
    QTest::newRow("two decimals rounded") << "1,26+0,04+2,5" << true << QStringList{"1,3", "0", "2,5"};
    QTest::newRow("decimal point") << "0.5+1+2" << true << QStringList{"0,5", "1", "2"};
    QTest::newRow("spaces") << " 3 + 4 + 5 " << true << QStringList{"3", "4", "5"};
    QTest::newRow("one number") << "5" << false << QStringList{};
    QTest::newRow("one plus") << "1+2" << false << QStringList{};
    QTest::newRow("empty middle") << "1++3" << false << QStringList{};
    QTest::newRow("empty last") << "1+2+" << false << QStringList{};
    QTest::newRow("empty first") << "+1+2" << false << QStringList{};
    QTest::newRow("letter") << "1+x+2" << false << QStringList{};
    QTest::newRow("four parts") << "1+2+3+4" << false << QStringList{};
    QTest::newRow("empty text") << "" << false << QStringList{};
}

void TestPlanCalc::parseFormula()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QString a, b, c;
    QTEST(ParseFormula(text, a, b, c), "ok");
    // Failing rows have no expected parts, so their outputs are not compared.
    if (!parts.isEmpty())
        QCOMPARE((QStringList{a, b, c}), parts);
}

void TestPlanCalc::formulaSetsCell()
{
    TPlanSubjectItem item = row(pkPlanSubject, 1).Item;
    QString a, b, c;
    // 0,54 is rounded to "0,5" by ParseFormula. SetCellFormula stores the rounded parts as numbers
    // and rebuilds the formula text from them.
    QVERIFY(ParseFormula("2+0,54+1", a, b, c));
    SetCellFormula(item, 4, a, b, c);
    QCOMPARE(item.Formula[4], QString("2+0,5+1"));
    QCOMPARE(item.HF[4], 2.0);
    QCOMPARE(item.HR[4], 0.5);
    QCOMPARE(item.HS[4], 1.0);
    // Only parallel 4 changes; parallel 3 stays unset.
    QCOMPARE(item.HF[3], -1.0);
}

void TestPlanCalc::weekText_data()
{
    // Only whole numbers of at least 1 are accepted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("weeks") << "35" << true << 35;
    QTest::newRow("one") << "1" << true << 1;
    QTest::newRow("zero") << "0" << false << 0;
    QTest::newRow("negative") << "-2" << false << 0;
    QTest::newRow("decimal") << "34,5" << false << 0;
    QTest::newRow("letters") << "пять" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestPlanCalc::weekText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    int value = 0;
    QCOMPARE(ParseWeekText(text, value), ok);
    if (ok)
        QTEST(value, "value");
}

void TestPlanCalc::weeklyValues_data()
{
    QTest::addColumn<QString>("weeksText");
    QTest::addColumn<double>("hfWeek");
    QTest::addColumn<QString>("weekFormula");
    QTest::newRow("68 in 34 weeks") << "34" << 2.0 << "2,0+0,0+0,5";
    QTest::newRow("no weeks keeps the value") << "" << 7.0 << "old";
    QTest::newRow("zero weeks keeps the value") << "0" << 7.0 << "old";
}

// In parallel 1, with 34 weeks, HF 68 / 34 = 2 and HS 17 / 34 = 0,5. The weekly formula always
// shows one decimal, as in "2,0+0,0+0,5". With no weeks or zero weeks, the earlier weekly value 7
// and formula "old" stay.
void TestPlanCalc::weeklyValues()
{
    QFETCH(QString, weeksText);
    TPlanSubjectItem item = row(pkPlanSubject, 1, 2, 0, {{1, {68, 0, 17}}}).Item;
    item.HFWeek[1] = 7;
    item.WeekFormula[1] = "old";
    // Index 0 holds the week text for parallel 0; the row's week text goes to parallel 1.
    SetWeekValues(item, 1, weeks({"33", weeksText}));
    QTEST(item.HFWeek[1], "hfWeek");
    QTEST(item.WeekFormula[1], "weekFormula");
}

void TestPlanCalc::computedBands_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("parallel");
    QTest::addColumn<double>("hf");
    QTest::addColumn<double>("hr");
    QTest::addColumn<double>("hs");
    QTest::addColumn<QString>("formula");
    // Copies of subject 101 stand under two bands; every sum holds its hours once.
    QTest::newRow("same type I") << 202 << 0 << 297.0 << 0.0 << 33.0 << "297,0+0,0+33,0";
    QTest::newRow("same type II") << 202 << 1 << 170.0 << 0.0 << 0.0 << "170,0+0,0+0,0";
    QTest::newRow("same type, nothing given") << 202 << 2 << -1.0 << -1.0 << -1.0 << "";
    QTest::newRow("referenced subject and band") << 203 << 0 << 165.0 << 0.0 << 33.0 << "165,0+0,0+33,0";
    QTest::newRow("referenced subject") << 205 << 1 << 170.0 << 0.0 << 0.0 << "170,0+0,0+0,0";
    // Band 204 takes entered bands only. Band 201's HS of 34 in parallel 1 is its whole value.
    QTest::newRow("entered rows") << 204 << 1 << 0.0 << 0.0 << 34.0 << "0,0+0,0+34,0";
    QTest::newRow("entered rows, nothing given") << 204 << 5 << -1.0 << -1.0 << -1.0 << "";
}

void TestPlanCalc::computedBands()
{
    QFETCH(int, band);
    QFETCH(int, parallel);
    TPlanGrid grid = fixtureGrid();
    RecalcSums(grid, weeks({"33", "34"}));
    // A second pass must not add the computed bands to themselves or to each other.
    RecalcSums(grid, weeks({"33", "34"}));
    // The result is read from the band's root row, after both passes.
    const TPlanSubjectItem& item = find(grid, band);
    QTEST(item.HF[parallel], "hf");
    QTEST(item.HR[parallel], "hr");
    QTEST(item.HS[parallel], "hs");
    QTEST(item.Formula[parallel], "formula");
}

// A band of referenced items sums each item it stands for once, even where the grid
// lists that item twice (a subject read under two regions).
void TestPlanCalc::referencedItemCountsOnce()
{
    // The same subject 101 is read under regions 2 and 3, each time with 165 + 0 + 5 in parallel
    // 0.
    TPlanGrid grid;
    for (int region : {2, 3}) {
        TPlanGridNode r = row(pkRegion, region);
        r.Children.push_back(row(pkPlanSubject, 101, 2, 0, {{0, {165, 0, 5}}}));
        grid.push_back(r);
    }
    TPlanGridNode referenced = row(pkBand, 203, 5, 2);
    referenced.Children.push_back(row(pkPlanSubject, 101, 2));
    grid.push_back(referenced);
    RecalcSums(grid, weeks({"33"}));
    // grid[2] is band 203. It holds 165 and 5 from subject 101 once, not 330 and 10.
    QCOMPARE(grid[2].Item.HF[0], 165.0);
    QCOMPARE(grid[2].Item.HS[0], 5.0);
}

void TestPlanCalc::copiesShowTheirSource()
{
    TPlanGrid grid = fixtureGrid();
    RecalcSums(grid, weeks({"33", "34"}));
    // grid[5] is band 203. Its children are copies loaded without hours.
    const TPlanGridNode& referenced = grid[5];
    // The copy of subject 101 takes its source's HF 165, and its weekly value 165 / 33 = 5.
    QCOMPARE(referenced.Children[0].Item.HF[0], 165.0);
    QCOMPARE(referenced.Children[0].Item.HFWeek[0], 5.0);
    QCOMPARE(referenced.Children[1].Item.HS[1], 34.0);
    // The copy of band 201 shows its parallel-1 HS as a weekly text: 34 / 34 = "1".
    QCOMPARE(CellText(referenced.Children[1].Item, 1, true), QString("1"));
}

void TestPlanCalc::rowTotals()
{
    TPlanGrid grid = fixtureGrid();
    RecalcSums(grid, weeks({"33", "34"}));
    const TPlanSubjectItem& russian = find(grid, 101);
    // Subject 101's yearly total is 165 + 170 = 335. Its weekly total is 165 / 33 + 170 / 34 = 5 +
    // 5 = 10.
    QCOMPARE(russian.SumHF, 335.0);
    QCOMPARE(russian.SumHFWeek, 10.0);
    QCOMPARE(russian.TotalFormula, QString("335,0+0,0+0,0"));
    QCOMPARE(russian.TotalWeekFormula, QString("10,0+0,0+0,0"));
    QCOMPARE(TotalText(russian, false), QString("335"));
    QCOMPARE(TotalText(russian, true), QString("10"));
    const TPlanSubjectItem& sameType = find(grid, 202);
    QCOMPARE(TotalText(sameType, false), QString("500"));   // 297 + 33 + 170
    // A row without hours has no totals and shows nothing; a row of zeros shows 0.
    TPlanGrid empty;
    empty.push_back(row(pkBand, 7, 4));
    empty.push_back(row(pkBand, 8, 4, 0, {{0, {0, 0, 0}}}));
    RecalcSums(empty, weeks({"33"}));
    // -1 marks an unset total, just as it marks an unset cell.
    QCOMPARE(empty[0].Item.SumHF, -1.0);
    QCOMPARE(empty[0].Item.SumHSWeek, -1.0);
    QCOMPARE(TotalText(empty[0].Item, false), QString());
    QCOMPARE(TotalText(empty[1].Item, false), QString("0"));
}

// An activity's hours are entered per year, under a direction of the extracurricular band;
// its week is the year over the grade's study weeks, as for a subject, on screen and in the
// cross-tab print.
void TestPlanCalc::activityWeeks()
{
    TPlanGrid grid;
    // BandType 1 marks the extracurricular band that holds the direction and its activity.
    TPlanGridNode extra = row(pkBand, 300, 5, 0);
    extra.Item.BandType = 1;
    TPlanGridNode direction = row(pkExtraDirection, 31);
    direction.Children.push_back(row(pkExtraActivity, 42, 0, 0, {{0, {33, 0, 0}}, {1, {34, 0, 0}}}));
    extra.Children.push_back(direction);
    grid.push_back(extra);
    RecalcSums(grid, weeks({"33", "34"}));
    const TPlanSubjectItem& activity = grid[0].Children[0].Children[0].Item;
    // Parallel 0 gives 33 / 33 = 1 and parallel 1 gives 34 / 34 = 1. The weekly total is 2 and the
    // yearly total is 33 + 34 = 67.
    QCOMPARE(CellText(activity, 0, true), QString("1"));
    QCOMPARE(CellText(activity, 1, true), QString("1"));
    QCOMPARE(TotalText(activity, true), QString("2"));
    QCOMPARE(TotalText(activity, false), QString("67"));
    PlanCrossTab::View week;
    // View.Parallels counts from 1 while the hour arrays count from 0. HourCells returns one cell
    // per parallel and then the total.
    week.Parallels = {1, 2};
    week.Week = true;
    QCOMPARE(PlanCrossTab::HourCells(activity, week), QStringList({"1", "1", "2"}));
}

void TestPlanCalc::bandChildSource_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("foundId");   // 0: none
    QTest::newRow("subject under a region") << int(pkPlanSubject) << 103 << 103;
    QTest::newRow("band among root rows") << int(pkBand) << 201 << 201;
    QTest::newRow("subject not in the plan") << int(pkPlanSubject) << 999 << 0;
    QTest::newRow("band id asked as subject") << int(pkPlanSubject) << 201 << 0;
    QTest::newRow("region id asked as band") << int(pkBand) << 2 << 0;
}

// Subjects are looked up under regions and bands among the root rows, and the kind asked for must
// match. Region 2 is not found as a band, and band 201 is not found as a subject.
void TestPlanCalc::bandChildSource()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, foundId);
    const TPlanGrid grid = fixtureGrid();
    const TPlanGridNode* found = FindBandChildSource(grid, kind, id);
    QCOMPARE(found ? found->Item.ID : 0, foundId);
    if (found)
        QCOMPARE(int(found->Item.Kind), kind);
}

void TestPlanCalc::cellToSave_data()
{
    QTest::addColumn<double>("hf");
    QTest::addColumn<double>("hr");
    QTest::addColumn<double>("hs");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("values");   // "hf hr hs" as written
    QTest::newRow("entered hours") << 2.0 << 1.0 << 0.5 << true << "2 1 0.5";
    QTest::newRow("zeros") << 0.0 << 0.0 << 0.0 << true << "0 0 0";
    QTest::newRow("cleared, regional kept") << -1.0 << 3.0 << -1.0 << true << "0 3 0";
    QTest::newRow("edited where no regional was read") << 4.0 << -1.0 << 1.0 << true << "4 0 1";
    QTest::newRow("no value at all") << -1.0 << -1.0 << -1.0 << false << "";
}

// f, r and s start at -9, so a written value can only come from the call.
void TestPlanCalc::cellToSave()
{
    QFETCH(double, hf);
    QFETCH(double, hr);
    QFETCH(double, hs);
    QFETCH(bool, written);
    QFETCH(QString, values);
    TPlanSubjectItem item;
    item.HF[4] = hf;
    item.HR[4] = hr;
    item.HS[4] = hs;
    double f = -9, r = -9, s = -9;
    // An unset component is written as 0 when another is set. With all three unset, nothing is
    // written.
    QCOMPARE(CellToSave(item, 4, f, r, s), written);
    if (written)
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(f).arg(r).arg(s), values);
}

// A save writes a cell only where it differs from what the database holds: looking at a
// plan and saving writes nothing, and a cell never stored stays unstored at 0.
void TestPlanCalc::cellToWrite_data()
{
    QTest::addColumn<bool>("known");     // the row was read from the database
    QTest::addColumn<QList<double>>("stored");
    QTest::addColumn<QList<double>>("now");
    QTest::addColumn<QString>("written");  // "" = nothing
    QTest::newRow("unchanged") << true << QList<double>{165, 0, 5} << QList<double>{165, 0, 5} << "";
    QTest::newRow("never stored, still 0") << true << QList<double>{0, 0, 0} << QList<double>{0, 0, 0} << "";
    QTest::newRow("federal changed") << true << QList<double>{165, 0, 5} << QList<double>{170, 0, 5} << "170 0 5";
    QTest::newRow("cleared, regional kept") << true << QList<double>{165, 7, 5} << QList<double>{-1, 7, -1}
                                            << "0 7 0";
    QTest::newRow("cleared, nothing stored") << true << QList<double>{0, 0, 0} << QList<double>{-1, 0, -1} << "";
    QTest::newRow("activity given hours") << true << QList<double>{-1, -1, -1} << QList<double>{2, 0, 0} << "2 0 0";
    QTest::newRow("activity still without") << true << QList<double>{-1, -1, -1} << QList<double>{-1, -1, -1} << "";
    QTest::newRow("row never read") << false << QList<double>{} << QList<double>{0, 0, 0} << "0 0 0";
}

// Parallel 3 is used. Unset components are taken as 0 in the comparison, so "cleared, nothing
// stored" matches the stored zeros and writes nothing.
void TestPlanCalc::cellToWrite()
{
    QFETCH(bool, known);
    QFETCH(QList<double>, stored);
    QFETCH(QList<double>, now);
    QFETCH(QString, written);
    TPlanSubjectItem before, item;
    if (known) {
        before.HF[3] = stored[0];
        before.HR[3] = stored[1];
        before.HS[3] = stored[2];
    }
    item.HF[3] = now[0];
    item.HR[3] = now[1];
    item.HS[3] = now[2];
    double f = -9, r = -9, s = -9;
    // A null `before` means the row was never read; then the cell is always written, zeros
    // included.
    const bool writes = CellToWrite(known ? &before : nullptr, item, 3, f, r, s);
    QCOMPARE(writes ? QStringLiteral("%1 %2 %3").arg(f).arg(r).arg(s) : QString(), written);
}

void TestPlanCalc::weekColumnsToWrite_data()
{
    QTest::addColumn<TPlanWeekTexts>("shown");   // as read
    QTest::addColumn<bool>("rows");              // read from stored rows, not defaults
    QTest::addColumn<TPlanWeekTexts>("now");
    QTest::addColumn<QList<int>>("columns");
    const TPlanWeekTexts stored = weeks({"33", "34", "34", "34"});
    QTest::newRow("unchanged") << stored << true << stored << QList<int>{};
    QTest::newRow("one changed") << stored << true << weeks({"33", "34", "30", "34"}) << QList<int>{2};
    QTest::newRow("defaults unchanged") << weeks({"35", "35"}) << false << weeks({"35", "35"}) << QList<int>{};
    QTest::newRow("defaults, one changed") << weeks({"35", "35"}) << false << weeks({"35", "30"}) << QList<int>{0, 1};
}

// The second argument pairs the texts as read with whether they came from stored rows.
void TestPlanCalc::weekColumnsToWrite()
{
    QFETCH(TPlanWeekTexts, shown);
    QFETCH(bool, rows);
    QFETCH(TPlanWeekTexts, now);
    QFETCH(QList<int>, columns);
    // For stored rows, only changed columns are written. For defaults, one change writes every
    // column the defaults filled: 0 and 1.
    const std::vector<int> got = WeekColumnsToWrite(now, {shown, rows});
    QCOMPARE(QList<int>(got.begin(), got.end()), columns);
}

// A reading of the grid the user let go on without saving keeps the typed hours of the
// rows it reads again; rows it does not know keep what was read.
void TestPlanCalc::typedHoursSurviveReading()
{
    // Subject 101's typed HF is changed to 99 in the grid being left, and subject 104 exists only
    // in the new reading.
    TPlanGrid typed = fixtureGrid();
    typed[1].Children[0].Item.HF[0] = 99;
    TPlanGrid read = fixtureGrid();
    read[1].Children.push_back(row(pkPlanSubject, 104, 2, 0, {{0, {5, 0, 0}}}));
    // EnteredRows keys rows by {kind, id}. CarryEnteredHours copies the typed values into rows of
    // the new reading that have the same key.
    CarryEnteredHours(EnteredRows(typed), read);
    QCOMPARE(read[1].Children[0].Item.HF[0], 99.0);
    // Subject 104 was not in the typed grid, so it keeps the 5 that was read.
    QCOMPARE(read[1].Children[2].Item.HF[0], 5.0);
    // a computed band is no entered row: nothing is carried into it
    QCOMPARE(EnteredRows(typed).count({int(pkBand), 202}), std::size_t(0));
    QCOMPARE(EnteredRows(typed).count({int(pkBand), 201}), std::size_t(1));
}


// The cross-tab prints a cell as the grid shows it: blank where the grid is blank.
void TestPlanCalc::crossTabCells_data()
{
    QTest::addColumn<QList<double>>("hours");   // HF, HR, HS of parallel I
    QTest::addColumn<QString>("formula");       // as read from the database
    QTest::addColumn<bool>("formulaView");
    QTest::addColumn<QStringList>("cells");     // parallel I, then "Всего"
    QTest::newRow("hours") << QList<double>{2, 0, 0.5} << "2+0+0,5" << false << QStringList{"2,5", "2,5"};
    QTest::newRow("cleared in the editor") << QList<double>{-1, 0, -1} << "5+0+1" << false << QStringList{"", ""};
    // Stored zeros print a blank parallel cell but "0" as the total.
    QTest::newRow("stored zeros") << QList<double>{0, 0, 0} << "0+0+0" << false << QStringList{"", "0"};
    // A cleared cell whose regional part is kept prints 7 for the parallel and a blank total.
    QTest::newRow("cleared, regional kept") << QList<double>{-1, 7, -1} << "5+7+1" << false << QStringList{"7", ""};
    // Hours typed without a stored formula still print, as 3 and 3.
    QTest::newRow("typed, not stored") << QList<double>{3, 0, 0} << "" << false << QStringList{"3", "3"};
    QTest::newRow("cleared, formulas") << QList<double>{-1, 0, -1} << "5+0+1" << true
                                       << QStringList{"", "", "", "", "", ""};
    QTest::newRow("hours, formulas") << QList<double>{2, 0, 1} << "2+0+1" << true
                                     << QStringList{"2", "0", "1", "2", "0", "1"};
    // hours kept to the hundredth: rounded once, the sum as its parts
    QTest::newRow("hundredths") << QList<double>{100, 34.05, 4} << "100+34,05+4" << false
                                << QStringList{"138,05", "138,05"};
    QTest::newRow("hundredths, formulas") << QList<double>{100, 34.05, 4} << "100+34,05+4" << true
                                          << QStringList{"100", "34,05", "4", "100", "34,05", "4"};
}

// A single region with subject 101 holds parallel I's hours and the formula given for that row.
void TestPlanCalc::crossTabCells()
{
    QFETCH(QList<double>, hours);
    QFETCH(QString, formula);
    QFETCH(bool, formulaView);
    QFETCH(QStringList, cells);
    TPlanGrid grid;
    TPlanGridNode region = row(pkRegion, 2);
    region.Children.push_back(row(pkPlanSubject, 101, 2, 0, {{0, {hours[0], hours[1], hours[2]}}}));
    region.Children[0].Item.Formula[0] = formula;
    grid.push_back(region);
    RecalcSums(grid, weeks({"33"}));
    PlanCrossTab::View view;
    // Parallel numbers count from 1, so {1} selects hour index 0.
    view.Parallels = {1};
    view.Formula = formulaView;
    QCOMPARE(PlanCrossTab::HourCells(grid[0].Children[0].Item, view), cells);
}

QTEST_APPLESS_MAIN(TestPlanCalc)
#include "tst_plancalc.moc"
