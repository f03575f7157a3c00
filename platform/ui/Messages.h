#pragma once

#include "platform/ui/Prompt.h"

#include <QMessageBox>
#include <QString>

#include <functional>

namespace qw {

// Message boxes with the programs' fixed captions and Russian button texts.
//
// Texts may break lines with "\r" (or "\r\n"); they are shown as line breaks. Ctrl+C in a
// box copies its caption, text and buttons to the clipboard.
class Messages
{
public:
    using PromptHandler = std::function<int(const Prompt &)>;

    static void error(const QString &text, const QString &caption = QStringLiteral("Ошибка"));
    static void info(const QString &text, const QString &caption = QStringLiteral("Информация"));
    static void warning(const QString &text, const QString &caption = QStringLiteral("Предупреждение"));
    // Question icon, "Да" and "Нет"; true for "Да".
    static bool askYesNo(const QString &text, const QString &caption = QStringLiteral("Запрос"));
    // Question icon, "Продолжить" and "Отмена" (the default); true for "Продолжить".
    // A handler sees it as OK and Cancel.
    static bool askContinue(const QString &text, const QString &caption = QStringLiteral("Запрос"));
    // A plain box under the application's name, without an icon.
    static void showMessage(const QString &text);

    // The button pressed (the escape button when the box is closed otherwise).
    static QMessageBox::StandardButton box(const QString &text, const QString &caption,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                           const QString &okText = QString());

    // With a handler set no box is shown: the handler sees the prompt and its answer is
    // the button pressed. An empty handler shows real boxes again.
    static void setPromptHandler(PromptHandler handler);

    // The text as a box shows it: "\r\n" and "\r" become "\n".
    static QString displayText(const QString &text);
};

} // namespace qw
