#pragma once

#include "planning/TfrmKrv3ExtraStudyPropBase.h"

// "Внеурочная деятельность": the wording of an activity and the curricula that include it.
class TfrmKrv3ExtraStudyProp : public TfrmKrv3ExtraStudyPropBase {
    Q_OBJECT

public:
    explicit TfrmKrv3ExtraStudyProp(QWidget* owner = nullptr);
};
