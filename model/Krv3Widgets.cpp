/*
 * Builds dialog controls with shared settings, and lets text and number boxes hand back stored
 * values unchanged. showStored records two dynamic properties on the widget: the value that was
 * stored and what the widget displayed for it. typedOrStored returns the stored value while the
 * display still matches that record, and the widget's own content otherwise. Number boxes also
 * carry an edited flag. NumberSpin::stepBy and typing set it, and showStored clears it, so a
 * stored value clamped to a bound is not mistaken for input. Without a prior showStored,
 * typedOrStored simply returns the widget's content.
 */
#include "model/Krv3Widgets.h"

#include "platform/ui/SpinTyping.h"
#include "platform/ui/TextLimit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace Krv3Widgets {

QLineEdit* locationEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFrame(false);
    // The field shows a location only: with no focus, Tab skips it.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int maxLength)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    // A maxLength of 0 or less leaves the memo without a limit.
    if (maxLength > 0)
        qw::limitText(m, maxLength);
    return m;
}

QLineEdit* nameEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    qw::limitText(e, maxLength);
    return e;
}

namespace {

// Marks the box as changed by the user, and a stored number it showed as replaced.
const char* const kNumberEdited = "krv3NumberEdited";

// A number box that knows when the user stepped it: arrows, keys and the wheel all step,
// also at a bound where the number shown stays the same.
class NumberSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    void stepBy(int steps) override
    {
        // The flag is set before stepping. At a bound the value does not change, yet the step
        // still counts as the user's edit.
        setProperty(kNumberEdited, true);
        QSpinBox::stepBy(steps);
    }
};

} // namespace

QSpinBox* numberSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* s = new NumberSpin(parent);
    // Typing into the box marks it edited, even when the number typed equals the one already
    // shown.
    qw::OnValueTyped(s, s, [s] { s->setProperty(kNumberEdited, true); });
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, maximum);
    // The box starts at its minimum until showStored or the caller sets a value.
    s->setValue(minimum);
    return s;
}

QComboBox* lookupList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    return c;
}

void bold(QWidget* widget)
{
    // A null widget is ignored, so boldLabel works for a field that has no label in the form
    // layout.
    if (!widget)
        return;
    QFont f = widget->font();
    f.setBold(true);
    widget->setFont(f);
}

void boldLabel(QFormLayout* layout, QWidget* field)
{
    bold(layout->labelForField(field));
}

QCheckBox* optionBox(QWidget* parent, QLayout* layout, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // Options start ticked.
    box->setChecked(true);
    layout->addWidget(box);
    return box;
}

QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okCaption, QPushButton*& btnOk,
                                  QPushButton*& btnCancel)
{
    auto* buttons = new QDialogButtonBox(dialog);
    btnOk = buttons->addButton(okCaption, QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QHBoxLayout* okCancelRow(QDialog* dialog, const QString& okCaption, QPushButton*& btnOk, QPushButton*& btnCancel)
{
    btnOk = new QPushButton(okCaption, dialog);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(btnOk, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    return row;
}

void newOrEditCaptions(QDialog* dialog, QPushButton* btnOk, QLineEdit* leName, bool isNew, const QString& word,
                       const QString& name)
{
    if (isNew) {
        dialog->setWindowTitle(QStringLiteral("Создание ") + word);
        btnOk->setText(QStringLiteral("Создать"));
        leName->clear();
    } else {
        dialog->setWindowTitle(QStringLiteral("Изменение текущего ") + word);
        btnOk->setText(QStringLiteral("Изменить"));
        leName->setText(name);
    }
    leName->setFocus();
}

void setHint(QAction* action, const QString& hint)
{
    // "Open|Opens a file" gives the tool tip "Open" and the status tip "Opens a file". Only the
    // first bar splits, so "a|b|c" gives "a" and "b|c". A hint without a bar is used whole for
    // both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void setHint(QAbstractButton* button, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // An existing caption is kept; only an empty button text takes the short part.
    if (button->text().isEmpty())
        button->setText(bar < 0 ? hint : hint.left(bar));
    button->setToolTip(bar < 0 ? hint : hint.mid(bar + 1));
}

namespace {

// The stored text and what the box showed of it, kept on the box itself.
const char* const kStored = "krv3StoredText";
const char* const kShown = "krv3ShownText";

void remember(QWidget* edit, const QString& stored, const QString& shown)
{
    edit->setProperty(kStored, stored);
    edit->setProperty(kShown, shown);
}

QString typedOrStoredText(const QWidget* edit, const QString& now)
{
    const QVariant stored = edit->property(kStored);
    // For example, stored "a\r\nb" is shown as "a\nb". While the box still reads "a\nb", the
    // stored "a\r\nb" comes back. Once the user types "a\nc", that text comes back instead.
    return stored.isValid() && now == edit->property(kShown).toString() ? stored.toString() : now;
}

} // namespace

void showStored(QPlainTextEdit* edit, const QString& text)
{
    edit->setPlainText(text);
    // The shown text is read back from the box after setting, so it holds the box's own conversion
    // rather than the input.
    remember(edit, text, edit->toPlainText());
}

QString typedOrStored(const QPlainTextEdit* edit) { return typedOrStoredText(edit, edit->toPlainText()); }

void showStored(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    remember(edit, text, edit->text());
}

QString typedOrStored(const QLineEdit* edit) { return typedOrStoredText(edit, edit->text()); }

void showStored(QSpinBox* box, int number)
{
    box->setValue(number);
    // The stored and shown values are kept apart because setValue clamps. With a minimum of 1,
    // storing 0 shows 1, so kShown is 1 and kStored is 0.
    box->setProperty(kStored, number);
    box->setProperty(kShown, box->value());
    // showStored clears the edited flag so that earlier steps or typing do not count against the
    // new value.
    box->setProperty(kNumberEdited, false);
}

int typedOrStored(const QSpinBox* box)
{
    const QVariant stored = box->property(kStored);
    // After showStored(0) with a minimum of 1, an untouched box returns 0. Once the user steps up
    // and back to 1 it returns 1. If the program sets 5, the value no longer matches kShown, so 5
    // comes back.
    const bool left = stored.isValid() && !box->property(kNumberEdited).toBool()
        && box->value() == box->property(kShown).toInt();
    return left ? stored.toInt() : box->value();
}

} // namespace Krv3Widgets
