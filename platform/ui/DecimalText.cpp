/*
 * Maps both typed separators to the locale's decimal point, then lets the locale read the trimmed
 * text.
 */
#include "platform/ui/DecimalText.h"

#include <cmath>

namespace qw {

QString withLocaleDecimalPoint(QString text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    // A "," used as a group separator also becomes a point, so "1,234.5" in an English locale
    // reads as malformed.
    text.replace(QLatin1Char('.'), point);
    text.replace(QLatin1Char(','), point);
    return text;
}

std::optional<double> parseDecimal(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double v = locale.toDouble(withLocaleDecimalPoint(text.trimmed(), locale), &ok);
    // The finiteness test also rejects a text read as not a number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace qw
