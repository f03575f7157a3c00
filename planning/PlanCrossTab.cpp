/*
 * Turns the curriculum grid into a cross-tab print. HourCells formats one row's hour cells per
 * visible parallel and then its totals, and Rows flattens the tree of root rows and region
 * subjects into table rows. Dataset loads those rows into the memory dataset "Cross1" with fields
 * C0, C1, C2 and on. Layout rewrites a copy of the template, replacing its prototype objects with
 * header and data cells bound to those fields. Both Dataset and Layout size the hour columns with
 * hourCellCount of the same View, so they must get the same View to match.
 */
#include "planning/PlanCrossTab.h"

#include "planning/PlanCalc.h"

#include <QColor>

#include <algorithm>
#include <array>

namespace PlanCrossTab {

namespace {

// Header numerals, indexed by parallel - 1; a parallel outside 1..11 gets an empty header text in
// Layout.
const QStringList kRomans = {QStringLiteral("I"),   QStringLiteral("II"),  QStringLiteral("III"),
                             QStringLiteral("IV"),  QStringLiteral("V"),   QStringLiteral("VI"),
                             QStringLiteral("VII"), QStringLiteral("VIII"), QStringLiteral("IX"),
                             QStringLiteral("X"),   QStringLiteral("XI")};

// The money green of the designer's palette.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// Cell widths (mm): a value never narrower than this, a column never wider than that.
constexpr double kMinCell = 10;
constexpr double kMaxCell = 106;
// When the name columns are squeezed, together they still keep at least twice this width.
constexpr double kMinNameColumn = 25;

// Typed hours at the hundredth they are kept at; weekly values, computed, as the grid shows them.
QString value(double v, bool week)
{
    // A negative value (-1 means none) prints as 0. Weekly values use NumberText, and typed hours
    // use HoursPrintText, rounded once to the hundredth.
    return week ? PlanCalc::NumberText(std::max(v, 0.0)) : PlanCalc::HoursPrintText(std::max(v, 0.0));
}

// One value or three, as the view shows a cell of these components.
void addCells(QStringList& out, bool formula, bool week, bool given, const std::array<double, 3>& c)
{
    // A blank cell still adds three empty values in the formula view, or one otherwise, so every
    // column keeps its place in the row.
    if (!given) {
        for (int i = 0; i < (formula ? 3 : 1); ++i)
            out << QString();
        return;
    }
    // In the plain view, components below 0 are dropped from the sum, so {2, -1, 0.5} prints "2,5"
    // instead of subtracting.
    if (formula)
        out << value(c[0], week) << value(c[1], week) << value(c[2], week);
    else
        out << value(std::max(c[0], 0.0) + std::max(c[1], 0.0) + std::max(c[2], 0.0), week);
}

int valuesPerColumn(const View& V)
{
    return V.Formula ? 3 : 1;
}

// Hour columns of the table: the parallels, then "Всего".
int hourCellCount(const View& V)
{
    // For example, parallels {5, 6, 7} in the formula view give (3 + 1) * 3 = 12 cells.
    return int(V.Parallels.size() + 1) * valuesPerColumn(V);
}

qw::ReportObject* findObject(qw::ReportBand& band, const QString& name)
{
    for (qw::ReportObject& o : band.objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

qw::ReportBand* findBand(qw::ReportPage& page, const QString& name)
{
    for (qw::ReportBand& b : page.bands)
        if (b.name == name)
            return &b;
    return nullptr;
}

// Copies the first object of that name and removes every one of that name, so the prototype does
// not print next to the generated objects. When no object has the name, a default-constructed
// object comes back.
qw::ReportObject takeObject(qw::ReportBand& band, const QString& name)
{
    qw::ReportObject o;
    if (const qw::ReportObject* found = findObject(band, name))
        o = *found;
    band.objects.removeIf([&](const qw::ReportObject& x) { return x.name == name; });
    return o;
}

} // namespace

QStringList HourCells(const TPlanSubjectItem& Row, const View& V)
{
    QStringList cells;
    for (int parallel : V.Parallels) {
        const int p = parallel - 1;
        // Blank where the grid shows the cell blank: a cleared cell, or one without hours.
        const bool given = p >= 0 && p < PlanParallels && !PlanCalc::CellText(Row, p, false).isEmpty();
        if (!given) {
            addCells(cells, V.Formula, V.Week, false, {});
            continue;
        }
        if (V.Week)
            addCells(cells, V.Formula, V.Week, true, {Row.HFWeek[p], Row.HRWeek[p], Row.HSWeek[p]});
        else
            addCells(cells, V.Formula, V.Week, true, {Row.HF[p], Row.HR[p], Row.HS[p]});
    }
    // The totals count as present when any one of the three sums is 0 or more; when all are
    // negative, the total cells stay empty.
    const bool totals = Row.SumHF >= 0 || Row.SumHR >= 0 || Row.SumHS >= 0;
    if (V.Week)
        addCells(cells, V.Formula, V.Week, totals, {Row.SumHFWeek, Row.SumHRWeek, Row.SumHSWeek});
    else
        addCells(cells, V.Formula, V.Week, totals, {Row.SumHF, Row.SumHR, Row.SumHS});
    return cells;
}

std::vector<Row> Rows(const TPlanGrid& Grid, const View& V)
{
    std::vector<Row> rows;
    for (const TPlanGridNode& root : Grid) {
        if (root.Item.Kind != pkRegion) {
            // "Обязательная часть" is a caption: it has no hours, as on screen.
            const bool hours = root.Item.Kind == pkBand || root.Item.Kind == pkPlanSubject;
            // Caption rows get no cells; Dataset fills their hour fields with empty values.
            rows.push_back({root.Item.Name, QString(), hours ? HourCells(root.Item, V) : QStringList()});
            continue;
        }
        // Stays true until a subject row is written. It puts the region name on the first subject
        // row only, and a region with no plan subjects still gets a row of its own.
        bool first = true;
        for (const TPlanGridNode& s : root.Children) {
            if (s.Item.Kind != pkPlanSubject)
                continue;
            rows.push_back({first ? root.Item.Name : QString(), s.Item.Name, HourCells(s.Item, V)});
            first = false;
        }
        if (first)
            rows.push_back({root.Item.Name, QString(), QStringList()});
    }
    return rows;
}

std::unique_ptr<qw::MemoryDataSource> Dataset(const std::vector<Row>& Rows, const View& V)
{
    const int cells = hourCellCount(V);
    QStringList fields;
    // Two name fields plus one field per hour cell: C0..C(cells + 1).
    for (int i = 0; i < cells + 2; ++i)
        fields << QStringLiteral("C%1").arg(i);
    auto data = std::make_unique<qw::MemoryDataSource>(QStringLiteral("Cross1"), fields);
    for (const Row& r : Rows) {
        QVariantList values{r.Region, r.Subject};
        // QStringList::value returns an empty string past the end, so shorter rows (captions,
        // regions without subjects) still fill every field.
        for (int i = 0; i < cells; ++i)
            values << r.Cells.value(i);
        data->addRow(values);
    }
    return data;
}

void Cross1OnPrintColumnHeader(qw::ReportObject& Cell, int Level1Index, int Level2Index, const QString& Level2Value)
{
    if (Level2Index >= 0 && !Level2Value.isEmpty())
        Cell.frame.left = Cell.frame.top = Cell.frame.right = Cell.frame.bottom = true;
    if (Level1Index == 3)
        Cell.fill = kMoneyGreen;
}

void Cross1OnPrintCell(qw::ReportObject& Cell, bool LastColumn)
{
    if (LastColumn)
        Cell.fill = kMoneyGreen;
}

qw::ReportTemplate Layout(const qw::ReportTemplate& Template, const View& V)
{
    qw::ReportTemplate t = Template;
    // Without a page, or without either band, the template comes back unchanged.
    if (t.pages.isEmpty())
        return t;
    qw::ReportPage& page = t.pages.first();
    qw::ReportBand* header = findBand(page, QStringLiteral("Cross1Header"));
    qw::ReportBand* data = findBand(page, QStringLiteral("MasterData1"));
    if (!header || !data)
        return t;
    const qw::ReportObject level1 = takeObject(*header, QStringLiteral("Cross1Level1"));
    const qw::ReportObject level2 = takeObject(*header, QStringLiteral("Cross1Level2"));
    qw::ReportObject region = takeObject(*data, QStringLiteral("Cross1Region"));
    qw::ReportObject subject = takeObject(*data, QStringLiteral("Cross1Subject"));
    const qw::ReportObject cell = takeObject(*data, QStringLiteral("Cross1Cell"));

    // The hour cells share what the two name columns leave, within their limits; when even
    // the narrowest do not fit, the name columns give way.
    const int per = valuesPerColumn(V);
    const int cells = hourCellCount(V);
    double names = region.width + subject.width;
    // For example, a body of 190 mm with names of 80 and 12 cells gives 110 / 12 = 9.2, clamped to
    // 10. Since 80 + 120 > 190, the room is max(50, 70) = 70: the region column is scaled by 70 /
    // 80 and the subject column takes the rest.
    const double cellWidth = std::clamp((page.bodyWidth() - names) / cells, kMinCell, kMaxCell);
    if (names + cellWidth * cells > page.bodyWidth()) {
        // When the cells alone leave less than 50 mm, the names still get 50 and the table runs
        // past the body width.
        const double room = std::max(2 * kMinNameColumn, page.bodyWidth() - cellWidth * cells);
        region.width *= room / names;
        subject.width = room - region.width;
        names = room;
    }
    region.x = 0;
    subject.x = region.width;
    region.text = QStringLiteral("[Cross1.\"C0\"]");
    subject.text = QStringLiteral("[Cross1.\"C1\"]");
    data->objects << region << subject;

    // First level: the two name columns and "Всего" over both levels, "Количество часов"
    // over the parallels; second level: the parallels' numerals.
    const double top = level2.y;
    const auto headerCell = [&](const qw::ReportObject& proto, const QString& name, const QString& text, double x,
                                double y, double width, double height) {
        qw::ReportObject o = proto;
        o.name = name;
        o.text = text;
        o.x = x;
        o.y = y;
        o.width = width;
        o.height = height;
        return o;
    };
    const double full = level1.height;
    QList<qw::ReportObject> heads;
    heads << headerCell(level1, QStringLiteral("Cross1Head0"), QStringLiteral("Предметные области"), 0, 0,
                        region.width, full);
    heads << headerCell(level1, QStringLiteral("Cross1Head1"), QStringLiteral("Учебные предметы"), region.width, 0,
                        subject.width, full);
    const double hoursWidth = cellWidth * per * double(V.Parallels.size());
    // With no parallels there is no "Количество часов" header, and "Всего" follows the name
    // columns directly.
    if (!V.Parallels.empty())
        heads << headerCell(level1, QStringLiteral("Cross1Head2"), QStringLiteral("Количество часов"), names, 0,
                            hoursWidth, top);
    qw::ReportObject total = headerCell(level1, QStringLiteral("Cross1Head3"), QStringLiteral("Всего"),
                                        names + hoursWidth, 0, cellWidth * per, full);
    // Index 3 makes the "Всего" header green; it is added after the numerals so it is last in the
    // header band.
    Cross1OnPrintColumnHeader(total, 3, -1, QString());
    for (std::size_t i = 0; i < V.Parallels.size(); ++i) {
        const int parallel = V.Parallels[i];
        const QString numeral = parallel >= 1 && parallel <= kRomans.size() ? kRomans[parallel - 1] : QString();
        qw::ReportObject o = headerCell(level2, QStringLiteral("Cross1Head2_%1").arg(parallel), numeral,
                                        names + cellWidth * per * double(i), top, cellWidth * per, full - top);
        Cross1OnPrintColumnHeader(o, 2, int(i), numeral);
        heads << o;
    }
    heads << total;
    header->objects << heads;

    for (int i = 0; i < cells; ++i) {
        qw::ReportObject o = cell;
        o.name = QStringLiteral("Cross1Cell%1").arg(i);
        o.text = QStringLiteral("[Cross1.\"C%1\"]").arg(i + 2);
        o.x = names + cellWidth * i;
        o.width = cellWidth;
        // The last per cells are the totals, so they are the green column.
        Cross1OnPrintCell(o, i >= cells - per);
        data->objects << o;
    }
    return t;
}

} // namespace PlanCrossTab
