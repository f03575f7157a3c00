#pragma once

#include <functional>

namespace qw {
class TreeNode;
class VirtualTree;
} // namespace qw

// In a picker a checked group box stands for every pickable item below it, but a tree
// only loads children when a node is expanded: a group checked while collapsed would hand
// over nothing. From this call on, checking a group loads the groups and items below it
// (through the nodes isGroup accepts), and they arrive checked.
void LoadChildrenOfCheckedGroups(qw::VirtualTree* vst, std::function<bool(qw::TreeNode*)> isGroup);
