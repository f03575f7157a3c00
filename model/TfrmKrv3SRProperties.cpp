/*
 * Edits one study result (T3StudyResItem). The constructor lays out the wording and five lookup
 * lists, and InitDialog fills the lists from the database's procedures. SetData shows an item, and
 * GetData writes the controls back over the copy that SetData kept. MetaprogramID has to be set
 * before InitDialog and GetData, and SetIsNew before SetData. Choosing a result type enables
 * either the subject list or the sphere list and empties the other.
 */
#include "model/TfrmKrv3SRProperties.h"

#include "model/Krv3Lookup.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

// The destructor clears this pointer only when it points at the instance being destroyed.
TfrmKrv3SRProperties* frmKrv3SRProperties = nullptr;

TfrmKrv3SRProperties::TfrmKrv3SRProperties(QWidget* owner) : TfrmKrv3Properties(owner)
{
    setObjectName(QStringLiteral("frmKrv3SRProperties"));
    setWindowTitle(QStringLiteral("Результат освоения образовательной программы"));
    btnOk->setText(QStringLiteral("Сохранить изменения"));
    memName = Krv3Widgets::memo(tsMain, "memName", Krv3TextLength::Name);
    cbEduLevel = Krv3Widgets::lookupList(tsMain, "cbEduLevel");
    cbResType = Krv3Widgets::lookupList(tsMain, "cbResType");
    cbResProc = Krv3Widgets::lookupList(tsMain, "cbResProc");
    cbSubject = Krv3Widgets::lookupList(tsMain, "cbSubject");
    cbSphere = Krv3Widgets::lookupList(tsMain, "cbSphere");
    addRow(QStringLiteral("Формулировка"), memName);
    addRow(QStringLiteral("Уровень включения"), cbEduLevel);
    addRow(QStringLiteral("Вид результата"), cbResType);
    addRow(QStringLiteral("Особенность процедуры оценивания"), cbResProc);
    addRow(QStringLiteral("Предмет"), cbSubject);
    addRow(QStringLiteral("Сфера человека"), cbSphere);
    // This fires on every index change, including those SetData makes through SelectComboID.
    connect(cbResType, &QComboBox::currentIndexChanged, this, &TfrmKrv3SRProperties::cbResTypeChange);
}

void TfrmKrv3SRProperties::InitDialog()
{
    qw::SqlCommand& cmd = dmKrv3->IBSQL1;
    // All five lists are filled inside one dmKrv3->Read call and share the command IBSQL1.
    dmKrv3->Read([&] {
        auto selectFirst = [](QComboBox* c) {
            if (c->count() > 0)
                c->setCurrentIndex(0);
        };
        FillLookup(cbEduLevel, cmd, QStringLiteral("select * from KRV_GET_EDULEVELS"));
        selectFirst(cbEduLevel);
        FillLookup(cbResType, cmd, QStringLiteral("select * from KRV3_GETSTUDYRESTYPES"));
        selectFirst(cbResType);
        FillLookup(cbResProc, cmd, QStringLiteral("select * from KRV3_GETSTUDYRESPROCS"));
        selectFirst(cbResProc);
        // Unlike the three lists above, the sphere and subject lists are not set to their first
        // entry here.
        FillLookup(cbSphere, cmd, QStringLiteral("select * from KRV3_GETSPHERES"));
        // The subjects depend on the metaprogram, so SetMetaprogramID must come before InitDialog.
        FillLookup(cbSubject, cmd, QStringLiteral("select * from KRV3_GETSTUDYRESSUBJECTS(?metaprogramid)"),
                   QStringLiteral("metaprogramid"), MetaprogramID);
    });
    memName->clear();
}

void TfrmKrv3SRProperties::cbResTypeChange()
{
    const int type = TdmKrv3::GetSelectedID(cbResType);
    // Type 1 or 2 empties and disables the subject list and enables the sphere list. Type 3 does
    // the opposite. Any other type, or no selection, leaves both lists as they were.
    if (type == 1 || type == 2) {
        cbSubject->setCurrentIndex(-1);
        cbSubject->setEnabled(false);
        cbSphere->setEnabled(true);
    } else if (type == 3) {
        cbSubject->setEnabled(true);
        cbSphere->setCurrentIndex(-1);
        cbSphere->setEnabled(false);
    }
}

void TfrmKrv3SRProperties::SetData(const T3StudyResItem& Node)
{
    m_item = Node;
    Krv3Widgets::showStored(memName, Node.Name);
    TdmKrv3::SelectComboID(cbEduLevel, Node.EduLevelID);
    TdmKrv3::SelectComboID(cbResType, Node.ResTypeID);
    // A stored item's procedure goes through SelectStored. GetData later reads it back with
    // ChosenOrStored against the ResProcID kept in m_item.
    if (IsNew)
        TdmKrv3::SelectComboID(cbResProc, Node.ResProcID);
    else
        SelectStored(cbResProc, Node.ResProcID);
    TdmKrv3::SelectComboID(cbSubject, Node.SubjectID);
    TdmKrv3::SelectComboID(cbSphere, Node.SphereID);
    // This is called explicitly because selecting a type that is already current emits no signal.
    // It runs after subject and sphere are selected, so for type 3 a stored SphereID is shown as
    // empty, and GetData then reads it from the cleared list.
    cbResTypeChange();
}

void TfrmKrv3SRProperties::GetData(T3StudyResItem& Node)
{
    // GetData starts from m_item, so fields the dialog does not show keep the values given to
    // SetData. Node is then overwritten whole.
    m_item.Name = Krv3Widgets::typedOrStored(memName);
    m_item.Kind = NodeKind::StudyRes;
    m_item.ResTypeID = TdmKrv3::GetSelectedID(cbResType);
    m_item.ResProcID = ChosenOrStored(cbResProc, m_item.ResProcID);
    m_item.ResProcName = ChosenTextOrStored(cbResProc, m_item.ResProcName);
    m_item.EduLevelID = TdmKrv3::GetSelectedID(cbEduLevel);
    m_item.EduLevelName = cbEduLevel->currentText();
    m_item.SubjectID = TdmKrv3::GetSelectedID(cbSubject);
    m_item.SubjectName = cbSubject->currentText();
    m_item.SphereID = TdmKrv3::GetSelectedID(cbSphere);
    m_item.SphereName = cbSphere->currentText();
    // The metaprogram comes from the dialog, not from the item given to SetData.
    m_item.MetaprogramID = MetaprogramID;
    Node = m_item;
}

TfrmKrv3SRProperties::~TfrmKrv3SRProperties()
{
    if (frmKrv3SRProperties == this)
        frmKrv3SRProperties = nullptr;
}
