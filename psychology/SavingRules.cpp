/*
 * Decides whether a pupil's result row may be written, reading and writing columns only through
 * the caller's getter and setter. For stages 1 then 2, a block whose flag reads "1" has its
 * columns emptied; any other block must have each required column filled, or its message is
 * returned at once. Readiness follows with flag SN over S1..S6.
 */
#include "psychology/SavingRules.h"

#include <QStringList>

namespace SavingRules {

namespace {

// A block's flag, the columns that must be filled when the flag is off, and those emptied when it
// is on.
struct Block {
    QString flag;
    QStringList required;
    QStringList emptied;
    QString message;
};

// Each '#' becomes the stage number: cols({"S#1", "S#1C"}, 2) gives "S21", "S21C".
QStringList cols(std::initializer_list<const char*> names, int stage)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n).replace(QLatin1Char('#'), QString::number(stage));
    return out;
}

// The order here is the order blocks are judged in, so it picks which message comes first.
QList<Block> stageBlocks(int k)
{
    return {
        {QStringLiteral("BN%1").arg(k), cols({"BA#", "BB#"}, k), cols({"BA#", "BA#C", "BB#", "BB#C"}, k),
         QStringLiteral("Не заполнен блок \"Мотивация\"")},
        {QStringLiteral("TN%1").arg(k), cols({"TE#"}, k),
         cols({"TE#", "TIT#", "TIT#C", "IST#", "IST#C", "ILT#", "ILT#C"}, k),
         QStringLiteral("Не заполнен блок \"Тревожность\"")},
        {QStringLiteral("SN%1").arg(k), cols({"S#1", "S#2", "S#3", "S#4"}, k),
         cols({"S#1", "S#2", "S#3", "S#4", "S#1C", "S#2C", "S#3C", "S#4C"}, k),
         QStringLiteral("Не заполнен блок \"Самооценка\"")},
        {QStringLiteral("VN%1").arg(k), cols({"VO#", "VK#"}, k), cols({"VO#", "VO#C", "VK#", "VK#C"}, k),
         QStringLiteral("Не заполнен блок \"Внимание\"")},
        {QStringLiteral("PN%1").arg(k), cols({"PZ#", "PS#"}, k), cols({"PZ#", "PZ#C", "PS#", "PS#C"}, k),
         QStringLiteral("Не заполнен блок \"Память\"")},
        {QStringLiteral("MSN%1").arg(k), cols({"MS#1", "MS#2", "MS#3", "MS#4"}, k),
         cols({"MS#1", "MS#2", "MS#3", "MS#4", "MS#", "MS#C"}, k),
         QStringLiteral("Не заполнен блок \"Мышление\"")},
    };
}

// Only the text "1" counts; null, empty or "0" leave the block to be checked.
bool flagSet(const QVariant& v)
{
    return !v.isNull() && v.toString() == u"1";
}

// A zero still counts as filled; only null or empty text does not.
bool filled(const QVariant& v)
{
    return !v.isNull() && !v.toString().isEmpty();
}

} // namespace

QString check(const Getter& get, const Setter& set)
{
    for (int k = 1; k <= 2; ++k) {
        for (const Block& b : stageBlocks(k)) {
            if (flagSet(get(b.flag))) {
                for (const QString& c : b.emptied)
                    set(c, QVariant());
                // A flagged block is never checked for required columns.
                continue;
            }
            for (const QString& c : b.required) {
                if (!filled(get(c)))
                    return b.message;
            }
        }
    }
    const QString readiness = QStringLiteral("Не заполнен блок \"Начало года\"");
    const bool noReadiness = flagSet(get(QStringLiteral("SN")));
    for (int i = 1; i <= 6; ++i) {
        const QString s = QStringLiteral("S%1").arg(i);
        if (noReadiness) {
            set(s, QVariant());
            set(s + QLatin1Char('C'), QVariant());
        } else if (!filled(get(s))) {
            return readiness;
        }
    }
    // Reached only when no S column stopped the check, so S and SC are emptied along with S1..S6
    // and their C columns.
    if (noReadiness) {
        set(QStringLiteral("S"), QVariant());
        set(QStringLiteral("SC"), QVariant());
    }
    return QString();
}

} // namespace SavingRules
