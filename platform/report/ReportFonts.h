#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QFont>

class QPaintDevice;

namespace qw {

// Fonts of reports. Template families are the designed ones (Arial, Times New Roman,
// Arial Narrow, Tahoma...); they are drawn with the metric-compatible faces installed
// here, so that line breaks come out as designed and the same on every machine.
QString substituteFontFamily(const QString& family);

// A font ready for layout or drawing: substituted family, no hinting, size in points.
QFont reportFont(const QString& family, double pointSize, bool bold, bool italic, bool underline, bool strikeOut);
QFont reportFont(const FontSpec& f);
QFont reportFont(const PreparedFont& f);

// Text is measured on this device (a fixed 1200 dpi), never on the one it is drawn on.
QPaintDevice* layoutDevice();
constexpr double kLayoutDpi = 1200.0;
constexpr double kMmPerLayoutPx = 25.4 / kLayoutDpi;
constexpr double kLayoutPxPerMm = kLayoutDpi / 25.4;

} // namespace qw
