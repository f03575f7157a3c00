/*
 * Maps each chart kind to its window class, and shows a chart in a modal window that is freed once
 * it closes.
 */
#include "psychology/DiagWindows.h"

#include "psychology/TfrmDiag.h"
#include "psychology/TfrmDiag1.h"
#include "psychology/TfrmDiag3.h"
#include "psychology/TfrmDiag4.h"
#include "psychology/TfrmDiag5.h"

#include <memory>

namespace DiagWindows {

TfrmDiagBase* Create(ResultViews::Diag kind, QWidget* owner)
{
    switch (kind) {
    case ResultViews::Diag::Diag: return new TfrmDiag(owner);
    case ResultViews::Diag::Diag1: return new TfrmDiag1(owner);
    case ResultViews::Diag::Diag3: return new TfrmDiag3(owner);
    case ResultViews::Diag::Diag4: return new TfrmDiag4(owner);
    case ResultViews::Diag::Diag5: return new TfrmDiag5(owner);
    }
    // Returns null for any value outside the five listed kinds.
    return nullptr;
}

void ShowChart(const ResultViews::Chart& chart, QWidget* owner)
{
    // The unique_ptr frees the window once exec returns, whatever the dialog's result.
    std::unique_ptr<TfrmDiagBase> window(Create(chart.window, owner));
    window->Apply(chart);
    window->exec();
}

} // namespace DiagWindows
