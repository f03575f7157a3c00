#pragma once

#include "platform/richtext/Rtf.h"

#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>

namespace qw {

// Takes the paragraphs of the cursor's selection (or its paragraph) out of their lists,
// without indent, in one undo step; any text edit.
void takeOutOfLists(QTextCursor cursor);

// Rich-text edit control that keeps its content as RTF: loads and saves it,
// inserts RTF at the caret and puts RTF on the clipboard beside HTML and
// plain text.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    // Clipboard formats that carry RTF.
    static const QString RtfMimeType;       // "text/rtf"
    static const QString RtfMimeTypeAlt;    // "application/rtf"

    explicit RichEdit(QWidget* parent = nullptr);

    // Replaces the content. Data that is not RTF at all is shown as plain
    // Windows-1251 text, as the control always did with such blobs. A document that
    // does not read back whole (damaged, or beyond the reader's limits) shows what
    // could be read, read-only, says what was left out, and returns false.
    bool loadRtf(const QByteArray& data, QString* error = nullptr);
    // The content as RTF. A document that was read only in part and is shown as it was
    // loaded gives back the data it was loaded from, so no save writes it shorter.
    QByteArray saveRtf(const RtfWriteOptions& options = {}) const;
    // Whether the content is a document read only in part, shown as it was loaded: it
    // stays read-only, whatever the form around it allows.
    bool isReadInPart() const;

    // Whether the control holds any text (paragraph marks alone do not count).
    bool hasText() const;

    // Format of the selection, or of what is typed next when nothing is selected.
    QTextCharFormat selectionAttributes() const;
    void setSelectionAttributes(const QTextCharFormat& format);
    QFont selectionFont() const;
    void setSelectionFont(const QFont& font);

    // Adds `text` as a new last paragraph in exactly `format` (what it leaves
    // unset is the control's default, not the previous line's); the control then ends
    // with an empty paragraph, so every call starts a line of its own.
    void appendLine(const QString& text, const QTextCharFormat& format = {});

    // Replaces the selection with an RTF document in its own formatting, or with
    // plain Windows-1251 text when the data is not RTF at all (as loadRtf shows it).
    // What the document could not read back whole once saved is refused with a
    // message and leaves the content as it was; returns false then.
    bool insertRtf(const QByteArray& rtf, QString* error = nullptr);

    // Takes the selected paragraphs (or the current one) out of their lists.
    void setNumberingOff();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void typeOutsideNotes();

    // Puts `part` in place of the selection when the document then still reads back
    // whole; otherwise says why not and leaves the content as it was.
    bool insertChecked(QTextDocument& part, const std::function<bool(QTextCursor&)>& put,
                       const QString& notes = QString());

    // Lines break at word boundaries unless the text holds a run of characters too long
    // to be a word.
    void fitWrapToWords();

    QByteArray m_loaded; // the data of a document read only in part, while it is shown as loaded
    bool m_loading = false;
};

} // namespace qw
