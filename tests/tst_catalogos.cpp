/*
 * Qt Test suite that drives the catalog windows and their search panel against a test database
 * that initTestCase creates and seeds. Each test sets the panel's mode buttons, code and name
 * fields or saved-search combo, runs a search or count, then checks the rows in the shared record
 * sets of m_dm and the messages recorded in m_respostas.vistas as "title|text". init clears those
 * messages and closes cdsAssunto and cdsPesquisa, so each test's results come only from its own
 * search. Saved searches written by one test stay in the database for the later ones, which is why
 * tests pick them by name.
 */
#include "TestDb.h"
#include "app/Programa.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "forms/PainelPesquisa.h"
#include "forms/Pesquisas.h"
#include "widgets/Teclado.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Reads the text of one field for each record by index, from 0 to recordCount() - 1, so the list
// follows the set's row order; an empty set gives an empty list.
QStringList coluna(RecordSet &rs, const QString &campo)
{
    QStringList valores;
    for (int i = 0; i < rs.recordCount(); ++i) {
        valores << rs.fieldByName(campo).textAt(i);
    }
    return valores;
}

// Exactly 28 characters, including the trailing space, which is the prefix length that the name
// search keeps.
const QString Nome28 = QStringLiteral("Assuntos de teste compridos ");

} // namespace

// Uses m_dm and m_respostas from testdb::Banco; every test window is built over that same m_dm, so
// the record sets the tests inspect belong to it.
class TstCatalogos : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    // Runs SQL straight on the connection, bypassing the record sets, to seed or clean tables.
    int executar(const QString &sql) { return m_dm.Conexao().execute(sql); }
    // Reads the first field of the result as an integer; the tests use it for COUNT(*) queries.
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }

    // Returns the new saved search's ID, which later tests compare with the PESQUISA row and with
    // the panel's selection.
    int gravarPesquisa(const QString &nome, const QString &janela, const QString &sql)
    {
        return testdb::gravarPesquisa(m_dm, nome, janela, sql);
    }

    // Drops the saved-search list open as the user would, which reads it.
    static void abrirLista(TfAssunto &w)
    {
        // The window must be active before the click so that the combo really receives it.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // Clicking the combo is what selects the saved-search mode and loads the list; the test
        // for ORDER BY checks rbPersonalizada afterwards.
        QTest::mouseClick(w.painel->cbPersonalizada, Qt::LeftButton);
        w.painel->cbPersonalizada->hidePopup();
    }

private slots:
    void initTestCase()
    {
        // Redirects native user settings into the temporary directory, which lives as long as the
        // test object.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Code that asks teclado for the keyboard modifiers gets none, whatever keys are
        // physically held.
        teclado::substituir([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        QVERIFY(criarBanco(QStringLiteral("tst_catalogos")));
        // F9 opens the saved searches' window through the program's factory.
        instalarFabricaJanelas(&janelasDoPrograma());
        // Seeds codes 2 to 9 named "Assunto 2" through "Assunto 9", the rows that the code and
        // name tests count.
        for (int codigo = 2; codigo <= 9; ++codigo) {
            executar(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (%1, 'Assunto %1')").arg(codigo));
        }
        // Code 20 gets the 28-character prefix followed by "xy", the only row the long-name test
        // may find.
        executar(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (20, '%1xy')").arg(Nome28));
        // Each of the five catalog tables gets codes 11 to 13, so opening any window with code 12
        // finds exactly one row.
        for (const char *tabela : {"ASSUNTO", "AUTOR", "EDITORA", "GRUPO", "HISTORICO"}) {
            for (int codigo = 11; codigo <= 13; ++codigo) {
                executar(QStringLiteral("INSERT INTO %1 (CODIGO, NOME) VALUES (%2, 'Linha %2')")
                             .arg(QLatin1String(tabela))
                             .arg(codigo));
            }
        }
    }

    void cleanupTestCase()
    {
        // Closes each shared set, including the ones the catalog tests leave open, before the
        // database is dropped.
        for (const char *nome : {"cdsAssunto", "cdsAutor", "cdsEditora", "cdsGrupo", "cdsHistorico", "cdsPesquisa"}) {
            m_dm.registro(QLatin1String(nome)).close();
        }
        apagarBanco();
    }

    void init()
    {
        m_respostas.vistas.clear();
        m_dm.cdsAssunto->close();
        m_dm.cdsPesquisa->close();
    }

    // The search action is enabled for "all rows" mode, for filter mode with any typed text, and
    // for saved mode only once a search is chosen.
    void searchIsEnabledOnlyWithSomethingToSearch_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("escolhida");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("filter, nothing typed") << "rbFiltro"
                                               << ""
                                               << "" << false << false;
        QTest::newRow("filter, a code") << "rbFiltro"
                                        << "3"
                                        << "" << false << true;
        QTest::newRow("filter, a name") << "rbFiltro"
                                        << ""
                                        << "Rev" << false << true;
        QTest::newRow("all rows") << "rbTodos"
                                  << ""
                                  << "" << false << true;
        QTest::newRow("saved, none chosen") << "rbPersonalizada"
                                            << ""
                                            << "" << false << false;
        QTest::newRow("saved, one chosen") << "rbPersonalizada"
                                           << ""
                                           << "" << true << true;
    }

    void searchIsEnabledOnlyWithSomethingToSearch()
    {
        QFETCH(QString, modo);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QFETCH(bool, escolhida);
        QFETCH(bool, habilitado);
        TfAssunto w(m_dm);
        // The radio button is found by the object name given in the data row.
        w.findChild<QRadioButton *>(modo)->setChecked(true);
        w.painel->eCodigoAte->setText(codigo);
        w.painel->eNome->setText(nome);
        if (escolhida) {
            // One item carrying ID 1 is selected; only the enabled state is checked, so no saved
            // row with that ID is needed.
            w.painel->cbPersonalizada->addItem(QStringLiteral("Qualquer"), 1);
            w.painel->cbPersonalizada->setCurrentIndex(0);
        }
        // The toolbar action and the panel's button must agree.
        QCOMPARE(w.aPesquisar->isEnabled(), habilitado);
        QCOMPARE(w.painel->bPesquisar->isEnabled(), habilitado);
    }

    // A window with more criteria than its height shows keeps "Todos" and
    // the buttons in sight; only the criteria scroll.
    void theButtonsStayInSightWithManyCriteria()
    {
        TfAssunto w(m_dm);
        // Thirty extra criteria at a height of 500 pixels are more than the window can show at
        // once.
        for (int i = 0; i < 30; ++i) {
            w.painel->adicionarControle(QStringLiteral("Critério %1").arg(i), new QLineEdit);
        }
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        QApplication::processEvents();
        for (QWidget *c : std::initializer_list<QWidget *>{w.painel->rbTodos, w.painel->rbPersonalizada, w.painel->bPesquisar,
                                                           w.painel->bContar}) {
            // A non-empty visible region means part of the widget is on screen; the object name
            // identifies the failing one.
            QVERIFY2(!c->visibleRegion().isEmpty(), qPrintable(c->objectName()));
        }
    }

    void aCodeTypedOnceIsSearchedAlone()
    {
        TfAssunto w(m_dm);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // Typing 5 in the "from" field and then moving focus away copies it to the "to" field,
        // giving the range 5 to 5.
        w.painel->eCodigoDe->setFocus();
        QTest::keyClick(w.painel->eCodigoDe, Qt::Key_5);
        w.painel->eNome->setFocus();
        QCOMPARE(w.painel->eCodigoAte->text(), QStringLiteral("5"));
        QTest::mouseClick(w.painel->bPesquisar, Qt::LeftButton);
        QCOMPARE(coluna(*m_dm.cdsAssunto, QStringLiteral("CODIGO")), QStringList{QStringLiteral("5")});
        // A search that finds rows switches the window to the list tab.
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
    }

    void codeAndNameBuildOneStatement()
    {
        TfAssunto w(m_dm);
        w.painel->eCodigoDe->setText(QStringLiteral("3"));
        w.painel->eNome->setText(QStringLiteral("Assunto "));
        // Only CODIGO_DE appears because setText does not fire the focus-out copy, so the "to"
        // field stays empty.
        QCOMPARE(w.painel->comandoFiltro(),
                 QStringLiteral("SELECT ID, CODIGO, NOME FROM ASSUNTO WHERE CODIGO >= :CODIGO_DE AND NOME LIKE :NOME "));
        w.painel->pesquisar();
        QCOMPARE(m_dm.cdsAssunto->commandText, w.painel->comandoFiltro());
        // With ":NOME" bound to "%Assunto %", codes 3 to 9 match, which is 7 rows; "Assuntos de …"
        // has no space after "Assunto", so it does not.
        QCOMPARE(m_dm.cdsAssunto->recordCount(), 7); // "Assunto 3" … "Assunto 9"
    }

    void aLongNameIsSearchedByItsFirst28Characters()
    {
        TfAssunto w(m_dm);
        // The row's name ends in "xy"; the two characters typed after the 28 differ.
        w.painel->eNome->setText(Nome28 + QStringLiteral("zz"));
        // Typing the 28 characters plus "zz" binds '%' + the first 28 + '%', so the "zz" is
        // dropped and the row ending in "xy" still matches.
        QCOMPARE(w.painel->parametrosFiltro().value(QStringLiteral("NOME")).toString(), u'%' + Nome28 + u'%');
        w.painel->pesquisar();
        QCOMPARE(coluna(*m_dm.cdsAssunto, QStringLiteral("CODIGO")), QStringList{QStringLiteral("20")});
    }

    void allRowsClearsTheCriteriaAndCountCoversTheTable()
    {
        TfAssunto w(m_dm);
        w.show();
        w.painel->eCodigoDe->setText(QStringLiteral("2"));
        w.painel->eNome->setText(QStringLiteral("Assunto"));
        QTest::mouseClick(w.painel->rbTodos, Qt::LeftButton);
        QVERIFY(w.painel->rbTodos->isChecked());
        QVERIFY(w.painel->eCodigoDe->text().isEmpty());
        QVERIFY(w.painel->eNome->text().isEmpty());
        w.painel->eCodigoDe->setText(QStringLiteral("2"));
        w.painel->bContar->click();
        const int total = escalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO"));
        // The table holds at least 8 seeded names, the long name and 3 "Linha" rows, so a count
        // over the whole table exceeds 10.
        QVERIFY(total > 10);
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Total Registro|%1").arg(total)});
    }

    // A count is read with its thousands grouped.
    void aLargeCountGroupsItsThousands()
    {
        // Inserts codes 1001 to 2230, which is 1230 rows; the next assertion fixes the table at
        // 1234, so the expected text is known.
        executar(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1001; BEGIN "
            "WHILE (I <= 2230) DO BEGIN INSERT INTO GRUPO (CODIGO, NOME) VALUES (:I, 'Grupo ' || :I); I = I + 1; END END"));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO")), 1234);
        TfGrupo w(m_dm);
        w.show();
        w.painel->bContar->click();
        // 1234 is shown with a dot grouping its thousands.
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Total Registro|1.234")});
        // init does not close cdsGrupo, so the extra rows are removed and the set closed here
        // before the groups window is opened again.
        executar(QStringLiteral("DELETE FROM GRUPO WHERE CODIGO > 1000"));
        m_dm.cdsGrupo->close();
    }

    // A search that finds nothing says so and leaves the criteria on screen
    // to be changed; one that finds rows shows them without a word.
    void aSearchThatFindsNothingSaysSo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("personalizada");
        QTest::addColumn<int>("linhas");
        QTest::newRow("name of nothing") << "Nada parecido"
                                         << "" << 0;
        // A saved tail matching no code shows the same message as a name that matches nothing.
        QTest::newRow("saved search of nothing") << ""
                                                 << "WHERE CODIGO < 0" << 0;
        QTest::newRow("name found") << "Assunto 7"
                                    << "" << 1;
    }

    void aSearchThatFindsNothingSaysSo()
    {
        QFETCH(QString, nome);
        QFETCH(QString, personalizada);
        QFETCH(int, linhas);
        TfAssunto w(m_dm);
        w.show();
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        if (personalizada.isEmpty()) {
            w.painel->eNome->setText(nome);
        } else {
            // Saved for window "Assunto", so the statement is applied to ASSUNTO.
            const int id = gravarPesquisa(QStringLiteral("Vazia"), QStringLiteral("Assunto"), personalizada);
            w.painel->rbPersonalizada->setChecked(true);
            w.painel->cbPersonalizada->addItem(QStringLiteral("Vazia"), id);
            w.painel->cbPersonalizada->setCurrentIndex(0);
        }
        QTest::mouseClick(w.painel->bPesquisar, Qt::LeftButton);
        // The set stays open even with zero rows; only the message and the tab tell the two cases
        // apart.
        QVERIFY(m_dm.cdsAssunto->active());
        QCOMPARE(m_dm.cdsAssunto->recordCount(), linhas);
        QCOMPARE(m_respostas.vistas,
                 linhas ? QStringList() : QStringList{QStringLiteral("Pesquisar|Nenhum registro encontrado.")});
        QCOMPARE(w.pcCadastro->currentWidget(), linhas ? w.tsLista : w.tsPesquisa);
    }

    void savedStatementStartIsComparedExactly_data()
    {
        QTest::addColumn<QString>("sql");
        // When inteiro is true the text is used as it stands; otherwise it is appended to the
        // window's base SELECT.
        QTest::addColumn<bool>("inteiro");
        QTest::newRow("full select") << "SELECT ID, CODIGO, NOME FROM ASSUNTO WHERE CODIGO = 1" << true;
        QTest::newRow("execute block") << "EXECUTE BLOCK RETURNS (ID INTEGER) AS BEGIN SUSPEND; END" << true;
        // The match on "SELECT" is case-sensitive, so lower case is treated as a tail.
        QTest::newRow("lower-case select is a tail") << "select ID FROM ASSUNTO" << false;
        QTest::newRow("where tail") << "WHERE CODIGO < 3" << false;
        QTest::newRow("order tail") << "ORDER BY NOME DESC" << false;
    }

    void savedStatementStartIsComparedExactly()
    {
        QFETCH(QString, sql);
        QFETCH(bool, inteiro);
        TfAssunto w(m_dm);
        QCOMPARE(w.painel->comandoPersonalizado(sql),
                 inteiro ? sql : QStringLiteral("SELECT ID, CODIGO, NOME FROM ASSUNTO ") + sql);
    }

    void aSavedOrderByListsEveryRowInThatOrder()
    {
        gravarPesquisa(QStringLiteral("Por nome"), QStringLiteral("Assunto"), QStringLiteral("ORDER BY NOME DESC"));
        TfAssunto w(m_dm);
        w.show();
        abrirLista(w);
        QVERIFY(w.painel->rbPersonalizada->isChecked());
        const int i = w.painel->cbPersonalizada->findText(QStringLiteral("Por nome"));
        QVERIFY(i >= 0);
        w.painel->cbPersonalizada->setCurrentIndex(i);
        QVERIFY(w.aPesquisar->isEnabled());
        w.aPesquisar->trigger();
        const QStringList nomes = coluna(*m_dm.cdsAssunto, QStringLiteral("NOME"));
        // The saved ORDER BY carries no WHERE, so every row of the table must be listed, in the
        // same order as the direct query.
        QCOMPARE(nomes.size(), escalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO")));
        QStringList esperado;
        const auto todos = m_dm.Pesquisar(QStringLiteral("SELECT NOME FROM ASSUNTO ORDER BY NOME DESC"));
        for (todos->first(); !todos->eof(); todos->next()) {
            esperado << todos->field(0).asString();
        }
        QCOMPARE(nomes, esperado);
    }

    void anInvalidSavedStatementLeavesTheSetClosed()
    {
        // Lower case makes this a tail, so it is appended to the base SELECT and yields an invalid
        // statement.
        gravarPesquisa(QStringLiteral("Minúscula"), QStringLiteral("Assunto"), QStringLiteral("select * from ASSUNTO"));
        TfAssunto w(m_dm);
        w.show();
        abrirLista(w);
        w.painel->cbPersonalizada->setCurrentIndex(w.painel->cbPersonalizada->findText(QStringLiteral("Minúscula")));
        w.aPesquisar->trigger();
        // The failed statement leaves the set closed, records a single "Erro|" message and keeps
        // the search tab showing.
        QVERIFY(!m_dm.cdsAssunto->active());
        QCOMPARE(m_respostas.vistas.size(), 1);
        QVERIFY(m_respostas.vistas.first().startsWith(QStringLiteral("Erro|")));
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsPesquisa);
    }

    void openingWithACodeShowsThatRowOnly_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::newRow("subjects") << "Assunto";
        QTest::newRow("authors") << "Autor";
        QTest::newRow("publishers") << "Editora";
        QTest::newRow("groups") << "Grupo";
        QTest::newRow("histories") << "Histórico";
    }

    void openingWithACodeShowsThatRowOnly()
    {
        QFETCH(QString, janela);
        // Each window is held through the TfCatalogo base; the data row's name must also be its
        // title.
        std::unique_ptr<TfCatalogo> w;
        if (janela == QLatin1String("Assunto")) {
            w = std::make_unique<TfAssunto>(m_dm);
        } else if (janela == QLatin1String("Autor")) {
            w = std::make_unique<TfAutor>(m_dm);
        } else if (janela == QLatin1String("Editora")) {
            w = std::make_unique<TfEditora>(m_dm);
        } else if (janela == QLatin1String("Grupo")) {
            w = std::make_unique<TfGrupo>(m_dm);
        } else {
            w = std::make_unique<TfHistorico>(m_dm);
        }
        QCOMPARE(w->windowTitle(), janela);
        // Setting Codigo before show makes showing open the set with that single row.
        w->Codigo = 12;
        w->show();
        RecordSet &rs = w->registros();
        QCOMPARE(coluna(rs, QStringLiteral("CODIGO")), QStringList{QStringLiteral("12")});
        QVERIFY(m_respostas.vistas.isEmpty());
        // rs is used after the window is destroyed, so the set it refers to outlives the window;
        // closing it keeps later tests starting from a closed set.
        w->close();
        w.reset();
        rs.close();
    }

    void aSearchEditedThroughF9IsChosenAgain()
    {
        // Two searches for the same window; only Antiga's ID is kept, to check that it stays
        // selected after the rename.
        const int id = gravarPesquisa(QStringLiteral("Antiga"), QStringLiteral("Assunto"),
                                      QStringLiteral("WHERE CODIGO < 5"));
        gravarPesquisa(QStringLiteral("Outra"), QStringLiteral("Assunto"), QStringLiteral("WHERE CODIGO > 5"));
        TfAssunto w(m_dm);
        w.show();
        abrirLista(w);
        w.painel->cbPersonalizada->setCurrentIndex(w.painel->cbPersonalizada->findText(QStringLiteral("Antiga")));
        QString mostrada;
        // F9 opens the editor modally and blocks keyClick, so this zero-delay timer runs inside
        // the dialog's event loop, reads what it shows, renames the search, applies and closes.
        QTimer::singleShot(0, this, [&] {
            auto *editor = qobject_cast<TfPesquisa *>(QApplication::activeModalWidget());
            if (!editor) {
                return;
            }
            RecordSet &rs = editor->registros();
            mostrada = rs.fieldByName(QStringLiteral("NOME")).asString() + u'/' + QString::number(rs.recordCount());
            rs.edit();
            rs.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Renomeada"));
            editor->bAplicar->click();
            editor->close();
        });
        QTest::keyClick(&w, Qt::Key_F9);
        // The editor showed only the chosen search: its name and a count of 1.
        QCOMPARE(mostrada, QStringLiteral("Antiga/1"));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM PESQUISA WHERE NOME = 'Renomeada' AND ID = %1").arg(id)), 1);
        // The preference, the combo text and the selected ID all follow the renamed row, and
        // cdsPesquisa is closed again afterwards.
        QCOMPARE(m_dm.preferencias.NomePesquisa, QStringLiteral("Renomeada"));
        QCOMPARE(w.painel->cbPersonalizada->currentText(), QStringLiteral("Renomeada"));
        QCOMPARE(w.painel->idPersonalizada(), id);
        QVERIFY(!m_dm.cdsPesquisa->active());
    }

    void theSavedSearchWindowFiltersByWindow()
    {
        // The only saved search under window "Autor"; the others in the database belong to
        // "Assunto".
        gravarPesquisa(QStringLiteral("Só autores"), QStringLiteral("Autor"), QStringLiteral("ORDER BY CODIGO"));
        TfPesquisa w(m_dm);
        w.show();
        w.cbJanela->setCurrentIndex(w.cbJanela->findText(QStringLiteral("Autor")));
        QVERIFY(w.aPesquisar->isEnabled());
        // Picking a window in cbJanela enables the search and adds the JANELA condition.
        QCOMPARE(w.painel->comandoFiltro(),
                 QStringLiteral("SELECT ID, CODIGO, NOME, JANELA, SQL FROM PESQUISA WHERE JANELA = :JANELA "));
        w.aPesquisar->trigger();
        QCOMPARE(coluna(*m_dm.cdsPesquisa, QStringLiteral("NOME")), QStringList{QStringLiteral("Só autores")});
        w.close();
    }
};

// QTEST_MAIN creates the application and runs the private slots in order; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstCatalogos)
#include "tst_catalogos.moc"
