/*
 * Drives the Firebird service manager for backups, restores, repair, database properties and
 * users. Each operation opens a Session that attaches with this object's server and credentials
 * and detaches when it goes out of scope. The operation fills a start block, starts the action,
 * then polls with queries whose answers the Answer cursor walks tag by tag. Cancellable backups
 * keep a separate Connection to the database, so the service's own attachment can be removed.
 * Streamed backups and restores pass the data through those queries instead of through a file on
 * the server.
 */
#include "db/Services.h"

#include "db/FbApi.h"
#include "db/LocalLogin.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QThread>

#include <algorithm>

#include <ibase.h>

using namespace Firebird;

namespace db {

// These checks make the program's option bits equal to the engine's SPB bits. Because of that,
// startBackup passes its options through unchanged, and startRestore only has to mask them.
static_assert(BackupIgnoreChecksums == isc_spb_bkp_ignore_checksums && BackupIgnoreLimbo == isc_spb_bkp_ignore_limbo
              && BackupMetadataOnly == isc_spb_bkp_metadata_only && BackupNoGarbageCollect == isc_spb_bkp_no_garbage_collect
              && BackupOldDescriptions == isc_spb_bkp_old_descriptions
              && BackupNonTransportable == isc_spb_bkp_non_transportable && BackupConvert == isc_spb_bkp_convert
              && BackupExpand == isc_spb_bkp_expand && BackupNoTriggers == isc_spb_bkp_no_triggers);
static_assert(RestoreMetadataOnly == isc_spb_res_metadata_only && RestoreDeactivateIndexes == isc_spb_res_deactivate_idx
              && RestoreNoShadow == isc_spb_res_no_shadow && RestoreNoValidity == isc_spb_res_no_validity
              && RestoreOneAtATime == isc_spb_res_one_at_a_time && RestoreReplace == isc_spb_res_replace
              && RestoreUseAllSpace == isc_spb_res_use_all_space);

namespace {

// The restore bits the service takes in isc_spb_options.
constexpr unsigned kRestoreServiceBits = RestoreMetadataOnly | RestoreDeactivateIndexes | RestoreNoShadow | RestoreNoValidity
                                         | RestoreOneAtATime | RestoreReplace | RestoreUseAllSpace;

// Reads a little-endian integer of `length` bytes, the byte order that service answers use for
// lengths and numbers.
int readInt(const unsigned char *p, int length)
{
    return static_cast<int>(isc_vax_integer(reinterpret_cast<const ISC_SCHAR *>(p), static_cast<short>(length)));
}

// Reads the items of a service answer one by one.
class Answer
{
public:
    // The caller must read each tag's value with the method that matches its layout (string,
    // integer or raw bytes). Otherwise the cursor loses step with the items that follow. atEnd
    // also stops at isc_info_end.
    Answer(const unsigned char *data, int size) : m_p(data), m_end(data + size) {}
    bool atEnd() const { return m_p >= m_end || *m_p == isc_info_end; }
    unsigned char tag() { return *m_p++; }
    // The layout is a two-byte length followed by that many UTF-8 bytes. The cursor moves past
    // both.
    QString string()
    {
        const int len = readInt(m_p, 2);
        m_p += 2;
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(m_p), len);
        m_p += len;
        return s;
    }
    int integer()
    {
        const int v = readInt(m_p, 4);
        m_p += 4;
        return v;
    }
    int shortLength()
    {
        // For example, the bytes 0x10 0x80 give 32784 here, not a negative length.
        const int v = readInt(m_p, 2) & 0xffff; // unsigned: a piece of a streamed backup may pass 32767 bytes
        m_p += 2;
        return v;
    }
    const unsigned char *pos() const { return m_p; }
    // Used after reading raw bytes at pos(), to move past them.
    void skip(int n) { m_p += n; }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
};

} // namespace

// One attachment to the service manager.
class Services::Session
{
public:
    // The user name is sent in upper case. A blank server means the local "service_mgr", otherwise
    // it is "server:service_mgr". The provider is released whether or not the attach succeeds. A
    // failed attach throws, so no Session exists without m_svc.
    Session(const Services &owner)
    {
        fb::Xpb spb(IXpbBuilder::SPB_ATTACH);
        spb.tag(isc_spb_utf8_filename);
        spb.string(isc_spb_user_name, owner.m_user.toUpper().toUtf8());
        spb.string(isc_spb_password, owner.m_password.toUtf8());
        const QString name = owner.m_server.trimmed().isEmpty() ? QStringLiteral("service_mgr")
                                                                : owner.m_server.trimmed() + QStringLiteral(":service_mgr");
        const QByteArray nameUtf8 = name.toUtf8();
        IProvider *provider = fb::master()->getDispatcher();
        try {
            m_svc = fb::call([&](auto *s) {
                return provider->attachServiceManager(s, nameUtf8.constData(), spb.length(), spb.buffer());
            });
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
    }
    // If detaching fails, the interface is released instead, and no exception leaves the
    // destructor.
    ~Session()
    {
        try {
            fb::call([&](auto *s) { m_svc->detach(s); });
        } catch (...) {
            m_svc->release();
        }
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void start(fb::Xpb &spb)
    {
        fb::call([&](auto *s) { m_svc->start(s, spb.length(), spb.buffer()); });
    }

    // 65000 bytes is the default room for the server's answer.
    QByteArray query(const QByteArray &items, int size = 65000) { return query({}, items, size); }
    // With `send`: what the server asked the client for (isc_info_svc_stdin).
    QByteArray query(const QByteArray &send, const QByteArray &items, int size)
    {
        QByteArray out(size, '\0');
        fb::call([&](auto *s) {
            m_svc->query(s, static_cast<unsigned>(send.size()),
                         send.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(send.constData()),
                         static_cast<unsigned>(items.size()), reinterpret_cast<const unsigned char *>(items.constData()),
                         static_cast<unsigned>(out.size()), reinterpret_cast<unsigned char *>(out.data()));
        });
        return out;
    }

    // Reads the started action's output until it ends, or until `keepGoing`
    // says no after a line (then `cancelled` is set).
    QStringList readLines(const LineFn &progress, const KeepGoingFn &keepGoing = {}, bool *cancelled = nullptr)
    {
        QStringList lines;
        // Each query asks for one line of output. An answer without a line, or with an empty line,
        // means the action's output has ended. keepGoing is asked before every query, so a cancel
        // takes effect between lines.
        const QByteArray item(1, static_cast<char>(isc_info_svc_line));
        for (;;) {
            if (keepGoing && !keepGoing()) {
                if (cancelled) {
                    *cancelled = true;
                }
                break;
            }
            const QByteArray out = query(item, 8192);
            Answer a(reinterpret_cast<const unsigned char *>(out.constData()), static_cast<int>(out.size()));
            if (a.atEnd() || a.tag() != isc_info_svc_line) {
                break;
            }
            const QString line = a.string();
            if (line.isEmpty()) {
                break;
            }
            lines.append(line);
            if (progress) {
                progress(line);
            }
        }
        return lines;
    }

    // Waits (a minute at most) until the started action has ended on the
    // server, its attachments closed.
    void waitUntilFinished()
    {
        const QByteArray item(1, static_cast<char>(isc_info_svc_running));
        // The loop polls at most 1200 times, 50 ms apart, which is about 60 seconds. A failing
        // query is taken to mean the action is over.
        for (int i = 0; i < 1200; ++i) {
            try {
                const QByteArray out = query(item, 64);
                Answer a(reinterpret_cast<const unsigned char *>(out.constData()), static_cast<int>(out.size()));
                // A running flag of 0, or an answer without the flag, means the action has ended.
                if (a.atEnd() || a.tag() != isc_info_svc_running || a.integer() == 0) {
                    return;
                }
            } catch (const DbError &) {
                return;
            }
            QThread::msleep(50);
        }
    }

private:
    IService *m_svc = nullptr;
};

Services::Services(QString server, QString user, QString password)
    : m_server(std::move(server))
    , m_user(std::move(user))
    , m_password(std::move(password))
{
}

// For an embedded connection, user actions are later aimed at the database file itself (see
// whereUsersLive). For a server connection, m_usersDatabase stays empty.
Services Services::forConnection(const ConnectionParams &params)
{
    Services s(params.serverPart(), params.user, params.password);
    if (params.isEmbedded()) {
        s.m_usersDatabase = params.database;
    }
    return s;
}

// Only for embedded databases. Naming the database in the start block makes the engine's user
// actions work on that file's own users rather than on the server's.
void Services::whereUsersLive(fb::Xpb &spb) const
{
    if (!m_usersDatabase.isEmpty()) {
        // The engine's user management writes to a database of its own the
        // first time it meets one without users: give it them first.
        prepareLocalUsers(m_usersDatabase);
        spb.string(isc_spb_dbname, m_usersDatabase.toUtf8());
    }
}

// One query asks for all eight items. Each answer item is decoded by its tag. The server's
// database information comes as a nested list of counts and names, closed by its own end flag.
ServerInfo Services::serverInfo()
{
    Session session(*this);
    QByteArray items;
    for (char c : {isc_info_svc_server_version, isc_info_svc_implementation, isc_info_svc_version, isc_info_svc_svr_db_info,
                   isc_info_svc_get_env, isc_info_svc_get_env_lock, isc_info_svc_get_env_msg, isc_info_svc_user_dbpath}) {
        items.append(c);
    }
    const QByteArray out = session.query(items);
    ServerInfo info;
    Answer a(reinterpret_cast<const unsigned char *>(out.constData()), static_cast<int>(out.size()));
    while (!a.atEnd()) {
        switch (a.tag()) {
        case isc_info_svc_server_version:
            info.version = a.string();
            break;
        case isc_info_svc_implementation:
            info.implementation = a.string();
            break;
        case isc_info_svc_version:
            info.serviceVersion = a.integer();
            break;
        case isc_info_svc_get_env:
            info.rootDirectory = a.string();
            break;
        case isc_info_svc_get_env_msg:
            info.messageDirectory = a.string();
            break;
        case isc_info_svc_get_env_lock:
            info.lockDirectory = a.string();
            break;
        case isc_info_svc_user_dbpath:
            info.securityDatabase = a.string();
            break;
        case isc_info_svc_svr_db_info: {
            bool done = false;
            while (!done && !a.atEnd()) {
                switch (a.tag()) {
                case isc_spb_num_att:
                    info.attachments = a.integer();
                    break;
                case isc_spb_num_db:
                    info.databases = a.integer();
                    break;
                case isc_spb_dbname:
                    info.databaseNames.append(a.string());
                    break;
                default: // isc_info_flag_end
                    done = true;
                    break;
                }
            }
            break;
        }
        // For an unknown tag the length of its value is unknown, so parsing stops and what was
        // read so far is returned.
        default:
            return info;
        }
    }
    return info;
}

int Services::attachmentCount()
{
    return serverInfo().attachments;
}

// Uses the same server and credentials as the service calls, so the monitoring queries see
// attachments as the same user.
ConnectionParams Services::connectionTo(const QString &database) const
{
    ConnectionParams p;
    p.server = m_server;
    p.database = database;
    p.user = m_user;
    p.password = m_password;
    return p;
}

namespace {

// The attachment the service's backup makes to the database: made after
// `since`, by the same user, over the network on behalf of a service client
// (so without the client's process and protocol version that a program's
// own attachment carries).
const QString kServiceAttachments = QStringLiteral(
    "SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID > :DESDE AND MON$SYSTEM_FLAG = 0 "
    "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$REMOTE_PROCESS IS NULL AND MON$REMOTE_VERSION IS NULL "
    "AND MON$USER = CURRENT_USER");

} // namespace

// The options item is left out when no bits are set. Verbose output is what readLines later reads
// line by line.
void Services::startBackup(Session &session, const QString &database, const QString &file, unsigned options, bool verbose)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_backup);
    spb.string(isc_spb_dbname, database.toUtf8());
    spb.string(isc_spb_bkp_file, file.toUtf8());
    if (options != 0) {
        spb.integer(isc_spb_options, static_cast<int>(options));
    }
    if (verbose) {
        spb.tag(isc_spb_verbose);
    }
    session.start(spb);
}

// The watcher stays open after this call; stopBackup uses it. The maximum includes the watcher's
// own attachment, so it is never null, and any attachment the backup makes later has a higher
// number.
QVariant Services::watchAttachments(Connection &watcher, const QString &database)
{
    // To end the work of a cancelled backup the server's attachment must be
    // told from the others: those that exist before it starts are not it.
    watcher.open(connectionTo(database));
    return watcher.scalar(QStringLiteral("SELECT MAX(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS"));
}

// When zero or several attachments match, nothing is deleted and the server's backup is left to
// run.
void Services::stopBackup(Session &session, Connection &watcher, const QVariant &before)
{
    // Detached, the server would finish the backup by itself. Removing its
    // attachment makes it stop with an error (a file of its own it then
    // deletes). Only a single candidate is removed: another service started
    // at the same moment must not be hit.
    const QueryResult found = watcher.query(kServiceAttachments, {{QStringLiteral("DESDE"), before.toLongLong()}});
    if (found.rows.size() == 1) {
        watcher.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"),
                        {{QStringLiteral("ID"), found.rows[0][0]}});
        try {
            // Drains the output so the call returns only after the server has ended the
            // interrupted backup.
            session.readLines({}); // until the server gives up
        } catch (const DbError &) {
            // its report of the interruption
        }
    }
}

// The watcher is opened only when keepGoing is given, since stopBackup is reached only through a
// cancel. Returns true once the verbose output ends. A service error thrown while reading
// propagates as DbError.
bool Services::backup(const QString &database, const QString &file, const LineFn &progress, unsigned options,
                      const KeepGoingFn &keepGoing)
{
    Connection watcher;
    const QVariant before = keepGoing ? watchAttachments(watcher, database) : QVariant();
    Session session(*this);
    startBackup(session, database, file, options, true);
    bool cancelled = false;
    session.readLines(progress, keepGoing, &cancelled);
    if (!cancelled) {
        return true;
    }
    stopBackup(session, watcher, before);
    // Where this computer sees the file, nothing of it may stay.
    QFile::remove(file);
    return false;
}

bool Services::backupTo(const QString &database, QIODevice &out, const BytesFn &progress, unsigned options,
                        const KeepGoingFn &keepGoing)
{
    Connection watcher;
    const QVariant before = keepGoing ? watchAttachments(watcher, database) : QVariant();
    Session session(*this);
    // "stdout" is not a file: the server hands the backup to the service's
    // client, as the output of the action.
    startBackup(session, database, QStringLiteral("stdout"), options, false);
    // Each answer may hold pieces of the backup, flags saying more is coming, or nothing, which is
    // the end.
    const QByteArray item(1, static_cast<char>(isc_info_svc_to_eof));
    qint64 total = 0;
    for (;;) {
        if (keepGoing && !keepGoing()) {
            stopBackup(session, watcher, before);
            return false;
        }
        const QByteArray answer = session.query(item, 65000);
        Answer a(reinterpret_cast<const unsigned char *>(answer.constData()), static_cast<int>(answer.size()));
        int received = 0;
        bool pending = false; // the server has more, not ready yet
        while (!a.atEnd()) {
            const unsigned char tag = a.tag();
            if (tag == isc_info_svc_to_eof) {
                // The piece's bytes are written straight from the answer buffer, then skipped.
                received = a.shortLength();
                // On a short write, the server's backup is stopped only if a watcher was opened
                // (keepGoing given), and then the write error is thrown.
                if (out.write(reinterpret_cast<const char *>(a.pos()), received) != received) {
                    const QString why = out.errorString();
                    if (keepGoing) {
                        stopBackup(session, watcher, before);
                    }
                    throw DbError(QStringLiteral("Não foi possível gravar o backup: ") + why);
                }
                a.skip(received);
            } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout) {
                pending = true;
            } else {
                break;
            }
        }
        // An answer with no bytes and no pending flag ends the stream. A truncated answer, where
        // more was ready than 65000 bytes hold, sets pending, so the loop queries again.
        if (received == 0 && !pending) {
            return true; // the output ended: the backup is whole
        }
        // For example, answers of 60000 and then 5000 bytes report 60000, then 65000.
        total += received;
        if (progress && received > 0) {
            progress(total);
        }
    }
}

// Only the bits the service knows go into isc_spb_options. The FSS fixes are program bits that
// instead add a string item naming settings.fssCharset. Page size and buffers are sent only when
// positive. Verbose output is always asked for, so readLines has lines to wait on.
void Services::startRestore(Session &session, const QString &file, const QString &database, const RestoreSettings &settings)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore);
    spb.string(isc_spb_bkp_file, file.toUtf8());
    spb.string(isc_spb_dbname, database.toUtf8());
    const unsigned bits = settings.options & kRestoreServiceBits;
    // Without RestoreReplace, isc_spb_res_create is added. For example, options of
    // RestoreMetadataOnly alone send RestoreMetadataOnly | isc_spb_res_create, so the restore
    // makes a new database instead of overwriting one.
    spb.integer(isc_spb_options, static_cast<int>((bits & RestoreReplace) ? bits : (bits | isc_spb_res_create)));
    if (settings.pageSize > 0) {
        spb.integer(isc_spb_res_page_size, settings.pageSize);
    }
    if (settings.pageBuffers > 0) {
        spb.integer(isc_spb_res_buffers, settings.pageBuffers);
    }
    if (settings.options & RestoreFixFssData) {
        spb.string(isc_spb_res_fix_fss_data, settings.fssCharset.toUtf8());
    }
    if (settings.options & RestoreFixFssMetadata) {
        spb.string(isc_spb_res_fix_fss_metadata, settings.fssCharset.toUtf8());
    }
    spb.tag(isc_spb_verbose);
    session.start(spb);
}

// shutdownMode stays -1 when the database can't be opened or queried, so any failure here counts
// as an unfinished restore.
void Services::checkRestored(const QString &database, const QString &file)
{
    // A finished restore brings the database online; one that stopped
    // early leaves it shut down for maintenance (or not there at all).
    int shutdownMode = -1;
    try {
        Connection c;
        c.open(connectionTo(database));
        shutdownMode = c.scalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt();
    } catch (const DbError &) {
    }
    if (shutdownMode != 0) {
        throw DbError(QStringLiteral("A restauração não terminou: o arquivo de backup está incompleto ou danificado.\n")
                      + file);
    }
}

// The inner scope detaches the service session before checkRestored opens the database. A
// cancelled restore returns false without that check.
bool Services::restore(const QString &file, const QString &database, const RestoreSettings &settings, const LineFn &progress,
                       const KeepGoingFn &keepGoing)
{
    {
        Session session(*this);
        startRestore(session, file, database, settings);
        bool cancelled = false;
        session.readLines(progress, keepGoing, &cancelled);
        if (cancelled) {
            return false;
        }
    }
    checkRestored(database, file);
    return true;
}

// The file name is used only in messages and is empty when `in` isn't a file device. Each query
// carries the piece the server asked for in the previous answer and asks again for output lines
// and for the next request.
bool Services::restoreFrom(QIODevice &in, const QString &database, const RestoreSettings &settings, const LineFn &progress,
                           const KeepGoingFn &keepGoing)
{
    const auto *file = qobject_cast<QFileDevice *>(&in);
    const QString name = file ? file->fileName() : QString();
    bool cancelled = false;
    QString readError;
    {
        Session session(*this);
        // "stdin" is not a file: the server asks the service's client for
        // the backup, piece by piece, while it reports its lines.
        startRestore(session, QStringLiteral("stdin"), database, settings);
        QByteArray items;
        items.append(static_cast<char>(isc_info_svc_line));
        items.append(static_cast<char>(isc_info_svc_stdin));
        QByteArray send;
        try {
            for (;;) {
                if (!cancelled && keepGoing && !keepGoing()) {
                    // From now on the server is told the backup ended: its
                    // restore stops, the database unfinished.
                    cancelled = true;
                }
                // send is cleared once sent, so each piece goes to the server exactly once.
                const QByteArray answer = session.query(send, items, 16384);
                send.clear();
                Answer a(reinterpret_cast<const unsigned char *>(answer.constData()), static_cast<int>(answer.size()));
                int lineLength = 0;
                int wanted = 0;
                bool pending = false;
                while (!a.atEnd()) {
                    const unsigned char tag = a.tag();
                    if (tag == isc_info_svc_line) {
                        const QString line = a.string();
                        // The length of the last line, together with wanted and pending, decides
                        // below whether the exchange has ended.
                        lineLength = static_cast<int>(line.size());
                        if (progress && !line.isEmpty() && !cancelled) {
                            progress(line);
                        }
                    } else if (tag == isc_info_svc_stdin) {
                        // The number of backup bytes the server wants next.
                        wanted = a.integer();
                    } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout) {
                        pending = true;
                    } else {
                        break;
                    }
                }
                if (wanted > 0) {
                    // What the server asked for, in pieces a query can carry
                    // (its length is read as a signed 16-bit number); an
                    // empty piece tells it the backup ended.
                    QByteArray piece;
                    if (!cancelled && readError.isEmpty()) {
                        // After a cancel or a read error, piece stays empty. Every later request
                        // is then answered with an empty piece, which ends the server's restore.
                        piece = in.read(std::min(wanted, 32000));
                        if (piece.isEmpty() && !in.atEnd()) {
                            readError = QStringLiteral("Não foi possível ler o arquivo de backup %1: %2")
                                            .arg(name, in.errorString());
                        }
                    }
                    // Piece layout: the line tag, a two-byte little-endian length, the bytes, then
                    // the end tag. For example, a 300-byte piece has the length bytes 0x2C 0x01.
                    send.append(static_cast<char>(isc_info_svc_line));
                    send.append(static_cast<char>(piece.size() & 0xff));
                    send.append(static_cast<char>((piece.size() >> 8) & 0xff));
                    send.append(piece);
                    send.append(static_cast<char>(isc_info_end));
                }
                // No line, no request and nothing pending means the server has finished the
                // action.
                if (lineLength == 0 && wanted == 0 && !pending) {
                    break;
                }
            }
        } catch (const DbError &) {
            // The server reports a failed restore while it may still hold
            // the database it was writing: whoever drops or writes that
            // database next must find it released.
            session.waitUntilFinished();
            if (!cancelled && readError.isEmpty()) {
                throw;
            }
        }
    }
    if (!readError.isEmpty()) {
        throw DbError(readError);
    }
    if (cancelled) {
        return false;
    }
    // name is empty for a device that isn't a file, so the message then shows no file.
    checkRestored(database, name);
    return true;
}

// The page size is fixed at 8192, and the restore replaces the database only when `replace` is
// set.
void Services::restore(const QString &file, const QString &database, bool replace, const LineFn &progress)
{
    RestoreSettings settings;
    settings.options = replace ? unsigned(RestoreReplace) : 0u;
    settings.pageSize = 8192;
    restore(file, database, settings, progress);
}

// Each pass runs in its own session and collects its output lines. At most two passes run: a
// checking pass (validation and/or killing shadows) and a separate mending pass.
QStringList Services::repair(const QString &database, unsigned options, const LineFn &progress)
{
    const auto pass = [&](int serviceOptions) {
        Session session(*this);
        fb::Xpb spb(IXpbBuilder::SPB_START);
        spb.tag(isc_action_svc_repair);
        spb.string(isc_spb_dbname, database.toUtf8());
        spb.integer(isc_spb_options, serviceOptions);
        session.start(spb);
        return session.readLines(progress);
    };
    const int ignore = (options & RepairIgnoreChecksum) ? isc_spb_rpr_ignore_checksum : 0;
    const int full = (options & RepairValidateFull) ? isc_spb_rpr_full : 0;
    QStringList lines;
    int check = 0;
    if (options & (RepairValidateFull | RepairValidatePages)) {
        check = isc_spb_rpr_validate_db | full | ignore;
    }
    if (options & RepairKillShadows) {
        check |= isc_spb_rpr_kill_shadows;
    }
    // For example, options of RepairIgnoreChecksum alone still run a validation pass. With
    // RepairMendRecords added, there is no checking pass, and the mending pass ignores checksums.
    if (check == 0 && (options & RepairIgnoreChecksum) && !(options & RepairMendRecords)) {
        check = isc_spb_rpr_validate_db | ignore; // checksums are ignored while reading the pages
    }
    if (check != 0) {
        lines += pass(check);
    }
    // Mending is its own pass (gfix -mend -full -ignore): the server refuses
    // it combined with plain validation.
    if (options & RepairMendRecords) {
        lines += pass(isc_spb_rpr_mend_db | isc_spb_rpr_full | ignore);
    }
    return lines;
}

QStringList Services::validate(const QString &database, bool repair)
{
    // With repair set, this runs only the mending pass, with checksums ignored. Without it, it
    // runs one full validation pass.
    return this->repair(database, repair ? (RepairMendRecords | RepairIgnoreChecksum) : RepairValidateFull);
}

// `fill` adds the property items after the database name. The output is drained before the session
// detaches.
void Services::setProperty(const QString &database, const std::function<void(fb::Xpb &)> &fill)
{
    Session session(*this);
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties);
    spb.string(isc_spb_dbname, database.toUtf8());
    fill(spb);
    session.start(spb);
    session.readLines({});
}

void Services::setPageBuffers(const QString &database, int pages)
{
    setProperty(database, [&](fb::Xpb &spb) { spb.integer(isc_spb_prp_page_buffers, pages); });
}

void Services::setSweepInterval(const QString &database, int transactions)
{
    setProperty(database, [&](fb::Xpb &spb) { spb.integer(isc_spb_prp_sweep_interval, transactions); });
}

void Services::setForcedWrites(const QString &database, bool synchronous)
{
    // The write mode goes as a one-byte value.
    const char mode = static_cast<char>(synchronous ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async);
    setProperty(database, [&](fb::Xpb &spb) { spb.string(isc_spb_prp_write_mode, QByteArray(1, mode)); });
}

void Services::shutdown(const QString &database, int timeout)
{
    setProperty(database, [&](fb::Xpb &spb) {
        // A full shutdown, with `timeout` passed as the force-shutdown value.
        spb.string(isc_spb_prp_shutdown_mode, QByteArray(1, static_cast<char>(isc_spb_prp_sm_full)));
        spb.integer(isc_spb_prp_force_shutdown, timeout);
    });
}

void Services::bringOnline(const QString &database)
{
    setProperty(database, [&](fb::Xpb &spb) {
        // Returns the database to normal online mode.
        spb.string(isc_spb_prp_online_mode, QByteArray(1, static_cast<char>(isc_spb_prp_sm_normal)));
    });
}

// The pieces are joined before parsing because one user's items may span two answers.
QVector<UserInfo> Services::users()
{
    Session session(*this);
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_display_user);
    whereUsersLive(spb);
    session.start(spb);
    QByteArray all;
    // The list may come in several pieces when it does not fit one answer.
    for (;;) {
        const QByteArray out = session.query(QByteArray(1, static_cast<char>(isc_info_svc_get_users)));
        Answer a(reinterpret_cast<const unsigned char *>(out.constData()), static_cast<int>(out.size()));
        if (a.atEnd() || a.tag() != isc_info_svc_get_users) {
            break;
        }
        // A zero length means the list has ended.
        const int len = a.shortLength();
        if (len == 0) {
            break;
        }
        all.append(reinterpret_cast<const char *>(a.pos()), len);
    }
    QVector<UserInfo> result;
    Answer a(reinterpret_cast<const unsigned char *>(all.constData()), static_cast<int>(all.size()));
    while (!a.atEnd()) {
        switch (a.tag()) {
        // A user name starts a new entry. Fields that come before any name are still read so the
        // cursor stays aligned, then dropped.
        case isc_spb_sec_username:
            result.append(UserInfo{});
            result.last().name = a.string();
            break;
        case isc_spb_sec_firstname:
            if (!result.isEmpty())
                result.last().firstName = a.string();
            else
                a.string();
            break;
        case isc_spb_sec_middlename:
            if (!result.isEmpty())
                result.last().middleName = a.string();
            else
                a.string();
            break;
        case isc_spb_sec_lastname:
            if (!result.isEmpty())
                result.last().lastName = a.string();
            else
                a.string();
            break;
        case isc_spb_sec_admin: {
            const int v = a.integer();
            if (!result.isEmpty())
                result.last().admin = v != 0;
            break;
        }
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
            // Read only to move past them; these ids are not kept.
            a.integer();
            break;
        // An unknown tag has a value of unknown length, so parsing stops with the users read so
        // far.
        default:
            return result;
        }
    }
    return result;
}

void Services::addUser(const UserInfo &user, const QString &password)
{
    Session session(*this);
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_add_user);
    whereUsersLive(spb);
    // The name is upper-cased, as Session does with the login user. Empty name parts are left out
    // of the start block.
    spb.string(isc_spb_sec_username, user.name.toUpper().toUtf8());
    spb.string(isc_spb_sec_password, password.toUtf8());
    if (!user.firstName.isEmpty())
        spb.string(isc_spb_sec_firstname, user.firstName.toUtf8());
    if (!user.middleName.isEmpty())
        spb.string(isc_spb_sec_middlename, user.middleName.toUtf8());
    if (!user.lastName.isEmpty())
        spb.string(isc_spb_sec_lastname, user.lastName.toUtf8());
    session.start(spb);
    session.readLines({});
}

void Services::changePassword(const QString &name, const QString &password)
{
    Session session(*this);
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_modify_user);
    whereUsersLive(spb);
    // The user name is upper-cased here as addUser stores it, so the same user is found.
    spb.string(isc_spb_sec_username, name.toUpper().toUtf8());
    spb.string(isc_spb_sec_password, password.toUtf8());
    session.start(spb);
    session.readLines({});
}

void Services::deleteUser(const QString &name)
{
    Session session(*this);
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_delete_user);
    whereUsersLive(spb);
    // Same upper-casing as addUser, so the same user is found.
    spb.string(isc_spb_sec_username, name.toUpper().toUtf8());
    session.start(spb);
    session.readLines({});
}

} // namespace db
