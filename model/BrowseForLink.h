#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;
class TfrKrv3Tree;
namespace qw { class TreeNode; }

// What one link-adding action of a tree frame needs to know; every such action runs the
// same steps (RunBrowseForLink): find the owner item from the focused node, offer a picker
// in which the items already linked cannot be picked again, add a link per checked item
// and show the new links.
struct BrowseForLinkSpec {
    std::uint8_t ownerKind = 0;       // kind of the item the links belong to
    std::uint8_t linkFolderKind = 0;  // kind of the owner's folder that holds these links
    // The items already linked are read from every such folder of the owner, also when the
    // action starts from one of them (by default only from that one).
    bool linkedFromEveryFolder = false;
    // Whether the owner shows its links below it (by default every owner does). One that
    // does not is neither read again nor marked as having children, also once links were added.
    std::function<bool(qw::TreeNode* owner)> ownerShowsLinks;
    QString caption;                  // "Обзор ..."
    std::function<std::uint8_t(qw::TreeNode*)> kindOf;
    std::function<int(qw::TreeNode*)> idOf;
    std::function<TfrKrv3Tree*(QWidget* owner)> makePicker;
    // The picker's own settings (educational system, education stage) after it is initialised.
    std::function<void(TfrKrv3Tree* picker)> setupPicker;
    // The data module's add-link operation for (owner, picked item); a failed link is not reported.
    std::function<bool(int ownerId, int pickedId)> addLink;
};

// Kind and identifier of a node of any model tree, the frame's own or a picker's (-1 and 0
// for a node without a model record).
std::uint8_t AnyNodeKind(qw::TreeNode* n);
int AnyNodeId(qw::TreeNode* n);

// A spec whose kindOf and idOf read any model record; the caller adds the picker.
BrowseForLinkSpec MakeLinkSpec(std::uint8_t ownerKind, std::uint8_t linkFolderKind, const QString& caption);

// Returns the number of links added (0 also when the action stopped or was cancelled).
int RunBrowseForLink(TfrKrv3Tree* frame, const BrowseForLinkSpec& spec);

// The same with an add operation that gives the database's error text; the first refused
// link is shown to the user once the picker has closed.
int RunBrowseForLinkReported(TfrKrv3Tree* frame, BrowseForLinkSpec spec,
                             const std::function<bool(int ownerId, int pickedId, QString& err)>& add);
