#pragma once

#include "db/Statement.h"

#include <QString>
#include <QVariantMap>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace db {

// Where and as whom to connect. An empty `server` opens `database` with the
// embedded engine in this process (single-workstation use; the database
// keeps its users itself and the password is checked against them first,
// db/LocalLogin.h); otherwise the connection goes over TCP to `server` (port
// 3050 unless `port` says otherwise). A `database` already written
// "host:path" or "host/port:path" is used as it is.
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    int port = 0;

    bool isEmbedded() const;
    // The string handed to the client library ("host/port:path" or a path).
    QString attachString() const;
    // The "host[/port]" part, "" for the embedded engine.
    QString serverPart() const;
};

// One attachment to a Firebird database, with WIN1252 text, read-committed
// transactions, and reconnection when the link to the server is lost.
//
// Statements run in a transaction of their own that commits when they finish,
// unless an explicit transaction was started with startTransaction(); then
// every statement of this connection runs in it until commit() or rollback().
//
// A lost link is mended by attaching again only where that cannot repeat
// work: a statement of its own transaction whose loss shows before it was
// sent (when its transaction starts or it is prepared) runs again on the new
// attachment. A loss after sending, or a commit whose answer never came,
// raises DbError::linkLostAfterSending (the server may have done the work)
// and the next statement attaches again. Inside an explicit transaction the
// loss is raised as it is: the server undoes the whole transaction.
//
// A transaction waits only briefly (kLockTimeoutSeconds) for a row another
// workstation is changing; a save that meets such a conflict is undone and
// tried again whole by the record-set provider.
// What an explicit transaction may do: write (read committed, the normal
// mode), or only read one consistent picture of the database as it was when
// the transaction started (a report whose parts must add up).
enum class TransactionMode { ReadWrite, ReadOnlySnapshot };

class Connection
{
public:
    static constexpr int kLockTimeoutSeconds = 2;

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectionParams &params);
    // Creates the database (page size 8192, WIN1252) and stays attached to it.
    // On this computer (embedded) the creating user with his password, when
    // one is given, becomes the database's first user.
    void create(const ConnectionParams &params);
    void close();
    // Drops the attached database; the connection is closed afterwards.
    void dropDatabase();
    bool isOpen() const { return m_attachment != nullptr; }
    const ConnectionParams &params() const { return m_params; }
    // Attaches again with the same parameters; statements prepared before
    // re-prepare themselves on their next use.
    void reconnect();
    quint64 generation() const { return m_generation; }

    void startTransaction(TransactionMode mode = TransactionMode::ReadWrite);
    void commit();
    void rollback();
    bool inTransaction() const { return m_transaction != nullptr; }

    // Auto-commit helpers (or inside the explicit transaction).
    int execute(const QString &sql, const QVariantMap &params = {});
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    QueryResult query(const QString &sql, const QVariantMap &params = {});

    Firebird::IAttachment *attachment() const { return m_attachment; }
    Firebird::ITransaction *explicitTransaction() const { return m_transaction; }
    Firebird::ITransaction *beginTransaction(TransactionMode mode = TransactionMode::ReadWrite);

private:
    friend void checkLocalLogin(const ConnectionParams &params);
    friend void prepareLocalUsers(const QString &database);

    void attach(bool createNew);
    void releaseAttachment();

    ConnectionParams m_params;
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    quint64 m_generation = 0;
    // Opened by the password check itself, which needs the users' table.
    bool m_trusted = false;
};

// RAII: starts an explicit transaction and rolls it back unless committed.
class TransactionGuard
{
public:
    explicit TransactionGuard(Connection &c, TransactionMode mode = TransactionMode::ReadWrite) : m_conn(c)
    {
        m_conn.startTransaction(mode);
    }
    ~TransactionGuard();
    void commit();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    Connection &m_conn;
    bool m_done = false;
};

} // namespace db
