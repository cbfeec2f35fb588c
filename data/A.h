#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QString>

class Prompt;

// What the log-in window edits: the four values, filled from Velto.ini first.
struct LoginValores {
    QString servidor;
    QString bancoDados;
    QString usuario;
    QString senha;
};

// The log-in window as the data module sees it.
class LoginUi
{
public:
    virtual ~LoginUi() = default;
    // Shows the window with `valores`; true with the typed values on OK,
    // false when cancelled.
    virtual bool mostrar(LoginValores &valores) = 0;
};

// The main data module: owns the connection and the values of the log-in
// that the rest of the program reads.
class TdmA
{
public:
    TdmA();
    ~TdmA();
    TdmA(const TdmA &) = delete;
    TdmA &operator=(const TdmA &) = delete;

    // The start-up sequence: Velto.ini (`ini`), the log-in window, the
    // connection, the seller, the configuration and the purge check.
    // Returns false when the log-in was cancelled (nothing else happened);
    // throws Erro with the text to show when start-up cannot go on.
    bool DataModuleCreate(LoginUi &login, Prompt &prompt, const QString &ini);
    // Reads the configuration row into the fields below.
    void CarregarConfiguracao();
    // Attachments the server reports, through its services (wait cursor meanwhile).
    int ConexaoAtiva();

    db::Connection &Conexao() { return m_conexao; }

    // Log-in values.
    QString Servidor;
    QString BancoDados;
    QString Usuario;
    QString Senha;
    int VendedorID = 0;
    // Configuration.
    QString NomeBanca;
    QString Email;
    QString ServidorSMTP;
    QString ServidorSMTPLogin;
    QString ServidorSMTPSenha;
    QString Porta;
    QString SSL;
    QString PastaDocumentos;
    QString PastaCapa;
    bool FecharNota = false;
    bool FecharCE = false;
    bool Dicas = false;
    bool Expurgo = false;
    int VersaoBancoDados = 0;
    // The working date: the server's date read with the configuration.
    QDate Data;
    // Last values typed on item lines.
    int Item = 0;
    QDate Lancamento;
    QDate Recolhimento;
    // When true, a dialog's OK leaves the dialog open (switched by the main window).
    bool RetornarJanelaAnterior = false;

private:
    db::ConnectionParams parametros() const;
    db::Connection m_conexao;
};

// The built-in default password of the log-in window: the setting
// VELTO_DEFAULT_PASSWORD of the environment, or its standard value.
QString SenhaPadrao();

// The Portuguese text for a failure to connect or to find the seller,
// chosen by what the driver's message contains (case-sensitive).
QString TraduzirErroConexao(const QString &mensagem, const QString &bancoDados);
