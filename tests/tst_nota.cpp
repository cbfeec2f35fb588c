// The delivery windows as a clerk meets them: the notes window, and the
// delivery lines keyed by scanner, with the pickers and closing the notes.

#include "Janela.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "widgets/DBControls.h"
#include "forms/Nota.h"
#include "forms/NotaItem.h"
#include "forms/PainelPesquisa.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

class TstNota : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // Types into the focused control as the keyboard would, then Enter.
    static void digitar(QWidget *alvo, const QString &texto)
    {
        QTest::keyClicks(alvo, texto);
        QTest::keyClick(alvo, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_nota")));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME, DESCONTO) VALUES ('Distribuidora', 30)"));
        executar(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
            "CODIGO_BARRAS, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
            "SELECT 701, 8701, 'Revista Mensal', MAX(ID), 1, 1, 1, 1, '9770000007013', 9.9, 25, 1, 'Gondola 2' "
            "FROM FORNECEDOR"));
        // Notes of other days and distributors.
        executar(QStringLiteral("INSERT INTO NOTA (CODIGOF, EMISSAO) VALUES (120, DATEADD(-10 DAY TO CURRENT_DATE))"));
        executar(QStringLiteral("INSERT INTO NOTA (CODIGOF, EMISSAO) VALUES (121, DATEADD(5 DAY TO CURRENT_DATE))"));
        executar(QStringLiteral("INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) VALUES (130, CURRENT_DATE, 'S')"));
    }

    void cleanup()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        for (RecordSet *rs : {m_dm.cdsNota, m_dm.cdsNotaItem, m_dm.cdsProduto}) {
            if (rs->active() && rs->state() != DataState::Browse) {
                rs->cancel();
            }
            rs->cancelUpdates();
            rs->close();
        }
    }

    // A new note starts on the working date, open; the distributor's number
    // typed and left searches exactly that note; "até" alone of the issue
    // dates lists the notes up to the working date.
    void notas()
    {
        TfNota w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsNota;
        QVERIFY(rs.active() && rs.isEmpty());
        w.bInserir->click();
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(w.dbeEmissao->text(), m_dm.sessao.Data.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(rs.fieldByName(QStringLiteral("ALTERACAO")).asDate(), m_dm.sessao.Data);
        QCOMPARE(w.dbcbFechada->currentText(), QStringLiteral("N"));
        QVERIFY(w.dbeCodigo->isReadOnly());
        rs.cancel();

        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.eCodigofDe->setFocus();
        QTest::keyClicks(w.eCodigofDe, QStringLiteral("120"));
        w.eCodigoDe->setFocus(); // leaving "de"
        QCOMPARE(w.eCodigofAte->text(), QStringLiteral("120"));
        QVERIFY(w.painel->rbFiltro->isChecked());
        w.aPesquisar->trigger();
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGOF")).asInteger(), 120);

        w.painel->rbTodos->click(); // empties the criteria and unticks the dates
        QVERIFY(w.eCodigofDe->text().isEmpty());
        w.painel->rbFiltro->click();
        QVERIFY(!w.aPesquisar->isEnabled());
        QCOMPARE(w.emissao.dtpAte->date(), m_dm.sessao.Data);
        w.emissao.cbAte->setChecked(true);
        QVERIFY(w.aPesquisar->isEnabled());
        w.aPesquisar->trigger();
        QCOMPARE(rs.recordCount(), escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE EMISSAO <= CURRENT_DATE")));
        QVERIFY(!rs.locate(QStringLiteral("CODIGOF"), {121}));
        QVERIFY(rs.locate(QStringLiteral("CODIGOF"), {120}));
    }

    // Scanner first: a code and Enter begin a line with the product found,
    // the copies and Enter save it with its note and edition, and the next
    // code continues the same note. Closing with "Fechar Nota" configured
    // closes only the notes keyed here.
    void entregaPeloLeitor()
    {
        const int outrasAbertas = escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE FECHADA = 'N'"));
        QVERIFY(outrasAbertas >= 2);
        m_dm.config.FecharNota = true;
        auto w = std::make_unique<TfNotaItem>(m_dm);
        QVERIFY(testdb::ativar(*w));
        RecordSet &rs = *m_dm.cdsNotaItem;
        QVERIFY(rs.active() && rs.isEmpty());
        QCOMPARE(w->focusWidget(), w->edit(QStringLiteral("NOTA_CODIGO")));

        // The distributor's note number first, then the scanner.
        QTest::keyClicks(w->edit(QStringLiteral("NOTA_CODIGOF")), QStringLiteral("555"));
        w->eLeitor->setFocus();
        QCOMPARE(rs.state(), DataState::Insert);
        digitar(w->eLeitor, QStringLiteral("977000000701300007"));
        QCOMPARE(rs.fieldByName(QStringLiteral("PRODUTO_CODIGO")).asInteger(), 701);
        QCOMPARE(rs.fieldByName(QStringLiteral("EDICAO_CAPA")).asString(), QStringLiteral("00007"));
        // The note number and the code went into the same line.
        QCOMPARE(w->focusWidget(), w->edit(QStringLiteral("REMESSA")));
        digitar(w->edit(QStringLiteral("REMESSA")), QStringLiteral("12"));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(rs.changeCount(), 0);
        QCOMPARE(w->focusWidget(), w->eLeitor);
        const int edicao = rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger();
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao)), 12);
        QCOMPARE(escalar(QStringLiteral("SELECT N.CODIGOF FROM EDICAO E JOIN NOTA N ON N.ID = E.NOTA_ID "
                                        "WHERE E.CODIGO = %1")
                             .arg(edicao)),
                 555);

        digitar(w->eLeitor, QStringLiteral("977000000701300008"));
        QCOMPARE(rs.fieldByName(QStringLiteral("ITEM")).asInteger(), 2);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOTA_CODIGOF")).asInteger(), 555);
        digitar(w->edit(QStringLiteral("REMESSA")), QStringLiteral("4"));
        QCOMPARE(rs.changeCount(), 0);
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE CODIGOF = 555")), 1);

        // A cloned line is a new delivery of the same product: its own edition.
        const int edicoes = escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO"));
        const int ultima = rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger();
        w->aClonar->trigger();
        QCOMPARE(rs.state(), DataState::Insert);
        rs.fieldByName(QStringLiteral("REMESSA")).setText(QStringLiteral("2"));
        w->bGravar->click();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO")), edicoes + 1);
        QVERIFY(rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() != ultima);
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(ultima)), 4);

        m_respostas.planejadas = {Prompt::Sim};
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Fechar Nota|Fechar Nota?")});
        QCOMPARE(m_dm.Pesquisar(QStringLiteral("SELECT FECHADA FROM NOTA WHERE CODIGOF = 555"))->field(0).asString(),
                 QStringLiteral("S"));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE FECHADA = 'N'")), outrasAbertas);
        m_dm.config.FecharNota = false;
    }

    // Opened again while a delivery is being keyed (Ctrl+F11 after a sale,
    // say): the focus waits in the reader box, so the next scan starts a
    // line of that note instead of landing in the note's code.
    void reabreNoLeitor()
    {
        const auto nota = m_dm.Pesquisar(QStringLiteral("SELECT FIRST 1 ID, CODIGO, CODIGOF FROM NOTA "
                                                        "WHERE FECHADA = 'N' ORDER BY ID"));
        QVERIFY(!nota->isEmpty());
        m_dm.ultimos.NotaID = nota->field(0).asInteger();
        m_dm.ultimos.NotaCodigo = nota->field(1).asInteger();
        m_dm.ultimos.NotaCodigof = nota->field(2).asInteger();
        const auto esquecer = qScopeGuard([this] { m_dm.ultimos.zerar(m_dm.sessao.Data); });
        auto w = std::make_unique<TfNotaItem>(m_dm);
        QVERIFY(testdb::ativar(*w));
        QCOMPARE(w->focusWidget(), w->eLeitor);
        digitar(w->eLeitor, QStringLiteral("977000000701300009"));
        RecordSet &rs = *m_dm.cdsNotaItem;
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOTA_CODIGO")).asInteger(), nota->field(1).asInteger());
        QCOMPARE(rs.fieldByName(QStringLiteral("PRODUTO_CODIGO")).asInteger(), 701);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        rs.cancel();
    }

    // A note that still has lines is not deleted: the refusal says why.
    void notaComItensNaoSaiDoBanco()
    {
        RecordSet &rs = *m_dm.cdsNota;
        rs.close();
        rs.commandText = QStringLiteral("SELECT * FROM NOTA WHERE CODIGOF = 555");
        rs.open();
        QCOMPARE(rs.recordCount(), 1);
        rs.remove();
        try {
            rs.applyUpdates(0);
            QFAIL("a note with lines was deleted");
        } catch (const Erro &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Existe outra tabela fazendo referência a este registro.")),
                     qPrintable(e.message()));
        }
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE CODIGOF = 555")), 1);
    }

    // F6 from the product code of a new line copies the whole product; from
    // the "Código Produto" criterion only its code. F11 refuses a closed note.
    void seletores()
    {
        TfNotaItem w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = *m_dm.cdsNotaItem;
        RecordSet &produtos = *m_dm.cdsProduto;
        int aberto = -1;
        w.mostrarModal = [&](TfCadastro &janela) {
            aberto = janela.Codigo;
            produtos.close();
            produtos.commandText = produtos.baseSql + QStringLiteral("WHERE P.CODIGO = 701");
            produtos.open();
        };
        rs.append();
        w.edit(QStringLiteral("PRODUTO_CODIGO"))->setFocus();
        w.aProduto->trigger();
        QCOMPARE(aberto, 0);
        QCOMPARE(rs.fieldByName(QStringLiteral("PRODUTO_CODIGO")).asInteger(), 701);
        QCOMPARE(rs.fieldByName(QStringLiteral("LOCALIZACAO")).asString(), QStringLiteral("Gondola 2"));
        QCOMPARE(rs.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString(), QStringLiteral("Distribuidora"));
        QCOMPARE(rs.fieldByName(QStringLiteral("MINIMO")).asInteger(), 1);

        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.eProdutoCodigoAte->setFocus();
        w.aProduto->trigger();
        QCOMPARE(aberto, 701);
        QCOMPARE(w.eProdutoCodigoAte->text(), QStringLiteral("701"));

        // A closed note is not taken into the line.
        RecordSet &notas = *m_dm.cdsNota;
        w.mostrarModal = [&](TfCadastro &) {
            notas.close();
            notas.commandText = QStringLiteral("SELECT * FROM NOTA WHERE CODIGOF = 130");
            notas.open();
        };
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        w.edit(QStringLiteral("NOTA_CODIGO"))->setFocus();
        const QVariant antes = rs.fieldByName(QStringLiteral("NOTA_ID")).value();
        w.aNota->trigger();
        QCOMPARE(rs.fieldByName(QStringLiteral("NOTA_ID")).value(), antes);
        rs.cancel();
    }
};

QTEST_MAIN(TstNota)
#include "tst_nota.moc"
