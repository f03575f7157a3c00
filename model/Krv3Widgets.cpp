#include "model/Krv3Widgets.h"

#include <QComboBox>
#include <QFormLayout>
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
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    return m;
}

QSpinBox* numberSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, maximum);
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

} // namespace Krv3Widgets
