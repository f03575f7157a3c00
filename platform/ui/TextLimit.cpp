#include "platform/ui/TextLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <utility>

namespace qw {

namespace {

void tellCut(QWidget* edit, const QPoint& cursor, int maxLength)
{
    QToolTip::showText(edit->mapToGlobal(cursor), textLimitTip(maxLength), edit);
}

} // namespace

QString textLimitTip(int maxLength)
{
    return QStringLiteral("Текст может быть не длиннее %1 знаков: лишнее не вставлено").arg(maxLength);
}

void limitText(QLineEdit* edit, int maxLength)
{
    // The line edit itself keeps to the limit, and reports what it left out.
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, maxLength] {
        if (edit->text().size() >= maxLength)
            tellCut(edit, edit->rect().bottomLeft(), maxLength);
    });
}

void limitText(QPlainTextEdit* edit, int maxLength)
{
    // A plain text box has no limit of its own: of what a change inserted, the part past the
    // limit is taken out again once the change is over (its end, so what came first stays).
    auto inserted = std::make_shared<std::pair<int, int>>(0, 0);
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [inserted](int position, int, int added) { *inserted = {position, added}; });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength, inserted] {
        QTextDocument* doc = edit->document();
        // The document counts the paragraph end of its last block as well.
        const int over = doc->characterCount() - 1 - maxLength;
        const auto [position, added] = *inserted;
        *inserted = {0, 0};
        if (over <= 0 || added <= 0)
            return;
        const int end = std::min(position + added, doc->characterCount() - 1);
        const int cut = std::min(over, end - position);
        QTextCursor c(doc);
        c.setPosition(end - cut);
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        tellCut(edit, edit->cursorRect().bottomLeft(), maxLength);
    });
}

} // namespace qw
