#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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
    // stays disconnected and can be used again.
    void connect();
    // Ends every active transaction with its default action, frees the statements and
    // detaches. Does nothing when not connected.
    void disconnect();
    bool connected() const { return m_handle != 0; }
    void setConnected(bool on) { on ? connect() : disconnect(); }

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
    QString m_name;
    QStringList m_params;
    unsigned int m_handle = 0;
    bool m_utf8 = false;
    Transaction* m_defaultTransaction = nullptr;
    std::vector<Transaction*> m_transactions;
    std::vector<StatementCore*> m_statements;
};

} // namespace qw
