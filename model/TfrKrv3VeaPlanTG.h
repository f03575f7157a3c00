#pragma once

#include "model/Krv3Frames.h"
#include "model/TfrKrv3Tree.h"

// The planned results of one subject: the requirement groups of its set, the folders and
// subfolders in them, the planned results with their concrete skills and, under every
// planned result, its links to didactic units, to other planned results, to targets of
// learning actions and to results of mastering. Serves the docked planned-results window
// (the only window the synchronisation filter restricts), the editing window, and the
// picker of planned results (check mode).
class TfrKrv3VeaPlanTG : public TfrKrv3Tree, public IVptgSetFollower {
    Q_OBJECT

public:
    explicit TfrKrv3VeaPlanTG(QWidget* owner = nullptr);

    void SetupColumns() override;
    void SetupNodeData() override {}
    void LoadFirstLevel() override;
    QString GetNodePath(qw::TreeNode* Node) override;
    QString GetNodeFullNum(qw::TreeNode* Node) override;
    void ApplySyncFilter(const TSyncFilter& Filter) override;
    void DoEditAction(TEditAction Code) override;

    // Each reloads the tree only when the value changes.
    void SetVptgSetID(int ID) override;
    void SetSubjectID(int ID) override;
    bool IsSyncID(int ID) const;

    int vptgSetID() const { return VptgSetID; }
    int subjectID() const { return SubjectID; }
    // Only handed on to the picker of results of mastering.
    int MetaprogramID = 0;

    // Edit actions.
    void EditVPTGFolder(bool IsNew, bool OneLevelDown = false);
    void EditVPTG(bool IsNew);
    void DeleteFocused();
    void LinkPlannedResults();
    void LinkUUDTargets();
    void LinkStudyResults();

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node, int Column) const;
    void vstInitChildren(qw::TreeNode* Node);

private:
    void LoadGroupOrFolder(qw::TreeNode* Node);
    void LoadTargetChildren(qw::TreeNode* Node);
    // Links below a folder of a planned result: rows of one statement bound to the target.
    void LoadLinks(qw::TreeNode* Node, const QString& Sql, int VptgID, const QString& FullNumField, bool ByReqTag,
                   int SubjectID = 0);

    int VptgSetID = 0;
    int SubjectID = 0;
};
