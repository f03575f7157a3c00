/*
 * Builds the frame both plan editors share inside the given dialog: a vertical layout with a
 * text-only toolbar, a tab widget that takes the remaining height (stretch 1), and a bottom row
 * where a stretch pushes "Закрыть окно" to the right. The widgets are parented to Window. The
 * returned struct only points to them so the caller can fill the toolbar and pages and connect
 * Close.
 */
#include "planning/PlanEditorFrame.h"

#include "platform/ui/Messages.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

PlanEditorFrame BuildPlanEditorFrame(QDialog* Window, const QString& ToolBarTitle, const QString& PagesName)
{
    PlanEditorFrame f;
    auto* layout = new QVBoxLayout(Window);
    f.ToolBar = new QToolBar(ToolBarTitle, Window);
    f.ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    f.ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(f.ToolBar);

    f.Pages = new QTabWidget(Window);
    f.Pages->setObjectName(PagesName);
    layout->addWidget(f.Pages, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    f.Close = new QPushButton(QStringLiteral("Закрыть окно"), Window);
    f.Close->setObjectName(QStringLiteral("btnClose"));
    // Enter belongs to the plan's fields and lists: it must not close the editor.
    f.Close->setAutoDefault(false);
    bottom->addWidget(f.Close);
    layout->addLayout(bottom);
    return f;
}

// Returns the chosen button as the int that qw::Messages::box gives.
int AskSaveChangesAnswer()
{
    return qw::Messages::box(QStringLiteral("Сохранить изменения?"), QStringLiteral("Запрос"), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}
