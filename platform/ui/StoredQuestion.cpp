/*
 * Asks the question replaceQuestion builds through Messages::askYesNo and returns its answer
 * unchanged.
 */
#include "platform/ui/StoredQuestion.h"

#include "platform/ui/Messages.h"

namespace qw {

bool askReplaceStored(const RowEdit& edit, const EditedColumn& column, const QVariant& stored)
{
    return Messages::askYesNo(replaceQuestion(edit, column, stored));
}

} // namespace qw
