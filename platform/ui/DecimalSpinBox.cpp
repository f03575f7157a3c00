/*
 * Rewrites "." and "," to the locale's decimal point before the base spin box validates or reads
 * the text; a box without decimals keeps its text as typed.
 */
#include "platform/ui/DecimalSpinBox.h"

#include "platform/ui/DecimalText.h"

#include <QLocale>

namespace qw {

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

QString DecimalSpinBox::NormalizedSeparators(QString text) const
{
    if (decimals() == 0)
        return text;
    return withLocaleDecimalPoint(std::move(text), locale());
}

QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const
{
    // The rewritten text is assigned back, so the editor shows the locale's separator.
    input = NormalizedSeparators(input);
    return QDoubleSpinBox::validate(input, pos);
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(NormalizedSeparators(text));
}

} // namespace qw
