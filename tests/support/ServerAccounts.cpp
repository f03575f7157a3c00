/*
 * Gathers the SQL that the program's sources hold and checks it against the rights a database
 * grants. literals scans C++ text for string literals. sourceNames and sourceStatements turn those
 * literals into single names or whole statements, each tagged with its file and line.
 * refusedStatements prepares and runs each statement on a given connection inside a transaction
 * that is rolled back, and keeps those refused for lack of rights. neededRights follows the system
 * tables from the statements through procedures and triggers to the rights a grantee must hold;
 * ungrantedReached and needlessGrants compare that set with the rights actually granted. The
 * remaining functions create server users and connect as the owner or as a role user.
 */
#include "tests/support/ServerAccounts.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDb.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

namespace qw::test {

namespace {

// One string literal, with the code text seen since the previous literal; sourceStatements uses
// that text to tell literals joined by nothing from literals separated by a comma inside
// lines({...}).
struct Literal {
    QString text;
    QString before;  // the code between the previous literal and this one
    int line = 0;
};

// The string literals of a C++ text, comments left out.
QList<Literal> literals(const QString& s)
{
    // The scan goes character by character, counting lines and keeping the code outside literals
    // and comments, so each literal carries its own line and the code before it.
    QList<Literal> out;
    QString code;
    int line = 1;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'\n')
            ++line;
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            while (i < n && s[i] != u'\n')
                ++i;
            // Leaves i on the newline, so the loop's next pass counts that newline as a line.
            --i;
            continue;
        }
        // A block comment becomes one space, and its newlines still count; an unterminated one
        // runs to the end of the text.
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += s.mid(i, stop - i).count(u'\n');
            i = stop - 1;
            code += u' ';
            continue;
        }
        // A quote between digits, as in 1'000, is a digit separator and not the start of a
        // character literal.
        const bool digitSeparator = i > 0 && i + 1 < n && s[i - 1].isDigit() && s[i + 1].isDigit();
        // A character literal is skipped; a backslash skips the character after it, so '\'' ends
        // at the right quote.
        if (c == u'\'' && !digitSeparator) {
            for (++i; i < n && s[i] != u'\''; ++i)
                if (s[i] == u'\\')
                    ++i;
            code += u' ';
            continue;
        }
        // The code gathered so far becomes this literal's before text and starts over for the next
        // one.
        if (c == u'"') {
            Literal lit;
            lit.line = line;
            lit.before = code;
            code.clear();
            // A raw string: the delimiter is what lies between the quote and '('. For R"x(a)x" the
            // closing text is )x" and the literal is a; newlines inside it still count as lines.
            if (i > 0 && s[i - 1] == u'R') {
                const qsizetype open = s.indexOf(u'(', i);
                const QString close = u')' + s.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = s.indexOf(close, open);
                lit.text = s.mid(open + 1, end - open - 1);
                line += lit.text.count(u'\n');
                i = end + close.size() - 1;
            } else {
                for (++i; i < n && s[i] != u'"'; ++i) {
                    if (s[i] == u'\\' && i + 1 < n) {
                        ++i;
                        const QChar e = s[i];
                        lit.text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                    } else {
                        lit.text += s[i];
                    }
                }
            }
            out << lit;
            continue;
        }
        // Only characters outside literals and comments reach the code text.
        code += c;
    }
    return out;
}

// A statement must begin, after leading whitespace and in any case, with one of these verbs
// followed by whitespace; the expression is built once.
const QRegularExpression& statementStart()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(select|execute\s+procedure|insert\s+into|update|delete\s+from)\s)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A refusal for rights is either SQL code -551 or a message containing "no permission"; any other
// error does not count.
bool refusedForRights(const DbError& e)
{
    return e.sqlCode() == -551 || e.message().contains(QStringLiteral("no permission"));
}

// Turns newlines into spaces and collapses runs of whitespace, so each reported refusal stays on
// one line.
QString oneLine(QString s)
{
    return s.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// Rows of a one- or two-column select run as the database's owner.
QList<QStringList> rows(Database& db, const QString& sql)
{
    // Reads in its own transaction and commits it after the last row; each value is trimmed, so
    // padded char columns compare as plain names.
    Transaction tr(&db);
    SqlCommand q(&db, &tr);
    q.setSql(sql);
    q.execQuery();
    QList<QStringList> out;
    while (!q.eof()) {
        QStringList r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.field(i).asString().trimmed();
        out << r;
        q.next();
    }
    tr.commit();
    return out;
}

} // namespace

namespace {

// The C++ files under the folders of the source tree, in a fixed order.
QStringList sourceFiles(const QStringList& folders)
{
    // Files are sorted within each folder, and folders keep the order given, so the file:line of
    // each entry is the same from run to run.
    QStringList files;
    const QString root = QStringLiteral(QW_SOURCE_DIR);
    for (const QString& folder : folders) {
        QStringList inFolder;
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            inFolder << it.next();
        inFolder.sort();
        files << inFolder;
    }
    return files;
}

} // namespace

// Keeps literals that are one identifier. Each text is kept once, at its first occurrence; the
// location is the path after the source root and its slash, plus the line.
QList<SourceStatement> sourceNames(const QStringList& folders)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    const qsizetype rootLength = qsizetype(qstrlen(QW_SOURCE_DIR)) + 1;
    QList<SourceStatement> out;
    QSet<QString> seen;
    for (const QString& path : sourceFiles(folders)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const Literal& lit : literals(QString::fromUtf8(f.readAll())))
            if (name.match(lit.text).hasMatch() && !seen.contains(lit.text)) {
                seen.insert(lit.text);
                out << SourceStatement{path.mid(rootLength) + QLatin1Char(':') + QString::number(lit.line), lit.text};
            }
    }
    return out;
}

// Joins consecutive literals the way a statement is written across several: with only whitespace
// between them they are concatenated, and inside lines({...}) a comma joins them with a newline.
// For example, lines({"select a", "from t"}) gives "select a\nfrom t".
QList<SourceStatement> sourceStatements(const QStringList& folders)
{
    QList<SourceStatement> out;
    QSet<QString> seen;
    const qsizetype rootLength = qsizetype(qstrlen(QW_SOURCE_DIR)) + 1;
    for (const QString& path : sourceFiles(folders)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<Literal> lits = literals(QString::fromUtf8(f.readAll()));
        for (qsizetype i = 0; i < lits.size(); ++i) {
            // Whitespace is removed first, so "lines ( {" also counts as the start of lines({.
            const bool inLines = QString(lits[i].before).remove(QRegularExpression(QStringLiteral("\\s")))
                                     .endsWith(QStringLiteral("lines({"));
            QString sql = lits[i].text;
            qsizetype j = i + 1;
            for (; j < lits.size(); ++j) {
                const QString between = lits[j].before.trimmed();
                if (between.isEmpty())
                    sql += lits[j].text;
                else if (inLines && between == u",")
                    sql += QLatin1Char('\n') + lits[j].text;
                else
                    break;
            }
            // The statement takes the first literal's line, and i moves past every literal that
            // was joined into it.
            const int line = lits[i].line;
            i = j - 1;
            // Texts holding %1-style placeholders are left out, because they are not runnable as
            // written, and so are texts that do not start like a statement.
            if (!statementStart().match(sql).hasMatch() || sql.contains(QRegularExpression(QStringLiteral("%\\d"))))
                continue;
            if (seen.contains(sql))
                continue;
            seen.insert(sql);
            out << SourceStatement{path.mid(rootLength) + QLatin1Char(':') + QString::number(line), sql};
        }
    }
    return out;
}

// All statements run in one transaction that is rolled back at the end, so writes really execute
// but leave nothing behind.
QStringList refusedStatements(Database& db, const QList<SourceStatement>& statements,
                              const QHash<QString, QVariant>& values)
{
    QStringList refused;
    Transaction tr(&db);
    tr.start();
    for (const SourceStatement& st : statements) {
        SqlCommand q(&db, &tr);
        try {
            q.setSql(st.sql);
            q.prepare();
        } catch (const DbError& e) {
            if (refusedForRights(e))
                refused << st.where + QStringLiteral(": ") + oneLine(st.sql) + QStringLiteral(": ") + oneLine(e.message());
            // A statement that fails to prepare for any reason other than rights (a syntax error,
            // an unknown name) is passed over silently.
            continue;
        }
        try {
            // Each parameter takes the value given under its lower-cased name, or 1 when none is
            // given.
            for (const QString& name : q.paramNames())
                q.setParam(name, values.value(name.toLower(), 1));
            q.execQuery();
            q.close();
        } catch (const DbError& e) {
            if (refusedForRights(e))
                refused << st.where + QStringLiteral(": ") + oneLine(st.sql) + QStringLiteral(": ") + oneLine(e.message());
        }
    }
    tr.rollback();
    return refused;
}

namespace {

// Rights by key: "X:P:NAME" run a procedure, "G:E:NAME" raise an exception, "G:G:NAME" draw
// a generator, "S:R:NAME" (and I, U, D) read (insert, change, delete) a table.
QString rightKey(const QString& privilege, int objectType, const QString& name)
{
    // Object type 5 gives P, 7 gives E, 14 gives G, and anything else gives R. For example, the
    // right to read table PEOPLE is "S:R:PEOPLE".
    const QString kind = objectType == 5 ? QStringLiteral("P") : objectType == 7 ? QStringLiteral("E")
                       : objectType == 14 ? QStringLiteral("G") : QStringLiteral("R");
    return privilege + u':' + kind + u':' + name;
}

// What the rights of a grantee (user type: 13 role, 8 user, 5 procedure, 2 trigger) are.
QSet<QString> rightsOf(Database& ownerDb, const QString& grantee, int userType)
{
    // The grantee is compared upper-cased. Only the S, I, U, D, X and G privileges are read; any
    // other kind is not part of the set.
    QSet<QString> out;
    for (const QStringList& r : rows(ownerDb, QStringLiteral(
             "select trim(rdb$privilege), rdb$object_type, trim(rdb$relation_name) from rdb$user_privileges "
             "where rdb$user = '%1' and rdb$user_type = %2 and rdb$privilege in ('S', 'I', 'U', 'D', 'X', 'G')")
                                                  .arg(grantee.toUpper())
                                                  .arg(userType)))
        out.insert(rightKey(r[0], r[1].toInt(), r[2]));
    return out;
}

// The rights a grantee needs for the statements: what they name themselves, and what the
// routines they reach (procedures, and the triggers of the tables they write) use without
// holding the right on it themselves. A routine's own rights count for what it runs, so
// what it holds the grantee need not.
QSet<QString> neededRights(Database& ownerDb, const QList<SourceStatement>& statements)
{
    // Only user objects are listed, and a statement word counts as a right only when it names one
    // of them.
    QHash<QString, int> objects; // name -> object type (0 table, 5 procedure, 7 exception, 14 generator)
    for (const QStringList& r : rows(ownerDb, QStringLiteral(
             "select trim(rdb$relation_name), 0 from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
             "union all select trim(rdb$procedure_name), 5 from rdb$procedures where coalesce(rdb$system_flag, 0) = 0 "
             "union all select trim(rdb$exception_name), 7 from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0 "
             "union all select trim(rdb$generator_name), 14 from rdb$generators where coalesce(rdb$system_flag, 0) = 0")))
        objects.insert(r[0], r[1].toInt());
    // Only triggers that belong to a table are listed; triggers with no table never enter the
    // walk.
    QMultiHash<QString, QString> triggersOf; // table -> trigger
    for (const QStringList& r : rows(ownerDb, QStringLiteral("select trim(rdb$relation_name), trim(rdb$trigger_name) "
                                                             "from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
                                                             "and rdb$relation_name is not null")))
        triggersOf.insert(r[0], r[1]);
    struct Use {
        QString name;
        int type;
    };
    // Holds what each procedure (type 5) or trigger (type 2) depends on among tables, procedures,
    // exceptions and generators, leaving out system names; keys carry a P: or T: prefix.
    QMultiHash<QString, Use> uses; // "P:NAME" / "T:NAME" -> what it uses
    for (const QStringList& r : rows(ownerDb, QStringLiteral(
             "select distinct iif(rdb$dependent_type = 5, 'P:', 'T:') || trim(rdb$dependent_name), "
             "trim(rdb$depended_on_name), rdb$depended_on_type from rdb$dependencies "
             "where rdb$dependent_type in (2, 5) and rdb$depended_on_type in (0, 5, 7, 14) "
             "and rdb$depended_on_name not starting with 'RDB$'")))
        uses.insert(r[0], Use{r[1], r[2].toInt()});

    QSet<QString> needed;
    QStringList pending; // routines reached: "P:NAME" / "T:NAME"
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_$]*"));
    static const QRegularExpression written(
        QStringLiteral(R"((insert\s+into|update\s+or\s+insert\s+into|update|delete\s+from)\s+([A-Za-z_][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // Any word that names a known object needs a right on it: X for a procedure, S for a table
    // (even when the statement only writes it), and G for an exception or generator.
    for (const SourceStatement& st : statements) {
        for (auto it = word.globalMatch(st.sql); it.hasNext();) {
            const QString w = it.next().captured(0).toUpper();
            const auto o = objects.constFind(w);
            if (o == objects.constEnd())
                continue;
            needed.insert(rightKey(*o == 5 ? QStringLiteral("X") : *o == 0 ? QStringLiteral("S") : QStringLiteral("G"),
                                   *o, w));
            if (*o == 5)
                pending << QStringLiteral("P:") + w;
        }
        for (auto it = written.globalMatch(st.sql); it.hasNext();) {
            const auto m = it.next();
            const QString verb = m.captured(1).simplified().toLower(), table = m.captured(2).toUpper();
            for (const QString& privilege : verb.startsWith(u'i')   ? QStringList{QStringLiteral("I")}
                                            : verb.startsWith(u'd') ? QStringList{QStringLiteral("D")}
                                            : verb == u"update"     ? QStringList{QStringLiteral("U")}
                                                                    : QStringList{QStringLiteral("I"), QStringLiteral("U")})
                needed.insert(rightKey(privilege, 0, table));
            for (const QString& t : triggersOf.values(table))
                pending << QStringLiteral("T:") + t;
        }
    }
    // pending works as a stack, and reached ensures each routine is examined once, so procedures
    // that call each other still end the walk.
    QSet<QString> reached;
    while (!pending.isEmpty()) {
        const QString routine = pending.takeLast();
        if (reached.contains(routine))
            continue;
        reached.insert(routine);
        // The routine's own grants, with the P: or T: prefix removed and user type 5 for a
        // procedure or 2 for a trigger.
        const QSet<QString> own = rightsOf(ownerDb, routine.mid(2), routine.startsWith(u'P') ? 5 : 2);
        for (const Use& used : uses.values(routine)) {
            bool held = false;
            for (const char* privilege : {"S", "I", "U", "D", "X", "G"})
                held = held || own.contains(rightKey(QLatin1String(privilege), used.type, used.name));
            // A use is covered when the routine holds any privilege on the object. Otherwise a
            // table needs the "*" key, meaning some right on it. For example, a trigger using LOG
            // without its own grant makes "*:R:LOG" needed.
            if (!held) {
                if (used.type == 0)
                    needed.insert(rightKey(QStringLiteral("*"), 0, used.name));
                else
                    needed.insert(rightKey(used.type == 5 ? QStringLiteral("X") : QStringLiteral("G"), used.type, used.name));
            }
            // Procedures the routine calls, and triggers of the tables it uses, are walked as
            // well.
            if (used.type == 5)
                pending << QStringLiteral("P:") + used.name;
            // A routine that uses a table may write it: the table's triggers may fire.
            if (used.type == 0)
                for (const QString& t : triggersOf.values(used.name))
                    pending << QStringLiteral("T:") + t;
        }
    }
    return needed;
}

// Turns a key into readable text, for example "S:R:PEOPLE" into "table PEOPLE (S)".
QString rightText(const QString& key)
{
    const QStringList p = key.split(u':');
    const QString kind = p[1] == u"P" ? QStringLiteral("procedure") : p[1] == u"E" ? QStringLiteral("exception")
                       : p[1] == u"G" ? QStringLiteral("generator") : QStringLiteral("table");
    return QStringLiteral("%1 %2 (%3)").arg(kind, p[2], p[0]);
}

} // namespace

// Reports only procedures and exceptions that are needed but not granted by exact key; tables and
// generators are not checked here. userGrantee chooses user type 8 over role type 13.
QStringList ungrantedReached(Database& ownerDb, const QList<SourceStatement>& statements, const QString& grantee,
                             bool userGrantee)
{
    const QSet<QString> granted = rightsOf(ownerDb, grantee, userGrantee ? 8 : 13);
    QStringList missing;
    for (const QString& key : neededRights(ownerDb, statements)) {
        const QStringList p = key.split(u':');
        if ((p[1] == u"P" || p[1] == u"E") && !granted.contains(key))
            missing << (p[1] == u"P" ? QStringLiteral("procedure ") : QStringLiteral("exception ")) + p[2];
    }
    missing.sort();
    return missing;
}

// A granted right is needless when neither its exact key nor the "*" key for its object is needed.
// For example, granted "U:R:LOG" with "*:R:LOG" needed is kept.
QStringList needlessGrants(Database& ownerDb, const QList<SourceStatement>& statements, const QString& grantee,
                           bool userGrantee)
{
    const QSet<QString> needed = neededRights(ownerDb, statements);
    QStringList needless;
    for (const QString& key : rightsOf(ownerDb, grantee, userGrantee ? 8 : 13)) {
        const QString anyRight = QStringLiteral("*") + key.mid(key.indexOf(u':'));
        if (!needed.contains(key) && !needed.contains(anyRight))
            needless << rightText(key);
    }
    needless.sort();
    return needless;
}

QString createServerUserOnce(const QString& serverDatabase, const QString& user, const QString& password,
                             const QString& role);

QString createServerUser(const QString& serverDatabase, const QString& user, const QString& password,
                         const QString& role)
{
    // Tests running side by side may set up the same fixed accounts: a conflict in the
    // server's user list is tried again.
    QString error;
    // Up to five tries, 200 ms apart; the result is the last error, or empty on success.
    for (int attempt = 0; attempt < 5; ++attempt) {
        error = createServerUserOnce(serverDatabase, user, password, role);
        if (error.isEmpty())
            break;
        QThread::msleep(200);
    }
    return error;
}

QString createServerUserOnce(const QString& serverDatabase, const QString& user, const QString& password,
                             const QString& role)
{
    // create or alter lets a user that already exists take the new password. The user, password
    // and role are placed into the text as they are.
    QStringList sql{QStringLiteral("create or alter user %1 password '%2' using plugin Srp").arg(user, password)};
    if (!role.isEmpty())
        sql << QStringLiteral("grant %1 to user %2").arg(role, user);
    return runAsServerOwner(serverDatabase, sql);
}

// Every statement runs in one transaction that is committed once all have run. The first DbError
// returns its message before that commit; an empty string means all succeeded.
QString runAsServerOwner(const QString& serverDatabase, const QStringList& statements)
{
    Database db;
    db.setDatabaseName(serverDatabase);
    db.setParams(serverOwnerParams());
    try {
        db.connect();
        Transaction tr(&db);
        SqlCommand q(&db, &tr);
        for (const QString& s : statements) {
            q.setSql(s);
            q.execQuery();
        }
        tr.commit();
        db.disconnect();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

QStringList serverOwnerParams()
{
    // Connects as SYSDBA with the test server's password and the WIN1251 character set.
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + TestServer::get().password,
            QStringLiteral("lc_ctype=WIN1251")};
}

QStringList roleUserParams(const QString& user, const QString& password, const QString& role)
{
    // The role is passed lower-cased in sql_role_name.
    return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
            QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=") + role.toLower()};
}

QString connectAsRoleUser(Database& db, const TestDb& copy, const QString& user, const QString& password,
                          const QString& role)
{
    // The account is created or updated on the copy's server before connecting; an error in either
    // step comes back as its text.
    const QString error = createServerUser(copy.serverName(), user, password, role);
    if (!error.isEmpty())
        return error;
    db.setDatabaseName(copy.serverName());
    db.setParams(roleUserParams(user, password, role));
    try {
        db.connect();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

QString connectAsOwner(Database& db, const TestDb& copy)
{
    db.setDatabaseName(copy.serverName());
    db.setParams(serverOwnerParams());
    try {
        db.connect();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

QStringList ungrantedReached(const TestDb& copy, const QList<SourceStatement>& statements, const QString& grantee,
                             bool userGrantee)
{
    // Opens the copy's file embedded to read the system tables; a DbError from connect is not
    // caught here.
    Database db;
    db.setDatabaseName(copy.path());
    db.setParams(embeddedParams());
    db.connect();
    return ungrantedReached(db, statements, grantee, userGrantee);
}

QStringList needlessGrants(const TestDb& copy, const QList<SourceStatement>& statements, const QString& grantee,
                           bool userGrantee)
{
    Database db;
    db.setDatabaseName(copy.path());
    db.setParams(embeddedParams());
    db.connect();
    return needlessGrants(db, statements, grantee, userGrantee);
}

// Prints each refusal as a warning so the test log shows them all, and is true only when there are
// none.
bool noneRefused(const QStringList& refused)
{
    for (const QString& r : refused)
        qWarning("%s", qPrintable(r));
    return refused.isEmpty();
}

} // namespace qw::test
