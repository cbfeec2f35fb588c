#pragma once

#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace db {

namespace fb {
class Xpb;
}

struct ServerInfo {
    QString version;
    int attachments = 0;        // every attachment the server holds
    int databases = 0;          // databases in use
    QStringList databaseNames;  // their paths
    QString rootDirectory;      // the server's FIREBIRD
    QString lockDirectory;      // the server's FIREBIRD_LOCK
    QString securityDatabase;
};

struct UserInfo {
    QString name;
    QString firstName;
    QString middleName;
    QString lastName;
    bool admin = false;
};

// The server's service manager: maintenance, information and users. Each
// call attaches on its own and detaches when done. With an empty server the
// embedded engine of this process does the work; the users are then those
// of the database a connection opens on this computer, which keeps them
// itself (forConnection; db/LocalLogin.h).
//
// Long operations report their output lines through `progress`; returning
// false from `keepGoing` between lines stops reading (the server finishes the
// operation by itself).
class Services
{
public:
    using LineFn = std::function<void(const QString &line)>;

    Services(QString server, QString user, QString password);
    // The services of the server the connection goes to, or of the engine of
    // this process with the users of the database it opens there.
    static Services forConnection(const ConnectionParams &params);

    ServerInfo serverInfo();
    // Attachments the server holds, to every database it serves.
    int attachmentCount();

    // `database` and `file` are paths as the server sees them.
    void backup(const QString &database, const QString &file, const LineFn &progress = {});
    void restore(const QString &file, const QString &database, bool replace, const LineFn &progress = {});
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
