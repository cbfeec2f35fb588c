#pragma once

#include "data/ModuloDados.h"
#include "base/Prompt.h"
#include "db/Connection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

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
// Removes a server user a test made, when there is one.
void apagarUsuario(const QString &nome);

// Answers the log-in window with fixed values.
class LoginFixo : public LoginUi
{
public:
    LoginValores valores;
    bool mostrar(LoginValores &v) override
    {
        v = valores;
        return true;
    }
};

// Answers every box with the next planned answer (or OK, or Yes where there
// is no OK) and every input box with the planned text (none: cancelled);
// keeps what it saw as "title|text".
class Respostas : public Prompt
{
public:
    QList<int> planejadas;
    QStringList vistas;
    std::optional<QString> digitar;
    QString rotuloVisto;
    int mensagem(const QString &titulo, const QString &texto, Icone, int botoes) override
    {
        vistas << titulo + u'|' + texto;
        if (!planejadas.isEmpty()) {
            return planejadas.takeFirst();
        }
        return (botoes & Ok) ? Ok : Sim;
    }
    bool entrada(const QString &titulo, const QString &rotulo, QString &valor) override
    {
        vistas << titulo + u'|' + valor;
        rotuloVisto = rotulo;
        if (!digitar) {
            return false;
        }
        valor = *digitar;
        return true;
    }
};

// Points the data module's mail settings at a local SMTP server of the
// tests (ServidorSmtp.h): the shop's address, no log-in, no TLS.
inline void emailLocal(TdmA &dm, int porta)
{
    dm.config.Email = QStringLiteral("banca@exemplo.com");
    dm.config.ServidorSMTP = QStringLiteral("127.0.0.1");
    dm.config.Porta = QString::number(porta);
    dm.config.ServidorSMTPLogin.clear();
    dm.config.ServidorSMTPSenha.clear();
    dm.config.SSL.clear();
}

// Saves a search of the window `janela` in PESQUISA; returns its ID.
int gravarPesquisa(TdmA &dm, const QString &nome, const QString &janela, const QString &sql);

// Starts the data module on a database of the test server (through the
// server part of `banco`, a relay's for instance), as `usuario` (SYSDBA with
// the server's password by default).
bool iniciar(TdmA &dm, Prompt &prompt, const db::ConnectionParams &banco, const QString &usuario = QString(),
             const QString &senha = QString());

// What most test classes share: a fresh database named after the test, the
// data module logged in on it as SYSDBA, and the planned answers to its
// boxes. A test class derives from it, calls criarBanco() in initTestCase
// and apagarBanco() in cleanupTestCase.
class Banco : public QObject
{
protected:
    // Creates the database `nome` (an older one is dropped first) and logs
    // the data module in on it; false when the log-in failed.
    bool criarBanco(const QString &nome)
    {
        m_params = createDatabase(nome);
        return iniciar(m_dm, m_respostas, m_params);
    }
    // Drops the database the test made.
    void apagarBanco() { m_dm.Conexao().dropDatabase(); }

    db::ConnectionParams m_params;
    TdmA m_dm;
    Respostas m_respostas;
};

} // namespace testdb
