/*
 * Builds the dialog that names a sub-item: a labelled name edit above OK and Cancel buttons. The
 * caller calls SetItem to copy in a record, then SetMode to set the captions (creating also clears
 * the name). leNameChange copies every change of the text into Item, so the caller takes Item once
 * the dialog is accepted.
 */
#include "planning/TfrmThemeSubItem.h"

#include "model/Krv3TextLength.h"
#include "model/Krv3Widgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmThemeSubItem* frmThemeSubItem = nullptr;

TfrmThemeSubItem::TfrmThemeSubItem(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmThemeSubItem"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    leName = Krv3Widgets::nameEdit(this, "leName", Krv3TextLength::Name);
    auto* lblName = new QLabel(QStringLiteral("Название"), this);
    lblName->setBuddy(leName);
    auto* buttons = Krv3Widgets::okCancelButtons(this, QStringLiteral("Создать элемент"), btnOk, btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblName);
    layout->addWidget(leName);
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(420, 120);
    // Connected last, so both typing and the setText in SetItem pass through leNameChange into
    // Item.Name.
    connect(leName, &QLineEdit::textChanged, this, &TfrmThemeSubItem::leNameChange);
}

void TfrmThemeSubItem::SetItem(const TThemePlanItem& Value)
{
    Item = Value;
    leName->setText(Item.Name);
}

void TfrmThemeSubItem::SetMode(std::uint8_t NewMode)
{
    Mode = NewMode;
    if (Mode == 0) {
        btnOk->setText(QStringLiteral("Создать элемент"));
        setWindowTitle(QStringLiteral("Создание нового элемента"));
        // Item.Name is cleared directly as well. clear() on an edit that is already empty emits no
        // textChanged, so without this line Item could keep the previous record's name.
        Item.Name.clear();
        leName->clear();
    } else {
        btnOk->setText(QStringLiteral("Изменить элемент"));
        setWindowTitle(QStringLiteral("Изменение элемента"));
    }
    // Both modes put the focus in the name, so the user can type at once.
    leName->setFocus();
}

void TfrmThemeSubItem::leNameChange() { Item.Name = leName->text(); }
