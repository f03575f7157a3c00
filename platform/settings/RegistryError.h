#pragma once

#include <QString>

#include <stdexcept>

namespace qw {

// A registry read or write that cannot be done: a value of the wrong type, a missing
// integer, a write to a key opened for reading, a hive file that cannot be read or saved.
// what() is UTF-8.
class RegistryError : public std::runtime_error
{
public:
    explicit RegistryError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace qw
