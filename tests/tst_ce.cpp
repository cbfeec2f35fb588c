// The return calls window as a clerk meets it: a new call, the searches,
// a call that still has items, and the call picked by F12 in the editions
// window.

#include "Janela.h"
#include "TestDb.h"

#include "data/A.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "forms/CE.h"
#include "forms/DBControls.h"
#include "forms/Edicao.h"
#include "forms/PainelPesquisa.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TstCE : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    db::ConnectionParams m_params;
    TdmA m_dm;
    testdb::Respostas m_respostas;

    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // The distributor numbers of the calls the record set holds, in order.
    static QList<int> codigosf(RecordSet &rs)
    {
        QList<int> lista;
        for (rs.first(); !rs.eof(); rs.next()) {
            lista << rs.fieldByName(QStringLiteral("CODIGOF")).asInteger();
        }
        std::sort(lista.begin(), lista.end());
        return lista;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_params = testdb::createDatabase(QStringLiteral("tst_ce"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, m_params));
        // Calls of other days; 12, 120 and 1200 share their first digits.
        const char *const chamadas[] = {
            "12, DATEADD(-10 DAY TO CURRENT_DATE), DATEADD(-10 DAY TO CURRENT_DATE)",
            "120, DATEADD(-3 DAY TO CURRENT_DATE), CURRENT_DATE",
            "121, DATEADD(5 DAY TO CURRENT_DATE), DATEADD(5 DAY TO CURRENT_DATE)",
            "1200, CURRENT_DATE, DATEADD(-1 DAY TO CURRENT_DATE)",
            "500, DATEADD(-20 DAY TO CURRENT_DATE), DATEADD(-20 DAY TO CURRENT_DATE)",
        };
        for (const char *valores : chamadas) {
            executar(QStringLiteral("INSERT INTO CE (CODIGOF, EMISSAO, ALTERACAO) VALUES (%1)")
                         .arg(QString::fromLatin1(valores)));
        }
        // Call 500 has an item, and its edition refers to it.
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        executar(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
            "SELECT 701, 8701, 'Revista Mensal', MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR"));
        executar(QStringLiteral(
            "INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO, CE_ID) "
            "SELECT P.ID, 'CE500', CURRENT_DATE, CURRENT_DATE, C.ID FROM PRODUTO P, CE C "
            "WHERE P.CODIGO = 701 AND C.CODIGOF = 500"));
        executar(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE) "
                                "SELECT E.CE_ID, E.ID, 10, 4 FROM EDICAO E WHERE E.EDICAO_CAPA = 'CE500'"));
    }

    void cleanup()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        for (RecordSet *rs : {m_dm.cdsCE, m_dm.cdsEdicao}) {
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
        QTest::newRow("códigof 120") << "eCodigofDe" << "120" << "" << 0 << QList<int>{120};
        QTest::newRow("códigof 12") << "eCodigofDe" << "12" << "" << 0 << QList<int>{12};
        QTest::newRow("códigof até 120") << "eCodigofAte" << "120" << "" << 0 << QList<int>{12, 120};
        QTest::newRow("código 2") << "eCodigoDe" << "2" << "" << 0 << QList<int>{120};
        QTest::newRow("emissão de hoje") << "" << "" << "cbEmissaoDe" << 0 << QList<int>{121, 1200};
        QTest::newRow("emissão até 3 dias atrás") << "" << "" << "cbEmissaoAte" << -3 << QList<int>{12, 120, 500};
        QTest::newRow("alteração até hoje") << "" << "" << "cbAlteracaoAte" << 0 << QList<int>{12, 120, 500, 1200};
        QTest::newRow("alteração de ontem") << "" << "" << "cbAlteracaoDe" << -1 << QList<int>{120, 121, 1200};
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
            QCOMPARE(dtp->date(), m_dm.Data);
            dtp->setDate(m_dm.Data.addDays(dias));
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
        const QDate hoje = m_dm.Data;
        m_dm.Data = hoje.addDays(-40);
        TfCE w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsCE;
        QVERIFY(rs.active() && rs.isEmpty());
        QCOMPARE(w.focusWidget(), w.dbeCodigo);
        w.bInserir->click();
        m_dm.Data = hoje;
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
        TfEdicao::fabricaCE() = [](TdmA &dm) -> TfCadastro * { return new TfCE(dm); };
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
        TfEdicao::fabricaCE() = nullptr;
        QCOMPARE(titulo, QStringLiteral("Chamada Encalhe"));
        QCOMPARE(aberta, 500);
        const int codigo = escalar(QStringLiteral("SELECT CODIGO FROM CE WHERE CODIGOF = %1").arg(escolhido));
        QCOMPARE(alvo->text(), QString::number(codigo));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
    }
};

QTEST_MAIN(TstCE)
#include "tst_ce.moc"
