#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qw {

// Who may read the file written: as the file had it (the process's defaults for a new
// one), only its owner when it is new (an existing one keeps its permissions), or only its
// owner always.
enum class FileAccess { Kept, OwnerOnlyWhenNew, OwnerOnly };

// Replaces the file at `path` with `bytes` only once they are all on disk: written beside
// it, every write checked, synced, then renamed over it. A buffered QSaveFile loses the
// error of its last flush (Qt 6.4's commit() reports success and leaves a short or empty
// file on a full disk), so the bytes go to the file's descriptor unbuffered. On any
// failure the old file stays byte for byte, nothing is left beside it, and the result is
// the Russian sentence to show the user, naming the file and the reason.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes,
                                      FileAccess access = FileAccess::Kept);

} // namespace qw
