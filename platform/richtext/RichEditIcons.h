#pragma once

#include <QIcon>

class QMenu;
class QWidget;

namespace qw {

class RichEditActions;

// The pictures of the rich-edit tool bars, drawn rather than shipped so that they look the
// same everywhere: letters in the style a button switches (Ж, К, Ч, З as Russian editors
// show them), lines for the alignments, and plain tools. Disabled buttons are drawn faint.
// Each action's tool tip becomes its caption.
void setStandardIcons(RichEditActions& actions);
QIcon printIcon();
// A sheet with its margins, for the page set-up.
QIcon pageSetupIcon();
// The pop-up menu of a rich edit: undo, cut, copy, paste, delete, select all.
QMenu* editPopupMenu(RichEditActions& actions, QWidget* parent);

} // namespace qw
