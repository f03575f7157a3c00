/*
 * Builds the parameters dialog: a single tab holds a group box, the group box holds the scroll box
 * for the parameter panels, and a button row sits under the tab. ClearParams, AddParam and Params
 * all hand the scroll box's inner widget to ParamPanels, so panels are added to and read back from
 * that one widget. The save button accepts the dialog only when Save is unset or returns true, and
 * the cancel button rejects it.
 */
#include "health/TfrmParams.h"

#include "health/ParamPanels.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmParams* frmParams = nullptr;

TfrmParams::TfrmParams(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmParams"));
    setFixedSize(560, 408);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QString());
    auto* tabLay = new QVBoxLayout(TabSheet1);
    tabLay->setContentsMargins(4, 4, 4, 4);
    GroupBox1 = new QGroupBox(QStringLiteral("Параметры"), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    tabLay->addWidget(GroupBox1);
    auto* gbLay = new QVBoxLayout(GroupBox1);
    gbLay->setContentsMargins(2, 2, 2, 2);
    sbParams = ParamPanels::CreateScrollBox(GroupBox1);
    // Panels go into the scroll area's inner widget, not into the area itself, and every panel
    // call below uses this pointer.
    sbParamsBox = sbParams->widget();
    gbLay->addWidget(sbParams);
    main->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Записать параметры"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    main->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // When Save is unset, the dialog is accepted without writing anything.
        if (!Save || Save())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmParams::ClearParams()
{
    ParamPanels::ClearPanels(sbParamsBox);
}

void TfrmParams::AddParam(TSimpleParamHolder* panel)
{
    ParamPanels::AddPanel(sbParamsBox, panel);
}

QList<TSimpleParamHolder*> TfrmParams::Params() const
{
    return ParamPanels::Panels(sbParamsBox);
}
