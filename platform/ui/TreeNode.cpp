/*
 * Computes a node's depth by walking up its parents.
 */
#include "platform/ui/TreeNode.h"

namespace qw {

TreeNode::~TreeNode() = default;

int TreeNode::level() const
{
    int level = 0;
    // A root-level node's parent is the invisible root, so the loop never runs and gives 0.
    for (const TreeNode *p = m_parent; p && p->m_parent; p = p->m_parent)
        ++level;
    return level;
}

} // namespace qw
