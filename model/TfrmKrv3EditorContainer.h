#pragma once

#include "model/EditActions.h"
#include "platform/ui/ImageList.h"

#include <QDialog>

class QPushButton;
class QToolBar;
class QWidget;
class QAction;
class TfrKrv3Tree;

// A modal editing window around one tree frame, with a tool bar of the frame's edit actions.
// Every change is saved as its action runs, so closing the window only closes it.
class TfrmKrv3EditorContainer : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3EditorContainer(QWidget* owner = nullptr);
    ~TfrmKrv3EditorContainer() override;

    static void EditActionCaption(TEditAction Code, QString& S);
    static int EditActionImage(int Code);
    void BuildToolbar(const TEditActions& Actions);

    QToolBar* tb;
    QWidget* pnl;
    QPushButton* btnCancel;
    QPushButton* btnOk;
    qw::ImageList ImageList1;
    TfrKrv3Tree* Frame = nullptr;

private slots:
    void ToolButtonClick(QAction* button);

private:
    void addButton(TEditAction code);
};

extern TfrmKrv3EditorContainer* frmKrv3EditorContainer;
