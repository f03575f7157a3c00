/*
 * Maps a docked window's type to the frame that shows it, then gives that frame its starting
 * settings. CreateKrv3Frame makes the frame, and ApplyDockedFrameSettings is then called on it
 * with the same type. Each settings case casts with qobject_cast, so a frame of another class, or
 * a null frame, is simply left untouched. A type without a case gets neither a frame nor settings.
 */
#include "model/Krv3Frames.h"

#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3CoreTree.h"
#include "model/TfrKrv3InterSubjects.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrKrv3VEACoreTree.h"
#include "model/TfrKrv3VEATargets.h"
#include "model/TfrKrv3VeaPlanTG.h"

// Each new frame is parented to owner and deleted with it. The caller must handle nullptr for any
// type other than the seven listed.
TfrKrv3Tree* CreateKrv3Frame(int WindowType, QWidget* owner)
{
    // Frames join here as they are written; until then a window of that type shows no tree.
    switch (WindowType) {
    case wtCoreTree:
        return new TfrKrv3CoreTree(owner);
    case wtVEACoreTree:
        return new TfrKrv3VEACoreTree(owner);
    case wtCoreResTree:
        return new TfrKrv3CoreResTree(owner);
    case wtSubjects:
        return new TfrKrv3Subjects(owner);
    case wtVEATargets:
        return new TfrKrv3VEATargets(owner);
    case wtVeaPlanTG:
        return new TfrKrv3VeaPlanTG(owner);
    case wtInterSubjects:
        return new TfrKrv3InterSubjects(owner);
    default:
        return nullptr;
    }
}

void ApplyDockedFrameSettings(TfrKrv3Tree* Frame, int WindowType, int MetaprogramID)
{
    switch (WindowType) {
    case wtCoreTree:
        if (auto* core = qobject_cast<TfrKrv3CoreTree*>(Frame))
            core->SetMetaprogramID(MetaprogramID);
        break;
    case wtVEACoreTree:
        if (auto* actions = qobject_cast<TfrKrv3VEACoreTree*>(Frame))
            actions->SetMetaprogramID(MetaprogramID);
        break;
    // The results, subjects, targets and programmes frames receive education stage 1 before the
    // system; the core and actions trees receive only the system.
    case wtCoreResTree:
        if (auto* results = qobject_cast<TfrKrv3CoreResTree*>(Frame)) {
            results->SetEduStageID(1);
            results->SetMetaprogramID(MetaprogramID);
        }
        break;
    case wtSubjects:
        if (auto* subjects = qobject_cast<TfrKrv3Subjects*>(Frame)) {
            subjects->SetEduStageID(1);
            subjects->SetMetaprogramID(MetaprogramID);
        }
        break;
    case wtVEATargets:
        if (auto* targets = qobject_cast<TfrKrv3VEATargets*>(Frame)) {
            // This frame takes the system as a directly assigned member rather than through a
            // setter.
            targets->SetEduStageID(1);
            targets->MetaprogramID = MetaprogramID;
        }
        break;
    case wtVeaPlanTG:
        // The set follows the subject announced by the subjects window.
        if (auto* results = qobject_cast<TfrKrv3VeaPlanTG*>(Frame))
            results->MetaprogramID = MetaprogramID;
        break;
    case wtInterSubjects:
        // Programmes belong to no system, but their units' links to subjects are of one.
        if (auto* programmes = qobject_cast<TfrKrv3InterSubjects*>(Frame)) {
            programmes->SetEduStageID(1);
            programmes->SetMetaprogramID(MetaprogramID);
        }
        break;
    default:
        break;
    }
}
