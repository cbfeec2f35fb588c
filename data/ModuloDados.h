#pragma once

#include "data/Configuracao.h"
#include "data/Preferencias.h"
#include "data/Sessao.h"
#include "data/Ultimos.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Prompt;
class Provider;
struct Consulta;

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
    // connection (with the server left empty, the database file opened on
    // this computer, the password checked against the database's own
    // users), the seller, the configuration and the purge check.
    // Returns false when the log-in was cancelled (nothing else happened);
    // throws Erro with the text to show when start-up cannot go on.
    bool DataModuleCreate(LoginUi &login, Prompt &prompt, const QString &ini);
    // Reads the configuration row into the fields below.
    void CarregarConfiguracao();
    // Whether the database holds the rights of structure version 5: keys
    // drawn through PROXIMO_ID, SEQ_POSICAO restarted through
    // REINICIAR_POSICAO, a customer's credit locked through CREDITO_CLIENTE
    // (a database not brought up to date yet still takes the old statements).
    bool DireitosNoBanco() const { return sessao.VersaoBancoDados >= 5; }
    // The SQL expression that draws the next key of a table's sequence
    // ("SEQ_NOTA"), as the database's structure lets the user draw it; with
    // `quantos` (an SQL expression, 1 to 1000), the last key of a block of
    // that many.
    QString ProximoId(const QString &sequencia, const QString &quantos = QString()) const;
    // Users attached to this database other than the program itself (its own
    // connection open or closed), from the server's monitoring tables (wait
    // cursor meanwhile). Maintenance requires 0.
    int ConexaoAtiva();

    db::Connection &Conexao() { return m_conexao; }
    Prompt *prompt() const { return m_prompt; }
    void setPrompt(Prompt *p) { m_prompt = p; }

    // --- Record sets ---------------------------------------------------------
    // Creates every record set with its provider, opens it with its empty
    // statement to define its fields, and attaches the record rules. Runs at
    // the end of the start-up; tests call it after opening the connection.
    void CriarRegistros();
    RecordSet &registro(const QString &nome) const; // "cdsFornecedor"
    Provider &provedor(const QString &nome) const;

    RecordSet *cdsAssunto = nullptr;
    RecordSet *cdsAutor = nullptr;
    RecordSet *cdsEditora = nullptr;
    RecordSet *cdsGrupo = nullptr;
    RecordSet *cdsHistorico = nullptr;
    RecordSet *cdsFornecedor = nullptr;
    RecordSet *cdsCliente = nullptr;
    RecordSet *cdsVendedor = nullptr;
    RecordSet *cdsNota = nullptr;
    RecordSet *cdsCE = nullptr;
    RecordSet *cdsPermissao = nullptr;
    RecordSet *cdsPesquisa = nullptr;
    RecordSet *cdsProduto = nullptr;
    RecordSet *cdsEdicao = nullptr;
    RecordSet *cdsEncomenda = nullptr;
    RecordSet *cdsNotaItem = nullptr;
    RecordSet *cdsMovimento = nullptr;
    RecordSet *cdsCEItem = nullptr;
    RecordSet *cdsGenerico = nullptr;
    RecordSet *cdsImportar = nullptr;
    RecordSet *cdsRelatorio = nullptr;

    // --- Shared record rules ------------------------------------------------
    // Before post: a new row's ID from the record set's sequence, then the
    // required fields.
    void VerificarChave(RecordSet &rs);
    // The first required field without a value raises "O campo '...' deve ter
    // um valor" after asking its control to take the focus.
    void VerificarObrigatorios(RecordSet &rs);

    // --- Services -----------------------------------------------------------
    // Runs a statement with positional values and returns its rows.
    std::unique_ptr<RecordSet> Pesquisar(const QString &sql, const QVariantList &valores = {});
    // Shows the first column of the first row in "Total Registro".
    void Contar(const QString &sql);
    // The saved searches of a window; leaves `lista` alone when there is none.
    bool Pesquisa(const QString &janela, QList<QPair<QString, int>> &lista);
    // The CODIGO of the saved search with this ID (0: none).
    int CodigoPesquisa(int id);
    // Runs `procedimento` on every row in physical order, then returns to the
    // row where the user was; controls, order and cursor come back also on failure.
    void ForEach(RecordSet &rs, const std::function<void()> &procedimento);

    // The parts of the module's state, each with a name of its own: who
    // works where, the configuration in force, the last values typed on item
    // lines and the user's preferences of reports and windows.
    Sessao sessao;
    ValoresConfiguracao config;
    Ultimos ultimos;
    Preferencias preferencias;
    // Returned copies on a partial recall are refused unless the user
    // confirms them: the items window holds this on while Shift is down.
    bool AceitarEncalheParcial = false;

private:
    db::ConnectionParams parametros() const;
    RecordSet &novoRegistro(const QString &nome, const QString &tabela);
    void aplicarRegras();
    void definirCampos(RecordSet &rs, const Consulta &c);

    db::Connection m_conexao;
    Prompt *m_prompt = nullptr;
    std::vector<std::unique_ptr<Provider>> m_provedores;
    std::vector<std::unique_ptr<RecordSet>> m_registros;
    std::unordered_map<QString, std::unique_ptr<Provider>> m_pesquisas; // Pesquisar's, by statement
};

// The built-in default password of the log-in window: the setting
// VELTO_DEFAULT_PASSWORD of the environment, or its standard value.
QString SenhaPadrao();

// The Portuguese text for a failure to connect or to find the seller,
// chosen by what the driver's message contains (case-sensitive).
QString TraduzirErroConexao(const QString &mensagem, const QString &bancoDados);
// The same for the failure itself, so that no text of the server reaches the
// user in English: a refused privilege (a server user who is not a user of
// this database) names the user and the table in words, and any other text
// of the server is introduced in Portuguese. The program's own texts (the
// seller not found) pass as the rule above leaves them.
QString TraduzirErroConexao(const Erro &erro, const QString &bancoDados, const QString &usuario);
// What a refused user name or password is told: "Usuário ou senha incorreta."
QString MensagemLoginRecusado();
// What a second start is told when the database file opened on this computer
// is held by another program (most likely the Velto already running).
QString MensagemJaAberto();
