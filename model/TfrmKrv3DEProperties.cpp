/*
 * Edits a didactic unit of a section. InitDialog fills the level and grade lists and picks their
 * defaults. SetData shows a stored or new unit and keeps a copy of it, and GetData writes the
 * fields back over that copy. Because GetData starts from the copy, fields the form does not show,
 * such as the owner and the ID, pass through unchanged. accept refuses a number that another unit
 * of the same section already has.
 */
#include "model/TfrmKrv3DEProperties.h"

#include "model/Krv3Lookup.h"
#include "model/Krv3Reads.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

TfrmKrv3DEProperties* frmKrv3DEProperties = nullptr;

TfrmKrv3DEProperties::TfrmKrv3DEProperties(QWidget* owner) : TfrmKrv3Properties(owner)
{
    setObjectName(QStringLiteral("frmKrv3DEProperties"));
    setWindowTitle(QStringLiteral("Дидактическая единица"));
    btnOk->setText(QStringLiteral("Сохранить изменения"));
    edLocation = Krv3Widgets::locationEdit(tsMain, "edLocation");
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    seNum = Krv3Widgets::numberSpin(tsMain, "seNum", 1, std::numeric_limits<int>::max());
    cbEduLevel = Krv3Widgets::lookupList(tsMain, "cbEduLevel");
    cbParallel = Krv3Widgets::lookupList(tsMain, "cbParallel");
    addRow(QStringLiteral("Размещение:"), edLocation);
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Порядковый номер"), seNum);
    addRow(QStringLiteral("Уровень включения"), cbEduLevel);
    addRow(QStringLiteral("Доступность"), cbParallel);
}

void TfrmKrv3DEProperties::InitDialog()
{
    // Both lists come from one database read on the shared command; the first level is preselected
    // when the list is not empty.
    dmKrv3->Read([&] {
        FillLookup(cbEduLevel, dmKrv3->IBSQL1, QStringLiteral("select * from KRV_GET_EDULEVELS"));
        if (cbEduLevel->count() > 0)
            cbEduLevel->setCurrentIndex(0);
        FillLookup(cbParallel, dmKrv3->IBSQL1, QStringLiteral("select * from KRV_GET_PARALLELS order by num"));
    });
    // The first parallel stands for "no particular grade": offer the first real grade.
    if (cbParallel->count() >= 2)
        cbParallel->setCurrentIndex(1);
    else if (cbParallel->count() == 1)
        cbParallel->setCurrentIndex(0);
    memName->clear();
}

void TfrmKrv3DEProperties::SetData(const T3SubjectItem& Node)
{
    m_item = Node;
    Krv3Widgets::showStored(seNum, Node.Num);
    Krv3Widgets::showStored(memName, Node.Name);
    TdmKrv3::SelectComboID(cbEduLevel, Node.EduLevelID);
    // A new unit keeps the offered grade; a stored unit shows its own, or none.
    if (IsNew)
        TdmKrv3::SelectComboID(cbParallel, Node.DEParallelID);
    else
        SelectStored(cbParallel, Node.DEParallelID);
}

void TfrmKrv3DEProperties::GetData(T3SubjectItem& Node)
{
    m_item.Num = Krv3Widgets::typedOrStored(seNum);
    m_item.Name = Krv3Widgets::typedOrStored(memName);
    // The kind is forced to a unit, whatever SetData was given.
    m_item.Kind = NodeKind::DE;
    m_item.EduLevelID = TdmKrv3::GetSelectedID(cbEduLevel);
    m_item.EduLevelName = cbEduLevel->currentText();
    m_item.DEParallelID = ChosenOrStored(cbParallel, m_item.DEParallelID);
    m_item.DEParallelName = ChosenTextOrStored(cbParallel, m_item.DEParallelName);
    Node = m_item;
}

void TfrmKrv3DEProperties::accept()
{
    // Links and exchange files name a unit by its full number: two units of one number in a
    // section could not be told apart.
    // The number checked is the one that will be saved.
    const int num = Krv3Widgets::typedOrStored(seNum);
    bool taken = false;
    QString other;
    dmKrv3->Read([&] {
        // first 1 stops at the first clash; its name is used only in the message.
        Krv3ReadRows(QStringLiteral("select first 1 NAME from KRV3_DE where TREEID = ?owner and NUM = ?num and ID <> ?id"),
                     [&](qw::SqlCommand& q) {
                         q.setParam(QStringLiteral("owner"), m_item.OwnerID);
                         q.setParam(QStringLiteral("num"), num);
                         // A new unit has no row yet, so -1 excludes none; an edited unit excludes
                         // its own row, so keeping its own number passes.
                         q.setParam(QStringLiteral("id"), IsNew ? -1 : m_item.ID);
                     },
                     [&](qw::SqlCommand& q) {
                         taken = true;
                         other = textField(q, "name");
                     });
    });
    if (taken) {
        qw::Messages::warning(QStringLiteral("Номер %1 уже есть у другой единицы этого раздела: «%2». Укажите другой номер.")
                                  .arg(num)
                                  .arg(other));
        // Returning without the base accept keeps the dialog open so another number can be
        // entered.
        return;
    }
    TfrmKrv3Properties::accept();
}

TfrmKrv3DEProperties::~TfrmKrv3DEProperties()
{
    // Clears the global only when it points at this dialog.
    if (frmKrv3DEProperties == this)
        frmKrv3DEProperties = nullptr;
}
