// The edition statement of an edition of the test's own: the product and
// edition block, the delivery notes in the order of their dates, the
// movements that have a seller, a customer and a kind, the return calls
// with the value of the copies sold, each section's totals at its offsets,
// the separator rules counted per section, and an edition without
// movements or calls printing only its notes; from the editions window.

#include "Pdf.h"
#include "SaidaGuardada.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/DemoData.h"
#include "base/Erro.h"
#include "data/ExtratoEdicao.h"
#include "db/Connection.h"
#include "dataset/RecordSet.h"
#include "forms/Edicao.h"
#include "reports/Arquivos.h"
#include "reports/ExtratoEdicao.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Visualizacao.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double Mm = 72 / 25.4;

int reguas(const rel::Documento &d)
{
    int n = 0;
    for (const rel::Pagina &p : d.paginas) {
        for (const rel::Operacao &op : p.operacoes) {
            n += op.tipo == rel::Operacao::Tipo::Linha;
        }
    }
    return n;
}

} // namespace

class TstExtratoEdicao : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_pasta;
    TdmA m_dm;
    testdb::Respostas m_respostas;
    testdb::SaidaGuardada m_saida;
    qint64 m_edicao = 0;
    qint64 m_soNotas = 0;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }
    QVariant escalar(const QString &sql) { return m_dm.Conexao().scalar(sql); }

    qint64 edicao(const QString &capa, const char *codigof)
    {
        executar(QStringLiteral("INSERT INTO EDICAO (CODIGOF, TITULO_CAPA, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, "
                                "RECOLHIMENTO) SELECT %1, 'Capa Teste', ID, '%2', 12.50, '2026-03-01', '2026-04-01' "
                                "FROM PRODUTO WHERE CODIGO = 101")
                     .arg(QString::fromLatin1(codigof), capa));
        return escalar(QStringLiteral("SELECT ID FROM EDICAO WHERE EDICAO_CAPA = '%1'").arg(capa)).toLongLong();
    }

    void nota(int codigo, const char *emissao, qint64 edicao, int remessa)
    {
        executar(QStringLiteral("INSERT INTO NOTA (CODIGO, CODIGOF, EMISSAO) VALUES (%1, %2, '%3')")
                     .arg(codigo)
                     .arg(codigo + 1000)
                     .arg(QString::fromLatin1(emissao)));
        executar(QStringLiteral("INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) SELECT ID, %1, %2 FROM NOTA "
                                "WHERE CODIGO = %3")
                     .arg(edicao)
                     .arg(remessa)
                     .arg(codigo));
    }

    rel::Documento gerar(qint64 id, const QString &pdf)
    {
        const ExtratoEdicao x = LerExtratoEdicao(m_dm, id);
        TdmR dmR(m_dm);
        PrepararExtratoEdicao(dmR, x);
        const rel::Documento d = dmR.Gerar();
        rel::GravarRelatorio(d, rel::Formato::Pdf, pdf);
        return d;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        rel::setSaida(&m_saida);
        const db::ConnectionParams banco = testdb::createDatabase(QStringLiteral("tst_extratoedicao"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, banco));
        fillDemoData(m_dm.Conexao(), 1);

        m_edicao = edicao(QStringLiteral("EXT1"), "7777");
        m_soNotas = edicao(QStringLiteral("EXT2"), "7778");
        // Two notes, the later one entered first.
        nota(9001, "2026-03-05", m_edicao, 10);
        nota(9002, "2026-03-01", m_edicao, 5);
        nota(9003, "2026-03-02", m_soNotas, 3);
        // Five movements of 2,00 (quantities 1 to 5) and one without a customer.
        for (int q = 1; q <= 5; ++q) {
            executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, EDICAO_ID, QUANTIDADE, "
                                    "VALOR, DATA, HORA) VALUES (1, 1, 1, %1, %2, 2.00, '2026-03-1%3', '09:3%3')")
                         .arg(m_edicao)
                         .arg(q)
                         .arg(q));
        }
        executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, EDICAO_ID, QUANTIDADE, "
                                "VALOR, DATA, HORA) VALUES (1, NULL, 1, %1, 7, 2.00, '2026-03-20', '10:00')")
                     .arg(m_edicao));
        // A return call: 15 received, 4 returned, 11 sold.
        executar(
            QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF, EMISSAO, USUARIO) VALUES (9101, 8101, '2026-03-31', 'ANA')"));
        executar(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) SELECT ID, %1, 15, 4, 11 "
                                "FROM CE WHERE CODIGO = 9101")
                     .arg(m_edicao));
    }

    void cleanupTestCase() { rel::setSaida(nullptr); }

    void init()
    {
        m_dm.preferencias.LinhaSeparadora = false;
        m_respostas.vistas.clear();
    }

    void extrato()
    {
        const QString arquivo = m_pasta.filePath(QStringLiteral("extrato.pdf"));
        const rel::Documento sem = gerar(m_edicao, arquivo);
        const QList<testpdf::PaginaPdf> pdf = testpdf::lerPdf(arquivo);
        QCOMPARE(pdf.size(), 1);
        const testpdf::PaginaPdf &p = pdf[0];

        // The block: product and edition.
        const QString codigo = escalar(QStringLiteral("SELECT CODIGO FROM EDICAO WHERE ID = %1").arg(m_edicao)).toString();
        const testpdf::PaginaPdf ed = testpdf::linhaDaPalavra(p, QStringLiteral("EXT1"));
        QVERIFY(testpdf::terminaEm(ed, codigo, 55));
        QVERIFY(testpdf::terminaEm(ed, QStringLiteral("7777"), 80));
        QVERIFY(testpdf::terminaEm(ed, QStringLiteral("EXT1"), 160));
        QVERIFY(testpdf::terminaEm(ed, QStringLiteral("12,50"), 200));
        QVERIFY(testpdf::achar(ed, QStringLiteral("Capa")));
        const testpdf::PaginaPdf prod = testpdf::linhaDaPalavra(p, QStringLiteral("Produto"), 0);
        QVERIFY(testpdf::terminaEm(prod, QStringLiteral("101"), 55));

        // Notes: by date (the note entered first comes second), the totals.
        const testpdf::PaginaPdf n1 = testpdf::linhaDaPalavra(p, QStringLiteral("9002"));
        const testpdf::PaginaPdf n2 = testpdf::linhaDaPalavra(p, QStringLiteral("9001"));
        QVERIFY(!n1.isEmpty() && !n2.isEmpty());
        QVERIFY(n1[0].y0 < n2[0].y0);
        QCOMPARE(testpdf::textos(n1), (QStringList{QStringLiteral("01/03/2026"), QStringLiteral("9002"),
                                                   QStringLiteral("10002"), QStringLiteral("SYSDBA"), QStringLiteral("5"),
                                                   QStringLiteral("12,50"), QStringLiteral("62,50")}));
        QVERIFY(testpdf::terminaEm(n1, QStringLiteral("9002"), 55));
        QVERIFY(testpdf::terminaEm(n1, QStringLiteral("5"), 165));
        QVERIFY(testpdf::terminaEm(n1, QStringLiteral("62,50"), 200));

        // Totals of the three sections, in order: notes, movements, calls.
        QList<QStringList> totais;
        for (int i = 0;; ++i) {
            const testpdf::PaginaPdf t = testpdf::linhaDaPalavra(p, QStringLiteral("Total"), i);
            if (t.isEmpty()) {
                break;
            }
            // A totals line starts with "Total" at the margin; the column
            // heads have it at the right edge.
            if (t[0].texto == QStringLiteral("Total") && std::abs(t[0].x0 - 10 * Mm) < 0.6) {
                totais << testpdf::textos(t);
            }
        }
        QCOMPARE(totais, (QList<QStringList>{
                             {QStringLiteral("Total"), QStringLiteral("2"), QStringLiteral("15"), QStringLiteral("187,50")},
                             {QStringLiteral("Total"), QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("30,00")},
                             {QStringLiteral("Total"), QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("4"),
                              QStringLiteral("11"), QStringLiteral("137,50")}}));
        const testpdf::PaginaPdf tc = testpdf::linhaDaPalavra(p, QStringLiteral("137,50"), 1); // the row's and the total's
        QVERIFY(testpdf::terminaEm(tc, QStringLiteral("1"), 55));
        QVERIFY(testpdf::terminaEm(tc, QStringLiteral("15"), 135));
        QVERIFY(testpdf::terminaEm(tc, QStringLiteral("4"), 150));
        QVERIFY(testpdf::terminaEm(tc, QStringLiteral("11"), 165));

        // A movement row: date, time, kind, customer, seller, quantity, value, total.
        const testpdf::PaginaPdf m3 = testpdf::linhaDaPalavra(p, QStringLiteral("13/03/2026"));
        QVERIFY(testpdf::achar(m3, QStringLiteral("09:33")));
        QVERIFY(testpdf::terminaEm(m3, QStringLiteral("3"), 165));
        QVERIFY(testpdf::terminaEm(m3, QStringLiteral("6,00"), 200));
        QVERIFY(!testpdf::achar(p, QStringLiteral("20/03/2026"))); // no customer: not listed

        // "Linha Separadora": rules after rows 2 and 4 of the five movements,
        // none in the sections of two rows and of one.
        m_dm.preferencias.LinhaSeparadora = true;
        const rel::Documento com = gerar(m_edicao, m_pasta.filePath(QStringLiteral("separada.pdf")));
        QCOMPARE(reguas(com), reguas(sem) + 2);
    }

    // Without movements or calls only the notes' section is printed.
    void soNotas()
    {
        const QString arquivo = m_pasta.filePath(QStringLiteral("notas.pdf"));
        gerar(m_soNotas, arquivo);
        const testpdf::PaginaPdf p = testpdf::lerPdf(arquivo).value(0);
        QVERIFY(testpdf::achar(p, QStringLiteral("9003")));
        QVERIFY(testpdf::achar(p, QStringLiteral("Códigof"))); // "Nota Códigof"
        QVERIFY(!testpdf::achar(p, QStringLiteral("Quantidade")));
        QVERIFY(!testpdf::achar(p, QStringLiteral("Enc")));
        QVERIFY_THROWS_EXCEPTION(Erro, LerExtratoEdicao(m_dm, -1));
    }

    // From the editions window: Shift+F7 on the current edition, enabled
    // while the list has rows.
    void janela()
    {
        TfEdicao w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        RecordSet &rs = *m_dm.cdsEdicao;
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE E.EDICAO_CAPA = 'NADA'");
        rs.params.clear();
        rs.open();
        QVERIFY(!w.aRelatorioExtratoEdicao->isEnabled());
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE E.EDICAO_CAPA = 'EXT1'");
        rs.open();
        QVERIFY(w.aRelatorioExtratoEdicao->isEnabled());
        QCOMPARE(w.aRelatorioExtratoEdicao->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F7));
        const int vistos = int(m_saida.mostrados.size());
        w.aRelatorioExtratoEdicao->trigger();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(int(m_saida.mostrados.size()), vistos + 1);
        QCOMPARE(m_saida.mostrados.last().titulo, QStringLiteral("Extrato Edição"));
    }
};

QTEST_MAIN(TstExtratoEdicao)
#include "tst_extratoedicao.moc"
