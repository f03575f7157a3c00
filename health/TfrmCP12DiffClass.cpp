/*
 * Shows the class pie of adaptation degrees: the shared pie dialog driven by the data module's
 * adaptation query, with periods captioned using the year suffix " г." and the dynamics button
 * hidden.
 */
#include "health/TfrmCP12DiffClass.h"

#include "health/TdmData.h"
#include "platform/ui/DesignScale.h"

#include <QPushButton>

TfrmCP12DiffClass* frmCP12DiffClass = nullptr;

TfrmCP12DiffClass::TfrmCP12DiffClass(QWidget* owner)
    : TfrmClassDiffPie(dmData->qryGetCP12DiffClass, QStringLiteral(" г."), owner)
{
    setObjectName(QStringLiteral("frmCP12DiffClass"));
    setWindowTitle(QStringLiteral("Распределение учащихся класса по степени адаптации"));
    resize(qw::scaled(579, 410));
    btnDinamic->hide();
}
