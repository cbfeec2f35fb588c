#include "db/Connection.h"

#include "db/FbApi.h"
#include "db/LocalLogin.h"
#include "db/Win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <ibase.h>

#include <unistd.h>

using namespace Firebird;

namespace db {
namespace {

// The embedded engine keeps its lock files in FIREBIRD_LOCK (default
// /tmp/firebird). A user who cannot write there still gets a working engine
// through a lock folder of his own.
void ensureEmbeddedLockDir()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK")) {
        return;
    }
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (shared.isDir() ? shared.isWritable() : ::geteuid() == 0) {
        return;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    const QString dir = base + QStringLiteral("/velto/firebird-lock");
    QDir().mkpath(dir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
}

// "C:\x.fdb" names a drive, not a host: a host prefix is longer than a letter.
int hostSeparator(const QString &database)
{
    const int colon = static_cast<int>(database.indexOf(u':'));
    return colon > 1 ? colon : -1;
}

} // namespace

bool ConnectionParams::isEmbedded() const
{
    return server.trimmed().isEmpty() && hostSeparator(database) < 0;
}

QString ConnectionParams::serverPart() const
{
    const int sep = hostSeparator(database);
    if (sep >= 0) {
        return database.left(sep);
    }
    QString host = server.trimmed();
    if (!host.isEmpty() && port > 0 && port != 3050 && !host.contains(u'/')) {
        host += u'/' + QString::number(port);
    }
    return host;
}

QString ConnectionParams::attachString() const
{
    if (hostSeparator(database) >= 0 || server.trimmed().isEmpty()) {
        return database;
    }
    return serverPart() + u':' + database;
}

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
    }
}

void Connection::open(const ConnectionParams &params)
{
    close();
    m_params = params;
    if (params.isEmbedded() && !m_trusted) {
        // The embedded engine asks for no password: the database's own users do.
        checkLocalLogin(params);
    }
    attach(false);
}

void Connection::create(const ConnectionParams &params)
{
    close();
    m_params = params;
    attach(true);
    if (params.isEmbedded() && !params.password.isEmpty()) {
        try {
            createLocalUsers(*this, params.user, params.password);
        } catch (...) {
            try {
                dropDatabase();
            } catch (const DbError &) {
            }
            throw;
        }
    }
}

void Connection::attach(bool createNew)
{
    const bool embedded = m_params.isEmbedded();
    if (embedded) {
        ensureEmbeddedLockDir();
    }
    fb::Xpb dpb(IXpbBuilder::DPB);
    dpb.tag(isc_dpb_utf8_filename);
    dpb.string(isc_dpb_user_name, m_params.user.toUpper().toUtf8());
    dpb.string(isc_dpb_password, m_params.password.toUtf8());
    dpb.string(isc_dpb_lc_ctype, "WIN1252");
    dpb.integer(isc_dpb_sql_dialect, 3);
    if (embedded) {
        // Without the provider the client falls back to TCP when the file is
        // busy, which would hide the real reason. The database is its own
        // security database: its users are kept in it (db/LocalLogin.h).
        dpb.string(isc_dpb_config,
                   "Providers=Engine12\nSecurityDatabase=" + QFileInfo(m_params.database).absoluteFilePath().toUtf8());
    }
    if (createNew) {
        dpb.integer(isc_dpb_page_size, 8192);
        dpb.string(isc_dpb_set_db_charset, "WIN1252");
    }
    const QByteArray path = m_params.attachString().toUtf8();
    IProvider *provider = fb::master()->getDispatcher();
    try {
        m_attachment = fb::call([&](auto *s) {
            return createNew ? provider->createDatabase(s, path.constData(), dpb.length(), dpb.buffer())
                             : provider->attachDatabase(s, path.constData(), dpb.length(), dpb.buffer());
        });
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
    ++m_generation;
}

void Connection::releaseAttachment()
{
    if (m_transaction) {
        try {
            fb::call([&](auto *s) { m_transaction->rollback(s); });
        } catch (...) {
            m_transaction->release();
        }
        m_transaction = nullptr;
    }
    if (m_attachment) {
        IAttachment *att = m_attachment;
        m_attachment = nullptr;
        try {
            fb::call([&](auto *s) { att->detach(s); });
        } catch (...) {
            att->release();
        }
    }
}

void Connection::close()
{
    releaseAttachment();
}

void Connection::dropDatabase()
{
    if (!m_attachment) {
        return;
    }
    if (m_transaction) {
        rollback();
    }
    IAttachment *att = m_attachment;
    fb::call([&](auto *s) { att->dropDatabase(s); });
    m_attachment = nullptr;
}

void Connection::reconnect()
{
    // The old handles point at a dead link; drop them without asking the server.
    if (m_transaction) {
        m_transaction->release();
        m_transaction = nullptr;
    }
    if (m_attachment) {
        m_attachment->release();
        m_attachment = nullptr;
    }
    attach(false);
}

ITransaction *Connection::beginTransaction(TransactionMode mode)
{
    if (!m_attachment) {
        throw DbError(QStringLiteral("Sem conexão com o banco de dados."));
    }
    // Read committed, seeing the latest committed version of a row, waiting
    // a short while for a row another workstation is changing: a save that
    // still finds it held is undone and tried again, and the window is not
    // frozen meanwhile for long.
    static const unsigned char tpb[] = {
        isc_tpb_version3,
        isc_tpb_write,
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_wait,
        isc_tpb_lock_timeout,
        4,
        kLockTimeoutSeconds,
        0,
        0,
        0,
    };
    // One picture of the database, read only: it never waits for anyone.
    static const unsigned char snapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    if (mode == TransactionMode::ReadOnlySnapshot) {
        return fb::call([&](auto *s) { return m_attachment->startTransaction(s, sizeof snapshot, snapshot); });
    }
    return fb::call([&](auto *s) { return m_attachment->startTransaction(s, sizeof tpb, tpb); });
}

void Connection::startTransaction(TransactionMode mode)
{
    if (m_transaction) {
        throw DbError(QStringLiteral("Já existe uma transação ativa."));
    }
    try {
        m_transaction = beginTransaction(mode);
    } catch (const DbError &e) {
        if (!e.isConnectionLost()) {
            throw;
        }
        reconnect();
        m_transaction = beginTransaction(mode);
    }
}

void Connection::commit()
{
    if (!m_transaction) {
        return;
    }
    ITransaction *tra = m_transaction;
    try {
        fb::call([&](auto *s) { tra->commit(s); });
    } catch (const DbError &e) {
        if (!e.isConnectionLost()) {
            throw; // still open: the caller rolls it back
        }
        // The commit may have reached the server; the handle is dead either way.
        m_transaction = nullptr;
        tra->release();
        throw DbError::linkLostAfterSending(e);
    }
    m_transaction = nullptr;
}

void Connection::rollback()
{
    if (!m_transaction) {
        return;
    }
    ITransaction *tra = m_transaction;
    m_transaction = nullptr;
    try {
        fb::call([&](auto *s) { tra->rollback(s); });
    } catch (const DbError &) {
        tra->release();
        throw;
    }
}

int Connection::execute(const QString &sql, const QVariantMap &params)
{
    Statement st(*this, sql);
    st.setParams(params);
    st.execute();
    st.close();
    return st.rowsAffected();
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &params)
{
    Statement st(*this, sql);
    st.setParams(params);
    st.execute();
    return st.next() ? st.value(0) : QVariant();
}

QueryResult Connection::query(const QString &sql, const QVariantMap &params)
{
    Statement st(*this, sql);
    st.setParams(params);
    return st.fetchAll();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done) {
        try {
            m_conn.rollback();
        } catch (...) {
        }
    }
}

void TransactionGuard::commit()
{
    m_conn.commit();
    m_done = true;
}

} // namespace db
