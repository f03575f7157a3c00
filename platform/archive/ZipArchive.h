#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

class QIODevice;

namespace qw {

// A zip archive that cannot be written or read as asked; the message is for the user.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Exchange archives: a standard zip file holding one deflated entry.
//
// Writing builds the whole archive in memory and replaces the target in one step (a
// temporary file beside it, renamed over it), so a failure leaves an existing file as it
// was. Other entries of an existing file at that path are not kept.
//
// Reading looks for one entry by its exact name and inflates it into memory; nothing is
// ever extracted to disk, so an entry name such as "../x.xml" can only fail to match.
// An entry larger than the cap, by its declared size or by what actually inflates, is
// refused before more than the cap is held; the inflated bytes must match the CRC.
namespace ZipArchive {

constexpr qint64 DefaultEntryCap = 64 * 1024 * 1024;
// The entries a read looks through; an archive with more is refused.
constexpr int MaxEntries = 1000;

// The archive bytes with one deflated entry (UTF-8 name, no date, no attributes).
QByteArray build(const QString& entryName, const QByteArray& content);
// Writes build(entryName, content) to path through a temporary file beside it.
void writeSingleEntry(const QString& path, const QString& entryName, const QByteArray& content);

// The inflated content of the entry. Throws ArchiveError when the data is not a zip
// archive, has more than MaxEntries entries, has no entry of that name, or the entry is
// too large or damaged.
QByteArray readEntry(QIODevice* device, const QString& entryName, qint64 cap = DefaultEntryCap);
QByteArray readEntry(const QString& path, const QString& entryName, qint64 cap = DefaultEntryCap);
QByteArray readEntryFromBytes(const QByteArray& archive, const QString& entryName, qint64 cap = DefaultEntryCap);

} // namespace ZipArchive
} // namespace qw
