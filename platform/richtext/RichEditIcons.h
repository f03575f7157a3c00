#pragma once

#include "platform/richtext/RichEditActions.h"

#include <QIcon>

#include <initializer_list>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace qw {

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

// One place on a rich-edit tool bar: an action of the set, an action of the window's own
// (the font dialog under its window's name, printing), or a separator.
class RichEditButton {
public:
    RichEditButton(RichEditActions::Kind kind) : m_kind(kind) {}
    RichEditButton(QAction* action) : m_action(action) {}
    static RichEditButton separator() { return RichEditButton(); }
    // Null for a separator.
    QAction* action(const RichEditActions& actions) const;

private:
    RichEditButton() = default;
    int m_kind = -1;
    QAction* m_action = nullptr;
};

// The tool bar of a window's rich edits: its pictures 24 × 24 without captions, the buttons
// in the order the window gives.
QToolBar* richEditToolBar(const RichEditActions& actions, std::initializer_list<RichEditButton> buttons,
                          QWidget* parent);

} // namespace qw
