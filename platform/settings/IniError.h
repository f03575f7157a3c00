#pragma once

#include <QString>

#include <stdexcept>

namespace qw {

// An ini file that cannot be read or written, or a name or value that cannot be stored
// in one. what() is UTF-8.
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace qw
