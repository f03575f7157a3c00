#pragma once

#include "platform/report/PreparedReport.h"

#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

namespace qw {

// Prints a prepared report: the printer's page range (all pages when it has none), its
// number of copies (made here when the printer cannot make them itself), every sheet
// with its own size and orientation. Throws ReportError when printing cannot start.
// With a page setup, every sheet is printed on its paper in its orientation, the page
// scaled down (never up) to fit within its margins and centred there.
void printReport(const PreparedReport& report, QPrinter& printer, const std::function<void(int)>& progress = {},
                 const QPageLayout* pageSetup = nullptr);

// The print dialog (range, copies, printer), then printReport. False when cancelled.
bool printReportWithDialog(const PreparedReport& report, QWidget* parent, const QPageLayout* pageSetup = nullptr);

} // namespace qw
