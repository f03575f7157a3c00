// The main window's class and parallel result views.
#include "psychology/TDM.h"
#include "psychology/TfrmMain.h"
#include "psychology/TfrmResultView.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

TfrmResultView* TfrmMain::ResultFrame() const
{
    return qobject_cast<TfrmResultView*>(CurrentFrame);
}

// Keeps the shown view when it is already this class view. Otherwise it closes that view first and
// stops if the close is refused. A new view is created only when nothing is shown; cbKlassChange
// then runs for the chosen class.
void TfrmMain::OpenKlassView(ResultViews::Klass view)
{
    TfrmResultView* shown = ResultFrame();
    const bool same = shown && !shown->isParal() && shown->klass() == view;
    if (CurrentFrame && !same && !sbCloseClick())
        return;
    if (!CurrentFrame)
        ShowView(TfrmResultView::CreateKlass(view, pnMain));
    cbKlassChange();
}

// Tags 1 to 7 map to parallel enumerators 0 to 6, so tag 3 opens the third. The same keep-or-close
// rule as OpenKlassView applies, then ShowParalResult titles and fills the view.
void TfrmMain::sbPClick(int tag)
{
    if (tag < 1 || tag > 7)
        return;
    const auto view = static_cast<ResultViews::Paral>(tag - 1);
    TfrmResultView* shown = ResultFrame();
    const bool same = shown && shown->isParal() && shown->paral() == view;
    if (CurrentFrame && !same && !sbCloseClick())
        return;
    if (!CurrentFrame)
        ShowView(TfrmResultView::CreateParal(view, pnMain));
    ShowParalResult();
}

void TfrmMain::ShowKlassResult()
{
    TfrmResultView* frame = ResultFrame();
    if (!frame || frame->isParal())
        return;
    frame->lb->setText(ResultViews::klassTitle(frame->klass(), cbKlass->currentText()));
    DM->ExecQuery(2, ResultViews::klassStatement(frame->klass()), false, false,
                  {{QStringLiteral("KLASSID"), DM->KlassID}});
    frame->Refresh();
}

void TfrmMain::ShowParalResult()
{
    TfrmResultView* frame = ResultFrame();
    if (!frame || !frame->isParal())
        return;
    frame->lb->setText(ResultViews::paralTitle(frame->paral(), cbParal->currentText()));
    // The parallel number is the combo index plus one, so the first entry queries parallel 1.
    DM->ExecQuery(2, ResultViews::paralStatement(frame->paral()), false, false,
                  {{QStringLiteral("PARALNUM"), cbParal->currentIndex() + 1}});
    frame->Refresh();
}
