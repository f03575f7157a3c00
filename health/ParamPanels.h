#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <tuple>

class QScrollArea;
class QWidget;
class TEnumParamHolder;
class TSimpleParamHolder;
class TValuedParamHolder;
namespace qw {
class Query;
class SqlCommand;
}

// Set-up shared by the pupils' and the school's parameter dialogs.
namespace ParamPanels {

// The scroll box of the panels, "sbParams", around "sbParamsBox" (its widget), which stacks
// the panels one under the other in the order they were added.
QScrollArea* CreateScrollBox(QWidget* owner);
// Takes a new panel into the box, below the others.
void AddPanel(QWidget* box, TSimpleParamHolder* panel);
// Frees every panel of the box.
void ClearPanels(QWidget* box);
QList<TSimpleParamHolder*> Panels(const QWidget* box);

// An integer or real panel with its bounds (a null bound leaves that side open) and the
// input hint that names them.
TValuedParamHolder* CreateValued(QWidget* owner, bool real, const QVariant& minimum, const QVariant& maximum);
// Fills a list panel with the items of a parameter, read through `items`
// (vg_getenumvaluesbyparam on an open transaction).
void LoadEnumItems(TEnumParamHolder* h, qw::Query& items, int paramId);
// The first item whose text equals `text` without regard to letter case, or -1.
int FindEnumText(const TEnumParamHolder* h, const QString& text);
// Marks a panel as showing the value stored under `date` (green) or as empty (red).
void MarkStored(TSimpleParamHolder* h, const QDate& date);
void MarkEmpty(TSimpleParamHolder* h);
// The panel's value as it shows it: an integer, a real with two decimals, the chosen
// item's text (empty when none is chosen).
QString ValueText(TSimpleParamHolder* h);
// Binds the panel's value to the statement's intvalue, floatvalue (single precision),
// enumid or strvalue by the panel's kind; false when there is no value to write (a list
// without a chosen item).
bool BindValue(qw::SqlCommand& cmd, TSimpleParamHolder* h);
// The question before a stored value that changed since it was loaded is cleared.
QString ClearQuestion(const QString& param, const QDate& date, const QString& stored);
// The question before a stored value is replaced by another one: the parameter, the room
// (school values only), the date, the stored and the new value.
QString ReplaceQuestion(const QString& param, const QString& room, const QDate& date, const QString& stored,
                        const QString& typed);
// The question before a value is written where the stored one it was loaded over has been
// deleted on another workstation meanwhile.
QString DeletedQuestion(const QString& param, const QString& room, const QDate& date, const QString& typed);

// The answers given during one save. A save reads, asks, then writes in one short
// transaction; when another workstation changed a row between the questions and the write,
// it reads and asks again, and then asks only about what is stored differently from what
// was answered.
class SaveAnswers {
public:
    // Whether the user agrees to `question`, asked about `key` (a panel, a column) while
    // `stored` is stored; an answer given already about the same stored value stands.
    bool agree(const QString& key, const std::optional<QString>& stored, const QString& question);

private:
    QList<std::tuple<QString, std::optional<QString>, bool>> m_answers;
};

} // namespace ParamPanels
