#pragma once

#include "platform/db/RowEdit.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Tree.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StoredQuestion.h"

#include <functional>

// The dialog of a stored item of a tree, with another workstation working on the same rows:
// it opens on the row as stored now, its save writes only what was changed in it (asking
// when the other workstation changed the same value), and an item deleted elsewhere is said
// once and leaves the tree. One object serves one dialog action; What names the item's kind
// in messages ("раздел"), Rec's Name the item.
template <typename Rec>
class StoredItemEdit {
public:
    using Read = bool (TdmKrv3::*)(Rec&, QString&);
    using Edit = qw::EditOutcome (TdmKrv3::*)(const Rec&, Rec&, const qw::AskReplace&, QString&);

    StoredItemEdit(TfrKrv3Tree* Frame, const QString& What) : m_frame(Frame), m_what(What) {}

    // Fills Item with the row as stored now, and Node with it. False when it cannot: the
    // error is shown, or a row deleted elsewhere is said and leaves the tree.
    bool Reread(qw::TreeNode* Node, Rec& Item, Read R)
    {
        QString err;
        if ((dmKrv3->*R)(Item, err)) {
            Node->setRecord(Item);
            m_frame->vst->invalidateNode(Node);
            return true;
        }
        if (!err.isEmpty()) {
            TfrKrv3Tree::ReportError(err);
            return false;
        }
        qw::Messages::info(qw::deletedElsewhereText({named(Item)}));
        m_frame->vst->deleteNode(Node);
        return false;
    }

    // The dialog's write of the item as it was read (Reread), through E: only what was
    // changed, a value another workstation stored meanwhile kept unless the user says
    // otherwise. It is refused for an item deleted meanwhile, and Gone says so.
    std::function<bool(Rec&, QString&)> Write(const Rec& ReadItem, Edit E)
    {
        return [this, ReadItem, E](Rec& r, QString& err) {
            const qw::EditOutcome out = (dmKrv3->*E)(ReadItem, r, qw::askReplaceStored, err);
            if (out == qw::EditOutcome::Deleted) {
                m_deleted = true;
                err = qw::deletedElsewhereText({named(ReadItem)});
            }
            return out == qw::EditOutcome::Written;
        };
    }
    std::function<bool()> Gone()
    {
        return [this] { return m_deleted; };
    }

    // After the dialog: an item that another workstation deleted before the write leaves
    // the tree.
    void DropIfDeleted(qw::TreeNode* Node)
    {
        if (m_deleted)
            m_frame->vst->deleteNode(Node);
        m_deleted = false;
    }

private:
    QString named(const Rec& Item) const { return QStringLiteral("%1 «%2»").arg(m_what, Item.Name); }

    TfrKrv3Tree* m_frame;
    QString m_what;
    bool m_deleted = false;
};
