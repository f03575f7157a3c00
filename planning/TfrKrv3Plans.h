#pragma once

#include "model/TfrKrv3Tree.h"

// The curriculum plans of one system and education stage; open, new and delete go through
// the curriculum editor frmKrv3Plan.
class TfrKrv3Plans : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3Plans(QWidget* owner = nullptr);

    int EduStageID = 0;
    int MetaprogramID = 0;
    void SetEduStageID(int Value) { EduStageID = Value; }
    void SetMetaprogramID(int Value) { MetaprogramID = Value; }

    void SetupColumns() override;
    void LoadFirstLevel() override;
    void ApplySyncFilter(const TSyncFilter&) override {}
    void DoEditAction(TEditAction Code) override;

    QString vstGetText(qw::TreeNode* Node, int Column) const;

private:
    // Reads the node's plan as stored now; false when another workstation deleted it: that is
    // said and the node goes.
    bool RereadStored(qw::TreeNode* Node);
};

class TfrmKrv3Main;
// actPlans: the plans of the main window's current system and stage in a planning editor.
void ShowKrv3Plans(TfrmKrv3Main& Main);
