#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace qw {

// A program's version block: what a Windows program carries as the version resource of
// its file. Here each program compiles its block into the executable as the Qt resource
// ":/qw/version.ini" (one block per executable), a UTF-8 ini text:
//
//   [StringFileInfo\041904E3]
//   CompanyName=Quellwerk
//   FileDescription=Редактор модели содержания образования
//
// A section is one string table, named by its path in the block: "StringFileInfo\" and the
// language and code page in hex. "Key=Value" lines below it are its strings. Blank lines and
// lines starting with ";" or "#" are skipped, as are lines before the first section and
// lines without "=". Section and key names compare without regard to case, as on Windows;
// a value is taken as written after "=", spaces at both ends removed, so it may hold "=".
// The text is UTF-8 whatever code page the section name gives.
class VersionInfo
{
public:
    // No block at all: exists() is false and every lookup fails.
    VersionInfo() = default;

    // A block read from ini text; even an empty text is a block, one without strings.
    static VersionInfo fromText(const QString &text);
    // A block read from a file (or a resource path); no block when it cannot be read.
    static VersionInfo fromFile(const QString &path);
    // The running program's block from ":/qw/version.ini"; no block when the program was
    // built without one.
    static VersionInfo forProgram();

    static constexpr const char *programResource = ":/qw/version.ini";

    bool exists() const { return m_exists; }

    // The string at "StringFileInfo\041904E3\FileDescription" (a leading "\" is allowed);
    // nothing when there is no block, no such table or no such key.
    std::optional<QString> value(const QString &path) const;

private:
    bool m_exists = false;
    // "stringfileinfo\041904e3\filedescription" -> value
    QHash<QString, QString> m_values;
};

} // namespace qw
