#pragma once

class QDialog;
class QPushButton;
class QString;
class QTabWidget;
class QToolBar;

// What the plan editors (curriculum, thematic plan) share around their pages: a toolbar of
// text buttons on top ("ToolBar1"), the page control taking the room below it, and the
// button "Закрыть окно" (btnClose) at the bottom right. The window fills the toolbar and
// the pages and decides what closing returns.
struct PlanEditorFrame {
    QToolBar* ToolBar;
    QTabWidget* Pages;
    QPushButton* Close;
};

PlanEditorFrame BuildPlanEditorFrame(QDialog* Window, const QString& ToolBarTitle, const QString& PagesName);

// "Сохранить изменения?" (caption "Запрос", Да / Нет / Отмена), as both editors ask it before
// their unsaved changes would be lost or read over: the button the user chose.
int AskSaveChangesAnswer();
