#pragma once

#include <QList>
#include <QString>
#include <QStringList>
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

    // The status vector's arguments in the order the server gave them: every engine code
    // (the first one is gdsCode()), the numbers and strings filling in its messages, and
    // the operating system's error numbers. Empty for this layer's own errors.
    struct Status {
        QList<long> codes;
        QList<long> numbers;
        QStringList strings;
        QList<long> systemErrors;
    };
    const Status& status() const { return m_status; }
    void setStatus(const Status& status) { m_status = status; }

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
    Status m_status;
};

} // namespace qw
