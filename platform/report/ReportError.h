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

    // The refusal of a preparation that goes past one of its limits: more than `limit` of
    // `what`.
    static ReportError tooLarge(qint64 limit, const QString& what)
    {
        return ReportError(QStringLiteral("Отчет слишком велик: больше %1 %2. Подготовка остановлена.").arg(limit).arg(what));
    }

private:
    QString m_message;
};

} // namespace qw
