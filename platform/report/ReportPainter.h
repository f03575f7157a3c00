#pragma once

#include "platform/report/PreparedReport.h"

#include <QPointF>

class QPainter;

namespace qw {

// Draws page `page` of a prepared report. `pxPerMm` is the number of device pixels per
// millimetre (zoom included); the sheet's top left corner goes to `origin` (device
// pixels). Fonts are sized from the device's resolution, so a PDF writer, a printer, an
// image and a widget all show the page at its real size times the zoom.
void paintPreparedPage(QPainter& painter, const PreparedReport& report, int page, double pxPerMm,
                       QPointF origin = {});

} // namespace qw
