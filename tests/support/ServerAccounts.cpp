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

struct Literal {
    QString text;
    QString before;  // the code between the previous literal and this one
    int line = 0;
};

// The string literals of a C++ text, comments left out.
QList<Literal> literals(const QString& s)
{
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
            --i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += s.mid(i, stop - i).count(u'\n');
            i = stop - 1;
            code += u' ';
            continue;
        }
        const bool digitSeparator = i > 0 && i + 1 < n && s[i - 1].isDigit() && s[i + 1].isDigit();
        if (c == u'\'' && !digitSeparator) {
            for (++i; i < n && s[i] != u'\''; ++i)
                if (s[i] == u'\\')
                    ++i;
            code += u' ';
            continue;
        }
        if (c == u'"') {
            Literal lit;
            lit.line = line;
            lit.before = code;
            code.clear();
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
        code += c;
    }
    return out;
}

const QRegularExpression& statementStart()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(select|execute\s+procedure|insert\s+into|update|delete\s+from)\s)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool refusedForRights(const DbError& e)
{
    return e.sqlCode() == -551 || e.message().contains(QStringLiteral("no permission"));
}

QString oneLine(QString s)
{
    return s.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// Rows of a one- or two-column select run as the database's owner.
QList<QStringList> rows(Database& db, const QString& sql)
{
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

QList<SourceStatement> sourceStatements(const QStringList& folders)
{
    QList<SourceStatement> out;
    QSet<QString> seen;
    const QString root = QStringLiteral(QW_SOURCE_DIR);
    for (const QString& folder : folders) {
        QStringList files;
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QList<Literal> lits = literals(QString::fromUtf8(f.readAll()));
            for (qsizetype i = 0; i < lits.size(); ++i) {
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
                const int line = lits[i].line;
                i = j - 1;
                if (!statementStart().match(sql).hasMatch() || sql.contains(QRegularExpression(QStringLiteral("%\\d"))))
                    continue;
                if (seen.contains(sql))
                    continue;
                seen.insert(sql);
                out << SourceStatement{path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(line), sql};
            }
        }
    }
    return out;
}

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
            continue;
        }
        try {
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

QStringList ungrantedReached(Database& ownerDb, const QList<SourceStatement>& statements, const QString& grantee,
                             bool userGrantee)
{
    // Object keys: "P:NAME" procedure, "E:NAME" exception, "T:NAME" trigger, "R:NAME" table.
    QSet<QString> procedures;
    for (const QStringList& r : rows(ownerDb, QStringLiteral("select rdb$procedure_name from rdb$procedures "
                                                             "where coalesce(rdb$system_flag, 0) = 0")))
        procedures.insert(r[0]);
    QMultiHash<QString, QString> triggersOf;
    for (const QStringList& r : rows(ownerDb, QStringLiteral("select rdb$relation_name, rdb$trigger_name from rdb$triggers "
                                                             "where coalesce(rdb$system_flag, 0) = 0 "
                                                             "and rdb$relation_name is not null")))
        triggersOf.insert(QStringLiteral("R:") + r[0], QStringLiteral("T:") + r[1]);
    QMultiHash<QString, QString> uses;
    for (const QStringList& r : rows(ownerDb, QStringLiteral(
             "select distinct iif(rdb$dependent_type = 5, 'P:', 'T:') || trim(rdb$dependent_name), "
             "decode(rdb$depended_on_type, 0, 'R:', 5, 'P:', 'E:') || trim(rdb$depended_on_name) "
             "from rdb$dependencies where rdb$dependent_type in (2, 5) and rdb$depended_on_type in (0, 5, 7)")))
        uses.insert(r[0], r[1]);

    QStringList pending;
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_$]*"));
    static const QRegularExpression written(
        QStringLiteral(R"((?:insert\s+into|update\s+or\s+insert\s+into|update|delete\s+from)\s+([A-Za-z_][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    for (const SourceStatement& st : statements) {
        for (auto it = word.globalMatch(st.sql); it.hasNext();) {
            const QString w = it.next().captured(0).toUpper();
            if (procedures.contains(w))
                pending << QStringLiteral("P:") + w;
        }
        for (auto it = written.globalMatch(st.sql); it.hasNext();)
            pending << triggersOf.values(QStringLiteral("R:") + it.next().captured(1).toUpper());
    }
    QSet<QString> reached;
    while (!pending.isEmpty()) {
        const QString key = pending.takeLast();
        if (reached.contains(key))
            continue;
        reached.insert(key);
        for (const QString& used : uses.values(key)) {
            // A routine that uses a table may write it: the table's triggers may fire.
            if (used.startsWith(u'R'))
                pending << triggersOf.values(used);
            else
                pending << used;
        }
    }

    QSet<QString> granted;
    for (const QStringList& r : rows(ownerDb, QStringLiteral(
             "select iif(rdb$object_type = 5, 'P:', 'E:') || trim(rdb$relation_name) from rdb$user_privileges "
             "where rdb$user = '%1' and rdb$user_type = %2 and "
             "((rdb$object_type = 5 and rdb$privilege = 'X') or (rdb$object_type = 7 and rdb$privilege = 'G'))")
                                                  .arg(grantee.toUpper())
                                                  .arg(userGrantee ? 8 : 13)))
        granted.insert(r[0]);
    QStringList missing;
    for (const QString& key : reached) {
        if (key.startsWith(u'T') || granted.contains(key))
            continue;
        missing << (key.startsWith(u'P') ? QStringLiteral("procedure ") : QStringLiteral("exception ")) + key.mid(2);
    }
    missing.sort();
    return missing;
}

QString createServerUserOnce(const QString& serverDatabase, const QString& user, const QString& password,
                             const QString& role);

QString createServerUser(const QString& serverDatabase, const QString& user, const QString& password,
                         const QString& role)
{
    // Tests running side by side may set up the same fixed accounts: a conflict in the
    // server's user list is tried again.
    QString error;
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
    QStringList sql{QStringLiteral("create or alter user %1 password '%2' using plugin Srp").arg(user, password)};
    if (!role.isEmpty())
        sql << QStringLiteral("grant %1 to user %2").arg(role, user);
    return runAsServerOwner(serverDatabase, sql);
}

QString runAsServerOwner(const QString& serverDatabase, const QStringList& statements)
{
    const TestServer server = TestServer::get();
    Database db;
    db.setDatabaseName(serverDatabase);
    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + server.password,
                  QStringLiteral("lc_ctype=WIN1251")});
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

QStringList roleUserParams(const QString& user, const QString& password, const QString& role)
{
    return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
            QStringLiteral("lc_ctype=WIN1251"), QStringLiteral("sql_role_name=") + role.toLower()};
}

QString connectAsRoleUser(Database& db, const TestDb& copy, const QString& user, const QString& password,
                          const QString& role)
{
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
    db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + TestServer::get().password,
                  QStringLiteral("lc_ctype=WIN1251")});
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
    Database db;
    db.setDatabaseName(copy.path());
    db.setParams(embeddedParams());
    db.connect();
    return ungrantedReached(db, statements, grantee, userGrantee);
}

bool noneRefused(const QStringList& refused)
{
    for (const QString& r : refused)
        qWarning("%s", qPrintable(r));
    return refused.isEmpty();
}

} // namespace qw::test
