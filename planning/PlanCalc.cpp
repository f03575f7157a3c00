/*
 * Computes the curriculum grid's texts, sums and per-week shares, and decides what a save has to
 * write. Each cell holds three components per parallel (HF, HR, HS), where -1 means unset; numbers
 * print with a decimal comma. RecalcSums runs its passes in a fixed order: week shares of entered
 * rows, computed root bands, rows under bands that copy a source, and finally row totals. Later
 * passes read what earlier ones filled in. EnteredRows, CarryEnteredHours, CellToWrite and
 * WeekColumnsToWrite serve the save and the reload around it.
 */
#include "planning/PlanCalc.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace PlanCalc {

namespace {

// Turns the decimal point into a comma, e.g. "2.5" becomes "2,5".
QString withComma(QString text)
{
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Always one decimal per part, e.g. 2, 0.5 and 0 give "2,0+0,5+0,0", cut to FormulaLength.
QString joined(double a, double b, double c)
{
    return (OneDecimal(a) + QLatin1Char('+') + OneDecimal(b) + QLatin1Char('+') + OneDecimal(c))
        .left(FormulaLength);
}

// One part of a formula, rounded to one decimal and without a zero decimal.
bool formulaPart(const QString& text, QString& out)
{
    double value = 0;
    if (!ParseNumber(text, value))
        return false;
    out = OneDecimal(value);
    // A zero decimal is dropped with its comma, e.g. "3,0" becomes "3", while "2,5" stays.
    if (out.endsWith(QLatin1Char('0')))
        out.chop(2);
    return true;
}

double positive(double value)
{
    return value > 0 ? value : 0;
}

// Adds a component that may be unset (-1) to a total that may be unset.
void addTo(double& total, double component)
{
    // An unset total becomes 0 on its first add, even when the component is unset or zero, so a
    // total touched once is never -1 again.
    if (total < 0)
        total = 0;
    if (component > 0)
        total += component;
}

bool isBand(const TPlanSubjectItem& item)
{
    return item.Kind == pkBand;
}

// Rows under a band that stand for a subject or another band. They repeat their source's
// values and never count on their own, or a sum would hold the same hours twice.
bool isCopy(const TPlanGridNode& node, const TPlanGridNode* parent)
{
    return parent && isBand(parent->Item)
        && (node.Item.Kind == pkPlanSubject || node.Item.Kind == pkBand);
}

// A pre-order walk: each node is visited before its children, together with its parent (nullptr
// for roots).
template <typename Fn>
void forEachNode(TPlanGrid& nodes, TPlanGridNode* parent, Fn&& fn)
{
    for (TPlanGridNode& node : nodes) {
        fn(node, parent);
        forEachNode(node.Children, &node, fn);
    }
}

template <typename Fn>
void forEachNode(TPlanGrid& grid, Fn&& fn)
{
    forEachNode(grid, nullptr, fn);
}

// Parallels whose row HF is unset are skipped whole, even if HR or HS hold values.
void addRow(TPlanSubjectItem& band, const TPlanSubjectItem& row)
{
    for (int p = 0; p < PlanParallels; ++p) {
        if (row.HF[p] < 0)
            continue;
        addTo(band.HF[p], row.HF[p]);
        addTo(band.HR[p], row.HR[p]);
        addTo(band.HS[p], row.HS[p]);
    }
}

// Matches on kind and id together, so a child standing for subject 5 does not match band 5.
bool hasDirectChild(const TPlanGridNode& band, const TPlanSubjectItem& item)
{
    for (const TPlanGridNode& child : band.Children)
        if (child.Item.ID == item.ID && child.Item.Kind == item.Kind)
            return true;
    return false;
}

void computeBand(TPlanGrid& grid, TPlanGridNode& bandNode, const TPlanWeekTexts& weeks)
{
    TPlanSubjectItem& band = bandNode.Item;
    // The band starts unset everywhere; parallels no row contributes to stay -1 and get no formula
    // or week values.
    band.HF.fill(-1);
    band.HR.fill(-1);
    band.HS.fill(-1);
    switch (band.CalcType) {
    // Calc type 1 sums every non-band, non-copy row in the whole grid whose SubjectTypeID equals
    // the band's.
    case 1:
        forEachNode(grid, [&](TPlanGridNode& node, TPlanGridNode* parent) {
            if (&node != &bandNode && !isCopy(node, parent) && !isBand(node.Item)
                && node.Item.SubjectTypeID == band.SubjectTypeID && node.Item.ID != band.ID)
                addRow(band, node.Item);
        });
        break;
    // Calc type 2 sums the rows that the band's direct children stand for, found anywhere in the
    // grid by kind and id.
    case 2: {
        // Each item once, however many bands stand for it.
        std::set<std::pair<int, int>> counted;
        forEachNode(grid, [&](TPlanGridNode& node, TPlanGridNode* parent) {
            if (&node == &bandNode || isCopy(node, parent) || !hasDirectChild(bandNode, node.Item))
                return;
            // The set ensures each (kind, id) is added only once.
            if (counted.insert({node.Item.Kind, node.Item.ID}).second)
                addRow(band, node.Item);
        });
        break;
    }
    // Calc type 3 walks only root rows, adding plan-subject roots and bands of calc type 0;
    // children such as subjects under a region are not reached.
    case 3:
        for (TPlanGridNode& root : grid) {
            const TPlanSubjectItem& row = root.Item;
            if (&root != &bandNode
                && (row.Kind == pkPlanSubject || (row.Kind == pkBand && row.CalcType == 0)))
                addRow(band, row);
        }
        break;
    default:
        break;
    }
    // Formulas and week shares are made only for parallels some row reached.
    for (int p = 0; p < PlanParallels; ++p) {
        if (band.HF[p] < 0)
            continue;
        band.Formula[p] = joined(band.HF[p], band.HR[p], band.HS[p]);
        SetWeekValues(band, p, weeks);
    }
}

void entryWeekValues(TPlanSubjectItem& item, const TPlanWeekTexts& weeks)
{
    for (int p = 0; p < PlanParallels; ++p)
        if (item.HF[p] >= 0)
            SetWeekValues(item, p, weeks);
}

// A copy shows its source's current hours; its own identity and children stay.
void refreshCopy(TPlanSubjectItem& copy, const TPlanSubjectItem& source)
{
    copy.Formula = source.Formula;
    copy.HF = source.HF;
    copy.HR = source.HR;
    copy.HS = source.HS;
    copy.WeekFormula = source.WeekFormula;
    copy.HFWeek = source.HFWeek;
    copy.HRWeek = source.HRWeek;
    copy.HSWeek = source.HSWeek;
}

// Sums over the parallels whose HF is set, e.g. HF 34 in two parallels and -1 elsewhere gives
// SumHF 68; with no set parallel the sums stay -1.
void rowTotals(TPlanSubjectItem& item)
{
    item.SumHF = item.SumHR = item.SumHS = -1;
    item.SumHFWeek = item.SumHRWeek = item.SumHSWeek = -1;
    bool any = false;
    for (int p = 0; p < PlanParallels; ++p) {
        if (item.HF[p] < 0)
            continue;
        any = true;
        addTo(item.SumHF, item.HF[p]);
        addTo(item.SumHR, item.HR[p]);
        addTo(item.SumHS, item.HS[p]);
        addTo(item.SumHFWeek, item.HFWeek[p]);
        addTo(item.SumHRWeek, item.HRWeek[p]);
        addTo(item.SumHSWeek, item.HSWeek[p]);
    }
    if (any) {
        item.TotalFormula = joined(item.SumHF, item.SumHR, item.SumHS);
        item.TotalWeekFormula = joined(item.SumHFWeek, item.SumHRWeek, item.SumHSWeek);
    }
}

// Empty when no component is positive; negatives count as 0, e.g. -1, 2 and 0.5 give "2,5".
QString positiveSumText(double a, double b, double c)
{
    if (a <= 0 && b <= 0 && c <= 0)
        return {};
    return NumberText(positive(a) + positive(b) + positive(c));
}

} // namespace

QString NumberText(double value)
{
    // Whole values print without decimals, e.g. 68 gives "68"; the 1e15 bound keeps the qint64
    // cast in range, and anything else gets one decimal.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return OneDecimal(value);
}

QString OneDecimal(double value)
{
    return withComma(QString::asprintf("%.1f", value));
}

QString ShortText(double value)
{
    // Up to 15 significant digits without trailing zeros, e.g. 0.5 gives "0,5" and 34 gives "34".
    return withComma(QString::number(value, 'g', 15));
}

double RoundHours(double value)
{
    // Rounds to hundredths, e.g. 1/3 becomes 0.33.
    return std::round(value * 100) / 100;
}

QString HoursPrintText(double value)
{
    return ShortText(RoundHours(value));
}

bool ParseNumber(const QString& text, double& value)
{
    // Accepts surrounding spaces and a comma or a point, e.g. " 3,5 " gives 3.5; empty text,
    // infinity and NaN return false.
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = s.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool ParseFormula(const QString& text, QString& a, QString& b, QString& c)
{
    const QStringList parts = text.split(QLatin1Char('+'));
    // Only the first two "+" separate; anything after them belongs to the last part.
    if (parts.size() < 3)
        return false;
    // e.g. "1+2+3+4" keeps "3+4" as its last part, which fails to parse, so the formula is
    // refused.
    const QString last = parts.mid(2).join(QLatin1Char('+'));
    return formulaPart(parts[0], a) && formulaPart(parts[1], b) && formulaPart(last, c);
}

void SetCellFormula(TPlanSubjectItem& item, int p, const QString& a, const QString& b, const QString& c)
{
    item.Formula[p] = (a + QLatin1Char('+') + b + QLatin1Char('+') + c).left(FormulaLength);
    ParseNumber(a, item.HF[p]);
    ParseNumber(b, item.HR[p]);
    ParseNumber(c, item.HS[p]);
}

bool ParseWeekText(const QString& text, int& value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Week counts must be whole and at least 1, so blank or zero text never reaches the division
    // in SetWeekValues.
    if (!ok || n < 1)
        return false;
    value = n;
    return true;
}

void SetWeekValues(TPlanSubjectItem& item, int p, const TPlanWeekTexts& weeks)
{
    int n = 0;
    // An invalid index or week text leaves the parallel's week values as they were.
    if (p < 0 || p >= PlanParallels || !ParseWeekText(weeks[p], n))
        return;
    // e.g. HF 68 with the week text "34" gives HFWeek 2.
    item.HFWeek[p] = item.HF[p] / n;
    item.HRWeek[p] = item.HR[p] / n;
    item.HSWeek[p] = item.HS[p] / n;
    item.WeekFormula[p] = joined(item.HFWeek[p], item.HRWeek[p], item.HSWeek[p]);
}

QString CellText(const TPlanSubjectItem& item, int p, bool weekView)
{
    // The cell is blank when no yearly component is positive; the week view then shows the sum of
    // the week shares.
    if (item.HF[p] <= 0 && item.HR[p] <= 0 && item.HS[p] <= 0)
        return {};
    if (weekView)
        return positiveSumText(item.HFWeek[p], item.HRWeek[p], item.HSWeek[p]);
    return positiveSumText(item.HF[p], item.HR[p], item.HS[p]);
}

QString TotalText(const TPlanSubjectItem& item, bool weekView)
{
    // Blank only when all three yearly sums are unset, in either view.
    if (item.SumHF < 0 && item.SumHR < 0 && item.SumHS < 0)
        return {};
    const double f = weekView ? item.SumHFWeek : item.SumHF;
    const double r = weekView ? item.SumHRWeek : item.SumHR;
    const double s = weekView ? item.SumHSWeek : item.SumHS;
    return NumberText(positive(f) + positive(r) + positive(s));
}

void RecalcSums(TPlanGrid& grid, const TPlanWeekTexts& weeksInYear)
{
    // Entered rows get their week shares first; computed bands then work out their own, and copies
    // take them from their sources.
    for (TPlanGridNode& root : grid) {
        if (root.Item.Kind == pkRegion) {
            for (TPlanGridNode& child : root.Children)
                if (child.Item.Kind == pkPlanSubject)
                    entryWeekValues(child.Item, weeksInYear);
        } else if (isBand(root.Item) && root.Item.CalcType == 0) {
            entryWeekValues(root.Item, weeksInYear);
        }
    }
    // An activity's hours are entered per year like a subject's: its week is the same share.
    forEachNode(grid, [&](TPlanGridNode& node, TPlanGridNode*) {
        if (node.Item.Kind == pkExtraActivity)
            entryWeekValues(node.Item, weeksInYear);
    });
    // Computed bands run in root order, so a band that sums another computed band sees that band's
    // new values only if it comes later.
    for (TPlanGridNode& root : grid)
        if (isBand(root.Item) && root.Item.CalcType >= 1 && root.Item.CalcType <= 3)
            computeBand(grid, root, weeksInYear);
    // Copies are refreshed only after every band is computed, so a copy of a computed band shows
    // that band's final hours.
    forEachNode(grid, [&](TPlanGridNode& node, TPlanGridNode* parent) {
        if (!isCopy(node, parent))
            return;
        if (const TPlanGridNode* source = FindBandChildSource(grid, node.Item.Kind, node.Item.ID))
            refreshCopy(node.Item, source->Item);
    });
    // Totals come last, once every row's cells and week shares are final.
    forEachNode(grid, [](TPlanGridNode& node, TPlanGridNode*) {
        const auto kind = node.Item.Kind;
        if (kind == pkPlanSubject || kind == pkBand || kind == pkExtraDirection || kind == pkExtraActivity)
            rowTotals(node.Item);
    });
}

const TPlanGridNode* FindBandChildSource(const TPlanGrid& grid, int kind, int id)
{
    // Only roots and region children are searched; the first match wins, and nullptr means no
    // source.
    for (const TPlanGridNode& root : grid) {
        if (kind == pkBand && root.Item.Kind == pkBand && root.Item.ID == id)
            return &root;
        if (kind == pkPlanSubject && root.Item.Kind == pkRegion)
            for (const TPlanGridNode& child : root.Children)
                if (child.Item.Kind == pkPlanSubject && child.Item.ID == id)
                    return &child;
    }
    return nullptr;
}

bool CellToSave(const TPlanSubjectItem& item, int p, double& hf, double& hr, double& hs)
{
    // Nothing to save when all three parts are unset; otherwise unset parts are written as 0, e.g.
    // -1, 2 and -1 give 0, 2 and 0.
    if (item.HF[p] < 0 && item.HR[p] < 0 && item.HS[p] < 0)
        return false;
    hf = std::max(item.HF[p], 0.0);
    hr = std::max(item.HR[p], 0.0);
    hs = std::max(item.HS[p], 0.0);
    return true;
}

bool CellToWrite(const TPlanSubjectItem* Stored, const TPlanSubjectItem& Item, int p, double& hf, double& hr,
                 double& hs)
{
    if (!CellToSave(Item, p, hf, hr, hs))
        return false;
    double f = 0, r = 0, s = 0;
    // A write is due when there is no stored row, the stored cell holds nothing, or any part
    // differs; e.g. entered 2+0+0 over stored 2+0+0 is skipped.
    return !Stored || !CellToSave(*Stored, p, f, r, s) || f != hf || r != hr || s != hs;
}

std::vector<int> WeekColumnsToWrite(const TPlanWeekTexts& Texts, const TPlanStoredWeeks& Stored)
{
    std::vector<int> columns;
    // Unchanged texts give nothing. Otherwise each non-empty column that differs is returned, or
    // every non-empty column when no rows were stored.
    if (Texts == Stored.Texts)
        return columns;
    for (std::size_t i = 0; i < Texts.size(); ++i)
        if (!Texts[i].isEmpty() && (!Stored.Rows || Texts[i] != Stored.Texts[i]))
            columns.push_back(int(i));
    return columns;
}

namespace {

// Visits the rows typed in by hand: subjects under regions, root bands of calc type 0, and, for
// such a band with BandType 1, the activities among its grandchildren.
template <typename Visit>
void forEnteredRows(TPlanGrid& Grid, Visit visit)
{
    for (TPlanGridNode& root : Grid) {
        if (root.Item.Kind == pkRegion) {
            for (TPlanGridNode& s : root.Children)
                if (s.Item.Kind == pkPlanSubject)
                    visit(s.Item);
        } else if (isBand(root.Item) && root.Item.CalcType == 0) {
            visit(root.Item);
            if (root.Item.BandType == 1)
                for (TPlanGridNode& d : root.Children)
                    for (TPlanGridNode& a : d.Children)
                        if (a.Item.Kind == pkExtraActivity)
                            visit(a.Item);
        }
    }
}

} // namespace

TPlanStoredRows EnteredRows(const TPlanGrid& Grid)
{
    TPlanStoredRows rows;
    // The visitor only reads, so the const grid goes through the shared non-const walker
    // unchanged.
    forEnteredRows(const_cast<TPlanGrid&>(Grid),
                   [&](const TPlanSubjectItem& r) { rows[{int(r.Kind), r.ID}] = r; });
    return rows;
}

void CarryEnteredHours(const TPlanStoredRows& From, TPlanGrid& To)
{
    // Only hours and formulas are copied, and only into rows with a match in From; week shares and
    // totals wait for the next RecalcSums.
    forEnteredRows(To, [&](TPlanSubjectItem& r) {
        const auto it = From.find({int(r.Kind), r.ID});
        if (it == From.end())
            return;
        r.HF = it->second.HF;
        r.HR = it->second.HR;
        r.HS = it->second.HS;
        r.Formula = it->second.Formula;
    });
}

} // namespace PlanCalc
