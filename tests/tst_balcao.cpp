// The counter window as a seller uses it, by keyboard only: scans that
// make lines, the amount paid and the change, F2 to apply, Esc to clear,
// a payment into a customer's account.

#include "Janela.h"
#include "Pdf.h"
#include "TestDb.h"

#include "app/Programa.h"

#include "data/ModuloDados.h"
#include "base/Currency.h"
#include "base/Prompt.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "widgets/MDBGrid.h"
#include "forms/Cadastro.h"
#include "forms/Venda.h"
#include "reports/Arquivos.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Recibo.h"
#include "reports/Visualizacao.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TstBalcao : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;

    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    int movimentos() { return escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")); }

    // What a scanner does: the digits and Enter, each key to the widget of
    // the window that has the focus then (the first digit opens the grid's
    // cell editor); then, as a seller would, wait for the line to be kept
    // and a new one to wait for the next code.
    static void ler(TfVenda &w, const QString &codigo)
    {
        w.dbgVenda->setFocus();
        for (const QChar c : codigo) {
            QTest::keyClick(w.focusWidget(), c.toLatin1());
        }
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        const RecordSet &rs = w.venda().linhas();
        QTRY_VERIFY(rs.state() == DataState::Insert && rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() <= 0
                    && w.focusWidget() == w.dbgVenda);
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_balcao")));
        db::Connection &c = m_dm.Conexao();
        c.execute(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        c.execute(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                                 "GRUPO_ID) SELECT 901, 'Gibi', MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR"));
        for (const char *barras : {"7891000000001", "7891000000002"}) {
            c.execute(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, "
                                     "RECOLHIMENTO, REMESSA) SELECT ID, '1', '%1', 4.5, CURRENT_DATE, CURRENT_DATE, 10 "
                                     "FROM PRODUTO WHERE CODIGO = 901")
                          .arg(QLatin1String(barras)));
        }
        c.execute(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, UF, IE, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, "
                                 "LIMITE, SALDO) VALUES (25, 'Cliente Bom', 'SP', 'ISENTO', 'S', CURRENT_DATE, "
                                 "CURRENT_DATE, CURRENT_DATE, 100, 0)"));
    }

    void init()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
    }

    // Two scans, the amount paid, F2: two movements, the window ready for
    // the next customer. Esc clears a sale and never closes the counter.
    void vendaPeloLeitor()
    {
        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.venda().linhas();
        QCOMPARE(w.focusWidget(), w.dbgVenda);
        QVERIFY(!w.bAplicar->isEnabled());
        ler(w, QStringLiteral("7891000000001"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.state(), DataState::Insert); // the next line waits
        ler(w, QStringLiteral("7891000000002"));
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(w.pQtde->text(), QStringLiteral("2"));
        QCOMPARE(w.pConta->text(), QStringLiteral("Conta 9,00"));
        ler(w, QStringLiteral("7899999999999"));
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(w.pMensagem->text(), QStringLiteral("7899999999999 Não encontrou"));

        QTest::keyClick(&w, Qt::Key_F4);
        QCOMPARE(w.focusWidget(), w.eTotal);
        QTest::keyClicks(w.eTotal, QStringLiteral("1x234"));
        QTest::keyClick(w.eTotal, Qt::Key_Return);
        QCOMPARE(w.eTotal->text(), QStringLiteral("1.234,00"));
        QCOMPARE(w.pTroco->text(), QStringLiteral("Troco 1.225,00"));

        // Esc clears everything after asking, and the window stays.
        m_respostas.planejadas = {Prompt::Sim};
        QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
        QCOMPARE(m_respostas.vistas,
                 QStringList{QStringLiteral("Venda|Cancelar a venda em andamento?\n\n2 itens, conta 9,00.")});
        m_respostas.vistas.clear();
        QVERIFY(w.isVisible());
        QVERIFY(rs.isEmpty());
        QVERIFY(w.eTotal->text().isEmpty());
        QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
        QVERIFY(w.isVisible());

        const int antes = movimentos();
        ler(w, QStringLiteral("7891000000001"));
        QTest::keyClick(w.focusWidget(), Qt::Key_F2);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(movimentos(), antes + 1);
        QVERIFY(rs.isEmpty());
        // The sale written stays on screen until the next code is read.
        QCOMPARE(w.pQtde->text(), QStringLiteral("1"));
        QCOMPARE(w.pConta->text(), QStringLiteral("Conta 4,50"));
        QCOMPARE(w.focusWidget(), w.dbgVenda);
        ler(w, QStringLiteral("7891000000002"));
        QCOMPARE(w.pConta->text(), QStringLiteral("Conta 4,50"));
        QCOMPARE(w.pMensagem->text(), QString());
        QCOMPARE(rs.recordCount(), 1);
        m_respostas.planejadas = {Prompt::Sim};
        QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
        QVERIFY(rs.isEmpty());
    }

    // Nothing is lost at the counter by a slip: Esc and closing ask before
    // dropping lines; the customer chosen sends the focus back to the
    // scanner and shows limit and balance; a line beyond the stock says so;
    // an edition with no stock recorded is sold by F7; the last sale's
    // receipt can be printed again after F2, with the change still shown.
    void vendaNaoSePerde()
    {
        db::Connection &c = m_dm.Conexao();
        for (const auto &[barras, remessa] : {std::pair{"7891000000003", 1}, {"7891000000004", 0}}) {
            c.execute(QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, "
                                     "RECOLHIMENTO, REMESSA) SELECT ID, '7', '%1', 2, CURRENT_DATE, CURRENT_DATE, %2 "
                                     "FROM PRODUTO WHERE CODIGO = 901")
                          .arg(QLatin1String(barras))
                          .arg(remessa));
        }
        const Venda *reimpresso = nullptr;
        bool naBobina = false;
        TfVenda::imprimirRecibo() = [&](TfVenda &, const Venda &v, bool bobina) {
            reimpresso = &v;
            naBobina = bobina;
        };
        TfVenda::reciboEmFolha() = true;
        const auto semRecibos = qScopeGuard([] {
            TfVenda::imprimirRecibo() = nullptr;
            TfVenda::reciboEmFolha() = false;
        });
        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.venda().linhas();

        // The customer by code and Enter: the scanner types into the grid next.
        QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(w.focusWidget(), w.eClienteCodigo);
        QTest::keyClicks(w.eClienteCodigo, QStringLiteral("25"));
        QTest::keyClick(w.eClienteCodigo, Qt::Key_Return);
        QCOMPARE(w.eClienteNome->text(), QStringLiteral("Cliente Bom"));
        QTRY_COMPARE(w.focusWidget(), w.dbgVenda);
        QVERIFY2(w.lCredito->text().startsWith(QStringLiteral("Limite 100,00   Saldo ")), qPrintable(w.lCredito->text()));
        ler(w, QStringLiteral("7891000000003"));
        QCOMPARE(w.eClienteNome->text(), QStringLiteral("Cliente Bom"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(w.pMensagem->text(), QString());
        // The second copy of an edition with one in stock.
        ler(w, QStringLiteral("7891000000003"));
        QCOMPARE(w.pMensagem->text(), QStringLiteral("Acima do estoque: Gibi 7 (estoque 1)"));

        // Found only without stock: told, and F7 sells it.
        ler(w, QStringLiteral("7891000000004"));
        QCOMPARE(w.pMensagem->text(), QStringLiteral("Gibi 7 sem estoque registrado: F7 vende assim mesmo"));
        QCOMPARE(rs.recordCount(), 2);
        QTest::keyClick(w.focusWidget(), Qt::Key_F7);
        QTRY_COMPARE(rs.recordCount(), 3);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));

        // Esc and closing ask; "Não" keeps the sale and the window.
        m_respostas.planejadas = {Prompt::Nao, Prompt::Nao};
        QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.close());
        QCOMPARE(m_respostas.vistas.size(), 2);
        QVERIFY(m_respostas.vistas[1].startsWith(QStringLiteral("Venda|Fechar a janela e cancelar a venda")));
        m_respostas.vistas.clear();
        QVERIFY(w.isVisible());
        QCOMPARE(rs.recordCount(), 3);
        // Asked ahead when the program closes: a "Sim" forgotten (another
        // window said Cancelar) is asked again at the next close.
        m_respostas.planejadas = {Prompt::Sim, Prompt::Nao};
        QVERIFY(w.perguntarFechar());
        w.esquecerRespostas();
        QVERIFY(!w.close());
        QCOMPARE(m_respostas.vistas.size(), 2);
        m_respostas.vistas.clear();
        QCOMPARE(rs.recordCount(), 3);

        // F2 with 10,00 paid: the change stays on screen; the receipt again.
        QVERIFY(!w.aReimprimirBobina->isEnabled());
        QTest::keyClick(&w, Qt::Key_F4);
        QTest::keyClicks(w.eTotal, QStringLiteral("10"));
        QTest::keyClick(w.eTotal, Qt::Key_Return);
        QTest::keyClick(w.focusWidget(), Qt::Key_F2);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QVERIFY(rs.isEmpty());
        QCOMPARE(w.pConta->text(), QStringLiteral("Conta 6,00"));
        QCOMPARE(w.pTroco->text(), QStringLiteral("Troco 4,00"));
        QVERIFY(w.aReimprimirBobina->isEnabled() && w.aReimprimir->isEnabled());
        QTest::keyClick(w.focusWidget(), Qt::Key_F12, Qt::ShiftModifier);
        QVERIFY(reimpresso && naBobina);
        QCOMPARE(reimpresso->linhas().recordCount(), 3);
        QCOMPARE(reimpresso->conta(), Currency::fromInt(6));
        QCOMPARE(reimpresso->total, Currency::fromInt(10));
        QCOMPARE(reimpresso->cliente.codigo, 25);
        QCOMPARE(w.focusWidget(), w.dbgVenda);
        // With nothing on screen, closing asks nothing.
        QVERIFY(w.close());
        QVERIFY(m_respostas.vistas.isEmpty());
    }

    // A code read into a line but not kept yet when F2 is pressed joins the
    // sale first: the total shown changes and nothing is written until the
    // next F2.
    void linhaPendenteEntraNaConta()
    {
        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.venda().linhas();
        ler(w, QStringLiteral("7891000000001"));
        rs.fieldByName(QStringLiteral("CODIGO_BARRAS")).setText(QStringLiteral("7891000000002"));
        QCOMPARE(rs.state(), DataState::Insert);
        const int antes = movimentos();
        QVERIFY(w.bAplicar->isEnabled());
        w.aAplicar->trigger();
        QTRY_COMPARE(w.pMensagem->text(), QStringLiteral("Confira o total e aplique"));
        QCOMPARE(movimentos(), antes);
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(w.pConta->text(), QStringLiteral("Conta 9,00"));
        w.aAplicar->trigger();
        QCOMPARE(movimentos(), antes + 2);
        // A code typed into the cell and F2 before Enter: the code is read,
        // its line joins the sale, nothing is written yet.
        w.dbgVenda->setFocus();
        for (const QChar c : QStringLiteral("7891000000002")) {
            QTest::keyClick(w.focusWidget(), c.toLatin1());
        }
        QTest::keyClick(w.focusWidget(), Qt::Key_F2);
        QTRY_COMPARE(w.pMensagem->text(), QStringLiteral("Confira o total e aplique"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(movimentos(), antes + 2);
    }

    // No lines, a customer and an amount: a payment into the account.
    void pagamentoNaConta()
    {
        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        w.eClienteCodigo->setFocus();
        w.eClienteCodigo->selectAll();
        QTest::keyClicks(w.eClienteCodigo, QStringLiteral("25"));
        QTest::keyClick(w.eClienteCodigo, Qt::Key_Return);
        QCOMPARE(w.eClienteNome->text(), QStringLiteral("Cliente Bom"));
        QVERIFY(!w.bAplicar->isEnabled());
        QTest::keyClick(&w, Qt::Key_F4);
        QTest::keyClicks(w.eTotal, QStringLiteral("50"));
        // F2 straight from the amount paid, without leaving it.
        QVERIFY(w.bAplicar->isEnabled());
        const int antes = movimentos();
        QTest::keyClick(w.eTotal, Qt::Key_F2);
        QCOMPARE(movimentos(), antes + 1);
        QCOMPARE(escalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE CODIGO = 25")), 50);
        QCOMPARE(w.eClienteCodigo->text(), QStringLiteral("1"));
    }

    // F12 prints the sale on the roll printer this user set, and leaves the
    // sale on screen; a printer that is not there comes in the error box.
    // "Recibo" (F11) stays disabled while there is no page receipt.
    // F3 and F7 choose a customer and an edition in their windows; the
    // customers' and editions' windows keep the lists they showed, however
    // the pickers opened them (on one code, on a product's editions).
    void seletoresDevolvemAsListas()
    {
        instalarFabricaJanelas(&janelasDoPrograma());
        m_dm.Conexao().execute(QStringLiteral("UPDATE PRODUTO SET CODIGO_BARRAS = '7891000000999' WHERE CODIGO = 901"));
        const auto mostrar = [](RecordSet &r, const QString &condicao) {
            r.setIndexFieldNames(QString());
            r.close();
            r.commandText = r.baseSql + condicao;
            r.params.clear();
            r.open();
        };
        // What the two windows show.
        RecordSet &clientes = *m_dm.cdsCliente;
        mostrar(clientes, QString());
        const int todosClientes = clientes.recordCount();
        QVERIFY(todosClientes >= 2);
        RecordSet &edicoes = *m_dm.cdsEdicao;
        mostrar(edicoes, QStringLiteral("WHERE E.CODIGO_BARRAS = '7891000000001'"));
        const QString listaEdicoes = edicoes.commandText;
        QCOMPARE(edicoes.recordCount(), 1);

        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        QString escolher;
        QList<int> mostradas;
        w.mostrarModal = [&](TfCadastro &janela) {
            janela.show(); // opens on what the sale asked for
            RecordSet &r = janela.registros();
            mostradas << r.recordCount();
            const QString coluna = &r == &clientes ? QStringLiteral("CODIGO") : QStringLiteral("CODIGO_BARRAS");
            if (!r.locate(coluna, {escolher})) {
                mostrar(r, QString()); // "Todos", as the clerk would
                QVERIFY(r.locate(coluna, {escolher}));
            }
            janela.hide();
        };

        // F3 opens the picker on the sale's customer (the consumer, then the
        // one chosen): one row each time.
        escolher = QStringLiteral("25");
        w.aCliente->trigger();
        QCOMPARE(w.eClienteCodigo->text(), QStringLiteral("25"));
        QCOMPARE(clientes.recordCount(), todosClientes);
        w.aCliente->trigger();
        QCOMPARE(mostradas, (QList<int>{1, 1}));
        QCOMPARE(w.eClienteCodigo->text(), QStringLiteral("25"));
        QVERIFY(clientes.active());
        QCOMPARE(clientes.recordCount(), todosClientes);

        // The product's own code, then F7: its editions in stock, one chosen.
        RecordSet &rs = w.venda().linhas();
        ler(w, QStringLiteral("7891000000999"));
        QCOMPARE(w.pMensagem->text(), QStringLiteral("7891000000999 Edição F7"));
        mostradas.clear();
        escolher = QStringLiteral("7891000000002");
        w.aEdicao->trigger();
        QCOMPARE(mostradas, QList<int>{2});
        QCOMPARE(rs.recordCount(), 1);
        rs.first();
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGO_BARRAS")).asString(), QStringLiteral("7891000000002"));
        QCOMPARE(edicoes.commandText, listaEdicoes);
        QCOMPARE(edicoes.recordCount(), 1);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        m_dm.Conexao().execute(QStringLiteral("UPDATE PRODUTO SET CODIGO_BARRAS = NULL WHERE CODIGO = 901"));
        clientes.close();
        edicoes.close();
    }

    void reciboBobina()
    {
        InstalarRecibos();
        const auto semRecibos = qScopeGuard([] { TfVenda::imprimirRecibo() = nullptr; });
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("bobina.txt"));
        const QString chave = QStringLiteral("Impressora/Bobina");
        QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")).setValue(chave, arquivo);

        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        QVERIFY(!w.aReciboBobina->isEnabled());
        ler(w, QStringLiteral("7891000000001"));
        QVERIFY(w.aReciboBobina->isEnabled());
        QVERIFY(w.aRecibo->isEnabled());

        QTest::keyClick(w.focusWidget(), Qt::Key_F12);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray impresso = f.readAll();
        QVERIFY(impresso.startsWith(QByteArray("\x1D\xF9 \0\r\n", 6)));
        QVERIFY2(impresso.contains(" Gibi            4,50    4,50\r\n"
                                   "------------------------------------------------\r\n"
                                   "Total             1                         4,50\r\n"),
                 impresso.constData());
        QCOMPARE(w.venda().linhas().recordCount(), 1);

        if (QFile::exists(QStringLiteral("/dev/lp8"))) {
            QSKIP("este computador tem /dev/lp8");
        }
        QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")).setValue(chave, QStringLiteral("LPT9"));
        QTest::keyClick(w.focusWidget(), Qt::Key_F12);
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|Impressora bobina não encontrada: LPT9 (/dev/lp8)")});
        QCOMPARE(w.venda().linhas().recordCount(), 1);
    }

    // The page receipt of the sale on screen: the line, the total, the
    // payment and the change where a reader of the PDF finds them.
    void reciboEmFolha()
    {
        rel::SaidaQt::instalar();
        TfVenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        ler(w, QStringLiteral("7891000000001"));
        ler(w, QStringLiteral("7891000000001"));
        w.venda().total = Currency::fromInt(10);
        TdmR dmR(m_dm);
        PrepararRecibo(dmR, w.venda(), {QString(), QStringLiteral("Volte sempre")});
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("recibo.pdf"));
        rel::GravarRelatorio(dmR.Gerar(), rel::Formato::Pdf, arquivo);
        const QList<testpdf::PaginaPdf> pdf = testpdf::lerPdf(arquivo);
        QCOMPARE(pdf.size(), 1);
        constexpr double mm = 72 / 25.4;
        const auto emX = [](const testpdf::Palavra *w, double x) { return w && std::abs(w->x1 - x) < 0.6; };
        const testpdf::PaginaPdf total = testpdf::linha(pdf[0], QStringLiteral("Total"));
        // The topmost "Total" is the column title; the sum is on the line with the quantity.
        const testpdf::PaginaPdf soma = testpdf::linha(pdf[0], QStringLiteral("Dinheiro"));
        QVERIFY(emX(testpdf::achar(soma, QStringLiteral("10,00")), 200 * mm));
        const testpdf::PaginaPdf troco = testpdf::linha(pdf[0], QStringLiteral("Troco"));
        QVERIFY(emX(testpdf::achar(troco, QStringLiteral("1,00")), 200 * mm));
        const testpdf::Palavra *conta = testpdf::achar(pdf[0], QStringLiteral("9,00"));
        QVERIFY(emX(conta, 200 * mm));
        QVERIFY(std::any_of(pdf[0].begin(), pdf[0].end(), [&](const testpdf::Palavra &w) {
            return w.texto == u"2" && std::abs(w.y0 - conta->y0) < 1 && emX(&w, (10 + 155) * mm);
        }));
        const QString texto = testpdf::textos(pdf[0]).join(u' ');
        QVERIFY(texto.contains(QStringLiteral("Volte sempre")));
        QVERIFY(texto.contains(QStringLiteral("Recibo")));
        QVERIFY(!total.isEmpty());
        QCOMPARE(w.venda().linhas().recordCount(), 2); // printing changes nothing
    }
};

QTEST_MAIN(TstBalcao)
#include "tst_balcao.moc"
