#pragma once

#include <QRect>

class QWidget;

namespace qw {

class TreeNode;
class VirtualTree;

// An in-place editor of the caller's making for one cell of a VirtualTree (see
// VirtualTree::setOnCreateEditor). The tree owns the link from prepareEdit until the editor
// closes; it is then destroyed and must free what it built. The editor's widget belongs to
// the tree's view, which deletes it after the link.
//
// Order: prepareEdit, setBounds (again whenever the cell moves), beginEdit; then either
// endEdit (the edit is accepted: write it into the node's record) or cancelEdit. An editor
// that handles its own keys ends itself through VirtualTree::endEditNode/cancelEditNode.
class TreeEditLink
{
public:
    virtual ~TreeEditLink() = default;

    // Builds the editor of the cell, a hidden child of `parent` (the tree's viewport).
    // Null: the cell is not edited after all.
    virtual QWidget *prepareEdit(VirtualTree *tree, TreeNode *node, int column, QWidget *parent) = 0;
    // The cell's rectangle in the viewport.
    virtual void setBounds(const QRect &cell) = 0;
    virtual void beginEdit() = 0;
    // False when the edit changed nothing (the tree then reports no edit).
    virtual bool endEdit() = 0;
    virtual void cancelEdit() = 0;
};

} // namespace qw
