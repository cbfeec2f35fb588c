#pragma once

#include <QByteArray>
#include <QString>

namespace db {

class Connection;
struct ConnectionParams;

// The built-in password of SYSDBA: the setting VELTO_DEFAULT_PASSWORD of the
// environment, or its standard value.
QString defaultPassword();

// Users of a database opened on this computer.
//
// The embedded engine opens a file for whoever asks, under any name, without
// looking at the password. So a database opened that way keeps its users
// itself, being its own security database (Firebird's Srp format: the table
// PLG$SRP with a salt and a password verifier per user, written by the
// engine's own user management), and the connection checks the user's
// password against them before it opens the file, as a server would.
//
// A database that has no users of its own yet (made before they were kept
// there, or created without a password) gets SYSDBA with the built-in
// password as its first user the first time it is opened.
//
// The engine makes PLG$SRP and its view PLG$SRP_VIEW as ordinary tables
// (RDB$SYSTEM_FLAG 0). Lists of the shop's tables, above all those that
// grant privileges, must leave out the names beginning "PLG$": a user
// allowed to write PLG$SRP could set SYSDBA's password.

// Refuses, with the server's own text and code for an unknown user or a
// wrong password, unless `params.user` is an active user of the database
// `params.database` and `params.password` is his.
void checkLocalLogin(const ConnectionParams &params);

// Gives a database opened on this computer its first user (the database must
// have none yet). `connection` is attached to it with the embedded engine.
void createLocalUsers(Connection &connection, const QString &user, const QString &password);

// Makes sure the database keeps users of its own (see above) before the
// engine's user management works on them.
void prepareLocalUsers(const QString &database);

// The verifier Firebird's Srp plugin keeps for `user` with `password` and
// `salt` (the stored bytes): 2^x modulo its 1024-bit prime, with
// x = SHA1(salt as hexadecimal text, SHA1(user ":" password)). Big-endian,
// without leading zeros.
QByteArray srpVerifier(const QByteArray &user, const QByteArray &password, const QByteArray &salt);

} // namespace db
