#pragma once

#include "planning/TfrmKrv3ExtraStudyPropBase.h"

// "Направление внеурочной деятельности": the wording of a direction and the curricula
// that include any of its activities.
class TfrmKrv3ExtraStudyTypeProp : public TfrmKrv3ExtraStudyPropBase {
    Q_OBJECT

public:
    explicit TfrmKrv3ExtraStudyTypeProp(QWidget* owner = nullptr);
};
