// velto-db: creates, upgrades, fills, backs up and restores Velto databases from
// the command line.
//
//   velto-db create  --database DB [--user U] [--password P | --password-file FILE]
//   velto-db upgrade --database DB [--user U] [--password P]
//   velto-db demo    --database DB --scale N [--anos N] [--user U] [--password P]
//   velto-db export-settlement --database DB --call CODE --file FILE [--user U] [--password P]
//   velto-db import-delivery --database DB --kind KIND --file FILE [--supplier CODE]
//                            [--date DD/MM/YYYY] [--yes] [--user U] [--password P]
//   velto-db import-return   (the same options)
//   velto-db backup  --database DB --file FILE [--verify] [--replace] [--user U] [--password P]
//   velto-db restore --file FILE --database DB [--replace] [--user U] [--password P]
//
// DB is a file path (embedded engine) or host:path / host:alias (server).
// User and password default to ISC_USER / ISC_PASSWORD, then SYSDBA and the
// built-in password. A file created here keeps its users itself, the
// creating user with his password first. export-settlement writes the
// settlement file of the return call CODE, the same file the items window
// writes. import-delivery enters a distributor's delivery file (KIND
// Lumentra, SIC, Transbanca or Distrib) as the delivery window imports it,
// the whole file or nothing; --yes answers the file's questions (another
// point's file, a return-call file) with Yes, otherwise they stop it.
// import-return enters a distributor's return-call file into a new return
// call the same way, printing the differences between the file and the
// editions' figures. demo fills a new database with a demonstration shop;
// --anos gives it that many years of movements (see fillDemoData).
//
// backup and restore are those of the maintenance window ("Banco Dados"):
// FILE is a file of this computer (a relative name is in the working
// folder): the server streams the backup to it and reads it back from it.
// backup never writes over a database (DB itself or any Firebird database
// file) and refuses another existing FILE unless --replace; --verify then restores the backup into a temporary
// database beside DB, compares the row count of every table with DB and
// drops it: a backup is only called good once it has been restored. restore
// refuses an existing DB unless --replace, and then restores into a trial
// database first, so that a damaged or incomplete backup leaves DB as it
// was. Users attached to DB stop a restore. Exit status 0 when done, 1 with
// the reason on stderr.

#include "data/ModuloDados.h"
#include "data/Baixada.h"
#include "data/BancoNovo.h"
#include "data/ImportarCE.h"
#include "data/ImportarNota.h"
#include "base/Prompt.h"
#include "data/DemoData.h"
#include "data/Manutencao.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Regras.h"
#include "data/Rotinas.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LocalLogin.h"
#include "db/Schema.h"
#include "db/Services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int fail(const QString &message)
{
    err() << "velto-db: " << message << Qt::endl;
    return 1;
}

int create(const db::ConnectionParams &params)
{
    // The same routine as the program's first run; a failure drops the
    // half-made database.
    CriarBanco(params, false, [](const QString &line) { out() << line << Qt::endl; });
    db::Connection connection;
    connection.open(params);
    out() << "Banco criado, versão " << db::schemaVersion(connection) << Qt::endl;
    return 0;
}

int upgrade(const db::ConnectionParams &params)
{
    db::Connection connection;
    connection.open(params);
    const int before = db::schemaVersion(connection);
    const int ran = db::upgradeSchema(connection, [](const QString &line) { out() << line << Qt::endl; });
    out() << (ran ? "Banco atualizado da versão " : "Banco já está na versão ")
          << (ran ? QString::number(before) + QStringLiteral(" para ") : QString()) << db::schemaVersion(connection)
          << Qt::endl;
    return 0;
}

int demo(const db::ConnectionParams &params, int scale, int years)
{
    db::Connection connection;
    connection.open(params);
    if (connection.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).toLongLong() > 0) {
        return fail(QStringLiteral("o banco já tem produtos; os dados de demonstração vão para um banco novo"));
    }
    QElapsedTimer timer;
    timer.start();
    const DemoSummary s = fillDemoData(
        connection, scale, [](const QString &line) { out() << line << Qt::endl; }, years);
    const auto n = [](int count) { return fmt::numero(u",0", count); };
    out() << QStringLiteral("Demonstração pronta em %1 s: %2 produtos, %3 edições, %4 notas (%5 itens), "
                            "%6 chamadas de encalhe (%7 itens), %8 clientes, %9 movimentos")
                 .arg(fmt::numero(u"0.0", timer.elapsed() / 1000.0))
                 .arg(n(s.products), n(s.editions), n(s.notes), n(s.noteItems), n(s.returnCalls), n(s.returnItems),
                      n(s.customers), n(s.movements))
          << Qt::endl;
    return 0;
}

int exportarBaixada(const db::ConnectionParams &params, int codigo, const QString &arquivo)
{
    db::Connection connection;
    connection.open(params);
    const int itens = ExportarBaixada(connection, codigo, arquivo);
    out() << QStringLiteral("Chamada de encalhe %1 gravada em %2: %3 itens").arg(codigo).arg(arquivo).arg(itens) << Qt::endl;
    return 0;
}

// The file's questions answered from the command line: all Yes with --yes,
// else No, and the question is kept to be told.
class RespostasLinhaComando : public Prompt
{
public:
    explicit RespostasLinhaComando(bool sim) : m_sim(sim) {}
    int mensagem(const QString &, const QString &texto, Icone icone, int botoes) override
    {
        if (icone != Icone::Pergunta) {
            out() << texto << Qt::endl;
            return botoes & Ok ? Ok : Sim;
        }
        recusada = m_sim ? QString() : texto;
        if (m_sim) {
            return botoes & Ok ? Ok : Sim;
        }
        return botoes & Cancelar ? Cancelar : Nao;
    }
    QString recusada;

private:
    bool m_sim;
};

// The data module without a window for an import: the working date, the
// file's questions answered from the command line, and the supplier (the one
// named, else the only one of the kind; a "Lumentra" line names its own).
// Raises Erro with the message to print.
std::optional<FornecedorArquivo> iniciarImportacao(TdmA &dm, const db::ConnectionParams &params, distribuidor::Tipo tipo,
                                                   std::optional<int> codigoFornecedor, const QDate &data)
{
    dm.Conexao().open(params);
    dm.sessao.Usuario = params.user.toUpper();
    dm.CarregarConfiguracao();
    if (data.isValid()) {
        dm.sessao.Data = data;
        dm.ultimos.zerar(dm.sessao.Data);
    }
    dm.CriarRegistros();
    if (codigoFornecedor) {
        auto fornecedor = FornecedorDoCodigo(dm, *codigoFornecedor);
        if (!fornecedor) {
            throw Erro(QStringLiteral("fornecedor %1 não cadastrado").arg(*codigoFornecedor));
        }
        return fornecedor;
    }
    if (tipo == distribuidor::Tipo::Lumentra) {
        return std::nullopt;
    }
    const QVector<FornecedorArquivo> doTipo = FornecedoresDoTipo(dm, tipo);
    if (doTipo.size() != 1) {
        throw Erro(QStringLiteral("Não selecionou fornecedor: %1 fornecedores têm o tipo de arquivo %2; informe --supplier")
                       .arg(doTipo.size())
                       .arg(distribuidor::NomeTipo(tipo)));
    }
    return doTipo.first();
}

QString cancelada(const RespostasLinhaComando &respostas)
{
    return QStringLiteral("importação cancelada, nada foi gravado: %1")
        .arg(QString(respostas.recusada).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")));
}

int importarChamada(const db::ConnectionParams &params, distribuidor::Tipo tipo, const QString &arquivo,
                    std::optional<int> codigoFornecedor, const QDate &data, bool sim)
{
    TdmA dm;
    RespostasLinhaComando respostas(sim);
    dm.setPrompt(&respostas);
    const auto fornecedor = iniciarImportacao(dm, params, tipo, codigoFornecedor, data);
    const auto resultado = ImportarArquivoCE(dm, tipo, LerArquivo(arquivo), fornecedor, {});
    if (!resultado) {
        return fail(cancelada(respostas));
    }
    out() << QStringLiteral("Chamada encalhe %1 (número %2): %3 itens")
                 .arg(resultado->codigo)
                 .arg(resultado->codigof)
                 .arg(resultado->itens)
          << Qt::endl;
    for (const QString &d : resultado->diferencas) {
        out() << d << Qt::endl;
    }
    for (const distribuidor::ErroLinha &e : resultado->naoEntradas) {
        out() << QStringLiteral("Linha %1 não importada: %2").arg(e.linha).arg(e.texto) << Qt::endl;
    }
    return 0;
}

int importarNota(const db::ConnectionParams &params, distribuidor::Tipo tipo, const QString &arquivo,
                 std::optional<int> codigoFornecedor, const QDate &data, bool sim)
{
    TdmA dm;
    RespostasLinhaComando respostas(sim);
    dm.setPrompt(&respostas);
    const auto fornecedor = iniciarImportacao(dm, params, tipo, codigoFornecedor, data);
    const QByteArray dados = LerArquivo(arquivo);
    const auto resultado = ImportarArquivoNota(dm, tipo, dados, fornecedor, {});
    if (!resultado) {
        return fail(cancelada(respostas));
    }
    for (const NotaImportada &n : resultado->notas) {
        out() << QStringLiteral("Nota %1 (número %2%3): %4 itens, %5 produtos novos, %6 edições novas")
                     .arg(n.codigo)
                     .arg(n.codigof)
                     .arg(n.nova ? QStringLiteral(", nova") : QString())
                     .arg(n.itens)
                     .arg(n.produtosNovos)
                     .arg(n.edicoesNovas)
              << Qt::endl;
    }
    for (const distribuidor::ErroLinha &e : resultado->naoEntradas) {
        out() << QStringLiteral("Linha %1 não importada: %2").arg(e.linha).arg(e.texto) << Qt::endl;
    }
    return 0;
}

manutencao::Monitor monitorTerminal()
{
    return manutencao::Monitor([](const QString &linha) { out() << linha << Qt::endl; });
}

int backup(const db::ConnectionParams &params, const QString &arquivo, bool verificar, bool substituir)
{
    manutencao::Monitor monitor = monitorTerminal();
    RespostasLinhaComando respostas(substituir);
    {
        const manutencao::Quadro quadro(monitor, QStringLiteral("Backup"));
        if (!manutencao::Backup(params, manutencao::BancoNoServidor(params), arquivo, 0, respostas, monitor)) {
            return fail(QStringLiteral("o arquivo já existe: %1 (--replace o substitui)").arg(arquivo));
        }
    }
    if (verificar) {
        const manutencao::Quadro quadro(monitor, QStringLiteral("Verificar"));
        manutencao::VerificarBackup(params, arquivo, monitor);
    }
    out() << QStringLiteral("Backup gravado em %1%2").arg(arquivo, verificar ? QStringLiteral(" e verificado") : QString())
          << Qt::endl;
    return 0;
}

int restaurar(const db::ConnectionParams &params, const QString &arquivo, bool substituir)
{
    manutencao::Monitor monitor = monitorTerminal();
    manutencao::OpcoesRestauracao opcoes;
    opcoes.opcoes = substituir ? unsigned(db::RestoreReplace) : 0u;
    const manutencao::Quadro quadro(monitor, QStringLiteral("Restaurar"));
    manutencao::Restaurar(params, arquivo, manutencao::BancoNoServidor(params), opcoes, monitor);
    return 0;
}

// The server's refusals in the words the program uses elsewhere: a refused
// user or password, a connection the server closed (Ctrl+C, a shutdown), a
// code taken by another workstation, a key that still holds rows.
QString mensagemDoServidor(const db::DbError &e, const QString &banco)
{
    if (e.isConnectionLost()) {
        return QStringLiteral("a conexão com o servidor foi encerrada; nada do que estava em andamento foi gravado.");
    }
    if (e.isUniqueViolation() || e.message().contains(QLatin1String("FOREIGN KEY"))) {
        return TraduzirErroGravacao(e, UpdateKind::Insert);
    }
    return TraduzirErroConexao(e.message(), banco);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velto-db"));
    fmt::instalarTraducoesQt(); // the option parser's own texts in Portuguese

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cria, atualiza, preenche, copia (backup) e restaura bancos de dados do Velto."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("comando"),
        QStringLiteral("create, upgrade, demo, export-settlement, import-delivery, import-return, backup ou restore"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Arquivo, ou servidor:caminho."),
                                      QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuário (ISC_USER, ou SYSDBA)."),
                                  QStringLiteral("U"));
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral("Senha (ISC_PASSWORD, ou a senha padrão). Aparece na lista de processos (ps) de quem usa este "
                       "computador: prefira ISC_PASSWORD ou --password-file."),
        QStringLiteral("P"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("Arquivo cuja primeira linha é a senha (só o dono deve ler)."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("Tamanho da demonstração (1 = pequena, 10 = 100 mil edições)."),
                                   QStringLiteral("N"));
    const QCommandLineOption years(
        QStringLiteral("anos"),
        QStringLiteral("demo: anos de movimento da banca, terminando hoje: títulos que começaram e pararam, vendas nos "
                       "dias e horas de uma banca, fiado pago no início do mês (--scale 50 --anos 10: 500 mil edições, "
                       "3 milhões de movimentos). Sem --anos, só as últimas edições de cada produto."),
        QStringLiteral("N"));
    const QCommandLineOption call(QStringLiteral("call"), QStringLiteral("Código da chamada de encalhe."),
                                  QStringLiteral("CODE"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("Arquivo deste computador a gravar ou a ler."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption kind(QStringLiteral("kind"),
                                  QStringLiteral("Tipo do arquivo: Lumentra, SIC, Transbanca ou Distrib."),
                                  QStringLiteral("KIND"));
    const QCommandLineOption supplier(QStringLiteral("supplier"),
                                      QStringLiteral("Código do fornecedor, quando o tipo não o decide."),
                                      QStringLiteral("CODE"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("Data de trabalho (padrão: a data do servidor)."),
                                  QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Responde Sim às perguntas do arquivo (senão, Não)."));
    const QCommandLineOption verify(QStringLiteral("verify"),
                                    QStringLiteral("backup: restaura o backup num banco temporário e confere as linhas."));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("backup: substitui o arquivo; restore: substitui o banco."));
    parser.addOptions({database, user, password, passwordFile, scale, years, call, file, kind, supplier, date, yes, verify,
                       replace});
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        return fail(QStringLiteral(
            "informe um comando: create, upgrade, demo, export-settlement, import-delivery, import-return, backup ou restore (--help)"));
    }
    if (!parser.isSet(database) || parser.value(database).trimmed().isEmpty()) {
        return fail(QStringLiteral("informe --database"));
    }
    db::ConnectionParams params;
    params.database = parser.value(database).trimmed();
    params.user = parser.isSet(user) ? parser.value(user) : qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    params.password = parser.isSet(password) ? parser.value(password)
                                             : qEnvironmentVariable("ISC_PASSWORD", db::defaultPassword());
    if (parser.isSet(passwordFile)) {
        QFile arquivoSenha(parser.value(passwordFile));
        if (!arquivoSenha.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("não foi possível ler o arquivo da senha: %1").arg(parser.value(passwordFile)));
        }
        params.password = QString::fromUtf8(arquivoSenha.readLine()).remove(u'\r').remove(u'\n');
    }

    const QString command = args.first();
    try {
        if (command == QLatin1String("create")) {
            return create(params);
        }
        if (command == QLatin1String("upgrade")) {
            return upgrade(params);
        }
        if (command == QLatin1String("demo")) {
            bool ok = false;
            const int n = parser.value(scale).toInt(&ok);
            if (!parser.isSet(scale) || !ok || n < 1 || n > 1000) {
                return fail(QStringLiteral("--scale deve ser um número de 1 a 1000"));
            }
            int anos = 0;
            if (parser.isSet(years)) {
                anos = parser.value(years).toInt(&ok);
                if (!ok || anos < 1 || anos > 50) {
                    return fail(QStringLiteral("--anos deve ser um número de 1 a 50"));
                }
            }
            return demo(params, n, anos);
        }
        if (command == QLatin1String("export-settlement")) {
            bool ok = false;
            const int codigo = parser.value(call).trimmed().toInt(&ok);
            if (!parser.isSet(call) || !ok || codigo <= 0) {
                return fail(QStringLiteral("--call deve ser o código de uma chamada de encalhe"));
            }
            if (!parser.isSet(file) || parser.value(file).trimmed().isEmpty()) {
                return fail(QStringLiteral("informe --file"));
            }
            return exportarBaixada(params, codigo, parser.value(file));
        }
        if (command == QLatin1String("import-delivery") || command == QLatin1String("import-return")) {
            const auto tipo = distribuidor::TipoPorNome(parser.value(kind));
            if (!tipo) {
                return fail(QStringLiteral("--kind deve ser Lumentra, SIC, Transbanca ou Distrib"));
            }
            if (!parser.isSet(file) || parser.value(file).trimmed().isEmpty()) {
                return fail(QStringLiteral("informe --file"));
            }
            std::optional<int> fornecedor;
            if (parser.isSet(supplier)) {
                bool ok = false;
                fornecedor = parser.value(supplier).trimmed().toInt(&ok);
                if (!ok || *fornecedor <= 0) {
                    return fail(QStringLiteral("--supplier deve ser o código de um fornecedor"));
                }
            }
            QDate data;
            if (parser.isSet(date)) {
                data = QDate::fromString(parser.value(date).trimmed(), QStringLiteral("dd/MM/yyyy"));
                if (!data.isValid()) {
                    return fail(QStringLiteral("--date deve ser uma data DD/MM/AAAA"));
                }
            }
            const auto importar = command == QLatin1String("import-delivery") ? importarNota : importarChamada;
            return importar(params, *tipo, parser.value(file), fornecedor, data, parser.isSet(yes));
        }
        if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
            if (!parser.isSet(file) || parser.value(file).trimmed().isEmpty()) {
                return fail(QStringLiteral("informe --file"));
            }
            const QString arquivo = parser.value(file).trimmed();
            return command == QLatin1String("backup") ? backup(params, arquivo, parser.isSet(verify), parser.isSet(replace))
                                                      : restaurar(params, arquivo, parser.isSet(replace));
        }
        return fail(QStringLiteral("comando desconhecido: %1").arg(command));
    } catch (const db::DbError &e) {
        return fail(mensagemDoServidor(e, params.database));
    } catch (const Erro &e) {
        return fail(e.message());
    }
}
