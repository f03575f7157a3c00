#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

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
// the Russian sentence to show the user, naming the file and the reason. A file replaced
// keeps its owner and group where the writer may give them (root; a member of the group).
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes,
                                      FileAccess access = FileAccess::Kept);

// Replaces several files that belong together (the pages of one export) all or none: each
// is written and synced beside its old file first, and only when every one is on disk are
// they put in place. On a failure before that no file is changed and the sentence says so,
// naming the first and the last file; should putting them in place fail midway, it says
// which files are new and which are still the old ones.
std::optional<QString> writeWholeFiles(const QList<std::pair<QString, QByteArray>>& files,
                                       FileAccess access = FileAccess::Kept);

} // namespace qw
