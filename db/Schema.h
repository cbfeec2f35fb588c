#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace db {

class Connection;

// One versioned script of the database structure. Scripts are named
// "NNN_what.sql"; NNN is the structure version the database has once the
// script has run (kept in CONFIGURAR.VERSAO_BANCO_DADOS).
//
// A script runs in one transaction together with the update of the version:
// it is applied whole or not at all. Firebird refuses DML on a table or a
// column made earlier in the same transaction, so a change that creates a
// column and fills it takes two scripts.
struct SchemaScript {
    int version = 0;
    QString name;
    QString text;
};

// The statements of a script, split on ";" (or the terminator chosen with
// "SET TERM x ;"), literals and comments respected; SET TERM lines and empty
// statements are dropped.
QStringList splitScript(const QString &text);

// The scripts built into the program, in version order.
QVector<SchemaScript> schemaScripts();
int latestSchemaVersion();

// The structure version recorded in the database (0 when there is none; 1
// when the first script made the tables but no version row exists yet).
int schemaVersion(Connection &connection);

using ProgressFn = std::function<void(const QString &line)>;

// Runs every script on a freshly created database.
void createSchema(Connection &connection, const ProgressFn &progress = {});
// Runs the scripts newer than the database's version; returns how many ran.
int upgradeSchema(Connection &connection, const ProgressFn &progress = {});
int upgradeSchema(Connection &connection, const QVector<SchemaScript> &scripts, const ProgressFn &progress = {});

} // namespace db
