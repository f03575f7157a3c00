#include "model/TreeEditRunner.h"

#include "model/TdmKrv3.h"

bool RunTreeEditDialog(QDialog* Dialog, TfrKrv3Tree* Frame, qw::TreeNode* ReadFirst, const std::function<bool()>& Take,
                       const std::function<bool(QString& ErrMsg)>& Write, const std::function<bool()>& Gone)
{
    for (;;) {
        if (Dialog->exec() != QDialog::Accepted || !Take())
            return false;
        if (ReadFirst && ReadFirst->childrenPending())
            Frame->vst->loadChildren(ReadFirst);
        QString err;
        {
            TdmKrv3::WriteScope scope(*dmKrv3);
            if (Write(err) && scope.commit(err))
                return true;
        }
        // It was rolled back: the user is told why and gets back what was typed, to mend it
        // or to cancel.
        TfrKrv3Tree::ReportError(err);
        if (Gone && Gone())
            return false;
    }
}
