/*
 * Three-series chart of high, middle and low levels, each in its own colour; axis 0 to 100,
 * stepped by 5.
 */
#include "psychology/TfrmDiag3.h"

TfrmDiag3::TfrmDiag3(QWidget* owner)
    : TfrmDiagBase(owner,
                   {{QStringLiteral("Высокий уровень"), QColor(128, 128, 255)}, {QStringLiteral("Средний уровень"), QColor(255, 0, 0)}, {QStringLiteral("Низкий уровень"), QColor(0, 128, 0)}},
                   {100, 5, QStringLiteral("#,##0")})
{
    setObjectName(QStringLiteral("frmDiag3"));
}
