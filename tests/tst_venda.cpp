// The counter sale without its window, on a real server: the look-ups a
// scan or a typed word runs, the credit checks, and a sale written as one
// transaction — all of its movements or none, also when the link is cut
// halfway or another counter sells the same editions at the same moment.

#include "TcpProxy.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Venda.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

Currency dinheiro(const char *texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

} // namespace

class TstVenda : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // An edition of product `produto` with this bar code, price and copies
    // received; returns its code.
    int edicao(int produto, const QString &barras, const char *preco, int remessa, const QString &titulo = QString())
    {
        executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, "
                                "RECOLHIMENTO, REMESSA, TITULO_CAPA) SELECT ID, '1', '%1', %2, CURRENT_DATE, "
                                "CURRENT_DATE, %3, %4 FROM PRODUTO WHERE CODIGO = %5")
                     .arg(barras, QLatin1String(preco))
                     .arg(remessa)
                     .arg(titulo.isEmpty() ? QStringLiteral("NULL") : u'\'' + titulo + u'\'')
                     .arg(produto));
        return escalar(QStringLiteral("SELECT MAX(CODIGO) FROM EDICAO"));
    }

    // A line scanned (or typed) into the sale, posted.
    static void linha(Venda &v, const char *campo, const QString &texto, int quantidade = 0)
    {
        RecordSet &rs = v.linhas();
        rs.append();
        rs.fieldByName(QString::fromLatin1(campo)).setText(texto);
        if (quantidade > 0) {
            rs.fieldByName(QStringLiteral("QUANTIDADE")).setText(QString::number(quantidade));
        }
        rs.post();
    }

    int movimentos() { return escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")); }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_venda")));
        QVERIFY(m_dm.sessao.VendedorID > 0);
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        for (const auto &[codigo, nome] : {std::pair{801, "Veja Semanal"}, {802, "Revista da Veja"}, {803, "Quatro Rodas"}}) {
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                                    "GRUPO_ID, CODIGO_BARRAS, MINIMO) SELECT %1, '%2', MAX(ID), 1, 1, 1, 1, '78900000%1', 2 "
                                    "FROM FORNECEDOR")
                         .arg(codigo)
                         .arg(QString::fromUtf8(nome)));
        }
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, UF, IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, "
                                "LIMITE, SALDO) VALUES (25, 'Cliente Bom', 'SP', 'ISENTO', 'S', CURRENT_DATE, "
                                "CURRENT_DATE, CURRENT_DATE, 100, 0)"));
    }

    void init()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
    }

    // What each entry finds: the newest edition of a shared bar code that
    // still has stock, any edition by its code, a name that begins with the
    // word before one that only contains it, and what is not found.
    void buscas()
    {
        const int velha = edicao(803, QStringLiteral("7891111111111"), "9.90", 5);
        const int esgotada = edicao(803, QStringLiteral("7891111111111"), "10.90", 0);
        const int veja = edicao(801, QStringLiteral("7892222222222"), "12", 3);
        edicao(802, QStringLiteral("7893333333333"), "8", 3); // "Revista da Veja": newer, only contains the word
        Venda v(m_dm);
        QStringList avisos;
        v.aviso = [&](const QString &m) { avisos << m; };
        RecordSet &rs = v.linhas();
        const auto achou = [&](const char *campo, const QString &texto) {
            rs.append();
            rs.fieldByName(QString::fromLatin1(campo)).setText(texto);
            const int codigo = rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger();
            rs.cancel();
            return codigo;
        };
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7891111111111")), velha);
        v.estoque = false;
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7891111111111")), esgotada);
        v.estoque = true;
        QCOMPARE(achou("EDICAO_CODIGO", QString::number(esgotada)), esgotada);
        QCOMPARE(achou("PRODUTO_NOME", QStringLiteral("veja")), veja);
        QVERIFY(avisos.isEmpty());
        // What was typed to find it gives way to the edition's own names,
        // which the line shows and the receipts print.
        for (const char *campo : {"PRODUTO_NOME", "TITULO_CAPA"}) {
            executar(QStringLiteral("UPDATE EDICAO SET TITULO_CAPA = 'Capa da Semana' WHERE CODIGO = %1").arg(veja));
            rs.append();
            rs.fieldByName(QString::fromLatin1(campo))
                .setText(qstrcmp(campo, "PRODUTO_NOME") == 0 ? QStringLiteral("veja") : QStringLiteral("capa da"));
            QCOMPARE(rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger(), veja);
            QCOMPARE(rs.fieldByName(QStringLiteral("PRODUTO_NOME")).asString(), QStringLiteral("Veja Semanal"));
            QCOMPARE(rs.fieldByName(QStringLiteral("TITULO_CAPA")).asString(), QStringLiteral("Capa da Semana"));
            rs.cancel();
        }
        // An edition with no copies recorded, in the clerk's hand: said so,
        // and it is the one F7 sells.
        const int semEstoque = edicao(803, QStringLiteral("7896666666660"), "7", 0);
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7896666666660")), 0);
        QCOMPARE(avisos.takeLast(), QStringLiteral("Quatro Rodas 1 sem estoque registrado: F7 vende assim mesmo"));
        QCOMPARE(v.edicaoSemEstoque(), semEstoque);
        QCOMPARE(achou("PRODUTO_NOME", QStringLiteral("veja")), veja);
        QCOMPARE(v.edicaoSemEstoque(), 0);
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7899999999999")), 0);
        QCOMPARE(avisos.takeLast(), QStringLiteral("7899999999999 Não encontrou"));
        // A product's own 13 digits: its editions with stock wait for F7.
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7890000008030")), 0);
        QCOMPARE(avisos.takeLast(), QStringLiteral("7890000008030 Não encontrou"));
        executar(QStringLiteral("UPDATE PRODUTO SET CODIGO_BARRAS = '7890000000803' WHERE CODIGO = 803"));
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7890000000803")), 0);
        QCOMPARE(avisos.takeLast(), QStringLiteral("7890000000803 Edição F7"));
        // F7 lists them (in stock only); the editions window's own list is
        // not touched.
        QVERIFY(!m_dm.cdsEdicao->active());
        const auto lista = v.edicoesParaEscolher();
        QVERIFY(lista);
        const db::QueryResult listadas = m_dm.Conexao().query(lista->sql, lista->params);
        QList<int> codigos;
        for (const auto &linha : listadas.rows) {
            codigos << linha.value(listadas.indexOf(QStringLiteral("CODIGO"))).toInt();
        }
        QVERIFY(codigos.contains(velha));
        QVERIFY(!codigos.contains(esgotada));
        rs.append();
        QVERIFY(v.edicaoDoCodigo(velha));
        QCOMPARE(rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger(), velha);
        QCOMPARE(rs.fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), 1);
        rs.cancel();
        // Another code read: F7 lists nothing of that product any more.
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7899999999999")), 0);
        avisos.clear();
        QVERIFY(!v.edicoesParaEscolher());

        // An editions window with changes not saved keeps them and its list.
        RecordSet &edicoes = *m_dm.cdsEdicao;
        edicoes.close();
        edicoes.commandText = edicoes.baseSql + QStringLiteral("WHERE E.CODIGO = %1").arg(velha);
        edicoes.open();
        edicoes.edit();
        edicoes.fieldByName(QStringLiteral("OBSERVACAO")).setText(QStringLiteral("em edição"));
        QCOMPARE(achou("CODIGO_BARRAS", QStringLiteral("7890000000803")), 0);
        QCOMPARE(avisos.takeLast(), QStringLiteral("7890000000803 Edição F7"));
        QCOMPARE(edicoes.state(), DataState::Edit);
        QCOMPARE(edicoes.recordCount(), 1);
        QCOMPARE(edicoes.fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("em edição"));
        edicoes.cancel();
        edicoes.close();

        // A quantity below 1, or none, is refused; a line without an edition
        // is not kept.
        rs.append();
        QVERIFY_THROWS_EXCEPTION(Erro, rs.fieldByName(QStringLiteral("QUANTIDADE")).setText(QStringLiteral("0")));
        QVERIFY_THROWS_EXCEPTION(Erro, rs.fieldByName(QStringLiteral("QUANTIDADE")).setText(QString()));
        QVERIFY_THROWS_EXCEPTION(ErroSilencioso, rs.post());
        rs.cancel();
        QVERIFY(rs.isEmpty());
    }

    // Three copies at 4,50 are one movement of 3 × 4,50; the edition's sold
    // copies rise; a line scanned but still open when applying is added and
    // shown before anything is written.
    void vendaEmDinheiro()
    {
        const int ed = edicao(801, QStringLiteral("7894444444444"), "4.5", 10);
        const int antes = movimentos();
        Venda v(m_dm);
        linha(v, "CODIGO_BARRAS", QStringLiteral("7894444444444"), 3);
        QCOMPARE(v.quantidade(), 3);
        QCOMPARE(v.conta(), dinheiro("13.5"));
        v.linhas().append();
        v.linhas().fieldByName(QStringLiteral("EDICAO_CODIGO")).setText(QString::number(ed));
        QCOMPARE(v.aplicar(&m_respostas), Venda::Resultado::Conferir);
        QCOMPARE(movimentos(), antes);
        QCOMPARE(v.conta(), dinheiro("18"));
        QCOMPARE(v.aplicar(&m_respostas), Venda::Resultado::Aplicada);
        QCOMPARE(movimentos(), antes + 2);
        QCOMPARE(escalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE CODIGO = %1").arg(ed)), 4);
        const auto m = m_dm.Pesquisar(QStringLiteral("SELECT QUANTIDADE, VALOR, HISTORICO_ID, VENDEDOR_ID, CLIENTE_ID "
                                                     "FROM MOVIMENTO ORDER BY ID DESC ROWS 2"));
        m->last();
        QCOMPARE(m->field(0).asInteger(), 3);
        QCOMPARE(m->field(1).asCurrency(), dinheiro("4.5"));
        QCOMPARE(m->field(2).asInteger(), 1);
        QCOMPARE(m->field(3).asInteger(), m_dm.sessao.VendedorID);
        QCOMPARE(m->field(4).asInteger(), 1);
        QVERIFY(v.linhas().isEmpty());
        QCOMPARE(v.cliente.id, 1);
    }

    // "Fiado": never for the consumer; within the limit as the database has
    // it at that moment (another counter's sale counts); the arrears
    // question after 30 days.
    void fiado_data()
    {
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<int>("diasPagamento");
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("20,00 cabe") << "-80" << 1 << "20"
                                    << "aplicada";
        QTest::newRow("20,01 não cabe") << "-80" << 1 << "20.01"
                                        << "Cliente sem limite";
        QTest::newRow("30 dias: sem pergunta") << "-80" << 30 << "20"
                                               << "aplicada";
        QTest::newRow("31 dias: pergunta, desiste") << "-80" << 31 << "20"
                                                    << "desistiu";
        QTest::newRow("cliente desativado") << "0" << 1 << "1"
                                            << "Cliente desativado";
    }
    void fiado()
    {
        QFETCH(QString, saldo);
        QFETCH(int, diasPagamento);
        QFETCH(QString, preco);
        QFETCH(QString, resultado);
        executar(QStringLiteral("UPDATE CLIENTE SET SALDO = 0, PAGAMENTO = CURRENT_DATE, ATIVO = 'S' WHERE CODIGO = 25"));
        const int ed = edicao(802, QStringLiteral("7895555555555"), preco.toLatin1().constData(), 5);
        Venda v(m_dm);
        v.clientePorCodigo(QStringLiteral("25"));
        QCOMPARE(v.cliente.saldo, Currency());
        // Meanwhile the customer's balance and last payment change elsewhere.
        // (and it is deactivated, in one case).
        executar(QStringLiteral("UPDATE CLIENTE SET SALDO = %1, PAGAMENTO = DATEADD(-%2 DAY TO CURRENT_DATE), "
                                "ATIVO = '%3' WHERE CODIGO = 25")
                     .arg(saldo)
                     .arg(diasPagamento)
                     .arg(resultado == u"Cliente desativado" ? QStringLiteral("N") : QStringLiteral("S")));
        linha(v, "EDICAO_CODIGO", QString::number(ed));
        v.historico = Venda::Fiado;
        m_respostas.planejadas = {Prompt::Cancelar};
        const int antes = movimentos();
        QString visto;
        try {
            const auto r = v.aplicar(&m_respostas);
            visto = r == Venda::Resultado::Aplicada ? QStringLiteral("aplicada") : QStringLiteral("desistiu");
        } catch (const Erro &e) {
            visto = e.message();
        }
        QCOMPARE(visto, resultado);
        QCOMPARE(movimentos(), antes + (resultado == u"aplicada" ? 1 : 0));
        QCOMPARE(m_respostas.vistas.isEmpty(), diasPagamento <= 30);
        QCOMPARE(v.linhas().isEmpty(), resultado == u"aplicada");

        Venda consumidor(m_dm);
        linha(consumidor, "EDICAO_CODIGO", QString::number(ed));
        consumidor.historico = Venda::Fiado;
        QVERIFY_THROWS_EXCEPTION(Erro, consumidor.aplicar(&m_respostas));
    }

    // A payment into an account: no lines, one movement without edition.
    void pagamento()
    {
        Venda v(m_dm);
        QVERIFY(!v.podeAplicar());
        v.clientePorNome(QStringLiteral("bom"));
        QCOMPARE(v.cliente.codigo, 25);
        v.total = dinheiro("50");
        QVERIFY(v.podeAplicar());
        v.historico = Venda::Fiado;
        QVERIFY(!v.podeAplicar());
        v.historico = 1;
        const int antes = movimentos();
        QCOMPARE(v.aplicar(&m_respostas), Venda::Resultado::Aplicada);
        QCOMPARE(movimentos(), antes + 1);
        const auto m = m_dm.Pesquisar(
            QStringLiteral("SELECT EDICAO_ID, QUANTIDADE, VALOR FROM MOVIMENTO ORDER BY ID DESC ROWS 1"));
        QVERIFY(m->field(0).isNull());
        QCOMPARE(m->field(1).asInteger(), 1);
        QCOMPARE(m->field(2).asCurrency(), dinheiro("50"));
        QVERIFY_THROWS_EXCEPTION(Erro, v.clientePorCodigo(QStringLiteral("999")));
    }

    // The link cut in the middle of a 50-line sale: no movement of it stays,
    // stock agrees with the movements, and the sale is still there to be
    // applied again, once.
    void vendaCortadaNoMeio()
    {
        TcpProxy proxy(testdb::server().section(u'/', -1).toInt());
        db::ConnectionParams viaProxy = m_params;
        viaProxy.server = QStringLiteral("127.0.0.1/%1").arg(proxy.port());
        TdmA dm;
        QVERIFY(testdb::iniciar(dm, m_respostas, viaProxy));
        QList<int> edicoes;
        for (int i = 0; i < 50; ++i) {
            edicoes << edicao(803, QStringLiteral("78966%1").arg(i, 8, 10, QLatin1Char('0')), "2", 10);
        }
        Venda v(dm);
        for (int ed : std::as_const(edicoes)) {
            linha(v, "EDICAO_CODIGO", QString::number(ed));
        }
        const int antes = movimentos();
        v.gravando = [&](int i, const QString &) {
            if (i == 25) {
                proxy.dropNextAnswer();
            }
        };
        QVERIFY_THROWS_EXCEPTION(Erro, v.aplicar(&m_respostas));
        QCOMPARE(proxy.dropped(), 1);
        QCOMPARE(movimentos(), antes);
        QCOMPARE(escalar(QStringLiteral("SELECT SUM(VENDA) FROM EDICAO WHERE CODIGO >= %1").arg(edicoes.first())), 0);
        QCOMPARE(v.linhas().recordCount(), 50);

        v.gravando = nullptr;
        QCOMPARE(v.aplicar(&m_respostas), Venda::Resultado::Aplicada);
        QCOMPARE(movimentos(), antes + 50);
        QCOMPARE(escalar(QStringLiteral("SELECT SUM(VENDA) FROM EDICAO WHERE CODIGO >= %1").arg(edicoes.first())), 50);
    }

    // Two counters sell the same edition at the same moment: the second
    // waits for the first, tries again, and both sales count.
    void duasEstacoesMesmaEdicao()
    {
        const int ed = edicao(801, QStringLiteral("7897777777777"), "3", 10);
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        outra.execute(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, "
                                     "VALOR) SELECT %1, 1, ID, 1, 2, 3 FROM EDICAO WHERE CODIGO = %2")
                          .arg(m_dm.sessao.VendedorID)
                          .arg(ed));
        // The other counter commits a moment later, while this one waits.
        std::thread primeira([&outra] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            outra.commit();
        });
        Venda v(m_dm);
        linha(v, "EDICAO_CODIGO", QString::number(ed), 3);
        Venda::Resultado r = Venda::Resultado::Desistiu;
        QString erro;
        try {
            r = v.aplicar(&m_respostas);
        } catch (const Erro &e) {
            erro = e.message();
        }
        primeira.join();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(r, Venda::Resultado::Aplicada);
        QCOMPARE(escalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE CODIGO = %1").arg(ed)), 5);
    }

    // Two counters sell the same two editions, scanned in opposite orders,
    // at the same moment: the second counter starts writing once the first
    // has written one line, and the first goes on once the second has
    // written one too (or, when the second is held up by the first, after
    // a moment). Neither sale waits for a lock to time out (2 s), both
    // count, and each sale's movements, in the order the statements list
    // them (date, time, key), and its receipt are its lines as scanned.
    void ordensOpostas()
    {
        const int a = edicao(801, QStringLiteral("7893000000001"), "2", 10);
        const int b = edicao(802, QStringLiteral("7893000000002"), "3", 10);
        testdb::Respostas respostasAli;
        TdmA outra;
        QVERIFY(testdb::iniciar(outra, respostasAli, m_params));
        Venda aqui(m_dm);
        Venda ali(outra);
        for (int ed : {a, b}) {
            linha(aqui, "EDICAO_CODIGO", QString::number(ed));
        }
        for (int ed : {b, a}) {
            linha(ali, "EDICAO_CODIGO", QString::number(ed));
        }
        ali.clientePorCodigo(QStringLiteral("25")); // a cash sale: tells the two sales apart
        const int antes = movimentos();

        std::mutex m;
        std::condition_variable cv;
        bool aquiEscreveu = false;
        bool aliComecou = false;
        bool aliEscreveu = false;
        const auto sinalizar = [&](bool &sinal) {
            {
                std::lock_guard<std::mutex> g(m);
                sinal = true;
            }
            cv.notify_all();
        };
        int linhasAqui = 0;
        aqui.gravando = [&](int, const QString &) {
            if (++linhasAqui != 2) {
                return;
            }
            sinalizar(aquiEscreveu);
            std::unique_lock<std::mutex> l(m);
            cv.wait_for(l, std::chrono::seconds(10), [&] { return aliComecou; });
            cv.wait_for(l, std::chrono::milliseconds(300), [&] { return aliEscreveu; });
        };
        int linhasAli = 0;
        ali.gravando = [&](int, const QString &) { sinalizar(++linhasAli == 1 ? aliComecou : aliEscreveu); };

        const auto vender = [](Venda &v, Prompt &p, QString &erro) {
            QElapsedTimer t;
            t.start();
            try {
                if (v.aplicar(&p) != Venda::Resultado::Aplicada) {
                    erro = QStringLiteral("não aplicada");
                }
            } catch (const Erro &e) {
                erro = e.message();
            }
            return t.elapsed();
        };
        QString erroAli;
        qint64 tempoAli = 0;
        std::thread segunda([&] {
            {
                std::unique_lock<std::mutex> l(m);
                cv.wait_for(l, std::chrono::seconds(10), [&] { return aquiEscreveu; });
            }
            tempoAli = vender(ali, respostasAli, erroAli);
        });
        QString erroAqui;
        const qint64 tempoAqui = vender(aqui, m_respostas, erroAqui);
        segunda.join();

        QVERIFY2(erroAqui.isEmpty(), qPrintable(erroAqui));
        QVERIFY2(erroAli.isEmpty(), qPrintable(erroAli));
        QVERIFY2(aliComecou, "the second counter never started writing");
        QVERIFY2(tempoAqui < 1500 && tempoAli < 1500,
                 qPrintable(QStringLiteral("%1 ms, %2 ms").arg(tempoAqui).arg(tempoAli)));
        QCOMPARE(movimentos(), antes + 4);
        QCOMPARE(escalar(QStringLiteral("SELECT SUM(VENDA) FROM EDICAO WHERE CODIGO IN (%1, %2)").arg(a).arg(b)), 4);
        for (const auto &[cliente, venda, ordem] :
             {std::tuple{1, &aqui, QList<int>{a, b}}, std::tuple{25, &ali, QList<int>{b, a}}}) {
            const auto lidas = m_dm.Pesquisar(
                QStringLiteral("SELECT E.CODIGO FROM MOVIMENTO M JOIN EDICAO E ON E.ID = M.EDICAO_ID "
                               "JOIN CLIENTE C ON C.ID = M.CLIENTE_ID WHERE C.CODIGO = %1 "
                               "AND E.CODIGO IN (%2, %3) ORDER BY M.DATA, M.HORA, M.ID")
                    .arg(cliente)
                    .arg(a)
                    .arg(b));
            QList<int> escritas;
            for (lidas->first(); !lidas->eof(); lidas->next()) {
                escritas << lidas->field(0).asInteger();
            }
            QCOMPARE(escritas, ordem);
            QVERIFY(venda->ultima());
            const RecordSet &recibo = venda->ultima()->linhas();
            QList<int> impressas;
            for (int i = 0; i < recibo.recordCount(); ++i) {
                impressas << recibo.valueAt(i, recibo.fieldByName("EDICAO_CODIGO").index()).toInt();
            }
            QCOMPARE(impressas, ordem);
        }
    }

    // An edition's row held by another workstation for longer than any sale
    // (a transaction left open): the sale gives up within its time bound
    // with the Portuguese message, writes nothing, and goes through once
    // the row is free.
    void edicaoPresa()
    {
        const int ed = edicao(803, QStringLiteral("7893000000003"), "4", 10);
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        outra.execute(QStringLiteral("UPDATE EDICAO SET PRECO = PRECO WHERE CODIGO = %1").arg(ed));
        Venda v(m_dm);
        linha(v, "EDICAO_CODIGO", QString::number(ed));
        const int antes = movimentos();
        QElapsedTimer t;
        t.start();
        QString erro;
        try {
            v.aplicar(&m_respostas);
        } catch (const Erro &e) {
            erro = e.message();
        }
        const qint64 tempo = t.elapsed();
        outra.rollback();
        QCOMPARE(erro, db::recordInUseMessage());
        // The bound, plus the lock wait under way when it passed (through the
        // stock trigger, Firebird 3 ends it after about twice the timeout).
        const auto limite = v.insistencia.prazo + std::chrono::seconds(2 * db::Connection::kLockTimeoutSeconds + 1);
        QVERIFY2(tempo < limite.count(), qPrintable(QString::number(tempo)));
        QCOMPARE(movimentos(), antes);
        QCOMPARE(v.linhas().recordCount(), 1);
        QCOMPARE(v.aplicar(&m_respostas), Venda::Resultado::Aplicada);
        QCOMPARE(movimentos(), antes + 1);
    }

    // Two counters selling on one customer's account at the same moment:
    // the limit holds for both together. The other counter's sale is in
    // its transaction while this one checks; it commits a moment later.
    void fiadoDeDuasEstacoes()
    {
        executar(QStringLiteral("UPDATE CLIENTE SET SALDO = 0, LIMITE = 200, PAGAMENTO = CURRENT_DATE, ATIVO = 'S' "
                                "WHERE CODIGO = 25"));
        m_dm.Conexao().commit();
        const int ed = edicao(801, QStringLiteral("7898888888888"), "100", 10);
        m_dm.Conexao().commit();
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        outra.execute(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, "
                                     "VALOR) SELECT %1, C.ID, E.ID, %2, 1, 150 FROM EDICAO E, CLIENTE C "
                                     "WHERE E.CODIGO = %3 AND C.CODIGO = 25")
                          .arg(m_dm.sessao.VendedorID)
                          .arg(Venda::Fiado)
                          .arg(ed));
        std::thread primeira([&outra] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            outra.commit();
        });
        Venda v(m_dm);
        v.clientePorCodigo(QStringLiteral("25"));
        linha(v, "EDICAO_CODIGO", QString::number(ed));
        v.historico = Venda::Fiado;
        QString erro;
        try {
            v.aplicar(&m_respostas);
        } catch (const Erro &e) {
            erro = e.message();
        }
        primeira.join();
        QCOMPARE(erro, QStringLiteral("Cliente sem limite"));
        m_dm.Conexao().commit();
        QCOMPARE(escalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE CODIGO = 25")), -150);
    }
};

QTEST_GUILESS_MAIN(TstVenda)
#include "tst_venda.moc"
