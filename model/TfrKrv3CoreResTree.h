#pragma once

#include "model/BrowseForLink.h"
#include "model/TfrKrv3Tree.h"

// Results of mastering the educational programme: result types at the top, their results
// (subject results grouped by subject), and under each result the planned results linked
// to it, by requirement group. Creates, edits and deletes results in an editing window;
// serves the docked results window and the picker of results.
class TfrKrv3CoreResTree : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3CoreResTree(QWidget* owner = nullptr);

    // How another tree links its items of OwnerKind (with their results in a folder of
    // kind 25) to results picked in this tree, for the educational system given.
    static BrowseForLinkSpec LinkSpec(std::uint8_t OwnerKind, int MetaprogramID);

    void SetupColumns() override;
    void LoadFirstLevel() override;
    void ApplySyncFilter(const TSyncFilter& Filter) override { Q_UNUSED(Filter); }
    void DoEditAction(TEditAction Code) override;

    // The first level is the stage's result types: changing the stage reloads it.
    void SetEduStageID(int ID);
    int eduStageID() const { return EduStageID; }
    // Only lower levels depend on the system, so setting it does not reload.
    void SetMetaprogramID(int ID) { MetaprogramID = ID; }
    int metaprogramID() const { return MetaprogramID; }

    void EditResult(bool IsNew);
    void DeleteResult();
    // The node a new result belongs under, or null when it is not shown in this tree.
    qw::TreeNode* FindResultParent(const T3StudyResItem& Item);

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    // The state picture before a node's image: 3 (the subject's) for a result bound to a
    // subject, else none.
    int vstGetStateImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node, int Column) const;
    void vstInitChildren(qw::TreeNode* Node);

private:
    // Shows a new result under Parent and focuses it; returns its node.
    qw::TreeNode* addResultNode(qw::TreeNode* Parent, const T3StudyResItem& Item);

    int EduStageID = 0;
    int MetaprogramID = 0;
};
