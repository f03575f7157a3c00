#pragma once

#include "health/TdmData.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <exception>
#include <vector>

// Formatting and scoring rules the assessment windows share; no widgets, no database.
namespace HealthRules {

// Fixed point with two decimals and the system's decimal separator, no digit grouping.
QString FormatF(double value);
// A date as the system's short date.
QString DateText(const QDate& date);
// A text as a one-line field keeps it: a spreadsheet cell pasted whole loses its line end
// and the tabs of the empty cells beside it, and a line end or tab within becomes a space.
QString CellText(const QString& text);
// A column read "as text": a date as a short date, null as the empty text.
QString AsText(const QVariant& value);
// The text of a database error as the user is shown it: a refusal raised by one of the
// database's own exceptions is its own words, without the engine's lines that name the
// exception and the place it was raised; another refusal of the engine after the Russian
// sentence that says what was refused; any other error as it came, after a sentence in
// Russian when it has none.
QString ErrorText(const std::exception& e);
// Passport age at both ends of a period: "7 лет", or "7 лет/8 лет" when they differ;
// "нет даты рождения" without a birth date.
QString PassportAgeText(const QVariant& age1, const QVariant& age2);
// Name of the day of the week: "Понедельник" ... "Воскресенье".
QString WeekdayName(const QDate& date);
// "Весна 2025 г." / "Осень 2025 г.": the period column or row caption of the windows.
QString SeasonCaption(const THealthPeriod& period);

// A band of a word scale: the value lies within its bounds; a missing bound is open and
// the flags say whether a bound itself belongs to the band.
struct TCardBand {
    QVariant Lo;
    bool LoIncl = true;
    QVariant Hi;
    bool HiIncl = false;
    QString Name;
    int Level = 0;
};
// The first band holding the value, or nullptr.
const TCardBand* FindBand(const std::vector<TCardBand>& bands, double value);

// Brush and text colours of a readiness level.
struct TCellColors {
    TColor Brush = 0xFFFFFF;
    TColor Text = 0x000000;
};
TCellColors ReadinessColors(int level);

// Sorts the periods chronologically (by year, spring before autumn) and returns, for
// each former index, its new index.
std::vector<int> SortPeriods(THealthPeriodList& list);

// Texts and levels gathered per (period index, row or column) while a window reads,
// laid out only once the period list is in order.
class TPeriodCells {
public:
    using Key = QPair<int, int>;
    explicit TPeriodCells(THealthPeriodList& periods) : m_periods(periods) {}

    // The index of the period of the date in the list, added when new.
    int Period(const QDate& date);
    void SetText(int period, int line, const QString& text) { m_text[Key(period, line)] = text; }
    // Joins the text to what the cell holds with the separator.
    void AppendText(int period, int line, const QString& text, const QString& separator);
    void SetLevel(int period, int line, int level) { m_level[Key(period, line)] = level; }
    // Whether the period has anything for the line.
    bool Touched(int period, int line) const { return m_touched.contains(Key(period, line)); }
    void Touch(int period, int line) { m_touched.insert(Key(period, line), true); }
    QString Text(int period, int line) const { return m_text.value(Key(period, line)); }

    // Orders the periods; `cell` then gets each text as (new period index, line, text),
    // `level` each level, a period's lines in their order: readers that walk the levels
    // (the card's recommendations) meet row 4 before row 5 in every run.
    template <typename CellFn, typename LevelFn>
    void LayOut(CellFn cell, LevelFn level)
    {
        const std::vector<int> order = SortPeriods(m_periods);
        for (auto it = m_text.cbegin(); it != m_text.cend(); ++it)
            cell(order[it.key().first], it.key().second, it.value());
        for (auto it = m_level.cbegin(); it != m_level.cend(); ++it)
            level(order[it.key().first], it.key().second, it.value());
    }

private:
    THealthPeriodList& m_periods;
    QMap<Key, QString> m_text;
    QMap<Key, int> m_level;
    QMap<Key, bool> m_touched;
};

} // namespace HealthRules
