/*
 * Builds the layer's exception, also handing the message to std::runtime_error so what() returns
 * it.
 */
#include "platform/db/DbError.h"

namespace qw {

DbError::DbError(const QString& message, int sqlCode, long gdsCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gdsCode(gdsCode)
{
}

} // namespace qw
