#pragma once

#include "platform/db/RowEdit.h"

namespace qw {

// The question of a checked write (replaceQuestion) asked through the application's message
// box: "Да" keeps the value typed here.
bool askReplaceStored(const RowEdit& edit, const EditedColumn& column, const QVariant& stored);

} // namespace qw
