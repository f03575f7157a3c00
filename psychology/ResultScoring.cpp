/*
 * Turns raw diagnostic scores into category codes from -2 to 2, and checks and scores the values
 * typed on the entry page. scoreField is the centre. ruleOf decides whether a column is editable
 * and what range it takes. The text is parsed and range-checked, then the column's block decides
 * which derived values and codes go into the Outcome, reading other edits through the editText
 * callback where a sum or pair needs them. dateColumnOf and flagColumnOf name the bookkeeping
 * columns, columnLabel names result columns for questions, exactSum keeps decimal sums exact, and
 * categoryColor turns codes into cell colours.
 */
#include "psychology/ResultScoring.h"

#include "platform/ui/DecimalText.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ResultScoring {

int motivationCode(int countA)
{
    // No answer of kind "А" at all is the lowest inner motivation there is; leaving the
    // previous code in place would keep a stale colour on the page.
    if (countA <= 4)
        return -2;
    if (countA <= 7)
        return 0;
    return 2;
}

int anxietyIndex(int generalScore)
{
    // The score is scaled to a percentage of 14 and rounded half away from zero: 3 gives 21.43 and
    // so 21, and 7 gives exactly 50.
    return static_cast<int>(std::lround(generalScore * 100.0 / 14.0));
}

int anxietyCode(int index)
{
    // A low index gives the best code. 19 and below give 2, 20-50 give 0, and above 50 gives -2.
    // So a score of 7 (index 50) still gives 0, while 8 (index 57) gives -2.
    if (index <= 19)
        return 2;
    if (index <= 50)
        return 0;
    return -2;
}

int attentionVolumeCode(int letters)
{
    // Bounds are inclusive: 399 letters give -2, 400-509 give 0, and 510 or more give 2. These
    // match the norms in the attention view's legend.
    if (letters <= 399)
        return -2;
    if (letters <= 509)
        return 0;
    return 2;
}

int attentionConcentrationCode(int errors)
{
    // Ten errors or fewer give 0; there is no positive code.
    return errors <= 10 ? 0 : -2;
}

int memoryCode(int volume)
{
    // Five inclusive bands: 0-1 give -2, 2-3 give -1, 4-7 give 0, 8-9 give 1, and 10 or more give
    // 2.
    if (volume <= 1)
        return -2;
    if (volume <= 3)
        return -1;
    if (volume <= 7)
        return 0;
    if (volume <= 9)
        return 1;
    return 2;
}

int thinkingCode(double sum)
{
    const double r = std::nearbyint(sum);  // the default rounding mode: halves to even
    // The bands test the rounded sum, so 59.5 rounds to 60 and gives 1, while 58.5 rounds to 58
    // and gives 0.
    if (r <= 19)
        return -2;
    if (r <= 39)
        return -1;
    if (r <= 59)
        return 0;
    if (r <= 79)
        return 1;
    return 2;
}

int selfEsteemCode(double value)
{
    // A fractional value such as 4.5 gives -2 even though it lies between 4 and 6.
    return (value == std::floor(value) && value >= 4 && value <= 6) ? 2 : -2;
}

int readinessPair12Code(int s1, int s2)
{
    // For example, S1 = 4 and S2 = 5 sum to 9 and give -2, while a sum of 10 gives 2. The 3-4 pair
    // works the same way with 8 as its bound.
    return s1 + s2 < 10 ? -2 : 2;
}

int readinessPair34Code(int s3, int s4)
{
    return s3 + s4 < 8 ? -2 : 2;
}

int readinessPhraseCode(double s5)
{
    // 3.5 itself already gives 2.
    return s5 >= 3.5 ? 2 : -2;
}

int readinessBeads2Code(int s6)
{
    // S6 is range-checked to -4..-1, so only -1 gives 2.
    return s6 < -1 ? -2 : 2;
}

int readinessSumCode(double sum)
{
    // Three bands: below 20.5 gives -2, 20.5 through 22 gives 0, and above 22 gives 2. For
    // example, 20.5 gives 0 and 22.5 gives 2.
    if (sum < 20.5)
        return -2;
    if (sum > 22)
        return 2;
    return 0;
}

std::optional<int> parseInt(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Plain digits are tried first; only if that fails does the default locale's parser get the
    // text. Text that is empty after trimming fails both and gives nothing.
    int v = t.toInt(&ok);
    if (!ok)
        v = QLocale().toInt(t, &ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> parseReal(const QString& text)
{
    return qw::parseDecimal(text);
}

QString formatValue(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values use the default locale's decimal separator and 12 significant digits, so
        // noise such as 0.30000000000000004 shows as 0.3.
        return QLocale().toString(value.toDouble(), 'g', 12);
    default:
        return value.toString();
    }
}

namespace {

// A column's accepted kind and inclusive range, with the message shown when the text does not
// parse or falls outside the range. The message is a UTF-8 literal that scoreField decodes.
struct Rule {
    enum Kind { Int, Real } kind;
    double min, max;
    const char* message;
};

// The range check of each editable column.
std::optional<Rule> ruleOf(const QString& c)
{
    static const char* k0to9 = "Показатель должен быть от 0 до 9";
    static const char* k0to5 = "Показатель должен быть от 0 до 5";
    static const char* kFrom0 = "Показатель должен быть от 0";
    // Names are compared exactly and case-sensitively. Any column not listed gives nullopt, and
    // scoreField, dateColumnOf and flagColumnOf all use that to tell non-editable columns apart.
    if (c == u"BA1" || c == u"BB1" || c == u"BA2" || c == u"BB2")
        return Rule{Rule::Int, 0, 9, k0to9};
    if (c == u"TE1" || c == u"TE2")
        return Rule{Rule::Int, 0, 14, "Показатель по общей тревожности должен быть от 0 до 14"};
    if (c == u"VO2" || c == u"VK2")
        return Rule{Rule::Int, 0, 32000, kFrom0};
    if (c == u"PZ2" || c == u"PS2")
        return Rule{Rule::Int, 0, 10, "Показатель должен быть от 0 до 10"};
    if (c == u"MS21" || c == u"MS22")
        return Rule{Rule::Real, 0, 26, "Показатель должен быть от 0 до 26"};
    if (c == u"MS23")
        return Rule{Rule::Real, 0, 23, "Показатель должен быть от 0 до 23"};
    if (c == u"MS24")
        return Rule{Rule::Real, 0, 25, "Показатель должен быть от 0 до 25"};
    if (c == u"S21" || c == u"S22" || c == u"S23" || c == u"S24")
        return Rule{Rule::Real, 1, 9, "Показатель должен быть от 1 до 9"};
    if (c == u"S1" || c == u"S3" || c == u"S4")
        return Rule{Rule::Int, 0, 5, k0to5};
    if (c == u"S2")
        return Rule{Rule::Int, 0, 9, k0to9};
    if (c == u"S5")
        return Rule{Rule::Real, 0, 5, k0to5};
    if (c == u"S6")
        return Rule{Rule::Int, -4, -1, "Показатель должен быть от -4 до -1"};
    return std::nullopt;
}

} // namespace

QString dateColumnOf(const QString& column)
{
    // S1-S6 carry D1, and BA1, BB1 and TE1 carry D3. Every other ruled column carries D4,
    // including all stage-2 fields and S21-S24.
    if (column == u"S1" || column == u"S2" || column == u"S3" || column == u"S4" || column == u"S5"
        || column == u"S6")
        return QStringLiteral("D1");
    if (column == u"BA1" || column == u"BB1" || column == u"TE1")
        return QStringLiteral("D3");
    if (ruleOf(column))
        return QStringLiteral("D4");
    return QString();
}

QString flagColumnOf(const QString& column)
{
    if (!ruleOf(column))
        return QString();
    // This test runs first, so S1-S6 map to SN before any prefix test. The stage is the last
    // character: BB2 gives BN2 and TE1 gives TN1.
    if (dateColumnOf(column) == u"D1")
        return QStringLiteral("SN");
    const QChar stage = column.back();
    const QString prefix = column.left(2);
    if (column.startsWith(u"MS"))
        return QStringLiteral("MSN2");
    if (prefix == u"BA" || prefix == u"BB")
        return QStringLiteral("BN") + stage;
    if (prefix == u"TE")
        return QStringLiteral("TN") + stage;
    if (prefix == u"VO" || prefix == u"VK")
        return QStringLiteral("VN2");
    if (prefix == u"PZ" || prefix == u"PS")
        return QStringLiteral("PN2");
    return QStringLiteral("SN2");  // S21-S24
}

Outcome scoreField(const QString& column, const QString& text,
                   const std::function<QString(const QString&)>& editText)
{
    Outcome o;
    const std::optional<Rule> rule = ruleOf(column);
    // An unruled column gives an Outcome that is not accepted and carries no message.
    if (!rule)
        return o;

    double value = 0;
    bool inRange = false;
    if (rule->kind == Rule::Int) {
        if (const auto v = parseInt(text)) {
            value = *v;
            inRange = *v >= rule->min && *v <= rule->max;
        }
    } else if (const auto v = parseReal(text)) {
        value = *v;
        inRange = *v >= rule->min && *v <= rule->max;
    }
    // Text that fails to parse leaves inRange false, so it is refused with the same message as an
    // out-of-range number.
    if (!inRange) {
        o.message = QString::fromUtf8(rule->message);
        return o;
    }

    o.accepted = true;
    o.dateColumn = dateColumnOf(column);
    o.flagColumn = flagColumnOf(column);
    // Integer columns store an int and real columns a double, and formatValue later shows the two
    // differently.
    if (rule->kind == Rule::Int)
        o.values.insert(column, static_cast<int>(value));
    else
        o.values.insert(column, value);

    const int iv = static_cast<int>(value);
    // The column being scored uses the value just typed. Every other column is read from its edit
    // through editText, and empty or malformed text counts as 0.
    auto intOf = [&](const QString& c) {
        if (c == column)
            return iv;
        return parseInt(editText(c)).value_or(0);
    };
    auto realOf = [&](const QString& c) {
        if (c == column)
            return value;
        return parseReal(editText(c)).value_or(0.0);
    };
    const QString stage = column.right(1);

    if (column.startsWith(u"BA") || column.startsWith(u"BB")) {
        // BA and BB of one stage always add up to 9. Typing BA1 = 6 sets BB1 = 3, and typing BB2 =
        // 2 sets BA2 = 7. Both columns then get the same code from the A count, 0 in each of these
        // cases.
        const int countA = column.startsWith(u"BA") ? iv : 9 - iv;
        const QString other = column.startsWith(u"BA") ? QStringLiteral("BB") : QStringLiteral("BA");
        o.values.insert(other + stage, 9 - iv);
        const int code = motivationCode(countA);
        o.values.insert(QStringLiteral("BA%1C").arg(stage), code);
        o.values.insert(QStringLiteral("BB%1C").arg(stage), code);
        o.colours << QStringLiteral("BA") + stage << QStringLiteral("BB") + stage;
    } else if (column.startsWith(u"TE")) {
        // For example, TE2 = 3 stores TIT2 = 21 and TIT2C = 0.
        const int index = anxietyIndex(iv);
        o.values.insert(QStringLiteral("TIT") + stage, index);
        o.values.insert(QStringLiteral("TIT%1C").arg(stage), anxietyCode(index));
        o.colours << QStringLiteral("TIT") + stage;
    } else if (column == u"VO2") {
        o.values.insert(QStringLiteral("VO2C"), attentionVolumeCode(iv));
        o.colours << column;
    } else if (column == u"VK2") {
        o.values.insert(QStringLiteral("VK2C"), attentionConcentrationCode(iv));
        o.colours << column;
    } else if (column == u"PZ2" || column == u"PS2") {
        o.values.insert(column + QLatin1Char('C'), memoryCode(iv));
        o.colours << column;
    } else if (column.startsWith(u"MS")) {
        // Leaving any one subtest recomputes the sum from all four current edits, so MS2 and MS2C
        // follow every change.
        const double sum = exactSum({realOf(QStringLiteral("MS21")), realOf(QStringLiteral("MS22")),
                                     realOf(QStringLiteral("MS23")), realOf(QStringLiteral("MS24"))});
        o.values.insert(QStringLiteral("MS2"), sum);
        o.values.insert(QStringLiteral("MS2C"), thinkingCode(sum));
        o.colours << QStringLiteral("MS2");
    } else if (column.size() == 3 && column.startsWith(u"S2")) {
        o.values.insert(column + QLatin1Char('C'), selfEsteemCode(value));
        o.colours << column;
    } else {
        // Readiness: the pair codes follow the pair left, the sum follows every subtest.
        const int tag = column.mid(1).toInt();
        if (tag == 1 || tag == 2) {
            const int code = readinessPair12Code(intOf(QStringLiteral("S1")), intOf(QStringLiteral("S2")));
            o.values.insert(QStringLiteral("S1C"), code);
            o.values.insert(QStringLiteral("S2C"), code);
            o.colours << QStringLiteral("S1") << QStringLiteral("S2");
        } else if (tag == 3 || tag == 4) {
            const int code = readinessPair34Code(intOf(QStringLiteral("S3")), intOf(QStringLiteral("S4")));
            o.values.insert(QStringLiteral("S3C"), code);
            o.values.insert(QStringLiteral("S4C"), code);
            o.colours << QStringLiteral("S3") << QStringLiteral("S4");
        } else if (tag == 5) {
            o.values.insert(QStringLiteral("S5C"), readinessPhraseCode(value));
            o.colours << QStringLiteral("S5");
        } else {
            o.values.insert(QStringLiteral("S6C"), readinessBeads2Code(iv));
            o.colours << QStringLiteral("S6");
        }
        // Every accepted readiness edit rebuilds the sum S from all six subtests. S5 is read as a
        // real and the rest as integers, and exactSum keeps a sum with S5 = 3.5 exact.
        const double sum = exactSum({double(intOf(QStringLiteral("S1"))), double(intOf(QStringLiteral("S2"))),
                                     double(intOf(QStringLiteral("S3"))), double(intOf(QStringLiteral("S4"))),
                                     realOf(QStringLiteral("S5")), double(intOf(QStringLiteral("S6")))});
        o.values.insert(QStringLiteral("S"), sum);
        o.values.insert(QStringLiteral("SC"), readinessSumCode(sum));
        o.colours << QStringLiteral("S");
    }
    return o;
}

QString columnLabel(const QString& column)
{
    // These two are named before the pattern runs. SC would otherwise match as the block "SC" with
    // no digits, and the table has no entry for that block.
    if (column == u"INFO")
        return QStringLiteral("дополнительная информация");
    if (column == u"SC")
        return QStringLiteral("готовность к школе: сумма, код");
    // The pattern splits a name into a letter block, optional digits and an optional trailing C
    // for code columns: "PZ2C" gives PZ, 2 and C. A name that does not fit, such as "TIT1T", is
    // returned unchanged.
    static const QRegularExpression shape(QStringLiteral("^([A-Z]*[A-Z])(\\d*)(C?)$"));
    const QRegularExpressionMatch m = shape.match(column);
    if (!m.hasMatch())
        return column;
    const QString block = m.captured(1), digits = m.captured(2);
    const bool code = !m.captured(3).isEmpty();
    if (block == u"D") {
        static const char* const stages[] = {"готовность к школе", "начало года", "середина года", "конец года"};
        const int n = digits.toInt();
        // D1 to D4 name the four testing dates; any other number leaves the name as it is.
        return n >= 1 && n <= 4 ? QStringLiteral("дата тестирования (%1)").arg(QString::fromUtf8(stages[n - 1])) : column;
    }
    static const QHash<QString, QString> names{
        {QStringLiteral("BA"), QStringLiteral("мотивация: ответы «А»")},
        {QStringLiteral("BB"), QStringLiteral("мотивация: ответы «Б»")},
        {QStringLiteral("BN"), QStringLiteral("мотивация: нет данных")},
        {QStringLiteral("TE"), QStringLiteral("тревожность: общая")},
        {QStringLiteral("TIT"), QStringLiteral("тревожность: индекс")},
        {QStringLiteral("IST"), QStringLiteral("тревожность: ситуативная")},
        {QStringLiteral("ILT"), QStringLiteral("тревожность: личностная")},
        {QStringLiteral("TN"), QStringLiteral("тревожность: нет данных")},
        {QStringLiteral("VO"), QStringLiteral("внимание: объём")},
        {QStringLiteral("VK"), QStringLiteral("внимание: концентрация")},
        {QStringLiteral("VN"), QStringLiteral("внимание: нет данных")},
        {QStringLiteral("PZ"), QStringLiteral("память: зрительная")},
        {QStringLiteral("PS"), QStringLiteral("память: слуховая")},
        {QStringLiteral("PN"), QStringLiteral("память: нет данных")},
        {QStringLiteral("MSN"), QStringLiteral("мышление: нет данных")},
    };
    QString label;
    // The first digit is the stage, so "PZ2" becomes "память: зрительная, этап 2". "MS21" names
    // subtest 1 of stage 2, and "MS2" the sum of stage 2.
    QString stage = digits.left(1);
    if (names.contains(block)) {
        label = names.value(block);
    } else if (block == u"MS") {
        label = digits.size() == 2 ? QStringLiteral("мышление: субтест %1").arg(digits.mid(1))
                                   : QStringLiteral("мышление: сумма");
    } else if (block == u"SN") {
        // "SN" alone is the readiness flag; with digits, as in "SN2", it is the self-esteem flag
        // of that stage.
        label = digits.isEmpty() ? QStringLiteral("готовность к школе: нет данных")
                                 : QStringLiteral("самооценка: нет данных");
    } else if (block == u"S") {
        if (digits.size() == 2) {
            label = QStringLiteral("самооценка: шкала %1").arg(digits.mid(1));
        } else {
            label = digits.isEmpty() ? QStringLiteral("готовность к школе: сумма")
                                     : QStringLiteral("готовность к школе: субтест %1").arg(digits);
            // Readiness subtests S1-S6 carry no stage, so the digit is the subtest number and no
            // stage suffix is added. "S21" instead reads as scale 1 of stage 2.
            stage.clear();
        }
    } else {
        return column;
    }
    if (!stage.isEmpty())
        label += QStringLiteral(", этап ") + stage;
    if (code)
        label += QStringLiteral(", код");
    return label;
}

double exactSum(const QList<double>& values)
{
    // As many decimals as the value that has the most, nine at most (all the grid shows).
    int decimals = 0;
    for (double v : values) {
        // A value that is not finite, or whose magnitude reaches a million, sends the whole list
        // to a plain double sum. This keeps the scaled integers in range.
        if (!std::isfinite(v) || std::fabs(v) >= 1e6)
            return std::accumulate(values.begin(), values.end(), 0.0);
        // For example, 0.1 and 0.25 print as "0.1" and "0.25", so decimals becomes 2. They are
        // added as 10 + 25 = 35, and 0.35 is returned.
        const QString t = QString::number(v, 'f', QLocale::FloatingPointShortest);
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            decimals = std::max(decimals, int(t.size() - dot - 1));
    }
    decimals = std::min(decimals, 9);
    const double scale = std::pow(10.0, decimals);
    long long total = 0;
    for (double v : values)
        total += std::llround(v * scale);
    return double(total) / scale;
}

QColor categoryColor(const QVariant& code, const QColor& neutral)
{
    if (code.isNull())
        return neutral;
    bool ok = false;
    // -2 is red, -1 magenta, 1 spring green and 2 green. Code 0, any other integer and a
    // non-numeric value all give neutral.
    const int c = code.toInt(&ok);
    if (!ok)
        return neutral;
    switch (c) {
    case -2: return QColor(255, 0, 0);
    case -1: return QColor(255, 0, 255);
    case 1: return QColor(0, 255, 128);
    case 2: return QColor(0, 255, 0);
    default: return neutral;
    }
}

int PercentToInt(const QString& text)
{
    // The last two characters are dropped, so "57 %" becomes "57" and gives 57. Text shorter than
    // two characters is parsed whole, and anything that fails to parse gives 0.
    const QString rest = text.size() < 2 ? text : text.left(text.size() - 2);
    bool ok = false;
    const int v = rest.toInt(&ok);
    return ok ? v : 0;
}

QString NormalizeName(const QString& s)
{
    QString t = QLocale().toLower(s);
    qsizetype b = 0, e = t.size();
    // Tabs, control characters and any other character at or below U+0020 count as blank, along
    // with Unicode spaces.
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    while (b < e && blank(t[b]))
        ++b;
    while (e > b && blank(t[e - 1]))
        --e;
    t = t.mid(b, e - b);
    // A string that is empty after trimming stays empty.
    if (!t.isEmpty())
        t.replace(0, 1, QLocale().toUpper(t.left(1)));
    return t;
}

} // namespace ResultScoring
