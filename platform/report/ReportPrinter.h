#pragma once

#include "platform/report/PreparedReport.h"

#include <functional>

class QPrinter;
class QWidget;

namespace qw {

// Prints a prepared report: the printer's page range (all pages when it has none), its
// number of copies (made here when the printer cannot make them itself), every sheet
// with its own size and orientation. Throws ReportError when printing cannot start.
void printReport(const PreparedReport& report, QPrinter& printer, const std::function<void(int)>& progress = {});

// The print dialog (range, copies, printer), then printReport. False when cancelled.
bool printReportWithDialog(const PreparedReport& report, QWidget* parent);

} // namespace qw
