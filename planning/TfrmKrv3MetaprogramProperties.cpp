/*
 * Edits one educational system: its wording, information, level and stage, and, for a new system,
 * a base system and a full-copy flag. InitDialog runs first: it fills the level and stage lists,
 * shows the extra group only for a new system and empties the texts. SetData then moves the level
 * and stage to the record's values, and each stage change of a new system refills the base list
 * with that stage's systems. GetData writes the fields back, passing Rec's current values to the
 * ChosenOrStored helpers.
 */
#include "planning/TfrmKrv3MetaprogramProperties.h"

#include "model/Krv3Lookup.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/ui/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

TfrmKrv3MetaprogramProperties::TfrmKrv3MetaprogramProperties(QWidget* owner) : TfrmKrv3Properties(owner)
{
    setObjectName(QStringLiteral("frmKrv3MetaprogramProperties"));
    setWindowTitle(QStringLiteral("Образовательная система"));
    btnOk->setText(QStringLiteral("Сохранить изменения"));
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    memInfo = Krv3Widgets::memo(tsMain, "memInfo", Krv3TextLength::Name);
    cbEduLevel = Krv3Widgets::lookupList(tsMain, "cbEduLevel");
    cbEduStages = Krv3Widgets::lookupList(tsMain, "cbEduStages");
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Информация о системе"), memInfo);
    addRow(QStringLiteral("Уровень включения"), cbEduLevel);
    addRow(QStringLiteral("Ступень обучения"), cbEduStages);

    gbAdditional = new QGroupBox(QStringLiteral("Дополнительно"), tsMain);
    gbAdditional->setObjectName(QStringLiteral("gbAdditional"));
    cbBaseProgram = Krv3Widgets::lookupList(gbAdditional, "cbBaseProgram");
    chbFullCopy = new QCheckBox(QStringLiteral("Полная копия"), gbAdditional);
    chbFullCopy->setObjectName(QStringLiteral("chbFullCopy"));
    auto* extra = new QFormLayout(gbAdditional);
    // Labels sit above their fields, so the long base-system names get the full width of the
    // group.
    extra->setRowWrapPolicy(QFormLayout::WrapAllRows);
    extra->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* baseLabel = new QLabel(QStringLiteral("Система - основа"), gbAdditional);
    baseLabel->setBuddy(cbBaseProgram);
    extra->addRow(baseLabel, cbBaseProgram);
    extra->addRow(chbFullCopy);
    mainLayout()->addRow(gbAdditional);

    // Every index change of the stage list reaches cbEduStagesChange, which refills the base list
    // only for a new system.
    connect(cbEduStages, &QComboBox::currentIndexChanged, this, &TfrmKrv3MetaprogramProperties::cbEduStagesChange);
    resize(600, 520);
}

void TfrmKrv3MetaprogramProperties::InitDialog()
{
    // The base system and full copy apply only to a system being created, so an existing system
    // hides the group.
    gbAdditional->setVisible(IsNew);
    qw::SqlCommand& cmd = dmKrv3->IBSQL1;
    dmKrv3->Read([&] {
        FillLookup(cbEduLevel, cmd, QStringLiteral("select * from KRV_GET_EDULEVELS"));
        FillLookup(cbEduStages, cmd, QStringLiteral("select * from KRV_GET_EDUSTAGES"));
    });
    // The first level and stage are preselected here; SetData may move both selections to the
    // record's values afterwards.
    if (cbEduLevel->count() > 0)
        cbEduLevel->setCurrentIndex(0);
    if (cbEduStages->count() > 0) {
        // The base list is filled once below, not once more for this selection.
        const QSignalBlocker quiet(cbEduStages);
        cbEduStages->setCurrentIndex(0);
    }
    // Only a new system reads base systems; for an existing one cbBaseProgram is passed to
    // TdmKrv3::ClearComboObjects.
    if (IsNew)
        FillBasePrograms();
    else
        TdmKrv3::ClearComboObjects(cbBaseProgram);
    // Full copy starts unchecked on every InitDialog call, whether the system is new or not.
    chbFullCopy->setChecked(false);
    memName->clear();
    memInfo->clear();
}

void TfrmKrv3MetaprogramProperties::cbEduStagesChange()
{
    if (IsNew)
        FillBasePrograms();
}

// Reads the systems whose stage is the one selected in cbEduStages, in id order, adds a whole-name
// tip to each and selects the first if the list has any.
void TfrmKrv3MetaprogramProperties::FillBasePrograms()
{
    dmKrv3->Read([&] {
        FillLookup(cbBaseProgram, dmKrv3->IBSQL1,
                   QStringLiteral("select * from KRV3_GETMETAPROGRAMS where edustageid = ?edustageid order by id"),
                   QStringLiteral("edustageid"), TdmKrv3::GetSelectedID(cbEduStages));
    });
    // Names of systems are long: the whole name shows as the item's tool tip.
    for (int i = 0; i < cbBaseProgram->count(); ++i)
        cbBaseProgram->setItemData(i, qw::plainToolTip(cbBaseProgram->itemText(i)), Qt::ToolTipRole);
    if (cbBaseProgram->count() > 0)
        cbBaseProgram->setCurrentIndex(0);
}

void TfrmKrv3MetaprogramProperties::SetData(const T3MetaProgramItem& Rec)
{
    Krv3Widgets::showStored(memName, Rec.Name);
    Krv3Widgets::showStored(memInfo, Rec.Info);
    // For a new system the level and stage are chosen among the loaded items; if choosing the
    // stage changes its current index, the connected slot refills the base list for that stage. An
    // existing record goes through SelectStored instead.
    if (IsNew) {
        TdmKrv3::SelectComboID(cbEduLevel, Rec.EduLevelID);
        TdmKrv3::SelectComboID(cbEduStages, Rec.EduStageID);
    } else {
        SelectStored(cbEduLevel, Rec.EduLevelID);
        SelectStored(cbEduStages, Rec.EduStageID);
    }
}

void TfrmKrv3MetaprogramProperties::GetData(T3MetaProgramItem& Rec) const
{
    // Each ChosenOrStored call receives Rec's current value, so Rec should still hold what SetData
    // was given when GetData runs.
    Rec.Name = Krv3Widgets::typedOrStored(memName);
    Rec.Info = Krv3Widgets::typedOrStored(memInfo);
    Rec.EduLevelID = ChosenOrStored(cbEduLevel, Rec.EduLevelID);
    Rec.EduLevelName = ChosenTextOrStored(cbEduLevel, Rec.EduLevelName);
    Rec.EduStageID = ChosenOrStored(cbEduStages, Rec.EduStageID);
    Rec.EduStageName = ChosenTextOrStored(cbEduStages, Rec.EduStageName);
    // BaseID is read from the base list in every case, including an existing system whose list
    // InitDialog handed to ClearComboObjects.
    Rec.BaseID = TdmKrv3::GetSelectedID(cbBaseProgram);
}
