/*
 * Builds the title lines of the class distribution charts from a sex, a class name and a period,
 * and joins them into one bold rich-text title with a line break between the lines.
 */
#include "health/ClassCharts.h"

namespace ClassCharts {

QString SexLine(int sex, const QString& previous)
{
    if (sex == 1)
        return QStringLiteral("Распределение среди девочек");
    if (sex == 2)
        return QStringLiteral("Распределение среди мальчиков");
    return previous;
}

QString ClassLine(const QString& className)
{
    return QStringLiteral(" ") + className + QStringLiteral(" класса");
}

QString PeriodLine(const THealthPeriod& period, const QString& suffix)
{
    if (period.Season == 0)
        return QStringLiteral("Весна ") + QString::number(period.Year) + suffix;
    if (period.Season == 1)
        return QStringLiteral("Осень ") + QString::number(period.Year) + suffix;
    return QString();
}

QString TitleHtml(const QStringList& lines)
{
    QStringList escaped;
    for (const QString& l : lines)
        escaped << l.toHtmlEscaped();
    // Each line is escaped before the tags are added, so a class name holding "<" or "&" shows as
    // text; only the "<b>" and "<br>" added here act as markup.
    return QStringLiteral("<b>") + escaped.join(QStringLiteral("<br>")) + QStringLiteral("</b>");
}

} // namespace ClassCharts
