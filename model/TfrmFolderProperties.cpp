/*
 * Creates or edits a subject or a section of a subject. The constructor builds the form and leaves
 * it read-only. SetupDialog reads Item and the level mask, so both must be set before it is
 * called; it then shows the fields for a subject or a section and decides whether the form is
 * read-only. Every field slot copies its edit into Item and reruns the save rule that enables OK.
 * OK checks a new or renumbered section's number against its siblings before closing with
 * Accepted, leaving Item for the caller to read.
 */
#include "model/TfrmFolderProperties.h"

#include "model/Krv3FolderDialog.h"
#include "model/Krv3Lookup.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

TfrmFolderProperties* frmFolderProperties = nullptr;

TfrmFolderProperties::TfrmFolderProperties(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFolderProperties"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);

    Image1 = Krv3FolderDialog::folderPicture(this);
    Label1 = new QLabel(QStringLiteral("Предмет\\Раздел"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edFolder = new QLineEdit(this);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    edFolder->setReadOnly(true);
    leName = Krv3Widgets::nameEdit(this, "leName", Krv3TextLength::Name);
    auto* lblName = new QLabel(QStringLiteral("Название"), this);
    lblName->setBuddy(leName);

    gbNum = Krv3FolderDialog::numberGroup(this, lblFirst, seNum, cbFirstFree, 0);

    cbEduLevel = new QComboBox(this);
    cbEduLevel->setObjectName(QStringLiteral("cbEduLevel"));
    auto* lblLevel = new QLabel(QStringLiteral("Уровень включения"), this);
    lblLevel->setBuddy(cbEduLevel);
    cmbSubjectRegion = new QComboBox(this);
    cmbSubjectRegion->setObjectName(QStringLiteral("cmbSubjectRegion"));
    lblSubjectRegion = new QLabel(QStringLiteral("Предметная область"), this);
    lblSubjectRegion->setObjectName(QStringLiteral("lblSubjectRegion"));
    lblSubjectRegion->setBuddy(cmbSubjectRegion);

    auto* fields = new QVBoxLayout;
    fields->addWidget(Label1);
    fields->addWidget(edFolder);
    fields->addWidget(lblName);
    fields->addWidget(leName);
    fields->addWidget(gbNum);
    fields->addWidget(lblLevel);
    fields->addWidget(cbEduLevel);
    fields->addWidget(lblSubjectRegion);
    fields->addWidget(cmbSubjectRegion);
    Krv3FolderDialog::layOut(this, Image1, fields, btnOk, Button2);
    // The folder is never chosen here: the button stays hidden, behind OK and Cancel.
    btnBrowseFolder = new QPushButton(QStringLiteral("Выбрать..."), this);
    btnBrowseFolder->setObjectName(QStringLiteral("btnBrowseFolder"));
    btnBrowseFolder->hide();
    resize(520, 360);

    connect(leName, &QLineEdit::textChanged, this, &TfrmFolderProperties::leNameChange);
    connect(seNum, &QSpinBox::valueChanged, this, &TfrmFolderProperties::seNumChange);
    connect(cbEduLevel, &QComboBox::currentIndexChanged, this, &TfrmFolderProperties::cbEduLevelChange);
    connect(cmbSubjectRegion, &QComboBox::currentIndexChanged, this, &TfrmFolderProperties::cmbSubjectRegionChange);
    connect(cbFirstFree, &QCheckBox::clicked, this, &TfrmFolderProperties::cbFirstFreeClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmFolderProperties::btnOkClick);

    // No level is editable until the caller passes a mask, so a fresh dialog is read-only and OK
    // stays disabled.
    SetEditableLevels(0);
}

void TfrmFolderProperties::applySaveRule()
{
    btnOk->setEnabled(CanSave());
}

void TfrmFolderProperties::SetEditableLevels(std::uint8_t Mask)
{
    EditableLevels = Mask;
    // A zero mask makes the form read-only here; SetupDialog later works out read-only again from
    // the mask and the edited item's level.
    SetReadOnly(Mask == 0);
    applySaveRule();
}

void TfrmFolderProperties::SetReadOnly(bool Value)
{
    ReadOnly = Value;
    leName->setReadOnly(Value);
    seNum->setReadOnly(Value);
    cbEduLevel->setEnabled(!Value);
    cbFirstFree->setEnabled(!Value);
    applySaveRule();
}

bool TfrmFolderProperties::CanSave() const
{
    // OK needs a loaded level list, a non-empty name and a writable form; the number and the
    // region are not checked here.
    return cbEduLevel->count() > 0 && !leName->text().isEmpty() && !ReadOnly;
}

bool TfrmFolderProperties::LevelAllowed() const
{
    // Only levels 1 to 3 map to bits, level N to bit N-1: mask 5 (binary 101) allows levels 1 and
    // 3 and refuses 2, and any level outside 1..3 is refused.
    if (cbEduLevel->count() == 0 || Item.EduLevelID < 1 || Item.EduLevelID > 3)
        return false;
    return (EditableLevels >> (Item.EduLevelID - 1)) & 1;
}

void TfrmFolderProperties::LoadLists()
{
    qw::SqlCommand& cmd = dmKrv3->IBSQL1;
    // Both lists are filled in one database read on the shared command.
    dmKrv3->Read([&] {
        FillLookup(cbEduLevel, cmd, QStringLiteral("select * from KRV_GET_EDULEVELS"));
        SelectFirstQuietly(cbEduLevel);
        FillLookup(cmbSubjectRegion, cmd, QStringLiteral("select * from KRV3_GETSUBJECTREGIONS"));
    });
    // The first items are only what shows until the caller selects Item's level and region:
    // Item keeps its own values.
    SelectFirstQuietly(cmbSubjectRegion);
    applySaveRule();
}

void TfrmFolderProperties::SelectEduLevel(int ID)
{
    TdmKrv3::SelectComboID(cbEduLevel, ID);
    applySaveRule();
}

void TfrmFolderProperties::SelectSubjectRegion()
{
    // A subject stored without a region shows none, and keeps none unless one is picked.
    SelectStored(cmbSubjectRegion, Item.SubjectRegion);
}

void TfrmFolderProperties::SetupDialog(std::uint8_t NewMode)
{
    QString word;
    if (Item.Kind == NodeKind::Subject) {
        word = QStringLiteral("предмета");
        gbNum->hide();
        lblSubjectRegion->show();
        cmbSubjectRegion->show();
    } else if (Item.Kind == NodeKind::Folder) {
        word = QStringLiteral("раздела/подраздела");
        gbNum->show();
        // Only a new section gets a suggested number; setValue fires seNumChange, so Item.Num
        // takes it too, and the lookup's error text is not shown.
        if (NewMode == 0) {
            QString err;
            seNum->setValue(dmKrv3->GetFreeNum(NodeKind::Folder, Item.OwnerID, cbFirstFree->isChecked(), err));
        }
        lblSubjectRegion->hide();
        cmbSubjectRegion->hide();
    }
    Krv3Widgets::newOrEditCaptions(this, btnOk, leName, NewMode == 0, word, Item.Name);
    // An edited section shows its stored number and remembers it in OpenedNum, so OK checks for
    // duplicates only if the user changes it.
    if (NewMode != 0 && Item.Kind == NodeKind::Folder) {
        OpenedNum = Item.Num;
        seNum->setValue(Item.Num);
    }
    // A new item is always editable; an edited one is read-only when its level's bit is not in the
    // mask.
    SetReadOnly(NewMode != 0 && !LevelAllowed());
    // Stored last because btnOkClick reads Mode to tell a new section from an edited one.
    Mode = NewMode;
}

void TfrmFolderProperties::leNameChange()
{
    Item.Name = leName->text();
    applySaveRule();
}

void TfrmFolderProperties::seNumChange()
{
    Item.Num = seNum->value();
    applySaveRule();
}

void TfrmFolderProperties::cbEduLevelChange()
{
    const int i = cbEduLevel->currentIndex();
    // An entry without an ID, or no selection at all, leaves Item's level as it was.
    if (i >= 0 && cbEduLevel->itemData(i).isValid()) {
        Item.EduLevelID = cbEduLevel->itemData(i).toInt();
        Item.EduLevelName = cbEduLevel->currentText();
    }
    applySaveRule();
}

void TfrmFolderProperties::cmbSubjectRegionChange()
{
    Item.SubjectRegion = TdmKrv3::GetSelectedID(cmbSubjectRegion);
    Item.SubjectRegionName = cmbSubjectRegion->currentText();
    applySaveRule();
}

void TfrmFolderProperties::cbFirstFreeClick()
{
    QString err;
    // The lookup uses Item.Kind and the checkbox state, so the suggestion follows whatever kind
    // SetupDialog was given.
    const int num = dmKrv3->GetFreeNum(Item.Kind, Item.OwnerID, cbFirstFree->isChecked(), err);
    // A failed lookup leaves the number the user sees rather than putting -1 into it.
    if (num > 0)
        seNum->setValue(num);
}

void TfrmFolderProperties::btnOkClick()
{
    // A section takes a number no sibling has, new or renumbered: the database would refuse
    // it only after the dialog had closed.
    if (Item.Kind == NodeKind::Folder && (Mode == 0 || seNum->value() != OpenedNum)) {
        QString err;
        const bool exists = dmKrv3->FolderExists(Item.OwnerID, seNum->value(), err);
        if (!err.isEmpty()) {
            // The check itself failed: saying nothing would let a duplicate through.
            qw::Messages::error(QStringLiteral("Текст ошибки: ") + err, QStringLiteral("Ошибка"));
            seNum->setFocus();
            return;
        }
        if (exists) {
            qw::Messages::error(QStringLiteral("Элемент с таким номером уже существует, укажите другой"),
                                QStringLiteral("Ошибка"));
            seNum->setFocus();
            return;
        }
        Item.Num = seNum->value();
    }
    // The name is read from the field once more, so the accepted Item carries exactly what is
    // shown.
    Item.Name = leName->text();
    done(QDialog::Accepted);
}

TfrmFolderProperties::~TfrmFolderProperties()
{
    // Clears the global only when it points at this dialog, so another instance held there stays.
    if (frmFolderProperties == this)
        frmFolderProperties = nullptr;
}
