/*
 * Takes a read-only picture of the user tables of a Firebird database as text and compares two
 * such pictures. take lists the base tables from the system catalogue, reads each table's stored
 * columns and primary key, renders every value through valueText and keeps each row as one string
 * joined by " | ", filed under its key. diff gives structured added, removed and changed rows per
 * table. changes gives one line per differing column, and DbDiff::text prints a diff with a cap on
 * rows per table. Rows are matched by key text, so a row whose key changed shows as one removed
 * and one added.
 */
#include "tests/support/DbSnapshot.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <algorithm>

namespace qw::test {

namespace {

constexpr int kBlobType = 261;
constexpr int kTimeType = 13;
constexpr int kTimestampType = 35;

// Renders one value so that equal data gives equal text across snapshots. NULL becomes NULL. A
// blob becomes its size and the first 16 hex digits of its SHA-1, read from blobBytes rather than
// v. Doubles keep 17 significant digits so a difference in the last bit still shows. Strings are
// quoted, with backslashes and newlines escaped, so a row stays on one line.
QString valueText(const QVariant& v, bool blob, const QByteArray& blobBytes)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (blob)
        return QStringLiteral("blob:%1:%2")
            .arg(blobBytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(blobBytes, QCryptographicHash::Sha1).toHex().left(16)));
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QStringLiteral("bytes:") + QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::QString: {
        QString s = v.toString();
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    default:
        return v.toString();
    }
}

// Returns the first column of each row of sql, trimmed because catalogue names come padded with
// blanks. :T is bound only when table is given, so a null table suits a query without that
// parameter.
QStringList readColumn(Database& db, Transaction& tr, const QString& sql, const QString& table = QString())
{
    Query q(&db, &tr);
    q.setSql(sql);
    if (!table.isNull())
        q.setParam(QStringLiteral("T"), table);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.value(0).toString().trimmed();
    q.close();
    return out;
}

// Quotes a name and doubles any quote inside it, e.g. a"b becomes "a""b", so a table or column is
// found with the exact case and characters stored in the catalogue.
QString quoted(const QString& name)
{
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

// Every query runs in one read-only transaction that is committed at the end. Only user base
// tables are listed (system flag 0, no view BLR, relation type 0), in name order. skipTables
// matches names without regard to case.
DbSnapshot DbSnapshot::take(Database& db, const QStringList& skipTables)
{
    DbSnapshot snap;
    Transaction tr(&db);
    tr.setReadOnly(true);
    tr.start();
    const QStringList tables = readColumn(
        db, tr,
        QStringLiteral("select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                       "and rdb$view_blr is null and coalesce(rdb$relation_type, 0) = 0 order by 1"));
    for (const QString& table : tables) {
        if (skipTables.contains(table, Qt::CaseInsensitive))
            continue;
        // blob and clock run parallel to t.columns by index and decide, per column, how its value
        // is fetched and rendered.
        TableRows t;
        QVector<bool> blob;
        QVector<bool> clock;
        {
            Query q(&db, &tr);
            // Computed columns are left out, and the rest are kept in their stored position order,
            // so the column index lines up with the select built below.
            q.setSql(QStringLiteral(
                "select rf.rdb$field_name, f.rdb$field_type from rdb$relation_fields rf "
                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "where rf.rdb$relation_name = :T and f.rdb$computed_blr is null order by rf.rdb$field_position"));
            q.setParam(QStringLiteral("T"), table);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                t.columns << q.value(0).toString().trimmed();
                blob << (q.value(1).toInt() == kBlobType);
                clock << (q.value(1).toInt() == kTimeType || q.value(1).toInt() == kTimestampType);
            }
            q.close();
        }
        const QStringList key = readColumn(
            db, tr,
            QStringLiteral("select s.rdb$field_name from rdb$relation_constraints c "
                           "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                           "where c.rdb$relation_name = :T and c.rdb$constraint_type = 'PRIMARY KEY' "
                           "order by s.rdb$field_position"),
            table);
        // keyColumns holds the position in t.columns of each key field, in key order. A field that
        // is not found gives -1, which later reads as an empty value.
        for (const QString& k : key)
            t.keyColumns << t.columns.indexOf(k);
        // A table with no readable columns is not recorded at all, so diff treats it as absent.
        if (t.columns.isEmpty())
            continue;
        QStringList cols;
        // Times as the engine writes them, to its 1/10000 s, whatever the layer reads.
        for (int i = 0; i < t.columns.size(); ++i)
            cols << (clock[i] ? QStringLiteral("cast(%1 as varchar(24))").arg(quoted(t.columns[i])) : quoted(t.columns[i]));
        Query q(&db, &tr);
        q.setSql(QStringLiteral("select %1 from %2").arg(cols.join(QLatin1String(", ")), quoted(table)));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < t.columns.size(); ++i) {
                const QVariant v = q.value(i);
                // Blob bytes are fetched by column name; other columns pass an empty array that
                // valueText ignores.
                values << valueText(v, blob[i], blob[i] ? q.bytes(t.columns[i]) : QByteArray());
            }
            const QString row = values.join(QLatin1String(" | "));
            QString keyText;
            // Without a primary key, the whole row text serves as its key.
            if (t.keyColumns.isEmpty()) {
                keyText = row;
            } else {
                QStringList k;
                for (int i : t.keyColumns)
                    k << values.value(i);
                keyText = k.join(QLatin1String(" | "));
            }
            // Rows without a key can repeat: number the copies so none is lost.
            QString unique = keyText;
            // Identical keyless rows, e.g. two rows reading 1 | 'a', are stored as "1 | 'a'" and
            // "1 | 'a' #2", so a deleted copy still shows as a removed row.
            for (int n = 2; t.rows.contains(unique); ++n)
                unique = keyText + QStringLiteral(" #%1").arg(n);
            t.rows.insert(unique, row);
        }
        q.close();
        snap.m_tables.insert(table, t);
    }
    tr.commit();
    return snap;
}

// Opens its own connection with params, takes the snapshot and disconnects, leaving no connection
// behind.
DbSnapshot DbSnapshot::take(const QString& databaseName, const QStringList& params, const QStringList& skipTables)
{
    Database db;
    db.setDatabaseName(databaseName);
    db.setParams(params);
    db.connect();
    DbSnapshot s = take(db, skipTables);
    db.disconnect();
    return s;
}

// Tables present only earlier go to tablesRemoved and those present only now go to tablesAdded,
// with no rows listed. In shared tables, a key gone now is removed, a key with different text is a
// (before, after) pair in changed, and a new key is added. Tables with no row differences are left
// out of tables.
DbDiff DbSnapshot::diff(const DbSnapshot& earlier) const
{
    DbDiff d;
    for (auto it = earlier.m_tables.cbegin(); it != earlier.m_tables.cend(); ++it)
        if (!m_tables.contains(it.key()))
            d.tablesRemoved << it.key();
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
        if (!earlier.m_tables.contains(it.key())) {
            d.tablesAdded << it.key();
            continue;
        }
        const TableRows& before = earlier.m_tables[it.key()];
        const TableRows& after = it.value();
        TableDiff td;
        td.table = it.key();
        for (auto r = before.rows.cbegin(); r != before.rows.cend(); ++r) {
            const auto a = after.rows.constFind(r.key());
            if (a == after.rows.cend())
                td.removed << r.value();
            else if (a.value() != r.value())
                td.changed.append({r.value(), a.value()});
        }
        for (auto r = after.rows.cbegin(); r != after.rows.cend(); ++r)
            if (!before.rows.contains(r.key()))
                td.added << r.value();
        if (!td.isEmpty())
            d.tables.append(td);
    }
    return d;
}

// Flattens the same comparison into lines: -T or +T for whole tables, -T row or +T row for rows,
// and for a changed row one line per differing field, e.g. T 7 NAME: 'a' => 'b'. The column name
// is taken by position from the later snapshot's columns.
QStringList DbSnapshot::changes(const DbSnapshot& earlier) const
{
    QStringList out;
    for (auto it = earlier.m_tables.cbegin(); it != earlier.m_tables.cend(); ++it)
        if (!m_tables.contains(it.key()))
            out << QLatin1Char('-') + it.key();
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
        const QString& table = it.key();
        if (!earlier.m_tables.contains(table)) {
            out << QLatin1Char('+') + table;
            continue;
        }
        const TableRows& before = earlier.m_tables[table];
        const TableRows& after = it.value();
        for (auto r = before.rows.cbegin(); r != before.rows.cend(); ++r) {
            const auto a = after.rows.constFind(r.key());
            if (a == after.rows.cend()) {
                out << QStringLiteral("-%1 %2").arg(table, r.value());
            } else if (a.value() != r.value()) {
                const QStringList was = r.value().split(QStringLiteral(" | "));
                const QStringList now = a.value().split(QStringLiteral(" | "));
                // Splitting on " | " can give lists of different lengths; std::max covers both,
                // and value(i) yields an empty string past the end of the shorter list.
                for (int i = 0; i < std::max(was.size(), now.size()); ++i)
                    if (was.value(i) != now.value(i))
                        out << QStringLiteral("%1 %2 %3: %4 => %5")
                                   .arg(table, r.key(), after.columns.value(i), was.value(i), now.value(i));
            }
        }
        for (auto r = after.rows.cbegin(); r != after.rows.cend(); ++r)
            if (!before.rows.contains(r.key()))
                out << QStringLiteral("+%1 %2").arg(table, r.value());
    }
    return out;
}

// Matches names without regard to case. A table without changes gives an empty TableDiff carrying
// the asked name, so callers can check its counts without first testing whether it is present.
TableDiff DbDiff::table(const QString& name) const
{
    for (const TableDiff& t : tables)
        if (t.table.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    TableDiff empty;
    empty.table = name;
    return empty;
}

QStringList DbDiff::tableNames() const
{
    QStringList out;
    for (const TableDiff& t : tables)
        out << t.table;
    return out;
}

// Lists added and removed tables, then one count line per table, followed by up to maxRowsPerTable
// rows of each kind. With 5 added rows and a cap of 3, it prints three + lines and then "  + ... 2
// more".
QString DbDiff::text(int maxRowsPerTable) const
{
    QStringList out;
    for (const QString& t : tablesAdded)
        out << QStringLiteral("table added: %1").arg(t);
    for (const QString& t : tablesRemoved)
        out << QStringLiteral("table removed: %1").arg(t);
    for (const TableDiff& t : tables) {
        out << QStringLiteral("%1: %2 added, %3 removed, %4 changed")
                   .arg(t.table)
                   .arg(t.added.size())
                   .arg(t.removed.size())
                   .arg(t.changed.size());
        const auto some = [&](const QStringList& rows, const char* mark) {
            for (int i = 0; i < rows.size() && i < maxRowsPerTable; ++i)
                out << QStringLiteral("  %1 %2").arg(QLatin1String(mark), rows[i]);
            if (rows.size() > maxRowsPerTable)
                out << QStringLiteral("  %1 ... %2 more").arg(QLatin1String(mark)).arg(rows.size() - maxRowsPerTable);
        };
        some(t.added, "+");
        some(t.removed, "-");
        for (int i = 0; i < t.changed.size() && i < maxRowsPerTable; ++i)
            out << QStringLiteral("  ~ %1\n    => %2").arg(t.changed[i].first, t.changed[i].second);
        if (t.changed.size() > maxRowsPerTable)
            out << QStringLiteral("  ~ ... %1 more").arg(t.changed.size() - maxRowsPerTable);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace qw::test
