#pragma once

#include "platform/ui/VirtualTree.h"

// The first loaded node in tree order whose record (of type R, with an `id`) has the id;
// null when there is none.
template <typename R>
qw::TreeNode *nodeById(const qw::VirtualTree &tree, int id)
{
    for (qw::TreeNode *n = tree.firstNode(); n; n = tree.nextNode(n)) {
        if (n->record<R>().id == id)
            return n;
    }
    return nullptr;
}
