/*
 * Maps the configuration columns to their table names and lengths, and reads, saves and applies
 * the CONFIGURAR row with ID 1. kColunas is indexed by ColunaConfiguracao and feeds both the
 * SELECT of LerConfiguracao and the assignments of MontarAtualizacao. SalvarConfiguracao turns the
 * changes into stored values with armazenado and sends them. Only after the server accepts them
 * does it pass each one to AplicarConfiguracao, which updates dm.config. The SMTP password is
 * Base64 in storage and plain text in dm.config.
 */
#include "data/Configuracao.h"

#include "data/ModuloDados.h"
#include "data/Rotinas.h"
#include "data/Regras.h"

#include "db/Connection.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// A column's table name and the length TamanhoColuna returns. kColunas must hold exactly one entry
// per enumerator, in enum order, because it is indexed by the enumerator's value.
struct Coluna {
    const char *nome;
    int tamanho;
};

// In the order of ColunaConfiguracao.
constexpr std::array<Coluna, NumeroColunasConfiguracao> kColunas = {{
    {"NOME_BANCA", 40},
    {"CONTATO", 30},
    {"ENDERECO", 40},
    {"NUMERO", 5},
    {"COMPLEMENTO", 30},
    {"BAIRRO", 20},
    {"CIDADE", 30},
    {"UF", 2},
    {"CEP", 8},
    {"FONE1", 10},
    {"FONE2", 10},
    {"FONE3", 10},
    {"CNPJ", 14},
    {"IE", 14},
    {"EMAIL", 100},
    {"SITE", 100},
    {"SERVIDOR_SMTP", 50},
    {"LOGIN", 50},
    {"SENHA", 50},
    {"PORTA", 10},
    {"SSL", 1},
    {"MENSAGEM1", 100},
    {"MENSAGEM2", 100},
    {"MENSAGEM3", 100},
    {"MENSAGEM4", 100},
    {"PASTA_BACKUP", 100},
    {"PASTA_DOCUMENTOS", 100},
    {"PASTA_CAPA", 100},
    {"FECHAR_NOTA", 1},
    {"FECHAR_CE", 1},
    {"DICAS", 1},
    {"EXPURGO", 1},
}};

// What goes into the column for a value as the window holds it.
QString armazenado(ColunaConfiguracao coluna, const QString &valor)
{
    // Only the password changes form (plain text to Base64), and only the documents and cover
    // folders lose surrounding blanks; PASTA_BACKUP and every other column are stored as typed.
    switch (coluna) {
    case ColunaConfiguracao::Senha:
        return CodificarSenha(valor);
    case ColunaConfiguracao::PastaDocumentos:
    case ColunaConfiguracao::PastaCapa:
        return valor.trimmed();
    default:
        return valor;
    }
}

// An empty path counts as missing without asking the file system.
bool existe(const QString &pasta)
{
    return !pasta.isEmpty() && QFileInfo(pasta).isDir();
}

} // namespace

// Indexes kColunas by the enumerator's value, so it relies on the enum and the array staying in
// the same order.
QString NomeColuna(ColunaConfiguracao coluna)
{
    return QString::fromLatin1(kColunas[std::size_t(coluna)].nome);
}

int TamanhoColuna(ColunaConfiguracao coluna)
{
    return kColunas[std::size_t(coluna)].tamanho;
}

// The SELECT lists the columns in kColunas order, so field i of the row belongs to enumerator i.
// With no row every value stays empty, and a NULL column becomes an empty text through toString.
Configuracao LerConfiguracao(TdmA &dm)
{
    QStringList nomes;
    for (const Coluna &c : kColunas) {
        nomes << QString::fromLatin1(c.nome);
    }
    const db::QueryResult r = dm.Conexao().query(QStringLiteral("SELECT ") + nomes.join(QStringLiteral(", "))
                                                 + QStringLiteral(" FROM CONFIGURAR WHERE ID = 1"));
    Configuracao c;
    if (!r.rows.isEmpty()) {
        for (int i = 0; i < NumeroColunasConfiguracao; ++i) {
            c.valores[std::size_t(i)] = r.rows.at(0).at(i).toString();
        }
    }
    return c;
}

// Iterates the QMap in key order, which is enum order, so the assignments follow the table.
// Example: changes to EMAIL and PASTA_CAPA give "UPDATE CONFIGURAR SET EMAIL = :EMAIL, PASTA_CAPA
// = :PASTA_CAPA WHERE ID = 1", with the folder's value trimmed.
AtualizacaoConfiguracao MontarAtualizacao(const AlteracoesConfiguracao &alteracoes)
{
    AtualizacaoConfiguracao a;
    QStringList atribuicoes;
    for (auto it = alteracoes.cbegin(); it != alteracoes.cend(); ++it) {
        const QString nome = NomeColuna(it.key());
        atribuicoes << nome + QStringLiteral(" = :") + nome;
        a.parametros.insert(nome, armazenado(it.key(), it.value()));
    }
    if (!atribuicoes.isEmpty()) {
        a.sql = QStringLiteral("UPDATE CONFIGURAR SET ") + atribuicoes.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE ID = 1");
    }
    return a;
}

QList<QPair<QString, QString>> AvisosPastas(const AlteracoesConfiguracao &alteracoes)
{
    QList<QPair<QString, QString>> avisos;
    const auto avisar = [&avisos](const char *titulo, const QString &pasta) {
        avisos.append({QString::fromUtf8(titulo), pasta + QStringLiteral("\rPasta não existe.")});
    };
    if (alteracoes.contains(ColunaConfiguracao::PastaBackup)) {
        const QString pasta = alteracoes.value(ColunaConfiguracao::PastaBackup);
        // Only an empty or blank-only backup folder skips the check; any other text reaches existe
        // as typed, blanks included.
        if (!pasta.trimmed().isEmpty() && !existe(pasta)) {
            avisar("Pasta Backup", pasta);
        }
    }
    if (alteracoes.contains(ColunaConfiguracao::PastaDocumentos)) {
        // PastaDocumentosEfetiva trims and falls back, so the warning names the folder that would
        // actually be used.
        const QString pasta = PastaDocumentosEfetiva(alteracoes.value(ColunaConfiguracao::PastaDocumentos));
        if (!existe(pasta)) {
            avisar("Pasta Documentos", pasta);
        }
    }
    if (alteracoes.contains(ColunaConfiguracao::PastaCapa)) {
        // Trimmed like the stored value; an empty result fails existe and is warned about.
        const QString pasta = alteracoes.value(ColunaConfiguracao::PastaCapa).trimmed();
        if (!existe(pasta)) {
            avisar("Pasta Capa", pasta);
        }
    }
    return avisos;
}

void SalvarConfiguracao(TdmA &dm, const AlteracoesConfiguracao &alteracoes)
{
    // A copy, because the password may be taken out of it while the full alteracoes is still
    // needed for the refresh at the end.
    AlteracoesConfiguracao colunas = alteracoes;
    std::optional<QString> senha;
    // From VersaoSenhaSmtpProtegida on, the password leaves the UPDATE and goes through
    // GRAVAR_SENHA_SMTP; on older databases it stays an ordinary assignment of the statement.
    if (dm.sessao.VersaoBancoDados >= VersaoSenhaSmtpProtegida && colunas.contains(ColunaConfiguracao::Senha)) {
        senha = colunas.take(ColunaConfiguracao::Senha);
    }
    const AtualizacaoConfiguracao a = MontarAtualizacao(colunas);
    // Nothing to send: no transaction is opened and dm.config is left as it is.
    if (a.sql.isEmpty() && !senha) {
        return;
    }
    db::Connection &c = dm.Conexao();
    try {
        // A transaction is opened only when the connection has none, and committed here only when
        // it was opened here; inside a caller's transaction the commit is left to that caller.
        std::optional<db::TransactionGuard> transacao;
        if (!c.inTransaction()) {
            transacao.emplace(c);
        }
        if (!a.sql.isEmpty()) {
            c.execute(a.sql, a.parametros);
        }
        if (senha) {
            // The procedure receives the Base64 form, the same form the column holds.
            c.execute(QStringLiteral("EXECUTE PROCEDURE GRAVAR_SENHA_SMTP(:SENHA)"),
                      {{QStringLiteral("SENHA"), CodificarSenha(*senha)}});
        }
        if (transacao) {
            transacao->commit();
        }
    } catch (const Erro &e) {
        // Any Erro from the statements is rethrown with the text from TraduzirErroGravacao, and
        // this happens before dm.config is touched.
        throw Erro(TraduzirErroGravacao(e, UpdateKind::Modify));
    }
    // Only what the server keeps reaches the rest of the program.
    for (auto it = alteracoes.cbegin(); it != alteracoes.cend(); ++it) {
        // Uses the original changes, password included: armazenado encodes the password and
        // AplicarConfiguracao decodes it again, so dm.config receives plain text.
        AplicarConfiguracao(dm, it.key(), armazenado(it.key(), it.value()));
    }
}

QString CodificarSenha(const QString &senha)
{
    // Example: "abc" becomes "YWJj". Encoding the UTF-8 bytes first lets accented characters
    // survive the round trip through DecodificarSenha.
    return QString::fromLatin1(senha.toUtf8().toBase64());
}

QString DecodificarSenha(const QString &armazenada)
{
    // With AbortOnBase64DecodingErrors, any invalid character makes the result fail, which becomes
    // an empty password rather than partly decoded bytes.
    const auto senha = QByteArray::fromBase64Encoding(armazenada.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return senha ? QString::fromUtf8(*senha) : QString();
}

QString LerSenhaSmtp(TdmA &dm)
{
    // The value is decoded like the column; an empty or NULL value gives an empty password.
    return DecodificarSenha(dm.Conexao().scalar(QStringLiteral("SELECT SENHA FROM SENHA_SMTP")).toString());
}

QString PastaDocumentosEfetiva(const QString &armazenada)
{
    const QString pasta = armazenada.trimmed();
    if (!pasta.isEmpty()) {
        return pasta;
    }
    // The fallback ends with a separator, while a typed folder is returned only trimmed and keeps
    // whatever ending it has.
    return PastaMeusDocumentos() + QDir::separator() + QStringLiteral("Velto") + QDir::separator();
}

QString PastaInicialArquivos(const QString &pastaDocumentos)
{
    const QString pasta = pastaDocumentos.trimmed();
    // A folder that does not exist is ignored. An existing one is made absolute, so a relative
    // setting does not depend on the working folder.
    if (!pasta.isEmpty() && QDir(pasta).exists()) {
        return QDir(pasta).absolutePath();
    }
    return QDir::homePath();
}

void AplicarConfiguracao(TdmA &dm, ColunaConfiguracao coluna, const QString &armazenado)
{
    // Computed once for the four switches; any text other than "S", including empty, means off.
    const bool ligado = armazenado == QLatin1String("S");
    switch (coluna) {
    case ColunaConfiguracao::NomeBanca:
        dm.config.NomeBanca = armazenado;
        break;
    case ColunaConfiguracao::Email:
        dm.config.Email = armazenado;
        break;
    case ColunaConfiguracao::ServidorSMTP:
        dm.config.ServidorSMTP = armazenado;
        break;
    case ColunaConfiguracao::Login:
        dm.config.ServidorSMTPLogin = armazenado;
        break;
    case ColunaConfiguracao::Senha:
        // The stored Base64 is decoded here; invalid Base64 leaves an empty password.
        dm.config.ServidorSMTPSenha = DecodificarSenha(armazenado);
        break;
    case ColunaConfiguracao::Porta:
        dm.config.Porta = armazenado;
        break;
    case ColunaConfiguracao::SSL:
        dm.config.SSL = armazenado;
        break;
    case ColunaConfiguracao::PastaDocumentos:
        // Kept in its effective form, so an empty column still yields a usable folder.
        dm.config.PastaDocumentos = PastaDocumentosEfetiva(armazenado);
        break;
    case ColunaConfiguracao::PastaCapa:
        // Unlike the documents folder, the cover folder is kept as stored, even when empty.
        dm.config.PastaCapa = armazenado;
        break;
    case ColunaConfiguracao::FecharNota:
        dm.config.FecharNota = ligado;
        break;
    case ColunaConfiguracao::FecharCE:
        dm.config.FecharCE = ligado;
        break;
    case ColunaConfiguracao::Dicas:
        dm.config.Dicas = ligado;
        break;
    case ColunaConfiguracao::Expurgo:
        dm.config.Expurgo = ligado;
        break;
    // The other columns (contact, address, phones, tax numbers, site, messages, backup folder)
    // have no value in dm.config to update.
    default:
        break;
    }
}
