#pragma once

#include "health/TdmData.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

// Rules of the class report that need neither widgets nor the database.
namespace ClassReportRules {

// Orders texts as people read them: runs of the digits 0-9 compare by their value ("9"
// before "10", "007" equal to "7"), everything else by the locale ignoring case. Equal
// texts compare as 0, so a stable sort keeps their order.
class TNaturalOrder {
public:
    explicit TNaturalOrder(const QLocale& locale = QLocale());
    // Negative, zero or positive as a sorts before, with or after b.
    int compare(const QString& a, const QString& b) const;
    bool operator()(const QString& a, const QString& b) const { return compare(a, b) < 0; }

private:
    QCollator m_collator;
};

// The colour of the n-th of `count` distinct values of a distribution (n from 0): the
// base blue lightened in steps of 30 % (TdmData::GroupColor) while there are at most
// four values; with more, the steps shrink so that every shade stays distinct between
// 0 and 90 %.
TColor DistributionShade(int n, int count);

// The text colour on a level cell of the report: white on the four darkest level colours
// (-1 and 1 to 3), black on the others.
TColor LevelTextColor(int level);

// The width a caption needs when it may run over two lines, broken between words where
// the longer line is shortest; `width` measures a line.
int TwoLineWidth(const QString& text, const std::function<int(const QString&)>& width);

// Widths of columns that share `room` pixels. Where their natural widths fit, they are kept;
// otherwise the widest columns are narrowed to one common width, as wide as still fits, and
// no column below its least width (then the columns need more than the room). A natural
// width below the least one counts as the least.
std::vector<int> FitColumnWidths(const std::vector<int>& natural, const std::vector<int>& least, int room);

} // namespace ClassReportRules
