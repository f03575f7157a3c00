/*
 * Builds the shared property dialog: a tab widget whose first page holds a form with each label
 * above its control, then a sunken rule, then the OK/Cancel row. Subclasses add fields through
 * addRow and further pages through PC.
 */
#include "model/TfrmKrv3Properties.h"

#include "model/Krv3Widgets.h"
#include "platform/ui/DesignScale.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmKrv3Properties::TfrmKrv3Properties(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The tab widget takes all the extra height. The rule and the button row keep their natural
    // size.
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    tsMain = new QWidget;
    tsMain->setObjectName(QStringLiteral("tsMain"));
    PC->addTab(tsMain, QStringLiteral("Свойства"));
    m_layout = new QFormLayout(tsMain);
    // WrapAllRows puts every label on its own line above its field, and the fields grow to the
    // page's width.
    m_layout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Each dialog built on this one gives OK its own caption.
    QHBoxLayout* buttons = Krv3Widgets::okCancelRow(this, QString(), btnOk, btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(PC, 1);
    root->addWidget(line);
    root->addLayout(buttons);
    // Designed for the 8-point font, as the lists inside it are: it grows with them.
    resize(qw::scaled(560, 420));
}

void TfrmKrv3Properties::addRow(const QString& label, QWidget* control)
{
    auto* l = new QLabel(label, tsMain);
    // The buddy lets the label's mnemonic move the focus to its control.
    l->setBuddy(control);
    m_layout->addRow(l, control);
}
