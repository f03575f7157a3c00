#pragma once

class QWidget;
class TfrKrv3Tree;

// Window types of the docked windows, as the model database stores them.
enum TWindowType { wtCoreTree = 1, wtVEACoreTree, wtCoreResTree, wtSubjects, wtVEATargets, wtVeaPlanTG, wtInterSubjects };

// The one place that knows which frame serves a window type: a new frame owned by owner,
// or none for a type without a frame.
TfrKrv3Tree* CreateKrv3Frame(int WindowType, QWidget* owner);

// Gives a docked window's frame its settings after Initialize: education stage 1 and the
// educational system, as each type takes them.
void ApplyDockedFrameSettings(TfrKrv3Tree* Frame, int WindowType, int MetaprogramID);

// Frames that show one subject's planned results follow the subject announced elsewhere.
class IVptgSetFollower {
public:
    virtual ~IVptgSetFollower() = default;
    virtual void SetVptgSetID(int ID) = 0;
    virtual void SetSubjectID(int ID) = 0;
};
