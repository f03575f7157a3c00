/*
 * Text and colour rules the assessment windows share: number, date and age texts, cleaning of
 * pasted cell text, the text of errors shown to the user, lookup of a value in word-scale bands,
 * readiness colours and the chronological sorting of periods. TPeriodCells collects texts and
 * levels keyed by the unsorted period index while a window reads. LayOut then uses the old-to-new
 * index map from SortPeriods to hand each one on under its sorted index.
 */
#include "health/HealthRules.h"

#include "platform/db/DbRefusal.h"

#include <QRegularExpression>

#include <QLocale>

#include <algorithm>
#include <numeric>

namespace HealthRules {

QString FormatF(double value)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(value, 'f', 2);
}

QString ErrorText(const std::exception& e)
{
    // A refusal the engine reports: the database's own words without the lines around them,
    // or the engine's refusal in a Russian sentence with its text below.
    const auto* db = dynamic_cast<const qw::DbError*>(&e);
    // A database error goes to qw::refusalText only when it carries status codes; one without
    // codes takes the plain-text path below, like any other exception.
    if (db && !db->status().codes.isEmpty())
        return qw::refusalText(*db);
    const QString text = QString::fromUtf8(e.what());
    // A message that already holds Cyrillic letters is shown alone; any other message gets the
    // Russian sentence in front, with \r as the line break.
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    if (cyrillic.match(text).hasMatch())
        return text;
    return QStringLiteral("База данных отказалась записать данные. Сообщение базы данных:\r") + text;
}

QString CellText(const QString& text)
{
    // Only runs of CR, LF and tab are touched: at either end they are dropped, and each run inside
    // becomes one space. For example "12\t\t\r\n" gives "12" and "a\r\nb" gives "a b"; ordinary
    // spaces stay.
    static const QRegularExpression ends(QStringLiteral("^[\\r\\n\\t]+|[\\r\\n\\t]+$"));
    static const QRegularExpression within(QStringLiteral("[\\r\\n\\t]+"));
    return QString(text).remove(ends).replace(within, QStringLiteral(" "));
}

QString DateText(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QString AsText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return DateText(value.toDate());
    return value.toString();
}

QString PassportAgeText(const QVariant& age1, const QVariant& age2)
{
    const QString years = QStringLiteral(" лет");
    // Without a birth date there is no age: the cell says what is missing.
    if (age1.isNull() || age2.isNull())
        return QStringLiteral("нет даты рождения");
    // The ages compare as integers, so 7 and 7 give "7 лет" once, while 7 and 8 give "7 лет/8
    // лет".
    if (age1.toInt() == age2.toInt())
        return AsText(age1) + years;
    return AsText(age1) + years + QStringLiteral("/") + AsText(age2) + years;
}

QString WeekdayName(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7.
    static const char* const names[] = {"Понедельник", "Вторник", "Среда", "Четверг",
                                        "Пятница", "Суббота", "Воскресенье"};
    const int d = date.dayOfWeek();
    // An invalid date has day 0 and yields the empty text.
    return d >= 1 && d <= 7 ? QString::fromUtf8(names[d - 1]) : QString();
}

QString SeasonCaption(const THealthPeriod& period)
{
    // Every season other than 0 reads as autumn here, while ClassCharts::PeriodLine returns the
    // empty text for an unknown season.
    const QString word = period.Season == 0 ? QStringLiteral("Весна") : QStringLiteral("Осень");
    return word + QStringLiteral(" ") + QString::number(period.Year) + QStringLiteral(" г.");
}

const TCardBand* FindBand(const std::vector<TCardBand>& bands, double value)
{
    for (const TCardBand& b : bands) {
        // Bands are tried in list order, so where bands overlap the earlier one wins. With the
        // default flags, [0,10) and [10,20) put 10 in the second band, because HiIncl is false and
        // LoIncl is true.
        if (!b.Lo.isNull()) {
            const double lo = b.Lo.toDouble();
            if (value < lo || (value == lo && !b.LoIncl))
                continue;
        }
        if (!b.Hi.isNull()) {
            const double hi = b.Hi.toDouble();
            if (value > hi || (value == hi && !b.HiIncl))
                continue;
        }
        return &b;
    }
    return nullptr;
}

TCellColors ReadinessColors(int level)
{
    switch (level) {
    case -1: return {0x000000, 0xFFFFFF};
    case 1: return {TdmData::LevelColor(1), 0xFFFFFF};
    case 2: return {TdmData::LevelColor(2), 0xFFFFFF};
    // Levels 3 to 5 skip colours and take LevelColor 4, 6 and 7 with black text. Level 0 and any
    // level not listed get white with black text.
    case 3: return {TdmData::LevelColor(4), 0x000000};
    case 4: return {TdmData::LevelColor(6), 0x000000};
    case 5: return {TdmData::LevelColor(7), 0x000000};
    default: return {0xFFFFFF, 0x000000};
    }
}

std::vector<int> SortPeriods(THealthPeriodList& list)
{
    std::vector<int> byTime(list.size());
    std::iota(byTime.begin(), byTime.end(), 0);
    // stable_sort over indices keeps periods of equal year and season in their former order.
    std::stable_sort(byTime.begin(), byTime.end(), [&](int a, int b) {
        const THealthPeriod& pa = list[a]->Period;
        const THealthPeriod& pb = list[b]->Period;
        return pa.Year != pb.Year ? pa.Year < pb.Year : pa.Season < pb.Season;
    });
    std::vector<int> order(list.size());
    THealthPeriodList sorted;
    for (std::size_t i = 0; i < byTime.size(); ++i) {
        // order maps each former index to its new one. If byTime is {2,0,1}, period 2 goes first,
        // so order[2]=0, order[0]=1 and order[1]=2.
        order[byTime[i]] = int(i);
        // Items are moved out of list one by one, so list holds only moved-from items until the
        // assignment below replaces it.
        sorted.push_back(std::move(list[byTime[i]]));
    }
    list = std::move(sorted);
    return order;
}

int TPeriodCells::Period(const QDate& date)
{
    // The list is the window's own, held by reference, so an index returned here refers to the
    // unsorted list until LayOut sorts it.
    return TdmData::FindOrAddPeriod(m_periods, date, true);
}

void TPeriodCells::AppendText(int period, int line, const QString& text, const QString& separator)
{
    QString& cell = m_text[Key(period, line)];
    // The first text goes in without a separator. For example "a" and then "b" with "; " give "a;
    // b".
    cell = cell.isEmpty() ? text : cell + separator + text;
}

} // namespace HealthRules
