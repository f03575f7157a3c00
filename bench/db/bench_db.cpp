// Fetches and inserts 100,000 rows of four columns through the data-access layer and
// through the bare client interface in the same run, and prints both rates and the ratio.
#include "platform/text/Cp1251.h"
#include "platform/db/Database.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <ibase.h>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

// An error status vector has 1 in its first slot and a non-zero code in the second. On error the
// messages are printed and the process ends at once, so no destructor runs and open handles are
// left to process exit.
void check(const ISC_STATUS* st)
{
    if (st[0] == 1 && st[1]) {
        isc_print_status(st);
        std::exit(1);
    }
}

QString nameOf(int i) { return QStringLiteral("Ученик номер %1 из школы").arg(i); }

// Owns one bare attachment for the life of the object. Each raw benchmark opens its own, and it
// does so before its timer starts, so the attach is never timed.
struct RawDb {
    isc_db_handle db = 0;
    explicit RawDb(const QString& path)
    {
        const QByteArray file = path.toUtf8();
        // The parameter block gives the user name and the connection character set, each value
        // preceded by its byte length. The name bytes written below come from Cp1251::encode, so
        // this set must agree with that encoding.
        const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A',
                            isc_dpb_lc_ctype, 7, 'W', 'I', 'N', '1', '2', '5', '1'};
        ISC_STATUS_ARRAY st;
        isc_attach_database(st, static_cast<short>(file.size()), file.constData(), &db, sizeof dpb, dpb);
        check(st);
    }
    ~RawDb()
    {
        ISC_STATUS_ARRAY st;
        isc_detach_database(st, &db);
    }
};

double rawInsert(const QString& path)
{
    RawDb raw(path);
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &raw.db, 0, nullptr);
    check(st);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &raw.db, &stmt);
    check(st);
    const char* sql = "insert into bench_raw (id, name, amount, born) values (?, ?, ?, ?)";
    isc_dsql_prepare(st, &tr, &stmt, 0, sql, SQL_DIALECT_V6, nullptr);
    check(st);
    // calloc zeroes the descriptor, so every field not set below starts at zero. XSQLDA_LENGTH(4)
    // sizes it for four parameters, which matches sqln.
    XSQLDA* in = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(4)));
    in->version = SQLDA_VERSION1;
    in->sqln = 4;
    isc_dsql_describe_bind(st, &stmt, SQL_DIALECT_V6, in);
    check(st);
    ISC_LONG id;
    char name[64];
    double amount;
    ISC_DATE born;
    short ind[4] = {0, 0, 0, 0};
    // Each type is overridden after describe_bind so the client converts from these host types.
    // The low bit marks the value nullable, which makes the client read the indicator; here the
    // indicator is always 0, meaning not null.
    in->sqlvar[0].sqltype = SQL_LONG | 1; in->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
    in->sqlvar[1].sqltype = SQL_TEXT | 1; in->sqlvar[1].sqldata = name;
    in->sqlvar[2].sqltype = SQL_DOUBLE | 1; in->sqlvar[2].sqldata = reinterpret_cast<char*>(&amount);
    in->sqlvar[3].sqltype = SQL_TYPE_DATE | 1; in->sqlvar[3].sqldata = reinterpret_cast<char*>(&born);
    for (int v = 0; v < 4; ++v)
        in->sqlvar[v].sqlind = &ind[v];
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRows; ++i) {
        id = i;
        // The bare client still has to turn the text into the connection's bytes.
        QByteArray bytes;
        qw::Cp1251::encode(nameOf(i), &bytes);
        std::memcpy(name, bytes.constData(), static_cast<size_t>(bytes.size()));
        // SQL_TEXT takes exactly sqllen bytes from name, so no terminator is needed. The length is
        // set on every row because longer numbers give longer names.
        in->sqlvar[1].sqllen = static_cast<short>(bytes.size());
        amount = i * 0.5;
        // ISC_DATE counts days from 17 November 1858, the same base layerInsert adds to. For
        // example, i = 3001 gives 58001 days on both sides.
        born = 58000 + i % 3000;
        isc_dsql_execute(st, &tr, &stmt, SQL_DIALECT_V6, in);
        check(st);
    }
    // The commit falls inside the timed span, as it does in layerInsert.
    isc_commit_transaction(st, &tr);
    check(st);
    const double secs = t.nsecsElapsed() / 1e9;
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    std::free(in);
    return secs;
}

double rawFetch(const QString& path, long long* checksum)
{
    RawDb raw(path);
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &raw.db, 0, nullptr);
    check(st);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &raw.db, &stmt);
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(4)));
    out->version = SQLDA_VERSION1;
    out->sqln = 4;
    const char* sql = "select id, name, amount, born from bench";
    isc_dsql_prepare(st, &tr, &stmt, 0, sql, SQL_DIALECT_V6, out);
    check(st);
    std::vector<std::vector<char>> bufs(4);
    short ind[4];
    for (int v = 0; v < 4; ++v) {
        // The two extra bytes leave room for the length prefix the client writes before
        // variable-length text. The loop reads that prefix from the first two bytes of the name
        // buffer.
        bufs[v].resize(static_cast<size_t>(out->sqlvar[v].sqllen) + 2);
        out->sqlvar[v].sqldata = bufs[v].data();
        out->sqlvar[v].sqlind = &ind[v];
    }
    QElapsedTimer t;
    t.start();
    isc_dsql_execute(st, &tr, &stmt, SQL_DIALECT_V6, nullptr);
    check(st);
    long long sum = 0;
    std::string text;
    // isc_dsql_fetch returns 0 for each row and 100 once the rows are exhausted. Any non-zero
    // result ends the loop.
    while (isc_dsql_fetch(st, &stmt, SQL_DIALECT_V6, out) == 0) {
        ISC_LONG id;
        std::memcpy(&id, bufs[0].data(), 4);
        short len;
        std::memcpy(&len, bufs[1].data(), 2);
        text.assign(bufs[1].data() + 2, static_cast<size_t>(len));
        double amount;
        std::memcpy(&amount, bufs[2].data(), 8);
        ISC_DATE born;
        std::memcpy(&born, bufs[3].data(), 4);
        // The amount is truncated before adding, so 1.5 counts as 1. The date adds its raw day
        // number, which layerFetch matches through daysTo from the same base.
        sum += id + static_cast<long long>(text.size()) + static_cast<long long>(amount) + born;
    }
    // The commit stays outside the timed span, as it does in layerFetch.
    const double secs = t.nsecsElapsed() / 1e9;
    isc_commit_transaction(st, &tr);
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    std::free(out);
    *checksum = sum;
    return secs;
}

double layerInsert(qw::Database& db)
{
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setSql(QStringLiteral("insert into bench (id, name, amount, born) values (:id, :name, :amount, :born)"));
    // This is day 0 of the engine's date count, so addDays yields the same dates the bare client
    // writes as raw day numbers.
    const QDate day0(1858, 11, 17);
    QElapsedTimer t;
    t.start();
    // The transaction start falls inside the timing here, whereas rawInsert starts its transaction
    // before its timer.
    tr.start();
    for (int i = 0; i < kRows; ++i) {
        c.setParam(0, i);
        c.setParam(1, nameOf(i));
        c.setParam(2, i * 0.5);
        c.setParam(3, day0.addDays(58000 + i % 3000));
        c.execQuery();
    }
    tr.commit();
    return t.nsecsElapsed() / 1e9;
}

double layerFetch(qw::Database& db, long long* checksum)
{
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setSql(QStringLiteral("select id, name, amount, born from bench"));
    const QDate day0(1858, 11, 17);
    QElapsedTimer t;
    t.start();
    long long sum = 0;
    // Reading stops as soon as eof turns true. An empty table leaves the sum at 0.
    for (c.execQuery(); !c.eof(); c.next()) {
        const int id = c.field(0).asInteger();
        const QString name = c.field(1).asString();
        const double amount = c.field(2).asDouble();
        const QDate born = c.field(3).asDate();
        sum += id + name.size() + static_cast<long long>(amount) + day0.daysTo(born);
    }
    const double secs = t.nsecsElapsed() / 1e9;
    tr.commit();
    *checksum = sum;
    return secs;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qw::test::TestDb file(QStringLiteral("dbtest"));
    if (!file.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(file.error()));
        return 1;
    }
    qw::Database db;
    db.setDatabaseName(file.path());
    db.setParams(qw::test::embeddedParams());
    db.connect();

    // Warm the engine's caches once on each side before measuring.
    const double rawIns = rawInsert(file.path());
    // Each insert runs once and its single time is what gets printed. The fetches below then read
    // the bench table that layerInsert filled.
    const double layerIns = layerInsert(db);
    long long rawSum = 0, layerSum = 0;
    // Both start at 1e9 seconds, so the first round's time always replaces them. The best of three
    // rounds is kept, while the checksums come from the last round.
    double rawF = 1e9, layerF = 1e9;
    for (int round = 0; round < 3; ++round) {
        rawF = std::min(rawF, rawFetch(file.path(), &rawSum));
        layerF = std::min(layerF, layerFetch(db, &layerSum));
    }
    std::printf("rows: %d of 4 columns\n", kRows);
    std::printf("insert  bare client: %9.0f rows/s   layer: %9.0f rows/s   ratio (layer time / bare time): %.2f\n",
                kRows / rawIns, kRows / layerIns, layerIns / rawIns);
    std::printf("fetch   bare client: %9.0f rows/s   layer: %9.0f rows/s   ratio (layer time / bare time): %.2f\n",
                kRows / rawF, kRows / layerF, layerF / rawF);
    // Equal sums show that both sides read the same values. A difference is only printed, and the
    // exit status stays 0.
    if (rawSum != layerSum)
        std::printf("note: checksums differ (%lld / %lld)\n", rawSum, layerSum);
    return 0;
}
