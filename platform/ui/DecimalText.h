#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace qw {

// A school types decimals with "." and with "," whatever the language of the workstation:
// both stand for the decimal separator of `locale` here. Only the separators change; what
// the text is otherwise (a sign, digits, a group separator) is left for the reading.
QString withLocaleDecimalPoint(QString text, const QLocale& locale = QLocale());

// A number with a fractional part as typed, trimmed, either separator accepted; nothing for
// an empty, malformed or infinite text.
std::optional<double> parseDecimal(const QString& text, const QLocale& locale = QLocale());

} // namespace qw
