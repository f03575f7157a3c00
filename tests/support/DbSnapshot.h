#pragma once

// Whole-database comparison for tests of write paths: every user table read as sorted rows
// (all columns, blobs by their hash), and the rows added, removed and changed between two
// readings. Counts and single columns hide faults that move a link's far end or rewrite a
// name in place; this does not.
//
//     const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(db);
//     ... drive the form, answer "Нет" ...
//     const qw::test::DbDiff d = qw::test::DbSnapshot::take(db).diff(before);
//     QVERIFY2(d.isEmpty(), qPrintable(d.text()));

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qw {
class Database;
}

namespace qw::test {

// One table's rows. A row is its columns' values as text joined by " | " in column order;
// rows are matched between two readings by their primary key (the whole row when the table
// has none).
struct TableRows {
    QStringList columns;
    QVector<int> keyColumns;     // indexes into columns; empty when the table has no primary key
    QMap<QString, QString> rows; // key text -> row text, sorted by key
};

struct TableDiff {
    QString table;
    QStringList added;                          // rows of the later reading only
    QStringList removed;                        // rows of the earlier reading only
    QVector<QPair<QString, QString>> changed;   // same key, other values: (earlier, later)
    bool isEmpty() const { return added.isEmpty() && removed.isEmpty() && changed.isEmpty(); }
};

struct DbDiff {
    QVector<TableDiff> tables; // only tables that differ, by name
    QStringList tablesAdded, tablesRemoved;
    bool isEmpty() const { return tables.isEmpty() && tablesAdded.isEmpty() && tablesRemoved.isEmpty(); }
    // The differing table, or an empty one.
    TableDiff table(const QString& name) const;
    // The tables that differ, by name.
    QStringList tableNames() const;
    // Readable: one block per table, "+ row", "- row", "~ before => after" (rows cut at
    // `maxRowsPerTable` per kind).
    QString text(int maxRowsPerTable = 20) const;
};

class DbSnapshot {
public:
    // Reads every user table (not views, not temporary tables) through the given open
    // connection in a transaction of its own, so only what is committed is seen.
    static DbSnapshot take(Database& db, const QStringList& skipTables = {});
    // Opens the file (or server name) with the given parameter lines for the reading only.
    static DbSnapshot take(const QString& databaseName, const QStringList& params, const QStringList& skipTables = {});

    // What changed from `earlier` to this reading.
    DbDiff diff(const DbSnapshot& earlier) const;
    // The same, value by value, one a line: "TABLE key COLUMN: before => after" for each
    // changed value of a row, "+TABLE row" and "-TABLE row" for a row added or removed,
    // "+TABLE" and "-TABLE" for a table. A test lists the exact changes a write may make
    // and sees everything else it made.
    QStringList changes(const DbSnapshot& earlier) const;

    const QMap<QString, TableRows>& tables() const { return m_tables; }

private:
    QMap<QString, TableRows> m_tables;
};

} // namespace qw::test
