/*
 * Sets up the shared wording-and-uses dialog as the activity form, with node kind ExtraStudy and
 * use type 2.
 */
#include "planning/TfrmKrv3ExtraStudyProp.h"

#include "model/ModelItems.h"

TfrmKrv3ExtraStudyProp::TfrmKrv3ExtraStudyProp(QWidget* owner)
    : TfrmKrv3ExtraStudyPropBase(owner, NodeKind::ExtraStudy, 2)
{
    setObjectName(QStringLiteral("frmKrv3ExtraStudyProp"));
    setWindowTitle(QStringLiteral("Внеурочная деятельность"));
}
