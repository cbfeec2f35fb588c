/*
 * Creates a new database and fills it. For an embedded target, it checks the file and makes its
 * folder. Then it creates the database, builds the schema and, on request, adds demonstration
 * data, reporting each step through the optional callback. Any failure after creation undoes it
 * before the exception is rethrown.
 */
#include "data/BancoNovo.h"

#include "data/DemoData.h"
#include "base/Erro.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CriarBanco(const db::ConnectionParams &params, bool demonstracao,
                const std::function<void(const QString &passo)> &andamento)
{
    // Wraps the callback so an empty std::function is never called.
    const auto passo = [&](const QString &texto) {
        if (andamento) {
            andamento(texto);
        }
    };
    if (params.isEmbedded()) {
        if (QFileInfo::exists(params.database)) {
            throw Erro(QStringLiteral("O arquivo já existe: %1").arg(params.database));
        }
        const QString pasta = QFileInfo(params.database).absolutePath();
        if (!QDir().mkpath(pasta)) {
            throw Erro(QStringLiteral("Não foi possível criar a pasta:\n") + pasta);
        }
    }
    passo(QStringLiteral("Criando o banco de dados"));
    db::Connection conexao;
    // This step sits outside the try, so if creation itself throws, no drop is attempted.
    conexao.create(params);
    try {
        db::createSchema(conexao, passo);
        if (demonstracao) {
            fillDemoData(conexao, 1, passo);
        }
    } catch (...) {
        // Whatever stopped it, the database must not stay half made.
        try {
            conexao.dropDatabase();
        } catch (const db::DbError &) {
            // When dropping fails, an embedded database is removed as a file; other kinds are left
            // as they are.
            if (params.isEmbedded()) {
                QFile::remove(params.database);
            }
        }
        throw;
    }
}
