#pragma once

#include "platform/report/ReportTemplate.h"

#include <QVariant>

namespace qw {

// Formats a number with one printf-style conversion ("%2.2f", "%d", "%10.3n", "%e",
// "%g", "%m", "%s", text around it allowed). The format comes from a template, i.e.
// from outside: it is parsed here, never handed to a C formatting function; a format
// this parser does not understand gives false and no text.
bool formatNumber(double value, const QString& format, const QString& decimalSeparator, QString* out);

// Text of a value as a report shows it. `defaultSeparator` is used for fractional
// numbers when the display format names none. Dates shown with a date format may also
// come as numbers: day counts from 30 December 1899.
QString formatValue(const QVariant& value, const DisplayFormat& format, const QString& defaultSeparator);

// "dd.mm.yyyy hh:nn" style date formats to Qt's.
QString qtDateFormat(const QString& format);

} // namespace qw
