#pragma once

#include "platform/ui/ImageList.h"

#include <cstdint>

// The pictures of the model's trees and grids, drawn in code so that they look the same on
// every machine and carry no licence of their own. Each tree list has its own table of index,
// meaning and picture (Krv3Icons.cpp), made for the indexes its frames give their nodes.
namespace Krv3Icons {

enum class Glyph {
    None, Folder, Book, Document, Unit, Link, Star, Target, Person, Flag, Check, Clock, Grid, Mark,
    Pencil, Cross, ArrowUp, ArrowDown, Import, Export, Ring
};

// A sign drawn right of a tree picture's glyph: the kinds of link, a variant, an addition.
enum class Badge { None, Link, LinkIn, LinkOut, Variant, Add };

// The subjects tree and the trees built on it (intersubject programmes, links to the
// exemplary programme, the report pickers): subjects, sections, units by education level,
// and each kind of link.
qw::ImageList makeSubjectsList();
// The fundamental-core tree: its four levels and the units linked to its elements.
qw::ImageList makeCoreTreeList();
// The results-of-mastering tree: types, results, subjects, planned results linked to them.
qw::ImageList makeStudyResList();
// The planning trees of the data module (curricula, subject pickers, extracurricular study,
// thematic plans by band).
qw::ImageList makeTreeList();
// The content tree of the thematic-plan editor and its tool buttons.
qw::ImageList makeThemePlanList();
// The plans of a theme-plan exchange file in the import dialog.
qw::ImageList makeImportThemePlansList();
// One tree picture: a glyph with a badge beside it.
QPixmap drawTreePicture(Glyph g, const QColor& colour, Badge b, QSize size);
// The pictures of the learning-actions tree, by the index the tree gives each node: types
// of actions, actions, and the folders and items of an action's links to targets and to
// results of mastering; subjects and their thematic plans under an action.
qw::ImageList makeVeaCoreTreeList();
// The picture in that list of a node of the learning-actions tree by its kind: types,
// actions, links to targets and targets, links to results of mastering and results; -1
// for any other kind.
int veaCoreTreeImage(std::uint8_t kind);
// The pictures of the planned-results tree, by the index the tree gives each node: groups
// and folders, planned results by level, skills, and the folders and items of their links.
qw::ImageList makeVeaPlanTargetsList();
// The pictures of the targets tree, by the index the tree gives each node: types and
// groups, targets, planned-results sets, planned results by level, and the folders and
// items of a target's links to learning actions and to other targets.
qw::ImageList makeVeaTargetsList();
// The pictures of the list of educational systems: 0 a system.
qw::ImageList makeCommonList();
// The tool-bar pictures of the editing window, 24 x 24, by edit-action image index.
qw::ImageList makeEditActionList();
// The marks of the curriculum grid: 15 x 18.
qw::ImageList makeMarkList();
// One glyph in a given colour and size (used by the lists and by tool bars).
QPixmap draw(Glyph g, const QColor& colour, QSize size);

} // namespace Krv3Icons
