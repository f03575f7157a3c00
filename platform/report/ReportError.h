#pragma once

#include <QString>
#include <stdexcept>

namespace qw {

// An error of the report layer: a broken or foreign template, unreadable prepared
// pages, a dataset the template needs but nobody supplied. message() is the text
// shown to the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qw
