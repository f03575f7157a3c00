/*
 * Five-series chart, four subtests and their total by default; axis 0 to 100 stepped by 5; Apply
 * may give the series other titles.
 */
#include "psychology/TfrmDiag5.h"

TfrmDiag5::TfrmDiag5(QWidget* owner)
    : TfrmDiagBase(owner,
                   {{QStringLiteral("1 субтест"), QColor(128, 128, 255)}, {QStringLiteral("2 субтест"), QColor(255, 0, 0)}, {QStringLiteral("3 субтест"), QColor(0, 128, 0)}, {QStringLiteral("4 субтест"), QColor(255, 255, 0)}, {QStringLiteral("Общая сумма"), QColor(0, 0, 255)}},
                   {100, 5, QStringLiteral("#,##0")})
{
    setObjectName(QStringLiteral("frmDiag5"));
}
