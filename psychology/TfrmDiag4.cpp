/*
 * Four-series chart of the norm met and not met, by volume and by concentration; axis 0 to 100
 * stepped by 5, whole-number labels.
 */
#include "psychology/TfrmDiag4.h"

TfrmDiag4::TfrmDiag4(QWidget* owner)
    : TfrmDiagBase(owner,
                   {{QStringLiteral("Выполнили норматив (объем)"), QColor(128, 128, 255)}, {QStringLiteral("Выполнили норматив (концентрация)"), QColor(255, 0, 0)}, {QStringLiteral("Не выполнили норматив (объем)"), QColor(0, 128, 0)}, {QStringLiteral("Не выполнили норматив (концентрация)"), QColor(255, 255, 0)}},
                   {100, 5, QStringLiteral("#,##0")})
{
    setObjectName(QStringLiteral("frmDiag4"));
}
