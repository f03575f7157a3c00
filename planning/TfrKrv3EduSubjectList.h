#pragma once

#include "model/TfrKrv3Tree.h"

// The subject picker of the curriculum editor: the subject regions, all open, with the
// subjects of the system under them; in check mode subjects already in the plan (the
// linked ids) have no check box.
class TfrKrv3EduSubjectList : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3EduSubjectList(QWidget* owner = nullptr);

    int EduStageID = 0;
    int MetaprogramID = 0;
    int PlanID = 0;
    void SetEduStageID(int Value);
    void SetMetaprogramID(int Value);
    void SetPlanID(int Value);

    void SetupColumns() override;
    void LoadFirstLevel() override;
    void RefreshCheckBoxes() override;

    void vstInitChildren(qw::TreeNode* Node);
    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
};
