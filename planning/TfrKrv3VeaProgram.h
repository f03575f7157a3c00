#pragma once

#include "model/TfrKrv3Tree.h"

class QPainter;
class TfrmKrv3Main;
class QRect;

// The programme for forming universal learning actions, read only: the types of actions
// and their actions at the top; under every action the targets it is linked to (a folder
// per requirement group) and the subjects of the education stage with their thematic
// plans, each plan marked in the parallels (columns I to IV) where it works on the action.
class TfrKrv3VeaProgram : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3VeaProgram(QWidget* owner = nullptr);

    void SetupColumns() override;
    void LoadFirstLevel() override;

    // The main window's "Формирование УУД": the programme of the current system in a
    // browse window, shown modally.
    static void ShowProgram(TfrmKrv3Main& Main);

    void SetMetaprogramID(int ID) { MetaprogramID = ID; }
    int metaprogramID() const { return MetaprogramID; }
    void SetEduStageID(int ID) { EduStageID = ID; }
    int eduStageID() const { return EduStageID; }

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node, int Column) const;
    void vstInitChildren(qw::TreeNode* Node);
    // Draws the parallel mark over a cell the tree has painted.
    void vstAfterCellPaint(QPainter* Painter, qw::TreeNode* Node, int Column, const QRect& CellRect) const;
    // True when the cell gets the parallel mark.
    bool HasParallelMark(qw::TreeNode* Node, int Column) const;

private:
    void LoadActionChildren(qw::TreeNode* Node);
    void LoadThemePlans(qw::TreeNode* Node);

    int MetaprogramID = 0;
    int EduStageID = 0;
};
