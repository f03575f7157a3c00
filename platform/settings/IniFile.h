#pragma once

#include "platform/settings/IniError.h"

#include <QString>
#include <QStringList>

namespace qw {

// A Windows-style ini file held in memory.
//
// Section and key names are matched without regard to case; the first of several equal
// sections or keys is the one read. Whitespace around names and values is dropped, a
// value enclosed in a pair of matching quotes loses them, and backslashes are ordinary
// characters. Lines beginning with ";" are comments. Writing back keeps every line that
// was not changed, in its place, with the file's line endings and encoding.
//
// The file is UTF-8 (with or without a byte-order mark), UTF-16LE with a byte-order
// mark, or, when it is not valid UTF-8, Windows-1251. A missing file reads as empty.
// Files larger than maxFileSize or holding NUL bytes are refused with IniError.
class IniFile
{
public:
    static constexpr qint64 maxFileSize = 1024 * 1024;

    enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Cp1251 };

    // Reads the file; throws IniError when it exists but cannot be used.
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }
    Encoding encoding() const { return m_encoding; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer, non-zero meaning true; anything else gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Changes are kept in memory until updateFile(). Names and values that would not
    // read back the same (line breaks, "=" in a key, "]" in a section) throw IniError.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Saves atomically; throws IniError when the file cannot be written or a character
    // has no place in the file's encoding.
    void updateFile();

private:
    struct Span
    {
        qsizetype header = -1; // line of "[section]", -1 when missing
        qsizetype end = 0;     // first line after the section
    };
    Span findSection(const QString &section) const;
    qsizetype findKey(const Span &span, const QString &key) const;

    QString m_fileName;
    QStringList m_lines;
    QString m_newline = QStringLiteral("\n");
    Encoding m_encoding = Encoding::Utf8;
    bool m_endsWithNewline = true;
};

} // namespace qw
