/*
 * Builds the connection-settings dialog: one tab per database, each holding a TfrSetupConnection
 * frame, with buttons that accept or reject. The caller fills the frames, runs the dialog and
 * reads the frames back on accept. The first instance registers itself as frmSetupConnections.
 */
#include "programme/TfrmSetupConnections.h"

#include "programme/TfrSetupConnection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSetupConnections* frmSetupConnections = nullptr;

TfrmSetupConnections::TfrmSetupConnections(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetupConnections"));
    setWindowTitle(QStringLiteral("Настройка соединений"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsTsz = new QWidget;
    tsTsz->setObjectName(QStringLiteral("tsTsz"));
    tsKrv3 = new QWidget;
    tsKrv3->setObjectName(QStringLiteral("tsKrv3"));
    // The first tab is captioned with the application's own name, and the second with the model
    // database's name.
    PageControl1->addTab(tsTsz, QApplication::applicationName());
    PageControl1->addTab(tsKrv3, QStringLiteral("КОРВЕЛ"));
    layout->addWidget(PageControl1, 1);

    // Each frame is a child of its tab page and fills it through a layout.
    frTsz = new TfrSetupConnection(tsTsz);
    frTsz->setObjectName(QStringLiteral("frTsz"));
    (new QVBoxLayout(tsTsz))->addWidget(frTsz);
    frKrv3 = new TfrSetupConnection(tsKrv3);
    frKrv3->setObjectName(QStringLiteral("frKrv3"));
    (new QVBoxLayout(tsKrv3))->addWidget(frKrv3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Сохранить изменения"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The save button is the default, so Enter accepts the dialog.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The buttons only close the dialog with a result; the caller decides what to store.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 300);
    // Only the first dialog becomes the global one, and the destructor clears the global only if
    // it still points here.
    if (!frmSetupConnections)
        frmSetupConnections = this;
}

TfrmSetupConnections::~TfrmSetupConnections()
{
    if (frmSetupConnections == this)
        frmSetupConnections = nullptr;
}
