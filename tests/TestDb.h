#pragma once

#include "db/Connection.h"

#include <QString>

// The private Firebird server that scripts/test.sh starts for the tests, and
// fresh databases on it.
namespace testdb {

// TCP parameters for a database file in the server's test folder.
db::ConnectionParams params(const QString &file);
// The server part ("127.0.0.1/port") and the SYSDBA password.
QString server();
QString password();
// The folder where the server may create databases.
QString dataDir();
// A new database with the whole structure and initial data, named after the
// test; an older one of the same name is dropped first.
db::ConnectionParams createDatabase(const QString &name);
void dropDatabase(const db::ConnectionParams &params);

} // namespace testdb
