/*
 * Wraps one tree frame in a modal picker. The frame goes into pnl, whose zero-margin layout lets
 * it fill the panel, above a row that confirms with «Выбрать» or cancels.
 */
#include "model/TfrmKrv3BrowseContainer.h"

#include "model/Krv3Widgets.h"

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
    QHBoxLayout* buttons = Krv3Widgets::okCancelRow(this, QStringLiteral("Выбрать"), btnOk, btnCancel);
    auto* root = new QVBoxLayout(this);
    // Stretch 1 gives pnl all spare height when the dialog is resized.
    root->addWidget(pnl, 1);
    root->addLayout(buttons);
    resize(760, 560);
}
