#include "TestDb.h"

#include "data/A.h"
#include "data/Currency.h"
#include "data/Field.h"
#include "data/RecordSet.h"
#include "data/RegrasEdicao.h"
#include "forms/Edicao.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "forms/PainelPesquisa.h"
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

Currency dinheiro(const char *texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

} // namespace

class TstEdicao : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    db::ConnectionParams m_params;
    TdmA m_dm;
    testdb::Respostas m_respostas;
    int m_fornecedor = 0;

    RecordSet &edicoes() { return *m_dm.cdsEdicao; }
    Field &campo(const char *nome) { return edicoes().fieldByName(QString::fromLatin1(nome)); }

    int executar(const QString &sql) { return m_dm.Conexao().execute(sql); }
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }

    // A product with these codes, name, bar code and prices; returns its ID.
    int produto(int codigo, int codigof, const QString &nome, const QString &barras, const char *preco = "2.50",
                const char *desconto = "0")
    {
        m_dm.Conexao().execute(
            QStringLiteral("INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                           "GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO) "
                           "VALUES (:C, :CF, :N, :F, 1, 1, 1, 1, :B, :I, %1, %2)")
                .arg(QString::fromLatin1(preco), QString::fromLatin1(desconto)),
            {{QStringLiteral("C"), codigo},
             {QStringLiteral("CF"), codigof},
             {QStringLiteral("N"), nome},
             {QStringLiteral("F"), m_fornecedor},
             {QStringLiteral("B"), barras.isEmpty() ? QVariant() : QVariant(barras)},
             {QStringLiteral("I"), QStringLiteral("85%1").arg(codigo)}});
        return escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(codigo));
    }

    // Opens the edition set on the editions with this cover number.
    void abrirCapa(const QString &capa)
    {
        RecordSet &rs = edicoes();
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE E.EDICAO_CAPA = :CAPA ORDER BY E.CODIGO");
        rs.params = {{QStringLiteral("CAPA"), capa}};
        rs.open();
    }

    void novaEdicao(const QString &capa, const QString &barras)
    {
        RecordSet &rs = edicoes();
        if (!rs.active()) {
            abrirCapa(QStringLiteral("-"));
        }
        rs.append();
        campo("EDICAO_CAPA").setText(capa);
        campo("CODIGO_BARRAS").setText(barras);
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_params = testdb::createDatabase(QStringLiteral("tst_edicao"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, m_params));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        m_fornecedor = escalar(QStringLiteral("SELECT MAX(ID) FROM FORNECEDOR"));
        produto(101, 9101, QStringLiteral("Revista Periodica"), QStringLiteral("9771234567003"), "1.20", "20");
        produto(102, 9102, QStringLiteral("Livro Comum"), QStringLiteral("7891234567895"), "39.90", "30");
        produto(103, 9103, QStringLiteral("Album Sem Barras"), QString(), "5.00", "0");
    }

    void cleanup()
    {
        if (edicoes().active() && edicoes().state() != DataState::Browse) {
            edicoes().cancel();
        }
        edicoes().close();
    }

    // --- Stock and value fields ----------------------------------------------

    void calculados_data()
    {
        QTest::addColumn<int>("remessa");
        QTest::addColumn<int>("encalhe");
        QTest::addColumn<int>("venda");
        QTest::addColumn<int>("pago");
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<int>("estoque");
        QTest::addColumn<int>("perdido");
        // REMESSA, ENCALHE, VENDA gross then net, as displayed.
        QTest::addColumn<QStringList>("valores");

        QTest::newRow("pago acima da venda") << 10 << 2 << 3 << 5 << "1.20" << "20" << 3 << 2
                                             << QStringList{"12,00", "9,60", "2,40", "1,92", "3,60", "2,88"};
        QTest::newRow("venda acima do pago") << 10 << 2 << 5 << 3 << "1.20" << "20" << 3 << 0
                                             << QStringList{"12,00", "9,60", "2,40", "1,92", "6,00", "4,80"};
        QTest::newRow("estoque negativo") << 2 << 0 << 5 << 0 << "1.00" << "0" << -3 << 0
                                          << QStringList{"2,00", "2,00", "0,00", "0,00", "5,00", "5,00"};
        QTest::newRow("milhar") << 100 << 0 << 0 << 0 << "123.45" << "10" << 100 << 0
                                << QStringList{"12.345,00", "11.110,50", "0,00", "0,00", "0,00", "0,00"};
        // 1,99 × 66,6667 % = 1,32666733: the net unit price is rounded once, to 1,3267.
        QTest::newRow("desconto fracionado") << 3 << 0 << 0 << 0 << "1.99" << "33.3333" << 3 << 0
                                             << QStringList{"5,97", "3,98", "0,00", "0,00", "0,00", "0,00"};
    }

    void calculados()
    {
        QFETCH(int, remessa);
        QFETCH(int, encalhe);
        QFETCH(int, venda);
        QFETCH(int, pago);
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        QFETCH(int, estoque);
        QFETCH(int, perdido);
        QFETCH(QStringList, valores);

        const QString capa = QString::fromLatin1(QTest::currentDataTag()).left(6);
        const int codigo = 500 + escalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO"));
        const int id = produto(codigo, codigo, QStringLiteral("Calculo"), QString(), "0", desconto.toLatin1().constData());
        executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, "
                                "REMESSA, ENCALHE, VENDA, PAGO) VALUES (%1, '%2', %3, CURRENT_DATE, CURRENT_DATE, "
                                "%4, %5, %6, %7)")
                     .arg(id)
                     .arg(capa, preco)
                     .arg(remessa)
                     .arg(encalhe)
                     .arg(venda)
                     .arg(pago));
        abrirCapa(capa);
        QCOMPARE(edicoes().recordCount(), 1);
        QCOMPARE(campo("ESTOQUE").asInteger(), estoque);
        QCOMPARE(campo("PERDIDO").asInteger(), perdido);
        QStringList vistos;
        for (const char *n : {"REMESSA_BRUTO", "REMESSA_LIQUIDO", "ENCALHE_BRUTO", "ENCALHE_LIQUIDO", "VENDA_BRUTO",
                              "VENDA_LIQUIDO"}) {
            vistos << campo(n).displayText();
        }
        QCOMPARE(vistos, valores);
    }

    void precoLiquido_data()
    {
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<QString>("liquido");
        QTest::newRow("exemplo da dica") << "1.20" << "20" << "0.9600";
        QTest::newRow("sem desconto") << "3.3333" << "0" << "3.3333";
        QTest::newRow("desconto total") << "7.00" << "100" << "0.0000";
        QTest::newRow("arredonda para cima") << "1.99" << "33.3333" << "1.3267";
        // 0,0005 × 50 % = 0,00025: a tie, to the even digit.
        QTest::newRow("empate para o par") << "0.0005" << "50" << "0.0002";
        QTest::newRow("empate para o par acima") << "0.0007" << "50" << "0.0004";
    }

    void precoLiquido()
    {
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        QFETCH(QString, liquido);
        QCOMPARE(PrecoLiquido(*Currency::parse(preco), *Currency::parse(desconto)).toString(), liquido);
    }

    // A row being edited shows its values calculated anew.
    void calculadosNaEdicao()
    {
        abrirCapa(QStringLiteral("-"));
        novaEdicao(QStringLiteral("77"), QString());
        campo("PRODUTO_CODIGO").setText(QStringLiteral("101"));
        campo("REMESSA").setValue(10);
        campo("VENDA").setValue(4);
        QCOMPARE(campo("ESTOQUE").asInteger(), 6);
        QCOMPARE(campo("REMESSA_BRUTO").asCurrency(), dinheiro("12"));
        // The discount is the product's, read with the row: a new row has none yet.
        QCOMPARE(campo("REMESSA_LIQUIDO").asCurrency(), dinheiro("12"));
    }

    // --- New edition ---------------------------------------------------------

    void novaEdicaoValores()
    {
        abrirCapa(QStringLiteral("-"));
        edicoes().append();
        QCOMPARE(campo("LANCAMENTO").asDate(), QDate::currentDate());
        QCOMPARE(campo("RECOLHIMENTO").asDate(), QDate::currentDate());
        QCOMPARE(campo("TIPO_RECOLHIMENTO").asString(), QStringLiteral("T"));
        QCOMPARE(campo("TIPO_RECOLHIMENTO").displayText(), QStringLiteral("Total"));
        for (const char *n : {"REMESSA", "ENCALHE", "VENDA", "PAGO"}) {
            QCOMPARE(campo(n).value(), QVariant(0));
        }
        QCOMPARE(campo("PRECO").asCurrency(), Currency());
        QVERIFY(!campo("PRECO").isNull());
        QVERIFY(!edicoes().modified());
    }

    // A new edition typed and saved reads back its code and keeps its product.
    void gravarEdicao()
    {
        abrirCapa(QStringLiteral("88"));
        novaEdicao(QStringLiteral("88"), QString());
        campo("PRODUTO_CODIGOF").setText(QStringLiteral("9102"));
        edicoes().post();
        QCOMPARE(edicoes().applyUpdates(), 0);
        abrirCapa(QStringLiteral("88"));
        QCOMPARE(edicoes().recordCount(), 1);
        QVERIFY(campo("CODIGO").asInteger() > 0);
        QCOMPARE(campo("PRODUTO_NOME").asString(), QStringLiteral("Livro Comum"));
        QCOMPARE(campo("CODIGO_BARRAS").asString(), QStringLiteral("7891234567895"));
        QCOMPARE(campo("PRECO").displayText(), QStringLiteral("39,90"));
        QCOMPARE(campo("VENDA_LIQUIDO").asCurrency(), Currency());
    }

    // Without a product the save stops at the first empty required field.
    void semProdutoNaoGrava()
    {
        abrirCapa(QStringLiteral("-"));
        novaEdicao(QStringLiteral("5"), QString());
        campo("PRODUTO_CODIGO").setText(QStringLiteral("999"));
        try {
            edicoes().post();
            QFAIL("gravou sem produto");
        } catch (const std::exception &) {
        }
        QCOMPARE(edicoes().state(), DataState::Insert);
    }

    // --- Product look-ups ----------------------------------------------------

    void buscaProduto_data()
    {
        QTest::addColumn<QString>("campoDigitado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("barrasEdicao");
        // Expected PRODUTO_ID's product code (0: none), CODIGOF, NOME, bar code, price.
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("codigof");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("barras");
        QTest::addColumn<QString>("preco");

        QTest::newRow("codigo periodico com capa")
            << "PRODUTO_CODIGO" << "101" << "12" << "" << 101 << 9101 << "Revista Periodica" << "977123456700300012" << "1,20";
        QTest::newRow("codigo periodico capa longa")
            << "PRODUTO_CODIGO" << "101" << "123456" << "" << 101 << 9101 << "Revista Periodica" << "977123456700323456" << "1,20";
        QTest::newRow("codigo periodico capa com brancos")
            << "PRODUTO_CODIGO" << "101" << " 7 " << "" << 101 << 9101 << "Revista Periodica" << "977123456700300007" << "1,20";
        QTest::newRow("codigo nao periodico")
            << "PRODUTO_CODIGO" << "102" << "12" << "" << 102 << 9102 << "Livro Comum" << "7891234567895" << "39,90";
        QTest::newRow("codigo mantem barras da edicao")
            << "PRODUTO_CODIGO" << "101" << "12" << "555" << 101 << 9101 << "Revista Periodica" << "555" << "1,20";
        QTest::newRow("produto sem barras")
            << "PRODUTO_CODIGO" << "103" << "12" << "" << 103 << 9103 << "Album Sem Barras" << "" << "5,00";
        QTest::newRow("codigof") << "PRODUTO_CODIGOF" << "9101" << "3" << "" << 101 << 9101 << "Revista Periodica"
                                 << "977123456700300003" << "1,20";
        QTest::newRow("nome parcial vira nome inteiro")
            << "PRODUTO_NOME" << "Comu" << "12" << "" << 102 << 9102 << "Livro Comum" << "7891234567895" << "39,90";
        QTest::newRow("codigo inexistente") << "PRODUTO_CODIGO" << "999" << "12" << "" << 0 << 0 << "" << "" << "0,00";
        QTest::newRow("codigof inexistente") << "PRODUTO_CODIGOF" << "101" << "12" << "" << 0 << 0 << "" << "" << "0,00";
        QTest::newRow("nome inexistente") << "PRODUTO_NOME" << "Jornal" << "12" << "" << 0 << 0 << "" << "" << "0,00";
        QTest::newRow("texto vazio") << "PRODUTO_CODIGO" << "" << "12" << "" << 0 << 0 << "" << "" << "0,00";
    }

    void buscaProduto()
    {
        QFETCH(QString, campoDigitado);
        QFETCH(QString, texto);
        QFETCH(QString, capa);
        QFETCH(QString, barrasEdicao);
        QFETCH(int, codigo);
        QFETCH(int, codigof);
        QFETCH(QString, nome);
        QFETCH(QString, barras);
        QFETCH(QString, preco);

        novaEdicao(capa, barrasEdicao);
        // A product found earlier must not survive a look-up that finds nothing.
        campo("PRODUTO_CODIGO").setText(QStringLiteral("103"));
        campo("CODIGO_BARRAS").setText(barrasEdicao);
        campo("PRECO").clear();
        campo("ISBN").clear();
        edicoes().fieldByName(campoDigitado).setText(texto);

        const int id = codigo ? escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(codigo)) : 0;
        QCOMPARE(campo("PRODUTO_ID").asInteger(), id);
        QCOMPARE(campo("PRODUTO_ID").isNull(), codigo == 0);
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), codigo);
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), codigof);
        QCOMPARE(campo("PRODUTO_NOME").asString(), nome);
        QCOMPARE(campo("CODIGO_BARRAS").asString(), barras);
        QCOMPARE(campo("PRECO").displayText(), codigo ? preco : QString());
        QCOMPARE(campo("ISBN").asString(), codigo ? QStringLiteral("85%1").arg(codigo) : QString());
    }

    // Typing into a product field of an edition that is not being inserted
    // changes nothing.
    void buscaSoNaInclusao_data()
    {
        QTest::addColumn<QString>("campoDigitado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("codigo") << "PRODUTO_CODIGO" << "102";
        QTest::newRow("codigof") << "PRODUTO_CODIGOF" << "9102";
        QTest::newRow("nome") << "PRODUTO_NOME" << "Livro";
        QTest::newRow("vazio") << "PRODUTO_CODIGO" << "";
    }

    void buscaSoNaInclusao()
    {
        QFETCH(QString, campoDigitado);
        QFETCH(QString, texto);
        const int id = escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = 101"));
        executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                "VALUES (%1, 'ALT', CURRENT_DATE, CURRENT_DATE)")
                     .arg(id));
        abrirCapa(QStringLiteral("ALT"));
        edicoes().edit();
        edicoes().fieldByName(campoDigitado).setText(texto);
        QCOMPARE(campo("PRODUTO_ID").asInteger(), id);
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), 101);
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), 9101);
        QCOMPARE(campo("PRODUTO_NOME").asString(), QStringLiteral("Revista Periodica"));
        QVERIFY(campo("CODIGO_BARRAS").isNull());
        edicoes().cancel();
        executar(QStringLiteral("DELETE FROM EDICAO WHERE EDICAO_CAPA = 'ALT'"));
    }

    // The product chosen in the product window: the add-on goes on any bar code.
    void produtoEscolhido_data()
    {
        QTest::addColumn<int>("produto");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<QString>("barras");
        QTest::addColumn<QString>("preco");
        QTest::newRow("periodico") << 101 << true << "977123456700300012" << "1,20";
        QTest::newRow("nao periodico") << 102 << true << "789123456789500012" << "39,90";
        QTest::newRow("colar so o produto") << 102 << false << "111" << "";
    }

    void produtoEscolhido()
    {
        QFETCH(int, produto);
        QFETCH(bool, completo);
        QFETCH(QString, barras);
        QFETCH(QString, preco);
        RecordSet &produtos = *m_dm.cdsProduto;
        produtos.close();
        produtos.commandText = produtos.baseSql + QStringLiteral("WHERE P.CODIGO = %1").arg(produto);
        produtos.params.clear();
        produtos.open();
        QCOMPARE(produtos.recordCount(), 1);

        novaEdicao(QStringLiteral("12"), QStringLiteral("111"));
        campo("PRECO").clear();
        ProdutoNaEdicao(edicoes(), produtos, completo);
        produtos.close();
        QCOMPARE(campo("PRODUTO_ID").asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(produto)));
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), produto);
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), produto + 9000);
        QVERIFY(!campo("PRODUTO_NOME").asString().isEmpty());
        QCOMPARE(campo("CODIGO_BARRAS").asString(), barras);
        QCOMPARE(campo("PRECO").displayText(), preco);
    }

    void codigoBarras_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("escolhido");
        QTest::newRow("periodico") << "9771234567003" << "12" << "977123456700300012" << "977123456700300012";
        QTest::newRow("outro") << "7891234567895" << "12" << "7891234567895" << "789123456789500012";
        QTest::newRow("sem capa") << "9771234567003" << "" << "9771234567003" << "9771234567003";
        QTest::newRow("capa em branco") << "9771234567003" << "  " << "9771234567003" << "9771234567003";
        QTest::newRow("capa de seis") << "9771234567003" << "654321" << "977123456700354321" << "977123456700354321";
        QTest::newRow("977 no meio") << "1977" << "1" << "1977" << "197700001";
    }

    void codigoBarras()
    {
        QFETCH(QString, produto);
        QFETCH(QString, capa);
        QFETCH(QString, digitado);
        QFETCH(QString, escolhido);
        QCOMPARE(CodigoBarrasDigitado(produto, capa), digitado);
        QCOMPARE(CodigoBarrasEscolhido(produto, capa), escolhido);
    }

    // --- Collection type -----------------------------------------------------

    void tipoRecolhimento_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("Parcial") << "T" << "Parcial" << "P" << "Parcial";
        QTest::newRow("p") << "T" << "p" << "P" << "Parcial";
        QTest::newRow("P") << "T" << "P" << "P" << "Parcial";
        QTest::newRow("Total") << "P" << "Total" << "T" << "Total";
        QTest::newRow("t") << "P" << "t" << "T" << "Total";
        QTest::newRow("outro texto") << "P" << "X" << "P" << "Parcial";
        QTest::newRow("vazio") << "T" << "" << "T" << "Total";
    }

    void tipoRecolhimento()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, texto);
        QFETCH(QString, gravado);
        QFETCH(QString, mostrado);
        novaEdicao(QStringLiteral("1"), QString());
        Field &tipo = campo("TIPO_RECOLHIMENTO");
        tipo.setValue(inicial);
        tipo.setText(texto);
        QCOMPARE(tipo.asString(), gravado);
        QCOMPARE(tipo.displayText(), mostrado);
        QCOMPARE(tipo.pickList, (QStringList{QStringLiteral("Parcial"), QStringLiteral("Total")}));
    }

    // --- Sales colouring ---------------------------------------------------

    void corVenda_data()
    {
        QTest::addColumn<int>("remessa");
        QTest::addColumn<int>("venda");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("nada recebido nem vendido") << 0 << 0 << QColor(0, 0, 255);
        QTest::newRow("tudo vendido") << 7 << 7 << QColor(0, 0, 255);
        QTest::newRow("nada vendido") << 7 << 0 << QColor(0, 0, 0);
        QTest::newRow("venda sem remessa") << 0 << 2 << QColor(255, 0, 0);
        QTest::newRow("remessa negativa") << -1 << 2 << QColor(255, 0, 0);
        QTest::newRow("20%") << 10 << 2 << QColor(255, 0, 0);
        QTest::newRow("21%") << 100 << 21 << QColor(210, 105, 30);
        QTest::newRow("40%") << 10 << 4 << QColor(210, 105, 30);
        QTest::newRow("60%") << 10 << 6 << QColor(60, 179, 113);
        QTest::newRow("61%") << 100 << 61 << QColor(0, 100, 0);
        QTest::newRow("80%") << 10 << 8 << QColor(0, 100, 0);
        // The ratio is rounded to four decimals first: 0,80001 is still 0,8000.
        QTest::newRow("arredonda para 80%") << 100000 << 80001 << QColor(0, 100, 0);
        QTest::newRow("acima de 80%") << 100000 << 80006 << QColor(30, 144, 255);
        QTest::newRow("venda acima da remessa") << 3 << 5 << QColor(30, 144, 255);
    }

    void corVenda()
    {
        QFETCH(int, remessa);
        QFETCH(int, venda);
        QFETCH(QColor, cor);
        QCOMPARE(CorVenda(remessa, venda), cor);
    }

    // --- Window --------------------------------------------------------------

    void escolhaEstoque_data()
    {
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<QStringList>("capas");
        QTest::newRow("S") << "S" << QStringList{"EST+"};
        QTest::newRow("N") << "N" << QStringList{"EST0"};
    }

    void escolhaEstoque()
    {
        QFETCH(QString, escolha);
        QFETCH(QStringList, capas);
        const int id = escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = 103"));
        if (escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE EDICAO_CAPA STARTING 'EST'")) == 0) {
            // Stock 2, 0 and -1; the fourth is sold out through payment.
            for (const auto &[capa, r, e, v, p] : {std::tuple{"EST+", 5, 1, 2, 0}, std::tuple{"EST0", 5, 1, 2, 4},
                                                   std::tuple{"EST-", 5, 1, 5, 0}}) {
                executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO, "
                                        "REMESSA, ENCALHE, VENDA, PAGO) VALUES (%1, '%2', CURRENT_DATE, CURRENT_DATE, "
                                        "%3, %4, %5, %6)")
                             .arg(id)
                             .arg(QString::fromLatin1(capa))
                             .arg(r)
                             .arg(e)
                             .arg(v)
                             .arg(p));
            }
        }
        TfEdicao w(m_dm);
        w.show();
        w.painel->rbFiltro->setChecked(true);
        QVERIFY(!w.aPesquisar->isEnabled());
        w.cbEstoque->setCurrentText(escolha);
        QVERIFY(w.aPesquisar->isEnabled());
        w.eProdutoCodigoDe->setText(QStringLiteral("103"));
        w.eProdutoCodigoAte->setText(QStringLiteral("103"));
        w.aPesquisar->trigger();
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        QStringList vistas;
        for (int i = 0; i < edicoes().recordCount(); ++i) {
            vistas << edicoes().fieldByName(QStringLiteral("EDICAO_CAPA")).textAt(i);
        }
        QCOMPARE(vistas, capas);
        // Clicking a mode clears the choice.
        w.painel->rbTodos->click();
        QCOMPARE(w.cbEstoque->currentIndex(), -1);
        w.close();
    }

    // Only the catalogue tables a filled edit needs are joined.
    void juncoes()
    {
        TfEdicao w(m_dm);
        w.eEditoraDe->setText(QStringLiteral("1"));
        w.eGrupoAte->setText(QStringLiteral("1"));
        const QString sql = w.comandoFiltro();
        QVERIFY(sql.startsWith(w.SelectTodos + QStringLiteral("JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                                                              "JOIN GRUPO G ON G.ID = P.GRUPO_ID WHERE ")));
        QVERIFY(!sql.contains(QLatin1String("FORNECEDOR")));
        QVERIFY(!sql.contains(QLatin1String("AUTOR")));
        edicoes().close();
        edicoes().commandText = sql;
        edicoes().params = w.parametrosFiltro();
        edicoes().open();
        QVERIFY(edicoes().recordCount() > 0);
    }
};

QTEST_MAIN(TstEdicao)
#include "tst_edicao.moc"
