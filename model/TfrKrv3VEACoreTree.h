#pragma once

#include "model/TfrKrv3VeaTreeBase.h"

#include <functional>

// Universal learning actions: the types of actions at the top, their actions, and under
// every action the targets it is linked to (one folder per requirement group) and the
// results of mastering it is linked to. Creates, edits and deletes actions and links
// results to them; serves the docked actions window, its editing window and the picker
// of actions (check mode). It is never filtered.
// Reads the actions of the type at Node into the tree below it; decorate, when given, sees
// each new node with its record (check boxes of a picker).
void LoadVeaActions(qw::VirtualTree* vst, qw::TreeNode* Node,
                    const std::function<void(qw::TreeNode*, const T3VeaItem&)>& decorate = {});
// The rows every tree of actions reads the same way: the types at the top (the tree is
// cleared first), the folders of linked targets below an action at Node (one per
// requirement group), and the targets linked in the group of the folder at Node.
void LoadVeaTypes(qw::VirtualTree* vst);
void LoadVeaTargetFolders(qw::VirtualTree* vst, qw::TreeNode* Node);
void LoadVeaTargetLinks(qw::VirtualTree* vst, qw::TreeNode* Node);

class TfrKrv3VEACoreTree : public TfrKrv3VeaTreeBase<T3VeaItem> {
    Q_OBJECT

public:
    explicit TfrKrv3VEACoreTree(QWidget* owner = nullptr);

    void SetupColumns() override;
    void LoadFirstLevel() override;
    QString GetNodeFullNum(qw::TreeNode* Node) override;
    void DoEditAction(TEditAction Code) override;

    // Only handed on to the picker of results of mastering: nothing here depends on it.
    void SetMetaprogramID(int ID) { MetaprogramID = ID; }
    int metaprogramID() const { return MetaprogramID; }

    // Edit actions.
    void EditVea(bool IsNew);
    void DeleteFocused();
    void LinkStudyResults();

    QString vstGetText(qw::TreeNode* Node, int Column) const override;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const override;
    void vstInitChildren(qw::TreeNode* Node) override;

private:
    void LoadActions(qw::TreeNode* Node);
    void LoadActionFolders(qw::TreeNode* Node);
    void LoadResultLinks(qw::TreeNode* Node);

    int MetaprogramID = 0;
};
