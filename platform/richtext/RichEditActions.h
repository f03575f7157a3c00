#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QFont;
class QTextEdit;
class QWidget;

namespace qw {

// The editing and formatting actions of a window with rich edits. Each acts
// on the rich edit that has the window's focus (its active control); without
// one they are disabled. Checked states follow the caret.
class RichEditActions : public QObject {
    Q_OBJECT
public:
    enum Kind {
        Undo, Cut, Copy, Paste, Delete, SelectAll,
        Bold, Italic, Underline, StrikeOut,
        AlignLeft, AlignCenter, AlignRight, Bullets,
        Font,
        KindCount
    };

    // Asks for a font starting from `font`; true when the user accepted it.
    using FontPrompt = std::function<bool(QFont& font, QWidget* parent)>;

    explicit RichEditActions(QWidget* window);

    QAction* action(Kind kind) const { return m_actions[kind]; }
    QList<QAction*> actions() const;

    // The rich edit the actions work on: the window's focused one, if any.
    QTextEdit* target() const;

    // Replaces the font dialog, for tests and for callers with their own.
    void setFontPrompt(FontPrompt prompt);

public slots:
    // Recomputes enabled and checked states; called on every change of focus,
    // caret, selection and content, and by windows after SetReadOnly-like changes.
    void updateActions();

private:
    void bindTarget();
    void execute(Kind kind);
    void chooseFont();

    QWidget* m_window;
    QAction* m_actions[KindCount] = {};
    QPointer<QTextEdit> m_bound;
    QList<QMetaObject::Connection> m_connections;
    FontPrompt m_fontPrompt;
};

} // namespace qw
