#pragma once

#include "health/THealthPeriod.h"

#include <QString>
#include <QStringList>

// Title lines of the class distribution charts.
namespace ClassCharts {

// The first line for a sex (1 girls, 2 boys); another sex keeps `previous`.
QString SexLine(int sex, const QString& previous);
// " " + class name + " класса".
QString ClassLine(const QString& className);
// "Весна 2026" or "Осень 2026" followed by `suffix` ("г." or " г."); empty for an
// unknown season.
QString PeriodLine(const THealthPeriod& period, const QString& suffix);
// Lines joined for a chart title that reads rich text.
QString TitleHtml(const QStringList& lines);

} // namespace ClassCharts
