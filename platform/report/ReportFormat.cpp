/*
 * Turns report values into display text. formatNumber parses a single printf-like conversion
 * itself and builds the digits with QString::number; qtDateFormat rewrites day, month, year, hour,
 * minute and second runs into Qt date patterns. formatValue keeps a fixed order: null values and
 * hidden zeros first, then a date format, then a number format, then a fixed text per type. A
 * format that cannot be parsed or applied drops to the next step instead of raising an error.
 */
#include "platform/report/ReportFormat.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace qw {

namespace {

// Only the built-in integer and floating types count; text holding digits does not, which is why
// formatValue parses strings on its own.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Puts a space before each group of three digits counted from the right: "1234567" (n = 7) gets
// one before index 1 and one before index 4, giving "1 234 567". Expects bare digits, with no sign
// or separator.
QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits[i];
    }
    return out;
}

// Whole values below 1e15 go through qint64, so they never switch to exponent form; other values
// keep up to 15 significant digits, with the dot swapped for the separator.
QString plainNumber(double v, const QString& sep)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), sep.isEmpty() ? QStringLiteral(".") : sep);
    return s;
}

} // namespace

// Walks the format once: text outside the conversion goes to prefix or suffix, and the flags,
// width (at most 3 digits) and precision (at most 2 digits, at most 30) go into locals. For "Sum:
// %08.2f kg" with 3.14159 the prefix is "Sum: ", zeroPad is set, width is 8, prec is 2, conv is
// 'f' and the suffix is " kg"; the body "3.14" is padded to "00003.14".
bool formatNumber(double value, const QString& format, const QString& decimalSeparator, QString* out)
{
    const QString sep = decimalSeparator.isEmpty() ? QStringLiteral(".") : decimalSeparator;
    QString prefix, suffix, body;
    int i = 0;
    const int n = int(format.size());
    bool seen = false;
    bool leftAlign = false, zeroPad = false, plus = false, space = false;
    int width = 0, prec = -1;
    QChar conv;
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            (seen ? suffix : prefix) += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            (seen ? suffix : prefix) += c;
            i += 2;
            continue;
        }
        // A second conversion would have no value to use, so the whole format is rejected.
        if (seen)
            return false; // one conversion only
        seen = true;
        ++i;
        for (; i < n; ++i) {
            const QChar f = format[i];
            if (f == QLatin1Char('-'))
                leftAlign = true;
            else if (f == QLatin1Char('0'))
                zeroPad = true;
            else if (f == QLatin1Char('+'))
                plus = true;
            else if (f == QLatin1Char(' '))
                space = true;
            else
                break;
        }
        int digits = 0;
        while (i < n && format[i].isDigit()) {
            width = width * 10 + format[i].digitValue();
            if (++digits > 3)
                return false;
            ++i;
        }
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            prec = 0;
            digits = 0;
            while (i < n && format[i].isDigit()) {
                prec = prec * 10 + format[i].digitValue();
                if (++digits > 2)
                    return false;
                ++i;
            }
            if (prec > 30)
                return false;
        }
        // A format that ends after its flags, width or precision has no conversion letter.
        if (i >= n)
            return false;
        // Lowercased, so %F or %D behave like their lowercase forms.
        conv = format[i].toLower();
        ++i;
    }
    // With no conversion the format is literal text and is returned unchanged, with any "%%" still
    // doubled.
    if (!seen) {
        *out = format;
        return true;
    }
    if (!std::isfinite(value))
        return false;

    const char k = conv.toLatin1();
    switch (k) {
    // Rounds half away from zero (2.5 → 3, -2.5 → -3); here a precision is a minimum digit count,
    // so %.4d of 42 gives "0042". The bound keeps the value inside qint64.
    case 'd': {
        const double r = std::round(value);
        if (std::fabs(r) > 9.2e18)
            return false;
        body = QString::number(qint64(std::fabs(r)));
        if (prec > 0)
            body = body.rightJustified(prec, QLatin1Char('0'));
        value = r;
        break;
    }
    // Digits always come from the absolute value; the sign is added once below, so zero padding
    // falls between the sign and the digits.
    case 'f':
        body = QString::number(std::fabs(value), 'f', prec < 0 ? 2 : prec);
        body.replace(QLatin1Char('.'), sep);
        break;
    case 'n':
    // 'n' and 'm' are alike: fixed decimals with the integer part grouped by spaces, e.g.
    // 1234567.891 with %.2n and ',' as separator gives "1 234 567,89".
    case 'm': {
        body = QString::number(std::fabs(value), 'f', prec < 0 ? 2 : prec);
        const qsizetype dot = body.indexOf(QLatin1Char('.'));
        const QString intPart = dot < 0 ? body : body.left(dot);
        const QString frac = dot < 0 ? QString() : body.mid(dot + 1);
        body = groupThousands(intPart) + (frac.isEmpty() ? QString() : sep + frac);
        break;
    }
    case 'e':
        body = QString::number(std::fabs(value), 'e', prec < 0 ? 15 : prec);
        body.replace(QLatin1Char('.'), sep);
        break;
    case 'g':
        // Precision 0 is raised to 1 for 'g'.
        body = QString::number(std::fabs(value), 'g', prec < 0 ? 15 : std::max(prec, 1));
        body.replace(QLatin1Char('.'), sep);
        break;
    case 's':
        body = plainNumber(std::fabs(value), sep);
        break;
    default:
        return false;
    }
    // A value whose digits are all zero, such as -0.001 with %.2f, gets no minus sign: "0.00", not
    // "-0.00".
    const bool negative = value < 0 && body.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString sign = negative ? QStringLiteral("-") : plus ? QStringLiteral("+") : space ? QStringLiteral(" ") : QString();
    QString s;
    // Zero padding applies only to right-aligned output and goes after the sign: -5 with %05d
    // gives "-0005". Any width still left is filled with spaces on the side away from the
    // alignment.
    if (zeroPad && !leftAlign && sign.size() + body.size() < width)
        s = sign + body.rightJustified(width - sign.size(), QLatin1Char('0'));
    else
        s = sign + body;
    if (s.size() < width)
        s = leftAlign ? s.leftJustified(width) : s.rightJustified(width);
    *out = prefix + s + suffix;
    return true;
}

// Reads runs of one letter in either case: d, y, h, n and s map directly, with n meaning minutes,
// and m means minutes after an hour run and months elsewhere. Other text is quoted so Qt does not
// take its letters as fields: "dd.mm.yyyy hh:nn" becomes "dd'.'MM'.'yyyy' 'hh':'mm".
QString qtDateFormat(const QString& f)
{
    QString out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            // A quote inside literal text is doubled, which is Qt's escape for a quote within a
            // quoted section.
            out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
            literal.clear();
        }
    };
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int j = i;
        while (j < f.size() && f[j].toLower() == c)
            ++j;
        const int run = j - i;
        switch (c.toLatin1()) {
        case 'd':
            flush();
            out += QString(std::min(run, 4), QLatin1Char('d'));
            afterHour = false;
            break;
        case 'm':
            flush();
            // afterHour survives literals such as ':', so "hh:mm" gives minutes; a day or month
            // run clears it.
            out += QString(std::min(run, 4), afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
            break;
        case 'y':
            flush();
            // One or two letters give a two-digit year, three or more give four digits.
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
            flush();
            out += QString(std::min(run, 2), QLatin1Char('h'));
            afterHour = true;
            break;
        case 'n':
            flush();
            out += QString(std::min(run, 2), QLatin1Char('m'));
            break;
        case 's':
            flush();
            out += QString(std::min(run, 2), QLatin1Char('s'));
            break;
        default:
            literal += f.mid(i, run);
            break;
        }
        i = j;
    }
    flush();
    return out;
}

QString formatValue(const QVariant& v, const DisplayFormat& fmt, const QString& defaultSeparator)
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool numeric = isNumeric(v);
    // Zeros are hidden before any formatting, so a zero shown with a date format is hidden as
    // well.
    if (fmt.hideZeros && numeric && v.toDouble() == 0)
        return {};
    const QString sep = fmt.decimalSeparator.isEmpty() ? defaultSeparator : fmt.decimalSeparator;

    if (fmt.kind == DisplayFormat::Kind::Date && !fmt.format.isEmpty()) {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (numeric) {
            const double days = v.toDouble();
            // The whole part counts days and the fraction is the time of day, e.g. 1.5 gives 31
            // December 1899 12:00. Numbers outside the bound, or not finite, leave dt invalid.
            if (std::isfinite(days) && std::fabs(days) < 3e6) {
                const double whole = std::floor(days);
                dt = QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0))
                         .addMSecs(qint64(std::round((days - whole) * 86400000.0)));
            }
        }
        // A value that yields no valid date skips the number step too (its kind is Date) and gets
        // the default text below.
        if (dt.isValid())
            return dt.toString(qtDateFormat(fmt.format));
    }
    if (fmt.kind == DisplayFormat::Kind::Number && !fmt.format.isEmpty()) {
        bool ok = numeric;
        double d = numeric ? v.toDouble() : 0;
        if (!numeric) {
            // Numbers that arrive as text (variables often do) are formatted too.
            QString t = v.toString().trimmed();
            // A comma decimal separator in text is accepted, so "12,5" parses as 12.5.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            d = t.toDouble(&ok);
            if (ok && fmt.hideZeros && d == 0)
                return {};
        }
        QString out;
        // Text that does not parse, or a format that formatNumber rejects, falls through to the
        // default text below.
        if (ok && formatNumber(d, fmt.format, sep, &out))
            return out;
    }
    // Default text when no format applies: dd.MM.yyyy dates, with the time added only when it is
    // not midnight; byte arrays read as UTF-8; everything else through QVariant::toString.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(v.toDouble(), sep);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

} // namespace qw
