#pragma once

// The cross-tab print of the curriculum grid: what the grid shows (typed hours included),
// in the grid's order and in its current view, as a table of two header levels. The
// template (frxReport1, a file among korvel3's report templates) gives the page, the
// title band and one prototype object per kind of cell; the table's columns are laid out
// from those prototypes for the parallels on screen.

#include "planning/TPlanSubjectItem.h"
#include "platform/report/DataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace PlanCrossTab {

// What the grid shows: its visible parallels (in column order) and its view.
struct View {
    std::vector<int> Parallels;   // 1..11
    bool Week = false;
    bool Formula = false;
};

// The hour cells of one row: per parallel one value, or in the formula view its three
// components, then the row's totals the same way. A cell the grid shows blank (no hours,
// or cleared in the in-place editor) gives empty cells; a value is rounded once to the hundredth
// and written in its shortest form (PlanCalc::HoursPrintText), its total the same way; weekly
// values as the grid shows them.
QStringList HourCells(const TPlanSubjectItem& Row, const View& V);

struct Row {
    QString Region;    // "Предметные области": a region on its first subject's row, or a root row's name
    QString Subject;   // "Учебные предметы"
    QStringList Cells;
};

// The rows in the grid's order: every subject of a region (the region named on the first),
// a region without subjects on a row of its own, and every other root row with its hours.
std::vector<Row> Rows(const TPlanGrid& Grid, const View& V);

// The dataset "Cross1" of those rows: fields C0 (region), C1 (subject), C2... (cells).
std::unique_ptr<qw::MemoryDataSource> Dataset(const std::vector<Row>& Rows, const View& V);

// The template with the table's header and cell objects in place of its prototypes.
qw::ReportTemplate Layout(const qw::ReportTemplate& Template, const View& V);

// Header cells: framed on all sides when they stand on the second level with a text; the
// "Всего" column (first level, index 3) green. Data cells: the last column green.
void Cross1OnPrintColumnHeader(qw::ReportObject& Cell, int Level1Index, int Level2Index, const QString& Level2Value);
void Cross1OnPrintCell(qw::ReportObject& Cell, bool LastColumn);

} // namespace PlanCrossTab
