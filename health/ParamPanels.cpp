/*
 * Builds and fills the parameter panels of the pupils' and the school's dialogs, and words the
 * questions a save asks. CreateScrollBox makes the box, whose layout ends in a stretch. AddPanel
 * inserts each panel just above that stretch, Panels lists the box's direct panel children and
 * ClearPanels frees them. A panel is then marked stored or empty. A save reads it through
 * ValueText and BindValue and asks through SaveAnswers, which reuses an answer when the same key
 * and stored value come up again.
 */
#include "health/ParamPanels.h"

#include "health/HealthRules.h"
#include "health/TParamHolder.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ParamPanels {

QScrollArea* CreateScrollBox(QWidget* owner)
{
    auto* area = new QScrollArea(owner);
    area->setObjectName(QStringLiteral("sbParams"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // With horizontal scrolling off and a resizable widget, the panels take the area's width, and
    // TSimpleParamHolder::resizeEvent fits their texts to it.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One step scrolls 80 pixels, less than the fixed 100-pixel height of a panel.
    area->verticalScrollBar()->setSingleStep(80);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sbParamsBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(0);
    // The panels go above this stretch, so that a short list stays at the top.
    layout->addStretch(1);
    area->setWidget(box);
    return area;
}

void AddPanel(QWidget* box, TSimpleParamHolder* panel)
{
    // The box must be one made by CreateScrollBox: the cast assumes its QVBoxLayout, and count() -
    // 1 is the place of the trailing stretch.
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    panel->setParent(box);
    layout->insertWidget(layout->count() - 1, panel);
    panel->show();
}

void ClearPanels(QWidget* box)
{
    // Panels returns a list taken before any delete, so freeing children does not disturb the
    // loop. Only direct TSimpleParamHolder children are freed.
    for (TSimpleParamHolder* p : Panels(box)) {
        box->layout()->removeWidget(p);
        delete p;
    }
}

QList<TSimpleParamHolder*> Panels(const QWidget* box)
{
    // Only direct children count, so widgets nested inside a panel are never listed.
    return box->findChildren<TSimpleParamHolder*>(QString(), Qt::FindDirectChildrenOnly);
}

TValuedParamHolder* CreateValued(QWidget* owner, bool real, const QVariant& minimum, const QVariant& maximum)
{
    auto* h = new TValuedParamHolder(owner);
    h->SetUp(real ? TValuedParamHolder::ValueType::Real : TValuedParamHolder::ValueType::Integer, minimum, maximum);
    // The hint names the range only when both bounds are given; with one bound or none it names
    // just the kind of number.
    const bool bounded = !minimum.isNull() && !maximum.isNull();
    if (!real) {
        h->HintText->setText(bounded ? QStringLiteral("Целое число, в диапазоне от ") + minimum.toString()
                                           + QStringLiteral(" до ") + maximum.toString()
                                     : QStringLiteral("Целое число"));
    } else {
        // Real bounds show two decimals with the system's separator, so 1.5 reads "1,50" under a
        // Russian locale. Integer bounds go through QVariant::toString as stored.
        const QLocale loc;
        h->HintText->setText(bounded ? QStringLiteral("Действительное число, в диапазоне от ")
                                           + loc.toString(minimum.toDouble(), 'f', 2) + QStringLiteral(" до ")
                                           + loc.toString(maximum.toDouble(), 'f', 2)
                                     : QStringLiteral("Действительное число"));
    }
    return h;
}

void LoadEnumItems(TEnumParamHolder* h, qw::Query& items, int paramId)
{
    h->HintText->setText(QStringLiteral("Выберите значение из списка"));
    // The query is closed, given the parameter and reopened, so one query can serve each list
    // panel in turn; it is closed again at the end.
    items.close();
    items.setParam(QStringLiteral("iparamid"), paramId);
    items.open();
    // Each row becomes an item holding its oid and ointvalue, with ostrvalue as the text shown.
    for (items.first(); !items.eof(); items.next())
        h->AddEnum(items.asInteger(QStringLiteral("oid")), items.asInteger(QStringLiteral("ointvalue")),
                   items.asString(QStringLiteral("ostrvalue")));
    items.close();
}

int FindEnumText(const TEnumParamHolder* h, const QString& text)
{
    for (int i = 0; i < h->ComboBox->count(); ++i) {
        // A linear search; when item texts repeat, the first match wins.
        if (h->ComboBox->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void MarkStored(TSimpleParamHolder* h, const QDate& date)
{
    h->StoredDate = date;
    // ValueText reads the editor as it is now, so the caller must have put the stored value into
    // the panel before this call.
    h->StoredText = ValueText(h);
    // Setting the date emits TDatePicker::Change, which may recompute the status. SetStatus(0)
    // comes last, so the panel ends green whatever that step gave.
    h->DatePicker->SetDate(date);
    h->SetHasValue(true);
    h->IsNew = false;
    h->SetStatus(0);
}

void MarkEmpty(TSimpleParamHolder* h)
{
    h->SetHasValue(false);
    h->IsNew = true;
    // Status 2 is the red mark of TSimpleParamHolder::StatusColor.
    h->SetStatus(2);
}

QString ValueText(TSimpleParamHolder* h)
{
    if (auto* v = qobject_cast<TValuedParamHolder*>(h))
        return v->Type() == TValuedParamHolder::ValueType::Integer ? QString::number(qRound(v->Value()))
                                                                    : HealthRules::FormatF(v->Value());
    if (auto* e = qobject_cast<TEnumParamHolder*>(h))
        return e->ComboBox->currentIndex() >= 0 ? e->ComboBox->currentText() : QString();
    if (auto* t = qobject_cast<TStrParamHolder*>(h))
        return t->Edit->text();
    return QString();
}

bool BindValue(qw::SqlCommand& cmd, TSimpleParamHolder* h)
{
    if (auto* v = qobject_cast<TValuedParamHolder*>(h)) {
        if (v->Type() == TValuedParamHolder::ValueType::Integer)
            cmd.setParam(QStringLiteral("intvalue"), qRound(v->Value()));
        else
            cmd.setParam(QStringLiteral("floatvalue"), static_cast<float>(v->Value()));
        return true;
    }
    if (auto* e = qobject_cast<TEnumParamHolder*>(h)) {
        // EnumIdAt gives -1 when no item is current, so nothing is bound and the caller learns
        // there is nothing to write.
        const int enumId = e->EnumIdAt(e->ComboBox->currentIndex());
        if (enumId < 0)
            return false;
        cmd.setParam(QStringLiteral("enumid"), enumId);
        return true;
    }
    if (auto* t = qobject_cast<TStrParamHolder*>(h)) {
        cmd.setParam(QStringLiteral("strvalue"), t->Edit->text());
        return true;
    }
    return false;
}

namespace {

QString roomPart(const QString& room)
{
    // The fragment begins with its own space, so an empty room leaves no gap in the question.
    return room.isEmpty() ? QString() : QStringLiteral(" кабинета \"%1\"").arg(room);
}

} // namespace

QString ReplaceQuestion(const QString& param, const QString& room, const QDate& date, const QString& stored,
                        const QString& typed)
{
    const QString where = roomPart(room);
    // Lines break with \r. The multi-argument arg fills %1 to %5 in one pass, so a parameter name
    // that contains "%2" is not filled in again.
    return QStringLiteral("Заменить значение параметра \"%1\"%2 от %3?\r\rСохранено: %4\rНовое значение: %5")
        .arg(param, where, HealthRules::DateText(date), stored, typed);
}

QString DeletedQuestion(const QString& param, const QString& room, const QDate& date, const QString& typed)
{
    const QString where = roomPart(room);
    return QStringLiteral("Значение параметра \"%1\"%2 от %3 удалено с другого рабочего места после того, как было "
                          "загружено здесь.\r\rЗаписать новое значение: %4?")
        .arg(param, where, HealthRules::DateText(date), typed);
}

QString ClearQuestion(const QString& param, const QDate& date, const QString& stored)
{
    return QStringLiteral("Очистить значение параметра \"%1\" от %2?\r\rСохранено: %3\r"
                          "Оно изменено на другом рабочем месте после того, как было загружено здесь.")
        .arg(param, HealthRules::DateText(date), stored);
}

bool SaveAnswers::agree(const QString& key, const std::optional<QString>& stored, const QString& question)
{
    // An answer stands only when both the key and the stored value match. std::nullopt is a stored
    // value of its own, so the same key asked with a different stored value is asked again.
    for (const auto& [k, s, yes] : m_answers)
        if (k == key && s == stored)
            return yes;
    const bool yes = qw::Messages::askYesNo(question);
    // Each new answer, yes or no, is kept for the rest of this object's life.
    m_answers.append({key, stored, yes});
    return yes;
}

} // namespace ParamPanels
