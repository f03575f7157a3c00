#pragma once

#include <vector>

namespace qw {

class Database;

// Something that holds a cursor or rows on a transaction and must let go of them when
// the transaction ends (a hard commit or rollback; the retaining forms keep them).
class TransactionUser {
public:
    virtual ~TransactionUser() = default;
    virtual void transactionEnding() = 0;
};

// One transaction on one database. By default a snapshot that may write, as the engine
// gives it, except that a lock held by another connection is waited for kWriteLockWait
// seconds at most and then refused as a conflict (Refusal::Conflict): no transaction of
// this layer waits for another workstation without end. setReadOnly gives a read-only,
// read-committed transaction: a read shows what is stored at the moment
// it runs, even in a transaction left open.
class Transaction {
public:
    enum class Action { Rollback, Commit };

    explicit Transaction(Database* db = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setDatabase(Database* db);
    Database* database() const { return m_db; }

    void setDefaultAction(Action a) { m_defaultAction = a; }
    Action defaultAction() const { return m_defaultAction; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // A save's transaction: read committed, waiting for a lock as every transaction here
    // does, kWriteLockWait seconds at most.
    void setWrite() { m_write = true; m_readOnly = false; }
    static constexpr int kWriteLockWait = 5;
    bool readOnly() const { return m_readOnly; }

    bool active() const { return m_handle != 0; }
    bool inTransaction() const { return active(); }
    void start();
    void startIfNeeded() { if (!active()) start(); }
    // Hard commit and rollback close every cursor and query open on the transaction.
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Ends an active transaction with the default action (used when the database closes).
    void end();

    unsigned int* handlePtr() { return &m_handle; }
    void attach(TransactionUser* u);
    void detach(TransactionUser* u);
    void databaseGone() { m_handle = 0; m_db = nullptr; }

private:
    void closeUsers();

    Database* m_db = nullptr;
    unsigned int m_handle = 0;
    Action m_defaultAction = Action::Rollback;
    bool m_readOnly = false;
    bool m_write = false;
    std::vector<TransactionUser*> m_users;
};

} // namespace qw
