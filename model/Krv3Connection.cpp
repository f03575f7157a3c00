/*
 * Connection checks shared by korvel3 and tessora. requireRole reads the user, the active role and
 * the database owner in one short transaction. It refuses a connection that lacks the role unless
 * the user is SYSDBA or the owner. failureText builds the Russian message for a failed connection
 * from the error's refusal category.
 */
#include "model/Krv3Connection.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"

namespace Krv3Connection {

void requireRole(qw::Database& db, const QString& role)
{
    QString user;
    QString current;
    QString owner;
    {
        // A transaction of its own: the data module's transaction is not started by a check.
        qw::Transaction tr(&db);
        qw::SqlCommand q(&db, &tr);
        q.setSql(QStringLiteral("select current_user, current_role, "
                                "(select rdb$owner_name from rdb$relations where rdb$relation_name = 'RDB$DATABASE') "
                                "from rdb$database"));
        tr.start();
        q.execQuery();
        // The values are trimmed so that names padded with spaces compare equal. Every comparison
        // below also ignores case, so an active role krv_role matches KRV_ROLE.
        user = q.field(0).asString().trimmed();
        current = q.field(1).asString().trimmed();
        owner = q.field(2).asString().trimmed();
        q.close();
        tr.commit();
    }
    if (current.compare(role, Qt::CaseInsensitive) == 0)
        return;
    // The server's administrator and the database's owner hold every right without a role.
    if (user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 || user.compare(owner, Qt::CaseInsensitive) == 0)
        return;
    const QString name = db.databaseName();
    // The database name is read before disconnecting, because the message still needs it after the
    // connection is closed.
    db.disconnect();
    throw qw::DbError(QStringLiteral("роль %1 не выдана пользователю %2 в базе %3").arg(role.toUpper(), user, name));
}

QString failureText(const std::exception& error)
{
    const auto* db = dynamic_cast<const qw::DbError*>(&error);
    // Any exception other than a DbError counts as Other, and gets the message that sends the user
    // to the connection settings.
    const qw::Refusal refusal = db ? qw::refusalOf(*db) : qw::Refusal::Other;
    const bool fileNotSettings = refusal == qw::Refusal::ReadOnlyFile || refusal == qw::Refusal::NoAccess ||
                                 refusal == qw::Refusal::NoSpace;
    // Lines are separated by \r, and the details from refusalText follow the heading line.
    return (fileNotSettings ? QStringLiteral("Не могу подключиться к базе данных.\r")
                            : QStringLiteral("Не могу подключиться к базе данных. Пожалуйста, настройте соединение.\r")) +
           QStringLiteral("Дополнительные сведения:\r") + qw::refusalText(error) +
           QStringLiteral("\r(Нажатие Ctrl+C скопирует содержимое этого окна в буфер обмена)");
}

} // namespace Krv3Connection
