#pragma once

#include "model/PlanningItems.h"

#include <QDialog>
#include <QString>

class QAction;
class TfrmKrv3Main;
class QPushButton;
class QToolBar;
namespace qw {
class TreeNode;
class VirtualTree;
}

// "Образовательные системы": every educational system with its information text under it;
// creates, edits and deletes systems. One instance lives for the whole run and is read
// again each time the main window shows it.
//
// Each system is a root node holding its T3MetaProgramItem; its one child holds the same
// kind of record with the information text as Name. Whatever acts on a system takes the
// root of the focused node.
class TfrmKrv3Metaprograms : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3Metaprograms(QWidget* owner = nullptr);
    ~TfrmKrv3Metaprograms() override;

    // What "Закрыть окно", Esc and the window's close button end the window with.
    static constexpr int CloseResult = 2;

    // Reads every system anew and shows the whole tree expanded. A read error goes to the
    // caller.
    void LoadMetaprograms();
    // The main window's "Перечень систем...": the list read anew and shown modally.
    static void ShowList(TfrmKrv3Main& Main);

    QToolBar* ToolBar1;
    QAction* actNewMetaprogram;
    QAction* actEditMetaprogram;
    QAction* actDeleteProgram;
    qw::VirtualTree* vstMetaPrograms;
    QPushButton* btnClose;

    QString vstMetaProgramsGetText(qw::TreeNode* Node, int Column) const;
    int vstMetaProgramsGetImageIndex(qw::TreeNode* Node, int Column) const;

public slots:
    void actNewMetaprogramExecute();
    void actEditMetaprogramExecute();
    void actDeleteProgramExecute();
    void reject() override;

private:
    void FormCreate();
    // The root of the focused node (the system an information row belongs to), if any.
    qw::TreeNode* focusedSystem() const;
    qw::TreeNode* addSystemNode(const T3MetaProgramItem& Rec);
    // Puts the information row under a system in line with its record: shown when the text
    // is not empty (the root expanded), removed when it is.
    void updateInfoNode(qw::TreeNode* System);
    // Rec (the system of node System) as stored now, shown in its node; false when it cannot be
    // read (the error is shown) or is gone (said, and it leaves the list).
    bool rereadSystem(qw::TreeNode* System, T3MetaProgramItem& Rec);
    void dropDeletedSystem(qw::TreeNode* System, const T3MetaProgramItem& Rec);
};

extern TfrmKrv3Metaprograms* frmKrv3Metaprograms;
