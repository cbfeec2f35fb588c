// The return calls windows as a clerk meets them: a new call, the searches,
// a call that still has items, the call picked by F12 in the editions
// window; the lines window worked by scanner, its bulk actions, the
// settlement file through the export dialog, closing the calls shown; and
// editions put into the call being entered from the editions window.

#include "Janela.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Baixada.h"
#include "base/Erro.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "app/Programa.h"
#include "forms/CE.h"
#include "forms/CEItem.h"
#include "widgets/DBControls.h"
#include "forms/Edicao.h"
#include "forms/PainelPesquisa.h"
#include "forms/Pessoas.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>

class TstCE : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    void executar(const QString &sql)
    {
        try {
            m_dm.Conexao().execute(sql);
        } catch (const Erro &e) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(e.message()));
            throw;
        }
    }

    // The distributor numbers of the calls the record set holds, in order
    // (those of the lines window's tests, 900 to 902, left out).
    static QList<int> codigosf(RecordSet &rs)
    {
        QList<int> lista;
        for (rs.first(); !rs.eof(); rs.next()) {
            if (const int c = rs.fieldByName(QStringLiteral("CODIGOF")).asInteger(); c < 900 || c > 902) {
                lista << c;
            }
        }
        std::sort(lista.begin(), lista.end());
        return lista;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_ce")));
        // Calls of other days; 12, 120 and 1200 share their first digits.
        const char *const chamadas[] = {
            "12, DATEADD(-10 DAY TO CURRENT_DATE), DATEADD(-10 DAY TO CURRENT_DATE)",
            "120, DATEADD(-3 DAY TO CURRENT_DATE), CURRENT_DATE",
            "121, DATEADD(5 DAY TO CURRENT_DATE), DATEADD(5 DAY TO CURRENT_DATE)",
            "1200, CURRENT_DATE, DATEADD(-1 DAY TO CURRENT_DATE)",
            "500, DATEADD(-20 DAY TO CURRENT_DATE), DATEADD(-20 DAY TO CURRENT_DATE)",
        };
        for (const char *valores : chamadas) {
            executar(
                QStringLiteral("INSERT INTO CE (CODIGOF, EMISSAO, ALTERACAO) VALUES (%1)").arg(QString::fromLatin1(valores)));
        }
        // Call 500 has an item, and its edition refers to it.
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        executar(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
            "SELECT 701, 8701, 'Revista Mensal', MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR"));
        executar(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO, CE_ID) "
                                "SELECT P.ID, 'CE500', CURRENT_DATE, CURRENT_DATE, C.ID FROM PRODUTO P, CE C "
                                "WHERE P.CODIGO = 701 AND C.CODIGOF = 500"));
        executar(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE) "
                                "SELECT E.CE_ID, E.ID, 10, 4 FROM EDICAO E WHERE E.EDICAO_CAPA = 'CE500'"));

        // Call 900 being worked: a daily (total recall), stickers (partial
        // recall) and a comic, ten copies each; call 901 is open too.
        for (int c : {900, 901, 902}) {
            executar(QStringLiteral("INSERT INTO CE (CODIGOF, EMISSAO, ALTERACAO) VALUES (%1, CURRENT_DATE, "
                                    "CURRENT_DATE)")
                         .arg(c));
        }
        const char *const produtos[] = {"702, 'Jornal Diario'", "703, 'Figurinhas Copa'", "704, 'Gibi Semanal'"};
        for (const char *p : produtos) {
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                    "ASSUNTO_ID, GRUPO_ID) SELECT %1, MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR")
                         .arg(QString::fromLatin1(p)));
        }
        // Editions 9001-9003 are on call 900; 9004-9006 are put on call 902
        // from the editions window (9006 was sold beyond its delivery).
        const char *const edicoes[] = {
            "9001, 702, '7890000000001', 'T', 10, 20, 2", "9002, 703, '7890000000002', 'P', 10, 6, 4",
            "9003, 704, '7890000000003', 'T', 10, 7, 2",  "9004, 702, '7890000000004', 'T', 10, 3, 0",
            "9005, 703, '7890000000005', 'T', 10, 3, 0",  "9006, 704, '7890000000006', 'T', 5, 8, 0"};
        for (const char *e : edicoes) {
            const QStringList v = QString::fromLatin1(e).split(u',');
            executar(QStringLiteral("INSERT INTO EDICAO (CODIGO, PRODUTO_ID, CODIGO_BARRAS, TIPO_RECOLHIMENTO, EDICAO_CAPA, "
                                    "LANCAMENTO, RECOLHIMENTO) SELECT %1, ID, %3, %4, '1', CURRENT_DATE, CURRENT_DATE "
                                    "FROM PRODUTO WHERE CODIGO = %2")
                         .arg(v[0], v[1], v[2], v[3]));
        }
        executar(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ITEM, REMESSA, ENCALHE, VENDA) "
                                "SELECT C.ID, E.ID, E.CODIGO - 9000, 10, 0, IIF(E.CODIGO = 9002, 4, 0) "
                                "FROM CE C, EDICAO E WHERE C.CODIGOF = 900 AND E.CODIGO BETWEEN 9001 AND 9003"));
        for (const char *e : edicoes) {
            const QStringList v = QString::fromLatin1(e).split(u',');
            executar(QStringLiteral("UPDATE EDICAO SET REMESSA = %1, VENDA = %2, PAGO = %3 WHERE CODIGO = %4")
                         .arg(v[4], v[5], v[6], v[0]));
        }
    }

    void cleanup()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        for (RecordSet *rs : {m_dm.cdsCE, m_dm.cdsEdicao, m_dm.cdsCEItem}) {
            if (rs->active() && rs->state() != DataState::Browse) {
                rs->cancel();
            }
            rs->cancelUpdates();
            rs->close();
        }
    }

    // The criteria of the filter: a "de" typed and left searches exactly
    // that number; a date counts only with its box ticked, and either end
    // of a range may stand alone.
    void pesquisa_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("data"); // cb… ticked, its date the working date + `dias`
        QTest::addColumn<int>("dias");
        QTest::addColumn<QList<int>>("esperados");
        QTest::newRow("códigof 120") << "eCodigofDe"
                                     << "120"
                                     << "" << 0 << QList<int>{120};
        QTest::newRow("códigof 12") << "eCodigofDe"
                                    << "12"
                                    << "" << 0 << QList<int>{12};
        QTest::newRow("códigof até 120") << "eCodigofAte"
                                         << "120"
                                         << "" << 0 << QList<int>{12, 120};
        QTest::newRow("código 2") << "eCodigoDe"
                                  << "2"
                                  << "" << 0 << QList<int>{120};
        QTest::newRow("emissão de hoje") << ""
                                         << ""
                                         << "cbEmissaoDe" << 0 << QList<int>{121, 1200};
        QTest::newRow("emissão até 3 dias atrás") << ""
                                                  << ""
                                                  << "cbEmissaoAte" << -3 << QList<int>{12, 120, 500};
        QTest::newRow("alteração até hoje") << ""
                                            << ""
                                            << "cbAlteracaoAte" << 0 << QList<int>{12, 120, 500, 1200};
        QTest::newRow("alteração de ontem") << ""
                                            << ""
                                            << "cbAlteracaoDe" << -1 << QList<int>{120, 121, 1200};
    }

    void pesquisa()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, data);
        QFETCH(int, dias);
        QFETCH(QList<int>, esperados);
        TfCE w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsCE;
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.painel->rbFiltro->click();
        QVERIFY(!w.aPesquisar->isEnabled());
        if (!campo.isEmpty()) {
            auto *e = w.findChild<QLineEdit *>(campo);
            QVERIFY(e);
            e->setFocus();
            QTest::keyClicks(e, texto);
            w.eCodigoAte->setFocus(); // leaving it
        }
        if (!data.isEmpty()) {
            auto *cb = w.findChild<QCheckBox *>(data);
            auto *dtp = w.findChild<QDateEdit *>(QStringLiteral("dtp") + data.mid(2));
            QVERIFY(cb && dtp);
            QCOMPARE(dtp->date(), m_dm.sessao.Data);
            dtp->setDate(m_dm.sessao.Data.addDays(dias));
            cb->setChecked(true);
        }
        QVERIFY(w.painel->rbFiltro->isChecked());
        QVERIFY(w.aPesquisar->isEnabled());
        w.aPesquisar->trigger();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(codigosf(rs), esperados);
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);

        // A choice clicked empties the edits and unticks the dates.
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.painel->rbTodos->click();
        for (QLineEdit *e : {w.eCodigoDe, w.eCodigoAte, w.eCodigofDe, w.eCodigofAte}) {
            QVERIFY(e->text().isEmpty());
        }
        for (QCheckBox *cb : {w.emissao.cbDe, w.emissao.cbAte, w.alteracao.cbDe, w.alteracao.cbAte}) {
            QVERIFY(!cb->isChecked());
        }
    }

    // A new call is issued, changed and due on the working date — not the
    // computer's — and starts open; the server gives its code and user,
    // which the window reads back.
    void novaChamada()
    {
        const QDate hoje = m_dm.sessao.Data;
        m_dm.sessao.Data = hoje.addDays(-40);
        TfCE w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsCE;
        QVERIFY(rs.active() && rs.isEmpty());
        QCOMPARE(w.focusWidget(), w.dbeCodigo);
        w.bInserir->click();
        m_dm.sessao.Data = hoje;
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(w.dbeEmissao->text(), hoje.addDays(-40).toString(QStringLiteral("dd/MM/yyyy")));
        for (const char *n : {"EMISSAO", "ALTERACAO", "VENCIMENTO"}) {
            QCOMPARE(rs.fieldByName(QString::fromLatin1(n)).asDate(), hoje.addDays(-40));
        }
        QCOMPARE(w.dbcbFechada->currentText(), QStringLiteral("N"));
        for (TDBEdit *e : {w.dbeCodigo, w.dbeUsuario, w.dbeAlteracao}) {
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        }
        for (const char *n : {"CODIGO", "USUARIO"}) {
            QVERIFY(rs.fieldByName(QString::fromLatin1(n)).readOnly);
        }

        // FECHADA takes S or N in either case; anything else is ignored.
        Field &fechada = rs.fieldByName(QStringLiteral("FECHADA"));
        const std::pair<const char *, const char *> fechadas[] = {{"s", "S"}, {"x", "S"}, {"n", "N"}, {"", "N"}};
        for (const auto &[digitado, guardado] : fechadas) {
            fechada.setText(QString::fromLatin1(digitado));
            QCOMPARE(fechada.asString(), QString::fromLatin1(guardado));
        }

        rs.fieldByName(QStringLiteral("CODIGOF")).setText(QStringLiteral("777"));
        rs.fieldByName(QStringLiteral("OBSERVACAO")).setText(QStringLiteral("Semana 12"));
        w.bGravar->click();
        QVERIFY(w.aAplicarExecute());
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        const int codigo = escalar(QStringLiteral("SELECT CODIGO FROM CE WHERE CODIGOF = 777"));
        QVERIFY(codigo > 0);
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGO")).asInteger(), codigo);
        QCOMPARE(rs.fieldByName(QStringLiteral("USUARIO")).asString(),
                 m_dm.Pesquisar(QStringLiteral("SELECT USUARIO FROM CE WHERE CODIGOF = 777"))->field(0).asString());
        QVERIFY(!rs.fieldByName(QStringLiteral("USUARIO")).asString().isEmpty());
        QCOMPARE(m_dm.Pesquisar(QStringLiteral("SELECT VENCIMENTO FROM CE WHERE CODIGOF = 777"))->field(0).asDate(),
                 hoje.addDays(-40));
        executar(QStringLiteral("DELETE FROM CE WHERE CODIGOF = 777"));
    }

    // A call that still has items is not deleted: the refusal says why and
    // the deletion stays pending.
    void chamadaComItensNaoSaiDoBanco()
    {
        TfCE w(m_dm);
        w.Codigo = escalar(QStringLiteral("SELECT CODIGO FROM CE WHERE CODIGOF = 500"));
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsCE;
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGOF")).asInteger(), 500);
        w.bExcluir->click();
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Excluir|Excluir o registro?")});
        QCOMPARE(rs.changeCount(), 1);
        m_respostas.vistas.clear();
        QVERIFY(!w.aAplicarExecute());
        QCOMPARE(m_respostas.vistas.size(), 1);
        const QString texto = m_respostas.vistas.first().section(u'|', 1);
        QVERIFY2(texto.startsWith(QStringLiteral("Existe outra tabela fazendo referência a este registro.")),
                 qPrintable(texto));
        QCOMPARE(rs.changeCount(), 1);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM CE WHERE CODIGOF = 500")), 1);
        w.aCancelarExecute();
    }

    // F12 in the editions window opens this window on the edition's call;
    // the call it ends on goes into the focused call criterion.
    void seletorNaEdicao_data()
    {
        QTest::addColumn<QString>("foco");
        QTest::addColumn<int>("procurado"); // CODIGOF searched in the picker; 0: the one it opened on
        QTest::addColumn<int>("escolhido");
        QTest::newRow("de, a da edição") << "eCEDe" << 0 << 500;
        QTest::newRow("até, outra pesquisada") << "eCEAte" << 1200 << 1200;
    }

    void seletorNaEdicao()
    {
        QFETCH(QString, foco);
        QFETCH(int, procurado);
        QFETCH(int, escolhido);
        TFabricaJanelasLocal fabrica([](const QString &nome, TdmA &dm, QWidget *pai) {
            return janelasDoPrograma().criar(nome, dm, pai);
        });
        TfEdicao w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &edicoes = *m_dm.cdsEdicao;
        edicoes.close();
        edicoes.commandText = edicoes.baseSql + QStringLiteral("WHERE E.EDICAO_CAPA = 'CE500'");
        edicoes.params.clear();
        edicoes.open();
        QCOMPARE(edicoes.recordCount(), 1);
        // An earlier list still open in the picker's record set.
        RecordSet &chamadas = *m_dm.cdsCE;
        chamadas.commandText = QStringLiteral("SELECT * FROM CE");
        chamadas.open();

        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *alvo = w.findChild<QLineEdit *>(foco);
        QVERIFY(alvo);
        alvo->setFocus();
        QString titulo;
        int aberta = -1;
        w.mostrarModal = [&](TfCadastro &janela) {
            auto *ce = qobject_cast<TfCE *>(&janela);
            QVERIFY(ce);
            titulo = janela.windowTitle();
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            aberta = chamadas.fieldByName(QStringLiteral("CODIGOF")).asInteger();
            QCOMPARE(chamadas.recordCount(), 1);
            if (procurado) {
                ce->pcCadastro->setCurrentWidget(ce->tsPesquisa);
                ce->eCodigofDe->setFocus();
                QTest::keyClicks(ce->eCodigofDe, QString::number(procurado));
                ce->aPesquisar->trigger();
            }
            janela.close();
        };
        w.aCE->trigger();
        QCOMPARE(titulo, QStringLiteral("Chamada Encalhe"));
        QCOMPARE(aberta, 500);
        const int codigo = escalar(QStringLiteral("SELECT CODIGO FROM CE WHERE CODIGOF = %1").arg(escolhido));
        QCOMPARE(alvo->text(), QString::number(codigo));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
    }

    // --- The lines window ---------------------------------------------------------------------

    // ENCALHE and VENDA stored for an edition's line on call 900.
    QList<int> noBanco(int edicao)
    {
        const auto q = m_dm.Pesquisar(QStringLiteral("SELECT I.ENCALHE, I.VENDA FROM CE_ITEM I JOIN EDICAO E ON "
                                                     "E.ID = I.EDICAO_ID JOIN CE C ON C.ID = I.CE_ID "
                                                     "WHERE C.CODIGOF = 900 AND E.CODIGO = %1")
                                          .arg(edicao));
        return {q->field(0).asInteger(), q->field(1).asInteger()};
    }

    // The lines of call 900, searched by its distributor number.
    void abrirChamada900(TfCEItem &w)
    {
        QVERIFY(testdb::ativar(w));
        QVERIFY(m_dm.cdsCEItem->active() && m_dm.cdsCEItem->isEmpty());
        QCOMPARE(w.focusWidget(), w.edit(QStringLiteral("CE_CODIGO")));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *e = w.findChild<QLineEdit *>(QStringLiteral("eCECodigofDe"));
        QVERIFY(e);
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("900"));
        w.aPesquisar->trigger();
        QCOMPARE(m_dm.cdsCEItem->recordCount(), 3);
    }

    void digitar(QWidget *e, const QString &texto, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        e->setFocus();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return, m);
    }

    // The scanner counts returned copies: one a read, or the quantity typed
    // first; a partial recall takes returns only with Shift; an edition code
    // or the start of a name finds the line; each count is saved at once.
    void encalhePeloLeitor()
    {
        TfCEItem w(m_dm);
        abrirChamada900(w);
        RecordSet &rs = *m_dm.cdsCEItem;
        const auto edicao = [&rs] { return rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger(); };
        for (int i = 0; i < 3; ++i) {
            digitar(w.eCodigoBarras, QStringLiteral("7890000000001"));
        }
        QCOMPARE(noBanco(9001), (QList<int>{3, 7}));
        QCOMPARE(w.lLeitura->text(), QStringLiteral("Encalhe: 7890000000001"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Chamada Encalhe Item"));
        QCOMPARE(w.focusWidget(), w.eCodigoBarras);
        QVERIFY(w.eCodigoBarras->text().isEmpty());
        digitar(w.eQuantidade, QStringLiteral("5"));
        QCOMPARE(w.focusWidget(), w.eCodigoBarras);
        digitar(w.eCodigoBarras, QStringLiteral("7890000000001"));
        QCOMPARE(noBanco(9001), (QList<int>{8, 2}));
        QVERIFY(w.eQuantidade->text().isEmpty());
        QCOMPARE(rs.changeCount(), 0);

        // Partial recall: refused without Shift (the code stays in the box),
        // taken with Shift+Enter.
        digitar(w.eCodigoBarras, QStringLiteral("7890000000002"));
        QCOMPARE(m_respostas.vistas,
                 QStringList{QStringLiteral("Erro|Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar")});
        QCOMPARE(w.eCodigoBarras->text(), QStringLiteral("7890000000002"));
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(noBanco(9002), (QList<int>{0, 4}));
        m_respostas.vistas.clear();
        w.eCodigoBarras->clear();
        digitar(w.eCodigoBarras, QStringLiteral("7890000000002"), Qt::ShiftModifier);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(noBanco(9002), (QList<int>{1, 4}));
        QVERIFY(!m_dm.AceitarEncalheParcial || QApplication::keyboardModifiers() & Qt::ShiftModifier);

        // Finding a line changes nothing.
        const struct {
            const char *texto;
            const char *titulo;
            int edicao;
        } buscas[] = {{"9003", "Localizou: 9003", 9003},
                      {"figu", "Localizou: figu", 9002},
                      {"Jornal", "Localizou: Jornal", 9001},
                      {"xyz", "Não encontrou: xyz", 9001}};
        for (const auto &b : buscas) {
            digitar(w.eCodigoBarras, QString::fromLatin1(b.texto));
            QCOMPARE(w.lLeitura->text(), QString::fromUtf8(b.titulo));
            // An unknown code in red, beside the box.
            QCOMPARE(w.lLeitura->styleSheet().contains(QLatin1String("color")), b.titulo[0] == 'N');
            QCOMPARE(edicao(), b.edicao);
            QVERIFY(w.eCodigoBarras->text().isEmpty());
        }
        QCOMPARE(noBanco(9001), (QList<int>{8, 2}));
        QCOMPARE(rs.changeCount(), 0);
        digitar(w.eCodigoBarras, QString());
        QVERIFY(w.lLeitura->text().isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Chamada Encalhe Item"));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
    }

    // Each bulk action asks first; "Cancelar" leaves every line as it was.
    // "Atualizar Encalhe Venda" takes the editions' unpaid sales (at most the
    // delivery); the rest goes back on a total recall, none on a partial one.
    void acoesEmMassa()
    {
        TfCEItem w(m_dm);
        abrirChamada900(w);
        const QList<QList<int>> antes = {noBanco(9001), noBanco(9002), noBanco(9003)};
        m_respostas.planejadas = {Prompt::Cancelar};
        w.aZerarEncalhe->trigger();
        // Three lines shown: the question names the one it leaves alone and why.
        QCOMPARE(m_respostas.vistas,
                 QStringList{QStringLiteral("Zerar Encalhe|Zerar Encalhe de 2 itens?\n\n1 item de recolhimento parcial "
                                            "fica como está: Zerar Encalhe não vale para ele.")});
        QCOMPARE((QList<QList<int>>{noBanco(9001), noBanco(9002), noBanco(9003)}), antes);

        m_respostas.vistas.clear();
        m_respostas.planejadas = {Prompt::Ok};
        w.aAtualizarEncalheVenda->trigger();
        QCOMPARE(m_respostas.vistas,
                 QStringList{QStringLiteral("Atualizar Encalhe Venda|Atualizar Encalhe Venda de 3 itens?")});
        QCOMPARE(noBanco(9001), (QList<int>{0, 10})); // 20 sold, 2 paid elsewhere: all 10
        QCOMPARE(noBanco(9002), (QList<int>{0, 6}));  // partial: 6 sold, nothing returned
        QCOMPARE(noBanco(9003), (QList<int>{5, 5}));  // 7 sold, 2 paid elsewhere
        QCOMPARE(m_dm.cdsCEItem->changeCount(), 0);

        m_respostas.vistas.clear();
        w.aZerarEncalheVenda->trigger();
        QCOMPARE(noBanco(9001), (QList<int>{10, 0}));
        QCOMPARE(noBanco(9002), (QList<int>{0, 0}));
    }

    // "Exportar..." offers the settlement file: the lines shown, as the
    // distributor reads them. Cancelling writes nothing. Closing with
    // "Fechar Chamada Encalhe" configured closes only the calls shown.
    void baixadaEFechamento()
    {
        auto w = std::make_unique<TfCEItem>(m_dm);
        abrirChamada900(*w);
        QTemporaryDir pasta;
        // The dialog starts in the documents folder, named after the window.
        const QString documentos = m_dm.config.PastaDocumentos;
        m_dm.config.PastaDocumentos = pasta.path();
        const auto restaurar = qScopeGuard([&] { m_dm.config.PastaDocumentos = documentos; });
        const auto exportar = [&](bool aceitar) {
            bool visto = false;
            QTimer::singleShot(0, w.get(), [&] {
                auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!d) {
                    return;
                }
                visto = true;
                QCOMPARE(d->directory().absolutePath(), QDir(pasta.path()).absolutePath());
                QVERIFY(d->nameFilters().contains(QStringLiteral("Chamada Encalhe Baixada (*.csv)")));
                d->setDirectory(pasta.path());
                d->selectNameFilter(QStringLiteral("Chamada Encalhe Baixada (*.csv)"));
                d->selectFile(pasta.filePath(QStringLiteral("Baixada")));
                QMetaObject::invokeMethod(d, aceitar ? "accept" : "reject");
            });
            w->aExportar->trigger();
            QVERIFY(visto);
        };
        exportar(false);
        QVERIFY(QDir(pasta.path()).isEmpty());
        exportar(true);
        QFile f(pasta.filePath(QStringLiteral("Baixada.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        QCOMPARE(texto, TextoBaixada(*m_dm.cdsCEItem));
        QCOMPARE(texto.count("\r\n"), 4);
        QVERIFY(texto.startsWith("R;     Ponto;"));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));

        // Cancelar stays; Não closes the window only; Sim closes the call too.
        m_dm.config.FecharCE = true;
        const auto fechada = [this] {
            return m_dm.Pesquisar(QStringLiteral("SELECT FECHADA FROM CE WHERE CODIGOF = 900"))->field(0).asString();
        };
        const QString pergunta = QStringLiteral("Fechar Chamada Encalhe|Fechar Chamada Encalhe?");
        m_respostas.planejadas = {Prompt::Cancelar};
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(fechada(), QStringLiteral("N"));
        m_respostas.planejadas = {Prompt::Nao};
        QVERIFY(w->close());
        QCOMPARE(fechada(), QStringLiteral("N"));
        w = std::make_unique<TfCEItem>(m_dm);
        abrirChamada900(*w);
        m_respostas.planejadas = {Prompt::Sim};
        QVERIFY(w->close());
        m_dm.config.FecharCE = false;
        QCOMPARE(m_respostas.vistas, QStringList(3, pergunta));
        QCOMPARE(fechada(), QStringLiteral("S"));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM CE WHERE CODIGOF IN (901, 902) AND FECHADA = 'N'")), 2);
    }

    // The pickers of a new line: F12 takes an open call only; F6 brings the
    // product's first edition with its key; F5 leaves the line alone (what
    // it shows of the supplier is its edition's) and fills the criterion.
    void seletoresDaLinha()
    {
        TFabricaJanelasLocal fabrica([](const QString &nome, TdmA &dm, QWidget *pai) {
            return janelasDoPrograma().criar(nome, dm, pai);
        });
        TfCEItem w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsCEItem;
        const auto abrir = [](RecordSet &r, const QString &sql) {
            r.close();
            r.commandText = sql;
            r.params.clear();
            r.open();
        };
        m_dm.ultimos.CEID = m_dm.ultimos.CECodigo = m_dm.ultimos.CECodigof = 0; // no call being entered
        rs.append();
        w.edit(QStringLiteral("CE_CODIGO"))->setFocus();
        w.mostrarModal = [&](TfCadastro &) { abrir(*m_dm.cdsCE, QStringLiteral("SELECT * FROM CE WHERE CODIGOF = 900")); };
        w.aCE->trigger(); // 900 was closed by the test before
        QVERIFY(rs.fieldByName(QStringLiteral("CE_ID")).isNull());
        w.mostrarModal = [&](TfCadastro &) { abrir(*m_dm.cdsCE, QStringLiteral("SELECT * FROM CE WHERE CODIGOF = 901")); };
        w.aCE->trigger();
        QCOMPARE(rs.fieldByName(QStringLiteral("CE_CODIGOF")).asInteger(), 901);

        w.edit(QStringLiteral("PRODUTO_NOME"))->setFocus();
        w.mostrarModal = [&](TfCadastro &) {
            abrir(*m_dm.cdsProduto, m_dm.cdsProduto->baseSql + QStringLiteral("WHERE P.CODIGO = 704"));
        };
        w.aProduto->trigger();
        QCOMPARE(rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger(), 9003);
        QCOMPARE(rs.fieldByName(QStringLiteral("EDICAO_ID")).asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM EDICAO WHERE CODIGO = 9003")));

        const QString fornecedor = rs.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString();
        w.mostrarModal = [&](TfCadastro &) {
            abrir(*m_dm.cdsFornecedor, QStringLiteral("SELECT * FROM FORNECEDOR WHERE NOME = 'Distribuidora'"));
        };
        w.edit(QStringLiteral("FORNECEDOR_NOME"))->setFocus();
        w.aFornecedor->trigger();
        QCOMPARE(rs.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString(), fornecedor);
        rs.cancel();
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.eFornecedorDe->setFocus();
        w.aFornecedor->trigger();
        QCOMPARE(w.eFornecedorDe->text(),
                 QString::number(escalar(QStringLiteral("SELECT CODIGO FROM FORNECEDOR WHERE NOME = 'Distribuidora'"))));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
    }

    // The editions window puts editions into the call being entered, once
    // the lines window has opened its lines: one, or the whole list in one
    // save — refused when any edition cannot go in, and then none does.
    void inserirEdicaoNaChamada()
    {
        TfEdicao w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &edicoes = *m_dm.cdsEdicao;
        RecordSet &itens = *m_dm.cdsCEItem;
        const auto listar = [&](const QString &codigos) {
            edicoes.close();
            edicoes.commandText = edicoes.baseSql + QStringLiteral("WHERE E.CODIGO IN (%1) ORDER BY E.CODIGO").arg(codigos);
            edicoes.params.clear();
            edicoes.open();
        };
        listar(QStringLiteral("9004"));
        QVERIFY(!w.aInserirEdicaoCE->isEnabled());
        itens.commandText = itens.baseSql + QStringLiteral("WHERE 1 = 2");
        itens.open();
        QVERIFY(w.aInserirEdicaoCE->isEnabled() && w.aInserirEdicaoCETodos->isEnabled());

        // The call being entered: 902, after its line 0.
        const auto ce = m_dm.Pesquisar(QStringLiteral("SELECT ID, CODIGO FROM CE WHERE CODIGOF = 902"));
        m_dm.ultimos.CEID = ce->field(0).asInteger();
        m_dm.ultimos.CECodigo = ce->field(1).asInteger();
        m_dm.ultimos.CECodigof = 902;
        m_dm.ultimos.ce.Item = 0;
        const QString naChamada = QStringLiteral("SELECT COUNT(*) FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID "
                                                 "WHERE C.CODIGOF = 902");
        w.aInserirEdicaoCE->trigger();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(escalar(naChamada), 1);
        QCOMPARE(itens.recordCount(), 1);
        QCOMPARE(itens.fieldByName(QStringLiteral("ITEM")).asInteger(), 1);
        // The proposals: 10 open, 7 on hand to go back, 3 sold.
        const auto linha = m_dm.Pesquisar(QStringLiteral("SELECT I.REMESSA, I.ENCALHE, I.VENDA FROM CE_ITEM I JOIN "
                                                         "EDICAO E ON E.ID = I.EDICAO_ID WHERE E.CODIGO = 9004"));
        QCOMPARE((QList<int>{linha->field(0).asInteger(), linha->field(1).asInteger(), linha->field(2).asInteger()}),
                 (QList<int>{10, 7, 3}));

        listar(QStringLiteral("9005, 9006"));
        w.aInserirEdicaoCETodos->trigger();
        QCOMPARE(m_respostas.vistas.size(), 2);
        QCOMPARE(m_respostas.vistas[0],
                 QStringLiteral("Inserir Edição na Chamada Encalhe Todos|Inserir 2 edições na chamada encalhe %1?")
                     .arg(m_dm.ultimos.CECodigo));
        QCOMPARE(m_respostas.vistas[1], QStringLiteral("Erro|Venda maior que remessa"));
        QCOMPARE(escalar(naChamada), 1);
        QCOMPARE(itens.recordCount(), 1);
        QCOMPARE(itens.changeCount(), 0);
        QCOMPARE(m_dm.ultimos.ce.Item, 1);

        m_respostas.vistas.clear();
        listar(QStringLiteral("9005"));
        w.aInserirEdicaoCETodos->trigger();
        QCOMPARE(m_respostas.vistas.size(), 1);
        QCOMPARE(escalar(naChamada), 2);
        QCOMPARE(m_dm.ultimos.ce.Item, 2);
        QCOMPARE(escalar(QStringLiteral("SELECT MAX(I.ITEM) FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID "
                                        "WHERE C.CODIGOF = 902")),
                 2);
    }
};

QTEST_MAIN(TstCE)
#include "tst_ce.moc"
