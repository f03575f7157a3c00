/*
 * Shows and edits one universal learning action in the shared properties dialog: a read-only
 * location, a number, a wording and a description of methods. InitDialog empties both text boxes,
 * SetData shows a stored item, and GetData copies the fields back after OK.
 */
#include "model/TfrmKrv3VeaProperties.h"

#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

TfrmKrv3VeaProperties* frmKrv3VeaProperties = nullptr;

TfrmKrv3VeaProperties::TfrmKrv3VeaProperties(QWidget* owner) : TfrmKrv3Properties(owner)
{
    setObjectName(QStringLiteral("frmKrv3VeaProperties"));
    setWindowTitle(QStringLiteral("Универсальное учебное действие (УУД)"));
    btnOk->setText(QStringLiteral("Сохранить изменения"));
    edLocation = Krv3Widgets::locationEdit(tsMain, "edLocation");
    seNum = Krv3Widgets::numberSpin(tsMain, "seNum", 1, std::numeric_limits<int>::max());
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    memMethods = Krv3Widgets::memo(tsMain, "memMethods", Krv3TextLength::Name);
    addRow(QStringLiteral("Размещение:"), edLocation);
    addRow(QStringLiteral("Порядковый номер"), seNum);
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Характеристика методов"), memMethods);
}

void TfrmKrv3VeaProperties::InitDialog()
{
    // Only the two text boxes are cleared; the number keeps its last value until SetData shows
    // another.
    memName->clear();
    memMethods->clear();
}

void TfrmKrv3VeaProperties::SetData(const T3VeaItem& Node)
{
    Krv3Widgets::showStored(seNum, Node.Num);
    Krv3Widgets::showStored(memName, Node.Name);
    Krv3Widgets::showStored(memMethods, Node.Methods);
}

void TfrmKrv3VeaProperties::GetData(T3VeaItem& Node) const
{
    Node.Num = Krv3Widgets::typedOrStored(seNum);
    Node.Name = Krv3Widgets::typedOrStored(memName);
    // The kind is set here whatever the node held before, so a record read back through GetData is
    // always marked as a universal learning action.
    Node.Kind = NodeKind::Vea;
    Node.Methods = Krv3Widgets::typedOrStored(memMethods);
}

TfrmKrv3VeaProperties::~TfrmKrv3VeaProperties()
{
    if (frmKrv3VeaProperties == this)
        frmKrv3VeaProperties = nullptr;
}
