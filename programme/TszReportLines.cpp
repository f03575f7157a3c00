/*
 * Turns model rows into styled TszReportLine values, picking point size, bold, italic and colour
 * by item type and joining number and name with a space. ThemeLines walks the theme rows in order
 * and adds a 14 pt bold class heading each time the parallel number changes from the row before.
 */
#include "programme/TszReportLines.h"

#include "programme/TdmTszData.h"

namespace TszReportLines {

namespace {

TszReportLine line(const QString& text, int size, bool bold, bool italic, QColor color = Qt::black)
{
    return TszReportLine{text, size, bold, italic, color};
}

} // namespace

TszReportLine Heading(const QString& Text)
{
    return line(Text, 16, true, true);
}

TszReportLine VeaTypeRow(int ItemType, const QString& Name, const QString& FullNum)
{
    // Type 1 shows the name alone at 14 pt bold, type 2 the full number and name at 14 pt italic,
    // and any other value the same text at 12 pt plain; for example, type 3 with "1.2" and
    // "Reading" gives "1.2 Reading" at 12 pt.
    switch (ItemType) {
    case 1: return line(Name, 14, true, false);
    case 2: return line(FullNum + QLatin1Char(' ') + Name, 14, false, true);
    default: return line(FullNum + QLatin1Char(' ') + Name, 12, false, false);
    }
}

TszReportLine SubjectRow(int ItemType, const QString& FullNum, const QString& Name, int EduLevelID)
{
    const QString text = FullNum + QLatin1Char(' ');
    if (ItemType == 1)
        return line(text + Name, 14, true, false);
    if (ItemType == 2) {
        // Units of the school's own level stand out in blue.
        if (EduLevelID == 3)
            return line(text + QStringLiteral("(Ш) ") + Name, 12, false, false, QColor(0, 0, 0xff));
        return line(text + Name, 12, false, false);
    }
    // For types other than 1 and 2 only the number and its trailing space are kept; the name is
    // left out.
    return line(text, 12, false, false);
}

QString ParallelHeading(int ParallelNum)
{
    QString s = QString::number(ParallelNum);
    // s starts as the decimal number, so that is what stands when RomanNumeral leaves it
    // unchanged.
    TdmTszData::RomanNumeral(ParallelNum, s);
    return s + QStringLiteral(" класс");
}

std::vector<TszReportLine> ThemeLines(const std::vector<TszThemeRow>& Rows, const QLocale& Locale)
{
    QLocale loc = Locale;
    // Without group separators, 1000 hours reads "1000.00" rather than "1,000.00".
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    std::vector<TszReportLine> out;
    // Starting at 0 means a first row of parallel 0 gets no heading. A parallel that comes back
    // after another one gets a second heading.
    int last = 0;
    for (const TszThemeRow& r : Rows) {
        if (r.ParallelNum != last) {
            last = r.ParallelNum;
            out.push_back(line(ParallelHeading(r.ParallelNum), 14, true, false));
        }
        // For example, Num 3, Hours 4.5 and Name "Fractions" give "3. (4.50 ч.) Fractions".
        out.push_back(line(QString::number(r.Num) + QStringLiteral(". (") + loc.toString(r.Hours, 'f', 2) +
                               QStringLiteral(" ч.) ") + r.Name,
                           12, false, false));
    }
    return out;
}

} // namespace TszReportLines
