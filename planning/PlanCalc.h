#pragma once

// The arithmetic of the curriculum editor over plain records: number texts, the formula of a
// cell's three components (federal + regional + school), weekly values, computed bands and
// row totals. The editor's form shows what these compute; nothing here touches a widget.

#include "planning/TPlanSubjectItem.h"

namespace PlanCalc {

// Hour formulas and texts are at most this long.
constexpr int FormulaLength = 40;

// A number as the grid shows it: an integer without separator, otherwise one decimal,
// with the decimal comma ("2", "2,5").
QString NumberText(double value);
// "%.1f" with the decimal comma ("2,0").
QString OneDecimal(double value);
// The shortest text that reads back as the value ("165", "0,5").
QString ShortText(double value);
// Hours as they are typed and kept: to the hundredth. A sum of hours read from single-precision
// columns (46.880001835 for 46,88) is rounded here once, before any text is made of it.
double RoundHours(double value);
// Printed hours: rounded once to the hundredth, shortest text with the decimal comma
// ("138,05", "2,5", "3").
QString HoursPrintText(double value);
// Reads a number typed with a decimal comma (a point is taken too).
bool ParseNumber(const QString& text, double& value);

// Splits "A+B+C" into its three numbers, each rounded to one decimal and written without a
// zero decimal ("2+0,5+1,25" -> "2", "0,5", "1,3"). False when a part is missing, empty or
// no number; the outputs are then unspecified.
bool ParseFormula(const QString& text, QString& a, QString& b, QString& c);
// Stores the components of a parsed formula in parallel p (0..10).
void SetCellFormula(TPlanSubjectItem& item, int p, const QString& a, const QString& b, const QString& c);

// The integer of a week tree's cell. Study weeks and week lengths below 1 are refused like
// any other text that is no integer: a weekly value divides by them.
bool ParseWeekText(const QString& text, int& value);

// Weekly values of parallel p from the number of study weeks in weeks[p]; an empty or
// unusable text leaves them as they were.
void SetWeekValues(TPlanSubjectItem& item, int p, const TPlanWeekTexts& weeks);

// Text of a parallel cell in the year or week view: the sum of the components that are
// above 0, empty when none is.
QString CellText(const TPlanSubjectItem& item, int p, bool weekView);
// Text of the "Всего" cell: empty while the row has no totals.
QString TotalText(const TPlanSubjectItem& item, bool weekView);

// Weekly values of the entered rows, the hours of the computed bands (same subject type,
// referenced items, all entered rows), the rows that copy other rows under bands, then
// every row's totals.
void RecalcSums(TPlanGrid& grid, const TPlanWeekTexts& weeksInYear);

// The row that a band child stands for: a band among the root rows, a subject among the
// regions' subjects. Null when the plan has no such row.
const TPlanGridNode* FindBandChildSource(const TPlanGrid& grid, int kind, int id);

// What saving writes for parallel p (0..10) of an entered row; false: nothing, the row
// gives no value there. A cell cleared in the in-place editor (federal and school -1) is
// written as federal and school 0 with its regional hours kept, so the database does not
// keep the old hours; any other component without a value is written as 0.
bool CellToSave(const TPlanSubjectItem& item, int p, double& hf, double& hr, double& hs);

// What saving writes for parallel p of an entered row whose stored state is Stored (null
// when the row was never read): the values of CellToSave, and only when they differ from
// what the row holds in the database, so a save writes exactly the cells the user changed.
bool CellToWrite(const TPlanSubjectItem* Stored, const TPlanSubjectItem& Item, int p, double& hf, double& hr,
                 double& hs);
// The columns of a week tree that saving writes: none while the texts are those read;
// otherwise every given text that the database does not hold yet (all of them when the
// tree showed defaults for rows that do not exist, so the plan never keeps half of them).
std::vector<int> WeekColumnsToWrite(const TPlanWeekTexts& Texts, const TPlanStoredWeeks& Stored);

// The entered rows of a grid (subjects under regions, entered root bands, activities under
// the extracurricular band) by kind and id, as Rows holds them.
TPlanStoredRows EnteredRows(const TPlanGrid& Grid);
// Puts the hours of the entered rows of From into the rows of the same kind and id in To:
// what was typed survives a reading of the grid that the user did not save before.
void CarryEnteredHours(const TPlanStoredRows& From, TPlanGrid& To);

} // namespace PlanCalc
