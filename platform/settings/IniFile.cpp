/*
 * Loads an ini file into a list of lines, decoding it as UTF-16LE with a byte-order mark, as UTF-8
 * with or without a mark, or as Windows-1251 when it is not valid UTF-8, and remembers that
 * encoding, the newline style and whether the text ended with a newline. Every lookup scans the
 * lines again: findSection gives a header line and the first line of the next section, and findKey
 * searches only between the two. Writes replace, insert or remove single lines in memory and leave
 * every other line as it was. Nothing reaches the disk until updateFile joins and encodes the
 * lines the way they were read.
 */
#include "platform/settings/IniFile.h"

#include "platform/text/BoundedRead.h"
#include "platform/text/Cp1251.h"
#include "platform/text/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qw {

namespace {

// Accepts "[name]" and ignores anything after the first "]", so "[Main] ; note" gives "Main". The
// name is trimmed and may be empty, as for "[]".
bool parseSectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// At least two characters are needed so that a lone quote is not taken for an empty quoted value;
// "'a"" is not quoted because its ends differ.
bool isQuoted(const QString &value)
{
    return value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
}

// Comments, blank lines, section headers and lines such as "=x" are never key lines. The split is
// at the first "=", so "a=b=c" gives key "a" and value "b=c". A null value pointer only checks the
// line and fetches the key, which is how findKey and writeString use it.
bool parseKeyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = t.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value) {
        *value = t.mid(eq + 1).trimmed();
        if (isQuoted(*value))
            *value = value->mid(1, value->size() - 2);
    }
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Rejects names that parseSectionHeader could not give back: a "]" would end the header early and
// a line break would split it. The trimmed name is returned because reading trims as well.
QString checkedSection(const QString &section)
{
    const QString name = section.trimmed();
    if (name.isEmpty() || hasLineBreak(name) || name.contains(QLatin1Char(']')))
        throw IniError(QStringLiteral("Invalid ini section name '%1'").arg(section));
    return name;
}

// A key holding "=" would be split in the wrong place, and one starting with ";" or "[" would read
// as a comment or a header, so each of these throws.
QString checkedKey(const QString &key)
{
    const QString name = key.trimmed();
    if (name.isEmpty() || hasLineBreak(name) || name.contains(QLatin1Char('='))
        || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        throw IniError(QStringLiteral("Invalid ini key name '%1'").arg(key));
    return name;
}

// The text to put after "=" so that reading it gives back exactly `value`.
QString storedValue(const QString &key, const QString &value)
{
    // Quotes are added when trimming would change the value or when it already looks quoted: "  x"
    // is stored as ""  x"", and "'a'" as ""'a'"", from which reading strips exactly one pair.
    if (hasLineBreak(value))
        throw IniError(QStringLiteral("The value of ini key '%1' holds a line break").arg(key));
    if (value != value.trimmed() || isQuoted(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

// A missing file leaves the defaults of UTF-8, "\n" and no lines, so the first updateFile writes a
// new UTF-8 file.
IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("Cannot read the ini file '%1': %2").arg(fileName, file.errorString()));
    const auto tooLarge = [&] {
        return IniError(QStringLiteral("The ini file '%1' is too large (more than %2 bytes)")
                            .arg(fileName)
                            .arg(maxFileSize));
    };
    // A file that reports more than maxFileSize is refused without reading; otherwise readBounded
    // is asked for at most maxFileSize bytes, and an empty result is reported as too large too.
    std::optional<QByteArray> read = file.size() > maxFileSize ? std::nullopt : readBounded(file, maxFileSize);
    if (!read)
        throw tooLarge();
    QByteArray data = std::move(*read);
    const auto notText = [&] {
        return IniError(QStringLiteral("The ini file '%1' is not a text file").arg(fileName));
    };

    QString text;
    // UTF-16 text holds NUL bytes for ASCII characters, so this branch has to come before the NUL
    // test below. An odd byte count, a decoding error or a decoded NUL character all mean the file
    // is not text.
    if (data.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16LeBom;
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        text = decoder.decode(QByteArrayView(data).sliced(2));
        if (decoder.hasError() || data.size() % 2 != 0 || text.contains(QChar(0)))
            throw notText();
    } else {
        if (data.contains('\0'))
            throw notText();
        // Without a mark, invalid UTF-8 falls back to Windows-1251; with a UTF-8 mark the same
        // failure is an error instead.
        bool bom = false;
        if (data.startsWith("\xEF\xBB\xBF")) {
            bom = true;
            data.remove(0, 3);
        }
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder.decode(data);
        if (!decoder.hasError()) {
            m_encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
        } else if (bom) {
            throw IniError(QStringLiteral("The ini file '%1' begins with a UTF-8 mark but is not UTF-8")
                               .arg(fileName));
        } else {
            m_encoding = Encoding::Cp1251;
            text = Cp1251::decode(data);
        }
    }

    // One "\r\n" anywhere makes the whole file be written back with "\r\n". The text is split only
    // at "\n", and a trailing "\r" is chopped from each line.
    if (text.contains(QLatin1String("\r\n")))
        m_newline = QStringLiteral("\r\n");
    // An empty file counts as ending with a newline. Splitting "a\nb\n" gives "a", "b" and "", and
    // the empty last element is dropped so updateFile can add the final newline back; "a\nb" keeps
    // both lines and is written back without one.
    m_endsWithNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    if (m_endsWithNewline)
        m_lines.removeLast();
    for (QString &line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
}

// The first header that matches case-insensitively wins, and its span ends at the next header of
// any name, so a later section with the same name is never searched. When nothing matches, header
// stays -1 and end is the line count.
IniFile::Span IniFile::findSection(const QString &section) const
{
    Span span;
    const QString wanted = section.trimmed();
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!parseSectionHeader(m_lines[i], &name))
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            span.header = i;
    }
    span.end = m_lines.size();
    return span;
}

// Searches only inside the span and returns the first matching key, so when a key appears twice it
// is the first copy that is read and replaced.
qsizetype IniFile::findKey(const Span &span, const QString &key) const
{
    if (span.header < 0)
        return -1;
    const QString wanted = key.trimmed();
    QString name;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (parseKeyLine(m_lines[i], &name, nullptr) && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A key that is present with an empty value gives an empty string, not the default.
QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype line = findKey(findSection(section), key);
    if (line < 0)
        return defaultValue;
    QString name;
    QString value;
    parseKeyLine(m_lines[line], &name, &value);
    return value;
}

// Each failure, a missing key included, gives the default, because the empty string from
// readString does not parse. "$1F" and "0x1f" both give 31, and "-5" gives -5.
int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes in as 1 or 0, so a missing or unreadable value maps back to defaultValue;
    // "2" reads as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section).header >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

// All three checks run before any line changes, so a rejected name or value leaves the file as it
// was. A missing section is appended at the end together with its key.
void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = checkedSection(section);
    const QString keyName = checkedKey(key);
    const QString stored = storedValue(keyName, value);

    const Span span = findSection(sectionName);
    if (span.header < 0) {
        m_lines.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
        m_lines.append(keyName + QLatin1Char('=') + stored);
        return;
    }
    const qsizetype line = findKey(span, keyName);
    if (line >= 0) {
        // Keep the key spelled as the file has it.
        QString existing;
        parseKeyLine(m_lines[line], &existing, nullptr);
        // Only the first copy of the key is replaced; later copies in the section stay.
        m_lines[line] = existing + QLatin1Char('=') + stored;
        return;
    }
    // After the section's last non-blank line, so blank lines before the next section stay.
    qsizetype insertAt = span.header + 1;
    // For "[A]", "k=1", two blank lines, then "[B]", insertAt ends as the line after "k=1". A
    // section holding only blank lines gets the key right after its header.
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (!m_lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, keyName + QLatin1Char('=') + stored);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

// Searches again after each removal because the line numbers shift, so every copy of the key in
// the first matching section goes. Names are not checked, and one that cannot exist just finds
// nothing.
void IniFile::deleteKey(const QString &section, const QString &key)
{
    const Span span = findSection(section);
    for (qsizetype line = findKey(span, key); line >= 0; line = findKey(findSection(section), key))
        m_lines.removeAt(line);
}

// Removes the header and every line up to the next header, comments and blank lines included, then
// repeats, so each section of that name disappears.
void IniFile::eraseSection(const QString &section)
{
    for (Span span = findSection(section); span.header >= 0; span = findSection(section))
        m_lines.remove(span.header, span.end - span.header);
}

void IniFile::updateFile()
{
    // An empty line list gives an empty file with no newline.
    QString text = m_lines.join(m_newline);
    if (m_endsWithNewline && !m_lines.isEmpty())
        text += m_newline;

    QByteArray data;
    switch (m_encoding) {
    case Encoding::Utf8:
        data = text.toUtf8();
        break;
    case Encoding::Utf8Bom:
        data = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case Encoding::Utf16LeBom: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        data = "\xFF\xFE" + QByteArray(encoder.encode(text));
        break;
    }
    case Encoding::Cp1251: {
        const std::optional<QByteArray> bytes = Cp1251::encode(text);
        // Encoding failed, so the text is scanned again just to name the first character that has
        // no Windows-1251 byte, which byteFor shows by returning a negative number.
        if (!bytes) {
            QChar bad;
            for (QChar c : text) {
                if (Cp1251::byteFor(c.unicode()) < 0) {
                    bad = c;
                    break;
                }
            }
            throw IniError(QStringLiteral("The character '%1' cannot be written to the Windows-1251 ini file '%2'")
                               .arg(bad, m_fileName));
        }
        data = *bytes;
        break;
    }
    }

    // A new file may hold a password: only its owner reads it. An existing one keeps the
    // permissions it has.
    if (const std::optional<QString> error = writeWholeFile(m_fileName, data, FileAccess::OwnerOnlyWhenNew))
        throw IniError(*error);
}

} // namespace qw
