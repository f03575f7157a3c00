/*
 * A progress window for a report run. Bind hands a ReportContext three callbacks that show the
 * window with a text and a bar, move the bar, and close the window.
 */
#include "platform/report/ReportProgressWindow.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qw {

ReportProgressWindow::ReportProgressWindow(QWidget* Owner)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Ход процесса"));
    setCursor(Qt::WaitCursor);
    setFixedSize(401, 120);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    lblText = new QLabel(panel);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignCenter);
    lblText->setWordWrap(true);
    lblText->setFixedSize(369, 50);
    pb = new QProgressBar(panel);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    layout->addWidget(lblText, 0, Qt::AlignHCenter);
    layout->addWidget(pb);
}

// Kinds 0, 1 and 2 are preparing, exporting and printing.
QString ReportProgressWindow::ProgressText(int Kind)
{
    switch (Kind) {
    case 0: return QStringLiteral("Идет подготовка отчета, пожалуйста, подождите...");
    case 1: return QStringLiteral("Идет экспорт отчета, пожалуйста, подождите...");
    case 2: return QStringLiteral("Идет печать отчета, пожалуйста, подождите...");
    default: return {};
    }
}

void ReportProgressWindow::ReportStart(qw::ReportProgress Kind, int Maximum)
{
    pb->setVisible(true);
    // The text is looked up by the kind's integer value.
    lblText->setText(ProgressText(int(Kind)));
    pb->setRange(0, Maximum);
    pb->setValue(0);
    // The window is centred on the owner's frame at every start, so it follows an owner that has
    // moved.
    if (QWidget* owner = parentWidget()) {
        const QRect r = owner->frameGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    // The explicit repaints draw the window at once, because no events are processed while the
    // report runs.
    repaint();
    lblText->repaint();
}

void ReportProgressWindow::ReportProgress(int Value)
{
    // More pages than design pages: the bar stays full.
    pb->setValue(qMin(Value, pb->maximum()));
    repaint();
    lblText->repaint();
    pb->repaint();
}

void ReportProgressWindow::ReportStop()
{
    close();
}

void ReportProgressWindow::Bind(qw::ReportContext& Ctx, int Maximum)
{
    // Maximum is captured once, so every start in the run uses the same range. The lambdas hold
    // this, so the window must outlive the context's calls.
    Ctx.progressStart = [this, Maximum](qw::ReportProgress Kind) { ReportStart(Kind, Maximum); };
    Ctx.progress = [this](int Value) { ReportProgress(Value); };
    Ctx.progressStop = [this] { ReportStop(); };
}

} // namespace qw
