/*
 * Shows a frameless, always-on-top wait window during the export to the word processor. The first
 * instance registers itself as frmMessage, and ShowOver centres it over a widget and paints it at
 * once.
 */
#include "programme/TfrmMessage.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

TfrmMessage* frmMessage = nullptr;

TfrmMessage::TfrmMessage(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmMessage"));
    // Only the first window becomes the global one, and the destructor releases it only if it is
    // still this one.
    if (!frmMessage)
        frmMessage = this;
    Label1 = new QLabel(QStringLiteral("Идет экспорт документа в MS Word. Подождите..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(Label1);
    // Draws a thin grey border. WA_StyledBackground makes the style sheet paint this plain QWidget
    // subclass.
    setStyleSheet(QStringLiteral("TfrmMessage { border: 1px solid #606060; }"));
    setAttribute(Qt::WA_StyledBackground);
    resize(420, 80);
}

TfrmMessage::~TfrmMessage()
{
    if (frmMessage == this)
        frmMessage = nullptr;
}

void TfrmMessage::ShowOver(QWidget* Over)
{
    // With no widget given, the window keeps its current position.
    if (Over)
        move(Over->geometry().center() - rect().center());
    show();
    raise();
    Label1->repaint();
    repaint();
    // Painting happens before the caller's long work blocks the event loop. User input is held
    // back so nothing can start during the export.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
