// A customer's statement read from the database: the opening balance, the
// running balance and the stored balance add up for every customer of the
// demonstration newsstand, and the movements that must not move the balance
// (kinds 1 to 7 with an edition) are listed without moving it, judged by
// the kind's code as the balance trigger judges them.

#include "Pdf.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/DemoData.h"
#include "base/Erro.h"
#include "data/ExtratoCliente.h"
#include "db/Connection.h"
#include "reports/Arquivos.h"
#include "reports/ExtratoCliente.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Visualizacao.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TstExtrato : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    TdmA m_dm;
    testdb::Respostas m_respostas;

    QVariant escalar(const QString &sql) { return m_dm.Conexao().scalar(sql); }
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // A movement of customer 900 dated `dias` from today.
    void movimento(int historico, bool edicao, int quantidade, const char *valor, int dias)
    {
        executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, EDICAO_ID, QUANTIDADE, "
                                "VALOR, DATA, HORA) SELECT 1, L.ID, H.ID, %1, %2, %3, DATEADD(%4 DAY TO CURRENT_DATE), "
                                "CURRENT_TIME FROM CLIENTE L, HISTORICO H WHERE L.CODIGO = 900 AND H.CODIGO = %5")
                     .arg(edicao ? QStringLiteral("(SELECT MIN(ID) FROM EDICAO)") : QStringLiteral("NULL"))
                     .arg(quantidade)
                     .arg(QString::fromLatin1(valor))
                     .arg(dias)
                     .arg(historico));
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        rel::SaidaQt::instalar();
        const db::ConnectionParams banco = testdb::createDatabase(QStringLiteral("tst_extrato"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, banco));
        fillDemoData(m_dm.Conexao(), 1);

        // Customer 900 and a kind whose key and code disagree: code 7 (a
        // kind whose movements with an edition do not count) on a key above
        // 7, after the old kind 7 moved to code 40.
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME) VALUES (900, 'Conta Teste')"));
        executar(QStringLiteral("UPDATE HISTORICO SET CODIGO = 40 WHERE CODIGO = 7"));
        executar(QStringLiteral("INSERT INTO HISTORICO (CODIGO, NOME, CREDITO_DEBITO) VALUES (7, 'Troca', 'D')"));
        executar(QStringLiteral("INSERT INTO HISTORICO (CODIGO, NOME, CREDITO_DEBITO) VALUES (12, 'Ajuste', 'C')"));
        QVERIFY(escalar(QStringLiteral("SELECT ID FROM HISTORICO WHERE CODIGO = 7")).toInt() > 7);
    }

    // A customer's own movements, each in the statement as it was stored.
    void movimentosDoCliente()
    {
        movimento(8, true, 2, "5.00", -20);  // Fiado of an edition: counts (−10,00)
        movimento(3, true, 1, "4.00", -10);  // a sale of an edition: listed, does not count
        movimento(7, true, 1, "3.00", -10);  // code 7 with an edition: does not count, whatever its key
        movimento(12, false, 1, "6.50", -5); // user kind 12 without edition: counts (+6,50)
        movimento(2, false, 1, "1.25", 0);   // a payment: counts (+1,25)
        movimento(3, true, 1, "2.00", 1);    // tomorrow, a sale of an edition: does not count
        QCOMPARE(escalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE CODIGO = 900")).value<Currency>(),
                 Currency::fromRaw(-22500)); // −10,00 + 6,50 + 1,25

        const ExtratoCliente todo = LerExtratoCliente(m_dm, 900, std::nullopt, std::nullopt);
        QCOMPARE(todo.linhas.size(), 6);
        QCOMPARE(todo.saldoInicial, Currency());
        QCOMPARE(todo.linhas.last().saldo, todo.saldoAtual);
        const QList<bool> contam = {true, false, false, true, true, false};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(todo.linhas[i].conta, contam[i]);
        }
        QCOMPARE(todo.linhas[1].saldo, todo.linhas[0].saldo); // listed, balance unchanged
        QCOMPARE(todo.linhas[0].valor, Currency::fromInt(-5));
        QCOMPARE(todo.linhas[3].historicoCodigo, 12);
        QCOMPARE(ExtratoCliente::produto(todo.linhas[3], true), QStringLiteral("Ajuste"));
        QCOMPARE(todo.somaQuantidade, 7);

        // From a later day: the opening balance is taken at the first listed
        // movement's date, not at the start of the period.
        const ExtratoCliente desde = LerExtratoCliente(m_dm, 900, QDate::currentDate().addDays(-12), std::nullopt);
        QCOMPARE(desde.linhas.size(), 5);
        QCOMPARE(desde.saldoInicial, Currency::fromInt(-10));
        QCOMPARE(desde.linhas.last().saldo, desde.saldoAtual);

        // Only movements that do not count in the period: their sums are
        // NULL, and the opening balance is the stored balance taken back
        // over the later counted ones.
        const QDate d10 = QDate::currentDate().addDays(-10);
        const ExtratoCliente semConta = LerExtratoCliente(m_dm, 900, d10, d10);
        QCOMPARE(semConta.linhas.size(), 2);
        QCOMPARE(semConta.saldoInicial, Currency::fromInt(-10));
        QCOMPARE(semConta.linhas.last().saldo, Currency::fromInt(-10));
        QVERIFY(semConta.linhas.last().saldo != semConta.saldoAtual); // later movements exist

        // Nothing counted from the first listed day on: the sums come back as
        // one row of NULLs, which are 0, so the opening balance is the stored one.
        const ExtratoCliente amanha = LerExtratoCliente(m_dm, 900, QDate::currentDate().addDays(1), std::nullopt);
        QCOMPARE(amanha.linhas.size(), 1);
        QCOMPARE(amanha.saldoInicial, amanha.saldoAtual);
        QCOMPARE(amanha.linhas.last().saldo, amanha.saldoAtual);

        QVERIFY(LerExtratoCliente(m_dm, 900, QDate::currentDate().addDays(2), std::nullopt).linhas.isEmpty());
        QVERIFY_THROWS_EXCEPTION(Erro, LerExtratoCliente(m_dm, 99999, std::nullopt, std::nullopt));
    }

    // The roll version: 48 columns, the running balance, the options.
    void bobina()
    {
        const ExtratoCliente e = LerExtratoCliente(m_dm, 900, QDate::currentDate().addDays(-12), std::nullopt);
        const QString d = [](int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("ddMM")); }(-10);
        const QString hoje = QDate::currentDate().toString(QStringLiteral("ddMM"));
        const QString amanha = QDate::currentDate().addDays(1).toString(QStringLiteral("ddMM"));
        const QString d5 = QDate::currentDate().addDays(-5).toString(QStringLiteral("ddMM"));
        const QString capa = m_dm.Conexao()
                                 .scalar(
                                     QStringLiteral("SELECT EDICAO_CAPA FROM EDICAO WHERE ID = (SELECT MIN(ID) FROM EDICAO)"))
                                 .toString();
        const QString produto = m_dm.Conexao()
                                    .scalar(
                                        QStringLiteral("SELECT P.NOME FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                                       "WHERE E.ID = (SELECT MIN(ID) FROM EDICAO)"))
                                    .toString()
                                    .left(14);
        const auto linha = [&](const QString &data, const char *h, const QString &ed, const QString &texto, int q,
                               const char *valor, const char *saldo) {
            return data.leftJustified(5) + QString::fromLatin1(h).leftJustified(2) + ed.rightJustified(6) + u' '
                   + texto.leftJustified(14) + QString::number(q).rightJustified(4)
                   + QString::fromLatin1(valor).rightJustified(8) + QString::fromLatin1(saldo).rightJustified(8);
        };
        const QString traco(48, u'-');
        const QStringList esperado = {
            QStringLiteral("CABEÇALHO"),
            QStringLiteral("Cliente 900 Conta Teste"),
            traco,
            QStringLiteral("Data H Edicao Produto       Qtde   Valor   Saldo"),
            traco,
            linha(d, "V", capa, produto, 1, "4,00", "-10,00"),
            linha(d, "3", capa, produto, 1, "-3,00", "-10,00"),
            linha(d5, "", QString(), QStringLiteral("Ajuste"), 1, "6,50", "-3,50"),
            linha(hoje, "C", QString(),
                  m_dm.Conexao().scalar(QStringLiteral("SELECT NOME FROM HISTORICO WHERE CODIGO = 2")).toString().left(14), 1,
                  "1,25", "-2,25"),
            linha(amanha, "V", capa, produto, 1, "2,00", "-2,25"),
            traco,
            QStringLiteral("Saldo Atual") + QStringLiteral("5/5").rightJustified(21)
                + QStringLiteral("-2,25").rightJustified(16),
            traco,
            QStringLiteral("Volte sempre"),
            traco,
            QStringLiteral("Recibo"),
            QStringLiteral("Valor ____________________"),
            QStringLiteral("Data __/__/____ Assinatura _____________________"),
            traco,
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" "),
            QStringLiteral(" ")};
        const QStringList obtido = LinhasBobinaExtrato(e, {QStringLiteral("CABEÇALHO")},
                                                       {QString(), QStringLiteral("Volte sempre"), QString(), QString()},
                                                       {false, true, true});
        QCOMPARE(obtido, esperado);
        for (const QString &l : obtido) {
            QVERIFY2(l.size() <= 48, qPrintable(l));
        }
        // The cover title or note goes on a line of its own, under its row.
        executar(QStringLiteral("UPDATE MOVIMENTO SET COMPLEMENTO = 'Acerto de março' WHERE HISTORICO_ID = "
                                "(SELECT ID FROM HISTORICO WHERE CODIGO = 12)"));
        const ExtratoCliente c = LerExtratoCliente(m_dm, 900, QDate::currentDate().addDays(-12), std::nullopt);
        const QStringList comTitulo = LinhasBobinaExtrato(c, {}, {}, {true, false, false});
        const int ajuste = comTitulo.indexOf(linha(d5, "", QString(), QStringLiteral("Ajuste"), 1, "6,50", "-3,50"));
        QVERIFY(ajuste > 0);
        QCOMPARE(comTitulo[ajuste + 1], QString(15, u' ') + QStringLiteral("Acerto de março").leftJustified(30));
        QCOMPARE(ExtratoCliente::produto(c.linhas[2], true), QStringLiteral("Ajuste,acerto de março"));
    }

    // Amounts as wide as their columns stay apart on the roll: a blank
    // between value and balance, the product's name cut to make room.
    void bobinaColunasSeparadas()
    {
        ExtratoCliente e;
        e.codigo = 7;
        e.nome = QStringLiteral("Cliente Antigo");
        e.saldoAtual = *Currency::parse(u"-1967.70");
        ExtratoCliente::Linha r;
        r.data = QDate(2026, 3, 14);
        r.historicoCodigo = 3;
        r.temEdicao = true;
        r.edicaoCapa = QStringLiteral("2871");
        r.produtoNome = QStringLiteral("Almanaque Turma");
        r.quantidade = 1;
        r.valor = *Currency::parse(u"-24.90");
        r.saldo = e.saldoAtual;
        e.linhas << r;
        r.quantidade = 1234;
        r.valor = *Currency::parse(u"-12345.67");
        r.saldo = *Currency::parse(u"-123456.78");
        e.linhas << r;
        e.somaQuantidade = 1235;
        const QStringList l = LinhasBobinaExtrato(e, {}, {}, {});
        QCOMPARE(l.mid(4, 2), (QStringList{QStringLiteral("1403 V   2871 Almanaque Turm   1 -24,90 -1967,70"),
                                           QStringLiteral("1403 V   2871 Almanaqu 1234 -12345,67 -123456,78")}));
    }

    // The pages: the customer under the header, each movement with its
    // running balance at the right edge, "Saldo Atual" with the count of rows
    // and copies, the stored balance, and the receipt line.
    void paginas()
    {
        constexpr double mm = 72 / 25.4;
        const double m = 10 * mm;
        const double direita = 200 * mm;
        const auto emX = [](const testpdf::Palavra *w, double x) { return w && std::abs(w->x1 - x) < 0.6; };
        const ExtratoCliente e = LerExtratoCliente(m_dm, 900, std::nullopt, std::nullopt);
        TdmR dmR(m_dm);
        OpcoesExtrato o;
        o.recibo = true;
        PrepararExtratoCliente(dmR, e, o, {});
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("extrato.pdf"));
        rel::GravarRelatorio(dmR.Gerar(), rel::Formato::Pdf, arquivo);
        const QList<testpdf::PaginaPdf> pdf = testpdf::lerPdf(arquivo);
        QCOMPARE(pdf.size(), 1);
        const testpdf::PaginaPdf &p = pdf[0];
        // The customer's line (the title at the right of the header also says "Cliente").
        const testpdf::Palavra *conta = testpdf::achar(p, QStringLiteral("Conta"));
        QVERIFY(conta);
        testpdf::PaginaPdf linhaCliente;
        for (const testpdf::Palavra &w : p) {
            if (std::abs(w.y0 - conta->y0) < 1) {
                linhaCliente << w;
            }
        }
        std::sort(linhaCliente.begin(), linhaCliente.end(),
                  [](const testpdf::Palavra &a, const testpdf::Palavra &b) { return a.x0 < b.x0; });
        QCOMPARE(testpdf::textos(linhaCliente), (QStringList{QStringLiteral("Cliente"), QStringLiteral("900"),
                                                             QStringLiteral("Conta"), QStringLiteral("Teste")}));
        QVERIFY(std::abs(linhaCliente.first().x0 - m) < 0.6);
        const testpdf::PaginaPdf ajuste = testpdf::linha(p, QStringLiteral("12"));
        QVERIFY(testpdf::achar(ajuste, QStringLiteral("Ajuste")));
        QVERIFY(emX(testpdf::achar(ajuste, QStringLiteral("6,50")), m + 172 * mm));
        QVERIFY(emX(testpdf::achar(ajuste, QStringLiteral("-3,50")), direita));
        const testpdf::PaginaPdf saldo = testpdf::linha(p, QStringLiteral("Atual")); // "Saldo Atual"
        QVERIFY(emX(testpdf::achar(saldo, QStringLiteral("6/7")), m + 157 * mm));
        QVERIFY(emX(testpdf::achar(saldo, QStringLiteral("-2,25")), direita));
        QVERIFY(testpdf::achar(p, QStringLiteral("Recibo:")));
    }

    // Every customer of the demonstration newsstand: with no end date the
    // statement ends on the stored balance.
    void todosOsClientesFecham()
    {
        const auto clientes = m_dm.Conexao().query(
            QStringLiteral("SELECT DISTINCT L.CODIGO FROM CLIENTE L JOIN MOVIMENTO M ON M.CLIENTE_ID = L.ID"));
        QVERIFY(clientes.rows.size() > 20);
        for (const auto &row : clientes.rows) {
            const int codigo = row[0].toInt();
            const ExtratoCliente e = LerExtratoCliente(m_dm, codigo, std::nullopt, std::nullopt);
            QVERIFY(!e.linhas.isEmpty());
            QVERIFY2(e.linhas.last().saldo == e.saldoAtual,
                     qPrintable(QStringLiteral("cliente %1: %2 ≠ %3")
                                    .arg(codigo)
                                    .arg(e.linhas.last().saldo.toString(), e.saldoAtual.toString())));
        }
    }
};

QTEST_MAIN(TstExtrato)
#include "tst_extrato.moc"
