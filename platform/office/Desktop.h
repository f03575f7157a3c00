#pragma once

#include <QString>

namespace qw {

// Opens a file with the program the desktop associates with its type (the
// word processor for documents). False when the file is missing or the
// desktop refused.
bool openWithDesktop(const QString& path);

} // namespace qw
