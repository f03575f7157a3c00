#include "health/ClassReportRules.h"

#include <algorithm>
#include <numeric>

#include <cmath>

namespace ClassReportRules {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run of digits or of other characters that starts at `from`.
QStringView run(const QString& s, qsizetype from)
{
    qsizetype to = from;
    const bool digits = isDigit(s.at(from));
    while (to < s.size() && isDigit(s.at(to)) == digits)
        ++to;
    return QStringView(s).mid(from, to - from);
}

// Compares two runs of digits by value: without leading zeros the longer is the larger,
// and runs of one length compare digit by digit.
int compareNumbers(QStringView a, QStringView b)
{
    auto strip = [](QStringView v) {
        while (v.size() > 1 && v.front() == QLatin1Char('0'))
            v = v.mid(1);
        return v;
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

TNaturalOrder::TNaturalOrder(const QLocale& locale)
    : m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
}

int TNaturalOrder::compare(const QString& a, const QString& b) const
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView ra = run(a, i);
        const QStringView rb = run(b, j);
        int c = 0;
        if (isDigit(ra.front()) && isDigit(rb.front()))
            c = compareNumbers(ra, rb);
        else
            c = m_collator.compare(ra, rb);
        if (c != 0)
            return c < 0 ? -1 : 1;
        i += ra.size();
        j += rb.size();
    }
    // One text is a prefix of the other (by value): the shorter goes first.
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

TColor DistributionShade(int n, int count)
{
    if (count <= 4)
        return TdmData::GroupColor(n);
    const int percent = int(std::lround(90.0 * n / (count - 1)));
    return TdmData::LightenColor(TdmData::GroupColor(0), std::uint8_t(std::clamp(percent, 0, 90)));
}

TColor LevelTextColor(int level)
{
    return level == -1 || (level >= 1 && level <= 3) ? 0xFFFFFF : 0x000000;
}

int TwoLineWidth(const QString& text, const std::function<int(const QString&)>& width)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int best = width(text);
    for (int i = 1; i < words.size(); ++i)
        best = std::min(best, std::max(width(words.mid(0, i).join(QLatin1Char(' '))),
                                       width(words.mid(i).join(QLatin1Char(' ')))));
    return best;
}

std::vector<int> FitColumnWidths(const std::vector<int>& natural, const std::vector<int>& least, int room)
{
    const std::size_t n = std::min(natural.size(), least.size());
    std::vector<int> wide(n);
    for (std::size_t i = 0; i < n; ++i)
        wide[i] = std::max(natural[i], least[i]);
    // The widths with every column narrowed to `cap`, where it is wider and may be.
    const auto capped = [&](int cap) {
        std::vector<int> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::max(least[i], std::min(wide[i], cap));
        return out;
    };
    const auto sum = [](const std::vector<int>& w) { return std::accumulate(w.begin(), w.end(), 0); };
    if (sum(wide) <= room)
        return wide;
    if (sum(capped(0)) > room)
        return capped(0);
    // The widest common width that still fits.
    int fits = 0;
    int tooWide = *std::max_element(wide.begin(), wide.end());
    while (tooWide - fits > 1) {
        const int mid = fits + (tooWide - fits) / 2;
        (sum(capped(mid)) <= room ? fits : tooWide) = mid;
    }
    return capped(fits);
}

} // namespace ClassReportRules
