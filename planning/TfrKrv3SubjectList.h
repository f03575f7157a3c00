#pragma once

#include "model/TfrKrv3Tree.h"

// A flat list of the subjects of one system at one education stage, to pick one from.
class TfrKrv3SubjectList : public TfrKrv3Tree {
    Q_OBJECT

public:
    explicit TfrKrv3SubjectList(QWidget* owner = nullptr);

    // Both only store; Initialize (or LoadFirstLevel) reads.
    void SetEduStageID(int ID) { EduStageID = ID; }
    void SetMetaprogramID(int ID) { MetaprogramID = ID; }

    void SetupColumns() override;
    void LoadFirstLevel() override;

    // The focused subject's id, -1 when none is focused.
    int SelectedID() const;
    // Remembers the subject; the first root node with that id becomes selected and focused.
    void SelectSubject(int ID);

    // Copied into every node.
    int EduStage = 0;

private:
    int EduStageID = 0;
    int MetaprogramID = 0;
    int SelectedSubject = -1;
};
