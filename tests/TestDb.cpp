/*
 * Reads the test server's host, SYSDBA password and data folder from environment variables and
 * builds on them the connection parameters, fresh databases and data-module log-ins that the tests
 * use. createDatabase drops any database of the same name before creating it and its schema.
 * dropDatabase and apagarUsuario ignore database errors, so cleanup still works when nothing is
 * there.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Services.h"

#include <QFile>
#include <QTest>

#include <cstdlib>

namespace testdb {
namespace {

// qFatal ends the whole test run, so no test starts without a server.
QString required(const char *name)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty()) {
        qFatal("%s is not set: run the tests with scripts/test.sh, which starts the test server", name);
    }
    return v;
}

} // namespace

QString server()
{
    return required("VELTO_TEST_HOST");
}
QString password()
{
    return required("VELTO_TEST_PASSWORD");
}
void apagarUsuario(const QString &nome)
{
    try {
        db::Services(server(), QStringLiteral("SYSDBA"), password()).deleteUser(nome);
    } catch (const db::DbError &) {
        // not there
    }
}
QString dataDir()
{
    return required("VELTO_TEST_DATA");
}

db::ConnectionParams params(const QString &file)
{
    db::ConnectionParams p;
    p.server = server();
    p.database = dataDir() + u'/' + file;
    p.user = QStringLiteral("SYSDBA");
    p.password = password();
    return p;
}

void dropDatabase(const db::ConnectionParams &p)
{
    try {
        db::Connection c;
        c.open(p);
        c.dropDatabase();
    } catch (const db::DbError &) {
        // not there
    }
}

db::ConnectionParams createDatabase(const QString &name)
{
    // The name "tst_balcao", for example, becomes the file "<data folder>/tst_balcao.fdb".
    const db::ConnectionParams p = params(name + QStringLiteral(".fdb"));
    dropDatabase(p);
    db::Connection c;
    c.create(p);
    db::createSchema(c);
    return p;
}

int gravarPesquisa(TdmA &dm, const QString &nome, const QString &janela, const QString &sql)
{
    db::Connection &c = dm.Conexao();
    c.execute(QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES (:N, :J, :S)"),
              {{QStringLiteral("N"), nome}, {QStringLiteral("J"), janela}, {QStringLiteral("S"), sql}});
    // The new row's ID is read back as the largest one in PESQUISA, so this holds only while
    // nobody else inserts rows at the same time.
    return c.query(QStringLiteral("SELECT MAX(ID) FROM PESQUISA")).rows.value(0).value(0).toInt();
}

bool iniciar(TdmA &dm, Prompt &prompt, const db::ConnectionParams &banco, const QString &usuario, const QString &senha)
{
    LoginFixo login;
    // Empty arguments fall back to the test server's host, to SYSDBA and to the server's password.
    // The database name is used as given.
    login.valores = {banco.server.isEmpty() ? server() : banco.server, banco.database,
                     usuario.isEmpty() ? QStringLiteral("SYSDBA") : usuario, senha.isEmpty() ? password() : senha};
    return dm.DataModuleCreate(login, prompt, QString());
}

} // namespace testdb
