/*
 * Makes checking a collapsed group in a picker load its subtree. LoadChildrenOfCheckedGroups
 * listens to the model's dataChanged signal. When a tri-state group accepted by isGroup becomes
 * checked, it calls loadGroup. loadGroup loads that node's children and recurses into every child
 * that is itself a tri-state group.
 */
#include "model/PickerChecks.h"

#include "platform/ui/VirtualTree.h"

namespace {

void loadGroup(qw::VirtualTree* vst, qw::TreeNode* node, const std::function<bool(qw::TreeNode*)>& isGroup)
{
    vst->loadChildren(node);
    for (int i = 0; i < node->childCount(); ++i) {
        qw::TreeNode* child = node->child(i);
        // Only tri-state children that isGroup accepts are descended into; other children are
        // loaded but not expanded further.
        if (child->checkType() == qw::CheckType::TriStateCheckBox && isGroup(child))
            loadGroup(vst, child, isGroup);
    }
}

} // namespace

void LoadChildrenOfCheckedGroups(qw::VirtualTree* vst, std::function<bool(qw::TreeNode*)> isGroup)
{
    qw::VirtualTreeModel* model = vst->treeModel();
    // The tree is the connection's context, so the handler goes when the tree is destroyed.
    QObject::connect(model, &QAbstractItemModel::dataChanged, vst,
                     [vst, model, isGroup](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                         // Changes to other roles, such as text edits, are ignored.
                         if (!roles.contains(Qt::CheckStateRole))
                             return;
                         // The node is taken from the signal's first index.
                         qw::TreeNode* node = model->nodeFromIndex(topLeft);
                         if (!node || node->checkType() != qw::CheckType::TriStateCheckBox ||
                             node->checkState() != Qt::Checked || !isGroup(node))
                             return;
                         loadGroup(vst, node, isGroup);
                     });
}
