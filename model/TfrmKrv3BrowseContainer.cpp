#include "model/TfrmKrv3BrowseContainer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKrv3BrowseContainer::TfrmKrv3BrowseContainer(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrv3BrowseContainer"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    pnl = new QWidget(this);
    pnl->setObjectName(QStringLiteral("pnl"));
    auto* pnlLayout = new QVBoxLayout(pnl);
    pnlLayout->setContentsMargins(0, 0, 0, 0);
    btnOk = new QPushButton(QStringLiteral("Выбрать"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(pnl, 1);
    root->addLayout(buttons);
    resize(760, 560);
}
