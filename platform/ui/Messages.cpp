/*
 * Builds every message box from one function, box(), which either hands a Prompt to the installed
 * handler or shows a modal QMessageBox over the active window. In a shown box, Russian texts
 * replace the standard button texts, "\r" breaks become "\n", and Ctrl+C copies the box as text.
 * The named helpers only fix icon, buttons, default button and caption before calling box().
 */
#include "platform/ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>

#include <utility>

namespace qw {

namespace {

// Shared by the whole process; while it is empty, real boxes are shown.
Messages::PromptHandler promptHandler;

// An empty result leaves Qt's own text on the button.
QString russianText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return QStringLiteral("OK");
    case QMessageBox::Cancel: return QStringLiteral("Отмена");
    case QMessageBox::Yes: return QStringLiteral("Да");
    case QMessageBox::No: return QStringLiteral("Нет");
    case QMessageBox::YesToAll: return QStringLiteral("Да для всех");
    case QMessageBox::NoToAll: return QStringLiteral("Нет для всех");
    case QMessageBox::Abort: return QStringLiteral("Прервать");
    case QMessageBox::Retry: return QStringLiteral("Повторить");
    case QMessageBox::Ignore: return QStringLiteral("Пропустить");
    case QMessageBox::Close: return QStringLiteral("Закрыть");
    case QMessageBox::Help: return QStringLiteral("Справка");
    default: return QString();
    }
}

// The box as text, laid out the way desktop users know from copying a message box.
QString clipboardText(const QMessageBox &box)
{
    const QString rule = QStringLiteral("---------------------------\n");
    QString buttons;
    for (QAbstractButton *button : box.buttons())
        buttons += button->text() + QLatin1String("   ");
    // The copy has this form: a rule, the caption, a rule, the text, a rule, the buttons each
    // followed by three spaces, and a closing rule.
    return rule + box.windowTitle() + QLatin1Char('\n') + rule + box.text() + QLatin1Char('\n') + rule
        + buttons + QLatin1Char('\n') + rule;
}

} // namespace

QString Messages::displayText(const QString &text)
{
    QString shown = text;
    // "\r\n" is replaced first, so it becomes one break rather than two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void Messages::setPromptHandler(PromptHandler handler)
{
    promptHandler = std::move(handler);
}

QMessageBox::StandardButton Messages::box(const QString &text, const QString &caption,
                                          QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton, const QString &okText)
{
    if (promptHandler) {
        // The handler gets the text unconverted and okText unapplied; its int answer is taken as
        // the button.
        const Prompt prompt{icon, caption, text, buttons, defaultButton, okText};
        return static_cast<QMessageBox::StandardButton>(promptHandler(prompt));
    }

    QMessageBox box(icon, caption, displayText(text), buttons, QApplication::activeWindow());
    // Plain text shows markup in a message as typed.
    box.setTextFormat(Qt::PlainText);
    for (QAbstractButton *button : box.buttons()) {
        const QMessageBox::StandardButton which = box.standardButton(button);
        // A custom OK text replaces only the OK button's text.
        const QString russian = which == QMessageBox::Ok && !okText.isEmpty() ? okText : russianText(which);
        if (!russian.isEmpty())
            button->setText(russian);
    }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);

    // QMessageBox copies itself only on Windows.
    auto *copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box,
                     [&box] { QGuiApplication::clipboard()->setText(clipboardText(box)); });

    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Messages::error(const QString &text, const QString &caption)
{
    box(text, caption, QMessageBox::Critical, QMessageBox::Ok);
}

void Messages::info(const QString &text, const QString &caption)
{
    box(text, caption, QMessageBox::Information, QMessageBox::Ok);
}

void Messages::warning(const QString &text, const QString &caption)
{
    box(text, caption, QMessageBox::Warning, QMessageBox::Ok);
}

bool Messages::askYesNo(const QString &text, const QString &caption)
{
    return box(text, caption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool Messages::askContinue(const QString &text, const QString &caption)
{
    // Cancel is the default, so Enter does not continue by accident; "Продолжить" is given as the
    // OK text.
    return box(text, caption, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
               QStringLiteral("Продолжить"))
        == QMessageBox::Ok;
}

void Messages::showMessage(const QString &text)
{
    box(text, QGuiApplication::applicationDisplayName(), QMessageBox::NoIcon, QMessageBox::Ok);
}

} // namespace qw
