/*
 * Implements the one link-adding action the model tree frames share. The kind and identifier of
 * any tree node are read by trying each known record type in turn. RunBrowseForLink finds the
 * owner from the focused node and fills a picker with the identifiers already linked. It then runs
 * the picker modally, adds a link for each checked item through the spec's callbacks, and reloads
 * the owner. RunBrowseForLinkReported wraps the add callback to keep the first error text, and
 * shows it once the picker has closed.
 */
#include "model/BrowseForLink.h"

#include "model/ModelItems.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3BrowseContainer.h"

#include "platform/ui/TreeNode.h"

#include <QLayout>
#include <memory>

namespace {

template <typename Rec>
bool take(qw::TreeNode* n, std::uint8_t& kind, int& id)
{
    // recordIf yields a record only when the node carries one of type Rec, so a false result lets
    // kindAndId try the next type.
    if (const auto* r = n->recordIf<Rec>()) {
        kind = r->Kind;
        id = r->ID;
        return true;
    }
    return false;
}

void kindAndId(qw::TreeNode* n, std::uint8_t& kind, int& id)
{
    kind = 0;
    id = -1;
    // The || chain stops at the first record type that matches; a node with none keeps kind 0 and
    // id -1.
    take<T3SubjectItem>(n, kind, id) || take<T3CoreItem>(n, kind, id) || take<T3VEAPlanTGItem>(n, kind, id) ||
        take<T3StudyResItem>(n, kind, id) || take<T3VeaItem>(n, kind, id) || take<T3VEATargetItem>(n, kind, id);
}

} // namespace

std::uint8_t AnyNodeKind(qw::TreeNode* n)
{
    std::uint8_t kind;
    int id;
    kindAndId(n, kind, id);
    return kind;
}

int AnyNodeId(qw::TreeNode* n)
{
    std::uint8_t kind;
    int id;
    kindAndId(n, kind, id);
    return id;
}

BrowseForLinkSpec MakeLinkSpec(std::uint8_t ownerKind, std::uint8_t linkFolderKind, const QString& caption)
{
    BrowseForLinkSpec spec;
    spec.ownerKind = ownerKind;
    spec.linkFolderKind = linkFolderKind;
    spec.caption = caption;
    spec.kindOf = AnyNodeKind;
    spec.idOf = AnyNodeId;
    return spec;
}

int RunBrowseForLink(TfrKrv3Tree* frame, const BrowseForLinkSpec& spec)
{
    qw::VirtualTree* vst = frame->vst;
    qw::TreeNode* focused = vst->focusedNode();
    // With no focused node, nothing is opened and 0 is returned.
    if (!focused)
        return 0;
    // The focused node's pending children are loaded first, so an owner or link folder that has
    // not been expanded yet is walked with its real children.
    if (focused->childrenPending())
        vst->loadChildren(focused);

    // The owner: the item whose link is focused, the focused item, or the item whose link
    // folder is focused. A link is asked first: it may be of the owner's own kind (a
    // planned result linked to a planned result).
    qw::TreeNode* owner = nullptr;
    qw::TreeNode* folder = nullptr;
    const std::uint8_t kind = spec.kindOf(focused);
    // Example: a link under folder F of item A is focused. F has the folder kind and A exists, so
    // folder = F and owner = A, even when the link's own kind equals ownerKind.
    if (focused->parent() && spec.kindOf(focused->parent()) == spec.linkFolderKind && focused->parent()->parent()) {
        folder = focused->parent();
        owner = folder->parent();
    } else if (kind == spec.ownerKind) {
        owner = focused;
    } else if (kind == spec.linkFolderKind && focused->parent()) {
        folder = focused;
        owner = focused->parent();
    }
    if (!owner)
        return 0;

    // The container is parented to the frame and held by unique_ptr, so it is deleted on every
    // return path, together with the picker placed inside it.
    auto container = std::make_unique<TfrmKrv3BrowseContainer>(frame);
    TfrKrv3Tree* picker = spec.makePicker(container.get());
    container->Frame = picker;
    container->setWindowTitle(spec.caption);

    // The picker starts with no linked ids; AddLinkedID then marks each item already linked so
    // that it cannot be checked again.
    picker->LinkedIDs.clear();
    if (owner->childrenPending())
        vst->loadChildren(owner);
    for (int i = 0; i < owner->childCount(); ++i) {
        qw::TreeNode* f = owner->child(i);
        if (spec.kindOf(f) != spec.linkFolderKind)
            continue;
        // When the action starts from a folder, only that folder's links are excluded, unless
        // linkedFromEveryFolder is set.
        if (folder && f != folder && !spec.linkedFromEveryFolder)
            continue;
        if (f->childrenPending())
            vst->loadChildren(f);
        for (int j = 0; j < f->childCount(); ++j)
            picker->AddLinkedID(spec.idOf(f->child(j)));
    }

    picker->setParent(container->pnl);
    container->pnl->layout()->addWidget(picker);
    picker->SetCheckMode(true);
    // Initialize runs after the picker sits in the container in check mode; setupPicker comes
    // after it, so its settings apply to an initialised picker.
    picker->Initialize();
    if (spec.setupPicker)
        spec.setupPicker(picker);

    // Cancel leaves the owner as it is: reading it again would collapse its link folders.
    if (container->exec() != QDialog::Accepted)
        return 0;
    int added = 0;
    const int ownerId = spec.idOf(owner);
    // Each checked item is tried in turn. A refused link does not stop the rest, and only the
    // links that succeed are counted.
    for (qw::TreeNode* n : picker->vst->checkedNodes(Qt::Checked)) {
        // Group nodes carry tri-state boxes; only the pickable items are linked.
        if (n->checkType() != qw::CheckType::CheckBox)
            continue;
        if (spec.addLink(ownerId, spec.idOf(n)))
            ++added;
    }
    // Reading the owner again would give it children.
    if (spec.ownerShowsLinks && !spec.ownerShowsLinks(owner))
        return added;
    // An owner that had no children is marked as having some before the reload, so the new links
    // can appear below it.
    if (added > 0 && !owner->hasChildren())
        vst->setHasChildren(owner, true);
    vst->reloadChildren(owner);
    return added;
}

int RunBrowseForLinkReported(TfrKrv3Tree* frame, BrowseForLinkSpec spec,
                             const std::function<bool(int, int, QString&)>& add)
{
    QString firstError;
    // The lambda captures firstError by reference; it is called only inside RunBrowseForLink
    // below, while firstError still exists.
    spec.addLink = [&](int ownerId, int pickedId) {
        QString err;
        const bool ok = add(ownerId, pickedId, err);
        if (!ok && firstError.isEmpty())
            firstError = err;
        return ok;
    };
    const int added = RunBrowseForLink(frame, spec);
    // Only the first refusal is shown, and only after the picker has closed.
    if (!firstError.isEmpty())
        TfrKrv3Tree::ReportError(firstError);
    return added;
}
