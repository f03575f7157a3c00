/*
 * Bar chart of "A" and "B" answers; left axis 0 to 10, labelled in half steps.
 */
#include "psychology/TfrmDiag.h"

TfrmDiag::TfrmDiag(QWidget* owner)
    : TfrmDiagBase(owner,
                   {{QStringLiteral("Ответы \"А\""), QColor(128, 128, 255)}, {QStringLiteral("Ответы \"Б\""), QColor(255, 0, 255)}},
                   {10, 0.5, QString()})
{
    setObjectName(QStringLiteral("frmDiag"));
}
