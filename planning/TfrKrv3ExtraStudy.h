#pragma once

#include <QMap>

#include "model/PlanningItems.h"
#include "model/TfrKrv3Tree.h"
#include "model/TreeEditRunner.h"

class TfrmKrv3Main;

// The catalogue of extracurricular study: directions at the top, their activities below,
// each with the number of curricula that use it. Creates, edits, deletes and reorders
// directions and activities; serves the editing window of the main window and, in check
// mode, the picker of activities for a curriculum (activities already in the curriculum,
// given as linked ids, and directions get no check box).
class TfrKrv3ExtraStudy : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3ExtraStudy(QWidget* owner = nullptr);

    void SetupColumns() override;
    void LoadFirstLevel() override;
    void DoEditAction(TEditAction Code) override;

    // The main window's "Внеурочная деятельность...": the catalogue in a planning editor.
    static void ShowEditor(TfrmKrv3Main& Main);

    // Edit actions.
    void EditExtraStudyType(bool IsNew);
    void EditExtraStudy(bool IsNew);
    void DeleteFocused();
    void MoveFocused(bool Up);

    QString vstGetText(qw::TreeNode* Node, int Column) const;
    int vstGetImageIndex(qw::TreeNode* Node, int Column) const;
    void vstInitChildren(qw::TreeNode* Node);

private:
    // Writes a direction or an activity as the kind of its record says.
    static bool WriteItem(T3ExtraStudy& Rec, bool IsNew, QString& ErrMsg);
    // The directions (Direction null) or the activities of one direction as the database
    // holds them now, by id. A deletion renumbers only the tree, so the tree's numbers may
    // differ from these, and another workstation may have renamed an item meanwhile.
    static QMap<int, T3ExtraStudy> StoredItems(const T3ExtraStudy* Direction);
    // The number after the largest one stored at that level (1 when there is none).
    static int NextStoredNum(const T3ExtraStudy* Direction);
    // A stored item's dialog opens on Item as Stored holds it now (the node with it); false
    // when it is gone: that is said and the node leaves the tree.
    bool RereadStored(qw::TreeNode* Node, const QMap<int, T3ExtraStudy>& Stored, T3ExtraStudy& Item);
    // The dialog's edit of a stored item, read as Read: writes only what was changed in it.
    // One deleted elsewhere meanwhile leaves the dialog and its node (DropIfDeletedElsewhere).
    void RunStoredEdit(TreeEditSpec<T3ExtraStudy>& Spec, qw::TreeNode* Node, T3ExtraStudy& Item);
    bool m_deletedElsewhere = false;
};
