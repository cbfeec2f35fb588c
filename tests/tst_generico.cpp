/*
 * Tests the generic search: how a saved SQL text is classed as query, block or script, how a
 * script is cut at ";" outside literals and comments and run as one unit, how a query opens the
 * shared set `cdsGenerico` and saves edits back, and the `TfGenerico` window. Each test starts
 * from `init`, which closes that set, clears the recorded messages and refills TG_ITEM with the
 * rows A/1.50/a and B/2.00/-. `rodar` saves the text as a new search and runs it by its id, and
 * `itens` reads the table back so each test can compare it.
 */
#include "Janela.h"
#include "TestDb.h"

#include "app/Principal.h"
#include "app/Programa.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/Generico.h"
#include "base/Prompt.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/DbError.h"
#include "db/Services.h"
#include "forms/Generico.h"
#include "forms/PainelPesquisa.h"
#include "forms/Pesquisas.h"
#include "widgets/Teclado.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using generico::Tipo;

// QTest data columns and QFETCH need the enum registered as a metatype, so `Tipo` can sit in the
// classification table.
Q_DECLARE_METATYPE(generico::Tipo)

namespace {

// The restricted login used by `restrictedUserStartsThePositionAgain`. It is dropped before being
// created and again in `cleanupTestCase`, so `addUser` works even if an earlier run left the user
// behind.
const QString kUsuario = QStringLiteral("VTG_RESTRITO");
const QString kSenha = QStringLiteral("senha1");

using testdb::apagarUsuario;

} // namespace

// The fixture from `testdb::Banco` gives `m_dm`, the database and the recorded prompts. Tests that
// open windows also rely on the factory installed in `initTestCase`.
class TstGenerico : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    // Runs directly on the main connection. Callers ignore the returned count and use it only for
    // setup.
    int executar(const QString &sql) { return m_dm.Conexao().execute(sql); }

    // Searches default to the window "Genérico". `windowRunsTheChosenSearch` saves one for
    // "Assunto" to show that the list keeps only these. The returned id is what
    // `generico::executar` takes.
    int gravarPesquisa(const QString &nome, const QString &sql, const QString &janela = QStringLiteral("Genérico"))
    {
        return testdb::gravarPesquisa(m_dm, nome, janela, sql);
    }

    // The rows of the fixture table, "NOME/VALOR/OBS" in name order (NULL as "-").
    QStringList itens()
    {
        QStringList linhas;
        // Sorting by NOME then OBS keeps twin rows and inserted rows in a fixed order. Casting
        // NUMERIC(15,2) to text keeps both places, so 1.5 reads "1.50" and ('A', 1.5, 'a') becomes
        // "A/1.50/a".
        const auto r = m_dm.Conexao().query(
            QStringLiteral("SELECT NOME, CAST(VALOR AS VARCHAR(20)), COALESCE(OBS, '-') FROM TG_ITEM ORDER BY NOME, OBS"));
        for (const auto &l : r.rows) {
            linhas << l[0].toString() + u'/' + l[1].toString() + u'/' + l[2].toString();
        }
        return linhas;
    }

    generico::Resultado rodar(const QString &sql)
    {
        // Each run saves a new search named "Teste 1", "Teste 2" and so on. `m_numero` is never
        // reset, so names stay distinct even though PESQUISA is only cleared by the window tests.
        return generico::executar(m_dm, gravarPesquisa(QStringLiteral("Teste %1").arg(++m_numero), sql));
    }
    int m_numero = 0;

private slots:
    void initTestCase()
    {
        // User-scope settings go to a temporary directory, so no setting persists outside the run.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Modifier keys always read as none, so behaviour that checks for held keys is the same on
        // every run.
        teclado::substituir([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        QVERIFY(criarBanco(QStringLiteral("tst_generico")));
        // F9 opens the saved searches' window through the program's factory.
        instalarFabricaJanelas(&janelasDoPrograma());
        // No key: rows alike are possible, as in any table a query may show.
        executar(QStringLiteral("CREATE TABLE TG_ITEM (NOME VARCHAR(30), VALOR NUMERIC(15, 2), OBS VARCHAR(20))"));
    }

    void cleanupTestCase()
    {
        // The generic set and the searches' set are closed before the database is dropped, so
        // nothing is left open on it.
        generico::fechar(m_dm);
        m_dm.cdsPesquisa->close();
        apagarBanco();
        apagarUsuario(kUsuario);
    }

    void init()
    {
        // Every test starts with no recorded messages and the generic set closed, whatever the
        // test before it left.
        m_respostas.vistas.clear();
        generico::fechar(m_dm);
        executar(QStringLiteral("DELETE FROM TG_ITEM"));
        executar(QStringLiteral("INSERT INTO TG_ITEM (NOME, VALOR, OBS) VALUES ('A', 1.5, 'a')"));
        executar(QStringLiteral("INSERT INTO TG_ITEM (NOME, VALOR, OBS) VALUES ('B', 2, NULL)"));
    }

    // What a saved text is decides how it runs: its first word after blanks
    // and comments, in any case; a SUSPEND counts only outside literals and comments.
    void tellsQueriesBlocksAndScriptsApart_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Tipo>("tipo");
        QTest::newRow("lower-case select") << "  select * from TG_ITEM" << Tipo::Consulta;
        // Block and line comments before the first word are skipped. RDB$DATABASE is the one-row
        // Firebird system table.
        QTest::newRow("select after comments") << "/* lista; */ -- nota\n\tSELECT 1 FROM RDB$DATABASE" << Tipo::Consulta;
        QTest::newRow("common table expression")
            << "with T AS (SELECT 1 AS N FROM RDB$DATABASE) SELECT N FROM T" << Tipo::Consulta;
        QTest::newRow("block with suspend")
            << "execute block returns (N INTEGER) as begin N = 1; suspend; end" << Tipo::Consulta;
        // A SUSPEND inside a comment doesn't turn a block into a query.
        QTest::newRow("suspend only in a comment") << "EXECUTE BLOCK AS BEGIN /* SUSPEND */ END" << Tipo::Bloco;
        QTest::newRow("suspend only in a literal")
            << "EXECUTE BLOCK AS DECLARE T VARCHAR(9) = 'SUSPEND'; BEGIN END" << Tipo::Bloco;
        // Only the first word counts, so "SELECT" inside a literal keeps this a script.
        QTest::newRow("update naming select") << "UPDATE TG_ITEM SET OBS = 'SELECT'" << Tipo::Script;
        // The first word must be the whole word SELECT. A longer word that starts with it is a
        // script.
        QTest::newRow("word starting with select") << "SELECTED" << Tipo::Script;
    }
    void tellsQueriesBlocksAndScriptsApart()
    {
        QFETCH(QString, sql);
        QFETCH(Tipo, tipo);
        QCOMPARE(generico::tipoDe(sql), tipo);
    }

    void cutsScriptsOnlyOutsideLiteralsAndComments_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("partes");
        QTest::newRow("last piece without ;") << "A ;\n B" << QStringList{"A", "B"};
        QTest::newRow("final ;") << "A;" << QStringList{"A"};
        QTest::newRow("; in a literal") << "X = 'a;b'; Y" << QStringList{"X = 'a;b'", "Y"};
        QTest::newRow("; in a quoted name") << "SELECT \"A;B\" FROM T" << QStringList{"SELECT \"A;B\" FROM T"};
        // A line comment ends at its newline, so the ";" after it cuts the text. A comment opening
        // a piece stays with that piece.
        QTest::newRow("; in comments") << "A -- c;d\n; /* e;f */ B" << QStringList{"A -- c;d", "/* e;f */ B"};
        // Pieces that are empty or hold only a comment are dropped, so this text yields the single
        // piece "A".
        QTest::newRow("blank and comment-only pieces") << "A;; \n ;-- fim\n" << QStringList{"A"};
    }
    void cutsScriptsOnlyOutsideLiteralsAndComments()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, partes);
        QCOMPARE(generico::partes(sql), partes);
    }

    // Every piece runs, the last one without ";" too, a ";" inside a
    // literal stays in it, and the rows affected are added up.
    void scriptRunsEveryPieceAndAddsTheRows()
    {
        const auto r = rodar(QStringLiteral("update TG_ITEM set OBS = 'x;y' where NOME = 'A';\n"
                                            "-- os dois\nINSERT INTO TG_ITEM (NOME, VALOR) VALUES ('C', 3);\n"
                                            "update TG_ITEM set VALOR = VALOR + 1"));
        QCOMPARE(r.tipo, Tipo::Script);
        // The first update matches A (1), the insert adds C (1), and the last update touches all
        // three rows (3).
        QCOMPARE(r.registros, 1 + 1 + 3);
        QCOMPARE(generico::aviso(r), (generico::Aviso{QStringLiteral("Total"), QStringLiteral("5 registro processado.")}));
        // A: 1.50 + 1 = 2.50, keeping 'x;y' whole. B: 2 + 1 = 3.00. C: inserted with 3, then 3 + 1
        // = 4.00.
        QCOMPARE(itens(), (QStringList{"A/2.50/x;y", "B/3.00/-", "C/4.00/-"}));
    }

    void statementMatchingNothingReportsZero()
    {
        const auto r = rodar(QStringLiteral("UPDATE TG_ITEM SET OBS = 'z' WHERE NOME = 'nenhum';"));
        // Even when nothing matches, the total is still shown, as 0.
        QCOMPARE(generico::aviso(r).texto, QStringLiteral("0 registro processado."));
        QCOMPARE(itens(), (QStringList{"A/1.50/a", "B/2.00/-"}));
    }

    // A failing piece undoes the pieces before it; the message names it and
    // carries the server's words.
    void failingPieceLeavesNothingApplied()
    {
        const QStringList antes = itens();
        try {
            rodar(QStringLiteral("DELETE FROM TG_ITEM WHERE NOME = 'A';\n"
                                 "UPDATE TG_ITEM SET NADA = 1;\n"
                                 "DELETE FROM TG_ITEM"));
            // Reaching this line means the script was not stopped by the bad column in piece 2.
            QFAIL("the script ran");
        } catch (const Erro &e) {
            // Pieces are numbered from 1, and the message quotes the failing piece's text without
            // its ";".
            QVERIFY2(e.message().contains(QStringLiteral("instrução 2 (UPDATE TG_ITEM SET NADA = 1)")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("NADA")) && e.message().contains(QLatin1String("Column unknown")),
                     qPrintable(e.message()));
        }
        // The DELETE of A in piece 1 is undone, and no transaction is left open on the connection.
        QCOMPARE(itens(), antes);
        QVERIFY(!m_dm.Conexao().inTransaction());
    }

    // A block runs whole, once, its own ";" included; with SUSPEND it is a query.
    void blocksRunOnceOrOpenAsQueries()
    {
        // The block's inner ";" characters don't cut it: C is inserted and B updated in one run.
        const auto r = rodar(QStringLiteral("EXECUTE BLOCK AS BEGIN INSERT INTO TG_ITEM (NOME, VALOR) VALUES ('C', 7); "
                                            "UPDATE TG_ITEM SET OBS = 'b' WHERE NOME = 'B'; END"));
        QCOMPARE(r.tipo, Tipo::Bloco);
        QCOMPARE(generico::aviso(r),
                 (generico::Aviso{QStringLiteral("Concluído"), QStringLiteral("Concluído com sucesso.")}));
        QCOMPARE(itens(), (QStringList{"A/1.50/a", "B/2.00/b", "C/7.00/-"}));

        // With SUSPEND the same construct opens as a query of two rows. `itens` staying at 3 rows
        // shows it wrote nothing.
        const auto q = rodar(QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; "
                                            "N = 2; SUSPEND; END"));
        QCOMPARE(q.tipo, Tipo::Consulta);
        RecordSet &rs = *m_dm.cdsGenerico;
        QVERIFY(rs.active());
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(itens().size(), 3);
    }

    // A query opens the generic set: each run numbers its rows from 1 again,
    // and exact decimals are edited and shown with two places.
    void queryNumbersRowsFromOneAndFormatsDecimals()
    {
        RecordSet &rs = *m_dm.cdsGenerico;
        for (int vez = 0; vez < 2; ++vez) {
            // SEQ_POSICAO is not reset between the two passes, yet both passes read POSICAO 1 and
            // 2. So each run must start the sequence again before opening.
            const auto r = rodar(QStringLiteral("select NEXT VALUE FOR SEQ_POSICAO AS POSICAO, NOME, VALOR "
                                                "FROM TG_ITEM ORDER BY NOME"));
            QCOMPARE(r.tipo, Tipo::Consulta);
            QCOMPARE(generico::aviso(r).texto, QString());
            QCOMPARE(rs.recordCount(), 2);
            rs.first();
            QCOMPARE(rs.fieldByName(QStringLiteral("POSICAO")).asInteger(), 1);
            rs.last();
            QCOMPARE(rs.fieldByName(QStringLiteral("POSICAO")).asInteger(), 2);
        }
        const Field &valor = rs.fieldByName(QStringLiteral("VALOR"));
        // The NUMERIC(15,2) column gets two-place formats. The text column NOME gets no display
        // format.
        QCOMPARE(valor.editFormat, QStringLiteral("0.00"));
        QCOMPARE(valor.displayFormat, QStringLiteral(",##0.00"));
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).displayFormat, QString());
    }

    void queryThatDoesNotCompileFailsWithTheServersText()
    {
        try {
            // A query that fails to compile raises `db::DbError` with the server's text, not the
            // `Erro` raised for a failing script piece.
            rodar(QStringLiteral("SELECT NADA FROM TG_ITEM"));
            QFAIL("the query opened");
        } catch (const db::DbError &e) {
            QVERIFY2(e.message().contains(QLatin1String("NADA")), qPrintable(e.message()));
        }
    }

    // A row with an empty column is found by it and really saved.
    void editedRowWithNullColumnIsSaved()
    {
        // TG_ITEM has no key, so a row is found by its column values. B's OBS is NULL, and an
        // equality test on it would match nothing.
        rodar(QStringLiteral("SELECT NOME, VALOR, OBS FROM TG_ITEM ORDER BY NOME"));
        RecordSet &rs = *m_dm.cdsGenerico;
        rs.last();
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("B"));
        rs.edit();
        rs.fieldByName(QStringLiteral("VALOR")).setValue(9);
        rs.post();
        // The save reports 0, and the table read back shows the change really landed.
        QCOMPARE(rs.applyUpdates(0), 0);
        QCOMPARE(itens(), (QStringList{"A/1.50/a", "B/9.00/-"}));
        // And the empty column itself takes a value.
        rs.edit();
        // The second save finds B by its values after the first save, with OBS still NULL and
        // VALOR now 9.
        rs.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("nova"));
        rs.post();
        QCOMPARE(rs.applyUpdates(0), 0);
        QCOMPARE(itens(), (QStringList{"A/1.50/a", "B/9.00/nova"}));
    }

    // Two rows alike: saving one would change both, so nothing is saved.
    void rowWithATwinIsRefused_data()
    {
        QTest::addColumn<bool>("excluir");
        QTest::newRow("edited") << false;
        QTest::newRow("deleted") << true;
    }
    void rowWithATwinIsRefused()
    {
        QFETCH(bool, excluir);
        // Adds a second B/2.00/- so the last row has an identical twin.
        executar(QStringLiteral("INSERT INTO TG_ITEM (NOME, VALOR, OBS) VALUES ('B', 2, NULL)"));
        const QStringList antes = itens();
        rodar(QStringLiteral("SELECT NOME, VALOR, OBS FROM TG_ITEM ORDER BY NOME"));
        RecordSet &rs = *m_dm.cdsGenerico;
        rs.last();
        if (excluir) {
            rs.remove();
        } else {
            rs.edit();
            rs.fieldByName(QStringLiteral("VALOR")).setValue(5);
            rs.post();
        }
        try {
            rs.applyUpdates(0);
            QFAIL("the save passed");
        } catch (const Erro &e) {
            // Applying would change both rows, so it is refused and the message gives the count of
            // identical rows.
            QVERIFY2(e.message().contains(QLatin1String("2 registros iguais")), qPrintable(e.message()));
        }
        // The table is untouched and the change stays pending in the set (one change), so it can
        // be saved again or cancelled.
        QCOMPARE(itens(), antes);
        QCOMPARE(rs.changeCount(), 1);
    }

    // Columns from several tables (or computed ones) have no table to go to.
    void rowsOfSeveralTablesAreReadOnly()
    {
        // PESQUISA has rows here because `rodar` has just saved this very search. The cross join
        // therefore returns rows whose columns come from two tables.
        rodar(QStringLiteral("SELECT I.NOME, P.NOME AS PESQUISA FROM TG_ITEM I CROSS JOIN PESQUISA P"));
        RecordSet &rs = *m_dm.cdsGenerico;
        QVERIFY(rs.recordCount() > 0);
        rs.edit();
        rs.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Z"));
        rs.post();
        QVERIFY_THROWS_EXCEPTION(Erro, rs.applyUpdates(0));
        QCOMPARE(itens(), (QStringList{"A/1.50/a", "B/2.00/-"}));
        // The refused change is discarded, so nothing pending is left in the shared set.
        rs.cancelUpdates();
    }

    // The position sequence goes back to 0 for a user who may only use it:
    // such a user may not alter it (SET GENERATOR, ALTER SEQUENCE).
    void restrictedUserStartsThePositionAgain()
    {
        apagarUsuario(kUsuario);
        db::Services(testdb::server(), QStringLiteral("SYSDBA"), testdb::password())
            .addUser({kUsuario, {}, {}, {}, false}, kSenha);
        db::Connection &c = m_dm.Conexao();
        // The restricted user is granted only SELECT on each user table. It gets no UPDATE and no
        // right to alter the sequence.
        const auto tabelas = c.query(
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (const auto &t : tabelas.rows) {
            c.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t[0].toString(), kUsuario));
        }
        c.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO) "
                                 "VALUES (:NOME, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0)"),
                  {{"NOME", kUsuario}});
        const int id = gravarPesquisa(QStringLiteral("Posições"),
                                      QStringLiteral("SELECT NEXT VALUE FOR SEQ_POSICAO AS POSICAO FROM TG_ITEM"));
        // Advancing the sequence as the owner makes sure a later 1 comes from a restart, not from
        // the sequence's own start.
        executar(QStringLiteral("SELECT NEXT VALUE FOR SEQ_POSICAO FROM TG_ITEM"));

        testdb::Respostas respostas;
        TdmA dm;
        // A second data module is logged in as the restricted user, while `m_dm` stays on the
        // owner's connection.
        QVERIFY(testdb::iniciar(dm, respostas, m_params, kUsuario, kSenha));
        // Confirms this user really cannot restart the sequence itself.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 dm.Conexao().execute(QStringLiteral("ALTER SEQUENCE SEQ_POSICAO RESTART WITH 0")));
        for (int vez = 0; vez < 2; ++vez) {
            generico::executar(dm, id);
            RecordSet &rs = *dm.cdsGenerico;
            rs.first();
            // Both runs by the restricted session still number from 1.
            QCOMPARE(rs.fieldByName(QStringLiteral("POSICAO")).asInteger(), 1);
        }
        generico::fechar(dm);
    }

    // The window: only the saved searches of "Genérico", read when the list
    // drops down, in name order; searching needs one chosen; a query shows
    // the list, a script its total.
    void windowRunsTheChosenSearch()
    {
        // Emptying PESQUISA leaves the list with just the searches saved here.
        executar(QStringLiteral("DELETE FROM PESQUISA"));
        gravarPesquisa(QStringLiteral("Zeta itens"), QStringLiteral("SELECT NOME, VALOR, OBS FROM TG_ITEM ORDER BY NOME"));
        gravarPesquisa(QStringLiteral("Alfa zera"), QStringLiteral("UPDATE TG_ITEM SET VALOR = 0;"));
        gravarPesquisa(QStringLiteral("Outra janela"), QStringLiteral("SELECT * FROM ASSUNTO"), QStringLiteral("Assunto"));
        TfGenerico w(m_dm);
        QVERIFY(testdb::ativar(w));
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsPesquisa);
        QCOMPARE(QApplication::focusWidget(), w.painel->cbPersonalizada);
        QVERIFY(!w.pcCadastro->isTabVisible(w.pcCadastro->indexOf(w.tsFormulario)));
        QVERIFY(!w.aPesquisar->isEnabled());
        // The list is read only when it drops down, so it is still empty here.
        QCOMPARE(w.painel->cbPersonalizada->count(), 0);

        // Clicking opens the popup, which loads the list. Hiding it lets the test go on.
        QTest::mouseClick(w.painel->cbPersonalizada, Qt::LeftButton);
        w.painel->cbPersonalizada->hidePopup();
        QComboBox *cb = w.painel->cbPersonalizada;
        QCOMPARE(cb->count(), 2);
        // Name order puts "Alfa zera" first although it was saved second, and the "Assunto" search
        // is absent.
        QCOMPARE(cb->itemText(0), QStringLiteral("Alfa zera"));
        QCOMPARE(cb->itemText(1), QStringLiteral("Zeta itens"));

        cb->setCurrentIndex(1);
        QVERIFY(w.aPesquisar->isEnabled());
        w.aPesquisar->trigger();
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        RecordSet &rs = w.registros();
        QCOMPARE(rs.recordCount(), 2);
        rs.first();
        rs.edit();
        rs.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("aplicado"));
        w.aAplicar->trigger();
        // Applying an edit made in the list shows no message.
        QCOMPARE(m_respostas.vistas, QStringList());
        QCOMPARE(itens(), (QStringList{"A/1.50/aplicado", "B/2.00/-"}));

        cb->setCurrentIndex(0);
        w.aPesquisar->trigger();
        // Only the last recorded message is checked, written as title and text joined by "|".
        QCOMPARE(m_respostas.vistas.value(m_respostas.vistas.size() - 1), QStringLiteral("Total|2 registro processado."));
        QCOMPARE(itens(), (QStringList{"A/0.00/aplicado", "B/0.00/-"}));

        QVERIFY(w.close());
        // Closing the window also closes the shared generic set.
        QVERIFY(!m_dm.cdsGenerico->active());
    }

    // F9 edits the chosen search in the window "Pesquisa"; the search left
    // current there is chosen again when it closes.
    void f9ChoosesTheSearchEditedAgain()
    {
        executar(QStringLiteral("DELETE FROM PESQUISA"));
        gravarPesquisa(QStringLiteral("Beta"), QStringLiteral("SELECT NOME FROM TG_ITEM"));
        gravarPesquisa(QStringLiteral("Gama"), QStringLiteral("SELECT OBS FROM TG_ITEM"));
        TfGenerico w(m_dm);
        QVERIFY(testdb::ativar(w));
        QComboBox *cb = w.painel->cbPersonalizada;
        // Loads the list without dropping it down: Beta at 0, Gama at 1.
        w.painel->carregarPersonalizadas(true);
        cb->setCurrentIndex(1);
        QString vista;
        // Runs for each window that is shown and ignores any that is not `TfPesquisa`. It records
        // the current search, renames it to "Alfa", saves it and closes the window.
        testdb::Vigia vigia([&](QWidget &janela) {
            auto *p = qobject_cast<TfPesquisa *>(&janela);
            if (!p) {
                return;
            }
            RecordSet &rs = p->registros();
            vista = rs.fieldByName(QStringLiteral("NOME")).asString();
            rs.edit();
            rs.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Alfa"));
            rs.post();
            rs.applyUpdates(0);
            p->close();
        });
        w.aPesquisa->trigger();
        // The "Pesquisa" window opened on the search chosen in the list.
        QCOMPARE(vista, QStringLiteral("Gama"));
        QCOMPARE(cb->count(), 2);
        QCOMPARE(cb->currentText(), QStringLiteral("Alfa"));
        // After the window closes, the list is reloaded. The renamed search now sorts first, and
        // it is chosen and can be run.
        QCOMPARE(cb->currentIndex(), 0);
        QVERIFY(w.aPesquisar->isEnabled());
        QVERIFY(w.close());
    }

    // "Genérico..." of the main window opens the window.
    void mainWindowOpensIt()
    {
        TfPrincipal p(m_dm);
        // Without the program's windows registered, the main window's action would have no window
        // to open.
        registrarJanelas(p);
        QAction *a = p.acao(QStringLiteral("aGenerico"));
        QVERIFY(a->isEnabled());
        a->trigger();
        // The window opened by an action is looked up by that action's name.
        auto *w = qobject_cast<TfGenerico *>(p.janela(QStringLiteral("aGenerico")));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->close());
    }
};

QTEST_MAIN(TstGenerico)
#include "tst_generico.moc"
