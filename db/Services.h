#pragma once

#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;

#include <functional>

namespace db {

namespace fb {
class Xpb;
}

struct ServerInfo {
    QString version;           // the server's version text ("LI-V3.0.11.33637 Firebird 3.0")
    QString implementation;    // the server's build ("Firebird/Linux/AMD/Intel/x64")
    int serviceVersion = 0;    // version of the service manager
    int attachments = 0;       // every attachment the server holds
    int databases = 0;         // databases in use
    QStringList databaseNames; // their paths
    QString rootDirectory;     // the server's FIREBIRD
    QString lockDirectory;     // the server's FIREBIRD_LOCK
    QString messageDirectory;  // the server's FIREBIRD_MSG (its message file)
    QString securityDatabase;
};

struct UserInfo {
    QString name;
    QString firstName;
    QString middleName;
    QString lastName;
    bool admin = false;
};

// Options of a backup: the service's own bits. Zip needs Firebird 4 or later
// (an older server refuses the request).
enum BackupOption : unsigned {
    BackupIgnoreChecksums = 0x01,
    BackupIgnoreLimbo = 0x02,
    BackupMetadataOnly = 0x04,
    BackupNoGarbageCollect = 0x08,
    BackupOldDescriptions = 0x10,
    BackupNonTransportable = 0x20,
    BackupConvert = 0x40, // external tables as ordinary ones
    BackupExpand = 0x80,  // no record compression
    BackupNoTriggers = 0x8000,
    BackupZip = 0x010000,
};

// Options of a restore: the service's own bits, and the two repairs of text
// stored in the old UNICODE_FSS form, which the service takes with the
// character set to read it as.
enum RestoreOption : unsigned {
    RestoreMetadataOnly = 0x04,
    RestoreDeactivateIndexes = 0x0100,
    RestoreNoShadow = 0x0200,
    RestoreNoValidity = 0x0400,
    RestoreOneAtATime = 0x0800,
    RestoreReplace = 0x1000,
    RestoreUseAllSpace = 0x4000,
    RestoreFixFssData = 0x01000000,
    RestoreFixFssMetadata = 0x02000000,
};

struct RestoreSettings {
    unsigned options = 0; // RestoreOption bits
    int pageSize = 0;     // 0: the backup's own
    int pageBuffers = 0;  // 0: the server's default
    QString fssCharset = QStringLiteral("WIN1252");
};

// What the repair service does. Validation reads every page (and with
// ValidateFull every record); MendRecords marks what it cannot read as
// unusable so that a backup can go past it.
enum RepairOption : unsigned {
    RepairValidateFull = 0x01,
    RepairValidatePages = 0x02,
    RepairMendRecords = 0x04,
    RepairIgnoreChecksum = 0x08,
    RepairKillShadows = 0x10,
};

// The server's service manager: maintenance, information and users. Each
// call attaches on its own and detaches when done. With an empty server the
// embedded engine of this process does the work; the users are then those
// of the database a connection opens on this computer, which keeps them
// itself (forConnection; db/LocalLogin.h).
//
// Long operations report their output lines through `progress`; `keepGoing`
// is asked after each line, and false cancels (see backup and restore).
//
// A failure the server reports comes as DbError with the server's text. A
// restore whose backup file ends too early is reported by the server as a
// success (its utility stops waiting for a next volume nobody can give):
// restore() checks that the database it wrote was brought online at the end,
// as a finished restore leaves it, and raises DbError otherwise.
class Services
{
public:
    using LineFn = std::function<void(const QString &line)>;
    using KeepGoingFn = std::function<bool()>;
    using BytesFn = std::function<void(qint64 bytesSoFar)>;

    Services(QString server, QString user, QString password);
    // The services of the server the connection goes to, or of the engine of
    // this process with the users of the database it opens there.
    static Services forConnection(const ConnectionParams &params);

    ServerInfo serverInfo();
    // Attachments the server holds, to every database it serves.
    int attachmentCount();

    // `database` and `file` are paths as the server sees them; `options` are
    // BackupOption bits. Returns false when cancelled: the server's work on
    // the database is ended (its attachment removed, whereupon the server
    // deletes the unfinished file), and a file still there where this
    // computer sees it is deleted too, so that no partial file is taken for
    // a backup.
    bool backup(const QString &database, const QString &file, const LineFn &progress = {}, unsigned options = 0,
                const KeepGoingFn &keepGoing = {});
    // Restores `file` into `database` (replacing it only with RestoreReplace;
    // the server then drops the old database before it reads the file).
    // Returns false when cancelled: reading stops and the server finishes
    // the restore by itself (the database being restored admits no other
    // attachment, so its work cannot be ended from outside).
    bool restore(const QString &file, const QString &database, const RestoreSettings &settings, const LineFn &progress = {},
                 const KeepGoingFn &keepGoing = {});
    void restore(const QString &file, const QString &database, bool replace, const LineFn &progress = {});

    // The same two, with the backup on this computer: the server streams the
    // backup of `database` (its path) to `out`, or reads the backup from `in`,
    // and never opens a file of its own for it. A streamed backup has no
    // verbose log (the server refuses one on that channel): `progress` is
    // told the bytes received after each piece. A device that fails to take
    // or give the bytes raises DbError. A cancelled backup is ended as
    // above; a cancelled restore leaves the server without the rest of the
    // backup, so its restore stops and the database is left unfinished.
    bool backupTo(const QString &database, QIODevice &out, const BytesFn &progress = {}, unsigned options = 0,
                  const KeepGoingFn &keepGoing = {});
    bool restoreFrom(QIODevice &in, const QString &database, const RestoreSettings &settings, const LineFn &progress = {},
                     const KeepGoingFn &keepGoing = {});
    // The repair service with RepairOption bits; its output lines. Mending
    // runs as a pass of its own after the validation (the server refuses the
    // two together).
    QStringList repair(const QString &database, unsigned options, const LineFn &progress = {});
    // Checks every page and record; with `repair` also mends what it can.
    QStringList validate(const QString &database, bool repair);
    void setPageBuffers(const QString &database, int pages);
    void setSweepInterval(const QString &database, int transactions);
    void setForcedWrites(const QString &database, bool synchronous);
    // Full shutdown: refuses new attachments and ends the others after
    // `timeout` seconds (0 = at once).
    void shutdown(const QString &database, int timeout = 0);
    void bringOnline(const QString &database);

    QVector<UserInfo> users();
    void addUser(const UserInfo &user, const QString &password);
    void changePassword(const QString &name, const QString &password);
    void deleteUser(const QString &name);

private:
    class Session;
    ConnectionParams connectionTo(const QString &database) const;
    void startBackup(Session &session, const QString &database, const QString &file, unsigned options, bool verbose);
    void startRestore(Session &session, const QString &file, const QString &database, const RestoreSettings &settings);
    // Opens `watcher` on the database and returns the newest attachment
    // before a backup starts (what stopBackup needs to find the backup's own).
    QVariant watchAttachments(Connection &watcher, const QString &database);
    // Ends the work of a backup the user cancelled (see backup()).
    void stopBackup(Session &session, Connection &watcher, const QVariant &before);
    // Raises DbError unless the restored `database` was brought online.
    void checkRestored(const QString &database, const QString &file);
    void setProperty(const QString &database, const std::function<void(fb::Xpb &)> &fill);
    // Where the users live: the database of a connection on this computer,
    // "" for the server's security database.
    void whereUsersLive(fb::Xpb &spb) const;
    QString m_server;
    QString m_user;
    QString m_password;
    QString m_usersDatabase;
};

} // namespace db
