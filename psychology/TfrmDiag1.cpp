/*
 * One-series anxiety chart in percent; axis 0 to 100, stepped by 5.
 */
#include "psychology/TfrmDiag1.h"

TfrmDiag1::TfrmDiag1(QWidget* owner)
    : TfrmDiagBase(owner,
                   {{QStringLiteral("Уровень тревожности"), QColor(128, 128, 255)}},
                   {100, 5, QStringLiteral("#,##0 %")})
{
    setObjectName(QStringLiteral("frmDiag1"));
}
