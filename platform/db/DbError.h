#pragma once

#include <QString>
#include <stdexcept>

namespace qw {

// An error from the database or from this layer. The message holds every line of the
// server's status (joined by line breaks) as the server wrote it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqlCode = 0, long gdsCode = 0);

    QString message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
};

} // namespace qw
