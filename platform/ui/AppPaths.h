#pragma once

#include <QString>

namespace qw {

// The program's folder and the files that lie beside the program.
class AppPaths
{
public:
    // The folder with a trailing "/": setProgramDir() if set, else $QW_APP_DIR, else the
    // folder of the executable.
    static QString programDir();
    // An empty folder goes back to $QW_APP_DIR or the executable's folder.
    static void setProgramDir(const QString &dir);

    // A Windows-style relative path ("Data\MERIDANKRV2.FDB", "ostrel.ini") resolved in the
    // program's folder; see resolve().
    static QString besideProgram(const QString &relative);

    // `relative` resolved in `baseDir`. "/" and "\" both separate; a component that does
    // not exist under its exact name matches an existing entry whose name differs only in
    // case, as on Windows. Components that match nothing are kept as given, so the result
    // can name a file still to be created. A path that would leave `baseDir` (absolute,
    // with a drive or a colon, or climbing out with "..") gives an empty string.
    static QString resolve(const QString &baseDir, const QString &relative);
};

} // namespace qw
