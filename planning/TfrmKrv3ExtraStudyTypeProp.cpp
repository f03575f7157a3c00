/*
 * Sets up the shared wording-and-uses dialog as the direction form, with node kind ExtraStudyType
 * and use type 1.
 */
#include "planning/TfrmKrv3ExtraStudyTypeProp.h"

#include "model/ModelItems.h"

TfrmKrv3ExtraStudyTypeProp::TfrmKrv3ExtraStudyTypeProp(QWidget* owner)
    : TfrmKrv3ExtraStudyPropBase(owner, NodeKind::ExtraStudyType, 1)
{
    setObjectName(QStringLiteral("frmKrv3ExtraStudyTypeProp"));
    setWindowTitle(QStringLiteral("Направление внеурочной деятельности"));
}
