/*
 * Gives the named field of the command's current row, or throws DbError when the result has none.
 */
#include "platform/db/SqlCommand.h"

#include "platform/db/DbError.h"

namespace qw {

Field SqlCommand::fieldByName(const QString& name) const
{
    const int i = m_core.fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено").arg(name));
    // The Field keeps a pointer to m_core, so it must not outlive this command.
    return Field(&m_core, i);
}

} // namespace qw
