#pragma once

#include "model/TfrKrv3Tree.h"

// Picker of subjects and their thematic plans for a block's variant text: educational
// systems (tri-state) with their subjects of one education stage (check boxes), and under
// every subject its thematic plans, of which one at most is chosen (radio buttons). Reads
// the model database of the report module. No edit actions.
class TfrKrv3TszSubjectList : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3TszSubjectList(QWidget* owner = nullptr);

    // Node kinds of the tree.
    static constexpr std::uint8_t KindSystem = 37;
    static constexpr std::uint8_t KindThemePlan = 26;

    void SetupColumns() override;
    void LoadFirstLevel() override;
    void SetEduStage(int EduStage) { FEduStage = EduStage; }

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node, int Column) const;
    void vstInitChildren(qw::TreeNode* Node);

private:
    void LoadSubjects(qw::TreeNode* Node);
    void LoadThemePlans(qw::TreeNode* Node);

    int FEduStage = 0;
};
