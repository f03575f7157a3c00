/*
 * Runs a statement through the StatementCore it holds, reads every row into memory at open() and
 * closes the cursor at once, so that browsing and editing work on the kept rows alone. State moves
 * from Inactive to Browse on open, to Edit or Insert on edit() or insert(), and back to Browse on
 * post() or cancel(). Writes go back through the modify, insert and delete statements, whose
 * parameters are bound by field name, or through the writeRow hook. Unless it is to outlive its
 * transaction, an open query registers with that transaction, whose end closes it through
 * transactionEnding(). The before and after hooks run around each step when they are set.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace qw {

Query::Query(Database* db, Transaction* tr) : m_core(db, tr) {}

Query::~Query()
{
    // internalClose() rather than close(), so the beforeClose hook does not run while the query is
    // being destroyed.
    internalClose();
}

void Query::setDatabase(Database* db)
{
    // The kept rows belong to the old database and transaction, so they are dropped and the query
    // detaches without running beforeClose.
    internalClose();
    m_core.setDatabase(db);
}

void Query::setTransaction(Transaction* tr)
{
    internalClose();
    m_core.setTransaction(tr);
}

void Query::setSql(const QString& sql)
{
    if (isOpen())
        close();
    m_core.setSql(sql);
}

void Query::open()
{
    if (isOpen())
        close();
    // Cleared so that a later closed-query error names the transaction only if the transaction
    // ends again.
    m_closedByTransaction = false;
    m_core.execute();
    const int n = m_core.fieldCount();
    // A statement with no output columns, or one that is not a SELECT and gave no row, leaves the
    // query closed: isOpen() stays false.
    if (n == 0 || (!m_core.isSelect() && m_core.eof())) {
        // Not a row source: the statement has run and there is nothing to keep.
        m_core.close();
        return;
    }
    m_fields.clear();
    m_fieldIndex.clear();
    m_textBlob = QVector<bool>(n);
    for (int i = 0; i < n; ++i) {
        m_fields << m_core.fieldName(i);
        // Lookup ignores case, and with duplicate names the first column wins: columns "id" and
        // "ID" both have the key ID, which maps to the first of them.
        const QString key = m_fields.last().toUpper();
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
        m_textBlob[i] = m_core.isTextBlob(i);
    }
    m_rows.clear();
    m_rowLimitExceeded = false;
    try {
        while (!m_core.eof()) {
            // A negative m_rowLimit means no limit. With a limit of 100, the loop stops before
            // reading row 101 and marks the set as cut short.
            if (m_rowLimit >= 0 && m_rows.size() >= m_rowLimit) {
                m_rowLimitExceeded = true;
                break;
            }
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = m_core.exactValue(i);
            m_rows.push_back(std::move(row));
            m_core.fetch();
        }
    } catch (...) {
        m_rows.clear();
        m_core.close();
        throw;
    }
    m_core.close();
    // Registering lets the end of the transaction close the query. Rows kept past it would show
    // data the transaction no longer stands behind.
    m_openTr = m_outlivesTransaction ? nullptr : m_core.transaction();
    if (m_openTr)
        m_openTr->attach(this);
    m_state = State::Browse;
    // An empty set has position -1 with both bof and eof set; otherwise the first row is current
    // and bof is set.
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_modified = false;
    if (afterOpen)
        afterOpen(*this);
    scrolled();
}

namespace {

// A field as callers see it: TIME and TIMESTAMP, kept exact in the rows, as QTime and
// QDateTime.
QVariant shown(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<DbTimestamp>())
        return v.value<DbTimestamp>().shown();
    return v;
}

} // namespace

void Query::internalClose()
{
    if (m_openTr) {
        m_openTr->detach(this);
        m_openTr = nullptr;
    }
    // Runs no hook, because it also serves the destructor and the end of the transaction, where
    // the caller cannot refuse.
    m_state = State::Inactive;
    m_rows.clear();
    m_editRow.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_modified = false;
}

void Query::close()
{
    if (!isOpen())
        return;
    if (beforeClose)
        beforeClose(*this);
    internalClose();
}

void Query::transactionEnding()
{
    internalClose();
    // Set after internalClose(), which does not touch it, so that requireOpen() can say why the
    // set is closed.
    m_closedByTransaction = true;
}

void Query::requireOpen() const
{
    if (!isOpen()) {
        throw DbError(m_closedByTransaction
                          ? QStringLiteral("Набор данных закрыт: транзакция, в которой он был открыт, завершена")
                          : QStringLiteral("Набор данных закрыт"));
    }
}

void Query::requireRow() const
{
    requireOpen();
    if (m_pos < 0 || m_pos >= m_rows.size())
        throw DbError(QStringLiteral("Нет текущей записи"));
}

void Query::scrolled()
{
    if (afterScroll)
        afterScroll(*this);
}

bool Query::eof() const
{
    requireOpen();
    return m_eof;
}

bool Query::bof() const
{
    requireOpen();
    return m_bof;
}

bool Query::isEmpty() const
{
    requireOpen();
    return m_rows.isEmpty();
}

int Query::recordCount() const
{
    requireOpen();
    return static_cast<int>(m_rows.size());
}

namespace {

// Moving off a row that is being edited keeps the edit, as a data-entry user expects.
void checkBrowseMode(Query& q)
{
    // If post() throws, the move that called this does not happen and the edit stays pending.
    if (q.state() == Query::State::Edit || q.state() == Query::State::Insert) {
        if (q.modified())
            q.post();
        else
            q.cancel();
    }
}

} // namespace

void Query::first()
{
    requireOpen();
    checkBrowseMode(*this);
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    scrolled();
}

void Query::last()
{
    requireOpen();
    checkBrowseMode(*this);
    // On an empty set the position becomes -1 and both bof and eof are set.
    m_pos = static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    scrolled();
}

void Query::next()
{
    requireOpen();
    checkBrowseMode(*this);
    // At the last row the position stays and only eof is set, without afterScroll. With 3 rows at
    // position 2, 3 < 3 fails.
    if (m_pos + 1 < m_rows.size()) {
        ++m_pos;
        m_bof = false;
        m_eof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    requireOpen();
    checkBrowseMode(*this);
    // At the first row, or with no row, the position stays and only bof is set.
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
        m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

void Query::setRecNo(int index)
{
    requireOpen();
    // The index is checked before checkBrowseMode, so an out-of-range number leaves a pending edit
    // untouched.
    if (index < 0 || index >= m_rows.size())
        throw DbError(QStringLiteral("Нет записи с номером %1").arg(index));
    checkBrowseMode(*this);
    m_pos = index;
    m_bof = m_eof = false;
    scrolled();
}

bool Query::locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs)
{
    requireOpen();
    int fi = -1;
    // An unknown field throws before a pending edit is posted or cancelled.
    checkedField(field, &fi);
    checkBrowseMode(*this);
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant v = shown(m_rows[r][fi]);
        bool same;
        // Null matches only null. When either side is a string both are compared as text, so
        // INTEGER 12 matches "12".
        if (v.isNull() || value.isNull())
            same = v.isNull() && value.isNull();
        else if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            same = v.toString().compare(value.toString(), cs) == 0;
        else
            same = QVariant::compare(v, value) == QPartialOrdering::Equivalent;
        if (same) {
            m_pos = r;
            m_eof = m_bof = false;
            scrolled();
            return true;
        }
    }
    // No match keeps the position, but a pending edit has already been posted or cancelled by
    // then.
    return false;
}

int Query::fieldCount() const
{
    return isOpen() ? static_cast<int>(m_fields.size()) : 0;
}

QString Query::fieldName(int i) const
{
    return i >= 0 && i < m_fields.size() ? m_fields[i] : QString();
}

int Query::fieldIndex(const QString& name) const
{
    // Upper-cased like the keys built at open(), so any case of the name finds the field.
    return m_fieldIndex.value(name.toUpper(), -1);
}

void Query::checkedField(const QString& name, int* index) const
{
    *index = fieldIndex(name);
    if (*index < 0)
        throw DbError(QStringLiteral("Поле \"%1\" не найдено").arg(name));
}

QVariant Query::value(int i) const
{
    return shown(exactValue(i));
}

QVariant Query::exactValue(int i) const
{
    requireOpen();
    if (i < 0 || i >= m_fields.size())
        throw DbError(QStringLiteral("Нет поля с номером %1").arg(i));
    // While editing or inserting, values come from the pending row, so callers see what they have
    // set.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_editRow[i];
    if (m_pos < 0)
        return QVariant();
    return m_rows[m_pos][i];
}

QVariant Query::exactReadValue(int i) const
{
    requireOpen();
    if (i < 0 || i >= m_fields.size())
        throw DbError(QStringLiteral("Нет поля с номером %1").arg(i));
    // Reads the stored row whatever is pending; a row being inserted has no stored values yet.
    if (m_state == State::Insert || m_pos < 0)
        return QVariant();
    return m_rows[m_pos][i];
}

QVariant Query::readValue(const QString& name) const
{
    requireOpen();
    int i = -1;
    checkedField(name, &i);
    return shown(exactReadValue(i));
}

QVariant Query::value(const QString& name) const
{
    requireOpen();
    int i = -1;
    checkedField(name, &i);
    return value(i);
}

QByteArray Query::bytes(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Values that are not bytes are turned into text and encoded in the database's character set.
    return database()->encodeText(v.toString());
}

void Query::edit()
{
    requireOpen();
    // A second edit() keeps the pending changes. On an empty set edit() starts an insert instead.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    requireRow();
    if (beforeEdit)
        beforeEdit(*this);
    m_editRow = m_rows[m_pos];
    m_state = State::Edit;
    m_modified = false;
}

void Query::insert()
{
    requireOpen();
    checkBrowseMode(*this);
    if (beforeInsert)
        beforeInsert(*this);
    // The new row starts with a null value in every field.
    m_editRow = QVector<QVariant>(m_fields.size());
    m_state = State::Insert;
    m_modified = false;
}

void Query::setValue(const QString& name, const QVariant& value)
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Набор данных не в режиме редактирования"));
    int i = -1;
    checkedField(name, &i);
    // A time given to the millisecond that the stored one has keeps the stored
    // 1/10000 s: the value a field shows, typed or set again, or a new date beside it.
    const bool exact = m_editRow[i].metaType() == QMetaType::fromType<DbTimestamp>();
    const auto given = DbTimestamp::of(value);
    const quint32 storedTicks = exact ? m_editRow[i].value<DbTimestamp>().ticks : 0;
    if (exact && given && value.metaType() != m_editRow[i].metaType()
        && given->ticks == storedTicks / DbTimestamp::kTicksPerMs * DbTimestamp::kTicksPerMs)
        m_editRow[i] = QVariant::fromValue(DbTimestamp{given->date, storedTicks});
    else
        m_editRow[i] = value;
    m_modified = true;
}

namespace {

// Runs one statement with no parameters or rows, for the savepoint commands.
void runPlain(Database* db, Transaction* tr, const QString& sql)
{
    StatementCore st(db, tr);
    st.setSql(sql);
    st.execute();
    st.close();
}

} // namespace

void Query::runUpdate(const QString& sql, const QVector<QVariant>& newRow, const QVector<QVariant>& oldRow,
                      RowCheck check)
{
    StatementCore st(m_core.database(), m_core.transaction());
    st.setSql(sql);
    const QStringList names = st.paramNames();
    // A field name takes the new row's value and OLD_ plus a field name takes the old row's. A
    // field that is itself named OLD_X wins over the prefix. On insert the old row is empty, so
    // OLD_ parameters are null. Any other name throws before anything runs.
    for (int p = 0; p < names.size(); ++p) {
        const QString& name = names[p];
        int fi = fieldIndex(name);
        if (fi >= 0) {
            st.setParam(p, newRow[fi]);
            continue;
        }
        if (name.startsWith(QLatin1String("OLD_"))) {
            fi = fieldIndex(name.mid(4));
            if (fi >= 0) {
                st.setParam(p, oldRow.isEmpty() ? QVariant() : oldRow[fi]);
                continue;
            }
        }
        throw DbError(QStringLiteral("Параметр \"%1\" не соответствует ни одному полю").arg(name));
    }
    if (check == RowCheck::None) {
        st.execute();
        st.close();
        return;
    }
    // A statement that wrote the wrong number of rows must leave nothing behind in the
    // transaction, or the next commit would store it.
    Database* db = m_core.database();
    Transaction* tr = m_core.transaction();
    const QString savepoint = QStringLiteral("QW_ROW_WRITE");
    runPlain(db, tr, QStringLiteral("SAVEPOINT ") + savepoint);
    int rows = 0;
    try {
        st.execute();
        rows = st.rowsAffected();
        st.close();
        // A count of -1, when the statement does not report one, keeps the write. Counts of 0 or
        // of 2 and more undo it here.
        if (rows != 1 && rows >= 0)
            runPlain(db, tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        // ONLY releases this savepoint alone and keeps the work done since it was set.
        runPlain(db, tr, QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"));
    } catch (...) {
        // The savepoint is released even when the statement fails. An error from the release
        // itself is dropped.
        try {
            runPlain(db, tr, QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"));
        } catch (const DbError&) {
            // the first error is the one to report
        }
        throw;
    }
    // Procedures (rows < 0) answer for the rows they touch themselves.
    if (rows == 0) {
        // The write is already undone here. No row matched, so the row was changed or deleted
        // since it was read.
        throw DbError(check == RowCheck::Modify
                          ? QStringLiteral("Запись не сохранена: её больше нет в базе данных "
                                           "(возможно, её удалил другой пользователь)")
                          : QStringLiteral("Запись не удалена: её больше нет в базе данных "
                                           "(возможно, её удалил другой пользователь)"));
    }
    if (rows > 1) {
        // The write is already undone here. For example, with a count of 3 the message names 3.
        throw DbError((check == RowCheck::Modify
                           ? QStringLiteral("Запись не сохранена: инструкция изменила бы записей: %1 вместо одной")
                           : QStringLiteral("Запись не удалена: инструкция удалила бы записей: %1 вместо одной"))
                          .arg(rows));
    }
}

void Query::post()
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    const State editState = m_state;
    if (writeRow) {
        // The writeRow hook replaces the statements entirely and does its own writing.
        writeRow(*this);
    } else if (editState == State::Edit) {
        if (m_update.modifySql.trimmed().isEmpty())
            throw DbError(QStringLiteral("Для набора данных не задана инструкция изменения записи"));
        // The stored row supplies the OLD_ parameters, so the statement can find the row as it was
        // read.
        runUpdate(m_update.modifySql, m_editRow, m_rows[m_pos], RowCheck::Modify);
    } else {
        if (m_update.insertSql.trimmed().isEmpty())
            throw DbError(QStringLiteral("Для набора данных не задана инструкция добавления записи"));
        runUpdate(m_update.insertSql, m_editRow, {}, RowCheck::None);
    }
    // afterPost sees the row posted; should it fail (its commit refused), the row is put
    // back as it was before the post, still to be written.
    const QVector<QVariant> edited = m_editRow;
    const int pos = m_pos;
    const bool eof = m_eof, bof = m_bof;
    QVector<QVariant> was;
    if (editState == State::Edit) {
        was = m_rows[m_pos];
        m_rows[m_pos] = m_editRow;
    } else {
        // The new row goes in before the current one, or at 0 on an empty set, and becomes
        // current.
        const int at = m_pos < 0 ? 0 : m_pos;
        m_rows.insert(at, m_editRow);
        m_pos = at;
    }
    m_editRow.clear();
    m_state = State::Browse;
    m_modified = false;
    m_eof = m_bof = false;
    if (!afterPost)
        return;
    try {
        afterPost(*this);
    } catch (...) {
        // Restores only if afterPost left the query open. The pending row and state return, so the
        // user can post again.
        if (isOpen()) {
            if (editState == State::Edit)
                m_rows[pos] = was;
            else
                m_rows.remove(m_pos);
            m_pos = pos;
            m_eof = eof;
            m_bof = bof;
            m_editRow = edited;
            m_state = editState;
            m_modified = true;
        }
        throw;
    }
}

void Query::cancel()
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_editRow.clear();
    m_state = State::Browse;
    m_modified = false;
    // Cancelling does not move the position, so afterScroll does not run.
    if (afterCancel)
        afterCancel(*this);
}

void Query::remove()
{
    requireRow();
    // An insert not yet posted has nothing in the database, so remove() only drops the pending
    // row.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_update.deleteSql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Для набора данных не задана инструкция удаления записи"));
    if (beforeDelete)
        beforeDelete(*this);
    const QVector<QVariant> old = m_rows[m_pos];
    // The stored row is passed as both the new and the old row, so parameters by plain name or
    // with OLD_ both take stored values.
    runUpdate(m_update.deleteSql, old, old, RowCheck::Delete);
    m_editRow.clear();
    m_state = State::Browse;
    m_rows.remove(m_pos);
    // After removing the last row, the new last row becomes current. An empty set gives position
    // -1 with eof set.
    if (m_pos >= m_rows.size())
        m_pos = static_cast<int>(m_rows.size()) - 1;
    m_eof = m_rows.isEmpty();
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

} // namespace qw
