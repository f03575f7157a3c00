#include "model/TfrmKrv3VPTGFolderProperties.h"

#include "model/Krv3FolderDialog.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

TfrmKrv3VPTGFolderProperties* frmKrv3VPTGFolderProperties = nullptr;

namespace {

// The tree gives a requirement group its tag as its identifier, so a folder lying directly
// in a group carries the tag as its parent. Folder identifiers come from the item generator,
// which starts far above any tag, so the two cannot be mistaken for each other.
bool parentIsGroup(const T3VEAPlanTGItem& Item)
{
    return Item.ParentID == Item.ReqTag;
}

} // namespace

TfrmKrv3VPTGFolderProperties::TfrmKrv3VPTGFolderProperties(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3VPTGFolderProperties"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Свойства элемента"));

    Image1 = Krv3FolderDialog::folderPicture(this);
    Label1 = new QLabel(QStringLiteral("Размещение"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Krv3Widgets::bold(Label1);
    edFolder = new QLineEdit(this);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    edFolder->setReadOnly(true);
    btnBrowseFolder = new QPushButton(QStringLiteral("Выбрать..."), this);
    btnBrowseFolder->setObjectName(QStringLiteral("btnBrowseFolder"));
    btnBrowseFolder->hide();
    leName = Krv3Widgets::nameEdit(this, "leName", Krv3TextLength::Name);
    auto* lblName = new QLabel(QStringLiteral("Название"), this);
    lblName->setBuddy(leName);
    Krv3Widgets::bold(lblName);

    gbNum = Krv3FolderDialog::numberGroup(this, lblFirst, seNum, cbFirstFree, 12);
    Krv3Widgets::bold(gbNum);
    // Only the group's title is bold; what it holds keeps the normal weight.
    QFont plain = font();
    plain.setBold(false);
    for (QWidget* w : {static_cast<QWidget*>(lblFirst), static_cast<QWidget*>(seNum),
                       static_cast<QWidget*>(cbFirstFree)})
        w->setFont(plain);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btnBrowseFolder);
    auto* fields = new QVBoxLayout;
    fields->addWidget(Label1);
    fields->addLayout(folderRow);
    fields->addSpacing(4);
    fields->addWidget(lblName);
    fields->addWidget(leName);
    fields->addSpacing(4);
    fields->addWidget(gbNum);
    Krv3FolderDialog::layOut(this, Image1, fields, btnOk, Button2);
    // A dialog frame: the size is the designed one, not the user's.
    setFixedSize(QSize(520, sizeHint().height()));

    connect(leName, &QLineEdit::textChanged, this, &TfrmKrv3VPTGFolderProperties::leNameChange);
    connect(seNum, &QSpinBox::valueChanged, this, &TfrmKrv3VPTGFolderProperties::seNumChange);
    connect(cbFirstFree, &QCheckBox::clicked, this, &TfrmKrv3VPTGFolderProperties::cbFirstFreeClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmKrv3VPTGFolderProperties::btnOkClick);

    // Read only until a caller grants access.
    SetAccess(0);
}

void TfrmKrv3VPTGFolderProperties::SetAccess(std::uint8_t Flags)
{
    Access = Flags;
    SetReadOnly(Flags == 0);
    btnOk->setEnabled(CanSave());
}

void TfrmKrv3VPTGFolderProperties::SetReadOnly(bool Value)
{
    ReadOnly = Value;
    leName->setReadOnly(Value);
    seNum->setReadOnly(Value);
    cbFirstFree->setEnabled(!Value);
    btnOk->setEnabled(CanSave());
}

bool TfrmKrv3VPTGFolderProperties::CanSave() const
{
    return !leName->text().isEmpty() && !ReadOnly;
}

void TfrmKrv3VPTGFolderProperties::TakeFreeNum(std::uint8_t ForMode)
{
    int parent = Item.ParentID;
    bool byGroup = TopLevel;
    if (ForMode == 1) {
        // The top-level flag is only set for a folder being created, so an edited folder is
        // placed by its parent alone. One directly in a group is counted where it really
        // lies, among the group's folders of its set; the group's tag is no folder.
        byGroup = parentIsGroup(Item);
        if (byGroup)
            parent = Item.VptgSetID;
    }
    QString err;
    const int num = dmKrv3->GetVPTGFolderFreeNum(parent, byGroup, Item.ReqTag, cbFirstFree->isChecked(), err);
    if (num < 0) {
        // The number shown stays: a silent 1 could pass for a free number.
        qw::Messages::error(QStringLiteral("Текст ошибки: ") + err, QStringLiteral("Ошибка"));
        return;
    }
    seNum->setValue(num);
}

void TfrmKrv3VPTGFolderProperties::Prepare(std::uint8_t NewMode)
{
    QString word;
    if (Item.Kind == NodeKind::VptgFolder) {
        word = QStringLiteral("раздела/подраздела");
        gbNum->show();
        if (NewMode == 0)
            TakeFreeNum(NewMode);
    } else {
        gbNum->hide();
    }
    Krv3Widgets::newOrEditCaptions(this, btnOk, leName, NewMode == 0, word, Item.Name);
    if (NewMode != 0 && Item.Kind == NodeKind::VptgFolder)
        seNum->setValue(Item.Num);
    SetReadOnly(false);
    Mode = NewMode;
}

void TfrmKrv3VPTGFolderProperties::leNameChange()
{
    Item.Name = leName->text();
    btnOk->setEnabled(CanSave());
}

void TfrmKrv3VPTGFolderProperties::seNumChange()
{
    Item.Num = seNum->value();
    btnOk->setEnabled(CanSave());
}

void TfrmKrv3VPTGFolderProperties::cbFirstFreeClick()
{
    TakeFreeNum(Mode);
}

void TfrmKrv3VPTGFolderProperties::btnOkClick()
{
    // A duplicate number is refused by the database when the folder is written; the caller
    // reports that. The number is taken from the box as shown: its change signal does not
    // fire when a new use of the dialog sets the value it already had.
    Item.Name = leName->text();
    if (Item.Kind == NodeKind::VptgFolder)
        Item.Num = seNum->value();
    done(QDialog::Accepted);
}

TfrmKrv3VPTGFolderProperties::~TfrmKrv3VPTGFolderProperties()
{
    if (frmKrv3VPTGFolderProperties == this)
        frmKrv3VPTGFolderProperties = nullptr;
}
