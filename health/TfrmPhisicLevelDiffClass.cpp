/*
 * A pie window of a class's physical development levels, built on TfrmClassDiffPie with its own
 * query. Its dynamics button opens the level dynamics dialog for the same class and sex.
 */
#include "health/TfrmPhisicLevelDiffClass.h"

#include "health/TdmData.h"
#include "health/TfrmPLevelDinamic.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesignScale.h"

#include <QPushButton>

TfrmPhisicLevelDiffClass* frmPhisicLevelDiffClass = nullptr;

TfrmPhisicLevelDiffClass::TfrmPhisicLevelDiffClass(QWidget* owner)
    : TfrmClassDiffPie(dmData->qryGetPhisicLevelDiffClass, QStringLiteral("г."), owner)
{
    setObjectName(QStringLiteral("frmPhisicLevelDiffClass"));
    setWindowTitle(QStringLiteral("Распределение по уровню физического развития"));
    resize(qw::scaled(630, 460));
    connect(btnDinamic, &QPushButton::clicked, this, &TfrmPhisicLevelDiffClass::btnDinamicClick);
}

void TfrmPhisicLevelDiffClass::btnDinamicClick()
{
    try {
        // The class and sex come back from the query parameters pClass and pSex, so the dynamics
        // match the pie on screen. If the read fails, the error is shown and the dynamics dialog
        // is never opened.
        frmPLevelDinamic->ShowDynamics(m_query.param(QStringLiteral("pClass")).toInt(),
                                       m_query.param(QStringLiteral("pSex")).toInt());
    } catch (const std::exception& e) {
        qw::Application::showException(e);
        return;
    }
    frmPLevelDinamic->exec();
}
