#include "platform/db/Transaction.h"

#include "platform/db/Database.h"
#include "platform/db/FbStatus.h"

#include <algorithm>

namespace qw {

Transaction::Transaction(Database* db)
{
    setDatabase(db);
}

Transaction::~Transaction()
{
    try {
        end();
    } catch (...) {
        // Ending on destruction must not throw; the server rolls back what is left.
    }
    if (m_db)
        m_db->detach(this);
}

void Transaction::setDatabase(Database* db)
{
    if (db == m_db)
        return;
    if (active())
        throw DbError(QStringLiteral("Нельзя сменить базу данных активной транзакции"));
    if (m_db)
        m_db->detach(this);
    m_db = db;
    if (m_db) {
        m_db->attach(this);
        if (!m_db->defaultTransaction())
            m_db->setDefaultTransaction(this);
    }
}

void Transaction::start()
{
    if (active())
        throw DbError(QStringLiteral("Транзакция уже активна"));
    if (!m_db)
        throw DbError(QStringLiteral("Транзакция не связана с базой данных"));
    if (!m_db->connected())
        throw DbError(QStringLiteral("База данных не подключена"));
    ISC_STATUS_ARRAY status;
    isc_tr_handle handle = 0;
    if (m_readOnly) {
        // Read committed: a read shows what is stored now, however long the transaction has
        // been open, and holds no snapshot that keeps old row versions alive.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read,         isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_wait,     isc_tpb_lock_timeout, 1,                      kWriteLockWait};
        isc_start_transaction(status, &handle, 1, m_db->handlePtr(), static_cast<unsigned short>(sizeof tpb), tpb);
    } else if (m_write) {
        static const char tpb[] = {isc_tpb_version3,    isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_wait,        isc_tpb_lock_timeout, 1, kWriteLockWait};
        isc_start_transaction(status, &handle, 1, m_db->handlePtr(), static_cast<unsigned short>(sizeof tpb), tpb);
    } else {
        // The engine's default (a snapshot that may write) with its endless wait for a lock
        // bounded: a row another workstation holds is refused as a conflict after a few
        // seconds instead of freezing this one.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write,        isc_tpb_concurrency,
                                   isc_tpb_wait,     isc_tpb_lock_timeout, 1, kWriteLockWait};
        isc_start_transaction(status, &handle, 1, m_db->handlePtr(), static_cast<unsigned short>(sizeof tpb), tpb);
    }
    checkStatus(status, m_db);
    m_handle = handle;
}

void Transaction::closeUsers()
{
    std::vector<TransactionUser*> users = m_users;
    for (auto* u : users)
        u->transactionEnding();
}

void Transaction::commit()
{
    if (!active())
        throw DbError(QStringLiteral("Транзакция не активна"));
    closeUsers();
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_handle);
    checkStatus(status, m_db);
    m_handle = 0;
}

void Transaction::commitRetaining()
{
    if (!active())
        throw DbError(QStringLiteral("Транзакция не активна"));
    ISC_STATUS_ARRAY status;
    isc_commit_retaining(status, &m_handle);
    checkStatus(status, m_db);
}

void Transaction::rollback()
{
    if (!active())
        throw DbError(QStringLiteral("Транзакция не активна"));
    closeUsers();
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    // A rollback that fails because the connection is lost still leaves nothing to undo.
    m_handle = 0;
    checkStatus(status, m_db);
}

void Transaction::rollbackRetaining()
{
    if (!active())
        throw DbError(QStringLiteral("Транзакция не активна"));
    ISC_STATUS_ARRAY status;
    isc_rollback_retaining(status, &m_handle);
    checkStatus(status, m_db);
}

void Transaction::end()
{
    if (!active())
        return;
    if (m_defaultAction == Action::Commit)
        commit();
    else
        rollback();
}

void Transaction::attach(TransactionUser* u)
{
    if (std::find(m_users.begin(), m_users.end(), u) == m_users.end())
        m_users.push_back(u);
}

void Transaction::detach(TransactionUser* u)
{
    m_users.erase(std::remove(m_users.begin(), m_users.end(), u), m_users.end());
}

} // namespace qw
