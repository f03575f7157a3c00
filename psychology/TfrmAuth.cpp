/*
 * Builds a modal dialog that asks for last, first and middle name and a password. OK first
 * rewrites the three name fields through ResultScoring::NormalizeName. It closes with accept only
 * when all four fields are then non-empty; otherwise it warns and keeps the dialog open. Cancel
 * and the window's close button reject.
 */
#include "psychology/TfrmAuth.h"

#include "platform/ui/Messages.h"
#include "psychology/ResultScoring.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmAuth::TfrmAuth(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAuth"));
    setWindowTitle(QStringLiteral("Регистрация на сервере"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("Информация о пользователе"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(GroupBox1);
    // Each field goes into the group box's form as a labelled row, at least 220 pixels wide, and
    // its pointer is kept in the matching member.
    auto edit = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(220);
        form->addRow(label, e);
        return e;
    };
    eFam = edit("eFam", QStringLiteral("Фамилия"));
    eImy = edit("eImy", QStringLiteral("Имя"));
    eOtch = edit("eOtch", QStringLiteral("Отчество"));
    // Only the password field is masked, and it is never passed through name normalizing.
    ePass = edit("ePass", QStringLiteral("Пароль"));
    ePass->setEchoMode(QLineEdit::Password);
    ePass->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, Enter in any field runs BitBtn1Click.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Отмена"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAuth::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    setTabOrder(eFam, eImy);
    setTabOrder(eImy, eOtch);
    setTabOrder(eOtch, ePass);
    setTabOrder(ePass, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    eFam->setFocus();
}

void TfrmAuth::BitBtn1Click()
{
    // The normalized text is written back into the fields before the check. A name that
    // normalizing leaves empty therefore counts as not filled in, and anyone reading the fields
    // after accept sees the normalized form.
    for (QLineEdit* e : {eFam, eImy, eOtch})
        e->setText(ResultScoring::NormalizeName(e->text()));
    if (!eFam->text().isEmpty() && !eImy->text().isEmpty() && !eOtch->text().isEmpty()
        && !ePass->text().isEmpty()) {
        accept();
        return;
    }
    // The dialog stays open with everything typed so far, and the cursor goes back to the first
    // field.
    qw::Messages::showMessage(QStringLiteral("Заполнены не все поля. Повторите ввод"));
    eFam->setFocus();
}
