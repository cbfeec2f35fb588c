/*
 * Tests the edition records of the data module and the editions window against one test database
 * that `criarBanco` creates at the start of the run. The helpers insert products and editions with
 * SQL, then reopen `cdsEdicao` on a cover number and check its calculated fields, product
 * look-ups, bar codes, collection type, sales colour, pickers and the counters locked from
 * non-SYSDBA users. Every test shares that database, so rows inserted by earlier tests are still
 * there later: `juncoes` relies on them, and several tests guard their inserts with a COUNT so
 * that each data row of a data-driven test does not insert again. `cleanup` runs after each test
 * and leaves `cdsEdicao` closed with no pending insert or edit, so each test opens the set itself.
 */
#include "Janela.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "data/RegrasEdicao.h"
#include "db/DbError.h"
#include "db/Services.h"
#include "widgets/DBControls.h"
#include "forms/Edicao.h"
#include "forms/Janelas.h"
#include "widgets/MDBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "forms/PainelPesquisa.h"
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Name used both for the database user and for the VENDEDOR row created for the non-SYSDBA run of
// `contadoresSoSysdba`; `cleanupTestCase` drops the user.
const QString kVendedor = QStringLiteral("TST_EDICAO_V");
// Password given to that user when it is created and when the second data module logs in with it.
const QString kSenha = QStringLiteral("senha1");

// Drops a database user and swallows `DbError`, so removing a user that does not exist does not
// fail the caller.
void apagarUsuario(db::Services &s, const QString &nome)
{
    // Both callers recreate or remove the seller user, and the user may be absent in either case.
    try {
        s.deleteUser(nome);
    } catch (const db::DbError &) {
    }
}

// Turns a dot-decimal literal such as "12" into a `Currency` for comparisons; the result of
// `parse` is dereferenced without a check, so only valid amounts are passed to it.
Currency dinheiro(const char *texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

} // namespace

// Each private slot below is run by QTest in declaration order. `m_dm`, `m_respostas` and
// `m_params` come from the `testdb::Banco` base.
class TstEdicao : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Supplier ID read in `initTestCase`; `produto` puts it on every product it inserts.
    int m_fornecedor = 0;

    // Every test goes through this single record set, so the state one test leaves it in is what
    // `cleanup` must undo.
    RecordSet &edicoes() { return *m_dm.cdsEdicao; }
    // Looks up a field of the current row by its Latin-1 name.
    Field &campo(const char *nome) { return edicoes().fieldByName(QString::fromLatin1(nome)); }

    // Runs a statement on the module's connection and returns whatever `execute` reports.
    int executar(const QString &sql) { return m_dm.Conexao().execute(sql); }
    // Reads the first column of the first result row as an integer; it is used for IDs, MAX and
    // COUNT queries.
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }

    // A product with these codes, name, bar code and prices; returns its ID.
    int produto(int codigo, int codigof, const QString &nome, const QString &barras, const char *preco = "2.50",
                const char *desconto = "0")
    {
        // Price and discount are spliced into the SQL as literals, so they must be written with a
        // dot. The ISBN is "85" followed by the code, and an empty bar code is bound as a null
        // QVariant so the column stays NULL.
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
        // The ID is read back by CODIGO, so each code passed in must be unique in PRODUTO.
        return escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(codigo));
    }

    // Opens the edition set on the editions with this cover number.
    void abrirCapa(const QString &capa)
    {
        // The set is closed before its command and parameters change, so the next `open` uses the
        // new ones.
        RecordSet &rs = edicoes();
        rs.close();
        // Appends the cover filter to the base query; rows come ordered by edition code.
        rs.commandText = rs.baseSql + QStringLiteral("WHERE E.EDICAO_CAPA = :CAPA ORDER BY E.CODIGO");
        rs.params = {{QStringLiteral("CAPA"), capa}};
        rs.open();
    }

    // Adds a new edition row with the given cover and bar code and keeps whatever set is already
    // open.
    void novaEdicao(const QString &capa, const QString &barras)
    {
        RecordSet &rs = edicoes();
        // If nothing is open, it opens on cover "-", which no row inserted here uses, so that
        // `append` has an active set to work on.
        if (!rs.active()) {
            abrirCapa(QStringLiteral("-"));
        }
        rs.append();
        // The cover is set before the bar code. A later product look-up combines the cover with
        // the product's bar code.
        campo("EDICAO_CAPA").setText(capa);
        campo("CODIGO_BARRAS").setText(barras);
    }

private slots:
    // Setup for the whole run. Product 101 is the periodical (its bar code starts with 977, 20 %
    // discount), 102 is an ordinary item with a 13-digit bar code, and 103 has no bar code. Their
    // CODIGOF is the code plus 9000, which later tests rely on.
    void initTestCase()
    {
        // Sends QSettings to the temporary directory so the run does not read or write the user's
        // real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_edicao")));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        // The supplier just inserted has the highest ID, and that ID is kept for `produto`.
        m_fornecedor = escalar(QStringLiteral("SELECT MAX(ID) FROM FORNECEDOR"));
        produto(101, 9101, QStringLiteral("Revista Periodica"), QStringLiteral("9771234567003"), "1.20", "20");
        produto(102, 9102, QStringLiteral("Livro Comum"), QStringLiteral("7891234567895"), "39.90", "30");
        produto(103, 9103, QStringLiteral("Album Sem Barras"), QString(), "5.00", "0");
    }

    // Removes the seller user that the non-SYSDBA run creates, using a services connection as
    // SYSDBA.
    void cleanupTestCase()
    {
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        apagarUsuario(s, kVendedor);
    }

    // Runs after every test. A row left in Insert or Edit is cancelled before the close, so its
    // changes are not posted and the next test starts with `cdsEdicao` closed.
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
        // Each row gives the counters and prices stored on one edition, then the stock, the loss
        // and the six displayed values the test expects.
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

        // Stock 10 − 2 − 5 = 3 uses PAGO because it is above VENDA, and the loss is 5 − 3 = 2.
        // VENDA_BRUTO still uses VENDA: 3 × 1,20 = 3,60, and net 3,60 × 0,80 = 2,88.
        QTest::newRow("pago acima da venda")
            << 10 << 2 << 3 << 5 << "1.20"
            << "20" << 3 << 2 << QStringList{"12,00", "9,60", "2,40", "1,92", "3,60", "2,88"};
        // VENDA is now the larger count: stock 10 − 2 − 5 = 3 and no loss. Sales are 5 × 1,20 =
        // 6,00 gross and 4,80 net.
        QTest::newRow("venda acima do pago")
            << 10 << 2 << 5 << 3 << "1.20"
            << "20" << 3 << 0 << QStringList{"12,00", "9,60", "2,40", "1,92", "6,00", "4,80"};
        // Selling more than was received gives negative stock: 2 − 0 − 5 = −3. With no discount,
        // the gross and net values match.
        QTest::newRow("estoque negativo") << 2 << 0 << 5 << 0 << "1.00"
                                          << "0" << -3 << 0 << QStringList{"2,00", "2,00", "0,00", "0,00", "5,00", "5,00"};
        // Checks the thousands separator: 100 × 123,45 = 12.345,00 gross, and the net unit price
        // 111,105 × 100 = 11.110,50.
        QTest::newRow("milhar") << 100 << 0 << 0 << 0 << "123.45"
                                << "10" << 100 << 0 << QStringList{"12.345,00", "11.110,50", "0,00", "0,00", "0,00", "0,00"};
        // 1,99 × 66,6667 % = 1,32666733: the net unit price is rounded once, to 1,3267.
        QTest::newRow("desconto fracionado")
            << 3 << 0 << 0 << 0 << "1.99"
            << "33.3333" << 3 << 0 << QStringList{"5,97", "3,98", "0,00", "0,00", "0,00", "0,00"};
    }

    // Inserts one edition for a fresh product carrying the row's discount, then reopens the set on
    // its cover and compares the calculated fields.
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

        // The first six characters of the data tag are distinct across the rows ("pago a", "venda
        // ", "estoqu", "milhar", "descon"), so each cover finds only its own edition.
        const QString capa = QString::fromLatin1(QTest::currentDataTag()).left(6);
        // The product count grows by one on each row, so 500 plus the count gives a new code each
        // time.
        const int codigo = 500 + escalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO"));
        // The product price is 0 so that only the edition's PRECO feeds the values. The discount
        // comes from the product.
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
        // Exactly one row must match, or the field checks below would read another edition.
        QCOMPARE(edicoes().recordCount(), 1);
        QCOMPARE(campo("ESTOQUE").asInteger(), estoque);
        QCOMPARE(campo("PERDIDO").asInteger(), perdido);
        QStringList vistos;
        for (const char *n :
             {"REMESSA_BRUTO", "REMESSA_LIQUIDO", "ENCALHE_BRUTO", "ENCALHE_LIQUIDO", "VENDA_BRUTO", "VENDA_LIQUIDO"}) {
            // `displayText` is compared rather than the value, so the comma decimals and the
            // thousands dots are part of the check.
            vistos << campo(n).displayText();
        }
        QCOMPARE(vistos, valores);
    }

    // Cases for `PrecoLiquido`, the net unit price: price × (100 − discount) / 100, kept to four
    // decimals as `toString` shows.
    void precoLiquido_data()
    {
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<QString>("liquido");
        // 1,20 × 80 % = 0,96, written with four decimals.
        QTest::newRow("exemplo da dica") << "1.20"
                                         << "20"
                                         << "0.9600";
        QTest::newRow("sem desconto") << "3.3333"
                                      << "0"
                                      << "3.3333";
        // A 100 % discount gives zero, not an empty or negative value.
        QTest::newRow("desconto total") << "7.00"
                                        << "100"
                                        << "0.0000";
        // 1,99 × 66,6667 % = 1,3266673…, and the fifth decimal rounds the fourth up to 1,3267.
        QTest::newRow("arredonda para cima") << "1.99"
                                             << "33.3333"
                                             << "1.3267";
        // 0,0005 × 50 % = 0,00025: a tie, to the even digit.
        QTest::newRow("empate para o par") << "0.0005"
                                           << "50"
                                           << "0.0002";
        // 0,0007 × 50 % = 0,00035, also a tie, goes up to the even digit 4.
        QTest::newRow("empate para o par acima") << "0.0007"
                                                 << "50"
                                                 << "0.0004";
    }

    void precoLiquido()
    {
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        QFETCH(QString, liquido);
        // Both inputs are parsed as dot-decimal strings, and the result is compared through its
        // dot-decimal `toString`.
        QCOMPARE(PrecoLiquido(*Currency::parse(preco), *Currency::parse(desconto)).toString(), liquido);
    }

    // A row being edited shows its values calculated anew.
    void calculadosNaEdicao()
    {
        // Opens an empty set so the new row is the only one.
        abrirCapa(QStringLiteral("-"));
        novaEdicao(QStringLiteral("77"), QString());
        // Typing code 101 runs the product look-up, which puts the product and its price 1,20 on
        // the row.
        campo("PRODUTO_CODIGO").setText(QStringLiteral("101"));
        campo("REMESSA").setValue(10);
        campo("VENDA").setValue(4);
        // Stock is recalculated while the row is still in Insert: 10 − 0 − 4 = 6.
        QCOMPARE(campo("ESTOQUE").asInteger(), 6);
        // 10 × 1,20 = 12,00.
        QCOMPARE(campo("REMESSA_BRUTO").asCurrency(), dinheiro("12"));
        // The discount is the product's, read with the row: a new row has none yet.
        QCOMPARE(campo("REMESSA_LIQUIDO").asCurrency(), dinheiro("12"));
    }

    // --- New edition ---------------------------------------------------------

    void novaEdicaoValores()
    {
        // Appends directly, without `novaEdicao`, so that only the defaults the record set sets on
        // a new row are checked.
        abrirCapa(QStringLiteral("-"));
        edicoes().append();
        QCOMPARE(campo("LANCAMENTO").asDate(), QDate::currentDate());
        QCOMPARE(campo("RECOLHIMENTO").asDate(), QDate::currentDate());
        // The stored code is "T" and the display maps it to "Total".
        QCOMPARE(campo("TIPO_RECOLHIMENTO").asString(), QStringLiteral("T"));
        QCOMPARE(campo("TIPO_RECOLHIMENTO").displayText(), QStringLiteral("Total"));
        for (const char *n : {"REMESSA", "ENCALHE", "VENDA", "PAGO"}) {
            QCOMPARE(campo(n).value(), QVariant(0));
        }
        // PRECO starts at zero, not null, so price arithmetic on a new row has a value.
        QCOMPARE(campo("PRECO").asCurrency(), Currency());
        QVERIFY(!campo("PRECO").isNull());
        // The defaults do not count as user changes.
        QVERIFY(!edicoes().modified());
    }

    // A new edition typed and saved reads back its code and keeps its product.
    void gravarEdicao()
    {
        // Opening on "88" first makes the reopen below show only the saved row.
        abrirCapa(QStringLiteral("88"));
        novaEdicao(QStringLiteral("88"), QString());
        // The product is found by CODIGOF 9102, which is product 102.
        campo("PRODUTO_CODIGOF").setText(QStringLiteral("9102"));
        edicoes().post();
        // `post` only ends the edit. `applyUpdates` writes to the database, and the test expects
        // it to return 0.
        QCOMPARE(edicoes().applyUpdates(), 0);
        abrirCapa(QStringLiteral("88"));
        QCOMPARE(edicoes().recordCount(), 1);
        // The edition code is given on save, so it only shows after the reopen.
        QVERIFY(campo("CODIGO").asInteger() > 0);
        QCOMPARE(campo("PRODUTO_NOME").asString(), QStringLiteral("Livro Comum"));
        // The edition's bar code is empty and 102 is not a periodical, so the product's bar code
        // is kept without a cover add-on.
        QCOMPARE(campo("CODIGO_BARRAS").asString(), QStringLiteral("7891234567895"));
        QCOMPARE(campo("PRECO").displayText(), QStringLiteral("39,90"));
        // VENDA is 0 on a new edition, so the net sales value is zero.
        QCOMPARE(campo("VENDA_LIQUIDO").asCurrency(), Currency());
    }

    // Without a product the save stops at the first empty required field.
    void semProdutoNaoGrava()
    {
        // No product has code 999, so the look-up leaves PRODUTO_ID empty.
        abrirCapa(QStringLiteral("-"));
        novaEdicao(QStringLiteral("5"), QString());
        campo("PRODUTO_CODIGO").setText(QStringLiteral("999"));
        try {
            // Posting must throw, and the row must stay in Insert so the user can correct it.
            edicoes().post();
            QFAIL("gravou sem produto");
        } catch (const std::exception &) {
        }
        QCOMPARE(edicoes().state(), DataState::Insert);
    }

    // --- Product look-ups ----------------------------------------------------

    void buscaProduto_data()
    {
        // The product field the user types into, what is typed, the edition's cover and its own
        // bar code before the look-up.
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

        // Periodical: the cover is padded to five digits and appended to the 13-digit bar code:
        // 9771234567003 + 00012.
        QTest::newRow("codigo periodico com capa") << "PRODUTO_CODIGO"
                                                   << "101"
                                                   << "12"
                                                   << "" << 101 << 9101 << "Revista Periodica"
                                                   << "977123456700300012"
                                                   << "1,20";
        // Only five cover digits fit: "123456" adds 23456.
        QTest::newRow("codigo periodico capa longa") << "PRODUTO_CODIGO"
                                                     << "101"
                                                     << "123456"
                                                     << "" << 101 << 9101 << "Revista Periodica"
                                                     << "977123456700323456"
                                                     << "1,20";
        // Blanks around the cover are ignored: " 7 " adds 00007.
        QTest::newRow("codigo periodico capa com brancos") << "PRODUTO_CODIGO"
                                                           << "101"
                                                           << " 7 "
                                                           << "" << 101 << 9101 << "Revista Periodica"
                                                           << "977123456700300007"
                                                           << "1,20";
        // A bar code not starting with 977 is kept as it is when a product is typed in.
        QTest::newRow("codigo nao periodico") << "PRODUTO_CODIGO"
                                              << "102"
                                              << "12"
                                              << "" << 102 << 9102 << "Livro Comum"
                                              << "7891234567895"
                                              << "39,90";
        // An edition that already has its own bar code keeps it and gets no add-on.
        QTest::newRow("codigo mantem barras da edicao") << "PRODUTO_CODIGO"
                                                        << "101"
                                                        << "12"
                                                        << "555" << 101 << 9101 << "Revista Periodica"
                                                        << "555"
                                                        << "1,20";
        // A product without a bar code leaves the edition's bar code empty.
        QTest::newRow("produto sem barras") << "PRODUTO_CODIGO"
                                            << "103"
                                            << "12"
                                            << "" << 103 << 9103 << "Album Sem Barras"
                                            << ""
                                            << "5,00";
        // Typing into CODIGOF finds 101 by its CODIGOF 9101 and fills in the same fields as a code
        // look-up.
        QTest::newRow("codigof") << "PRODUTO_CODIGOF"
                                 << "9101"
                                 << "3"
                                 << "" << 101 << 9101 << "Revista Periodica"
                                 << "977123456700300003"
                                 << "1,20";
        // A partial name finds the product, and the field then holds its full name.
        QTest::newRow("nome parcial vira nome inteiro") << "PRODUTO_NOME"
                                                        << "Comu"
                                                        << "12"
                                                        << "" << 102 << 9102 << "Livro Comum"
                                                        << "7891234567895"
                                                        << "39,90";
        QTest::newRow("codigo inexistente") << "PRODUTO_CODIGO"
                                            << "999"
                                            << "12"
                                            << "" << 0 << 0 << ""
                                            << ""
                                            << "0,00";
        // "101" is a product code but no product's CODIGOF, so nothing is found.
        QTest::newRow("codigof inexistente") << "PRODUTO_CODIGOF"
                                             << "101"
                                             << "12"
                                             << "" << 0 << 0 << ""
                                             << ""
                                             << "0,00";
        QTest::newRow("nome inexistente") << "PRODUTO_NOME"
                                          << "Jornal"
                                          << "12"
                                          << "" << 0 << 0 << ""
                                          << ""
                                          << "0,00";
        // Empty text clears the product like a failed look-up.
        QTest::newRow("texto vazio") << "PRODUTO_CODIGO"
                                     << ""
                                     << "12"
                                     << "" << 0 << 0 << ""
                                     << ""
                                     << "0,00";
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

        // Uses the set left open by the previous row, or opens one on "-".
        novaEdicao(capa, barrasEdicao);
        // A product found earlier must not survive a look-up that finds nothing.
        campo("PRODUTO_CODIGO").setText(QStringLiteral("103"));
        // The row's own bar code is set again after the 103 look-up, so the test starts from the
        // data row's value.
        campo("CODIGO_BARRAS").setText(barrasEdicao);
        // Price and ISBN are cleared so the checks show what the tested look-up wrote, not what
        // 103 left.
        campo("PRECO").clear();
        campo("ISBN").clear();
        edicoes().fieldByName(campoDigitado).setText(texto);

        // The expected ID is read from the database. A row with code 0 expects 0 and also checks
        // below that the field is null.
        const int id = codigo ? escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(codigo)) : 0;
        QCOMPARE(campo("PRODUTO_ID").asInteger(), id);
        QCOMPARE(campo("PRODUTO_ID").isNull(), codigo == 0);
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), codigo);
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), codigof);
        QCOMPARE(campo("PRODUTO_NOME").asString(), nome);
        QCOMPARE(campo("CODIGO_BARRAS").asString(), barras);
        QCOMPARE(campo("PRECO").displayText(), codigo ? preco : QString());
        // The ISBN comes from the product: `produto` stores "85" plus the code.
        QCOMPARE(campo("ISBN").asString(), codigo ? QStringLiteral("85%1").arg(codigo) : QString());
    }

    // Typing into a product field of an edition that is not being inserted
    // changes nothing.
    void buscaSoNaInclusao_data()
    {
        QTest::addColumn<QString>("campoDigitado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("codigo") << "PRODUTO_CODIGO"
                                << "102";
        QTest::newRow("codigof") << "PRODUTO_CODIGOF"
                                 << "9102";
        QTest::newRow("nome") << "PRODUTO_NOME"
                              << "Livro";
        QTest::newRow("vazio") << "PRODUTO_CODIGO"
                               << "";
    }

    // Inserts an edition of 101 with no bar code, opens it in Edit and types into a product field.
    // The product, the fields and the null bar code must stay unchanged.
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
        // The inserted edition is deleted so the next data row inserts and finds only its own.
        executar(QStringLiteral("DELETE FROM EDICAO WHERE EDICAO_CAPA = 'ALT'"));
    }

    // The product chosen in the product window: the add-on goes on any bar code.
    void produtoEscolhido_data()
    {
        // `completo` selects whether `ProdutoNaEdicao` also writes the bar code with the cover
        // add-on and the price, or only the product fields.
        QTest::addColumn<int>("produto");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<QString>("barras");
        QTest::addColumn<QString>("preco");
        // 9771234567003 with cover 12 becomes 977123456700300012, at price 1,20.
        QTest::newRow("periodico") << 101 << true << "977123456700300012"
                                   << "1,20";
        // Unlike a typed look-up, a product picked from the window gets the add-on even without
        // the 977 prefix.
        QTest::newRow("nao periodico") << 102 << true << "789123456789500012"
                                       << "39,90";
        // Only the product is written: the edition keeps bar code "111" and the price cleared
        // below stays empty.
        QTest::newRow("colar so o produto") << 102 << false << "111"
                                            << "";
    }

    void produtoEscolhido()
    {
        QFETCH(int, produto);
        QFETCH(bool, completo);
        QFETCH(QString, barras);
        QFETCH(QString, preco);
        RecordSet &produtos = *m_dm.cdsProduto;
        produtos.close();
        // Positions `cdsProduto` on the single product of the row, where a user's pick in the
        // product window would leave it.
        produtos.commandText = produtos.baseSql + QStringLiteral("WHERE P.CODIGO = %1").arg(produto);
        produtos.params.clear();
        produtos.open();
        QCOMPARE(produtos.recordCount(), 1);

        novaEdicao(QStringLiteral("12"), QStringLiteral("111"));
        campo("PRECO").clear();
        // Copies the current product of `produtos` into the edition row, then the product set is
        // closed so later tests open it afresh.
        ProdutoNaEdicao(edicoes(), produtos, completo);
        produtos.close();
        QCOMPARE(campo("PRODUTO_ID").asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(produto)));
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), produto);
        // CODIGOF is the code plus 9000 for every product `initTestCase` inserts.
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), produto + 9000);
        QVERIFY(!campo("PRODUTO_NOME").asString().isEmpty());
        QCOMPARE(campo("CODIGO_BARRAS").asString(), barras);
        QCOMPARE(campo("PRECO").displayText(), preco);
    }

    // `CodigoBarrasDigitado` is the bar code used when a product is typed in, and
    // `CodigoBarrasEscolhido` the one used when a product is picked.
    void codigoBarras_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("escolhido");
        // With the 977 prefix, both functions append the five-digit cover.
        QTest::newRow("periodico") << "9771234567003"
                                   << "12"
                                   << "977123456700300012"
                                   << "977123456700300012";
        // Without the prefix, a typed product keeps its code and a picked one gets the add-on.
        QTest::newRow("outro") << "7891234567895"
                               << "12"
                               << "7891234567895"
                               << "789123456789500012";
        // An empty cover adds nothing in either case.
        QTest::newRow("sem capa") << "9771234567003"
                                  << ""
                                  << "9771234567003"
                                  << "9771234567003";
        // A cover of blanks counts as empty.
        QTest::newRow("capa em branco") << "9771234567003"
                                        << "  "
                                        << "9771234567003"
                                        << "9771234567003";
        // The last five digits of a six-digit cover are kept: 654321 adds 54321.
        QTest::newRow("capa de seis") << "9771234567003"
                                      << "654321"
                                      << "977123456700354321"
                                      << "977123456700354321";
        // "977" must be the prefix: 1977 is left alone when typed and gets 00001 when picked.
        QTest::newRow("977 no meio") << "1977"
                                     << "1"
                                     << "1977"
                                     << "197700001";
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
        // The value stored before typing, the text typed, and the stored code and display expected
        // afterwards.
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("mostrado");
        // The full word, either initial letter in any case, all map to "P".
        QTest::newRow("Parcial") << "T"
                                 << "Parcial"
                                 << "P"
                                 << "Parcial";
        QTest::newRow("p") << "T"
                           << "p"
                           << "P"
                           << "Parcial";
        QTest::newRow("P") << "T"
                           << "P"
                           << "P"
                           << "Parcial";
        QTest::newRow("Total") << "P"
                               << "Total"
                               << "T"
                               << "Total";
        QTest::newRow("t") << "P"
                           << "t"
                           << "T"
                           << "Total";
        // Text that does not start with P or T keeps the value the field already had.
        QTest::newRow("outro texto") << "P"
                                     << "X"
                                     << "P"
                                     << "Parcial";
        // Empty text also leaves the stored value as it was.
        QTest::newRow("vazio") << "T"
                               << ""
                               << "T"
                               << "Total";
    }

    void tipoRecolhimento()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, texto);
        QFETCH(QString, gravado);
        QFETCH(QString, mostrado);
        novaEdicao(QStringLiteral("1"), QString());
        Field &tipo = campo("TIPO_RECOLHIMENTO");
        // `setValue` stores the code directly. `setText` goes through the display-to-code mapping
        // under test.
        tipo.setValue(inicial);
        tipo.setText(texto);
        QCOMPARE(tipo.asString(), gravado);
        QCOMPARE(tipo.displayText(), mostrado);
        // The pick list offers the two display words, not the stored codes.
        QCOMPARE(tipo.pickList, (QStringList{QStringLiteral("Parcial"), QStringLiteral("Total")}));
    }

    // --- Sales colouring ---------------------------------------------------

    void corVenda_data()
    {
        // Cases for `CorVenda(remessa, venda)`, the colour for the share of the remittance sold.
        QTest::addColumn<int>("remessa");
        QTest::addColumn<int>("venda");
        QTest::addColumn<QColor>("cor");
        // Nothing received and nothing sold gets the same colour as everything sold.
        QTest::newRow("nada recebido nem vendido") << 0 << 0 << QColor(0, 0, 255);
        QTest::newRow("tudo vendido") << 7 << 7 << QColor(0, 0, 255);
        // Stock received but none sold.
        QTest::newRow("nada vendido") << 7 << 0 << QColor(0, 0, 0);
        // Sales with no remittance, or with a negative one, get the colour of the lowest band.
        QTest::newRow("venda sem remessa") << 0 << 2 << QColor(255, 0, 0);
        QTest::newRow("remessa negativa") << -1 << 2 << QColor(255, 0, 0);
        // Up to 20 % sold.
        QTest::newRow("20%") << 10 << 2 << QColor(255, 0, 0);
        // Above 20 % up to 40 %.
        QTest::newRow("21%") << 100 << 21 << QColor(210, 105, 30);
        QTest::newRow("40%") << 10 << 4 << QColor(210, 105, 30);
        // 60 % is the top of the (60,179,113) band, which starts above 40 %.
        QTest::newRow("60%") << 10 << 6 << QColor(60, 179, 113);
        // Above 60 % up to 80 %.
        QTest::newRow("61%") << 100 << 61 << QColor(0, 100, 0);
        QTest::newRow("80%") << 10 << 8 << QColor(0, 100, 0);
        // The ratio is rounded to four decimals first: 0,80001 is still 0,8000.
        QTest::newRow("arredonda para 80%") << 100000 << 80001 << QColor(0, 100, 0);
        // 0,80006 rounds to 0,8001, which is above 80 %.
        QTest::newRow("acima de 80%") << 100000 << 80006 << QColor(30, 144, 255);
        // More sold than received falls in the top band, but not in the colour of exactly
        // everything sold.
        QTest::newRow("venda acima da remessa") << 3 << 5 << QColor(30, 144, 255);
    }

    void corVenda()
    {
        QFETCH(int, remessa);
        QFETCH(int, venda);
        QFETCH(QColor, cor);
        // Colours are compared as QColor values.
        QCOMPARE(CorVenda(remessa, venda), cor);
    }

    // --- Window --------------------------------------------------------------

    void escolhaEstoque_data()
    {
        // Stock choice in the combo box and the covers the search should list: "S" lists positive
        // stock only, "N" zero stock only, and the negative one is in neither.
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<QStringList>("capas");
        QTest::newRow("S") << "S" << QStringList{"EST+"};
        QTest::newRow("N") << "N" << QStringList{"EST0"};
    }

    void escolhaEstoque()
    {
        QFETCH(QString, escolha);
        QFETCH(QStringList, capas);
        // The three editions belong to product 103, and the search below is limited to that
        // product code.
        const int id = escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = 103"));
        if (escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE EDICAO_CAPA STARTING 'EST'")) == 0) {
            // Stock 2, 0 and -1; the fourth is sold out through payment.
            for (const auto &[capa, r, e, v, p] :
                 {std::tuple{"EST+", 5, 1, 2, 0}, std::tuple{"EST0", 5, 1, 2, 4}, std::tuple{"EST-", 5, 1, 5, 0}}) {
                // Stock is REMESSA − ENCALHE − the larger of VENDA and PAGO: EST+ 5−1−2 = 2, EST0
                // 5−1−4 = 0, EST- 5−1−5 = −1.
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
        // In filter mode, Search stays disabled until a stock choice is made.
        w.painel->rbFiltro->setChecked(true);
        QVERIFY(!w.aPesquisar->isEnabled());
        w.cbEstoque->setCurrentText(escolha);
        QVERIFY(w.aPesquisar->isEnabled());
        w.eProdutoCodigoDe->setText(QStringLiteral("103"));
        w.eProdutoCodigoAte->setText(QStringLiteral("103"));
        // A search that finds rows switches the window to the list tab.
        w.aPesquisar->trigger();
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        QStringList vistas;
        for (int i = 0; i < edicoes().recordCount(); ++i) {
            // `textAt(i)` reads the cover of each row without moving the current row.
            vistas << edicoes().fieldByName(QStringLiteral("EDICAO_CAPA")).textAt(i);
        }
        QCOMPARE(vistas, capas);
        // Clicking a mode clears the choice.
        w.painel->rbTodos->click();
        // The stock choice is reset to no selection.
        QCOMPARE(w.cbEstoque->currentIndex(), -1);
        w.close();
    }

    // A sale made meanwhile (another window, another counter) shows in the
    // list as soon as the editions window is in front again: its stock and
    // sales are read anew for the rows in sight, not only on "↻".
    void estoqueRelidoAoVoltar()
    {
        // The window must be active first, so that becoming active again later can be detected.
        TfEdicao w(m_dm);
        QVERIFY(testdb::ativar(w));
        w.painel->rbFiltro->setChecked(true);
        w.eProdutoCodigoDe->setText(QStringLiteral("103"));
        w.eProdutoCodigoAte->setText(QStringLiteral("103"));
        w.aPesquisar->trigger();
        QVERIFY(edicoes().recordCount() > 0);
        // The code and the sales count of the current row are taken before the sale is recorded.
        const int codigo = edicoes().fieldByName(QStringLiteral("CODIGO")).asInteger();
        const int venda = edicoes().fieldByName(QStringLiteral("VENDA")).asInteger();
        QWidget balcao;
        balcao.resize(200, 100);
        // Another widget is activated so the editions window loses activation before the sale.
        QVERIFY(testdb::ativar(balcao));
        // Records a sale of quantity 2 for that edition, and the commit makes it visible to other
        // reads.
        executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, "
                                "VALOR) SELECT 1, 1, ID, 1, 2, 1 FROM EDICAO WHERE CODIGO = %1")
                     .arg(codigo));
        m_dm.Conexao().commit();
        // While the window is inactive, the loaded row still holds the old count.
        QCOMPARE(edicoes().fieldByName(QStringLiteral("VENDA")).asInteger(), venda);
        QVERIFY(testdb::ativar(w));
        // `QTRY_COMPARE` waits, because the reread may come from an event after activation rather
        // than at once.
        QTRY_COMPARE(edicoes().fieldByName(QStringLiteral("VENDA")).asInteger(), venda + 2);
        QCOMPARE(edicoes().fieldByName(QStringLiteral("CODIGO")).asInteger(), codigo); // still on it
        w.close();
    }

    // Only the catalogue tables a filled edit needs are joined.
    void juncoes()
    {
        // Fills only a publisher lower bound and a group upper bound.
        TfEdicao w(m_dm);
        w.eEditoraDe->setText(QStringLiteral("1"));
        w.eGrupoAte->setText(QStringLiteral("1"));
        const QString sql = w.comandoFiltro();
        // The joins follow `SelectTodos` with publisher first, then group, and the WHERE comes
        // right after them.
        QVERIFY(sql.startsWith(w.SelectTodos
                               + QStringLiteral("JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                                                "JOIN GRUPO G ON G.ID = P.GRUPO_ID WHERE ")));
        QVERIFY(!sql.contains(QLatin1String("FORNECEDOR")));
        QVERIFY(!sql.contains(QLatin1String("AUTOR")));
        // The query is also run with its parameters to check that it is valid SQL. It finds
        // editions left by earlier tests, whose products all have publisher and group 1.
        edicoes().close();
        edicoes().commandText = sql;
        edicoes().params = w.parametrosFiltro();
        edicoes().open();
        QVERIFY(edicoes().recordCount() > 0);
    }

    // --- Pickers and "Colar" ---------------------------------------------------

    // The product window leaves product 102 (bar code "789...", CODIGOF 9102)
    // current; the edition is 101's, bar code "111", cover "12".
    void produtoSeletor_data()
    {
        // Whether "Colar" or the product picker (F6) is used, the focused widget, the set's state,
        // then the product, bar code, price and filter text expected afterwards.
        QTest::addColumn<bool>("colar");
        QTest::addColumn<QString>("foco");
        QTest::addColumn<DataState>("estado");
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("barras");
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("criterio");
        const QString completo = QStringLiteral("789123456789500012");
        // F6 on a product field of a new edition applies the pick in full: 102 with cover 12 added
        // to its bar code, and its price.
        QTest::newRow("F6 no código, inclusão")
            << false << "dbePRODUTO_CODIGO" << DataState::Insert << 102 << completo << "39,90"
            << "";
        QTest::newRow("F6 no códigof, inclusão")
            << false << "dbePRODUTO_CODIGOF" << DataState::Insert << 102 << completo << "39,90"
            << "";
        // In Edit the pick does not change the product.
        QTest::newRow("F6 no nome, alteração") << false << "dbePRODUTO_NOME" << DataState::Edit << 101 << "111"
                                               << "1,20"
                                               << "";
        // F6 on a field other than a product one leaves the edition as it was.
        QTest::newRow("F6 no título, inclusão") << false << "dbeTITULO_CAPA" << DataState::Insert << 101 << "111"
                                                << "1,20"
                                                << "";
        // On a filter edit, the pick writes 102's code into the criterion and leaves the edition
        // alone.
        QTest::newRow("F6 no código de") << false << "eProdutoCodigoDe" << DataState::Browse << 101 << "111"
                                         << "1,20"
                                         << "102";
        // A CODIGOF filter edit gets the CODIGOF, 9102.
        QTest::newRow("F6 no códigof até") << false << "eProdutoCodigofAte" << DataState::Browse << 101 << "111"
                                           << "1,20"
                                           << "9102";
        // The name filter gets the product's full name; the edition's Insert state is not
        // affected.
        QTest::newRow("F6 no nome do filtro") << false << "eProdutoNome" << DataState::Insert << 101 << "111"
                                              << "1,20"
                                              << "Livro Comum";
        // "Colar" on the name or code field changes only the product: the bar code "111" and the
        // price 1,20 stay.
        QTest::newRow("colar no nome, alteração") << true << "dbePRODUTO_NOME" << DataState::Edit << 102 << "111"
                                                  << "1,20"
                                                  << "";
        QTest::newRow("colar no código, inclusão") << true << "dbePRODUTO_CODIGO" << DataState::Insert << 102 << "111"
                                                   << "1,20"
                                                   << "";
        // The row expects "Colar" on CODIGOF in Edit to leave 101 in place.
        QTest::newRow("colar no códigof") << true << "dbePRODUTO_CODIGOF" << DataState::Edit << 101 << "111"
                                          << "1,20"
                                          << "";
        // With the row in Browse, "Colar" changes nothing on it.
        QTest::newRow("colar sem edição") << true << "dbePRODUTO_CODIGO" << DataState::Browse << 101 << "111"
                                          << "1,20"
                                          << "";
        QTest::newRow("colar no códigof de") << true << "eProdutoCodigofDe" << DataState::Edit << 101 << "111"
                                             << "1,20"
                                             << "9102";
        QTest::newRow("colar no nome do filtro") << true << "eProdutoNome" << DataState::Browse << 101 << "111"
                                                 << "1,20"
                                                 << "Livro Comum";
    }

    void produtoSeletor()
    {
        QFETCH(bool, colar);
        QFETCH(QString, foco);
        QFETCH(DataState, estado);
        QFETCH(int, produto);
        QFETCH(QString, barras);
        QFETCH(QString, preco);
        QFETCH(QString, criterio);
        // The PK edition of 101 is inserted only once for all data rows.
        if (escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE EDICAO_CAPA = 'PK'")) == 0) {
            executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, "
                                    "RECOLHIMENTO) SELECT ID, 'PK', '111', 1.20, CURRENT_DATE, CURRENT_DATE "
                                    "FROM PRODUTO WHERE CODIGO = 101"));
        }
        TfEdicao w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        abrirCapa(QStringLiteral("PK"));
        QCOMPARE(edicoes().recordCount(), 1);
        // `abrirCapa` has left the PK row current, which is where 101's ID and name are read from
        // before `append` moves to the new row.
        if (estado == DataState::Insert) {
            // A new edition already holding 101's fields, as a look-up leaves them.
            const QVariantList anterior = {campo("PRODUTO_ID").value(), campo("PRODUTO_NOME").value()};
            edicoes().append();
            campo("PRODUTO_ID").setValue(anterior[0]);
            campo("PRODUTO_CODIGO").setValue(101);
            campo("PRODUTO_CODIGOF").setValue(9101);
            campo("PRODUTO_NOME").setValue(anterior[1]);
            campo("EDICAO_CAPA").setText(QStringLiteral("12"));
            campo("CODIGO_BARRAS").setText(QStringLiteral("111"));
            campo("PRECO").setText(QStringLiteral("1,20"));
        } else if (estado == DataState::Edit) {
            edicoes().edit();
        }
        // The object names in the data rows must match the window's child widgets.
        auto *alvo = w.findChild<QWidget *>(foco);
        QVERIFY(alvo);
        // Any focus target that is not a data-aware edit is a filter edit. The matching tab is
        // shown first so the widget can take focus.
        const bool noFiltro = !qobject_cast<TDBEdit *>(alvo);
        w.pcCadastro->setCurrentWidget(noFiltro ? w.tsPesquisa : w.tsFormulario);
        alvo->setFocus();
        QCOMPARE(w.focusWidget(), alvo);

        RecordSet &produtos = *m_dm.cdsProduto;
        // Leaves `cdsProduto` on 102, where a user's choice in the product window would leave it.
        const auto escolher = [&] {
            produtos.close();
            produtos.commandText = produtos.baseSql + QStringLiteral("WHERE P.CODIGO IN (101, 102) ORDER BY P.CODIGO");
            produtos.params.clear();
            produtos.open();
            QVERIFY(produtos.locate(QStringLiteral("CODIGO"), {102}));
        };
        int codigoAberto = -1;
        if (colar) {
            escolher();
            // "Colar" takes whatever product is current, without opening a window.
            w.aColar->trigger();
        } else {
            // Replaces the modal display: the hook records the code the window was opened with and
            // makes the choice in place of the user.
            w.mostrarModal = [&](TfCadastro &janela) {
                codigoAberto = janela.Codigo;
                escolher();
            };
            w.aProduto->trigger();
            // The product window opens on the edition's product.
            QCOMPARE(codigoAberto, 101);
        }
        // Closed before the checks so the next data row reopens it.
        produtos.close();
        QCOMPARE(edicoes().state(), estado);
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), produto);
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), produto + 9000);
        QCOMPARE(campo("PRODUTO_ID").asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGO = %1").arg(produto)));
        QCOMPARE(campo("CODIGO_BARRAS").asString(), barras);
        QCOMPARE(campo("PRECO").displayText(), preco);
        if (noFiltro) {
            // Only filter rows check the criterion text.
            QCOMPARE(static_cast<QLineEdit *>(alvo)->text(), criterio);
        }
        // No message may have been shown for any of these rows.
        QVERIFY(m_respostas.vistas.isEmpty());
    }

    // The catalogue pickers and "Colar" write the catalogue's current code
    // into the focused "de" or "até" edit and nowhere else.
    void catalogoSeletor_data()
    {
        // The action to trigger, the catalogue it reads, the filter edit with focus and the other
        // edit of the same range.
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("foco");
        QTest::addColumn<QString>("vizinho");
        QTest::newRow("Ctrl+E no até") << "aEditora"
                                       << "EDITORA"
                                       << "eEditoraAte"
                                       << "eEditoraDe";
        QTest::newRow("F8 no de") << "aAutor"
                                  << "AUTOR"
                                  << "eAutorDe"
                                  << "eAutorAte";
        QTest::newRow("F10 no até") << "aAssunto"
                                    << "ASSUNTO"
                                    << "eAssuntoAte"
                                    << "eAssuntoDe";
        QTest::newRow("Ctrl+G no de") << "aGrupo"
                                      << "GRUPO"
                                      << "eGrupoDe"
                                      << "eGrupoAte";
        QTest::newRow("F5 no de") << "aFornecedor"
                                  << "FORNECEDOR"
                                  << "eFornecedorDe"
                                  << "eFornecedorAte";
        QTest::newRow("colar no grupo até") << "aColar"
                                            << "GRUPO"
                                            << "eGrupoAte"
                                            << "eGrupoDe";
        QTest::newRow("colar no fornecedor de") << "aColar"
                                                << "FORNECEDOR"
                                                << "eFornecedorDe"
                                                << "eFornecedorAte";
        QTest::newRow("colar na editora de") << "aColar"
                                             << "EDITORA"
                                             << "eEditoraDe"
                                             << "eEditoraAte";
    }

    void catalogoSeletor()
    {
        QFETCH(QString, acao);
        QFETCH(QString, tabela);
        QFETCH(QString, foco);
        QFETCH(QString, vizinho);
        // Maps each table name to the catalogue record set of the data module.
        const std::pair<const char *, RecordSet *> catalogos[] = {
            {"EDITORA", m_dm.cdsEditora}, {"AUTOR", m_dm.cdsAutor},           {"ASSUNTO", m_dm.cdsAssunto},
            {"GRUPO", m_dm.cdsGrupo},     {"FORNECEDOR", m_dm.cdsFornecedor},
        };
        RecordSet *catalogo = nullptr;
        // The row's table picks the set whose current code must be written.
        for (const auto &[nome, rs] : catalogos) {
            if (tabela == QLatin1String(nome)) {
                catalogo = rs;
            }
        }
        QVERIFY(catalogo);
        // The local factory builds a registry window only for "fFornecedor" and returns null for
        // any other name.
        TFabricaJanelasLocal fabrica([](const QString &nome, TdmA &dm, QWidget *) -> TfBase * {
            return nome == QLatin1String("fFornecedor") ? new TfCadastro(dm, nome, *dm.cdsFornecedor) : nullptr;
        });
        TfEdicao w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *alvo = w.findChild<QLineEdit *>(foco);
        auto *outro = w.findChild<QLineEdit *>(vizinho);
        QVERIFY(alvo && outro);
        alvo->setFocus();
        QCOMPARE(w.focusWidget(), alvo);
        // The last row, so that a copy of the first would show.
        const QString codigo = QString::number(escalar(QStringLiteral("SELECT MAX(CODIGO) FROM %1").arg(tabela)));
        const auto escolher = [&] {
            catalogo->close();
            catalogo->commandText = QStringLiteral("SELECT * FROM %1 ORDER BY CODIGO").arg(tabela);
            catalogo->params.clear();
            catalogo->open();
            QVERIFY(catalogo->locate(QStringLiteral("CODIGO"), {codigo.toInt()}));
        };
        // "Colar" reads the catalogue as it is now. The picker actions choose inside the modal
        // hook.
        if (acao == u"aColar") {
            escolher();
        } else {
            w.mostrarModal = [&](TfCadastro &) { escolher(); };
        }
        w.findChild<QAction *>(acao)->trigger();
        catalogo->close();
        // The focused edit gets the code, and its partner edit stays empty.
        QCOMPARE(alvo->text(), codigo);
        QCOMPARE(outro->text(), QString());
    }

    // A window that does not exist yet leaves the criterion as it was.
    void seletorSemJanela()
    {
        TfEdicao w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // Focus is on the invoice filter before the invoice and call-for-returns pickers are
        // triggered.
        w.eNotaDe->setFocus();
        bool aberta = false;
        w.mostrarModal = [&](TfCadastro &) { aberta = true; };
        w.aNota->trigger();
        w.aCE->trigger();
        // Neither action reached the modal hook, and the criterion stays empty.
        QVERIFY(!aberta);
        QCOMPARE(w.eNotaDe->text(), QString());
    }

    // --- The list ------------------------------------------------------------

    void titulosLista_data()
    {
        // Grid column titles expected for some of the set's fields.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("CODIGO") << "CODIGO"
                                << "Edição Código";
        QTest::newRow("CODIGOF") << "CODIGOF"
                                 << "Edição Códigof";
        QTest::newRow("NOTA_CODIGO") << "NOTA_CODIGO"
                                     << "Nota";
        QTest::newRow("CE_CODIGO") << "CE_CODIGO"
                                   << "Chamada Encalhe";
        QTest::newRow("PRODUTO_CODIGO") << "PRODUTO_CODIGO"
                                        << "Produto Código";
    }

    void titulosLista()
    {
        QFETCH(QString, campo);
        QFETCH(QString, titulo);
        TfEdicao w(m_dm);
        // The set is opened after the window exists, so the grid builds its columns from it.
        abrirCapa(QStringLiteral("-"));
        // A negative index would mean the field has no column.
        const int coluna = w.dbgLista->colunaDoCampo(campo);
        QVERIFY(coluna >= 0);
        QCOMPARE(w.dbgLista->model()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString(), titulo);
    }

    // A filter that finds no edition says so and keeps the criteria in sight.
    void aSearchThatFindsNothingSaysSo()
    {
        // Filter on a product code that no row has.
        TfEdicao w(m_dm);
        w.show();
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.painel->rbFiltro->setChecked(true);
        w.eProdutoCodigoDe->setText(QStringLiteral("999999"));
        w.eProdutoCodigoAte->setText(QStringLiteral("999999"));
        // Clears earlier messages so the comparison sees only this search's.
        m_respostas.vistas.clear();
        w.aPesquisar->trigger();
        // Exactly one message, holding the Search caption and the not-found text.
        QCOMPARE(m_respostas.vistas, QStringList{"Pesquisar|Nenhum registro encontrado."});
        // The search tab stays in front instead of switching to the empty list.
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsPesquisa);
        w.close();
    }

    // --- Counters ----------------------------------------------------------------

    // Only SYSDBA corrects the price and the counters, on the form and in the list.
    void contadoresSoSysdba_data()
    {
        // One run as SYSDBA through `m_dm`, one as a seller through a second data module.
        QTest::addColumn<bool>("sysdba");
        QTest::newRow("SYSDBA") << true;
        QTest::newRow("vendedor") << false;
    }

    void contadoresSoSysdba()
    {
        QFETCH(bool, sysdba);
        // The RO edition is inserted once. Its price is reset on every run so the clone check can
        // expect 4,50.
        if (escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE EDICAO_CAPA = 'RO'")) == 0) {
            executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO, REMESSA) "
                                    "SELECT ID, 'RO', CURRENT_DATE, CURRENT_DATE, 3 FROM PRODUTO WHERE CODIGO = 103"));
        }
        executar(QStringLiteral("UPDATE EDICAO SET PRECO = 4.5 WHERE EDICAO_CAPA = 'RO'"));
        std::unique_ptr<TdmA> outro;
        if (!sysdba) {
            db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
            // The user is dropped before being added, so a run left over from before does not make
            // `addUser` fail.
            apagarUsuario(s, kVendedor);
            s.addUser({kVendedor, {}, {}, {}, false}, kSenha);
            db::Connection &c = m_dm.Conexao();
            // A VENDEDOR row with the user's name is added if there is none.
            if (escalar(QStringLiteral("SELECT COUNT(*) FROM VENDEDOR WHERE NOME = '%1'").arg(kVendedor)) == 0) {
                c.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, "
                                         "COMISSAO) VALUES (:NOME, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, "
                                         "CURRENT_DATE, 0)"),
                          {{"NOME", kVendedor}});
            }
            // Grants SELECT on every non-system relation and UPDATE on EDICAO, so a lock seen
            // below comes from the program and not from the database. The commit makes the grants
            // take effect before the login.
            const auto tabelas = c.query(
                QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            for (const auto &t : tabelas.rows) {
                c.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t[0].toString(), kVendedor));
            }
            c.execute(QStringLiteral("GRANT UPDATE ON EDICAO TO %1").arg(kVendedor));
            c.commit();
            // A second data module logged in as the seller. `dm` and `rs` below point to whichever
            // module the row uses.
            outro = std::make_unique<TdmA>();
            QVERIFY(testdb::iniciar(*outro, m_respostas, m_params, kVendedor, kSenha));
        }
        TdmA &dm = outro ? *outro : m_dm;
        RecordSet &rs = *dm.cdsEdicao;
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE E.EDICAO_CAPA = 'RO'");
        rs.params.clear();
        rs.open();
        QCOMPARE(rs.recordCount(), 1);
        {
            // The window lives in its own scope so it is destroyed before `rs` is closed.
            TfEdicao w(dm);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(rs.active());
            // Locked edits show the tooltip background colour, so the colour must match exactly
            // when read-only.
            const QColor info = QPalette().color(QPalette::ToolTipBase);
            for (const char *nome : {"PRECO", "REMESSA", "ENCALHE", "VENDA", "PAGO"}) {
                const QString n = QString::fromLatin1(nome);
                TDBEdit *e = w.edit(n);
                QVERIFY2(e, nome);
                // Read-only and background must both follow `sysdba`, and the grid cell of the
                // same field must be editable only for SYSDBA.
                QVERIFY2(e->isReadOnly() == !sysdba, nome);
                QVERIFY2((e->palette().color(QPalette::Base) == info) == !sysdba, nome);
                const int coluna = w.dbgLista->colunaDoCampo(n);
                QVERIFY2(coluna >= 0, nome);
                const Qt::ItemFlags flags = w.dbgLista->model()->flags(w.dbgLista->model()->index(0, coluna));
                QVERIFY2(flags.testFlag(Qt::ItemIsEditable) == sysdba, nome);
            }
            // The other fields stay open to every user; the code is the program's.
            QVERIFY(!w.edit(QStringLiteral("TITULO_CAPA"))->isReadOnly());
            QVERIFY(w.edit(QStringLiteral("CODIGO"))->isReadOnly());
            // The lock is on the controls: a clone keeps the price the row had.
            w.aClonarExecute();
            QCOMPARE(rs.state(), DataState::Insert);
            QCOMPARE(rs.fieldByName(QStringLiteral("PRECO")).displayText(), QStringLiteral("4,50"));
            QCOMPARE(rs.fieldByName(QStringLiteral("EDICAO_CAPA")).asString(), QStringLiteral("RO"));
            // Cancelled so the clone is not saved; then the set is closed before `outro` is
            // destroyed.
            rs.cancel();
            w.close();
        }
        rs.close();
    }
};

// Builds the application object QTest needs and runs every private slot of `TstEdicao`.
QTEST_MAIN(TstEdicao)
#include "tst_edicao.moc"
