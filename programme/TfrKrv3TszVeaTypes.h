#pragma once

#include "model/TfrKrv3Tree.h"

// Picker of a type of learning actions for a block's variant text: one level, the types
// read from the model database of the report module. No edit actions.
class TfrKrv3TszVeaTypes : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3TszVeaTypes(QWidget* owner = nullptr);

    void SetupColumns() override;
    void LoadFirstLevel() override;

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node, int Column) const;
};
