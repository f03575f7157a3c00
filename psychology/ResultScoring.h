#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// Scoring of a pupil's diagnostic results into category codes, from -2 (worst) to 2
// (best), and the checks of the values typed into the entry page. Everything here is
// free of widgets and of the database, so the rules can be tested case by case.
namespace ResultScoring {

// Motivation by the count of answers of kind "А" (0-9): 0-4 give -2, 5-7 give 0, 8-9 give 2.
int motivationCode(int countA);
// Anxiety index in percent from the general anxiety score (0-14).
int anxietyIndex(int generalScore);
int anxietyCode(int index);
int attentionVolumeCode(int letters);
int attentionConcentrationCode(int errors);
int memoryCode(int volume);
// Thinking by the sum of the four subtests, rounded half to even.
int thinkingCode(double sum);
// Self-esteem scale: 2 only for a whole 4, 5 or 6.
int selfEsteemCode(double value);
// Readiness pairs (beads + odd one out, drawing + mirror), the phrase and beads-2 subtests
// and the readiness sum.
int readinessPair12Code(int s1, int s2);
int readinessPair34Code(int s3, int s4);
int readinessPhraseCode(double s5);
int readinessBeads2Code(int s6);
int readinessSumCode(double sum);

// The value of a text typed into an edit, trimmed: an integer, or a real number written
// with "." or "," as its decimal separator. Empty or malformed text gives nothing.
std::optional<int> parseInt(const QString& text);
std::optional<double> parseReal(const QString& text);
// How a value of a result column is shown in its edit.
QString formatValue(const QVariant& value);

// What leaving an edit of the entry page does to the result row.
struct Outcome {
    bool accepted = false;
    QString message;          // the check's message when the value is refused
    QString dateColumn;       // the stage's date, stamped when still empty
    QString flagColumn;       // the block's "no data" flag, set to "0"
    QVariantMap values;       // the value left and everything derived from it
    QStringList colours;      // fields whose colour follows their code
};

// The stage date and block flag that the entry field `column` belongs to; empty strings
// for a column the page does not edit.
QString dateColumnOf(const QString& column);
QString flagColumnOf(const QString& column);

// Checks and scores the text left in the edit of `column` ("BA1", "TE2", "S5", ...).
// `editText` gives the current text of the page's other edits by column (an empty or
// malformed text counts as 0 where a sum needs it).
Outcome scoreField(const QString& column, const QString& text,
                   const std::function<QString(const QString&)>& editText);

// How a question names a column of a pupil's result row: "память: зрительная, этап 2".
QString columnLabel(const QString& column);

// The sum of values typed in tenths, hundredths and so on, taken exactly: each value is
// read back as the shortest decimal that gives it, and the decimals are added as whole
// numbers, so 19,7 + 19,9 + 19,9 + 0 gives 59,5 and not a hair below it.
double exactSum(const QList<double>& values);

// Colour of a category code: red, magenta, `neutral`, spring green, green.
QColor categoryColor(const QVariant& code, const QColor& neutral);

// A percentage cell ("57 %") as a number; anything else gives 0.
int PercentToInt(const QString& text);

// Lower case, trimmed, first character raised: "  иВАНОВА " gives "Иванова".
QString NormalizeName(const QString& s);

} // namespace ResultScoring
