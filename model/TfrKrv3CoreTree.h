#pragma once

#include "model/TfrKrv3Tree.h"

// The fundamental core of educational content, read only: top-level items, their lower
// levels and, under each element, the didactic units of the current system's subjects
// linked to it. Serves the docked core window and the picker of core elements.
class TfrKrv3CoreTree : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3CoreTree(QWidget* owner = nullptr);

    void SetupColumns() override;
    void LoadFirstLevel() override;
    // The core is the same whatever the synchronised unit is.
    void ApplySyncFilter(const TSyncFilter& Filter) override { Q_UNUSED(Filter); }

    // Only lower levels depend on the system, so setting it does not reload.
    void SetMetaprogramID(int ID) { MetaprogramID = ID; }
    int metaprogramID() const { return MetaprogramID; }

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node, int Column) const;
    void vstInitChildren(qw::TreeNode* Node);

private:

    int MetaprogramID = 0;
};
