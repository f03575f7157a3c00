#include "model/Krv3Frames.h"

#include "model/TfrKrv3Tree.h"

TfrKrv3Tree* CreateKrv3Frame(int WindowType, QWidget* owner)
{
    Q_UNUSED(owner);
    // Frames join here as they are written; until then a window of that type shows no tree.
    switch (WindowType) {
    default:
        return nullptr;
    }
}

void ApplyDockedFrameSettings(TfrKrv3Tree* Frame, int WindowType, int MetaprogramID)
{
    Q_UNUSED(Frame);
    Q_UNUSED(WindowType);
    Q_UNUSED(MetaprogramID);
}
