// The roll printer on a real server and real files: the counter's receipt
// byte for byte (layout, Windows-1252, CR LF, the printer's framing), the
// heading of the roll reports, and where a printout goes for each kind of
// destination, including the ones that must fail without leaving a file.

#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "data/Venda.h"
#include "reports/Desenho.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Recibo.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <std::size_t N>
QByteArray bytes(const char (&texto)[N])
{
    return QByteArray(texto, qsizetype(N - 1)); // the NUL of the framing is a byte of its own
}

// The printer's set-up line and, after the content, the feed, the cut and
// the feed past the cutter.
const QByteArray Inicio = bytes("\x1D\xF9\x20\x00\r\n");
const QByteArray Fim = bytes(" \r\n"
                             " \r\n"
                             "\x1B"
                             "m\r\n"
                             " \r\n"
                             " \r\n"
                             " \r\n"
                             " \r\n"
                             " \r\n"
                             " \r\n");

// The shop's lines of every receipt of the fixture (FONE2 empty: no line).
const QByteArray Loja = bytes("Banca Esta\xE7\xE3o\r\n"
                              "Av. S\xE3o Jo\xE3o, 1500\r\n"
                              "S\xE3o Paulo SP\r\n"
                              "11.222.333/0001-81\r\n"
                              "11 3333 4444\r\n"
                              "11 9999 8888\r\n"
                              "banca@exemplo.com.br\r\n"
                              "www.exemplo.com.br\r\n"
                              "------------------------------------------------\r\n"
                              "Comprovante Venda            14/03/2026 09:05:07\r\n"
                              "Qtd   C\xF3"
                              "digo Edi\xE7\xE3o Produto        Pre\xE7o   Total\r\n"
                              "------------------------------------------------\r\n");

const QByteArray Mensagens = bytes("Obrigado pela prefer\xEAncia\r\n"
                                   "Troca s\xF3 com nota \x80 5\r\n"
                                   "------------------------------------------------\r\n");

const QDateTime Agora(QDate(2026, 3, 14), QTime(9, 5, 7));

// The text of the Erro that `trabalho` raises; empty when it raises none.
QString erroDe(const std::function<void()> &trabalho)
{
    try {
        trabalho();
    } catch (const Erro &e) {
        return e.message();
    }
    return QString();
}

QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(não abriu)");
}

void gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(conteudo), conteudo.size());
}

QStringList conteudoDe(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class TstBobina : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_bobina")));
        executar(
            QStringLiteral("UPDATE CONFIGURAR SET NOME_BANCA = 'Banca Estação', ENDERECO = 'Av. São João', NUMERO = '1500', "
                           "BAIRRO = 'Centro', CIDADE = 'São Paulo', UF = 'SP', CEP = '01035000', CNPJ = '11222333000181', "
                           "FONE1 = '1133334444', FONE2 = NULL, FONE3 = '1199998888', EMAIL = 'banca@exemplo.com.br', "
                           "SITE = 'www.exemplo.com.br', MENSAGEM1 = 'Obrigado pela preferência', MENSAGEM2 = NULL, "
                           "MENSAGEM3 = 'Troca só com nota € 5', MENSAGEM4 = '' WHERE ID = 1"));
        m_dm.CarregarConfiguracao();
        QCOMPARE(m_dm.config.NomeBanca, QStringLiteral("Banca Estação"));

        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        const struct {
            int produto;
            const char *nome;
            int edicao;
            const char *capa;
            const char *preco;
        } edicoes[] = {
            {801, "Veja", 40001, "2871", "3.50"},
            {802, "Quatro Rodas", 40002, "790", "10"},
            {803, "Coleção Histórias", 1234567890, "123456", "1234.50"},
            {804, "Almanaque Turma 2026", 40003, "12", "0.99"},
        };
        for (const auto &e : edicoes) {
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                                    "GRUPO_ID) SELECT %1, '%2', MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR")
                         .arg(e.produto)
                         .arg(QString::fromUtf8(e.nome)));
            executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, CODIGO, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, "
                                    "REMESSA) SELECT ID, %1, '%2', %3, CURRENT_DATE, CURRENT_DATE, 20 FROM PRODUTO "
                                    "WHERE CODIGO = %4")
                         .arg(e.edicao)
                         .arg(QLatin1String(e.capa), QLatin1String(e.preco))
                         .arg(e.produto));
        }
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, CNPJ, UF, IE, ATIVO, LIMITE, SALDO) "
                                "VALUES (25, 'João Araújo', '12345678909', 'SP', 'ISENTO', 'S', 100, 0)"));
        // A document number of neither length prints as stored.
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, CNPJ, UF, IE, ATIVO, LIMITE, SALDO) "
                                "VALUES (26, 'Banca Vizinha', '123456789', 'SP', 'ISENTO', 'S', 0, 0)"));
    }

    // The receipt as the printer receives it, for the sales that change its
    // lines: paid in cash with change; "Fiado" (no payment or change lines,
    // the signature lines, the customer's CPF); a payment into an account (no
    // sale lines, no Total or Troco, a document number of neither length as
    // stored); long and accented names, a 10-digit
    // code, a price with thousands and an accented payment kind.
    void recibo_data()
    {
        QTest::addColumn<QStringList>("linhas"); // "copies x edition code"
        QTest::addColumn<int>("historico");
        QTest::addColumn<QString>("pago");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<QByteArray>("corpo"); // between the column titles and the messages

        QTest::newRow("dinheiro com troco")
            << QStringList{QStringLiteral("2x40001"), QStringLiteral("1x40002")} << 1 << QStringLiteral("20") << 1
            << bytes("  2     40001  2871 Veja            3,50    7,00\r\n"
                     "  1     40002   790 Quatro Rodas   10,00   10,00\r\n"
                     "------------------------------------------------\r\n"
                     "Total             3                        17,00\r\n"
                     "Dinheiro                                   20,00\r\n"
                     "Troco                                       3,00\r\n"
                     "------------------------------------------------\r\n"
                     "Consumidor\r\n"
                     "------------------------------------------------\r\n");
        QTest::newRow("fiado") << QStringList{QStringLiteral("1x40001")} << Venda::Fiado << QStringLiteral("5") << 25
                               << bytes("  1     40001  2871 Veja            3,50    3,50\r\n"
                                        "------------------------------------------------\r\n"
                                        "Total             1                         3,50\r\n"
                                        "------------------------------------------------\r\n"
                                        "Jo\xE3o Ara\xFAjo\r\n"
                                        "123.456.789-09\r\n"
                                        "------------------------------------------------\r\n"
                                        "Reconheco e pagarei a importancia acima:\r\n"
                                        "Assinatura:\r\n"
                                        "------------------------------------------------\r\n");
        QTest::newRow("pagamento na conta") << QStringList() << 1 << QStringLiteral("50") << 26
                                            << bytes("------------------------------------------------\r\n"
                                                     "Dinheiro                                   50,00\r\n"
                                                     "------------------------------------------------\r\n"
                                                     "Banca Vizinha\r\n"
                                                     "123456789\r\n"
                                                     "------------------------------------------------\r\n");
        QTest::newRow("nomes e valores largos")
            << QStringList{QStringLiteral("10x1234567890"), QStringLiteral("1x40003")} << 5 << QStringLiteral("12346") << 1
            << bytes(" 10 1234567890 123456 Cole\xE7\xE3o H 1234,50 12345,00\r\n"
                     "  1     40003    12 Almanaque Tu    0,99    0,99\r\n"
                     "------------------------------------------------\r\n"
                     "Total            11                    12.345,99\r\n"
                     "Conv\xEAnio 1                             12.346,00\r\n"
                     "Troco                                       0,01\r\n"
                     "------------------------------------------------\r\n"
                     "Consumidor\r\n"
                     "------------------------------------------------\r\n");
    }

    void recibo()
    {
        QFETCH(QStringList, linhas);
        QFETCH(int, historico);
        QFETCH(QString, pago);
        QFETCH(int, cliente);
        QFETCH(QByteArray, corpo);

        Venda v(m_dm);
        RecordSet &rs = v.linhas();
        for (const QString &l : linhas) {
            rs.append();
            rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).setText(l.section(u'x', 1));
            rs.fieldByName(QStringLiteral("QUANTIDADE")).setText(l.section(u'x', 0, 0));
            rs.post();
        }
        if (cliente != 1) {
            v.clientePorCodigo(QString::number(cliente));
        }
        v.historico = historico;
        v.total = *Currency::parse(pago);

        const QByteArray impresso = ImpressaoBobina(ReciboBobina(m_dm, v, Agora));
        QCOMPARE(impresso, Inicio + Loja + corpo + Mensagens + Fim);
        // Printing changes neither the sale nor the database.
        QCOMPARE(rs.recordCount(), linhas.size());
        QCOMPARE(m_dm.Pesquisar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO"))->field(0).asInteger(), 0);
    }

    // The page receipt prints the product as it is stored, not in lower case.
    void reciboEmFolha()
    {
        Venda v(m_dm);
        RecordSet &rs = v.linhas();
        rs.append();
        rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).setText(QStringLiteral("40002"));
        rs.fieldByName(QStringLiteral("QUANTIDADE")).setText(QStringLiteral("1"));
        rs.post();
        v.total = Currency::fromInt(10);
        TdmR dmR(m_dm);
        PrepararRecibo(dmR, v, {});
        QStringList produtos;
        for (const rel::Pagina &p : dmR.Gerar().paginas) {
            for (const rel::Operacao &o : p.operacoes) {
                if (o.texto.contains(QStringLiteral("rodas"), Qt::CaseInsensitive)) {
                    produtos << o.texto;
                }
            }
        }
        QCOMPARE(produtos.size(), 1);
        QVERIFY2(produtos.first().startsWith(QStringLiteral("Quatro Rodas")), qPrintable(produtos.first()));
    }

    // Lines without the framing (the customer statement writes so): every
    // line ends with CR LF, a character that Windows-1252 lacks becomes "?",
    // the euro sign is its byte 80.
    void texto()
    {
        QCOMPARE(TextoBobina({QStringLiteral("Ação € 5"), QStringLiteral("→ Ω"), QString()}),
                 bytes("A\xE7\xE3o \x80 5\r\n? ?\r\n\r\n"));
        QCOMPARE(ImpressaoBobina({}), Inicio + Fim);
    }

    // The heading of the roll reports: every line, the empty telephone as
    // blanks between the others, the working date and the user at the right.
    void cabecalho()
    {
        QCOMPARE(m_dm.sessao.Usuario, QStringLiteral("SYSDBA"));
        const QDate data = m_dm.sessao.Data;
        const auto volta = qScopeGuard([&] { m_dm.sessao.Data = data; });
        m_dm.sessao.Data = QDate(2026, 3, 14);
        QCOMPARE(CabecalhoBobina(m_dm, QTime(9, 5, 7)),
                 (QStringList{
                     QStringLiteral("Banca Estação"),
                     QStringLiteral("Av. São João, 1500"),
                     QStringLiteral("Centro"),
                     QStringLiteral("São Paulo - SP 01035-000"),
                     QStringLiteral("11 3333 4444                        11 9999 8888"),
                     QStringLiteral("11.222.333/0001-81"),
                     QStringLiteral("www.exemplo.com.br"),
                     QStringLiteral("banca@exemplo.com.br"),
                     QStringLiteral("14/03/2026 09:05:07                       SYSDBA"),
                     QStringLiteral("------------------------------------------------"),
                 }));
    }

    // What each setting names on this system.
    void destinos_data()
    {
        QTest::addColumn<QString>("configurado");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("caminho");

        const int porta = int(DestinoBobina::Tipo::Dispositivo);
        const int cups = int(DestinoBobina::Tipo::Cups);
        const int arquivo = int(DestinoBobina::Tipo::Arquivo);
        QTest::newRow("vazio") << QStringLiteral("  ") << porta << QStringLiteral("/dev/lp0");
        QTest::newRow("LPT1") << QStringLiteral("LPT1") << porta << QStringLiteral("/dev/lp0");
        QTest::newRow("lpt2:") << QStringLiteral("lpt2:") << porta << QStringLiteral("/dev/lp1");
        QTest::newRow("LPT10") << QStringLiteral("LPT10") << porta << QStringLiteral("/dev/lp9");
        QTest::newRow("USB001") << QStringLiteral("USB001") << porta << QStringLiteral("/dev/usb/lp0");
        QTest::newRow("usb002:") << QStringLiteral("usb002:") << porta << QStringLiteral("/dev/usb/lp1");
        QTest::newRow("COM1") << QStringLiteral("COM1") << porta << QStringLiteral("/dev/ttyS0");
        QTest::newRow("Com3") << QStringLiteral("Com3") << porta << QStringLiteral("/dev/ttyS2");
        QTest::newRow("dispositivo") << QStringLiteral("/dev/usb/lp1") << porta << QStringLiteral("/dev/usb/lp1");
        QTest::newRow("compartilhada") << QStringLiteral("\\\\Micro1\\Epson") << cups << QStringLiteral("Epson");
        QTest::newRow("compartilhada /") << QStringLiteral("//Micro2/HP") << cups << QStringLiteral("HP");
        QTest::newRow("fila") << QStringLiteral("EpsonTM20") << cups << QStringLiteral("EpsonTM20");
        QTest::newRow("arquivo") << QStringLiteral("/var/tmp/bobina.txt") << arquivo << QStringLiteral("/var/tmp/bobina.txt");
        QTest::newRow("caminho do Windows")
            << QStringLiteral("C:\\Impressora\\Bobina.txt") << -1 << QStringLiteral("é um caminho do Windows");
        QTest::newRow("arquivo na rede") << QStringLiteral("\\\\Micro3\\Impressora\\Bobina.txt") << -1
                                         << QStringLiteral("não é uma impressora compartilhada");
        QTest::newRow("caminho relativo") << QStringLiteral("saida/bobina.txt") << -1
                                          << QStringLiteral("Informe o caminho completo");
    }

    void destinos()
    {
        QFETCH(QString, configurado);
        QFETCH(int, tipo);
        QFETCH(QString, caminho);
        if (tipo < 0) {
            const QString erro = erroDe([&] { ResolverDestinoBobina(configurado); });
            QVERIFY2(erro.contains(caminho) && erro.contains(configurado), qPrintable(erro));
            return;
        }
        const DestinoBobina d = ResolverDestinoBobina(configurado);
        QCOMPARE(int(d.tipo), tipo);
        QCOMPARE(d.caminho, caminho);
        QCOMPARE(d.nome, configurado.trimmed().isEmpty() ? QStringLiteral("LPT1") : configurado);
    }

    // A file is replaced whole: nothing of a longer previous content stays.
    void arquivo()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("bobina.txt"));
        gravar(arquivo, QByteArray(500, 'x'));
        const QByteArray dados = ImpressaoBobina({QStringLiteral("Recibo de teste")});
        EnviarBobina(arquivo, dados);
        QCOMPARE(ler(arquivo), dados);
        QCOMPARE(conteudoDe(pasta.path()), QStringList{QStringLiteral("bobina.txt")});
    }

    // A file that cannot be written: a folder that does not exist, and a
    // write that fails part-way (the file-size limit stops it as a full disk
    // would). The error names the file; the previous content stays and no
    // half-written file is left behind.
    void arquivoQueFalha()
    {
        QTemporaryDir pasta;
        const QString semPasta = pasta.filePath(QStringLiteral("nao/existe/bobina.txt"));
        QCOMPARE(erroDe([&] { EnviarBobina(semPasta, "x"); }),
                 QStringLiteral("Pasta não encontrada para o arquivo da impressora bobina: ") + semPasta);
        QVERIFY(conteudoDe(pasta.path()).isEmpty());

        const QString arquivo = pasta.filePath(QStringLiteral("bobina.txt"));
        gravar(arquivo, "recibo anterior");
        rlimit antes{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
        rlimit limite = antes;
        limite.rlim_cur = 64;
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
        QString erro;
        {
            const auto volta = qScopeGuard([&] {
                setrlimit(RLIMIT_FSIZE, &antes);
                std::signal(SIGXFSZ, sinal);
            });
            erro = erroDe([&] { EnviarBobina(arquivo, ImpressaoBobina({QString(100, u'=')})); });
        }
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo da impressora bobina ") + arquivo + u':'),
                 qPrintable(erro));
        QCOMPARE(ler(arquivo), QByteArray("recibo anterior"));
        QCOMPARE(conteudoDe(pasta.path()), QStringList{QStringLiteral("bobina.txt")});
    }

    // A port without its device is a missing printer: never a file named
    // after the port in the working folder. Also the default LPT1.
    void portaAusente_data()
    {
        QTest::addColumn<QString>("configurado");
        QTest::addColumn<QString>("erro");
        QTest::newRow("LPT9") << QStringLiteral("LPT9")
                              << QStringLiteral("Impressora bobina não encontrada: LPT9 (/dev/lp8)");
        QTest::newRow("sem configurar") << QString() << QStringLiteral("Impressora bobina não encontrada: LPT1 (/dev/lp0)");
    }

    void portaAusente()
    {
        QFETCH(QString, configurado);
        QFETCH(QString, erro);
        const DestinoBobina d = ResolverDestinoBobina(configurado);
        if (QFileInfo::exists(d.caminho)) {
            QSKIP(qPrintable(QStringLiteral("%1 existe neste computador").arg(d.caminho)));
        }
        QTemporaryDir pasta;
        const QString atual = QDir::currentPath();
        QVERIFY(QDir::setCurrent(pasta.path()));
        const auto volta = qScopeGuard([&] { QDir::setCurrent(atual); });
        QCOMPARE(erroDe([&] { EnviarBobina(configurado, ImpressaoBobina({QStringLiteral("Recibo")})); }), erro);
        QVERIFY(conteudoDe(pasta.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(d.caminho));
    }

    // A device is opened and written as it is, not replaced by a file: a
    // named pipe stands for the printer, and its reader gets every byte.
    void dispositivo()
    {
        QTemporaryDir pasta;
        const QString fifo = pasta.filePath(QStringLiteral("impressora"));
        const QByteArray caminho = QFile::encodeName(fifo);
        QCOMPARE(::mkfifo(caminho.constData(), 0600), 0);
        // The reading end open first: the printout (far smaller than the
        // pipe's buffer) waits in it, and a printout that never reaches the
        // pipe reads as nothing instead of blocking the test.
        const int leitor = ::open(caminho.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(leitor >= 0);
        const auto fecha = qScopeGuard([&] { ::close(leitor); });
        const QByteArray dados = ImpressaoBobina({QStringLiteral("Comprovante"), QStringLiteral("Ação")});
        QCOMPARE(erroDe([&] { EnviarBobina(fifo, dados); }), QString());
        QByteArray lido;
        char bloco[4096];
        for (ssize_t n; (n = ::read(leitor, bloco, sizeof bloco)) > 0;) {
            lido.append(bloco, n);
        }
        QCOMPARE(lido, dados);
        struct stat info {};
        QCOMPARE(::stat(caminho.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    // A shared printer goes to the CUPS queue of the share's last part; a
    // queue this computer does not have (or a computer without CUPS) is an
    // error that names the destination and the queue, and writes no file.
    void filaInexistente()
    {
        QTemporaryDir pasta;
        const QString atual = QDir::currentPath();
        QVERIFY(QDir::setCurrent(pasta.path()));
        const auto volta = qScopeGuard([&] { QDir::setCurrent(atual); });
        const QString erro = erroDe([] { EnviarBobina(QStringLiteral("\\\\Micro1\\VeltoSemFila"), "x"); });
        QVERIFY2(erro.startsWith(QStringLiteral("O CUPS recusou a impressão na impressora bobina \\\\Micro1\\VeltoSemFila "
                                                "(VeltoSemFila):\n"))
                     || erro.startsWith(QStringLiteral("Não foi possível executar o comando lp do CUPS para a impressora "
                                                       "bobina \\\\Micro1\\VeltoSemFila (VeltoSemFila): ")),
                 qPrintable(erro));
        QVERIFY(conteudoDe(pasta.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstBobina)
#include "tst_bobina.moc"
