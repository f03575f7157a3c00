#pragma once

#include <QString>

#include <exception>

namespace qw {
class Database;
}

// What korvel3 and tessora share once a connection is attempted.
namespace Krv3Connection {

// The role both programs ask for on the model and programme databases.
inline const QString kRole = QStringLiteral("KRV_ROLE");

// The engine drops a role that the user does not hold in that database without a word, and
// the first read then fails on a missing right. Called right after connecting with the
// role: when the connection does not use it, and the user is neither SYSDBA nor the
// database's owner (who need no role), disconnects db and throws a DbError naming the role,
// the user and the database, so the user knows which grant the administrator forgot.
void requireRole(qw::Database& db, const QString& role = kRole);

// The message of a connection that failed or cannot be used, with the details of why. A
// file the settings name rightly but that may not be written (or the disk is full) is not
// a matter of the connection's settings, and the message does not send the user there.
QString failureText(const std::exception& error);

} // namespace Krv3Connection
