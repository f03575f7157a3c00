#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <vector>

// The lines that the model reports add to a block's variant text: their text and look,
// worked out from the rows the model returns, without a window.
struct TszReportLine {
    QString Text;
    int Size = 12;  // points, in "Times New Roman"
    bool Bold = false;
    bool Italic = false;
    QColor Color = Qt::black;

    bool operator==(const TszReportLine&) const = default;
};

// A theme of a thematic plan as the model lists it.
struct TszThemeRow {
    int ParallelNum = 0;
    int Num = 0;
    double Hours = 0;
    QString Name;
};

namespace TszReportLines {

TszReportLine Heading(const QString& Text);  // 16 pt bold italic: a subject or a plan
// One row of the description of a type of learning actions, by its item type 1 to 3.
TszReportLine VeaTypeRow(int ItemType, const QString& Name, const QString& FullNum);
// One row of the description of a subject: sections, units (school-level ones in blue).
TszReportLine SubjectRow(int ItemType, const QString& FullNum, const QString& Name, int EduLevelID);
// "V класс" for parallel 5; parallels above 12 go by their decimal number.
QString ParallelHeading(int ParallelNum);
// The themes in their order, each new parallel headed by its class; a parallel 0 at the
// start gets no heading. Hours with two decimals and the locale's separator.
std::vector<TszReportLine> ThemeLines(const std::vector<TszThemeRow>& Rows, const QLocale& Locale = QLocale());

} // namespace TszReportLines
