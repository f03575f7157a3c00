#include "model/TreeEditRunner.h"

#include "model/TdmKrv3.h"

bool RunTreeEditDialog(QDialog* Dialog, TfrKrv3Tree* Frame, qw::TreeNode* ReadFirst, bool AskAgain,
                       const std::function<bool()>& Take, const std::function<bool(QString& ErrMsg)>& Write)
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
        // It was rolled back: what the user entered is not lost without a word.
        TfrKrv3Tree::ReportError(err);
        if (!AskAgain)
            return false;
    }
}
