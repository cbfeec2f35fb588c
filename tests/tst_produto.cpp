/*
 * Qt Test cases for the product record set of the data module and for the product window. They
 * cover look-ups that fill a product's references from a typed code or name, supplier activity and
 * discount rules, required references on post, saving and reloading, search criteria turned into
 * SQL filters, and the picker and paste actions. initTestCase builds one database for the whole
 * run and seeds catalogue entries 11 and 12, publisher 20 and suppliers 5, 6 and 7. init reopens
 * the product set empty before each test, and cleanup throws away whatever the test left unsaved.
 * Tests that write products delete them before they end.
 */
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"
#include "forms/Janelas.h"
#include "forms/Produto.h"
#include "widgets/Teclado.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 28 characters; the publisher's name is these and "xy".
const QString Nome28 = QStringLiteral("Editora de nome bem comprido");

} // namespace

// Test object built on testdb::Banco, which supplies the m_dm data module and m_respostas used
// below. Qt Test runs initTestCase once first, then init and cleanup around every test function.
class TstProduto : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }
    // Runs the query through Pesquisar and returns the first column of its current row.
    QVariant escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).value(); }
    // Returns the product set's field by reference, so setText on it goes through the data
    // module's look-ups, as the tests expect.
    Field &campo(const QString &nome) { return m_dm.cdsProduto->fieldByName(nome); }
    QVariant valor(const QString &nome) { return campo(nome).value(); }

    // A new product row with a complete set of references.
    void novoProduto()
    {
        // Supplier 7 carries a 12.5 discount, so a fresh row shows DESCONTO as "12,50". All four
        // catalogue references start at entry 11, so a look-up that changes or clears them is
        // visible.
        RecordSet &rs = *m_dm.cdsProduto;
        rs.append();
        campo(QStringLiteral("NOME")).setText(QStringLiteral("Revista Teste"));
        campo(QStringLiteral("FORNECEDOR_CODIGO")).setText(QStringLiteral("7"));
        for (const char *t : {"EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}) {
            campo(QLatin1String(t) + QStringLiteral("_CODIGO")).setText(QStringLiteral("11"));
        }
    }

private slots:
    void initTestCase()
    {
        // Sends settings stored in the native format and user scope into the temporary directory,
        // so the windows opened here never touch the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Makes keyboard modifiers read through teclado report none, so results don't depend on
        // keys held on the machine running the tests.
        teclado::substituir([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        QVERIFY(criarBanco(QStringLiteral("tst_produto")));

        for (const char *tabela : {"EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}) {
            const QString t = QLatin1String(tabela);
            // Builds the display name from the table name, e.g. "EDITORA" gives "E" + "ditora" =
            // "Editora", stored as "Editora Onze" and "Editora Doze".
            const QString nome = t.left(1) + t.mid(1).toLower();
            executar(QStringLiteral("INSERT INTO %1 (CODIGO, NOME) VALUES (11, '%2 Onze')").arg(t, nome));
            executar(QStringLiteral("INSERT INTO %1 (CODIGO, NOME) VALUES (12, '%2 Doze')").arg(t, nome));
        }
        // Publisher 20's name is 30 characters long and is used by the 28-character and wildcard
        // look-up rows.
        executar(QStringLiteral("INSERT INTO EDITORA (CODIGO, NOME) VALUES (20, '%1xy')").arg(Nome28));
        // Supplier 5 is active with a 20 discount, and its own code is 500.
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) "
                                "VALUES (5, 500, 'Distribuidora Ativa', 20, 'S')"));
        // Supplier 6 is inactive ('N'), so look-ups must refuse it; its 35 discount must never be
        // copied.
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) "
                                "VALUES (6, 600, 'Distribuidora Parada', 35, 'N')"));
        // Supplier 7 is the one every new product starts with; its 12.5 discount shows as "12,50".
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) "
                                "VALUES (7, 700, 'Outra Casa', 12.5, 'S')"));
    }

    void cleanupTestCase()
    {
        // The record sets are closed first, so none is left open on the database apagarBanco
        // removes.
        for (RecordSet *rs : {m_dm.cdsProduto, m_dm.cdsFornecedor, m_dm.cdsEditora}) {
            rs->close();
        }
        apagarBanco();
    }

    void init()
    {
        // Clears what the previous test left in vistas, so each test checks only its own prompts.
        m_respostas.vistas.clear();
        RecordSet &rs = *m_dm.cdsProduto;
        rs.close();
        // "WHERE 1 = 2" matches nothing, so the set opens with the product columns but no rows.
        // baseSql is always followed directly by "WHERE ...", as in the other queries here.
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        // Drops parameters left by an earlier test, such as CODIGO from the save test, which this
        // query has no placeholder for.
        rs.params.clear();
        rs.open();
    }

    void cleanup()
    {
        RecordSet &rs = *m_dm.cdsProduto;
        // A pending insert or edit is cancelled first. cancelUpdates then discards rows posted but
        // never applied, such as the one pickerFollowsTheFocus posts.
        if (rs.state() != DataState::Browse) {
            rs.cancel();
        }
        rs.cancelUpdates();
    }

    // Every catalogue look-up starts from a row holding entry 11, so that a
    // look-up that finds nothing visibly clears it.
    void catalogueLookUps_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("entrada"); // CODIGO or NOME
        QTest::addColumn<QString>("texto");
        // For codigo 0 the test expects ID, code and name all null, so entry 11 must be cleared,
        // not kept.
        QTest::addColumn<int>("codigo"); // the entry expected; 0 = reference cleared
        for (const char *t : {"EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}) {
            const QString tabela = QLatin1String(t);
            const QString nome = tabela.left(1) + tabela.mid(1).toLower();
            QTest::addRow("%s by code", t) << tabela << "CODIGO"
                                           << "12" << 12;
            QTest::addRow("%s by unknown code", t) << tabela << "CODIGO"
                                                   << "99" << 0;
            QTest::addRow("%s by empty code", t) << tabela << "CODIGO"
                                                 << "" << 0;
            // "Doz" is only part of "Editora Doze" (and the like), so a name look-up matches on a
            // fragment.
            QTest::addRow("%s by part of the name", t) << tabela << "NOME"
                                                       << "Doz" << 12;
            QTest::addRow("%s by whole name", t) << tabela << "NOME" << nome + QStringLiteral(" Doze") << 12;
            QTest::addRow("%s by unknown name", t) << tabela << "NOME"
                                                   << "Nenhuma" << 0;
            QTest::addRow("%s by empty name", t) << tabela << "NOME"
                                                 << "" << 0;
        }
        // The typed text is Nome28 + "zz" while the stored name is Nome28 + "xy". Publisher 20 is
        // found only if just the first 28 typed characters are compared.
        QTest::newRow("name matched on its first 28 characters") << "EDITORA"
                                                                 << "NOME" << Nome28 + QStringLiteral("zz") << 20;
        // The '%' typed by the user acts as a LIKE wildcard: "comp" then anything then "xy"
        // matches "Editora de nome bem comprido" + "xy".
        QTest::newRow("LIKE wildcards in the typed name") << "EDITORA"
                                                          << "NOME"
                                                          << "comp%xy" << 20;
    }

    void catalogueLookUps()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, entrada);
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        novoProduto();
        // Checks the starting reference first, so a cleared result can't come from a row that was
        // never set.
        QCOMPARE(valor(tabela + QStringLiteral("_CODIGO")).toInt(), 11);

        // Writes to e.g. EDITORA_CODIGO or EDITORA_NOME; the look-up fires from setText alone.
        campo(tabela + u'_' + entrada).setText(texto);

        const QString id = tabela + QStringLiteral("_ID");
        const QString cod = tabela + QStringLiteral("_CODIGO");
        const QString nome = tabela + QStringLiteral("_NOME");
        if (codigo == 0) {
            QVERIFY(valor(id).isNull());
            QVERIFY(valor(cod).isNull());
            QVERIFY(valor(nome).isNull());
            return;
        }
        // The expected ID and name are read back from the table, because the seed inserts only
        // CODIGO and NOME and the database assigns ID.
        const auto linha = m_dm.Pesquisar(QStringLiteral("SELECT ID, NOME FROM %1 WHERE CODIGO = :C").arg(tabela), {codigo});
        QCOMPARE(valor(id).toInt(), linha->field(0).asInteger());
        QCOMPARE(valor(cod).toInt(), codigo);
        QCOMPARE(valor(nome).toString(), linha->field(1).asString()); // the stored name, not the typed text
    }

    void aCodeThatIsNoNumberIsRefused()
    {
        novoProduto();
        // "1a" is not a number, so setText throws Erro and the earlier code 11 stays. The
        // reference is refused, not cleared.
        QVERIFY_THROWS_EXCEPTION(Erro, campo(QStringLiteral("GRUPO_CODIGO")).setText(QStringLiteral("1a")));
        QCOMPARE(valor(QStringLiteral("GRUPO_CODIGO")).toInt(), 11);
    }

    // Start: supplier 7 with the product's discount changed to 3 afterwards.
    void supplierLookUps_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("codigo"); // supplier expected; 0 = cleared
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<QString>("erro");
        // A found active supplier replaces the product's discount with its own: supplier 5's 20
        // shows as "20,00".
        QTest::newRow("by code") << "CODIGO"
                                 << "5" << 5 << "20,00"
                                 << "";
        QTest::newRow("by the supplier's own code") << "CODIGOF"
                                                    << "500" << 5 << "20,00"
                                                    << "";
        QTest::newRow("by part of the name") << "NOME"
                                             << "Ativa" << 5 << "20,00"
                                             << "";
        // An inactive supplier raises "Fornecedor desativado" and leaves supplier 7 and the
        // product's own discount of 3 in place.
        QTest::newRow("inactive by code") << "CODIGO"
                                          << "6" << 7 << "3,00"
                                          << "Fornecedor desativado";
        QTest::newRow("inactive by own code") << "CODIGOF"
                                              << "600" << 7 << "3,00"
                                              << "Fornecedor desativado";
        QTest::newRow("inactive by name") << "NOME"
                                          << "Parada" << 7 << "3,00"
                                          << "Fornecedor desativado";
        // An unknown or empty entry clears all four supplier columns but keeps the discount of 3.
        QTest::newRow("unknown code") << "CODIGO"
                                      << "99" << 0 << "3,00"
                                      << "";
        QTest::newRow("empty code") << "CODIGO"
                                    << "" << 0 << "3,00"
                                    << "";
        QTest::newRow("unknown own code") << "CODIGOF"
                                          << "999" << 0 << "3,00"
                                          << "";
        QTest::newRow("unknown name") << "NOME"
                                      << "Nenhum" << 0 << "3,00"
                                      << "";
    }

    void supplierLookUps()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QFETCH(QString, desconto);
        QFETCH(QString, erro);
        novoProduto();
        // Confirms the discount came from supplier 7 and is shown with a comma decimal.
        QCOMPARE(campo(QStringLiteral("DESCONTO")).displayText(), QStringLiteral("12,50"));
        // Set to 3, a value no supplier has, so the test can tell whether a look-up replaced the
        // discount.
        campo(QStringLiteral("DESCONTO")).setText(QStringLiteral("3"));

        QString visto;
        // visto stays empty when nothing is thrown, which is what rows with an empty erro expect.
        try {
            campo(QStringLiteral("FORNECEDOR_") + entrada).setText(texto);
        } catch (const Erro &e) {
            visto = e.message();
        }
        QCOMPARE(visto, erro);
        QCOMPARE(campo(QStringLiteral("DESCONTO")).displayText(), desconto);
        if (codigo == 0) {
            // QVERIFY2 names the column that failed.
            for (const char *c : {"FORNECEDOR_ID", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME"}) {
                QVERIFY2(valor(QLatin1String(c)).isNull(), c);
            }
            return;
        }
        const auto linha = m_dm.Pesquisar(QStringLiteral("SELECT ID, CODIGOF, NOME FROM FORNECEDOR WHERE CODIGO = :C"),
                                          {codigo});
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_ID")).toInt(), linha->field(0).asInteger());
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_CODIGO")).toInt(), codigo);
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_CODIGOF")).toInt(), linha->field(1).asInteger());
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_NOME")).toString(), linha->field(2).asString());
    }

    void aMissingReferenceStopsThePost_data()
    {
        QTest::addColumn<QString>("tabela");
        // rotulo is the label expected inside the error message.
        QTest::addColumn<QString>("rotulo");
        // Named as the look-up the user types into, not as the key it fills.
        QTest::newRow("supplier") << "FORNECEDOR"
                                  << "Fornecedor";
        QTest::newRow("publisher") << "EDITORA"
                                   << "Editora";
        QTest::newRow("author") << "AUTOR"
                                << "Autor";
        QTest::newRow("subject") << "ASSUNTO"
                                 << "Assunto";
        QTest::newRow("group") << "GRUPO"
                               << "Grupo";
    }

    void aMissingReferenceStopsThePost()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, rotulo);
        novoProduto();
        // No table holds code 98, so the look-up clears that reference and leaves a required
        // column empty.
        campo(tabela + QStringLiteral("_CODIGO")).setText(QStringLiteral("98"));
        QString visto;
        try {
            m_dm.cdsProduto->post();
        } catch (const Erro &e) {
            visto = e.message();
        }
        // post must throw an error naming the field by its look-up label…
        QCOMPARE(visto, QStringLiteral("O campo '%1' deve ter um valor").arg(rotulo));
        // …and leave the row in Insert state, so the user can correct it.
        QCOMPARE(m_dm.cdsProduto->state(), DataState::Insert);
    }

    // The joined columns are shown but never written: a saved product is
    // stored with its references and read back with their names.
    void aProductChosenByLookUpsIsSaved()
    {
        novoProduto();
        // "Doze" resolves to publisher 12 by name, and the join later reads back "Editora Doze".
        campo(QStringLiteral("EDITORA_NOME")).setText(QStringLiteral("Doze"));
        // The price is typed with a comma decimal and read back as "4,50".
        campo(QStringLiteral("PRECO")).setText(QStringLiteral("4,5"));
        RecordSet &rs = *m_dm.cdsProduto;
        rs.post();
        // applyUpdates returning 0 is taken here as a save without errors.
        QCOMPARE(rs.applyUpdates(), 0);
        // novoProduto sets no CODIGO, so a non-null value after applying came from the save.
        const QVariant codigo = valor(QStringLiteral("CODIGO"));
        QVERIFY(!codigo.isNull());

        rs.close();
        // Reopens filtered by that code, so the joined names come from the database, not from the
        // values typed earlier.
        rs.commandText = rs.baseSql + QStringLiteral("WHERE P.CODIGO = :CODIGO");
        rs.params = {{QStringLiteral("CODIGO"), codigo}};
        rs.open();
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(valor(QStringLiteral("EDITORA_NOME")).toString(), QStringLiteral("Editora Doze"));
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_NOME")).toString(), QStringLiteral("Outra Casa"));
        QCOMPARE(campo(QStringLiteral("DESCONTO")).displayText(), QStringLiteral("12,50"));
        QCOMPARE(campo(QStringLiteral("PRECO")).displayText(), QStringLiteral("4,50"));
        // Removes the saved row, so later tests start with no products.
        executar(QStringLiteral("DELETE FROM PRODUTO"));
    }

    // After "Aplicar" the window shows the code the database gave the new
    // product, on the form and in the list.
    void theNewCodeIsShownAfterApplying()
    {
        TfProduto w(m_dm);
        w.show();
        novoProduto();
        // aAplicarExecute is expected to return true when the new product is saved.
        QVERIFY(w.aAplicarExecute());
        // The expected code is found by the name novoProduto gave the row.
        const QString codigo =
            m_dm.Conexao().scalar(QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE NOME = 'Revista Teste'")).toString();
        QVERIFY(!codigo.isEmpty());
        QCOMPARE(w.dbeCodigo->text(), codigo);
        // The list is checked through its model: the grid column holding CODIGO, read at the
        // model's current row.
        const int coluna = w.dbgLista->colunaDoCampo(QStringLiteral("CODIGO"));
        QCOMPARE(w.modelo->data(w.modelo->index(w.modelo->currentRow(), coluna)).toString(), codigo);
        w.close();
        executar(QStringLiteral("DELETE FROM PRODUTO"));
    }

    void eachCriterionAddsItsCondition_data()
    {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<QVariant>("valor");
        // Adds two rows per range: the "De" edit with "12" gives "col >= :PARAM_DE " and the "Ate"
        // edit with "34" gives "col <= :PARAM_ATE ". For example, faixa("eEditoraDe", …,
        // "D.CODIGO", "EDITORA_CODIGO") expects "D.CODIGO >= :EDITORA_CODIGO_DE " with
        // EDITORA_CODIGO_DE = 12. Each row is named after its control.
        const auto faixa = [](const char *de, const char *ate, const char *coluna, const char *parametro) {
            QTest::newRow(de) << de << "12"
                              << QStringLiteral("%1 >= :%2_DE ").arg(QLatin1String(coluna), QLatin1String(parametro))
                              << QStringLiteral("%1_DE").arg(QLatin1String(parametro)) << QVariant(12);
            QTest::newRow(ate) << ate << "34"
                               << QStringLiteral("%1 <= :%2_ATE ").arg(QLatin1String(coluna), QLatin1String(parametro))
                               << QStringLiteral("%1_ATE").arg(QLatin1String(parametro)) << QVariant(34);
        };
        faixa("eCodigoDe", "eCodigoAte", "P.CODIGO", "CODIGO");
        faixa("eCodigofDe", "eCodigofAte", "P.CODIGOF", "CODIGOF");
        faixa("eFornecedorDe", "eFornecedorAte", "F.CODIGO", "FORNECEDOR_CODIGO");
        faixa("eEditoraDe", "eEditoraAte", "D.CODIGO", "EDITORA_CODIGO");
        faixa("eAutorDe", "eAutorAte", "U.CODIGO", "AUTOR_CODIGO");
        faixa("eAssuntoDe", "eAssuntoAte", "A.CODIGO", "ASSUNTO_CODIGO");
        faixa("eGrupoDe", "eGrupoAte", "G.CODIGO", "GRUPO_CODIGO");
        // The 32-character text becomes the parameter "%Revista de nome bem comprido%": only its
        // first 28 characters are kept, wrapped in '%', before ", 30".
        QTest::newRow("eNome") << "eNome"
                               << "Revista de nome bem comprido, 30"
                               << "P.NOME LIKE :NOME "
                               << "NOME" << QVariant(QStringLiteral("%Revista de nome bem comprido%"));
    }

    void eachCriterionAddsItsCondition()
    {
        QFETCH(QString, controle);
        QFETCH(QString, texto);
        QFETCH(QString, condicao);
        QFETCH(QString, parametro);
        QFETCH(QVariant, valor);
        TfProduto w(m_dm);
        w.findChild<QLineEdit *>(controle)->setText(texto);
        // Only one criterion is filled, so the filter is baseSql plus "WHERE " and exactly that
        // one condition.
        QCOMPARE(w.painel->comandoFiltro(), m_dm.cdsProduto->baseSql + QStringLiteral("WHERE ") + condicao);
        const QVariantMap params = w.painel->parametrosFiltro();
        QCOMPARE(params.keys(), QStringList{parametro});
        QCOMPARE(params.value(parametro), valor);
        // Filling any single criterion enables the search action.
        QVERIFY(w.aPesquisar->isEnabled());
    }

    void aNameFragmentFindsItsProducts()
    {
        // Products are inserted directly, each taking its supplier's ID from FORNECEDOR by code:
        // 101 from supplier 5, 102 and 103 from supplier 7.
        executar(
            QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                           "SELECT 101, 'Revista Quatro Rodas', F.ID, 1, 1, 1, 1 FROM FORNECEDOR F WHERE F.CODIGO = 5"));
        executar(
            QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                           "SELECT 102, 'Jornal das Rodas', F.ID, 1, 1, 1, 1 FROM FORNECEDOR F WHERE F.CODIGO = 7"));
        executar(
            QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                           "SELECT 103, 'Gibi', F.ID, 1, 1, 1, 1 FROM FORNECEDOR F WHERE F.CODIGO = 7"));
        TfProduto w(m_dm);
        w.eNome->setText(QStringLiteral("Rodas"));
        w.eFornecedorDe->setText(QStringLiteral("6"));
        // Two criteria are joined with AND, the name first, each followed by a space.
        QCOMPARE(w.painel->comandoFiltro(),
                 m_dm.cdsProduto->baseSql + QStringLiteral("WHERE P.NOME LIKE :NOME AND F.CODIGO >= :FORNECEDOR_CODIGO_DE "));
        // Only 102 passes: 101 fails supplier >= 6 and "Gibi" fails the name.
        w.painel->pesquisar();
        RecordSet &rs = *m_dm.cdsProduto;
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(valor(QStringLiteral("CODIGO")).toInt(), 102);
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_NOME")).toString(), QStringLiteral("Outra Casa"));
        // After a search the window shows the list tab.
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        executar(QStringLiteral("DELETE FROM PRODUTO"));
    }

    // The picker's window is replaced by moving its record set to the entry
    // the user would have chosen.
    void pickerFollowsTheFocus_data()
    {
        QTest::addColumn<QString>("foco");
        QTest::addColumn<bool>("editando");
        QTest::addColumn<int>("editora"); // EDITORA_CODIGO afterwards
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        // With the focus in a publisher edit of a row being edited, the entry chosen in the picker
        // (12) is written into the row.
        QTest::newRow("code edit") << "dbeEditoraCodigo" << true << 12 << ""
                                   << "";
        QTest::newRow("name edit") << "dbeEditoraNome" << true << 12 << ""
                                   << "";
        // After post the row is no longer being edited, so the choice is not written and 11 stays.
        QTest::newRow("name edit, not editing") << "dbeEditoraNome" << false << 11 << ""
                                                << "";
        QTest::newRow("another reference") << "dbeAutorCodigo" << true << 11 << ""
                                           << "";
        // With the focus in a publisher criterion, the chosen code goes into that edit only and
        // the row stays 11.
        QTest::newRow("de criterion") << "eEditoraDe" << true << 11 << "12"
                                      << "";
        QTest::newRow("ate criterion") << "eEditoraAte" << true << 11 << ""
                                       << "12";
        QTest::newRow("another criterion") << "eAutorDe" << true << 11 << ""
                                           << "";
    }

    void pickerFollowsTheFocus()
    {
        QFETCH(QString, foco);
        QFETCH(bool, editando);
        QFETCH(int, editora);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        TfProduto w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        novoProduto();
        // Posting puts the row in Browse state for the not-editing case.
        if (!editando) {
            m_dm.cdsProduto->post();
        }
        QWidget *alvo = w.findChild<QWidget *>(foco);
        // A plain QLineEdit that is not a TDBEdit is a search criterion on tsPesquisa; data-aware
        // edits sit on tsFormulario. The right tab must be current for setFocus to reach the
        // widget, which the next line checks.
        w.pcCadastro->setCurrentWidget(qobject_cast<QLineEdit *>(alvo) && !qobject_cast<TDBEdit *>(alvo) ? w.tsPesquisa
                                                                                                         : w.tsFormulario);
        alvo->setFocus();
        QCOMPARE(w.focusWidget(), alvo);
        int codigoAberto = -1;
        // Replaces the modal picker: it records the code the picker was opened with and moves
        // cdsEditora to entry 12, as if the user had chosen it.
        w.mostrarModal = [&](TfCadastro &picker) {
            codigoAberto = picker.Codigo;
            RecordSet &e = *m_dm.cdsEditora;
            e.close();
            e.commandText = QStringLiteral("SELECT ID, CODIGO, NOME FROM EDITORA ");
            e.open();
            QVERIFY(e.locate(QStringLiteral("CODIGO"), {12}));
        };
        w.aEditora->trigger();
        // Every row opens the picker on the row's publisher 11, even when the focus is on a
        // criterion.
        QCOMPARE(codigoAberto, 11);
        QCOMPARE(valor(QStringLiteral("EDITORA_CODIGO")).toInt(), editora);
        QCOMPARE(valor(QStringLiteral("EDITORA_NOME")).toString(),
                 editora == 12 ? QStringLiteral("Editora Doze") : QStringLiteral("Editora Onze"));
        QCOMPARE(w.eEditoraDe->text(), de);
        QCOMPARE(w.eEditoraAte->text(), ate);
    }

    // Supplier 6 is inactive: the picker ignores it, "Colar" copies it but
    // neither its own code nor its discount.
    void supplierPickerAndPaste_data()
    {
        QTest::addColumn<bool>("colar");
        QTest::addColumn<int>("escolhido");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QVariant>("codigof");
        QTest::addColumn<QString>("desconto");
        // The picker takes an active supplier whole: code, own code and its 20 discount.
        QTest::newRow("picker, active") << false << 5 << 5 << QVariant(500) << "20,00";
        // The picker ignores inactive supplier 6, so supplier 7 with 700 and "12,50" stays.
        QTest::newRow("picker, inactive") << false << 6 << 7 << QVariant(700) << "12,50";
        // Paste copies only the code; the own code stays 700 and the discount 12.5, even for the
        // inactive supplier.
        QTest::newRow("paste, active") << true << 5 << 5 << QVariant(700) << "12,50";
        QTest::newRow("paste, inactive") << true << 6 << 6 << QVariant(700) << "12,50";
    }

    void supplierPickerAndPaste()
    {
        QFETCH(bool, colar);
        QFETCH(int, escolhido);
        QFETCH(int, codigo);
        QFETCH(QVariant, codigof);
        QFETCH(QString, desconto);
        // Installs a factory that builds only the supplier window, as a TfCadastro on
        // cdsFornecedor, and returns null for any other name.
        TFabricaJanelasLocal fabrica([](const QString &nome, TdmA &dm, QWidget *) -> TfBase * {
            return nome == QLatin1String("fFornecedor") ? new TfCadastro(dm, nome, *dm.cdsFornecedor) : nullptr;
        });
        TfProduto w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        novoProduto();
        // The focus on the supplier name edit makes both actions act on the supplier reference.
        w.dbeFornecedorNome->setFocus();
        RecordSet &f = *m_dm.cdsFornecedor;
        // Reopens every supplier and positions on the chosen one; paste and the stubbed picker
        // both read this current record.
        const auto escolher = [&] {
            f.close();
            f.commandText = QStringLiteral("SELECT * FROM FORNECEDOR ");
            f.open();
            QVERIFY(f.locate(QStringLiteral("CODIGO"), {escolhido}));
        };
        if (colar) {
            escolher();
            w.aColar->trigger();
        } else {
            w.mostrarModal = [&](TfCadastro &) { escolher(); };
            w.aFornecedor->trigger();
        }
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_CODIGO")).toInt(), codigo);
        // The expected ID is read from the table for the code the row should now hold.
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_ID")),
                 escalar(QStringLiteral("SELECT ID FROM FORNECEDOR WHERE CODIGO = %1").arg(codigo)));
        QCOMPARE(valor(QStringLiteral("FORNECEDOR_CODIGOF")).toInt(), codigof.toInt());
        QCOMPARE(campo(QStringLiteral("DESCONTO")).displayText(), desconto);
        // On every row, the inactive ones included, nothing may be recorded in m_respostas.vistas.
        QVERIFY(m_respostas.vistas.isEmpty());
    }

    void pasteIntoACriterion()
    {
        TfProduto w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        RecordSet &e = *m_dm.cdsEditora;
        e.close();
        e.commandText = QStringLiteral("SELECT ID, CODIGO, NOME FROM EDITORA ");
        e.open();
        // Positions the publisher set on entry 20, the record that paste will copy from.
        QVERIFY(e.locate(QStringLiteral("CODIGO"), {20}));
        w.eEditoraAte->setFocus();
        w.aColar->trigger();
        // Paste fills only the focused criterion, with the code "20"; the other end of the range
        // stays empty.
        QCOMPARE(w.eEditoraAte->text(), QStringLiteral("20"));
        QVERIFY(w.eEditoraDe->text().isEmpty());
    }

    void openedWithACodeShowsThatProductOnly()
    {
        for (int codigo : {14, 15, 16}) {
            executar(QStringLiteral(
                         "INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                         "SELECT %1, 'Produto %1', F.ID, 1, 1, 1, 1 FROM FORNECEDOR F WHERE F.CODIGO = 5")
                         .arg(codigo));
        }
        // The set is closed, so each window has to open it itself.
        m_dm.cdsProduto->close();
        {
            TfProduto w(m_dm);
            w.show();
            QVERIFY(m_dm.cdsProduto->active());
            // Without a Codigo, the window opens the set but loads no products.
            QCOMPARE(m_dm.cdsProduto->recordCount(), 0);
        }
        TfProduto w(m_dm);
        // Codigo is set before show, so the window opens holding product 15 only.
        w.Codigo = 15;
        w.show();
        QCOMPARE(m_dm.cdsProduto->recordCount(), 1);
        QCOMPARE(valor(QStringLiteral("NOME")).toString(), QStringLiteral("Produto 15"));
        executar(QStringLiteral("DELETE FROM PRODUTO"));
    }
};

// Creates the application object and runs each private slot; a _data slot feeds the rows of the
// test of the same name.
QTEST_MAIN(TstProduto)
#include "tst_produto.moc"
