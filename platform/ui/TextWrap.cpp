/*
 * Breaks a text between spaces into lines no wider than a width. It also turns such lines into
 * escaped HTML with <br> breaks.
 */
#include "platform/ui/TextWrap.h"

#include <QFontMetricsF>
#include <QStringList>

namespace qw {

QString wrapWords(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Greedy: each word joins the last line if the joined text still fits, or else starts a
        // new line. The first word always starts one.
        const QString joined = lines.isEmpty() ? QString() : lines.last() + QLatin1Char(' ') + word;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= width)
            lines.last() = joined;
        else
            lines << word;
    }
    return lines.join(QLatin1Char('\n'));
}

QString linesAsHtml(const QString& lines)
{
    // Escaping comes first, so the <br> tags put in afterwards stay markup.
    return lines.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace qw
