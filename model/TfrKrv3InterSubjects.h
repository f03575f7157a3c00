#pragma once

#include "model/TfrKrv3Subjects.h"

// The intersubject programmes: model items that hold sections and didactic units like
// subjects do but belong to no educational system. The programmes are the first level;
// everything below them, the edit actions included, is the subjects tree's. The system
// still narrows the folders of a unit's links to other subjects.
class TfrKrv3InterSubjects : public TfrKrv3Subjects {
    Q_OBJECT

public:
    explicit TfrKrv3InterSubjects(QWidget* owner = nullptr);

    void LoadFirstLevel() override;
    void DoEditAction(TEditAction Code) override;

    // Creates a programme (IsNew) or edits the focused one through its properties dialog.
    void EditInterSubject(bool IsNew);

protected:
    int vstGetImageIndex(qw::TreeNode* Node, int Column) override;
};
