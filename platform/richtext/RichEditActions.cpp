/*
 * Builds one fixed set of QActions for a window and aims them at whichever QTextEdit holds that
 * window's focus. The constructor creates every action from a static table and routes each trigger
 * to execute(), which applies the edit or format to the target and then calls updateActions().
 * bindTarget() runs on every application focus change. When the focused edit differs from the
 * bound one, it drops the old signal connections and wires the new edit's caret, selection, undo
 * and text signals to updateActions(), so enabled and checked states track that edit. The font
 * prompt is a replaceable callback that defaults to the font dialog.
 */
#include "platform/richtext/RichEditActions.h"

#include "platform/richtext/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

namespace qw {

namespace {

// One row of the action table: the object name (read as Latin-1), the caption (read as UTF-8), the
// shortcut, and whether the action toggles.
struct ActionDef {
    const char* objectName;
    const char* text;
    QKeySequence shortcut;
    bool checkable;
};

// Uses kind directly as the index, so the rows must stay in the order of the Kind enum and kind
// must lie in 0..KindCount-1.
const ActionDef& definition(int kind)
{
    static const ActionDef defs[RichEditActions::KindCount] = {
        {"EditUndo1", "Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"EditCut1", "Вырезать", QKeySequence(Qt::CTRL | Qt::Key_X), false},
        {"EditCopy1", "Копировать", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {"EditPaste1", "Вставить", QKeySequence(Qt::CTRL | Qt::Key_V), false},
        {"EditDelete1", "Удалить", QKeySequence(Qt::Key_Delete), false},
        {"EditSelectAll1", "Выделить все", QKeySequence(Qt::CTRL | Qt::Key_A), false},
        {"RichEditBold1", "Жирный", QKeySequence(Qt::CTRL | Qt::Key_B), true},
        {"RichEditItalic1", "Курсив", QKeySequence(Qt::CTRL | Qt::Key_I), true},
        {"RichEditUnderline1", "Подчеркнутый", QKeySequence(Qt::CTRL | Qt::Key_U), true},
        {"RichEditStrikeOut1", "Зачеркнутый", QKeySequence(), true},
        {"RichEditAlignLeft1", "По левому краю", QKeySequence(), true},
        {"RichEditAlignCenter1", "Выравнивание по центру", QKeySequence(), true},
        {"RichEditAlignRight1", "Выравнивание по правому краю", QKeySequence(), true},
        {"RichEditBullets1", "Список", QKeySequence(), true},
        {"FontEdit1", "Выбор шрифта", QKeySequence(), false},
    };
    return defs[kind];
}

// The caret's character format holds only the properties that were explicitly applied. Resolving
// it against the document's default font fills in the rest, so an unformatted run reports the
// document's weight and style rather than a bare QFont's.
QFont resolvedFont(const QTextEdit* edit)
{
    return edit->currentCharFormat().font().resolve(edit->document()->defaultFont());
}

} // namespace

// The actions are children of this object, which is a child of the window, so they all live as
// long as the window.
RichEditActions::RichEditActions(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    for (int k = 0; k < KindCount; ++k) {
        const ActionDef& def = definition(k);
        auto* act = new QAction(QString::fromUtf8(def.text), this);
        act->setObjectName(QString::fromLatin1(def.objectName));
        act->setShortcut(def.shortcut);
        act->setCheckable(def.checkable);
        // k is captured by value, so each action keeps its own Kind.
        connect(act, &QAction::triggered, this, [this, k] { execute(Kind(k)); });
        m_actions[k] = act;
    }
    // The default prompt is the modal font dialog, opened at the given font. The font is
    // overwritten only when the user accepts, so a cancel leaves the caller's value unchanged.
    m_fontPrompt = [](QFont& font, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent, QString::fromUtf8("Выбор шрифта"));
        if (ok)
            font = chosen;
        return ok;
    };
    // focusChanged is application-wide, so this also fires for focus moves in other windows.
    // bindTarget rebinds only when this window's focus widget differs from the bound edit.
    connect(qApp, &QApplication::focusChanged, this, [this] { bindTarget(); });
    // Binding once here makes the states correct before the first focus change.
    bindTarget();
}

QList<QAction*> RichEditActions::actions() const
{
    return QList<QAction*>(std::begin(m_actions), std::end(m_actions));
}

QTextEdit* RichEditActions::target() const
{
    // focusWidget() is the window's last focused child and stays set while another window is
    // active. A focused widget that is not a QTextEdit yields null.
    if (!m_window)
        return nullptr;
    return qobject_cast<QTextEdit*>(m_window->focusWidget());
}

void RichEditActions::setFontPrompt(FontPrompt prompt)
{
    m_fontPrompt = std::move(prompt);
}

void RichEditActions::bindTarget()
{
    QTextEdit* edit = target();
    // m_bound is a QPointer, so an edit destroyed while bound reads as null, and the next edit (or
    // none) counts as a change.
    if (edit != m_bound) {
        // The old connections are dropped before new ones are made, so an edit that has lost focus
        // no longer drives the states.
        for (const auto& c : std::as_const(m_connections))
            disconnect(c);
        m_connections.clear();
        m_bound = edit;
        if (edit) {
            auto update = [this] { updateActions(); };
            m_connections << connect(edit, &QTextEdit::cursorPositionChanged, this, update)
                          << connect(edit, &QTextEdit::currentCharFormatChanged, this, update)
                          << connect(edit, &QTextEdit::selectionChanged, this, update)
                          << connect(edit, &QTextEdit::undoAvailable, this, update)
                          << connect(edit, &QTextEdit::textChanged, this, update);
        }
    }
    // The refresh happens even when the same edit stays bound.
    updateActions();
}

void RichEditActions::updateActions()
{
    QTextEdit* edit = target();
    // With no target, every action except Font ends up disabled and every toggle unchecked; Font
    // is never disabled here.
    const bool has = edit != nullptr;
    const bool writable = has && !edit->isReadOnly();
    const bool selection = has && edit->textCursor().hasSelection();

    m_actions[Undo]->setEnabled(writable && edit->document()->isUndoAvailable());
    m_actions[Cut]->setEnabled(writable && selection);
    m_actions[Copy]->setEnabled(selection);
    m_actions[Paste]->setEnabled(writable && edit->canPaste());
    m_actions[Delete]->setEnabled(writable && selection);
    m_actions[SelectAll]->setEnabled(has && !edit->document()->isEmpty());
    for (Kind k : {Bold, Italic, Underline, StrikeOut, AlignLeft, AlignCenter, AlignRight, Bullets})
        m_actions[k]->setEnabled(writable);

    bool bold = false, italic = false, underline = false, strike = false;
    bool left = false, center = false, right = false, bullets = false;
    if (has) {
        const QFont font = resolvedFont(edit);
        // Any weight above Medium counts as bold, so DemiBold and heavier check the button.
        // execute() toggles with the same threshold.
        bold = font.weight() > QFont::Medium;
        italic = font.italic();
        underline = font.underline();
        strike = font.strikeOut();
        // Only the horizontal bits are compared. Justified text leaves all three alignment buttons
        // unchecked, and plain left or leading alignment (or none) checks Left.
        const Qt::Alignment align = edit->alignment() & Qt::AlignHorizontal_Mask;
        center = (align & Qt::AlignHCenter) != 0;
        right = (align & Qt::AlignRight) != 0 && !(align & Qt::AlignJustify);
        left = !center && !right && !(align & Qt::AlignJustify);
        // Checked for a block in any list, whatever the list's style.
        bullets = edit->textCursor().currentList() != nullptr;
    }
    m_actions[Bold]->setChecked(bold);
    m_actions[Italic]->setChecked(italic);
    m_actions[Underline]->setChecked(underline);
    m_actions[StrikeOut]->setChecked(strike);
    m_actions[AlignLeft]->setChecked(left);
    m_actions[AlignCenter]->setChecked(center);
    m_actions[AlignRight]->setChecked(right);
    m_actions[Bullets]->setChecked(bullets);
}

void RichEditActions::execute(Kind kind)
{
    // Font is handled first because it also works without a focused edit.
    if (kind == Font) {
        chooseFont();
        return;
    }
    QTextEdit* edit = target();
    if (!edit) {
        updateActions();
        return;
    }
    // Copy and Select All also work in read-only edits; every other kind needs a writable one.
    const bool writable = !edit->isReadOnly();
    // The character toggles only fill f, which is merged once after the switch. Its property count
    // stays zero for all other kinds, so nothing else is merged.
    QTextCharFormat f;
    switch (kind) {
    case Undo:
        if (writable)
            edit->undo();
        break;
    case Cut:
        if (writable)
            edit->cut();
        break;
    case Copy:
        edit->copy();
        break;
    case Paste:
        if (writable)
            edit->paste();
        break;
    case Delete:
        if (writable)
            edit->textCursor().removeSelectedText();
        break;
    case SelectAll:
        edit->selectAll();
        break;
    case Bold:
        // Toggles against the resolved caret font: a weight above Medium becomes Normal, anything
        // else becomes Bold. With a selection, the merge applies that single choice to the whole
        // selection.
        f.setFontWeight(resolvedFont(edit).weight() > QFont::Medium ? QFont::Normal : QFont::Bold);
        break;
    case Italic:
        f.setFontItalic(!resolvedFont(edit).italic());
        break;
    case Underline:
        f.setFontUnderline(!resolvedFont(edit).underline());
        break;
    case StrikeOut:
        f.setFontStrikeOut(!resolvedFont(edit).strikeOut());
        break;
    case AlignLeft:
        if (writable)
            edit->setAlignment(Qt::AlignLeft);
        break;
    case AlignCenter:
        if (writable)
            edit->setAlignment(Qt::AlignHCenter);
        break;
    case AlignRight:
        if (writable)
            edit->setAlignment(Qt::AlignRight);
        break;
    case Bullets:
        if (writable) {
            QTextCursor cursor = edit->textCursor();
            // The list change is one edit block, so a single undo reverts it.
            cursor.beginEditBlock();
            if (cursor.currentList()) {
                takeOutOfLists(cursor);
            } else {
                // When the caret is not in a list, its paragraph starts a new disc-bullet list at
                // indent level 1.
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(1);
                cursor.createList(lf);
            }
            cursor.endEditBlock();
        }
        break;
    default:
        break;
    }
    if (f.propertyCount() > 0 && writable)
        edit->mergeCurrentCharFormat(f);
    updateActions();
}

void RichEditActions::chooseFont()
{
    // The dialog opens whatever has the focus; only a rich edit gets its
    // selection font in and the chosen font back.
    QTextEdit* edit = target();
    QFont font = edit ? resolvedFont(edit) : (m_window ? m_window->font() : QApplication::font());
    // A missing prompt, or a cancel, leaves the text untouched.
    if (!m_fontPrompt || !m_fontPrompt(font, m_window))
        return;
    // The target is looked up again because focus can move, and the edit can change, while the
    // modal dialog is open.
    edit = target();
    if (!edit || edit->isReadOnly())
        return;
    QTextCharFormat f;
    // FontPropertiesAll sets every font property, so the dialog's underline and strike-out choices
    // also replace those of the text.
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    edit->mergeCurrentCharFormat(f);
    updateActions();
}

} // namespace qw
