/*
 * Builds the widgets that the two folder dialogs share: the folder picture, the number group, and
 * the closing layout with its two buttons. Each widget is created with the dialog or the group box
 * as its parent, so Qt deletes it along with the dialog. The widgets a caller must reach later are
 * handed back through reference parameters. A caller first makes the picture and the number group
 * and puts them into its own fields layout, then calls layOut last, because layOut wraps that
 * fields layout in the dialog's root layout.
 */
#include "model/Krv3FolderDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace Krv3FolderDialog {

QLabel* folderPicture(QDialog* dialog)
{
    auto* image = new QLabel(dialog);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(dialog->style()->standardIcon(QStyle::SP_DirIcon).pixmap(40, 40));
    image->setAlignment(Qt::AlignTop);
    return image;
}

QGroupBox* numberGroup(QDialog* dialog, QLabel*& lblFirst, QSpinBox*& seNum, QCheckBox*& cbFirstFree, int Gap)
{
    auto* gbNum = new QGroupBox(QStringLiteral("Номер"), dialog);
    gbNum->setObjectName(QStringLiteral("gbNum"));
    lblFirst = new QLabel(gbNum);
    lblFirst->setObjectName(QStringLiteral("lblFirst"));
    lblFirst->setTextFormat(Qt::PlainText);
    seNum = new QSpinBox(gbNum);
    seNum->setObjectName(QStringLiteral("seNum"));
    // The number cannot go below 1, and the spin box opens showing that lowest value.
    seNum->setRange(1, 100000);
    seNum->setValue(1);
    cbFirstFree = new QCheckBox(QStringLiteral("Первый свободный"), gbNum);
    cbFirstFree->setObjectName(QStringLiteral("cbFirstFree"));
    auto* numLayout = new QHBoxLayout(gbNum);
    numLayout->addWidget(lblFirst);
    numLayout->addWidget(seNum);
    // A Gap of zero or less adds no spacing, so the check box then follows the number directly.
    if (Gap > 0)
        numLayout->addSpacing(Gap);
    numLayout->addWidget(cbFirstFree);
    numLayout->addStretch(1);
    return gbNum;
}

void layOut(QDialog* dialog, QLabel* picture, QLayout* fields, QPushButton*& btnOk, QPushButton*& Button2)
{
    btnOk = new QPushButton(QStringLiteral("Создать/Изменить"), dialog);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), dialog);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Only Cancel is wired here; btnOk stays unconnected for the caller.
    QObject::connect(Button2, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(Button2);
    // Giving the root layout the dialog as parent installs it as the dialog's layout; top, buttons
    // and the caller's fields layout become owned through it once added.
    auto* root = new QVBoxLayout(dialog);
    root->addLayout(top);
    root->addStretch(1);
    root->addLayout(buttons);
}

} // namespace Krv3FolderDialog
