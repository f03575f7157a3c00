#pragma once

#include "platform/db/DbError.h"

#include <ibase.h>

namespace qw {

class Database;

// Raises DbError with every line of the status vector when it reports an error.
void checkStatus(const ISC_STATUS* status, const Database* db = nullptr);
[[noreturn]] void throwStatus(const ISC_STATUS* status, const Database* db = nullptr);

} // namespace qw
