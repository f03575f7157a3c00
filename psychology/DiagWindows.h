#pragma once

#include "psychology/ResultViews.h"

class QWidget;
class TfrmDiagBase;

// The chart windows by kind. The windows themselves know only their own series and axis;
// which window shows a chart is decided here, above them.
namespace DiagWindows {

// A new window of the kind, owned by the caller.
TfrmDiagBase* Create(ResultViews::Diag kind, QWidget* owner);

// Creates the window of the chart's kind, shows it modally with the chart and frees it.
void ShowChart(const ResultViews::Chart& chart, QWidget* owner);

} // namespace DiagWindows
