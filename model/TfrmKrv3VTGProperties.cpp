/*
 * Shows and edits one target of universal learning actions in the shared properties dialog: a
 * read-only location, a number, a wording and an education level chosen from a list. The caller
 * runs InitDialog to fill the level list and empty the wording, then SetItem to show the stored
 * item, and after OK reads it back with GetItem. Each field is placed in tsMain and gets its row
 * through addRow.
 */
#include "model/TfrmKrv3VTGProperties.h"

#include "model/Krv3Lookup.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <limits>

TfrmKrv3VTGProperties* frmKrv3VTGProperties = nullptr;

TfrmKrv3VTGProperties::TfrmKrv3VTGProperties(QWidget* owner) : TfrmKrv3Properties(owner)
{
    setObjectName(QStringLiteral("frmKrv3VTGProperties"));
    setWindowTitle(QStringLiteral("Цель УУД"));
    btnOk->setText(QStringLiteral("Сохранить изменения"));
    edLocation = Krv3Widgets::locationEdit(tsMain, "edLocation");
    seNum = Krv3Widgets::numberSpin(tsMain, "seNum", 1, std::numeric_limits<int>::max());
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    cbEduLevel = Krv3Widgets::lookupList(tsMain, "cbEduLevel");
    addRow(QStringLiteral("Размещение:"), edLocation);
    addRow(QStringLiteral("Порядковый номер"), seNum);
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Уровень включения"), cbEduLevel);
    // Only these three captions are made bold; the location row keeps the plain weight.
    for (QWidget* field : {static_cast<QWidget*>(seNum), static_cast<QWidget*>(memName),
                           static_cast<QWidget*>(cbEduLevel)})
        Krv3Widgets::boldLabel(mainLayout(), field);
}

void TfrmKrv3VTGProperties::InitDialog()
{
    // No level is preselected: a target keeps the one it has, a new one gets it chosen.
    dmKrv3->Read([&] {
        // The level list is refilled from KRV_GET_EDULEVELS inside dmKrv3->Read on each
        // InitDialog.
        FillLookup(cbEduLevel, dmKrv3->IBSQL1, QStringLiteral("select * from KRV_GET_EDULEVELS"));
    });
    memName->clear();
}

void TfrmKrv3VTGProperties::SetItem(const T3VEATargetItem& Item)
{
    Krv3Widgets::showStored(seNum, Item.Num);
    Krv3Widgets::showStored(memName, Item.Name);
    // An ID that is not in the list leaves the combo with no level selected, rather than with
    // whatever was selected last.
    if (TdmKrv3::SelectComboID(cbEduLevel, Item.EduLevelID) < 0)
        cbEduLevel->setCurrentIndex(-1);
}

void TfrmKrv3VTGProperties::GetItem(T3VEATargetItem& Item) const
{
    Item.Num = Krv3Widgets::typedOrStored(seNum);
    Item.Name = Krv3Widgets::typedOrStored(memName);
    Item.EduLevelID = TdmKrv3::GetSelectedID(cbEduLevel);
    Item.EduLevelName = cbEduLevel->currentText();
}

TfrmKrv3VTGProperties::~TfrmKrv3VTGProperties()
{
    if (frmKrv3VTGProperties == this)
        frmKrv3VTGProperties = nullptr;
}
