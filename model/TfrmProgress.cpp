/*
 * Implements the progress window and the scope that owns it. ProgressScope creates the window,
 * centres and shows it, and forwards steps to it. When the scope is destroyed, it closes and
 * deletes the window.
 */
#include "model/TfrmProgress.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmProgress::TfrmProgress(const QString& Caption, int Maximum, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(Caption);
    // Closing only hides the window; ProgressScope deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setRange(0, 0);  // a busy indicator while the operation runs
    Animate1->setTextVisible(false);
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, Maximum);
    PB->setValue(0);
    layout->addWidget(Animate1);
    layout->addWidget(PB);
    setFixedSize(360, 90);
}

void TfrmProgress::Start()
{
    // Without a primary screen, the window opens wherever Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
}

void TfrmProgress::StepIt()
{
    // Steps past the maximum are clamped: with Maximum 3, a fourth StepIt leaves the bar at 3.
    PB->setValue(qMin(PB->value() + 1, PB->maximum()));
    repaint();
}

void TfrmProgress::Finish()
{
    // Finish fills the bar however many steps were taken.
    PB->setValue(PB->maximum());
    repaint();
}

ProgressScope::ProgressScope(const QString& Caption, int Maximum) : m_form(new TfrmProgress(Caption, Maximum))
{
    m_form->Start();
}

ProgressScope::~ProgressScope()
{
    m_form->close();
    delete m_form;
}
