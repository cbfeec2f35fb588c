/*
 * Maintenance of the program's Firebird database: backups written on this computer, restores tried
 * on a trial database before the real one is replaced, checking a backup against the live
 * database, validation and repair, server properties, page buffers, sweep, shutdown and start,
 * forced writes, reactivating indexes and triggers, realigning sequences, and compacting by backup
 * and restore. Each operation writes its progress to a Monitor, most of them inside a Quadro that
 * frames the log with start, end and elapsed time. Service runs go through Execucao, which
 * translates the tools' English lines with TraduzirLinhaServico and turns a click on "Cancelar"
 * into a stop. Reparar and Compactar close the program's connection with ConexaoFechada and count
 * the other users first.
 */
#include "data/Manutencao.h"

#include "db/SqlText.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Progresso.h"
#include "base/Prompt.h"
#include "base/Ui.h"
#include "db/DbError.h"
#include "db/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <optional>

namespace manutencao {
namespace {

// The rule of 62 dashes that separates the blocks of the Propriedades log.
const QString kTraco = QString(62, u'-');

// The same server and user, another database of it.
db::ConnectionParams Em(const db::ConnectionParams &params, const QString &banco)
{
    // Only the server and the database change. The user and every other setting come from
    // `params`.
    db::ConnectionParams p = params;
    p.server = params.serverPart();
    p.database = banco;
    return p;
}

// Whether any line of a service's log mentions an error.
bool MencionaErro(const QStringList &linhas)
{
    for (const QString &l : linhas) {
        // The raw server lines are checked, not their translations, because the translations
        // replace the English word. The match is made in any letter case and anywhere in the line.
        if (l.toUpper().contains(QLatin1String("ERROR"))) {
            return true;
        }
    }
    return false;
}

// A service's run: its lines into the log and the progress window, the
// user's "Cancelar" read between lines.
class Execucao
{
public:
    // The progress window is given a total of 0. Every callback then calls passo(0, ...) and takes
    // a false from it as "Cancelar".
    Execucao(Monitor &monitor, const QString &titulo) : m_monitor(monitor), m_progresso(ui::progresso(titulo, 0)) {}

    // A click is only recorded here. The service stops when it next asks seguir(), so a cancel
    // takes effect between lines, never in the middle of one.
    db::Services::LineFn linha()
    {
        return [this](const QString &l) {
            m_monitor.linha(TraduzirLinhaServico(l));
            linhas << l; // the server's words: an error is told by them
            if (!m_progresso->passo(0, TraduzirLinhaServico(l))) {
                m_cancelado = true;
            }
        };
    }
    // A streamed backup reports the bytes received, in the progress window.
    db::Services::BytesFn bytes()
    {
        // 5242880 bytes gives 5242880 / 1048576 = 5.0, shown in the Brazilian form "5,0 MB".
        return [this](qint64 total) {
            const QString texto = QStringLiteral("Recebendo o backup: %1 MB")
                                      .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(total / 1048576.0, 'f', 1));
            if (!m_progresso->passo(0, texto)) {
                m_cancelado = true;
            }
        };
    }
    db::Services::KeepGoingFn seguir()
    {
        // Once set, m_cancelado is never reset, so every later call to this callback answers
        // false.
        return [this] { return !m_cancelado; };
    }
    // Past this point the work cannot be stopped: a click on "Cancelar" is
    // answered in the log.
    db::Services::LineFn linhaSemCancelar()
    {
        // Handed out with no seguir() callback, so the service cannot be stopped. m_avisado makes
        // the notice appear once, however many times the user clicks.
        return [this](const QString &l) {
            m_monitor.linha(TraduzirLinhaServico(l));
            linhas << l;
            if (!m_progresso->passo(0, TraduzirLinhaServico(l)) && !m_avisado) {
                m_avisado = true;
                m_monitor.linha(QStringLiteral("A substituição do banco de dados já começou: a restauração vai até o fim."));
            }
        };
    }

    // The raw lines of every run made through this object, kept in order for MencionaErro.
    // Restaurar keeps the trial's lines, the replacement's lines and the validation's lines all
    // here.
    QStringList linhas;

private:
    Monitor &m_monitor;
    std::unique_ptr<ui::Progresso> m_progresso;
    bool m_cancelado = false;
    bool m_avisado = false;
};

// What a restore finds where it is to write.
struct Destino {
    bool existe = false;
    QString caminho;    // the file as the server has it (when it exists), else as given
    // System attachments and the probing connection itself (CURRENT_CONNECTION) are left out, so 0
    // means that nobody else is attached.
    int conectados = 0; // attachments of other users
};

bool ArquivoNaoEncontrado(const db::DbError &e)
{
    // The decision rests on the server's message text. Any other failure counts as a file that
    // exists.
    return e.message().contains(QLatin1String("Error while trying to open file"))
           || e.message().contains(QLatin1String("No such file"));
}

Destino Sondar(const db::ConnectionParams &params, const QString &banco)
{
    Destino d;
    d.caminho = banco;
    try {
        db::Connection c;
        c.open(Em(params, banco));
        d.existe = true;
        // The server's full path replaces the given name, so an alias leads to the real file.
        // trimmed() drops the CHAR padding.
        d.caminho = c.scalar(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")).toString().trimmed();
        d.conectados = c.scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                               "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
                           .toInt();
    } catch (const db::DbError &e) {
        if (ArquivoNaoEncontrado(e)) {
            return d; // nothing there to lose
        }
        // There, but not to be opened (shut down, damaged): a path names the
        // folder for the trial; an alias cannot be followed.
        d.existe = true;
        // A path keeps `caminho` as given, with `existe` true and `conectados` 0.
        if (!banco.contains(u'/') && !banco.contains(u'\\')) {
            throw Erro(QStringLiteral("Não foi possível abrir o banco de dados %1 para saber onde ele está; "
                                      "informe o caminho do arquivo em Destino.\n\n%2")
                           .arg(banco, e.message()));
        }
    }
    return d;
}

// Drops a database this maintenance made (a trial); one still being
// written by the server cannot be opened, and its file goes where this
// computer sees it.
void Descartar(const db::ConnectionParams &params, const QString &banco)
{
    try {
        db::Connection c;
        c.open(Em(params, banco));
        // The server deletes the file itself, so a path seen only by the server is handled here.
        c.dropDatabase();
    } catch (const Erro &) {
        // The result of remove() is not checked: a file that is not there, or not visible from
        // here, is left without a message.
        QFile::remove(banco);
    }
}

QString MensagemUsuarios(int n)
{
    return QStringLiteral("Total de usuários conectados ao banco de dados: ") + QString::number(n)
           + QStringLiteral("\n\nTodos os usuários devem sair do Velto");
}

db::Connection &ConexaoAberta(TdmA &dm)
{
    // The connection is not reopened here. The catalogue work that follows runs on the program's
    // own connection.
    if (!dm.Conexao().isOpen()) {
        throw Erro(QStringLiteral("A conexão com o banco de dados está fechada.\n\nClique em Ferramentas e Open."));
    }
    return dm.Conexao();
}

QStringList Nomes(db::Connection &c, const QString &sql)
{
    QStringList nomes;
    for (const auto &linha : c.query(sql).rows) {
        // Catalogue names come padded with spaces (CHAR columns), so each one is trimmed before it
        // is quoted or compared.
        nomes << linha.at(0).toString().trimmed();
    }
    return nomes;
}

// Closes the program's connection for work that needs the database to
// itself, and opens it again afterwards, also after a failure (a failure to
// open it shows at its next use).
class ConexaoFechada
{
public:
    // The parameters are copied before the close so that the destructor can reopen the connection
    // with the same ones.
    explicit ConexaoFechada(TdmA &dm) : m_dm(dm), m_params(dm.Conexao().params()) { m_dm.Conexao().close(); }
    ~ConexaoFechada()
    {
        // A connection that the work reopened itself is left as it is.
        if (!m_dm.Conexao().isOpen()) {
            try {
                m_dm.Conexao().open(m_params);
            } catch (const Erro &) {
            }
        }
    }
    ConexaoFechada(const ConexaoFechada &) = delete;
    ConexaoFechada &operator=(const ConexaoFechada &) = delete;

private:
    TdmA &m_dm;
    db::ConnectionParams m_params;
};

// Runs and logs the statement `comando` makes of each name the catalogue
// query `consulta` gives.
void ParaCada(db::Connection &c, Monitor &monitor, const QString &consulta,
              const std::function<QString(const QString &identificador)> &comando)
{
    // Each name is quoted before `comando` sees it. Each statement is logged before it runs, so a
    // failing statement is the last line of the log. The first failure ends the loop and its
    // exception propagates.
    for (const QString &nome : Nomes(c, consulta)) {
        const QString sql = comando(db::quotedIdentifier(nome));
        monitor.linha(sql);
        c.execute(sql);
    }
}

// The row count of every user table.
QMap<QString, qint64> Contagens(db::Connection &c)
{
    QMap<QString, qint64> n;
    // User tables only: system tables, views and external tables are left out. The QMap keeps them
    // sorted by name.
    for (const QString &tabela :
         Nomes(c, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                 "AND RDB$VIEW_BLR IS NULL AND RDB$EXTERNAL_FILE IS NULL ORDER BY 1"))) {
        n[tabela] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db::quotedIdentifier(tabela)).toLongLong();
    }
    return n;
}


// Whether `inicio` (a file's first bytes) is the header page of a Firebird
// database: page type 1, then at byte 16 the page size and at byte 18 the
// on-disk structure version (Firebird sets its high bit), little-endian.
bool CabecalhoDeBanco(const QByteArray &inicio)
{
    // At least 20 bytes are needed because the word at byte 18 reads bytes 18 and 19.
    if (inicio.size() < 20 || inicio.at(0) != 1) {
        return false;
    }
    const auto palavra = [&](int i) {
        return static_cast<unsigned>(static_cast<unsigned char>(inicio.at(i)))
               | (static_cast<unsigned>(static_cast<unsigned char>(inicio.at(i + 1))) << 8);
    };
    const unsigned pagina = palavra(16);
    const unsigned ods = palavra(18) & 0x7fffu;
    // Bytes 16 and 17 of 0x00 and 0x10 give 4096, which is within range and a power of two because
    // 4096 & 4095 == 0.
    return pagina >= 1024 && pagina <= 32768 && (pagina & (pagina - 1)) == 0 && ods >= 8 && ods < 100;
}

// A backup is never written over a database: not the one being copied, nor
// any file that starts as a Firebird database does (another shop's, one the
// server shares with this computer). A file that cannot be read cannot be
// told apart and is refused too.
void RecusarDestino(const QString &origem, const QString &destino)
{
    const QString nome = destino.trimmed();
    if (nome.isEmpty()) {
        throw Erro(QStringLiteral("Erro Backup\n\nInforme o arquivo de destino do backup."));
    }
    const QString naoSobreBanco = QStringLiteral("Erro Backup\n\nO arquivo %1 é um banco de dados: o backup não é "
                                                 "gravado sobre um banco de dados. Escolha outro arquivo.");
    // A plain text comparison, after trimming, against the database name the backup is made from.
    if (nome == origem.trimmed()) {
        throw Erro(naoSobreBanco.arg(destino));
    }
    const QFileInfo info(destino);
    // A file that does not exist yet has nothing to lose, so no further check is made.
    if (!info.exists()) {
        return;
    }
    if (info.isDir()) {
        throw Erro(QStringLiteral("Erro Backup\n\n%1 é uma pasta: informe o nome do arquivo de backup.").arg(destino));
    }
    QFile existente(destino);
    if (!existente.open(QIODevice::ReadOnly)) {
        throw Erro(QStringLiteral("Erro Backup\n\nO arquivo %1 já existe e não pôde ser lido para conferir o que ele é:\n%2")
                       .arg(destino, existente.errorString()));
    }
    // Only the first 20 bytes are read, which is enough for CabecalhoDeBanco.
    if (CabecalhoDeBanco(existente.read(20))) {
        throw Erro(naoSobreBanco.arg(destino));
    }
}

// Restores the backup file `arquivo` of this computer into `banco`.
bool RestaurarArquivo(db::Services &servicos, const QString &arquivo, const QString &banco,
                      const db::RestoreSettings &ajustes, const db::Services::LineFn &linha,
                      const db::Services::KeepGoingFn &seguir = {})
{
    QFile backup(arquivo);
    if (!backup.open(QIODevice::ReadOnly)) {
        // The failure is raised as db::DbError, so Restaurar's catch discards the trial database
        // exactly as it does after a failure on the server.
        throw db::DbError(
            QStringLiteral("Não foi possível abrir o arquivo de backup %1:\n%2").arg(arquivo, backup.errorString()));
    }
    // The file is read on this computer and streamed to the server by restoreFrom. A false result
    // means the run stopped before the end.
    return servicos.restoreFrom(backup, banco, ajustes, linha, seguir);
}

} // namespace

// The start time comes from the monitor's clock, not from the system's.
Quadro::Quadro(Monitor &monitor, const QString &titulo) : m_monitor(monitor), m_inicio(monitor.relogio())
{
    m_monitor.linha(titulo);
    m_monitor.linha(Momento(m_inicio) + QStringLiteral(" Início"));
    m_monitor.linha();
}

// A destructor, so the closing lines are also written when the operation leaves by an exception.
Quadro::~Quadro()
{
    const QDateTime fim = m_monitor.relogio();
    m_monitor.linha();
    // The start is repeated so that start, end and elapsed time sit together at the foot of the
    // log.
    m_monitor.linha(Momento(m_inicio) + QStringLiteral(" Início"));
    m_monitor.linha(Momento(fim) + QStringLiteral(" Fim"));
    m_monitor.linha(Duracao(m_inicio.msecsTo(fim)) + QStringLiteral(" Tempo"));
}

QString Momento(const QDateTime &quando)
{
    return quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
}

QString Duracao(qint64 milissegundos)
{
    const qint64 horas = milissegundos / 3600000;
    // Hours are not wrapped. 3725123 ms gives 1 hour, and the remainder of 125123 ms gives
    // "01:02:05.123". 90000000 ms gives "25:00:00.000".
    return QStringLiteral("%1:").arg(horas, 2, 10, QLatin1Char('0'))
           + QTime(0, 0).addMSecs(static_cast<int>(milissegundos % 3600000)).toString(QStringLiteral("mm:ss.zzz"));
}

QString NomeBanco(const QString &bancoDados)
{
    QString nome = bancoDados.trimmed();
    // A drive letter is not a server: "C:\..." keeps its colon.
    const qsizetype doisPontos = nome.indexOf(u':');
    // "srv:/dados/velto.fdb" has its colon at 3 and loses "srv:". "C:\dados\velto.fdb" has it at 1
    // and keeps the drive. Both end as "velto".
    if (doisPontos > 1) {
        nome = nome.mid(doisPontos + 1);
    }
    const qsizetype barra = std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    nome = nome.mid(barra + 1);
    const qsizetype ponto = nome.lastIndexOf(u'.');
    // A name that begins with its only dot, such as ".fdb", is kept whole.
    if (ponto > 0) {
        nome = nome.left(ponto);
    }
    return nome;
}

QString ArquivoBackup(const QString &pasta, const QString &bancoDados, const QDateTime &quando)
{
    QString p = pasta.trimmed();
    if (p.isEmpty()) {
        // No backup folder configured: beside the database, never in
        // whatever folder the server happens to run in.
        QString caminho = bancoDados.trimmed();
        const qsizetype doisPontos = caminho.indexOf(u':');
        if (doisPontos > 1) {
            caminho = caminho.mid(doisPontos + 1);
        }
        // "srv:/dados/velto.fdb" gives the folder "/dados/". A database name without any slash
        // leaves `p` empty, and the result is then a bare file name.
        p = caminho.left(std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\')) + 1);
    }
    if (!p.isEmpty() && !p.endsWith(u'/') && !p.endsWith(u'\\')) {
        // The separator that is added matches the one the folder already uses.
        p += p.contains(u'\\') ? u'\\' : u'/';
    }
    // For example "/dados/velto.yyyyMMdd.hhmmss.fbk". Because the time is given to the second, two
    // backups made in different seconds never share a name.
    return p + NomeBanco(bancoDados) + u'.' + quando.toString(QStringLiteral("yyyyMMdd.hhmmss")) + QStringLiteral(".fbk");
}

QString UltimoBackup(const QString &pasta, const QString &bancoDados)
{
    QString p = pasta.trimmed();
    if (p.isEmpty()) {
        // Unlike ArquivoBackup, there is no fallback beside the database: no configured folder
        // means no last backup.
        return QString();
    }
    // Newest first; the database's own backups (its name, a dot, then the
    // date) before whatever else the folder keeps.
    const QFileInfoList arquivos = QDir(p).entryInfoList({QStringLiteral("*.fbk"), QStringLiteral("*.FBK")},
                                                         QDir::Files | QDir::Readable, QDir::Time);
    const QString prefixo = NomeBanco(bancoDados) + u'.';
    const auto proprio = std::find_if(arquivos.cbegin(), arquivos.cend(), [&](const QFileInfo &f) {
        // The prefix is the name followed by a dot, so "velto." matches "velto.….fbk" but not
        // "velto2.fbk".
        return f.fileName().startsWith(prefixo, Qt::CaseInsensitive);
    });
    if (arquivos.isEmpty()) {
        return QString();
    }
    if (!p.endsWith(u'/') && !p.endsWith(u'\\')) {
        p += p.contains(u'\\') ? u'\\' : u'/';
    }
    // Without a backup of this database, the newest .fbk of any name is returned.
    return p + (proprio != arquivos.cend() ? *proprio : arquivos.first()).fileName();
}

namespace {

// What the tools' verbose logs name, singular and plural, with the article
// the Portuguese sentence needs; a longer name before the one it begins with.
struct Objeto {
    // These are regular expression fragments, put inside the anchored patterns of Traducoes. The
    // list is tried in order and the first match wins. "trigger message" comes before "trigger" so
    // that "writing trigger message X" is not read as a trigger named "message X".
    const char *singular;
    const char *plural;
    const char *umPt;
    const char *variosPt;
};
const Objeto kObjetos[] = {
    {"domain", "domains", "o domínio", "os domínios"},
    {"table", "tables", "a tabela", "as tabelas"},
    {"column", "columns", "a coluna", "as colunas"},
    {"generator", "(?:id )?generators", "o gerador", "os geradores"},
    {"index", "ind(?:ex|ic)es", "o índice", "os índices"},
    {"trigger message", "trigger messages", "a mensagem do trigger", "as mensagens dos triggers"},
    {"trigger", "triggers", "o trigger", "os triggers"},
    {"function", "functions", "a função", "as funções"},
    {"argument", "arguments", "o argumento", "os argumentos"},
    {"(?:stored )?procedure", "(?:stored )?procedures", "o procedimento", "os procedimentos"},
    {"parameter", "parameters", "o parâmetro", "os parâmetros"},
    {"exception", "exceptions", "a exceção", "as exceções"},
    {"package body", "package bodies", "o corpo do pacote", "os corpos dos pacotes"},
    {"package", "packages", "o pacote", "os pacotes"},
    {"view", "views", "a view", "as views"},
    {"filter", "filters", "o filtro", "os filtros"},
    {"type", "types", "o tipo", "os tipos"},
    {"character set", "character sets", "o conjunto de caracteres", "os conjuntos de caracteres"},
    {"collation", "collations", "a ordenação", "as ordenações"},
    {"security class", "security classes", "a classe de segurança", "as classes de segurança"},
    {"SQL role", "SQL roles", "o papel SQL", "os papéis SQL"},
    {"shadow file", "shadow files", "o arquivo sombra", "os arquivos sombra"},
    {"names? mapping", "names? mappings?", "o mapeamento de nomes", "o mapeamento de nomes"},
    {"mapping", "mappings", "o mapeamento", "os mapeamentos"},
    {"publication", "publications", "a publicação", "as publicações"},
    {"constraint", "constraints", "a restrição", "as restrições"},
    {"check constraint", "check constraints", "a restrição de verificação", "as restrições de verificação"},
    {"referential constraint", "referential constraints", "a restrição de referência", "as restrições de referência"},
};

struct Traducao {
    QRegularExpression padrao;
    // The text is filled in by TraduzirLinhaServico. Capture 1 goes through PalavraDoServico, and
    // every other capture is copied as it is.
    QString texto; // %1, %2... are the pattern's captures
};

QList<Traducao> Traducoes()
{
    QList<Traducao> t;
    const auto add = [&](const QString &padrao, const QString &texto) {
        // The anchors and the case-insensitive option mean that a pattern must match the whole
        // trimmed phrase, in any letter case.
        t.append({QRegularExpression(QStringLiteral("^") + padrao + QStringLiteral("$"),
                                     QRegularExpression::CaseInsensitiveOption),
                  texto});
    };
    // Whole steps, before the general "writing <object> <name>".
    add(QStringLiteral(R"((writing|restoring) data for table (.+))"), QStringLiteral("%1 os dados da tabela %2"));
    add(QStringLiteral(R"((writing|restoring) privileges? for user (.+))"),
        QStringLiteral("%1 os privilégios do usuário %2"));
    add(QStringLiteral(R"((writing|restoring) privileges?)"), QStringLiteral("%1 os privilégios"));
    add(QStringLiteral(R"((writing|restoring) generator (\S+) value:? (-?\d+))"),
        QStringLiteral("%1 o gerador %2, valor %3"));
    add(QStringLiteral(R"((\d+) records? written)"), QStringLiteral("%1 registros gravados"));
    add(QStringLiteral(R"((\d+) records? restored)"), QStringLiteral("%1 registros restaurados"));
    add(QStringLiteral(R"((\d+) records? ignored)"), QStringLiteral("%1 registros ignorados"));
    add(QStringLiteral(R"(readied database (.+) for backup)"), QStringLiteral("banco de dados %1 pronto para o backup"));
    add(QStringLiteral(R"(creating file (.+))"), QStringLiteral("criando o arquivo %1"));
    add(QStringLiteral(R"(starting transaction)"), QStringLiteral("iniciando a transação"));
    add(QStringLiteral(R"(started transaction)"), QStringLiteral("transação iniciada"));
    add(QStringLiteral(R"(database (.+) has a page size of (\d+) bytes\.?)"),
        QStringLiteral("o banco de dados %1 tem páginas de %2 bytes"));
    add(QStringLiteral(R"(closing file, committing, and finishing\.? *(\d+) bytes written)"),
        QStringLiteral("fechando o arquivo, confirmando e terminando: %1 bytes gravados"));
    add(QStringLiteral(R"(closing file, committing, and finishing\.?)"),
        QStringLiteral("fechando o arquivo, confirmando e terminando"));
    add(QStringLiteral(R"(opened file (.+))"), QStringLiteral("arquivo %1 aberto"));
    add(QStringLiteral(R"(transportable backup -- data in XDR format)"),
        QStringLiteral("backup transportável: dados no formato XDR"));
    add(QStringLiteral(R"(backup file is compressed)"), QStringLiteral("o arquivo de backup está compactado"));
    add(QStringLiteral(R"(backup version is (\d+))"), QStringLiteral("versão do backup: %1"));
    add(QStringLiteral(R"(created database (.+), page_size (\d+) bytes)"),
        QStringLiteral("banco de dados %1 criado, páginas de %2 bytes"));
    add(QStringLiteral(R"(committing metadata)"), QStringLiteral("confirmando os metadados"));
    add(QStringLiteral(R"(commit(?:ting)? (?:data|records) for table (.+))"),
        QStringLiteral("confirmando os dados da tabela %1"));
    add(QStringLiteral(R"(activating and creating deferred index (.+))"),
        QStringLiteral("ativando e criando o índice adiado %1"));
    add(QStringLiteral(R"(fixing views dbkey length)"), QStringLiteral("ajustando o tamanho das chaves das views"));
    add(QStringLiteral(R"(updating ownership of packages, procedures and tables)"),
        QStringLiteral("atualizando os donos de pacotes, procedimentos e tabelas"));
    add(QStringLiteral(R"(adding missing privileges)"), QStringLiteral("acrescentando os privilégios que faltam"));
    add(QStringLiteral(R"((?:fixing|adjusting) system generators)"), QStringLiteral("ajustando os geradores do sistema"));
    add(QStringLiteral(R"(creating indexes)"), QStringLiteral("criando os índices"));
    add(QStringLiteral(R"(finishing, closing, and going home)"), QStringLiteral("terminando e fechando"));
    add(QStringLiteral(R"(adjusting the ONLINE and FORCED WRITES flags)"),
        QStringLiteral("ajustando os modos ONLINE e FORCED WRITES"));
    add(QStringLiteral(R"(Summary of validation errors)"), QStringLiteral("Resumo dos erros da validação"));
    // "Number of record level errors : 0" gives "Erros de registros: 0", because capture 1 is
    // translated by PalavraDoServico.
    add(QStringLiteral(R"(Number of (.+) errors\s*:\s*(\d+))"), QStringLiteral("Erros de %1: %2"));
    // Plural before singular ("writing tables", "writing table ASSUNTO").
    for (const Objeto &o : kObjetos) {
        // For example, "writing domains" gives "gravando os domínios" and "writing table ASSUNTO"
        // gives "gravando a tabela ASSUNTO".
        add(QStringLiteral("(writing|restoring) %1").arg(QLatin1String(o.plural)),
            QStringLiteral("%1 ") + QString::fromUtf8(o.variosPt));
        add(QStringLiteral("(writing|restoring) %1:? (.+)").arg(QLatin1String(o.singular)),
            QStringLiteral("%1 ") + QString::fromUtf8(o.umPt) + QStringLiteral(" %2"));
    }
    return t;
}

// The first capture in Portuguese where it is the tool's own word (the
// step, the kind of error); names and paths stay as they are.
QString PalavraDoServico(const QString &palavra)
{
    static const QHash<QString, QString> palavras = {
        {QStringLiteral("writing"), QStringLiteral("gravando")},
        {QStringLiteral("restoring"), QStringLiteral("restaurando")},
        {QStringLiteral("record level"), QStringLiteral("registros")},
        {QStringLiteral("data page"), QStringLiteral("páginas de dados")},
        {QStringLiteral("index page"), QStringLiteral("páginas de índice")},
        {QStringLiteral("pointer page"), QStringLiteral("páginas de ponteiros")},
        {QStringLiteral("blob page"), QStringLiteral("páginas de blob")},
        {QStringLiteral("database page"), QStringLiteral("páginas do banco de dados")},
        {QStringLiteral("transaction page"), QStringLiteral("páginas de transações")},
    };
    // The lookup is made in lower case. A word that is not in the table, such as a table name, is
    // returned unchanged.
    return palavras.value(palavra.toLower(), palavra);
}

} // namespace

QString TraduzirLinhaServico(const QString &linha)
{
    static const QRegularExpression prefixo(QStringLiteral(R"(^(?:gbak|gfix|gsec|nbackup):)"));
    // Only one digit is read after '%', so the markers go from %1 to %9.
    static const QRegularExpression marca(QStringLiteral(R"(%(\d))"));
    static const QList<Traducao> traducoes = Traducoes();
    QString resto = linha;
    // The "gbak:" style prefix goes before the indentation is measured.
    resto.remove(prefixo);
    qsizetype inicio = 0;
    while (inicio < resto.size() && resto.at(inicio).isSpace()) {
        ++inicio;
    }
    const QString frase = resto.mid(inicio).trimmed();
    // The list is tried in order and the first pattern that matches decides the translation.
    for (const Traducao &t : traducoes) {
        const QRegularExpressionMatch m = t.padrao.match(frase);
        if (!m.hasMatch()) {
            continue;
        }
        // The indentation of the tool's log shows which step a line belongs to.
        QString texto = resto.left(inicio);
        qsizetype de = 0;
        // Each marker is replaced by its capture. "gbak:    writing data for table ASSUNTO" gives
        // the indentation "    " followed by "gravando os dados da tabela ASSUNTO".
        for (auto it = marca.globalMatch(t.texto); it.hasNext();) {
            const QRegularExpressionMatch n = it.next();
            const int i = n.captured(1).toInt();
            texto += t.texto.mid(de, n.capturedStart() - de) + (i == 1 ? PalavraDoServico(m.captured(i)) : m.captured(i));
            de = n.capturedEnd();
        }
        return texto + t.texto.mid(de);
    }
    // A line that no pattern matches is returned whole, with its tool prefix.
    return linha;
}

QString PastaBackup(TdmA &dm)
{
    // Only the row with ID 1 of CONFIGURAR is read. Its value may be empty, which ArquivoBackup
    // then replaces with the database's own folder.
    const auto r = ConexaoAberta(dm).query(QStringLiteral("SELECT PASTA_BACKUP FROM CONFIGURAR WHERE ID = 1"));
    if (r.rows.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou Pasta Backup em configurar"));
    }
    return r.rows[0][0].toString().trimmed();
}

db::ConnectionParams Parametros(TdmA &dm)
{
    return dm.Conexao().params();
}

QString BancoNoServidor(const db::ConnectionParams &params)
{
    const QString servidor = params.serverPart();
    // With the server part "srv", "srv:/dados/velto.fdb" gives "/dados/velto.fdb", the name the
    // services expect. A name without that prefix is returned unchanged.
    if (!servidor.isEmpty() && params.database.startsWith(servidor + u':')) {
        return params.database.mid(servidor.size() + 1);
    }
    return params.database;
}

db::Services Servicos(const db::ConnectionParams &params)
{
    return db::Services::forConnection(params);
}

int UsuariosConectados(TdmA &dm, bool contarPropria)
{
    // The program's own connection adds 1 only when it is requested and open.
    return dm.ConexaoAtiva() + (contarPropria && dm.Conexao().isOpen() ? 1 : 0);
}

void VerificarUsuariosConectados(TdmA &dm, bool contarPropria)
{
    const int n = UsuariosConectados(dm, contarPropria);
    // Any count other than 0 stops the operation, with the number in the message.
    if (n != 0) {
        throw Erro(MensagemUsuarios(n));
    }
}

bool Backup(const db::ConnectionParams &params, const QString &origem, const QString &destino, unsigned opcoes,
            Prompt &prompt, Monitor &monitor)
{
    // The server hands the backup over and this computer writes it: the
    // file named is this computer's (a relative name is in its working
    // folder), and what is checked here is what gets written.
    RecusarDestino(origem, destino);
    // The question comes only after RecusarDestino has shown that the file is not a database. Any
    // answer but Sim leaves the file untouched.
    if (QFileInfo::exists(destino)
        && prompt.mensagem(QStringLiteral("Backup"), QStringLiteral("O arquivo já existe:\n%1\n\nSubstituir?").arg(destino),
                           Prompt::Icone::Pergunta, Prompt::Sim | Prompt::Nao)
               != Prompt::Sim) {
        monitor.linha(QStringLiteral("Backup não feito: o arquivo já existe."));
        return false;
    }
    // Written beside it under another name and put in its place only when
    // whole: a failed or cancelled backup leaves an existing file as it was.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        throw Erro(
            QStringLiteral("Erro Backup\n\nNão foi possível gravar o arquivo %1:\n%2").arg(destino, arquivo.errorString()));
    }
    // A backup holds the whole shop (customers, users' rights): readable by
    // its owner only, as the database file is.
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Execucao execucao(monitor, QStringLiteral("Backup"));
    bool feito = false;
    try {
        ui::CursorEspera espera;
        // Only the byte callback is given, so the log shows the amount received rather than the
        // tool's lines. seguir() lets "Cancelar" stop the transfer.
        feito = Servicos(params).backupTo(origem, arquivo, execucao.bytes(), opcoes, execucao.seguir());
    } catch (const db::DbError &e) {
        // cancelWriting() drops the temporary file, so an existing backup stays as it was.
        arquivo.cancelWriting();
        throw Erro(QStringLiteral("Erro Backup\n\n") + e.message());
    }
    if (!feito) {
        arquivo.cancelWriting();
        monitor.linha(QStringLiteral("Backup cancelado: nenhum arquivo foi gravado."));
        return false;
    }
    // The size is taken before commit(), while the written file is still open.
    const qint64 tamanho = arquivo.size();
    if (!arquivo.commit()) {
        throw Erro(
            QStringLiteral("Erro Backup\n\nNão foi possível gravar o arquivo %1:\n%2").arg(destino, arquivo.errorString()));
    }
    monitor.linha(QStringLiteral("Backup gravado em %1: %2 bytes")
                      .arg(QFileInfo(destino).absoluteFilePath(),
                           QLocale(QLocale::Portuguese, QLocale::Brazil).toString(tamanho)));
    return true;
}

bool Restaurar(const db::ConnectionParams &params, const QString &origem, const QString &destino,
               const OpcoesRestauracao &opcoes, Monitor &monitor)
{
    db::Services servicos = Servicos(params);
    db::RestoreSettings ajustes;
    ajustes.options = opcoes.opcoes;
    ajustes.pageSize = opcoes.pageSize;
    ajustes.pageBuffers = opcoes.pageBuffers;
    Execucao execucao(monitor, QStringLiteral("Restaurar"));
    ui::CursorEspera espera;

    // An existing target is replaced only when the Replace flag was given.
    const bool substituir = opcoes.opcoes & db::RestoreReplace;
    const Destino alvo = Sondar(params, destino);
    if (alvo.existe && !substituir) {
        throw Erro(QStringLiteral("Erro Restaurar\n\nO banco de dados já existe:\n%1\n\nMarque Replace para substituí-lo.")
                       .arg(destino));
    }
    // Other users attached to the target refuse the restore, even with Replace.
    if (alvo.conectados > 0) {
        throw Erro(MensagemUsuarios(alvo.conectados));
    }

    std::optional<QString> teste;
    if (alvo.existe) {
        // The backup proves itself on a trial database first: a missing,
        // damaged or incomplete file fails there, and the database being
        // replaced is still whole.
        teste = alvo.caminho + QStringLiteral(".restaurando");
        // A trial database an interrupted restore left behind (the program
        // killed, the power gone) is written over: it is no one's database.
        if (Sondar(params, *teste).existe) {
            monitor.linha(QStringLiteral("Substituindo o banco de teste deixado por uma restauração interrompida: ")
                          + *teste);
        }
        monitor.linha(QStringLiteral("Restaurando primeiro em ") + *teste);
        try {
            if (!RestaurarArquivo(servicos, origem, *teste, ajustes, execucao.linha(), execucao.seguir())) {
                monitor.linha(QStringLiteral("Restauração cancelada: o banco de dados %1 não foi alterado.").arg(destino));
                Descartar(params, *teste); // a later restore replaces what the server still writes
                return false;
            }
        } catch (const db::DbError &e) {
            Descartar(params, *teste);
            throw Erro(
                QStringLiteral("Erro Restaurar\n\nO banco de dados %1 não foi alterado.\n\n%2").arg(destino, e.message()));
        }
        // The trial is discarded after a log line that mentions an error, even when the service
        // itself succeeded.
        if (MencionaErro(execucao.linhas)) {
            Descartar(params, *teste);
            throw Erro(QStringLiteral("Erro Restaurar\n\nO banco de dados %1 não foi alterado.").arg(destino));
        }
        monitor.linha();
        monitor.linha(QStringLiteral("Substituindo ") + destino);
    }
    try {
        // Without a trial (nothing to replace) the user may still cancel.
        const bool feito = teste ? RestaurarArquivo(servicos, origem, destino, ajustes, execucao.linhaSemCancelar())
                                 : RestaurarArquivo(servicos, origem, destino, ajustes, execucao.linha(), execucao.seguir());
        if (!feito) {
            // The server stopped without the rest of the backup: what it
            // wrote where nothing was before is no one's database.
            Descartar(params, destino);
            monitor.linha(
                QStringLiteral("Restauração cancelada: o banco de dados incompleto %1 foi descartado.").arg(destino));
            return false;
        }
    } catch (const db::DbError &e) {
        // The trial database, restored from the same file, is kept: it is
        // what the replacement would have been.
        throw Erro(QStringLiteral("Erro Restaurar\n\n") + e.message()
                   + (teste ? QStringLiteral("\n\nO banco restaurado está em ") + *teste : QString()));
    }
    // The trial is dropped only after the replacement succeeded. On a failure it is kept and named
    // in the error.
    if (teste) {
        Descartar(params, *teste);
    }
    if (opcoes.validar) {
        monitor.linha();
        monitor.linha(QStringLiteral("Validate"));
        try {
            // The validation's lines join the restore's lines, so the check below sees both.
            execucao.linhas += servicos.repair(destino, db::RepairValidateFull, execucao.linhaSemCancelar());
        } catch (const db::DbError &e) {
            throw Erro(QStringLiteral("Erro Restaurar\n\n") + e.message());
        }
    }
    // At this point the database has already been replaced. The error only reports what the log
    // showed.
    if (MencionaErro(execucao.linhas)) {
        throw Erro(QStringLiteral("Erro Restaurar"));
    }
    return true;
}

void VerificarBackup(const db::ConnectionParams &params, const QString &arquivo, Monitor &monitor)
{
    const QString origem = BancoNoServidor(params);
    // Sondar gives the server's full path, so ".verificando" is placed beside the live database.
    const Destino fonte = Sondar(params, origem);
    const QString teste = fonte.caminho + QStringLiteral(".verificando");
    monitor.linha(QStringLiteral("Verificando o backup: restaurando em ") + teste);
    try {
        db::RestoreSettings ajustes;
        // Replace writes over a ".verificando" left behind by an earlier check.
        ajustes.options = db::RestoreReplace;
        db::Services servicos = Servicos(params);
        // The run cannot be cancelled, and its lines are not kept, because no callbacks are given.
        RestaurarArquivo(servicos, arquivo, teste, ajustes, {});
    } catch (const db::DbError &e) {
        Descartar(params, teste);
        throw Erro(QStringLiteral("O backup não pôde ser restaurado:\n%1\n\n%2").arg(arquivo, e.message()));
    }
    QStringList diferencas;
    try {
        db::Connection original;
        original.open(params);
        db::Connection restaurado;
        restaurado.open(Em(params, teste));
        const auto antes = Contagens(original);
        const auto depois = Contagens(restaurado);
        for (auto it = antes.cbegin(); it != antes.cend(); ++it) {
            // A table that is missing from the restored copy counts as -1 and is reported as
            // "nenhuma tabela".
            const qint64 n = depois.value(it.key(), -1);
            if (n != it.value()) {
                diferencas << QStringLiteral("%1: %2 linhas no banco, %3 no backup")
                                  .arg(it.key())
                                  .arg(it.value())
                                  .arg(n < 0 ? QStringLiteral("nenhuma tabela") : QString::number(n));
            }
        }
        monitor.linha(QStringLiteral("%1 tabelas conferidas").arg(antes.size()));
        // The copy is dropped only after a successful comparison. A failure drops it through
        // Descartar instead.
        restaurado.dropDatabase();
    } catch (const db::DbError &e) {
        Descartar(params, teste);
        throw Erro(QStringLiteral("O backup restaurado não pôde ser conferido:\n%1\n\n%2").arg(arquivo, e.message()));
    }
    if (!diferencas.isEmpty()) {
        throw Erro(QStringLiteral("O backup não tem as mesmas linhas do banco (usuários gravaram durante o backup?):\n")
                   + diferencas.join(u'\n'));
    }
}

void Reparar(TdmA &dm, unsigned opcoes, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    Quadro quadro(monitor, QStringLiteral("Reparar"));
    ui::CursorEspera espera;
    // The server validates only a database nobody else has open.
    const ConexaoFechada fechada(dm);
    // The count is made after the close, so the program's own connection is already gone.
    VerificarUsuariosConectados(dm);
    const QStringList linhas = Servicos(params).repair(BancoNoServidor(params), opcoes,
                                                       [&](const QString &l) { monitor.linha(TraduzirLinhaServico(l)); });
    // An empty list means the service reported nothing for the repair.
    if (linhas.isEmpty()) {
        monitor.linha(QStringLiteral("Nenhum erro encontrado."));
    }
}

void Propriedades(TdmA &dm, Monitor &monitor)
{
    Quadro quadro(monitor, QStringLiteral("Propriedades"));
    ui::CursorEspera espera;
    const db::ConnectionParams params = Parametros(dm);
    // The attached users of this database (the server's own attachments left out).
    static const QString sql = QStringLiteral(
        "SELECT MON$USER, MON$REMOTE_ADDRESS, MON$TIMESTAMP, MON$REMOTE_PROCESS FROM MON$ATTACHMENTS "
        "WHERE MON$SYSTEM_FLAG = 0 ORDER BY MON$TIMESTAMP");
    db::QueryResult usuarios;
    // The program's connection is used when it is open. Otherwise a temporary one is opened for
    // the query.
    if (dm.Conexao().isOpen()) {
        usuarios = dm.Conexao().query(sql);
    } else {
        db::Connection temporaria;
        temporaria.open(params);
        usuarios = temporaria.query(sql);
    }
    if (!usuarios.rows.isEmpty()) {
        monitor.linha(kTraco);
        monitor.linha(QStringLiteral("Usuário Conectado:"));
        monitor.linha(kTraco);
        monitor.linha(QStringLiteral("Usuário         IP                     Data       Hora     Aplicativo"));
        for (const auto &u : usuarios.rows) {
            // Each value is cut to its width and then left-aligned to it (a negative width), so
            // the columns stay under their header.
            monitor.linha(QStringLiteral("%1 %2 %3 %4")
                              .arg(u.at(0).toString().trimmed().left(15), -15)
                              .arg(u.at(1).toString().trimmed().left(22), -22)
                              .arg(u.at(2).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")))
                              .arg(u.at(3).toString().trimmed()));
        }
        monitor.linha(kTraco);
    }
    const db::ServerInfo info = Servicos(params).serverInfo();
    monitor.linha(QStringLiteral("Total Conexões: ") + QString::number(info.attachments));
    monitor.linha(QStringLiteral("Total Banco Dados: ") + QString::number(info.databases));
    monitor.linha(kTraco);
    monitor.linha(QStringLiteral("Banco Dados:"));
    for (const QString &b : info.databaseNames) {
        monitor.linha(b);
    }
    monitor.linha(kTraco);
    monitor.linha(QStringLiteral("Pasta Servidor: ") + info.rootDirectory);
    monitor.linha(QStringLiteral("Pasta Arquivo Bloqueio: ") + info.lockDirectory);
    monitor.linha(QStringLiteral("Pasta Arquivo Mensagem: ") + info.messageDirectory);
    monitor.linha(QStringLiteral("Banco Dados Segurança: ") + info.securityDatabase);
    monitor.linha(kTraco);
    monitor.linha(QStringLiteral("Versão Servidor: ") + info.version);
    monitor.linha(QStringLiteral("Implementação Servidor: ") + info.implementation);
    monitor.linha(QStringLiteral("Versão Serviço: ") + QString::number(info.serviceVersion));
    monitor.linha(kTraco);
}

int Numero(const QString &texto, int padrao)
{
    bool ok = false;
    // " 5000 " gives 5000. Text that is not a number, or is empty, gives `padrao`.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

void PageBuffers(TdmA &dm, const QString &texto, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    Quadro quadro(monitor, QStringLiteral("Page Buffers"));
    ui::CursorEspera espera;
    // Text that is not a number gives 10000 buffers.
    const int n = Numero(texto, 10000);
    monitor.linha(QStringLiteral("Page Buffers: ") + QString::number(n));
    Servicos(params).setPageBuffers(BancoNoServidor(params), n);
}

void Sweep(TdmA &dm, const QString &texto, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    Quadro quadro(monitor, QStringLiteral("Sweep"));
    ui::CursorEspera espera;
    // Text that is not a number gives an interval of 20000.
    const int n = Numero(texto, 20000);
    monitor.linha(QStringLiteral("Sweep Intervalo: ") + QString::number(n));
    Servicos(params).setSweepInterval(BancoNoServidor(params), n);
}

void Shutdown(TdmA &dm, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    Quadro quadro(monitor, QStringLiteral("Shutdown"));
    ui::CursorEspera espera;
    // The program's connection is closed before the count, so only other users are counted.
    dm.Conexao().close();
    VerificarUsuariosConectados(dm);
    monitor.linha(QStringLiteral("Close Database"));
    dm.Conexao().close();
    monitor.linha(QStringLiteral("Shutdown Database"));
    Servicos(params).shutdown(BancoNoServidor(params), 0);
}

void Start(TdmA &dm, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    Quadro quadro(monitor, QStringLiteral("Start"));
    ui::CursorEspera espera;
    monitor.linha(QStringLiteral("Start Database"));
    Servicos(params).bringOnline(BancoNoServidor(params));
}

void Close(TdmA &dm, Monitor &monitor)
{
    Quadro quadro(monitor, QStringLiteral("Close"));
    monitor.linha(QStringLiteral("Close Database"));
    dm.Conexao().close();
}

void Open(TdmA &dm, Monitor &monitor)
{
    Quadro quadro(monitor, QStringLiteral("Open"));
    monitor.linha(QStringLiteral("Open Database"));
    dm.Conexao().open(Parametros(dm));
}

void BufferWrite(TdmA &dm, bool forcar, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    const QString titulo = forcar ? QStringLiteral("Force Write") : QStringLiteral("Buffer Write");
    Quadro quadro(monitor, titulo);
    ui::CursorEspera espera;
    monitor.linha(titulo);
    // `forcar` true turns forced writes on, and false turns them off.
    Servicos(params).setForcedWrites(BancoNoServidor(params), forcar);
}

void AtivarIndice(TdmA &dm, Monitor &monitor)
{
    Quadro quadro(monitor, QStringLiteral("Ativar Índice"));
    ui::CursorEspera espera;
    db::Connection &c = ConexaoAberta(dm);
    // First, only user indexes whose names begin with "IN_" or "UK_" are activated.
    ParaCada(c, monitor,
             QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE (RDB$SYSTEM_FLAG IS NULL OR "
                            "RDB$SYSTEM_FLAG = 0) AND ((SUBSTRING(RDB$INDEX_NAME FROM 1 FOR 3) IN ('IN_', 'UK_')))"),
             [](const QString &nome) { return QStringLiteral("ALTER INDEX ") + nome + QStringLiteral(" ACTIVE"); });
    monitor.linha();
    // Next, statistics are recomputed for every index, system indexes included.
    ParaCada(c, monitor, QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES"),
             [](const QString &nome) { return QStringLiteral("SET STATISTICS INDEX ") + nome; });
    monitor.linha();
    // Last, each user index is reported by its inactive flag, so one that is still off shows as
    // "Erro".
    for (const QString &nome : Nomes(c, QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE "
                                                       "(RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0)"))) {
        const int inativo = c.scalar(QStringLiteral(
                                         "SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = :INDEX_NAME"),
                                     {{QStringLiteral("INDEX_NAME"), nome}})
                                .toInt();
        monitor.linha((inativo != 0 ? QStringLiteral("Erro: índice desativado ") : QStringLiteral("Índice ativado ")) + nome);
    }
}

void AtivarTrigger(TdmA &dm, Monitor &monitor)
{
    Quadro quadro(monitor, QStringLiteral("Ativar Trigger"));
    ui::CursorEspera espera;
    db::Connection &c = ConexaoAberta(dm);
    // Every user trigger is activated except those whose names begin with "TR_AUDIT_", which are
    // left as they are.
    ParaCada(c, monitor,
             QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE (RDB$SYSTEM_FLAG IS NULL OR "
                            "RDB$SYSTEM_FLAG = 0) AND (SUBSTRING(RDB$TRIGGER_NAME FROM 1 FOR 9) <> 'TR_AUDIT_')"),
             [](const QString &nome) { return QStringLiteral("ALTER TRIGGER ") + nome + QStringLiteral(" ACTIVE"); });
}

void Generator(TdmA &dm, Monitor &monitor)
{
    Quadro quadro(monitor, QStringLiteral("Generator"));
    ui::CursorEspera espera;
    db::Connection &c = ConexaoAberta(dm);
    // A sequence behind the keys of its table would hand out keys already in
    // use; one ahead of them has handed out keys of rows since deleted and
    // must not go back. The program's own connection is needed here, so only
    // the other users count.
    VerificarUsuariosConectados(dm, false);
    // All the sequences are adjusted in one transaction, committed only after the loop ends. An
    // Erro thrown inside the loop leaves commit() unreached.
    db::TransactionGuard transacao(c);
    for (const QString &nome :
         Nomes(c, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG IS NULL OR "
                                 "RDB$SYSTEM_FLAG = 0"))) {
        // SEQ_POSICAO is left untouched, with no table lookup.
        if (nome == QLatin1String("SEQ_POSICAO")) {
            continue;
        }
        // The table is the sequence name without its first four characters. A name whose table has
        // no ID column stops the whole run below.
        const QString tabela = nome.mid(4);
        const bool temId = c.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                                   ":TABELA AND RDB$FIELD_NAME = 'ID'"),
                                    {{QStringLiteral("TABELA"), tabela}})
                               .toInt()
                           > 0;
        if (!temId) {
            throw Erro(QStringLiteral("Não encontrou generator: %1 tabela: %2").arg(nome, tabela));
        }
        const qint64 maior = c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM ") + db::quotedIdentifier(tabela))
                                 .toLongLong();
        const QString gen = db::quotedIdentifier(nome);
        // GEN_ID with a step of 0 reads the current value without changing it.
        qint64 valor = c.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gen)).toLongLong();
        // With MAX(ID) = 120 and a current value of 100, the step is 20, which brings the value to
        // 120. A sequence already ahead is never moved back.
        if (maior > valor) {
            valor = c.scalar(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(gen).arg(maior - valor))
                        .toLongLong();
        }
        monitor.linha(QStringLiteral("Generator %1 %2").arg(nome).arg(valor));
    }
    transacao.commit();
}

bool Compactar(TdmA &dm, const QString &pasta, Monitor &monitor)
{
    const db::ConnectionParams params = Parametros(dm);
    // The connection stays closed for the whole backup and restore, and it is reopened when
    // `fechada` goes out of scope.
    const ConexaoFechada fechada(dm);
    VerificarUsuariosConectados(dm);
    const QString banco = BancoNoServidor(params);
    // The name is made from the time to the second, so the file is new. SemPerguntas can answer
    // Nao because no existing file is expected.
    const QString arquivo = ArquivoBackup(pasta, banco, monitor.relogio());
    Quadro quadro(monitor, QStringLiteral("Compactar (Close Database, Backup e Restaurar)"));
    monitor.linha(QStringLiteral("Close Database"));
    dm.Conexao().close();
    monitor.linha();
    monitor.linha(QStringLiteral("Backup"));
    class SemPerguntas : public Prompt
    {
    public:
        int mensagem(const QString &, const QString &, Icone, int) override { return Nao; }
    } semPerguntas; // the file is new: its name has the second it was made
    // The backup is made without garbage collection. A cancelled backup ends the operation before
    // anything is restored.
    if (!Backup(params, banco, arquivo, db::BackupNoGarbageCollect, semPerguntas, monitor)) {
        return false;
    }
    monitor.linha();
    monitor.linha(QStringLiteral("Restaurar"));
    OpcoesRestauracao opcoes;
    // With Replace, Restaurar first proves the backup on a trial database and only then writes
    // over the live one.
    opcoes.opcoes = db::RestoreReplace;
    return Restaurar(params, arquivo, banco, opcoes, monitor);
}

} // namespace manutencao
