// The return-call report's contents: which lines, in which order, the sums
// at gross and net price to four decimals, the uniform discount, and the
// roll version character for character.

#include "TestDb.h"

#include "data/A.h"
#include "data/Erro.h"
#include "data/RelatorioCE.h"
#include "db/Connection.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TstRelatorioCE : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    TdmA m_dm;
    testdb::Respostas m_respostas;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(testdb::iniciar(m_dm, m_respostas, testdb::createDatabase(QStringLiteral("tst_relatorioce"))));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        // Three products at 25 % off; a call of four lines, one without copies.
        const char *const produtos[] = {"1, 'Revista Mensal'", "2, 'Album Figurinhas Copa'", "3, 'Gibi'"};
        for (const char *p : produtos) {
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, DESCONTO, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                    "ASSUNTO_ID, GRUPO_ID) SELECT %1, 25, MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR")
                         .arg(QString::fromLatin1(p)));
        }
        executar(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (123456)"));
        // CODIGO, product, CODIGOF, cover, title, kind, price
        const char *const edicoes[] = {"11, 1, 5011, '0042', 'Moda verão', 'T', 4.50",
                                       "12, 2, 5012, '7', NULL, 'P', 3.99",
                                       "13, 3, 5013, '315', NULL, 'T', 10.00"};
        for (const char *e : edicoes) {
            const QStringList v = QString::fromUtf8(e).split(QStringLiteral(", "));
            executar(QStringLiteral("INSERT INTO EDICAO (CODIGO, PRODUTO_ID, CODIGOF, EDICAO_CAPA, TITULO_CAPA, "
                                    "TIPO_RECOLHIMENTO, PRECO, LANCAMENTO, RECOLHIMENTO, NOTA_ID) "
                                    "SELECT %1, P.ID, %3, %4, %5, %6, %7, DATE '2026-11-02', CURRENT_DATE, "
                                    "(SELECT MAX(ID) FROM NOTA) FROM PRODUTO P WHERE P.CODIGO = %2")
                         .arg(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        }
        executar(QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF) VALUES (70, 8070)"));
        const char *const itens[] = {"1, 11, 10, 4, 6", "2, 12, 5, 0, 2", "3, 13, 0, 0, 0"};
        for (const char *i : itens) {
            const QStringList v = QString::fromLatin1(i).split(QStringLiteral(", "));
            executar(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ITEM, REMESSA, ENCALHE, VENDA) "
                                    "SELECT C.ID, E.ID, %1, %3, %4, %5 FROM CE C, EDICAO E "
                                    "WHERE C.CODIGO = 70 AND E.CODIGO = %2")
                         .arg(v[0], v[1], v[2], v[3], v[4]));
        }
    }

    void conteudo()
    {
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        QCOMPARE(r.codigof, QStringLiteral("8070"));
        // Lines without copies are left out; partial recalls come first.
        QCOMPARE(r.linhas.size(), 2);
        QCOMPARE(r.linhas[0].produtoNome, QStringLiteral("Album Figurinhas Copa"));
        QCOMPARE(r.linhas[1].produtoNome, QStringLiteral("Revista Mensal"));
        QCOMPARE(r.linhas[0].precoLiquido, Currency::fromRaw(29925)); // 3,99 less 25 %
        QCOMPARE(r.bruto.remessa, Currency::fromRaw(649500));        // 45,00 + 19,95
        QCOMPARE(r.liquido.remessa, Currency::fromRaw(487125));      // 33,75 + 14,9625
        QCOMPARE(r.liquido.venda, Currency::fromRaw(262350));        // 20,25 + 5,985
        QCOMPARE(r.desconto().venda, Currency::fromRaw(87450));      // 34,98 − 26,235
        QCOMPARE(r.descontoUniforme, std::optional<Currency>(Currency::fromInt(25)));
        QCOMPARE(r.somaRemessa, 15);
        QVERIFY_THROWS_EXCEPTION(Erro, LerRelatorioCE(m_dm, 9999));
    }

    void bobina_data()
    {
        QTest::addColumn<bool>("espaco");
        QTest::addColumn<bool>("liquido4");
        QTest::addColumn<QStringList>("esperado"); // after the title, up to the first rule after the totals
        const QString t(48, u'-');
        QTest::newRow("contado, bruto") << false << false
            << QStringList{t, QStringLiteral("Edicao Produto       Rem Enc Ven   Preco   Total"), t,
                           QStringLiteral("7      Album Figurin   5 ***   2    3,99    7,98"),
                           QStringLiteral("0042   Revista Mensa  10   4   6    4,50   27,00"),
                           t,
                           QStringLiteral("Total          Remessa      Encalhe        Venda"),
                           QStringLiteral("Quantidade        2/15            4            8"),
                           QStringLiteral("Bruto            64,95        18,00        34,98"),
                           QStringLiteral("Desconto         16,24         4,50         8,75"),
                           QStringLiteral("Liquido          48,71        13,50        26,24"), t};
        QTest::newRow("espaço, líquido 9,9999") << true << true
            << QStringList{t, QStringLiteral("Edicao Produto       Rem Enc Ven   Preco   Total"), t,
                           QStringLiteral("7      Album Figurin   5 ___ ___  2,9925 _______"),
                           QStringLiteral("0042   Revista Mensa  10 *** ___  3,3750 _______"), t,
                           QStringLiteral("Total          Remessa      Encalhe        Venda"),
                           QStringLiteral("Quantidade        2/15 ____________ ____________"),
                           QStringLiteral("Bruto          64,9500 ____________ ____________"),
                           QStringLiteral("Desconto       16,2375 ____________ ____________"),
                           QStringLiteral("Liquido        48,7125 ____________ ____________"), t};
    }

    void bobina()
    {
        QFETCH(bool, espaco);
        QFETCH(bool, liquido4);
        QFETCH(QStringList, esperado);
        OpcoesRelatorioCE o;
        o.espaco = espaco;
        o.precoLiquido = o.precoDecimal4 = o.totalLiquido = o.totalDecimal4 = liquido4;
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        const QStringList linhas = LinhasBobinaRelatorioCE(r, {QStringLiteral("CAB")}, {}, o);
        QCOMPARE(linhas.value(0), QStringLiteral("CAB"));
        QCOMPARE(linhas.value(1), QStringLiteral("Chamada Encalhe: Codigo 70 Codigof 8070"));
        QCOMPARE(linhas.mid(2, esperado.size()), esperado);
        QCOMPARE(linhas.mid(2 + esperado.size()),
                 (QStringList{QStringLiteral("Desconto         25,00"), QString(48, u'-')}));
        for (const QString &l : linhas) {
            QVERIFY2(l.size() <= 48, qPrintable(l));
        }
    }

    // One line at another discount: no uniform discount, no line for it;
    // the second line per item on request.
    void descontoMisturado()
    {
        executar(QStringLiteral("UPDATE PRODUTO SET DESCONTO = 30 WHERE CODIGO = 2"));
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        QVERIFY(!r.descontoUniforme);
        OpcoesRelatorioCE o;
        o.lancamento = o.tituloCapa = o.mensagem = true;
        const QStringList linhas = LinhasBobinaRelatorioCE(r, {}, {QStringLiteral("Obrigado"), QString()}, o);
        // Only the totals' "Desconto" line: none for a uniform discount.
        QCOMPARE(linhas.filter(QRegularExpression(QStringLiteral("^Desconto"))).size(), 1);
        QVERIFY(linhas.contains(QStringLiteral("02/11/26 Moda verão")));
        QVERIFY(linhas.contains(QStringLiteral("02/11/26")));
        QCOMPARE(linhas.mid(linhas.size() - 2), (QStringList{QStringLiteral("Obrigado"), QString(48, u'-')}));
        executar(QStringLiteral("UPDATE PRODUTO SET DESCONTO = 25 WHERE CODIGO = 2"));
    }
};

QTEST_MAIN(TstRelatorioCE)
#include "tst_relatorioce.moc"
