#pragma once

#include "model/TfrKrv3VeaTreeBase.h"

// Targets of universal learning actions at one education stage: the types of targets at
// the top, the groups and targets below them, and under every target the planned-results
// sets with planned results linked to it (and those results), its links to other targets
// (one folder per requirement group) and the folder of the learning actions linked to it.
// Creates, edits and deletes targets and links actions to them; serves the docked targets
// window, its editing window and the picker of targets of the planned-results tree (check
// mode). It is never filtered.
class TfrKrv3VEATargets : public TfrKrv3VeaTreeBase<T3VEATargetItem> {
    Q_OBJECT

public:
    explicit TfrKrv3VEATargets(QWidget* owner = nullptr);

    void SetupColumns() override;
    void LoadFirstLevel() override;
    QString GetNodeFullNum(qw::TreeNode* Node) override;
    void DoEditAction(TEditAction Code) override;

    // Stores the stage and reads the tree again, whatever it was.
    void SetEduStageID(int ID);
    int eduStageID() const { return EduStageID; }
    // The educational system whose planned-results sets show below a target; its hosts
    // set it directly, and it takes effect as targets are opened.
    int MetaprogramID = 0;

    // Edit actions.
    void EditVTG(bool IsNew);
    void DeleteFocused();
    void LinkUUDs();

    QString vstGetText(qw::TreeNode* Node, int Column) const override;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const override;
    void vstInitChildren(qw::TreeNode* Node) override;

private:
    void LoadGroup(qw::TreeNode* Node);
    void LoadTargetChildren(qw::TreeNode* Node);
    void LoadLinkedPlannedResults(qw::TreeNode* Node);
    void LoadLinkedActions(qw::TreeNode* Node);
    void LoadLinkedTargets(qw::TreeNode* Node);

    int EduStageID = 0;
};
