#pragma once

#include "model/TfrKrv3Tree.h"

namespace qw {
class SqlCommand;
}

// The content of one subject as the links window shows it: sections, didactic units and,
// under each unit, its links to units of the exemplary programme. Units can be hidden:
// those among the frame's linked ids when they load, and those in the filter list while
// the link filter is on.
class TfrKrv3MetaprogramSbjLinks : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3MetaprogramSbjLinks(QWidget* owner = nullptr);
    ~TfrKrv3MetaprogramSbjLinks() override;

    // Stores the subject and loads its first level (the tree is not cleared first).
    void SetSubjectID(int ID);
    int subjectID() const { return SubjectID; }
    // Hides the nodes in the filter list (on) or shows them again (off); the other nodes
    // become visible, except those among the linked ids, which keep their visibility.
    void SetLinkFilter(bool Value);
    bool linkFilter() const { return LinkFilter; }
    void AddFilterID(int ID);
    bool IsFilterID(int ID) const;
    // The ids hidden while the link filter is on.
    TOwnedList<TSimpleObject> FilterIDs;

    void SetupColumns() override;
    void LoadFirstLevel() override;

    void vstInitChildren(qw::TreeNode* Node);
    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    QString vstGetHint(qw::TreeNode* Node) const;

    // Copied into every node; the links window leaves it 0.
    int EduStage = 0;

private:
    // A node for a row of a level reader; the hiding rule applies to units of the levels
    // (not to links).
    void AddRow(qw::TreeNode* Parent, qw::SqlCommand& q, int OwnerID, bool HidingRule);

    int SubjectID = 0;
    bool LinkFilter = false;
};
