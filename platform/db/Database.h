#pragma once

#include <QByteArray>
#include <QString>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qw {

class Transaction;
class StatementCore;

// One attachment to a Firebird database. The name is a plain file path (embedded engine)
// or "host:file" / "host/port:file" (a server). Parameters are "name=value" lines:
// user_name, password, lc_ctype, sql_role_name. Connecting never prompts.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const QString& name) { m_name = name; }
    QString databaseName() const { return m_name; }

    void setParams(const QStringList& lines) { m_params = lines; }
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }

    // Throws DbError with the server's text when the attachment is refused; the object
    // stays disconnected and can be used again. On a lost connection (below) it attaches
    // again with the same name and parameters.
    void connect();
    // Ends every active transaction with its default action, frees the statements and
    // detaches. Does nothing when not connected; a lost connection is no longer attached
    // again.
    void disconnect();
    void setConnected(bool on) { on ? connect() : disconnect(); }

    // Whether the database is attached. An attachment whose server went away (stopped,
    // restarted, the network cut) is lost: once an action was refused because a
    // connection broke (noteConnectionTrouble(), which refusalOf() calls), every database
    // asks its server once whether its attachment still answers, and one that does not
    // is let go (its transactions and statements dropped, nothing of them retried). A lost
    // connection is attached again with the same name and parameters when it is next
    // looked at (at most once a second, so that windows updating their actions do not
    // keep a down server busy); until that succeeds it is not connected, and every
    // transaction, statement and question of connected() meets a fresh attachment.
    bool connected() const;
    bool lost() const { return m_lost; }
    static void noteConnectionTrouble();
    // Called whenever the database is found lost or attached again on its own, for a
    // window to update its connect action; not on connect() or disconnect().
    void setStateChanged(std::function<void()> handler) { m_stateChanged = std::move(handler); }

    // The seconds a connection waits for a server that does not answer (a hung server,
    // an address that takes the connection and says nothing) before it gives up.
    static constexpr int kConnectTimeout = 5;

    // The transaction that commands and queries use when they are given none.
    Transaction* defaultTransaction() const { return m_defaultTransaction; }
    void setDefaultTransaction(Transaction* tr) { m_defaultTransaction = tr; }

    // The character set the connection talks in (from lc_ctype; WIN1251 when unset).
    bool utf8() const { return m_utf8; }
    QString decodeText(const char* data, qsizetype size) const;
    // Throws DbError when the text holds a character the connection's set cannot carry.
    QByteArray encodeText(const QString& text) const;

    // Internal bookkeeping between the layer's classes.
    unsigned int* handlePtr() { return &m_handle; }
    void attach(Transaction* tr);
    void detach(Transaction* tr);
    void attach(StatementCore* st);
    void detach(StatementCore* st);

private:
    void attachNow();
    void letGoLost();
    void attachLost();

    QString m_name;
    QStringList m_params;
    unsigned int m_handle = 0;
    bool m_lost = false;
    bool m_checking = false;
    unsigned int m_troubleSeen = 0;
    QElapsedTimer m_lastAttempt;
    std::function<void()> m_stateChanged;
    bool m_utf8 = false;
    Transaction* m_defaultTransaction = nullptr;
    std::vector<Transaction*> m_transactions;
    std::vector<StatementCore*> m_statements;
};

} // namespace qw
