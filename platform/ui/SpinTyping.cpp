/*
 * Watches the spin box's own line edit for user edits and calls `typed` only when the box's
 * validator accepts the whole text.
 */
#include "platform/ui/SpinTyping.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QValidator>

namespace qw {

void OnValueTyped(QAbstractSpinBox* box, QObject* context, std::function<void()> typed)
{
    auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!edit)
        return;
    QObject::connect(edit, &QLineEdit::textEdited, context, [box, typed = std::move(typed)](const QString& text) {
        // validate takes its arguments by reference and may change them, so it works on copies.
        QString copy = text;
        int pos = 0;
        if (box->validate(copy, pos) == QValidator::Acceptable)
            typed();
    });
}

} // namespace qw
