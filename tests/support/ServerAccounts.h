#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qw {
class Database;
}

namespace qw::test {
class TestDb;
}

namespace qw::test {

// A statement that a program's sources hold as a string literal, with where it stands
// ("model/TdmKrv3.cpp:238").
struct SourceStatement {
    QString where;
    QString sql;
};

// Every SQL statement (select, execute procedure, insert, update, delete) written as a
// string literal in the C++ files under the given folders of the source tree: adjacent
// literals are joined as the compiler joins them, the items of a lines({...}) list by line
// breaks. A text with a %1 placeholder is completed at run time and left out; so is a
// piece of a statement that the code completes (it does not prepare).
QList<SourceStatement> sourceStatements(const QStringList& folders);

// The names that the C++ files under the folders hold as string literals of their own
// (a procedure the code puts into "execute procedure %1"), each as a statement of one word.
QList<SourceStatement> sourceNames(const QStringList& folders);

// Runs each statement on the connection as its user: prepares it, binds every parameter
// from values (by lower-case name) or else the integer 1, executes it and reads its first
// row, in one transaction rolled back at the end. Returns one line per statement the server
// refused for want of a right ("where: statement: message"); other failures (a piece of a
// statement, an object of another database, a value the demo data refuses) are not this
// check's concern.
QStringList refusedStatements(qw::Database& db, const QList<SourceStatement>& statements,
                              const QHash<QString, QVariant>& values = {});

// The procedures and exceptions that the statements reach, looked up in the database
// (connected as its owner): those named in a statement, and those that the procedures and
// triggers reached (the triggers of the tables a statement writes, and in turn what those
// routines use) use without holding the right on them themselves. Returns those of them
// that the grantee (a role, or a user with userGrantee) may not run or raise, as
// "procedure NAME" / "exception NAME".
QStringList ungrantedReached(qw::Database& ownerDb, const QList<SourceStatement>& statements, const QString& grantee,
                             bool userGrantee = false);

// The grants of the grantee that no statement needs, reaching as ungrantedReached does
// (a table a statement names may be read, one it writes written; a generator, procedure
// or exception it names used), as "table NAME (S)", "generator NAME (G)", "procedure NAME
// (X)". A right that the routines hold themselves is not the grantee's to need.
QStringList needlessGrants(qw::Database& ownerDb, const QList<SourceStatement>& statements, const QString& grantee,
                           bool userGrantee = false);

// Creates (or resets) an ordinary user of the private test server with the password and,
// when role is not empty, grants it that role in the database (a server name, as
// TestDb::serverName gives). Returns the server's text on failure, else an empty string.
QString createServerUser(const QString& serverDatabase, const QString& user, const QString& password,
                         const QString& role = QString());

// Runs the statements on a database of the private test server (a server name) as SYSDBA,
// in one transaction committed at the end. Returns the server's text on failure.
QString runAsServerOwner(const QString& serverDatabase, const QStringList& statements);

// The connection parameters of the private test server's owner (SYSDBA).
QStringList serverOwnerParams();

// The connection parameters with which korvel3 and tessora work on a server as an ordinary
// user holding the role.
QStringList roleUserParams(const QString& user, const QString& password, const QString& role);

// Creates (or resets) an ordinary user holding only the role on the server copy of a test
// database and connects db to that copy as the user. Returns the server's text on failure.
QString connectAsRoleUser(Database& db, const TestDb& copy, const QString& user, const QString& password,
                          const QString& role);

// Connects db to the server copy of a test database as its owner (the checks of an account
// run read and change the model behind the role user's back this way). Returns the
// server's text on failure.
QString connectAsOwner(Database& db, const TestDb& copy);

// ungrantedReached on a test database's file, opened as its owner.
QStringList ungrantedReached(const TestDb& copy, const QList<SourceStatement>& statements, const QString& grantee,
                             bool userGrantee = false);

// needlessGrants on a test database's file, opened as its owner.
QStringList needlessGrants(const TestDb& copy, const QList<SourceStatement>& statements, const QString& grantee,
                           bool userGrantee = false);

// Writes every refused statement to the test log; true when there is none.
bool noneRefused(const QStringList& refused);

} // namespace qw::test
