/*
 * Edits the name and inclusion level of one intersubject programme held in Item. SetItem must run
 * before the dialog is shown: it copies the item, reloads the level list, and sets the fields and
 * the caption of the OK button. After that, leNameChange and cbEduLevelChange write each user edit
 * straight into Item. So Item holds the edits when the dialog closes, whichever button closed it.
 */
#include "model/TfrmKrv3InterSubjectProp.h"

#include "model/Krv3Reads.h"
#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"
#include "model/TdmKrv3.h"
#include "platform/db/SqlCommand.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmKrv3InterSubjectProp::TfrmKrv3InterSubjectProp(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3InterSubjectProp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Свойства межпредметной программы"));

    leName = Krv3Widgets::nameEdit(this, "leName", Krv3TextLength::Name);
    auto* lblName = new QLabel(QStringLiteral("Название"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setBuddy(leName);
    Krv3Widgets::bold(lblName);

    cbEduLevel = Krv3Widgets::lookupList(this, "cbEduLevel");
    Label2 = new QLabel(QStringLiteral("Уровень включения"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(cbEduLevel);
    Krv3Widgets::bold(Label2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    btnOk = new QPushButton(Panel1);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // As the default button, btnOk is pressed by Enter.
    btnOk->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(Button2);
    auto* bottom = new QVBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(Bevel1);
    bottom->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblName);
    root->addWidget(leName);
    root->addSpacing(6);
    root->addWidget(Label2);
    root->addWidget(cbEduLevel);
    root->addStretch(1);
    root->addWidget(Panel1);
    // The caption of btnOk changes with the call; leave room for the longer one.
    btnOk->setText(QStringLiteral("Изменить программу"));
    btnOk->setMinimumWidth(btnOk->sizeHint().width());
    btnOk->setText(QString());
    // The width is fixed at 560 and the height at the layout's hint, measured after btnOk got its
    // minimum width.
    setFixedSize(QSize(560, sizeHint().height()));

    connect(leName, &QLineEdit::textChanged, this, &TfrmKrv3InterSubjectProp::leNameChange);
    connect(cbEduLevel, &QComboBox::currentIndexChanged, this, &TfrmKrv3InterSubjectProp::cbEduLevelChange);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmKrv3InterSubjectProp::SetItem(const T3SubjectItem& Value)
{
    Item = Value;
    // The list is reloaded first, so the selection below looks the ID up among fresh rows.
    FillEduLevels();
    {
        // The level shown follows the programme; only the user's choice changes it.
        const QSignalBlocker quiet(cbEduLevel);
        TdmKrv3::SelectComboID(cbEduLevel, Item.EduLevelID);
    }
    if (Item.IsNew) {
        btnOk->setText(QStringLiteral("Создать программу"));
        // Clearing or setting the text fires textChanged when the text actually changes, and
        // leNameChange then copies it into Item. So for a new item whose field held text,
        // Item.Name becomes empty.
        leName->clear();
    } else {
        leName->setText(Item.Name);
        leName->setCursorPosition(0);  // a long name is read from its start
        btnOk->setText(QStringLiteral("Изменить программу"));
    }
}

void TfrmKrv3InterSubjectProp::FillEduLevels()
{
    // Signals stay blocked while the list is cleared, filled and set to its first row, so these
    // steps do not overwrite Item's level.
    const QSignalBlocker quiet(cbEduLevel);
    TdmKrv3::ClearComboObjects(cbEduLevel);
    Krv3ReadRows(QStringLiteral("select * from KRV_GET_EDULEVELS"), {}, [this](qw::SqlCommand& q) {
        TdmKrv3::AddComboItem(cbEduLevel, q.fieldByName(QStringLiteral("Name")).asString(),
                              q.fieldByName(QStringLiteral("ID")).asInteger());
    });
    if (cbEduLevel->count() > 0)
        cbEduLevel->setCurrentIndex(0);
}

void TfrmKrv3InterSubjectProp::leNameChange()
{
    // Every change is copied, including an empty name.
    Item.Name = leName->text();
}

void TfrmKrv3InterSubjectProp::cbEduLevelChange()
{
    // An index of -1, meaning an empty list or no selection, leaves Item's level as it was.
    // Otherwise both the ID and the shown name are stored.
    if (cbEduLevel->currentIndex() < 0)
        return;
    Item.EduLevelID = TdmKrv3::GetSelectedID(cbEduLevel);
    Item.EduLevelName = cbEduLevel->currentText();
}
