// The movements window as the shop uses it: movements typed by hand with
// their look-ups and totals, saved to a server that keeps the stock and the
// balances, searched by the criteria, and the seller locked for everyone but
// SYSDBA.

#include "Janela.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/DbError.h"
#include "db/Services.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/Movimento.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <memory>

namespace {

// Login created for the non-SYSDBA rows of vendedorSoSysdba. The same text is inserted as a
// VENDEDOR name, and cleanupTestCase deletes the login again.
const QString kVendedor = QStringLiteral("TST_MOVIMENTO_V");
const QString kSenha = QStringLiteral("senha1");

// Deletes a server user and swallows db::DbError, so deleting a login that does not exist is not a
// failure. This lets vendedorSoSysdba recreate the user on every run and lets teardown run even
// when no row created it.
void apagarUsuario(db::Services &s, const QString &nome)
{
    try {
        s.deleteUser(nome);
    } catch (const db::DbError &) {
    }
}

} // namespace

// Qt Test case for the movements window; testdb::Banco supplies m_dm, m_respostas and m_params
// used throughout. Each slot with a matching _data slot runs once per data row, and cleanup runs
// after every row, so every row starts from closed record sets and empty prompt lists.
class TstMovimento : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    int m_cliente = 0;       // CODIGO of the customer of the tests
    int m_outroVendedor = 0; // CODIGO of a seller other than SYSDBA
    int m_fornecedor = 0;    // CODIGO of the supplier of edition 8801

    // Every test works on this one shared movement set of the data module, which is why cleanup
    // must cancel and close it after each row.
    RecordSet &movimentos() { return *m_dm.cdsMovimento; }
    // Field lookup by name; the names passed are plain ASCII literals, so the Latin-1 conversion
    // is exact.
    static Field &campo(RecordSet &rs, const char *nome) { return rs.fieldByName(QString::fromLatin1(nome)); }

    // Runs SQL on the data module's connection without committing; callers commit when the window
    // or another connection must see the change.
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }
    QVariant escalar(const QString &sql) { return m_dm.Conexao().scalar(sql); }

    // Types into the form's edit of a field as the keyboard would, then Enter.
    static void digitar(TfMovimento &w, const char *nome, const QString &texto)
    {
        // QVERIFY2 inside this helper only returns from the helper, so a missing edit fails the
        // test but the calling test keeps running its remaining steps.
        TDBEdit *e = w.edit(QString::fromLatin1(nome));
        QVERIFY2(e, nome);
        e->setFocus();
        // Selecting first makes the typed text replace what the field shows instead of being
        // appended to a default such as "0,00".
        e->selectAll();
        QTest::keyClicks(e, texto);
        // Enter is sent as a separate key so the field is committed the way the form would commit
        // it from the keyboard.
        QTest::keyClick(e, Qt::Key_Return);
    }

    // A movement inserted directly; returns its ID.
    int inserir(const QString &colunas, const QString &valores)
    {
        // VENDEDOR_ID is fixed at 1, the seller whose code and ID the total test reads as 1 for
        // SYSDBA. The new ID is read back as the table's highest ID.
        executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, %1) VALUES (1, %2)").arg(colunas, valores));
        return escalar(QStringLiteral("SELECT MAX(ID) FROM MOVIMENTO")).toInt();
    }

    // The IDs the window's search listed.
    QSet<int> listados()
    {
        QSet<int> ids;
        RecordSet &rs = movimentos();
        // The column index is taken once and rows are read with valueAt, so the set's current
        // record is not moved while listing.
        const int id = campo(rs, "ID").index();
        for (int i = 0; i < rs.recordCount(); ++i) {
            ids.insert(rs.valueAt(i, id).toInt());
        }
        return ids;
    }

private slots:
    // Fixtures shared by all tests: one supplier, product 801 with editions 8801 and 8802, the
    // test customer, a second seller and debit kind 9.
    void initTestCase()
    {
        // Points user-scope QSettings at a temporary directory, so settings the windows read or
        // store start empty each run and never touch the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_movimento")));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        m_fornecedor = escalar(QStringLiteral("SELECT MAX(CODIGO) FROM FORNECEDOR")).toInt();
        // The product is inserted through SELECT ... MAX(ID) FROM FORNECEDOR so that it points at
        // the supplier just created, which the supplier criteria and picker rows rely on.
        executar(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, PRECO) "
            "SELECT 801, 9801, 'Revista Semanal', MAX(ID), 1, 1, 1, 1, 5 FROM FORNECEDOR"));
        // Template with %1 CODIGO, %2 CODIGOF, %3 cover title, %4 cover edition and %5 price. Both
        // editions belong to product 801 and launch and are recalled today.
        const QString edicao = QStringLiteral(
            "INSERT INTO EDICAO (CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, "
            "REMESSA) SELECT %1, %2, ID, '%3', '%4', %5, CURRENT_DATE, CURRENT_DATE, 50 FROM PRODUTO WHERE CODIGO = 801");
        // Prices 5 and 7.5 are what the tests later expect to see as VALOR, displayed as "5,00"
        // and "7,50".
        executar(edicao.arg(8801).arg(77).arg(QStringLiteral("Capa Especial"), QStringLiteral("00042"), QStringLiteral("5")));
        executar(edicao.arg(8802).arg(78).arg(QStringLiteral("Outra Capa"), QStringLiteral("00043"), QStringLiteral("7.5")));
        // Limit 100 with balance 0 gives the 100,00 ceiling used by the credit rows;
        // debitoConfereCredito resets both before each row anyway.
        executar(QStringLiteral("INSERT INTO CLIENTE (NOME, LIMITE, SALDO) VALUES ('Freguês da Esquina', 100, 0)"));
        m_cliente = escalar(QStringLiteral("SELECT MAX(CODIGO) FROM CLIENTE")).toInt();
        // "Balconista" is the other seller that SYSDBA may choose and that other users may not.
        executar(QStringLiteral("INSERT INTO VENDEDOR (NOME, COMISSAO) VALUES ('Balconista', 0)"));
        m_outroVendedor = escalar(QStringLiteral("SELECT MAX(CODIGO) FROM VENDEDOR")).toInt();
        // A debit kind of the shop's own besides "Fiado".
        executar(QStringLiteral("INSERT INTO HISTORICO (CODIGO, NOME, CREDITO_DEBITO) VALUES (9, 'Retirada', 'D')"));
        // Committing makes the fixtures visible to other transactions, including the second data
        // module that vendedorSoSysdba logs in as the seller user.
        m_dm.Conexao().commit();
    }

    void cleanupTestCase()
    {
        // Uses a SYSDBA services connection, because only it may drop the login created for the
        // seller rows.
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        apagarUsuario(s, kVendedor);
    }

    void cleanup()
    {
        // Clearing both lists keeps one row's unused planned answers or recorded messages from
        // leaking into the next row's checks.
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        // cdsProduto and cdsFornecedor are not in this list; seletores closes them itself after
        // using them.
        for (RecordSet *rs : {m_dm.cdsMovimento, m_dm.cdsVendedor, m_dm.cdsCliente, m_dm.cdsHistorico, m_dm.cdsEdicao}) {
            // A pending insert or edit is cancelled first, then cached updates are discarded and
            // the set closed, so the next row reopens it from the server with no leftover changes.
            if (rs->active() && rs->state() != DataState::Browse) {
                rs->cancel();
            }
            rs->cancelUpdates();
            rs->close();
        }
    }

    // --- Record rules --------------------------------------------------------------------------

    // A new movement is the logged-in seller's, one copy at 0,00; the kind's
    // mark signs the total: debits count against, credits in favour.
    void total_data()
    {
        // All inputs are the texts typed into the fields. The expected total is the display text
        // with comma decimals and dot thousands.
        QTest::addColumn<QString>("historico");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("creditoDebito");
        QTest::addColumn<QString>("total");
        QTest::newRow("fiado, débito") << "8"
                                       << "2"
                                       << "5,00"
                                       << "D"
                                       << "-10,00";
        QTest::newRow("dinheiro, crédito") << "1"
                                           << "1"
                                           << "50,00"
                                           << "C"
                                           << "50,00";
        // 3 × 1234,50 = 3703,50; kind 9 is a debit, so the total shows as "-3.703,50" with the
        // thousands dot.
        QTest::newRow("débito da banca") << "9"
                                         << "3"
                                         << "1234,50"
                                         << "D"
                                         << "-3.703,50";
    }

    void total()
    {
        QFETCH(QString, historico);
        QFETCH(QString, quantidade);
        QFETCH(QString, valor);
        QFETCH(QString, creditoDebito);
        QFETCH(QString, total);
        RecordSet &rs = movimentos();
        // WHERE 1 = 2 opens the set with its columns but no rows, so append starts on an empty set
        // without reading stored movements.
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        rs.open();
        rs.append();
        QCOMPARE(campo(rs, "VENDEDOR_CODIGO").asInteger(), 1);
        QCOMPARE(campo(rs, "VENDEDOR_NOME").asString(), QStringLiteral("SYSDBA"));
        QCOMPARE(campo(rs, "VENDEDOR_ID").asInteger(), 1);
        QCOMPARE(campo(rs, "QUANTIDADE").asInteger(), 1);
        QCOMPARE(campo(rs, "VALOR").displayText(), QStringLiteral("0,00"));
        // Date, time and user are read-only because the server fills them on saving, as
        // gravarPeloFormulario checks.
        for (const char *n : {"DATA", "HORA", "USUARIO"}) {
            QVERIFY2(campo(rs, n).readOnly, n);
        }

        // The kind is set before quantity and value; the sign mark comes only from the kind's
        // look-up, not from anything typed.
        campo(rs, "HISTORICO_CODIGO").setText(historico);
        campo(rs, "QUANTIDADE").setText(quantidade);
        campo(rs, "VALOR").setText(valor);
        QCOMPARE(campo(rs, "CREDITO_DEBITO").asString(), creditoDebito);
        // The typed code is resolved to the kind's row ID read from HISTORICO, so the code is a
        // look-up and not the stored key.
        QCOMPARE(campo(rs, "HISTORICO_ID").asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM HISTORICO WHERE CODIGO = %1").arg(historico)).toInt());
        QCOMPARE(campo(rs, "TOTAL").displayText(), total);

        // The kind found by a part of its name brings its mark too; a name
        // that finds nothing clears the kind and the total loses its sign.
        campo(rs, "HISTORICO_NOME").setText(QStringLiteral("inheir"));
        QCOMPARE(campo(rs, "HISTORICO_NOME").asString(), QStringLiteral("Dinheiro"));
        QCOMPARE(campo(rs, "HISTORICO_CODIGO").asInteger(), 1);
        QCOMPARE(campo(rs, "CREDITO_DEBITO").asString(), QStringLiteral("C"));
        // The kind is first set back to a known code by number, so the failing name search below
        // has a filled kind to clear.
        campo(rs, "HISTORICO_CODIGO").setText(QStringLiteral("8"));
        campo(rs, "HISTORICO_NOME").setText(QStringLiteral("Nenhum Assim"));
        QVERIFY(campo(rs, "HISTORICO_ID").isNull());
        QVERIFY(campo(rs, "HISTORICO_CODIGO").isNull());
        QVERIFY(campo(rs, "CREDITO_DEBITO").isNull());
        // With no mark the total keeps its amount but loses its sign; for example "-10,00" is
        // expected as "10,00", and "50,00" stays as it is.
        QCOMPARE(campo(rs, "TOTAL").displayText(), total.startsWith(u'-') ? total.mid(1) : total);
    }

    // The edition's code brings its product, its data and its price as the
    // value; another code replaces them all, an unknown one clears them all.
    void edicaoPorCodigo_data()
    {
        QTest::addColumn<QString>("codigo");
        // Each list is aligned with the campos array of the test: product code, product supplier
        // code, product name, edition code, edition supplier code, cover title, cover edition and
        // value.
        QTest::addColumn<QStringList>("esperado"); // the fields below, as text; empty: cleared
        QTest::newRow("outra edição") << "8802" << QStringList{"801", "9801",       "Revista Semanal", "8802",
                                                               "78",  "Outra Capa", "00043",           "7,50"};
        // An empty expected text is the display of a cleared field, whether the code matched
        // nothing or was erased.
        QTest::newRow("código desconhecido") << "999999" << QStringList{"", "", "", "", "", "", "", ""};
        QTest::newRow("código apagado") << "" << QStringList{"", "", "", "", "", "", "", ""};
    }

    void edicaoPorCodigo()
    {
        QFETCH(QString, codigo);
        QFETCH(QStringList, esperado);
        const char *const campos[] = {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "EDICAO_CODIGO",
                                      "EDICAO_CODIGOF", "TITULO_CAPA",     "EDICAO_CAPA",  "VALOR"};
        // Collects the display text of each looked-up field in campos order, so one comparison
        // checks the whole group.
        const auto valores = [&](RecordSet &rs) {
            QStringList v;
            for (const char *c : campos) {
                v << campo(rs, c).displayText();
            }
            return v;
        };
        RecordSet &rs = movimentos();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        rs.open();
        rs.append();
        // Edition 8801 is loaded first, so the second code must replace a filled group rather than
        // fill blanks.
        campo(rs, "EDICAO_CODIGO").setText(QStringLiteral("8801"));
        QCOMPARE(valores(rs),
                 (QStringList{"801", "9801", "Revista Semanal", "8801", "77", "Capa Especial", "00042", "5,00"}));
        QCOMPARE(campo(rs, "EDICAO_ID").asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM EDICAO WHERE CODIGO = 8801")).toInt());

        campo(rs, "EDICAO_CODIGO").setText(codigo);
        QCOMPARE(valores(rs), esperado);
        // For an empty or unknown code no edition matches; the field's value must then convert to
        // the same number as the empty query result.
        const QVariant id = escalar(QStringLiteral("SELECT ID FROM EDICAO WHERE CODIGO = %1").arg(codigo.toInt()));
        QCOMPARE(campo(rs, "EDICAO_ID").value().toInt(), id.toInt());
        // The product key is cleared exactly when the expected group is empty, so an unknown
        // edition also drops its product.
        QCOMPARE(campo(rs, "PRODUTO_ID").isNull(), esperado.first().isEmpty());
    }

    // --- Saving --------------------------------------------------------------------------------

    // A movement typed on the form and applied: the server fills its date,
    // time and user, raises the edition's sales and moves the customer's
    // balance. Once stored it is never changed.
    void gravarPeloFormulario()
    {
        const int vendaAntes = escalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE CODIGO = 8801")).toInt();
        // The balance is re-queried on each call, so the second call sees what the server changed
        // when the movement was applied.
        const auto saldo = [this] {
            return m_dm.Pesquisar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE CODIGO = ?"), {m_cliente})
                ->field(0)
                .asCurrency();
        };
        const Currency saldoAntes = saldo();
        TfMovimento w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = movimentos();
        // Inserting through the button, not through the set, also runs the form's own defaults,
        // such as the logged-in seller.
        w.bInserir->click();
        QCOMPARE(rs.state(), DataState::Insert);
        // Kind 8 is a debit and edition 8801 costs 5, so quantity 2 gives the total "-10,00"
        // checked below.
        digitar(w, "HISTORICO_CODIGO", QStringLiteral("8"));
        digitar(w, "CLIENTE_CODIGO", QString::number(m_cliente));
        digitar(w, "EDICAO_CODIGO", QStringLiteral("8801"));
        digitar(w, "QUANTIDADE", QStringLiteral("2"));
        digitar(w, "COMPLEMENTO", QStringLiteral("Pelo balcao"));
        QCOMPARE(w.edit(QStringLiteral("TOTAL"))->text(), QStringLiteral("-10,00"));
        // aAplicarExecute returns whether the pending changes reached the server; an empty list of
        // seen messages means no prompt or error was shown on the way.
        QVERIFY(w.aAplicarExecute());
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));

        // The new ID is known only after applying, so it is read from the current record before
        // querying the stored row.
        const int id = campo(rs, "ID").asInteger();
        QVERIFY(id > 0);
        const auto linha = m_dm.Pesquisar(QStringLiteral("SELECT VENDEDOR_ID, QUANTIDADE, VALOR, DATA, USUARIO "
                                                         "FROM MOVIMENTO WHERE ID = ?"),
                                          {id});
        QCOMPARE(linha->recordCount(), 1);
        QCOMPARE(linha->field(0).asInteger(), 1);
        QCOMPARE(linha->field(1).asInteger(), 2);
        QCOMPARE(linha->field(2).asCurrency(), Currency::fromInt(5));
        QCOMPARE(linha->field(3).asDate(), QDate::currentDate());
        // The server-side rules raise the edition's VENDA by the quantity of 2.
        QCOMPARE(escalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE CODIGO = 8801")).toInt(), vendaAntes + 2);
        // A fiado debit of 10,00 lowers the customer's balance by exactly that amount.
        QCOMPARE(saldo(), saldoAntes - Currency::fromInt(10));
        // Read back: what the server filled is on the form.
        QCOMPARE(w.edit(QStringLiteral("USUARIO"))->text(), QStringLiteral("SYSDBA"));
        QCOMPARE(w.edit(QStringLiteral("DATA"))->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(!w.edit(QStringLiteral("HORA"))->text().isEmpty());

        // A change to the stored movement is refused and nothing moves.
        rs.edit();
        campo(rs, "QUANTIDADE").setValue(5);
        QVERIFY(!w.aAplicarExecute());
        QCOMPARE(m_respostas.vistas, QStringList{"Erro|Alteração não permitida."});
        // Cancelling throws the refused edit away; the queries after it prove that neither the
        // quantity nor the sales count moved.
        w.aCancelarExecute();
        QCOMPARE(escalar(QStringLiteral("SELECT QUANTIDADE FROM MOVIMENTO WHERE ID = %1").arg(id)).toInt(), 2);
        QCOMPARE(escalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE CODIGO = 8801")).toInt(), vendaAntes + 2);
    }

    // A sale on the account ("Fiado") needs the customer who owes it; any
    // other kind, a debit of the shop's own included, may go without one.
    void fiadoPedeCliente_data()
    {
        QTest::addColumn<int>("historico");
        QTest::addColumn<bool>("comCliente");
        QTest::addColumn<QString>("erro");
        // Only the fiado row without a customer expects a message; an empty text means none may
        // appear.
        QTest::newRow("fiado sem cliente") << 8 << false << "Erro|O campo 'Cliente' deve ter um valor";
        QTest::newRow("fiado com cliente") << 8 << true << "";
        QTest::newRow("dinheiro sem cliente") << 1 << false << "";
        QTest::newRow("outro débito sem cliente") << 9 << false << "";
    }

    void fiadoPedeCliente()
    {
        QFETCH(int, historico);
        QFETCH(bool, comCliente);
        QFETCH(QString, erro);
        const int antes = escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt();
        TfMovimento w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = movimentos();
        w.bInserir->click();
        digitar(w, "HISTORICO_CODIGO", QString::number(historico));
        if (comCliente) {
            digitar(w, "CLIENTE_CODIGO", QString::number(m_cliente));
        }
        // The value is typed directly, with no edition, so the only rule at stake is the customer
        // requirement.
        digitar(w, "VALOR", QStringLiteral("3,00"));
        // Gravar posts the record into the set without applying it to the server; the customer
        // check runs at this step.
        w.bGravar->click();
        QCOMPARE(m_respostas.vistas, erro.isEmpty() ? QStringList() : QStringList{erro});
        if (!erro.isEmpty()) {
            // A refused post leaves the record in Insert so the user can complete it, and moves
            // the focus to the missing customer code.
            QCOMPARE(rs.state(), DataState::Insert);
            // The user is sent to the customer's code.
            QCOMPARE(w.focusWidget(), w.edit(QStringLiteral("CLIENTE_CODIGO")));
            // Applying is refused too, so the incomplete movement cannot reach the server by
            // another path.
            QVERIFY(!w.aAplicarExecute());
            QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), antes);
            w.aCancelarExecute();
            return;
        }
        // Each accepted row must apply and add exactly one movement.
        QVERIFY(w.aAplicarExecute());
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), antes + 1);
    }

    // The counter's credit rules hold for a movement keyed by hand: an
    // inactive customer takes no debit; a debit beyond limit plus balance is
    // asked about (and "Não" saves nothing); credits are never checked.
    void debitoConfereCredito_data()
    {
        QTest::addColumn<int>("historico");
        QTest::addColumn<QString>("ativo");
        QTest::addColumn<QString>("valor");
        // Zero means no answer is planned because no question is expected; otherwise it is the
        // button given to the limit prompt.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("visto");
        QTest::addColumn<bool>("gravado");
        QTest::newRow("fiado no limite") << 8 << "S"
                                         << "100,00" << 0 << "" << true;
        // Limit 100 plus balance 0 allows 100,00; 100,01 goes over by one cent and is asked about.
        // Answering "Não" keeps the record unsaved.
        QTest::newRow("fiado acima, não") << 8 << "S"
                                          << "100,01" << int(Prompt::Nao) << "Cliente sem limite|" << false;
        QTest::newRow("retirada acima, sim") << 9 << "S"
                                             << "150,00" << int(Prompt::Sim) << "Cliente sem limite|" << true;
        QTest::newRow("cliente desativado") << 8 << "N"
                                            << "1,00" << 0 << "Erro|Cliente desativado" << false;
        // Kind 1 is a credit, so 500,00 beyond the limit saves without any question.
        QTest::newRow("crédito acima do limite") << 1 << "S"
                                                 << "500,00" << 0 << "" << true;
    }

    void debitoConfereCredito()
    {
        QFETCH(int, historico);
        QFETCH(QString, ativo);
        QFETCH(QString, valor);
        QFETCH(int, resposta);
        QFETCH(QString, visto);
        QFETCH(bool, gravado);
        // Balance, limit and the active flag are reset on each row, so earlier saved debits do not
        // change the ceiling.
        executar(QStringLiteral("UPDATE CLIENTE SET SALDO = 0, LIMITE = 100, ATIVO = '%1' WHERE CODIGO = %2")
                     .arg(ativo)
                     .arg(m_cliente));
        m_dm.Conexao().commit();
        // The guard restores the active flag even when a check returns early, so a failed
        // "desativado" row does not leave the customer inactive for later tests.
        const auto restaurar = qScopeGuard([this] {
            executar(QStringLiteral("UPDATE CLIENTE SET ATIVO = 'S' WHERE CODIGO = %1").arg(m_cliente));
            m_dm.Conexao().commit();
        });
        const int antes = escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt();
        TfMovimento w(m_dm);
        QVERIFY(testdb::ativar(w));
        w.bInserir->click();
        digitar(w, "HISTORICO_CODIGO", QString::number(historico));
        digitar(w, "CLIENTE_CODIGO", QString::number(m_cliente));
        digitar(w, "VALOR", valor);
        if (resposta) {
            // The answer is queued before Gravar, so the limit prompt raised during the post is
            // answered without a user.
            m_respostas.planejadas = {Prompt::Botao(resposta)};
        }
        w.bGravar->click();
        if (visto.isEmpty()) {
            QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        } else {
            QCOMPARE(m_respostas.vistas.size(), 1);
            // Only the start of the message up to and including the separator is compared for the
            // limit prompt, whose text after it is not fixed here.
            QVERIFY2(m_respostas.vistas.first().startsWith(visto), qPrintable(m_respostas.vistas.first()));
        }
        if (gravado) {
            QVERIFY(w.aAplicarExecute());
        } else {
            QCOMPARE(movimentos().state(), DataState::Insert);
            w.aCancelarExecute();
        }
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), antes + (gravado ? 1 : 0));
    }

    // --- Pickers -------------------------------------------------------------------------------

    // The pickers and "Colar" fill the movement being inserted (the whole
    // group of the focused field), never a stored one, and the focused
    // search edit with the code, distributor code or text of its group.
    void seletores_data()
    {
        QTest::addColumn<QString>("acao");
        // Object name of the widget focused before the action fires; names starting with "dbe" are
        // form fields and the others are search edits.
        QTest::addColumn<QString>("foco");
        QTest::addColumn<bool>("inserindo");
        // Each "F7", "Ctrl+H", "F3" and similar row name only labels the case; the action is
        // triggered by its object name.
        QTest::addColumn<QString>("campo"); // the movement's field or the search edit checked
        QTest::addColumn<QString>("esperado");
        QTest::newRow("F7 no código da edição") << "aEdicao"
                                                << "dbeEDICAO_CODIGO" << true << "VALOR"
                                                << "7,50";
        QTest::newRow("F7 no nome do produto") << "aEdicao"
                                               << "dbePRODUTO_NOME" << true << "EDICAO_CAPA"
                                               << "00043";
        QTest::newRow("colar no valor") << "aColar"
                                        << "dbeVALOR" << true << "TITULO_CAPA"
                                        << "Outra Capa";
        QTest::newRow("Ctrl+H no nome do histórico") << "aHistorico"
                                                     << "dbeHISTORICO_NOME" << true << "CREDITO_DEBITO"
                                                     << "D";
        QTest::newRow("colar no histórico") << "aColar"
                                            << "dbeHISTORICO_CODIGO" << true << "HISTORICO_NOME"
                                            << "Retirada";
        QTest::newRow("F3 no cliente") << "aCliente"
                                       << "dbeCLIENTE_NOME" << true << "CLIENTE_NOME"
                                       << "Freguês da Esquina";
        // On a stored movement the picker must not write into the record, so the customer name
        // stays empty.
        QTest::newRow("F3 num movimento gravado") << "aCliente"
                                                  << "dbeCLIENTE_CODIGO" << false << "CLIENTE_NOME"
                                                  << "";
        QTest::newRow("F7 num movimento gravado") << "aEdicao"
                                                  << "dbeEDICAO_CODIGO" << false << "EDICAO_CODIGO"
                                                  << "";
        // A search edit ending in "Ate" takes the edition's supplier code 78, not its own code.
        QTest::newRow("F7 no códigof até") << "aEdicao"
                                           << "eEdicaoCodigofAte" << true << "eEdicaoCodigofAte"
                                           << "78";
        QTest::newRow("colar no título") << "aColar"
                                         << "eEdicaoTituloCapa" << true << "eEdicaoTituloCapa"
                                         << "Outra Capa";
        QTest::newRow("F6 no nome do produto") << "aProduto"
                                               << "eProdutoNome" << true << "eProdutoNome"
                                               << "Revista Semanal";
        QTest::newRow("Ctrl+H no histórico de") << "aHistorico"
                                                << "eHistoricoDe" << true << "eHistoricoDe"
                                                << "9";
        QTest::newRow("F5 no fornecedor até") << "aFornecedor"
                                              << "eFornecedorAte" << true << "eFornecedorAte"
                                              << "FORNECEDOR";
    }

    void seletores()
    {
        QFETCH(QString, acao);
        QFETCH(QString, foco);
        QFETCH(bool, inserindo);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        if (esperado == u"FORNECEDOR") {
            esperado = QString::number(m_fornecedor);
        }
        // A stored movement without customer nor edition.
        inserir(QStringLiteral("HISTORICO_ID, QUANTIDADE, VALOR"), QStringLiteral("1, 1, 2"));
        TfMovimento w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = movimentos();
        if (inserindo) {
            w.bInserir->click();
        } else {
            // For a stored row the set is reopened on the newest movement only, the one just
            // inserted.
            rs.close();
            rs.commandText = rs.baseSql + QStringLiteral("WHERE M.ID = (SELECT MAX(ID) FROM MOVIMENTO)");
            rs.open();
            QCOMPARE(rs.recordCount(), 1);
        }
        auto *alvo = w.findChild<QWidget *>(foco);
        QVERIFY(alvo);
        // Anything that is not a data-aware edit is a search-page edit, so the search page is
        // shown first; a widget on a hidden page could not take the focus.
        const bool noFiltro = !qobject_cast<TDBEdit *>(alvo);
        w.pcCadastro->setCurrentWidget(noFiltro ? w.tsPesquisa : w.tsFormulario);
        alvo->setFocus();
        // The actions act on the focused widget, so the focus is verified before triggering.
        QCOMPARE(w.focusWidget(), alvo);

        // What the catalogue windows leave current.
        const auto abrir = [](RecordSet *r, const QString &sql) {
            r->close();
            r->commandText = sql;
            r->params.clear();
            r->open();
            QCOMPARE(r->recordCount(), 1);
        };
        // All five catalogue sets are prepared whatever the action is, since each action reads
        // only the set of its own kind.
        const auto escolher = [&] {
            abrir(m_dm.cdsEdicao, m_dm.cdsEdicao->baseSql + QStringLiteral("WHERE E.CODIGO = 8802"));
            abrir(m_dm.cdsProduto, m_dm.cdsProduto->baseSql + QStringLiteral("WHERE P.CODIGO = 801"));
            abrir(m_dm.cdsHistorico, QStringLiteral("SELECT * FROM HISTORICO WHERE CODIGO = 9"));
            abrir(m_dm.cdsCliente, QStringLiteral("SELECT * FROM CLIENTE WHERE CODIGO = %1").arg(m_cliente));
            abrir(m_dm.cdsFornecedor, QStringLiteral("SELECT * FROM FORNECEDOR WHERE CODIGO = %1").arg(m_fornecedor));
        };
        // -1 marks that no window was opened; the mocked window overwrites it with the code it was
        // given.
        int aberta = -1;
        // Colar reads what is already current in the sets without opening a window; every other
        // action goes through mostrarModal, replaced here so no modal dialog blocks the test.
        if (acao == u"aColar") {
            escolher();
        } else {
            w.mostrarModal = [&](TfCadastro &janela) {
                aberta = janela.Codigo;
                escolher();
            };
        }
        w.findChild<QAction *>(acao)->trigger();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        if (acao != u"aColar") {
            QCOMPARE(aberta, 0); // nothing of the kind on the movement yet: the window opens on no code
        }
        if (noFiltro) {
            QCOMPARE(w.findChild<QLineEdit *>(campo)->text(), esperado);
        } else {
            QCOMPARE(rs.fieldByName(campo).displayText(), esperado);
            // The state proves a picker neither starts an edit on a stored row nor leaves the
            // insert.
            QCOMPARE(rs.state(), inserindo ? DataState::Insert : DataState::Browse);
        }
        // Product and supplier sets are not closed by cleanup, so they are closed here after each
        // row.
        for (RecordSet *r : {m_dm.cdsProduto, m_dm.cdsFornecedor}) {
            r->close();
        }
    }

    // Only SYSDBA enters movements for another seller: for every other user
    // the seller's code and name are locked on the form and in the list, and
    // neither F4 nor "Colar" puts another seller there (they still fill the
    // seller criteria).
    void vendedorSoSysdba_data()
    {
        QTest::addColumn<bool>("sysdba");
        QTest::addColumn<QString>("acao");
        QTest::newRow("SYSDBA, F4") << true << "aVendedor";
        QTest::newRow("SYSDBA, Colar") << true << "aColar";
        QTest::newRow("vendedor, F4") << false << "aVendedor";
        QTest::newRow("vendedor, Colar") << false << "aColar";
    }

    void vendedorSoSysdba()
    {
        QFETCH(bool, sysdba);
        QFETCH(QString, acao);
        // Holds a second data module logged in as the seller user; it stays null when the row runs
        // as SYSDBA.
        std::unique_ptr<TdmA> outro;
        if (!sysdba) {
            db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
            // The login is deleted before being added, so a user left over from an earlier run
            // does not make the add fail.
            apagarUsuario(s, kVendedor);
            s.addUser({kVendedor, {}, {}, {}, false}, kSenha);
            db::Connection &c = m_dm.Conexao();
            // The seller row carries the same name as the login; the new movement's default seller
            // is expected to be the row with the logged-in user's name.
            if (escalar(QStringLiteral("SELECT COUNT(*) FROM VENDEDOR WHERE NOME = '%1'").arg(kVendedor)).toInt() == 0) {
                c.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, COMISSAO) VALUES (:NOME, 0)"), {{"NOME", kVendedor}});
            }
            // Only user tables (system flag 0) are granted, and only SELECT; TRIM strips the
            // padding that relation names carry.
            const auto tabelas = c.query(
                QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            for (const auto &t : tabelas.rows) {
                c.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t[0].toString(), kVendedor));
            }
            // The commit makes the grants and the seller row visible before the second connection
            // starts.
            c.commit();
            outro = std::make_unique<TdmA>();
            // The second module shares m_respostas, so its prompts are answered and recorded the
            // same way as the main module's.
            QVERIFY(testdb::iniciar(*outro, m_respostas, m_params, kVendedor, kSenha));
        }
        // All later checks use the module of the logged-in user, so the same code covers both the
        // SYSDBA and the seller rows.
        TdmA &dm = outro ? *outro : m_dm;
        const QString logado = sysdba ? QStringLiteral("SYSDBA") : kVendedor;
        RecordSet &rs = *dm.cdsMovimento;
        RecordSet &vendedores = *dm.cdsVendedor;
        {
            TfMovimento w(dm);
            QVERIFY(testdb::ativar(w));
            w.bInserir->click();
            QCOMPARE(rs.state(), DataState::Insert);
            QCOMPARE(rs.fieldByName(QStringLiteral("VENDEDOR_NOME")).asString(), logado);

            // Locked fields are expected to be painted in the tooltip base colour, so read-only
            // state, colour and grid editability are checked together.
            const QColor info = QPalette().color(QPalette::ToolTipBase);
            for (const char *nome : {"VENDEDOR_CODIGO", "VENDEDOR_NOME"}) {
                const QString n = QString::fromLatin1(nome);
                TDBEdit *e = w.edit(n);
                QVERIFY2(e->isReadOnly() == !sysdba, nome);
                QVERIFY2((e->palette().color(QPalette::Base) == info) == !sysdba, nome);
                const int coluna = w.dbgLista->colunaDoCampo(n);
                // Row 0 of the grid model is the movement just inserted, the only row of the set.
                const Qt::ItemFlags flags = w.dbgLista->model()->flags(w.dbgLista->model()->index(0, coluna));
                QVERIFY2(flags.testFlag(Qt::ItemIsEditable) == sysdba, nome);
            }
            // The customer stays open to everyone.
            QVERIFY(!w.edit(QStringLiteral("CLIENTE_CODIGO"))->isReadOnly());

            // The other seller left current by the sellers' window.
            const auto escolher = [&] {
                vendedores.close();
                vendedores.commandText = QStringLiteral("SELECT * FROM VENDEDOR WHERE CODIGO = %1").arg(m_outroVendedor);
                vendedores.params.clear();
                vendedores.open();
            };
            if (acao == u"aColar") {
                escolher();
            } else {
                w.mostrarModal = [&](TfCadastro &) { escolher(); };
            }
            // With the focus on the seller code, F4 and Colar target the record's seller instead
            // of a search edit.
            w.edit(QStringLiteral("VENDEDOR_CODIGO"))->setFocus();
            QCOMPARE(w.focusWidget(), w.edit(QStringLiteral("VENDEDOR_CODIGO")));
            w.findChild<QAction *>(acao)->trigger();
            QCOMPARE(rs.fieldByName(QStringLiteral("VENDEDOR_NOME")).asString(),
                     sysdba ? QStringLiteral("Balconista") : logado);
            // The code check mirrors the name check: only SYSDBA ends up with the other seller's
            // code.
            QCOMPARE(rs.fieldByName(QStringLiteral("VENDEDOR_CODIGO")).asInteger() == m_outroVendedor, sysdba);

            // A clone of another seller's movement becomes the user's own.
            rs.cancel();
            rs.close();
            // The movement is written through m_dm, the SYSDBA connection, then moved to the other
            // seller and committed so the seller user's connection can read it.
            inserir(QStringLiteral("HISTORICO_ID, QUANTIDADE, VALOR"), QStringLiteral("1, 1, 2"));
            executar(QStringLiteral("UPDATE MOVIMENTO SET VENDEDOR_ID = (SELECT ID FROM VENDEDOR WHERE CODIGO = %1) "
                                    "WHERE ID = (SELECT MAX(ID) FROM MOVIMENTO)")
                         .arg(m_outroVendedor));
            m_dm.Conexao().commit();
            rs.commandText = rs.baseSql + QStringLiteral("WHERE M.ID = (SELECT MAX(ID) FROM MOVIMENTO)");
            rs.open();
            QCOMPARE(rs.fieldByName(QStringLiteral("VENDEDOR_NOME")).asString(), QStringLiteral("Balconista"));
            // The clone keeps the seller for SYSDBA but replaces it with the logged-in user for
            // anyone else.
            w.aClonar->trigger();
            QCOMPARE(rs.state(), DataState::Insert);
            QCOMPARE(rs.fieldByName(QStringLiteral("VENDEDOR_NOME")).asString(),
                     sysdba ? QStringLiteral("Balconista") : logado);
            rs.cancel();

            // F4 still fills the seller criteria.
            w.mostrarModal = [&](TfCadastro &) { escolher(); };
            w.pcCadastro->setCurrentWidget(w.tsPesquisa);
            w.eVendedorDe->setFocus();
            w.aVendedor->trigger();
            QCOMPARE(w.eVendedorDe->text(), QString::number(m_outroVendedor));
            w.close();
        }
        // Closing after the window is gone leaves both sets closed for the next row; the second
        // module is released when this slot returns.
        vendedores.close();
        rs.close();
    }

    // --- Search --------------------------------------------------------------------------------

    // The criteria: a supplier's (joined through the edition's product)
    // leaves out the payments without edition; the date and time pickers
    // apply only when ticked; choosing a mode unticks them.
    void criterios_data()
    {
        // Each case picks the criteria set in the window and the movements expected in and out of
        // the result.
        QTest::addColumn<QString>("caso");
        QTest::newRow("fornecedor") << "fornecedor";
        QTest::newRow("fornecedor e grupo") << "fornecedor e grupo";
        QTest::newRow("histórico") << "historico";
        QTest::newRow("só data de") << "data de";
        QTest::newRow("só hora até") << "hora ate";
    }

    void criterios()
    {
        QFETCH(QString, caso);
        // Subquery giving edition 8801's ID, pasted into the inserted rows.
        const QString edicao = QStringLiteral("(SELECT ID FROM EDICAO WHERE CODIGO = 8801)");
        // A payment into the account ten days ago in the morning, sales of an
        // edition three days ago at noon and today in the evening.
        const int pagamento = inserir(QStringLiteral("CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA"),
                                      QStringLiteral("1, 1, 1, 20, DATEADD(-10 DAY TO CURRENT_DATE), '08:00:00'"));
        const int antiga = inserir(QStringLiteral("EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA"),
                                   edicao + QStringLiteral(", 1, 1, 5, DATEADD(-3 DAY TO CURRENT_DATE), '12:00:00'"));
        const int hoje = inserir(QStringLiteral("EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA"),
                                 edicao + QStringLiteral(", 1, 1, 5, CURRENT_DATE, '23:59:58'"));
        // Committed so the searches below read the three movements as stored rows.
        m_dm.Conexao().commit();

        // Shown, the window reads no rows, whatever the set held before.
        RecordSet &rs = movimentos();
        // The set is opened on every movement first, so the empty set after showing proves that
        // showing the window cleared it.
        rs.commandText = rs.baseSql;
        rs.open();
        QVERIFY(!rs.isEmpty());
        // The time is taken just before the window is built; the "hora de" picker is expected
        // within 2 seconds of it.
        const QTime criada = QTime::currentTime();
        TfMovimento w(m_dm);
        QVERIFY(testdb::ativar(w));
        QVERIFY(rs.active() && rs.isEmpty());
        QVERIFY(qAbs(w.hora.dtpDe->time().secsTo(criada)) <= 2);
        QCOMPARE(w.data.dtpAte->date(), m_dm.sessao.Data);
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);

        QSet<int> dentro;
        QSet<int> fora;
        QStringList juncoes;
        if (caso == u"fornecedor" || caso == u"fornecedor e grupo") {
            w.eFornecedorDe->setText(QString::number(m_fornecedor));
            w.eFornecedorAte->setText(QString::number(m_fornecedor));
            // The supplier is reached through the edition's product, so the supplier criterion
            // adds this join; cases without such a criterion expect no joins.
            juncoes << QStringLiteral("JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID ");
            if (caso == u"fornecedor e grupo") {
                w.eGrupoDe->setText(QStringLiteral("1"));
                juncoes << QStringLiteral("JOIN GRUPO G ON G.ID = P.GRUPO_ID ");
            }
            dentro = {antiga, hoje};
            fora = {pagamento};
        } else if (caso == u"historico") {
            w.eHistoricoDe->setText(QStringLiteral("1"));
            w.eHistoricoAte->setText(QStringLiteral("1"));
            dentro = {pagamento, antiga, hoje};
        } else if (caso == u"data de") {
            // From five days ago: the payment, 10 days back, is out; the sales 3 days back and
            // today are in.
            w.data.dtpDe->setDate(m_dm.sessao.Data.addDays(-5));
            w.data.cbDe->setChecked(true);
            dentro = {antiga, hoje};
            fora = {pagamento};
        } else {
            // Up to 13:00: the 08:00 and 12:00 rows are in, the 23:59:58 one is out.
            w.hora.dtpAte->setTime(QTime(13, 0));
            w.hora.cbAte->setChecked(true);
            dentro = {pagamento, antiga};
            fora = {hoje};
        }
        QVERIFY(w.aPesquisar->isEnabled());
        const QString sql = w.painel->comandoFiltro();
        // Cutting the plain select off the front leaves the joins followed by the WHERE clause.
        // With no joins "WHERE " sits at position 0, and left(0) gives the empty text that joining
        // an empty list gives.
        const QString partes = sql.mid(w.SelectTodos.size());
        QCOMPARE(partes.left(partes.indexOf(QLatin1String("WHERE "))), juncoes.join(QString()));
        w.aPesquisar->trigger();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        // Movements saved by earlier tests may also be listed, so only inclusion and exclusion of
        // the three rows are checked, then every listed row is tested against the criterion.
        const QSet<int> vistos = listados();
        QVERIFY(vistos.contains(dentro));
        QVERIFY(!vistos.intersects(fora));
        // Every row listed meets the criterion.
        for (int i = 0; i < rs.recordCount(); ++i) {
            // Reads a column of row i by index without moving the set's cursor.
            const auto valor = [&](const char *n) { return rs.valueAt(i, campo(rs, n).index()); };
            if (caso.startsWith(u"fornecedor")) {
                // A row reached through the supplier join must have an edition.
                QVERIFY(!valor("EDICAO_ID").isNull());
            } else if (caso == u"historico") {
                QCOMPARE(valor("HISTORICO_CODIGO").toInt(), 1);
            } else if (caso == u"data de") {
                QVERIFY(valor("DATA").toDate() >= m_dm.sessao.Data.addDays(-5));
            } else {
                QVERIFY(valor("HORA").toTime() <= QTime(13, 0));
            }
        }

        // Choosing a mode empties the edits and unticks the pickers.
        w.painel->rbTodos->click();
        for (QCheckBox *c : {w.data.cbDe, w.data.cbAte, w.hora.cbDe, w.hora.cbAte}) {
            QVERIFY(!c->isChecked());
        }
        QVERIFY(w.eFornecedorDe->text().isEmpty() && w.eHistoricoDe->text().isEmpty());

        // Shown again, it starts over without rows.
        w.hide();
        // Showing the window again must leave the set open and empty, as on the first showing.
        QVERIFY(testdb::ativar(w));
        QVERIFY(rs.active() && rs.isEmpty());
    }
};

// Builds the application object Qt widgets need and runs every test slot of TstMovimento.
QTEST_MAIN(TstMovimento)
#include "tst_movimento.moc"
