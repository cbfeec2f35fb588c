#include "data/ModuloDados.h"

#include "data/Configuracao.h"
#include "data/Ini.h"
#include "base/Prompt.h"
#include "data/Regras.h"
#include "base/Ui.h"
#include "db/DbError.h"
#include "db/LocalLogin.h"
#include "dataset/Provider.h"

TdmA::TdmA() = default;
TdmA::~TdmA()
{
    // Record sets go before their providers and the connection.
    m_registros.clear();
    m_provedores.clear();
}

QString SenhaPadrao()
{
    return db::defaultPassword();
}

QString TraduzirErroConexao(const QString &mensagem, const QString &bancoDados)
{
    const qsizetype colon = bancoDados.indexOf(u':');
    if (mensagem.contains(QLatin1String("host"))) {
        const QString servidor = colon < 0 ? QString() : bancoDados.left(colon);
        return QStringLiteral("Servidor não encontrado.\n") + servidor + QStringLiteral("\n\n") + mensagem;
    }
    if (mensagem.contains(QLatin1String("Error while trying to open file"))) {
        const QString caminho = colon < 0 ? bancoDados : bancoDados.mid(colon + 1, 255);
        return QStringLiteral("Banco de dados não encontrado.\n") + caminho + QStringLiteral("\n\n") + mensagem;
    }
    if (mensagem.contains(QLatin1String("user name and password"))) {
        // The server's English adds nothing: a name it does not know and a
        // wrong password read the same, and the user types them again.
        return MensagemLoginRecusado();
    }
    return mensagem;
}

QString MensagemJaAberto()
{
    return QStringLiteral("O Velto já está aberto neste computador.\n\n"
                          "Use a janela do Velto que já está aberta, ou feche-a antes de abrir o Velto de novo.");
}

QString MensagemLoginRecusado()
{
    return QStringLiteral("Usuário ou senha incorreta.");
}

QString TraduzirErroConexao(const Erro &erro, const QString &bancoDados, const QString &usuario)
{
    if (!TextoDoServidor(erro)) {
        return TraduzirErroConexao(erro.message(), bancoDados); // the program's own text
    }
    if (const auto *e = dynamic_cast<const db::DbError *>(&erro); e && e->isOpenedElsewhere()) {
        // A database file opened on this computer is the engine's of one
        // process only: another program has it, most likely Velto itself.
        return MensagemJaAberto();
    }
    if (SemPermissao(erro)) {
        // A user of the server who is not (or not fully) a user of this
        // database: the start-up reads the sellers and the configuration.
        return usuario + QStringLiteral("\n\n") + TraduzirSemPermissao(erro.message())
               + QStringLiteral("\n\nPeça ao administrador a permissão \"Necessária\" para este usuário.");
    }
    const QString texto = TraduzirErroConexao(erro.message(), bancoDados);
    if (texto != erro.message()) {
        return texto;
    }
    return QStringLiteral("Não foi possível entrar no banco de dados.\n\n") + texto;
}

db::ConnectionParams TdmA::parametros() const
{
    db::ConnectionParams p;
    p.server = sessao.Servidor;
    p.database = sessao.BancoDados;
    p.user = sessao.Usuario;
    p.password = sessao.Senha;
    return p;
}

bool TdmA::DataModuleCreate(LoginUi &login, Prompt &prompt, const QString &ini)
{
    const QString secao = QStringLiteral("FB");
    LoginValores valores{
        LerIni(ini, secao, QStringLiteral("Server"), QStringLiteral("127.0.0.1")),
        LerIni(ini, secao, QStringLiteral("Database"), QStringLiteral("VELTO")),
        LerIni(ini, secao, QStringLiteral("User"), QStringLiteral("SYSDBA")),
        LerIni(ini, secao, QStringLiteral("Password"), SenhaPadrao()),
    };
    m_prompt = &prompt;
    if (!login.mostrar(valores)) {
        return false;
    }
    sessao.Servidor = valores.servidor;
    sessao.BancoDados = valores.bancoDados;
    sessao.Usuario = valores.usuario.toUpper();
    sessao.Senha = valores.senha;

    try {
        m_conexao.open(parametros());
        const QVariant id = m_conexao.scalar(QStringLiteral("SELECT ID FROM VENDEDOR WHERE NOME = :NOME"),
                                             {{QStringLiteral("NOME"), sessao.Usuario}});
        if (id.isNull()) {
            throw Erro(sessao.Usuario + QStringLiteral("\n\nVendedor não cadastrado"));
        }
        sessao.VendedorID = id.toInt();
        CarregarConfiguracao();
    } catch (const Erro &e) {
        m_conexao.close();
        throw Erro(TraduzirErroConexao(e, sessao.BancoDados, sessao.Usuario));
    }

    if (config.Expurgo) {
        if (sessao.Usuario != QLatin1String("SYSDBA")) {
            m_conexao.close();
            throw Erro(QStringLiteral("Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\n"
                                      "Desativar expurgo: clique menu arquivo, configurar sistema, "
                                      "clique de direita e expurgo"));
        }
        prompt.aviso(QStringLiteral("Expurgo Ativado"),
                     QStringLiteral("Saldo e estoque não será atualizado se deletar nota, chamada encalhe e "
                                    "movimento.\n\nDesativar expurgo: clique menu arquivo, configurar sistema, "
                                    "clique de direita e expurgo."));
    }
    CriarRegistros();
    return true;
}

void TdmA::CarregarConfiguracao()
{
    // The log-in values of the configuration row, each read into its value
    // by the rule the save also follows.
    using C = ColunaConfiguracao;
    const C lidas[] = {C::NomeBanca,       C::Email,     C::ServidorSMTP, C::Login,    C::Senha, C::Porta,  C::SSL,
                       C::PastaDocumentos, C::PastaCapa, C::FecharNota,   C::FecharCE, C::Dicas, C::Expurgo};
    QString colunas;
    for (const C c : lidas) {
        colunas += QStringLiteral("C.") + NomeColuna(c) + QStringLiteral(", ");
    }
    // The server's date comes with the configuration; joining from
    // RDB$DATABASE keeps it when the configuration row is missing, so new
    // notes and searches still start from today.
    const db::QueryResult r = m_conexao.query(QStringLiteral("SELECT ") + colunas
                                              + QStringLiteral("C.VERSAO_BANCO_DADOS, CURRENT_DATE "
                                                               "FROM RDB$DATABASE LEFT JOIN CONFIGURAR C ON C.ID = 1"));
    const QVector<QVariant> &v = r.rows.at(0);
    const int n = int(std::size(lidas));
    for (int i = 0; i < n; ++i) {
        AplicarConfiguracao(*this, lidas[i], v[i].toString());
    }
    sessao.VersaoBancoDados = v[n].toInt();
    sessao.Data = v[n + 1].toDate();
    if (sessao.VersaoBancoDados >= VersaoSenhaSmtpProtegida) {
        config.ServidorSMTPSenha = LerSenhaSmtp(*this);
    }
    ultimos.zerar(sessao.Data);
}

int TdmA::ConexaoAtiva()
{
    ui::CursorEspera espera;
    // The users attached to this database besides the program itself. The
    // server's services count the attachments of every database it serves,
    // so another database in use would refuse this one's maintenance; the
    // monitoring table lists only this database's, the server's own
    // (garbage collector, cache writer) marked with MON$SYSTEM_FLAG. Every
    // attachment is visible to SYSDBA, who runs the maintenance.
    static const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    if (m_conexao.isOpen()) {
        return m_conexao.scalar(sql).toInt();
    }
    // Maintenance closes the program's connection before counting.
    db::Connection temporaria;
    temporaria.open(parametros());
    return temporaria.scalar(sql).toInt();
}
