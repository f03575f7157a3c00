/*
 * Wraps one Firebird DSQL statement. parseSql turns named or positional markers into `?` and
 * records their names and offsets, and setSql and setParam fill a value per distinct name. prepare
 * allocates the handle and describes the input and output XSQLDA blocks. execute restores the
 * described input types, binds values into an aligned buffer and runs the statement, either
 * opening a cursor or taking a single row. The getters then decode the current row from the output
 * buffer that setupOutput laid out. The statement registers itself with its Database and, while a
 * cursor is open, with its Transaction, and those call back into close, transactionEnding and
 * databaseGone.
 */
#include "platform/db/StatementCore.h"

#include "platform/db/Database.h"
#include "platform/db/FbStatus.h"

#include <cstdlib>
#include <cstring>

namespace qw {

namespace {

constexpr int kJulianOfFbDay0 = 2400001;  // 17 November 1858, day 0 of ISC_DATE

// Allocates a zeroed descriptor with room for n variables, but never fewer than one, so a
// statement with no columns or markers still gets a valid block to describe into.
XSQLDA* allocDa(int n)
{
    if (n < 1)
        n = 1;
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!da)
        throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

// Casts the opaque descriptor pointers kept in the members back to their real type.
XSQLDA* da(void* p) { return static_cast<XSQLDA*>(p); }

// Identifier rules for markers: a name starts with a letter or underscore, and later characters
// may also be digits or `$`.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Picks the error text for reading a row that is gone: one for a cursor ended by its transaction,
// one for a plain missing row.
QString closedMessage(bool byTransaction)
{
    return byTransaction ? QStringLiteral("Курсор закрыт: транзакция, в которой он был открыт, завершена")
                         : QStringLiteral("Курсор закрыт: нет текущей записи");
}

// Applies a negative decimal scale by dividing by ten once per digit, e.g. 12345 with scale -2
// gives 123.45; a scale of zero or above leaves the value unchanged.
double scaled(qint64 v, int scale)
{
    double d = static_cast<double>(v);
    for (int i = 0; i < -scale; ++i)
        d /= 10.0;
    return d;
}

} // namespace

// Copies quoted strings and comments verbatim so markers inside them are left alone. Each `:name`,
// `?name` or bare `?` becomes `?` in out.text, while names keeps one upper-cased entry per
// distinct name. For `a = :A and b = :a or c = ?` the result has names [A, 3] and positions [0, 0,
// 1], because the bare marker is named after its ordinal.
ParsedSql parseSql(const QString& sql, bool paramCheck)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Records the marker's start and length in the original text, then maps it to a name slot. A
    // name seen before reuses its slot, so one value feeds every occurrence.
    auto addName = [&out, &i](const QString& name, qsizetype length) {
        out.spans.append({i, length});
        const QString key = name.toUpper();
        qsizetype idx = out.names.indexOf(key);
        if (idx < 0) {
            out.names << key;
            idx = out.names.size() - 1;
        }
        out.positions << static_cast<int>(idx);
    };
    while (i < n) {
        const QChar c = sql.at(i);
        // A doubled quote inside a quoted run is an escaped quote and does not end it. An
        // unterminated quote runs to the end of the text, and the clamp on the copy keeps mid
        // within bounds.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j points at the closing quote, so the quote itself is copied and scanning resumes
            // after it.
            out.text += sql.mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // The newline is not consumed here, so the next iteration copies it as ordinary text.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the text.
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.text += sql.mid(i, j - i);
            i = j;
        } else if (paramCheck && (c == QLatin1Char(':') || c == QLatin1Char('?'))) {
            // The recorded span covers the prefix character plus the name, so sqlWithValues
            // replaces the whole marker.
            if (i + 1 < n && isIdentStart(sql.at(i + 1))) {
                qsizetype j = i + 1;
                while (j < n && isIdentChar(sql.at(j)))
                    ++j;
                addName(sql.mid(i + 1, j - i - 1), j - i);
                out.text += QLatin1Char('?');
                i = j;
            } else if (c == QLatin1Char('?')) {
                // A bare marker: positional, named by its number.
                addName(QString::number(out.positions.size() + 1), 1);
                // A `:` not followed by an identifier start falls through to the next branch and
                // is copied as is.
                out.text += QLatin1Char('?');
                ++i;
            } else {
                out.text += c;
                ++i;
            }
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

namespace {

// Renders a value as an SQL literal for display. Null or invalid values become NULL, booleans
// become 1 or 0, doubles keep 17 significant digits, byte arrays become x'hex', and text-like
// values are quoted with inner quotes doubled.
QString sqlLiteral(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    const auto quoted = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return quoted(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return quoted(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    case QMetaType::QDateTime:
        return quoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QByteArray:
        return QStringLiteral("x'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    default:
        if (v.metaType() == QMetaType::fromType<DbTimestamp>())
            return quoted(v.value<DbTimestamp>().toString());
        return quoted(v.toString());
    }
}

} // namespace

// Builds a readable copy of the SQL with known values substituted in place of their markers. Value
// names are matched case-insensitively, and markers without a value keep their original text.
QString sqlWithValues(const QString& sql, const QVariantMap& values)
{
    QHash<QString, QVariant> byName;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        byName.insert(it.key().toUpper(), it.value());
    const ParsedSql parsed = parseSql(sql);
    QString out = sql;
    // Replacing from the last span backwards keeps the recorded offsets of earlier spans valid
    // while later text changes length.
    for (qsizetype k = parsed.spans.size() - 1; k >= 0; --k) {
        const auto found = byName.constFind(parsed.names[parsed.positions[k]]);
        if (found != byName.cend())
            out.replace(parsed.spans[k].first, parsed.spans[k].second, sqlLiteral(*found));
    }
    return out;
}

// A null transaction means the statement follows the database's default transaction; see
// transaction().
StatementCore::StatementCore(Database* db, Transaction* tr)
{
    setDatabase(db);
    m_tr = tr;
}

StatementCore::~StatementCore()
{
    try {
        // Exceptions are swallowed because a destructor must not throw.
        unprepare();
    } catch (...) {
    }
    // close() inside unprepare normally clears m_cursorTr; this covers the case where unprepare
    // threw before reaching that point.
    if (m_cursorTr)
        m_cursorTr->detach(this);
    if (m_db)
        m_db->detach(this);
    // The descriptors come from calloc in allocDa, so they are released with free.
    std::free(m_in);
    std::free(m_out);
}

void StatementCore::setDatabase(Database* db)
{
    if (db == m_db)
        return;
    // The prepared handle belongs to the old connection, so it is dropped before switching.
    unprepare();
    if (m_db)
        m_db->detach(this);
    m_db = db;
    if (m_db)
        m_db->attach(this);
}

void StatementCore::setTransaction(Transaction* tr)
{
    if (tr == m_tr)
        return;
    // Only the open cursor is tied to a transaction; the prepared handle stays valid.
    close();
    m_tr = tr;
}

Transaction* StatementCore::transaction() const
{
    if (m_tr)
        return m_tr;
    return m_db ? m_db->defaultTransaction() : nullptr;
}

// The same text leaves the prepared statement intact. An empty text is always reparsed because its
// parsed text is empty. A new text resets all parameter values.
void StatementCore::setSql(const QString& sql)
{
    if (sql == m_sql && m_parsed.text.size())
        return;
    unprepare();
    m_sql = sql;
    m_parsed = parseSql(sql, m_paramCheck);
    // One value slot per distinct name, in names order, so indexes from paramIndex index m_values
    // directly.
    m_values = QVector<QVariant>(m_parsed.names.size());
}

// Returns -1 for unknown names; lookup is case-insensitive, matching the upper-cased keys from
// parseSql.
int StatementCore::paramIndex(const QString& name) const
{
    const QString key = name.toUpper();
    return static_cast<int>(m_parsed.names.indexOf(key));
}

// Indexes are name slots, not marker positions: a name used twice has one index.
void StatementCore::setParam(int index, const QVariant& value)
{
    if (index < 0 || index >= m_values.size())
        throw DbError(QStringLiteral("Неверный номер параметра: %1").arg(index));
    m_values[index] = value;
}

void StatementCore::setParam(const QString& name, const QVariant& value)
{
    const int idx = paramIndex(name);
    if (idx < 0)
        throw DbError(QStringLiteral("Параметр \"%1\" не найден в запросе").arg(name));
    m_values[idx] = value;
}

QVariant StatementCore::param(const QString& name) const
{
    const int idx = paramIndex(name);
    return idx < 0 ? QVariant() : m_values[idx];
}

// Keeps the slot count and sets every value to null, which binds as SQL NULL.
void StatementCore::clearParams()
{
    for (auto& v : m_values)
        v = QVariant();
}

// Both a database and an effective transaction are required before anything is sent to the server.
void StatementCore::requireDb() const
{
    if (!m_db)
        throw DbError(QStringLiteral("Запрос не связан с базой данных"));
    if (!transaction())
        throw DbError(QStringLiteral("Запрос не связан с транзакцией"));
}

// Does nothing when already prepared. The handle is stored in m_stmt only after every step
// succeeded, so a failure leaves the statement unprepared and drops the server handle through
// fail.
void StatementCore::prepare()
{
    if (prepared())
        return;
    requireDb();
    if (m_sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Текст запроса пуст"));
    // Connects and starts the transaction on demand, because preparing needs a live transaction
    // handle.
    if (!m_db->connected())
        m_db->connect();
    Transaction* tr = transaction();
    tr->startIfNeeded();

    const QByteArray text = m_db->encodeText(m_parsed.text);
    ISC_STATUS_ARRAY status;
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, m_db->handlePtr(), &stmt);
    checkStatus(status, m_db);

    // Drops the half-built handle before throwing so no server statement leaks.
    auto fail = [&](const ISC_STATUS* st) {
        ISC_STATUS_ARRAY ignored;
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
        throwStatus(st, m_db);
    };

    std::free(m_out);
    // Sixteen output slots are a first guess; when the server reports more columns in sqld, the
    // block is reallocated and described again.
    m_out = allocDa(16);
    isc_dsql_prepare(status, tr->handlePtr(), &stmt, static_cast<unsigned short>(qMin<qsizetype>(text.size(), 65535)),
                     text.constData(), SQL_DIALECT_V6, da(m_out));
    if (status[0] == 1 && status[1])
        fail(status);
    // The prepare call takes a 16-bit length, so a longer text cannot be passed whole and is
    // rejected after dropping the handle.
    if (text.size() > 65535) {
        ISC_STATUS_ARRAY st{};
        fail(st);
    }
    if (da(m_out)->sqld > da(m_out)->sqln) {
        const int n = da(m_out)->sqld;
        std::free(m_out);
        m_out = allocDa(n);
        isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, da(m_out));
        if (status[0] == 1 && status[1])
            fail(status);
    }
    std::free(m_in);
    // Sized to the markers found by parseSql; if the server counts more inputs, the block grows
    // and is described again.
    m_in = allocDa(qMax<int>(1, static_cast<int>(m_parsed.positions.size())));
    isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, da(m_in));
    if (status[0] == 1 && status[1])
        fail(status);
    if (da(m_in)->sqld > da(m_in)->sqln) {
        const int n = da(m_in)->sqld;
        std::free(m_in);
        m_in = allocDa(n);
        isc_dsql_describe_bind(status, &stmt, SQL_DIALECT_V6, da(m_in));
        if (status[0] == 1 && status[1])
            fail(status);
    }
    // With paramCheck on, every server marker must match a parsed marker, because bindParams maps
    // them by position.
    if (m_paramCheck && da(m_in)->sqld != m_parsed.positions.size()) {
        ISC_STATUS_ARRAY ignored;
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
        throw DbError(QStringLiteral("Число параметров запроса (%1) не совпадает с числом, найденным сервером (%2)")
                          .arg(m_parsed.positions.size())
                          .arg(da(m_in)->sqld));
    }

    // Asks the server for the statement kind. The reply is the item code, a 2-byte little-endian
    // length, then the value, which m_type keeps for isSelect, rowsAffected and execute.
    const char item = isc_info_sql_stmt_type;
    char info[16];
    isc_dsql_sql_info(status, &stmt, 1, &item, sizeof info, info);
    if (status[0] == 1 && status[1])
        fail(status);
    m_type = 0;
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        m_type = static_cast<int>(isc_vax_integer(info + 3, len));
    }
    m_stmt = stmt;
    const char* described = reinterpret_cast<const char*>(m_in);
    // Snapshots the input descriptor bytes as the server described them, because bindParams
    // overwrites types and lengths on every run.
    m_inDescribed.assign(described, described + XSQLDA_LENGTH(da(m_in)->sqln));
    setupOutput();
}

// Resets the input descriptor to the prepare-time snapshot. m_in must still be the block that was
// snapshotted.
void StatementCore::restoreInputDescription()
{
    std::memcpy(m_in, m_inDescribed.data(), m_inDescribed.size());
}

// Clears m_sql and m_parsed so that setSql's same-text shortcut cannot skip reparsing in the new
// mode; the reparse also unprepares.
void StatementCore::setParamCheck(bool on)
{
    if (on == m_paramCheck)
        return;
    m_paramCheck = on;
    const QString sql = m_sql;
    m_sql.clear();
    m_parsed = ParsedSql();
    if (!sql.isEmpty())
        setSql(sql);
}

// Lays out one buffer for the whole row. The first pass measures it and the second points each
// variable into it, so the buffer is never reallocated after the pointers are set.
void StatementCore::setupOutput()
{
    XSQLDA* out = da(m_out);
    size_t total = 0;
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        size_t len = static_cast<size_t>(v.sqllen);
        // Variable-length columns carry a 2-byte length before their data.
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        // Each column starts on an 8-byte boundary. For an INTEGER then a VARCHAR(10), the offsets
        // are 0 and 8, the total is 20, and 28 bytes are allocated with the slack.
        total = (total + 7) & ~size_t(7);
        total += len;
    }
    m_outBuf.assign(total + 8, 0);
    m_outInd.assign(static_cast<size_t>(qMax<int>(1, out->sqld)), 0);
    size_t off = 0;
    m_fieldNames.clear();
    m_fieldIndex.clear();
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        size_t len = static_cast<size_t>(v.sqllen);
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        off = (off + 7) & ~size_t(7);
        v.sqldata = m_outBuf.data() + off;
        v.sqlind = &m_outInd[static_cast<size_t>(i)];
        v.sqltype |= 1;  // always receive the null indicator
        off += len;
        const QString name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        m_fieldNames << name;
        const QString key = name.toUpper();
        // When aliases repeat, lookup by name finds the first column; fieldName still reports each
        // one.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
}

// Fills the input descriptor from the parameter values. The first pass decides each marker's wire
// type and size and writes blob values to the server. The second pass lays the values into m_inBuf
// on 8-byte boundaries and retypes each variable, so the server converts from the value's type to
// the column's.
void StatementCore::bindParams()
{
    XSQLDA* in = da(m_in);
    const int n = in->sqld;
    m_inInd.assign(static_cast<size_t>(qMax(1, n)), 0);
    // First pass: sizes, so that the buffer never moves once pointers are taken.
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<size_t> sizes(static_cast<size_t>(n), 0);
    std::vector<short> types(static_cast<size_t>(n), 0);
    std::vector<ISC_QUAD> blobs(static_cast<size_t>(n));
    Transaction* tr = transaction();
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        // Markers map to name slots only when paramCheck is on; otherwise there is no slot and
        // every marker binds NULL.
        const int slot = m_paramCheck ? m_parsed.positions[i] : -1;
        const QVariant value = slot >= 0 ? m_values[slot] : QVariant();
        const short described = v.sqltype & ~1;
        const auto ui = static_cast<size_t>(i);
        // -1 marks NULL; it takes no buffer space.
        if (!value.isValid() || value.isNull()) {
            types[ui] = -1;
            continue;
        }
        // Blob columns are filled before execution: the value is written as a new blob in the
        // current transaction and only its id is bound. Non-byte values are encoded as text first.
        if (described == SQL_BLOB) {
            QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                       : m_db->encodeText(value.toString());
            isc_blob_handle bh = 0;
            ISC_QUAD id{};
            ISC_STATUS_ARRAY status;
            // Segments are written in chunks of at most 32768 bytes, which fits the unsigned short
            // length; a failed write cancels the blob before throwing.
            isc_create_blob2(status, m_db->handlePtr(), tr->handlePtr(), &bh, &id, 0, nullptr);
            checkStatus(status, m_db);
            const char* p = bytes.constData();
            qsizetype left = bytes.size();
            while (left > 0) {
                const auto chunk = static_cast<unsigned short>(qMin<qsizetype>(left, 32768));
                isc_put_segment(status, &bh, chunk, p);
                if (status[0] == 1 && status[1]) {
                    ISC_STATUS_ARRAY ignored;
                    isc_cancel_blob(ignored, &bh);
                    throwStatus(status, m_db);
                }
                p += chunk;
                left -= chunk;
            }
            isc_close_blob(status, &bh);
            checkStatus(status, m_db);
            blobs[ui] = id;
            types[ui] = SQL_BLOB;
            sizes[ui] = sizeof(ISC_QUAD);
            continue;
        }
        // A DbTimestamp without a valid date binds as a time of day only.
        if (value.metaType() == QMetaType::fromType<DbTimestamp>()) {
            const bool stamp = value.value<DbTimestamp>().date.isValid();
            types[ui] = stamp ? SQL_TIMESTAMP : SQL_TYPE_TIME;
            sizes[ui] = stamp ? 8 : 4;
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            // A boolean binds natively only when the column is boolean; otherwise it binds as the
            // integer 0 or 1.
            if (described == SQL_BOOLEAN) {
                types[ui] = SQL_BOOLEAN;
                sizes[ui] = 1;
            } else {
                types[ui] = SQL_INT64;
                sizes[ui] = 8;
            }
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            // All integer kinds widen to a 64-bit integer with scale 0, leaving the server to
            // rescale for NUMERIC columns.
            types[ui] = SQL_INT64;
            sizes[ui] = 8;
            break;
        case QMetaType::Float:
            types[ui] = SQL_FLOAT;
            sizes[ui] = 4;
            break;
        case QMetaType::Double:
            types[ui] = SQL_DOUBLE;
            sizes[ui] = 8;
            break;
        case QMetaType::QDate:
            types[ui] = SQL_TYPE_DATE;
            sizes[ui] = 4;
            break;
        case QMetaType::QTime:
            types[ui] = SQL_TYPE_TIME;
            sizes[ui] = 4;
            break;
        case QMetaType::QDateTime:
            types[ui] = SQL_TIMESTAMP;
            sizes[ui] = 8;
            break;
        case QMetaType::QByteArray:
            texts[ui] = value.toByteArray();
            types[ui] = SQL_TEXT;
            sizes[ui] = static_cast<size_t>(texts[ui].size());
            break;
        default:
            texts[ui] = m_db->encodeText(value.toString());
            types[ui] = SQL_TEXT;
            sizes[ui] = static_cast<size_t>(texts[ui].size());
            break;
        }
        // Text values are limited to 32765 bytes.
        if (types[ui] == SQL_TEXT && sizes[ui] > 32765)
            throw DbError(QStringLiteral("Значение параметра \"%1\" слишком длинное").arg(m_parsed.names[slot]));
    }
    // Repeats the alignment rule used when placing the values below, so the total matches the
    // offsets exactly; 8 spare bytes are added on allocation.
    size_t total = 0;
    for (size_t s : sizes)
        total = ((total + 7) & ~size_t(7)) + s;
    m_inBuf.assign(total + 8, 0);
    size_t off = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        const auto ui = static_cast<size_t>(i);
        off = (off + 7) & ~size_t(7);
        char* p = m_inBuf.data() + off;
        off += sizes[ui];
        const int slot = m_paramCheck ? m_parsed.positions[i] : -1;
        const QVariant value = slot >= 0 ? m_values[slot] : QVariant();
        v.sqlind = &m_inInd[ui];
        // A NULL still gets a data pointer, because the descriptor needs one even when the
        // indicator says NULL.
        if (types[ui] == -1) {
            // NULL: keep the described type, only the indicator says it.
            v.sqltype = static_cast<short>((v.sqltype & ~1) | 1);
            m_inInd[ui] = -1;
            v.sqldata = p;
            continue;
        }
        m_inInd[ui] = 0;
        v.sqldata = p;
        switch (types[ui]) {
        case SQL_BLOB:
            std::memcpy(p, &blobs[ui], sizeof(ISC_QUAD));
            v.sqltype = SQL_BLOB | 1;
            break;
        case SQL_BOOLEAN:
            *p = value.toBool() ? 1 : 0;
            v.sqltype = SQL_BOOLEAN | 1;
            v.sqllen = 1;
            break;
        case SQL_INT64: {
            // Values are copied with memcpy because the slot, though 8-byte aligned, is raw char
            // storage.
            const qint64 x = value.toLongLong();
            std::memcpy(p, &x, 8);
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = 8;
            v.sqlscale = 0;
            break;
        }
        case SQL_FLOAT: {
            const float x = value.toFloat();
            std::memcpy(p, &x, 4);
            v.sqltype = SQL_FLOAT | 1;
            v.sqllen = 4;
            v.sqlscale = 0;
            break;
        }
        case SQL_DOUBLE: {
            const double x = value.toDouble();
            std::memcpy(p, &x, 8);
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = 8;
            v.sqlscale = 0;
            break;
        }
        case SQL_TYPE_DATE: {
            // Firebird counts days from its day 0, so 2000-01-01, Julian day 2451545, is sent as
            // 51544.
            const ISC_DATE d = static_cast<ISC_DATE>(value.toDate().toJulianDay() - kJulianOfFbDay0);
            std::memcpy(p, &d, 4);
            v.sqltype = SQL_TYPE_DATE | 1;
            v.sqllen = 4;
            break;
        }
        case SQL_TYPE_TIME: {
            // Time and timestamp values go through DbTimestamp::of, which supplies the raw ticks.
            const ISC_TIME t = DbTimestamp::of(value)->ticks;
            std::memcpy(p, &t, 4);
            v.sqltype = SQL_TYPE_TIME | 1;
            v.sqllen = 4;
            break;
        }
        case SQL_TIMESTAMP: {
            const DbTimestamp exact = *DbTimestamp::of(value);
            ISC_TIMESTAMP ts;
            ts.timestamp_date = static_cast<ISC_DATE>(exact.date.toJulianDay() - kJulianOfFbDay0);
            ts.timestamp_time = exact.ticks;
            std::memcpy(p, &ts, 8);
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqllen = 8;
            break;
        }
        case SQL_TEXT: {
            // When the column is not character-typed, its described subtype does not carry over to
            // the text descriptor, so it is reset to 0.
            const short described = v.sqltype & ~1;
            if (described != SQL_TEXT && described != SQL_VARYING)
                v.sqlsubtype = 0;
            std::memcpy(p, texts[ui].constData(), static_cast<size_t>(texts[ui].size()));
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = static_cast<ISC_SHORT>(texts[ui].size());
            v.sqlscale = 0;
            break;
        }
        }
    }
}

// Selects, including SELECT ... FOR UPDATE, are the statement kinds that open a cursor in execute.
bool StatementCore::isSelect() const
{
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

// Returns -1 for statement kinds other than insert, update and delete, or when nothing is
// prepared. Otherwise it reads the matching count from the server's per-request record counts, and
// returns 0 when that count is absent from the reply.
int StatementCore::rowsAffected() const
{
    char wanted;
    switch (m_type) {
    case isc_info_sql_stmt_insert: wanted = isc_info_req_insert_count; break;
    case isc_info_sql_stmt_update: wanted = isc_info_req_update_count; break;
    case isc_info_sql_stmt_delete: wanted = isc_info_req_delete_count; break;
    default: return -1;
    }
    if (!m_stmt)
        return -1;
    ISC_STATUS_ARRAY status;
    const char item = isc_info_sql_records;
    char info[64];
    isc_dsql_sql_info(status, const_cast<isc_stmt_handle*>(&m_stmt), 1, &item, sizeof info, info);
    checkStatus(status, m_db);
    if (info[0] != isc_info_sql_records)
        throw DbError(QStringLiteral("Сервер не сообщил число записей, измененных инструкцией"));
    // isc_info_sql_records, its length, then (item, length, count) triples to isc_info_end.
    const char* p = info + 3;
    // Each triple is bounds-checked against the 64-byte reply before its count is read.
    const char* const end = info + sizeof info;
    while (p + 3 <= end && *p != isc_info_end) {
        const char kind = *p;
        const short len = static_cast<short>(isc_vax_integer(p + 1, 2));
        if (len < 0 || p + 3 + len > end)
            break;
        if (kind == wanted)
            return static_cast<int>(isc_vax_integer(p + 3, len));
        p += 3 + len;
    }
    return 0;
}

// Runs the statement, preparing it first if needed. Any earlier cursor is closed and the blob
// cache reset. A select leaves its first row current when there is one.
void StatementCore::execute()
{
    requireDb();
    close();
    prepare();
    Transaction* tr = transaction();
    tr->startIfNeeded();
    // Binding coerces the input descriptors to the values' types: start each run from
    // the server's description.
    ISC_STATUS_ARRAY status;
    // With no inputs, a null descriptor is passed to the server instead of an empty one.
    XSQLDA* in = da(m_in);
    restoreInputDescription();
    bindParams();
    m_closedByTransaction = false;
    XSQLDA* inArg = in->sqld > 0 ? in : nullptr;
    m_blobCache.clear();
    // Execution then takes one of three paths: a select opens a cursor, a procedure with outputs
    // returns one row at once, and anything else returns no row.
    m_singleton = false;
    if (isSelect()) {
        isc_dsql_execute(status, tr->handlePtr(), &m_stmt, SQL_DIALECT_V6, inArg);
        checkStatus(status, m_db);
        m_cursorOpen = true;
        // The cursor is bound to the transaction it runs in and registers with it, so ending that
        // transaction reaches transactionEnding.
        m_cursorTr = tr;
        tr->attach(this);
        m_eof = false;
        // Fetching right away means value() works immediately after execute; an empty result
        // leaves eof set and the cursor closed.
        fetch();
    } else if (m_type == isc_info_sql_stmt_exec_procedure && da(m_out)->sqld > 0) {
        // Procedures with outputs fill m_out directly in a single call, so no cursor is opened.
        isc_dsql_execute2(status, tr->handlePtr(), &m_stmt, SQL_DIALECT_V6, inArg, da(m_out));
        checkStatus(status, m_db);
        m_singleton = true;
        m_rowValid = true;
        m_eof = false;
    } else {
        isc_dsql_execute(status, tr->handlePtr(), &m_stmt, SQL_DIALECT_V6, inArg);
        checkStatus(status, m_db);
        m_rowValid = false;
        m_eof = true;
    }
}

// Moves to the next row and returns false at the end.
bool StatementCore::fetch()
{
    m_blobCache.clear();
    // A procedure's single row was already current after execute, so the next fetch only ends it.
    if (m_singleton) {
        m_singleton = false;
        m_rowValid = false;
        m_eof = true;
        return false;
    }
    // Fetching past the end returns false again; fetching with no cursor and no end reached throws
    // the no-row error.
    if (!m_cursorOpen) {
        if (m_eof)
            return false;
        throw DbError(closedMessage(false));
    }
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &m_stmt, SQL_DIALECT_V6, da(m_out));
    // 100 is the server's end-of-cursor code; the cursor is closed at once so it does not stay
    // open in the transaction.
    if (rc == 100) {
        close();
        m_eof = true;
        return false;
    }
    // A failed fetch also closes the cursor before the error is raised.
    if (status[0] == 1 && status[1]) {
        close();
        throwStatus(status, m_db);
    }
    m_rowValid = true;
    m_eof = false;
    return true;
}

// Ends the current result but keeps the prepared handle, so execute can run again without
// preparing. It is safe to call when nothing is open.
void StatementCore::close()
{
    m_rowValid = false;
    m_singleton = false;
    m_eof = true;
    m_blobCache.clear();
    if (m_cursorOpen) {
        m_cursorOpen = false;
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_stmt, DSQL_close);
    }
    // Unregistering from the transaction stops transactionEnding from being called for a cursor
    // that no longer exists.
    if (m_cursorTr) {
        m_cursorTr->detach(this);
        m_cursorTr = nullptr;
    }
}

void StatementCore::transactionEnding()
{
    // The server closes the cursor with the transaction; close it first so that the
    // statement can run again, and remember why the row is gone.
    const bool hadRow = m_rowValid || m_cursorOpen;
    close();
    // Only a statement that had a row gets the transaction-specific message, so checkRow can
    // explain why the row vanished.
    if (hadRow)
        m_closedByTransaction = true;
}

// Without a live connection the handle is only forgotten, since it cannot be freed on the server.
void StatementCore::freeHandle()
{
    if (m_stmt) {
        ISC_STATUS_ARRAY status;
        if (m_db && m_db->connected())
            isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
        m_stmt = 0;
    }
}

// Closes any cursor, then drops the server handle, so the next execute prepares again.
void StatementCore::unprepare()
{
    close();
    freeHandle();
}

// Called when the database goes away: handles from that connection are no longer valid, so they
// are cleared without any server call.
void StatementCore::databaseGone()
{
    m_cursorOpen = false;
    m_rowValid = false;
    m_stmt = 0;
    m_db = nullptr;
}

// Reports zero columns until the statement is prepared.
int StatementCore::fieldCount() const
{
    return m_stmt && m_out ? da(m_out)->sqld : 0;
}

QString StatementCore::fieldName(int i) const
{
    return i >= 0 && i < m_fieldNames.size() ? m_fieldNames[i] : QString();
}

// Case-insensitive; returns -1 for unknown names.
int StatementCore::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

// Every row getter calls this first, so reads without a current row or with a bad index throw
// instead of touching stale buffers.
void StatementCore::checkRow(int i) const
{
    if (!m_rowValid)
        throw DbError(closedMessage(m_closedByTransaction));
    if (i < 0 || i >= fieldCount())
        throw DbError(QStringLiteral("Нет поля с номером %1").arg(i));
}

// A negative indicator means NULL; setupOutput forced every column to report one.
bool StatementCore::isNull(int i) const
{
    checkRow(i);
    return *da(m_out)->sqlvar[i].sqlind < 0;
}

// Unlike the row getters, this only checks the column metadata and needs no current row.
bool StatementCore::isBlob(int i) const
{
    return i >= 0 && i < fieldCount() && (da(m_out)->sqlvar[i].sqltype & ~1) == SQL_BLOB;
}

// Subtype 1 marks a text blob, which value() decodes as text.
bool StatementCore::isTextBlob(int i) const
{
    return isBlob(i) && da(m_out)->sqlvar[i].sqlsubtype == 1;
}

// Reads the whole blob for column i of the current row, caching it per column. The cache is
// cleared by fetch, close and execute, so repeated reads of one row cost one round trip.
QByteArray StatementCore::readBlob(int i) const
{
    auto it = m_blobCache.constFind(i);
    if (it != m_blobCache.constEnd())
        return *it;
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    // The blob id comes from the cursor, so it is opened in the cursor's transaction when there is
    // one.
    Transaction* tr = m_cursorTr ? m_cursorTr : transaction();
    ISC_STATUS_ARRAY status;
    isc_blob_handle bh = 0;
    isc_open_blob2(status, m_db->handlePtr(), tr->handlePtr(), &bh, &id, 0, nullptr);
    checkStatus(status, m_db);
    QByteArray out;
    // A 65535-byte buffer matches the largest segment length the unsigned short count can report.
    char buf[65535];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &bh, &got, sizeof buf, buf);
        if (rc == isc_segstr_eof)
            break;
        // isc_segment means only part of a segment fit in the buffer; it is treated as data and
        // the loop keeps reading.
        if (rc != 0 && rc != isc_segment) {
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &bh);
            throwStatus(status, m_db);
        }
        out.append(buf, got);
    }
    isc_close_blob(status, &bh);
    m_blobCache.insert(i, out);
    return out;
}

// Converts the current row's column to a QVariant. NULL gives an invalid QVariant, and columns
// with a negative scale come back as doubles.
QVariant StatementCore::value(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return QVariant();
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        // Character columns with subtype 1 are returned as raw bytes rather than decoded text.
        if (v.sqlsubtype == 1)
            return QByteArray(v.sqldata, v.sqllen);
        return m_db->decodeText(v.sqldata, v.sqllen);
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, v.sqldata, 2);
        if (v.sqlsubtype == 1)
            return QByteArray(v.sqldata + 2, len);
        return m_db->decodeText(v.sqldata + 2, len);
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, v.sqldata, 2);
        // A scaled SMALLINT, e.g. 1250 with scale -2, becomes 12.5; unscaled values stay integers.
        return v.sqlscale < 0 ? QVariant(scaled(x, v.sqlscale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, v.sqldata, 4);
        return v.sqlscale < 0 ? QVariant(scaled(x, v.sqlscale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, v.sqldata, 8);
        return v.sqlscale < 0 ? QVariant(scaled(x, v.sqlscale)) : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, v.sqldata, 4);
        return QVariant(double(x));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, v.sqldata, 8);
        return QVariant(x);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, v.sqldata, 4);
        return QDate::fromJulianDay(d + kJulianOfFbDay0);
    }
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        // Times and timestamps go through exactValue so both share one conversion path before
        // shown() builds the displayed value.
        return exactValue(i).value<DbTimestamp>().shown();
    case SQL_BOOLEAN:
        return QVariant(*v.sqldata != 0);
    case SQL_BLOB: {
        // Blobs are read eagerly on value(); text blobs are decoded with the database's encoding.
        const QByteArray bytes = readBlob(i);
        if (v.sqlsubtype == 1)
            return m_db->decodeText(bytes.constData(), bytes.size());
        return bytes;
    }
    default:
        throw DbError(QStringLiteral("Тип поля \"%1\" не поддерживается").arg(fieldName(i)));
    }
}

// Like value(), but times and timestamps come back as a DbTimestamp with the server's raw ticks,
// without conversion through a Qt time. Time-only values carry an invalid date.
QVariant StatementCore::exactValue(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return QVariant();
    switch (v.sqltype & ~1) {
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, v.sqldata, 4);
        return QVariant::fromValue(DbTimestamp{QDate(), t});
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v.sqldata, 8);
        return QVariant::fromValue(
            DbTimestamp{QDate::fromJulianDay(ts.timestamp_date + kJulianOfFbDay0), ts.timestamp_time});
    }
    default:
        return value(i);
    }
}

// Text, varchar and blob columns are decoded directly regardless of subtype; other types use
// value()'s conversion.
QString StatementCore::asString(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return QString();
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return m_db->decodeText(v.sqldata, v.sqllen);
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, v.sqldata, 2);
        return m_db->decodeText(v.sqldata + 2, len);
    }
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(i);
        return m_db->decodeText(bytes.constData(), bytes.size());
    }
    default:
        return value(i).toString();
    }
}

// NULL gives 0. Unscaled integers are read directly; scaled values come through value() as doubles
// and are rounded, so 1250 at scale -2 (12.5) gives 13. Anything else must parse as an integer or
// an error is thrown.
qint64 StatementCore::asInt64(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return 0;
    if (v.sqlscale == 0) {
        switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, v.sqldata, 2);
            return x;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, v.sqldata, 4);
            return x;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, v.sqldata, 8);
            return x;
        }
        default:
            break;
        }
    }
    const QVariant val = value(i);
    if (val.typeId() == QMetaType::Double)
        return qRound64(val.toDouble());
    bool ok = false;
    const qint64 x = val.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Значение поля \"%1\" не является целым числом").arg(fieldName(i)));
    return x;
}

// NULL gives 0.0. Integer columns go through value() so their scale is applied; other types must
// parse as a number.
double StatementCore::asDouble(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return 0.0;
    switch (v.sqltype & ~1) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, v.sqldata, 8);
        return x;
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, v.sqldata, 4);
        return x;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return value(i).toDouble();
    default:
        break;
    }
    bool ok = false;
    const double d = value(i).toString().trimmed().toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Значение поля \"%1\" не является числом").arg(fieldName(i)));
    return d;
}

// NULL gives an invalid date. A timestamp's first four bytes are its date part, so dates and
// timestamps are read directly; other types go through asDateTime.
QDate StatementCore::asDate(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return QDate();
    switch (v.sqltype & ~1) {
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: {
        ISC_DATE d;
        std::memcpy(&d, v.sqldata, 4);
        return QDate::fromJulianDay(d + kJulianOfFbDay0);
    }
    default:
        return asDateTime(i).date();
    }
}

// Character columns and blobs return their stored bytes unchanged; other types return value() as
// text, encoded with the database's encoding.
QByteArray StatementCore::asBytes(int i) const
{
    checkRow(i);
    const XSQLVAR& v = da(m_out)->sqlvar[i];
    if (*v.sqlind < 0)
        return QByteArray();
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return QByteArray(v.sqldata, v.sqllen);
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, v.sqldata, 2);
        return QByteArray(v.sqldata + 2, len);
    }
    case SQL_BLOB:
        return readBlob(i);
    default:
        return m_db->encodeText(value(i).toString());
    }
}

// A plain date becomes midnight of that day; every other type relies on QVariant's conversion to
// QDateTime.
QDateTime StatementCore::asDateTime(int i) const
{
    const QVariant val = value(i);
    if (val.typeId() == QMetaType::QDate)
        return QDateTime(val.toDate(), QTime(0, 0));
    return val.toDateTime();
}

} // namespace qw
