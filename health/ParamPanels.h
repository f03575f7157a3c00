#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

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
// Binds the panel's value to the statement's intvalue, floatvalue (single precision),
// enumid or strvalue by the panel's kind; false when there is no value to write (a list
// without a chosen item).
bool BindValue(qw::SqlCommand& cmd, TSimpleParamHolder* h);

} // namespace ParamPanels
