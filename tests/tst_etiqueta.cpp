// Address labels: the labels where the reader finds them in the PDF (read
// back with pdftotext -bbox) for a given geometry, the pages they take, the
// four lines of a party's label, the geometries refused before anything is
// drawn, the dialog "Etiqueta" (saved values on every show, "Salvar" to the
// database, OK always closing) and "Etiqueta..." of the three party windows.

#include "Pdf.h"
#include "SaidaGuardada.h"
#include "Janela.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/Etiqueta.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "forms/Etiqueta.h"
#include "forms/Pessoas.h"
#include "reports/Arquivos.h"
#include "reports/Etiqueta.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Visualizacao.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace testpdf;

namespace {

constexpr double PtPorMm = 72 / 25.4;
constexpr double Tolerancia = 0.6; // points

bool perto(double pontos, double mm)
{
    return std::abs(pontos - mm * PtPorMm) < Tolerancia;
}

// The program's output, keeping the runs it was asked to show instead of
// opening the preview.
using SaidaCaptura = testdb::SaidaGuardada;

GeometriaEtiqueta geometria(int me, int md, int ms, int mi, int largura, int altura, int espaco, int fonte)
{
    return {me, md, ms, mi, largura, altura, espaco, fonte};
}

// Labels named "Nome1", "Nome2", ... with the code as the second word.
QList<QStringList> numeradas(int n)
{
    QList<QStringList> r;
    for (int i = 1; i <= n; ++i) {
        r << LinhasEtiqueta({QStringLiteral("Nome%1").arg(i), QString::number(i), QStringLiteral("Rua %1").arg(i), QString(),
                             QStringLiteral("Bairro"), QStringLiteral("01310100"), QStringLiteral("Santos"),
                             QStringLiteral("SP")});
    }
    return r;
}

const GeometriaEtiqueta TresPorLinha = geometria(5, 5, 5, 5, 60, 30, 5, 10);

} // namespace

Q_DECLARE_METATYPE(GeometriaEtiqueta)

class TstEtiqueta : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_pasta;
    SaidaCaptura m_saida;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // The pages of a run as the reader finds them.
    QList<PaginaPdf> lerDocumento(const rel::Documento &d)
    {
        const QString arquivo = m_pasta.filePath(QStringLiteral("etiqueta.pdf"));
        rel::GravarRelatorio(d, rel::Formato::Pdf, arquivo);
        return lerPdf(arquivo);
    }

    rel::Documento gerar(const GeometriaEtiqueta &g, const QList<QStringList> &etiquetas)
    {
        TdmR dmR(m_dm);
        PrepararEtiquetas(dmR, g, etiquetas);
        return dmR.Gerar();
    }

    // The saved geometry as another station reads it: through its own
    // connection to the server.
    GeometriaEtiqueta salvaNoServidor()
    {
        db::Connection outra;
        outra.open(m_params);
        const db::QueryResult q = outra.query(
            QStringLiteral("SELECT ETIQUETA_MARGEM_ESQUERDA, ETIQUETA_MARGEM_DIREITA, ETIQUETA_MARGEM_SUPERIOR, "
                           "ETIQUETA_MARGEM_INFERIOR, ETIQUETA_LARGURA, ETIQUETA_ALTURA, ETIQUETA_ESPACO, ETIQUETA_FONTE "
                           "FROM CONFIGURAR WHERE ID = 1"));
        const auto &r = q.rows.at(0);
        return geometria(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6].toInt(),
                         r[7].toInt());
    }

    void salvarNoBanco(const GeometriaEtiqueta &g) { SalvarEtiqueta(m_dm, TextosEtiqueta(g)); }

    void abrir(TfPessoa &w, const QString &onde)
    {
        RecordSet &rs = w.registros();
        rs.close();
        rs.setIndexFieldNames(QString()); // the windows share the record set: no order left from before
        rs.commandText = w.SelectTodos + onde;
        rs.open();
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_etiqueta")));
        rel::setSaida(&m_saida);
        // A computer without printer: A4 paper whatever the test machine has.
        rel::ListarImpressoras() = [] { return QStringList(); };
        // Inserted out of code order; one customer without postal code.
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, BAIRRO, CEP, CIDADE, UF) "
                                "VALUES (300, 'Bruno', 'Rua B, 20', 'Vila Nova', NULL, 'Campinas', 'SP')"));
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, BAIRRO, CEP, CIDADE, UF) "
                                "VALUES (200, 'Carla', 'Av. C, 30', 'Centro', '13010000', 'Campinas', 'SP')"));
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF) "
                                "VALUES (100, 'Ana', 'Rua A', '10', 'Gonzaga', '11060001', 'Santos', 'SP')"));
        // Without an address: no label.
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, UF) VALUES (400, 'Davi', 'SP')"));
        executar(
            QStringLiteral("INSERT INTO VENDEDOR (CODIGO, NOME, ENDERECO, CIDADE) VALUES (100, 'Vera', 'Rua V', 'Santos')"));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, ENDERECO, CIDADE) "
                                "VALUES (100, 'Distribuidora', 'Rua F', 'Osasco')"));
    }

    void cleanupTestCase()
    {
        rel::setSaida(nullptr);
        for (RecordSet *rs : {m_dm.cdsCliente, m_dm.cdsVendedor, m_dm.cdsFornecedor}) {
            rs->close();
        }
        apagarBanco();
    }

    void init()
    {
        m_respostas.vistas.clear();
        m_respostas.planejadas.clear();
        m_saida.mostrados.clear();
        m_dm.preferencias.RetornarJanelaAnterior = false;
    }

    // Page 210 mm wide, margins 5 and 5, labels 60 mm wide 5 mm apart: three
    // across at 5, 70 and 135 mm, the fourth at the start of the next row,
    // Altura + Espaco further down; each label's four lines one under the
    // other from the label's top edge, left-aligned at its x.
    void tresPorLinha()
    {
        const QList<PaginaPdf> pdf = lerDocumento(gerar(TresPorLinha, numeradas(4)));
        QCOMPARE(pdf.size(), 1);
        const PaginaPdf &p = pdf[0];
        const double xs[] = {5, 70, 135, 5};
        const double ys[] = {5, 5, 5, 40};
        for (int i = 0; i < 4; ++i) {
            const Palavra *nome = achar(p, QStringLiteral("Nome%1").arg(i + 1));
            QVERIFY(nome);
            QVERIFY2(perto(nome->x0, xs[i]), qPrintable(QStringLiteral("label %1 at x %2 pt").arg(i + 1).arg(nome->x0)));
            // The word box starts a little below the top of the line.
            QVERIFY2(nome->y0 >= ys[i] * PtPorMm - 0.1 && nome->y0 < (ys[i] + 2) * PtPorMm,
                     qPrintable(QStringLiteral("label %1 at y %2 pt").arg(i + 1).arg(nome->y0)));
            QCOMPARE(textos(linha(p, QStringLiteral("Nome%1").arg(i + 1))).mid(0, 2),
                     (QStringList{QStringLiteral("Nome%1").arg(i + 1), QString::number(i + 1)}));
            // The lines below, in order, at the same x, inside the label.
            double acima = nome->y0;
            for (const QString &w : {QStringLiteral("Rua"), QStringLiteral("Bairro"), QStringLiteral("01310-100")}) {
                const Palavra *abaixo = nullptr;
                for (const Palavra &o : p) {
                    if (o.texto == w && perto(o.x0, xs[i]) && o.y0 > acima && (!abaixo || o.y0 < abaixo->y0)) {
                        abaixo = &o;
                    }
                }
                QVERIFY2(abaixo, qPrintable(w));
                acima = abaixo->y0;
            }
            QVERIFY(acima < (ys[i] + 30) * PtPorMm);
        }
        // No page header: only the labels' words.
        QCOMPARE(p.size(), 4 * (2 + 2 + 1 + 4));
        QVERIFY(!achar(p, QStringLiteral("Página")));
    }

    // How many labels a row holds: a label that ends exactly at the right
    // margin still fits; the right margin counts.
    void porLinha_data()
    {
        QTest::addColumn<GeometriaEtiqueta>("g");
        QTest::addColumn<int>("porLinha");
        QTest::newRow("5/5, 60 + 5") << TresPorLinha << 3;
        QTest::newRow("ends at the right margin") << geometria(5, 5, 5, 5, 65, 30, 0, 10) << 3;
        QTest::newRow("no margins, ends at the edge") << geometria(0, 0, 5, 5, 70, 30, 0, 10) << 3;
        QTest::newRow("a wider right margin") << geometria(5, 15, 5, 5, 65, 30, 0, 10) << 2;
        QTest::newRow("spacing counts") << geometria(5, 5, 5, 5, 65, 30, 3, 10) << 2;
    }

    void porLinha()
    {
        QFETCH(GeometriaEtiqueta, g);
        QFETCH(int, porLinha);
        const QList<PaginaPdf> pdf = lerDocumento(gerar(g, numeradas(7)));
        QCOMPARE(pdf.size(), 1);
        const Palavra *primeira = achar(pdf[0], QStringLiteral("Nome1"));
        QVERIFY(primeira);
        for (int i = 1; i <= 7; ++i) {
            const Palavra *w = achar(pdf[0], QStringLiteral("Nome%1").arg(i));
            QVERIFY(w);
            const int coluna = (i - 1) % porLinha;
            const int linhaDeEtiquetas = (i - 1) / porLinha;
            QVERIFY2(perto(w->x0, g.MargemEsquerda + coluna * (g.Largura + g.Espaco)), qPrintable(QString::number(i)));
            QVERIFY(std::abs(w->y0 - primeira->y0 - linhaDeEtiquetas * (g.Altura + g.Espaco) * PtPorMm) < Tolerancia);
        }
    }

    // Pages: 3 labels across, and rows at 5, 40, ..., 250 mm (a row at 285 mm
    // would reach into the bottom margin): 24 labels a page. A bottom margin
    // that leaves 30 mm under the row at 250 mm still takes it; one more
    // millimetre does not.
    void paginas_data()
    {
        QTest::addColumn<GeometriaEtiqueta>("g");
        QTest::addColumn<int>("etiquetas");
        QTest::addColumn<int>("paginas");
        QTest::addColumn<int>("porPagina");
        QTest::newRow("one") << TresPorLinha << 1 << 1 << 24;
        QTest::newRow("a full page") << TresPorLinha << 24 << 1 << 24;
        QTest::newRow("one more") << TresPorLinha << 25 << 2 << 24;
        QTest::newRow("two full pages") << TresPorLinha << 48 << 2 << 24;
        QTest::newRow("and one") << TresPorLinha << 49 << 3 << 24;
        QTest::newRow("last row ends at the bottom margin") << geometria(5, 5, 5, 17, 60, 30, 5, 10) << 25 << 2 << 24;
        QTest::newRow("bottom margin 1 mm more") << geometria(5, 5, 5, 18, 60, 30, 5, 10) << 25 << 2 << 21;
    }

    void paginas()
    {
        QFETCH(GeometriaEtiqueta, g);
        QFETCH(int, etiquetas);
        QFETCH(int, paginas);
        QFETCH(int, porPagina);
        const QList<PaginaPdf> pdf = lerDocumento(gerar(g, numeradas(etiquetas)));
        QCOMPARE(pdf.size(), paginas);
        for (int i = 0; i < pdf.size(); ++i) {
            const int primeira = i * porPagina + 1;
            const int ultima = std::min(etiquetas, primeira + porPagina - 1);
            // Each page starts at the top-left corner with the next label.
            const Palavra *inicio = achar(pdf[i], QStringLiteral("Nome%1").arg(primeira));
            QVERIFY(inicio);
            QVERIFY(perto(inicio->x0, 5));
            QVERIFY(inicio->y0 < 7 * PtPorMm);
            const Palavra *fim = achar(pdf[i], QStringLiteral("Nome%1").arg(ultima));
            QVERIFY(fim);
            QVERIFY(fim->y1 < (297 - g.MargemInferior) * PtPorMm);
            QCOMPARE(pdf[i].size(), (ultima - primeira + 1) * 9);
        }
    }

    // A label wider than the room between the margins: one label a row, the
    // first one in the page's first row (no row is left empty).
    void maisLargaQueAPagina()
    {
        const QList<PaginaPdf> pdf = lerDocumento(gerar(geometria(5, 5, 5, 5, 250, 30, 5, 10), numeradas(9)));
        QCOMPARE(pdf.size(), 2);
        for (int i = 1; i <= 9; ++i) {
            const int pagina = i <= 8 ? 0 : 1;
            const int linhaNaPagina = (i - 1) % 8;
            const Palavra *w = achar(pdf[pagina], QStringLiteral("Nome%1").arg(i));
            QVERIFY(w);
            QVERIFY(perto(w->x0, 5));
            const double topo = 5 + 35 * linhaNaPagina;
            QVERIFY2(w->y0 >= topo * PtPorMm - 0.1 && w->y0 < (topo + 2) * PtPorMm, qPrintable(QString::number(w->y0)));
        }
    }

    // The four lines from the party's row, the street with its number; a
    // customer without postal code has the city line without it. The
    // anonymous "Consumidor" and a customer without an address get no label.
    // The list is read in its order (by code when it has none) and stays on
    // its row.
    void linhasDoCadastro()
    {
        TfCliente w(m_dm);
        abrir(w, QStringLiteral("WHERE CODIGO IN (1, 100, 200, 300, 400) ORDER BY NOME DESC"));
        RecordSet &rs = w.registros();
        QVERIFY(rs.locate(QStringLiteral("CODIGO"), {200}));
        const int linhaAtual = rs.recNo();

        const QList<QStringList> porCodigo = EtiquetasDe(rs);
        QCOMPARE(porCodigo.size(), 3);
        QCOMPARE(porCodigo[0], (QStringList{"Ana 100", "Rua A, 10", "Gonzaga", "11060-001 Santos - SP"}));
        QCOMPARE(porCodigo[1], (QStringList{"Carla 200", "Av. C, 30", "Centro", "13010-000 Campinas - SP"}));
        QCOMPARE(porCodigo[2], (QStringList{"Bruno 300", "Rua B, 20", "Vila Nova", "Campinas - SP"}));
        QCOMPARE(rs.recNo(), linhaAtual);

        rs.setIndexFieldNames(QStringLiteral("NOME"));
        QVERIFY(rs.locate(QStringLiteral("CODIGO"), {300}));
        const int bruno = rs.recNo();
        const QList<QStringList> porNome = EtiquetasDe(rs);
        QCOMPARE(porNome[0].first(), QStringLiteral("Ana 100"));
        QCOMPARE(porNome[1].first(), QStringLiteral("Bruno 300"));
        QCOMPARE(porNome[2].first(), QStringLiteral("Carla 200"));
        QCOMPARE(porNome.size(), 3);
        QCOMPARE(rs.recNo(), bruno);
        QCOMPARE(rs.indexFieldNames(), QStringLiteral("NOME"));

        // On the page: the city line of the customer without postal code
        // starts with the city.
        const QList<PaginaPdf> pdf = lerDocumento(gerar(TresPorLinha, porCodigo));
        QCOMPARE(pdf.size(), 1);
        QCOMPARE(textos(linha(pdf[0], QStringLiteral("Bruno"))), (QStringList{"Bruno", "300"}));
        // Bruno is the third label of the row, at 135 mm.
        const Palavra *campinas = nullptr;
        for (const Palavra &o : pdf[0]) {
            if (o.texto == u"Campinas" && o.x0 > 134 * PtPorMm) {
                campinas = &o;
            }
        }
        QVERIFY(campinas);
        PaginaPdf cidade;
        for (const Palavra &o : pdf[0]) {
            if (std::abs(o.y0 - campinas->y0) < 1 && o.x0 >= 134 * PtPorMm) {
                cidade << o;
            }
        }
        std::sort(cidade.begin(), cidade.end(), [](const Palavra &a, const Palavra &b) { return a.x0 < b.x0; });
        QCOMPARE(textos(cidade), (QStringList{"Campinas", "-", "SP"}));
        QVERIFY(std::abs(cidade[0].x0 - 135 * PtPorMm) < 1);
        QCOMPARE(textos(linha(pdf[0], QStringLiteral("11060-001"))).mid(0, 4),
                 (QStringList{"11060-001", "Santos", "-", "SP"}));
    }

    // Geometries that cannot be printed: refused with their reason before
    // anything is drawn or shown.
    void recusadas_data()
    {
        QTest::addColumn<GeometriaEtiqueta>("g");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("taller than the page")
            << geometria(5, 5, 5, 5, 60, 290, 5, 10)
            << "A etiqueta não cabe na página: a altura da etiqueta é 290 mm e a página tem 287 mm entre as margens "
               "superior e inferior.";
        QTest::newRow("margins taller than the page")
            << geometria(5, 5, 200, 100, 60, 30, 5, 10)
            << "A etiqueta não cabe na página: a altura da etiqueta é 30 mm e a página tem 0 mm entre as margens "
               "superior e inferior.";
        QTest::newRow("font 0") << geometria(5, 5, 5, 5, 60, 30, 5, 0)
                                << "O tamanho da fonte da etiqueta deve ser maior que zero.";
        QTest::newRow("negative font") << geometria(5, 5, 5, 5, 60, 30, 5, -8)
                                       << "As medidas da etiqueta não podem ser negativas.";
        QTest::newRow("negative margin") << geometria(-5, 5, 5, 5, 60, 30, 5, 10)
                                         << "As medidas da etiqueta não podem ser negativas.";
        QTest::newRow("absurd font") << geometria(5, 5, 5, 5, 60, 30, 5, 2000000000)
                                     << "As quatro linhas da etiqueta não cabem na altura de 30 mm com a fonte de "
                                        "tamanho 2000000000.";
        // 4 lines of Arial 20 need about 36 mm.
        QTest::newRow("lines taller than the label")
            << geometria(5, 5, 5, 5, 60, 30, 5, 20)
            << "As quatro linhas da etiqueta não cabem na altura de 30 mm com a fonte de tamanho 20.";
        QTest::newRow("all zero (a new database)")
            << geometria(0, 0, 0, 0, 0, 0, 0, 0) << "O tamanho da fonte da etiqueta deve ser maior que zero.";
        QTest::newRow("width 0") << geometria(5, 5, 5, 5, 0, 30, 5, 10)
                                 << "A largura e a altura da etiqueta devem ser maiores que zero.";
        QTest::newRow("margins wider than the page")
            << geometria(150, 60, 5, 5, 60, 30, 5, 10)
            << "As margens esquerda e direita não deixam espaço na página (largura de 210 mm).";
    }

    void recusadas()
    {
        QFETCH(GeometriaEtiqueta, g);
        QFETCH(QString, mensagem);
        TdmR dmR(m_dm);
        PrepararEtiquetas(dmR, g, numeradas(3));
        QString erro;
        try {
            dmR.Gerar();
        } catch (const Erro &e) {
            erro = e.message();
        }
        QCOMPARE(erro, mensagem);

        // From the customers' window: the message, and no report shown.
        salvarNoBanco(g);
        TfCliente w(m_dm);
        abrir(w, QStringLiteral("WHERE CODIGO IN (100, 200, 300)"));
        w.mostrarEtiqueta = [](TfEtiqueta &d) {
            d.show();
            d.aOK->trigger();
            return d.result();
        };
        w.aEtiqueta->trigger();
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|") + mensagem});
        QVERIFY(m_saida.mostrados.isEmpty());
    }

    // The dialog opens with the saved values every time; values changed
    // without "Salvar" print this run only and leave the database as it was.
    void valoresDoDialogo()
    {
        const GeometriaEtiqueta salva = TresPorLinha;
        salvarNoBanco(salva);
        TfCliente w(m_dm);
        abrir(w, QStringLiteral("WHERE CODIGO IN (100, 200, 300)"));
        QStringList vistos;
        const auto abrirEMudar = [&](const QString &largura) {
            return [&vistos, largura](TfEtiqueta &d) {
                d.show();
                vistos = d.textos();
                d.eLargura->setText(largura);
                QTest::mouseClick(d.bOK, Qt::LeftButton);
                return d.result();
            };
        };
        w.mostrarEtiqueta = abrirEMudar(QStringLiteral("90"));
        w.aEtiqueta->trigger();
        QCOMPARE(vistos, TextosEtiqueta(salva));
        QCOMPARE(m_saida.mostrados.size(), 1);
        // Labels 90 mm wide: two a row (at 5 and 100 mm), the third on the next row.
        {
            const QList<PaginaPdf> pdf = lerDocumento(m_saida.mostrados[0]);
            QCOMPARE(pdf.size(), 1);
            const Palavra *ana = achar(pdf[0], QStringLiteral("Ana"));
            const Palavra *carla = achar(pdf[0], QStringLiteral("Carla"));
            const Palavra *bruno = achar(pdf[0], QStringLiteral("Bruno"));
            QVERIFY(ana && carla && bruno);
            QVERIFY(perto(ana->x0, 5));
            QVERIFY(perto(carla->x0, 100));
            QVERIFY(perto(bruno->x0, 5));
            QVERIFY(std::abs(bruno->y0 - ana->y0 - 35 * PtPorMm) < Tolerancia);
            QCOMPARE(m_saida.mostrados[0].titulo, QStringLiteral("Etiqueta"));
        }
        QCOMPARE(salvaNoServidor(), salva);

        // Opened again: the saved values, not the ones of the last run.
        w.mostrarEtiqueta = abrirEMudar(QStringLiteral("60"));
        w.aEtiqueta->trigger();
        QCOMPARE(vistos, TextosEtiqueta(salva));
        QCOMPARE(m_saida.mostrados.size(), 2);
        QVERIFY(m_respostas.vistas.isEmpty());
    }

    // "Salvar" writes the eight values, read back by another connection.
    void salvar()
    {
        salvarNoBanco(TresPorLinha);
        TfEtiqueta d(m_dm);
        d.show();
        const GeometriaEtiqueta nova = geometria(7, 8, 9, 10, 64, 33, 3, 11);
        const QStringList t = TextosEtiqueta(nova);
        for (int i = 0; i < t.size(); ++i) {
            d.edits()[i]->setText(t[i]);
        }
        QVERIFY(d.pmEtiqueta->actions().contains(d.aSalvar));
        d.aSalvar->trigger();
        QVERIFY(m_respostas.vistas.isEmpty());
        QCOMPARE(salvaNoServidor(), nova);
        QCOMPARE(LerEtiqueta(m_dm), nova);
        d.close();
        TfEtiqueta outro(m_dm);
        outro.show();
        QCOMPARE(outro.textos(), t);
    }

    // A field that is empty (or not a whole number) is refused by name on
    // "Salvar", and none of the values is saved.
    void salvarRecusado_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("empty width") << 4 << ""
                                     << "Preencher o campo Largura.";
        QTest::newRow("empty font") << 7 << ""
                                    << "Preencher o campo Fonte.";
        QTest::newRow("empty left margin") << 0 << ""
                                           << "Preencher o campo Margem Esquerda.";
        QTest::newRow("past a whole number") << 6 << "9999999999"
                                             << "O campo Espaço não é um número inteiro: 9999999999";
    }

    void salvarRecusado()
    {
        QFETCH(int, campo);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        salvarNoBanco(TresPorLinha);
        TfEtiqueta d(m_dm);
        d.show();
        for (QLineEdit *e : d.edits()) {
            e->setText(QStringLiteral("50"));
        }
        d.edits()[campo]->setText(texto);
        d.aSalvar->trigger();
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|") + mensagem});
        QCOMPARE(salvaNoServidor(), TresPorLinha);
        QVERIFY(d.isVisible());
    }

    // The edits take at most 10 digits and nothing else.
    void soDigitos()
    {
        TfEtiqueta d(m_dm);
        d.show();
        d.eAltura->clear();
        QTest::keyClicks(d.eAltura, QStringLiteral("1a2-3,4 567890123"));
        QCOMPARE(d.eAltura->text(), QStringLiteral("1234567890"));
        QCOMPARE(d.edits().size(), 8);
        for (QLineEdit *e : d.edits()) {
            QCOMPARE(e->maxLength(), 10);
        }
        QCOMPARE(d.eAltura->toolTip(), QStringLiteral("Atura da etiqueta."));
        QCOMPARE(d.windowTitle(), QStringLiteral("Etiqueta"));
    }

    // A field that is not a whole number when OK is pressed: refused with
    // the field's name, the dialog stays open on that field, nothing runs.
    void okComCampoInvalido()
    {
        salvarNoBanco(TresPorLinha);
        TfCliente w(m_dm);
        abrir(w, QStringLiteral("WHERE CODIGO IN (100, 200, 300)"));
        bool aberto = false;
        QString foco;
        w.mostrarEtiqueta = [&](TfEtiqueta &d) {
            d.show();
            d.eAltura->setText(QStringLiteral("9999999999")); // ten digits, more than a whole number holds
            d.eFonte->clear();
            d.aOK->trigger();
            aberto = d.isVisible();
            foco = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            return d.result();
        };
        w.aEtiqueta->trigger();
        QCOMPARE(m_respostas.vistas, QStringList{"Erro|O campo Altura não é um número inteiro: 9999999999"});
        QVERIFY(aberto);
        QCOMPARE(foco, QStringLiteral("eAltura"));
        QVERIFY(m_saida.mostrados.isEmpty());
        QCOMPARE(salvaNoServidor(), TresPorLinha);
    }

    // As the clerk uses it, with the keyboard on the display: the focus
    // starts on the first measure with its value selected, so typing
    // replaces it; Tab walks the measures in order; OK with an empty field
    // is refused and leaves the dialog open on that field, where typing
    // goes on; once it is filled, Enter walks on to OK and presses it,
    // closing the dialog with what was typed. The captions carry the units.
    void teclado()
    {
        salvarNoBanco(TresPorLinha);
        TfEtiqueta d(m_dm);
        QVERIFY(testdb::ativar(d));
        QCOMPARE(QApplication::focusWidget(), d.eMargemEsquerda);
        QTest::keyClicks(d.eMargemEsquerda, QStringLiteral("7"));
        QCOMPARE(d.eMargemEsquerda->text(), QStringLiteral("7"));
        QTest::keyClick(d.eMargemEsquerda, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), d.eMargemDireita);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTRY_COMPARE(QApplication::focusWidget(), d.eAltura);
        QTest::keyClick(d.eAltura, Qt::Key_Backspace); // the selected 30 goes
        QCOMPARE(d.eAltura->text(), QString());
        QTest::mouseClick(d.bOK, Qt::LeftButton);
        QCOMPARE(m_respostas.vistas, QStringList{"Erro|Preencher o campo Altura."});
        QVERIFY(d.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), d.eAltura);
        QTest::keyClicks(d.eAltura, QStringLiteral("40"));
        // Enter walks on through the last measure to OK, and presses it there.
        for (QWidget *proximo :
             {static_cast<QWidget *>(d.eEspaco), static_cast<QWidget *>(d.eFonte), static_cast<QWidget *>(d.bOK)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), proximo);
        }
        QTest::keyClick(d.bOK, Qt::Key_Return);
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.textos(), (QStringList{"7", "5", "5", "5", "60", "40", "5", "10"}));

        QStringList rotulos;
        for (const QLabel *l : d.findChildren<QLabel *>()) {
            if (l->buddy()) {
                rotulos << l->text();
            }
        }
        QCOMPARE(rotulos,
                 (QStringList{"Margem &Esquerda (mm)", "Margem &Direita (mm)", "Margem &Superior (mm)",
                              "Margem &Inferior (mm)", "&Largura (mm)", "&Altura (mm)", "Espaç&o (mm)", "&Fonte (pontos)"}));
    }

    // OK always closes the dialog, also with "Retornar Janela Anterior" on;
    // "Cancelar" closes it and prints nothing.
    void okFechaCancelarNaoImprime()
    {
        salvarNoBanco(TresPorLinha);
        m_dm.preferencias.RetornarJanelaAnterior = true;
        TfCliente w(m_dm);
        abrir(w, QStringLiteral("WHERE CODIGO IN (100, 200, 300)"));
        bool aberto = true;
        w.mostrarEtiqueta = [&aberto](TfEtiqueta &d) {
            d.show();
            QTest::mouseClick(d.bOK, Qt::LeftButton);
            aberto = d.isVisible();
            return d.result();
        };
        w.aEtiqueta->trigger();
        QVERIFY(!aberto);
        QCOMPARE(m_saida.mostrados.size(), 1);
        const QList<PaginaPdf> pdf = lerDocumento(m_saida.mostrados[0]);
        QCOMPARE(pdf.size(), 1);
        for (const QString &nome : {QStringLiteral("Ana"), QStringLiteral("Carla"), QStringLiteral("Bruno")}) {
            QVERIFY(achar(pdf[0], nome));
        }

        w.mostrarEtiqueta = [&aberto](TfEtiqueta &d) {
            d.show();
            QTest::mouseClick(d.bCancelar, Qt::LeftButton);
            aberto = d.isVisible();
            return d.result();
        };
        w.aEtiqueta->trigger();
        QVERIFY(!aberto);
        QCOMPARE(m_saida.mostrados.size(), 1);
        QVERIFY(m_respostas.vistas.isEmpty());
    }

    // "Etiqueta..." in the three windows: only with rows in the list; it
    // prints one label per row and leaves the list on its row.
    void acaoDasJanelas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("customers") << int(TfPessoa::Tipo::Cliente) << "Ana 100";
        QTest::newRow("sellers") << int(TfPessoa::Tipo::Vendedor) << "Vera 100";
        QTest::newRow("suppliers") << int(TfPessoa::Tipo::Fornecedor) << "Distribuidora 100";
    }

    void acaoDasJanelas()
    {
        QFETCH(int, tipo);
        QFETCH(QString, nome);
        salvarNoBanco(TresPorLinha);
        TfPessoa w(m_dm, TfPessoa::Tipo(tipo));
        w.mostrarEtiqueta = [](TfEtiqueta &d) {
            d.show();
            d.aOK->trigger();
            return d.result();
        };
        QVERIFY(w.pmCadastro->actions().contains(w.aEtiqueta));
        abrir(w, QStringLiteral("WHERE 1 = 2"));
        QVERIFY(!w.aEtiqueta->isEnabled());
        abrir(w, QString());
        QVERIFY(w.registros().recordCount() > 0);
        QVERIFY(w.aEtiqueta->isEnabled());
        w.registros().last();
        const int linhaAtual = w.registros().recNo();
        w.aEtiqueta->trigger();
        QCOMPARE(m_saida.mostrados.size(), 1);
        QCOMPARE(w.registros().recNo(), linhaAtual);
        const QList<PaginaPdf> pdf = lerDocumento(m_saida.mostrados[0]);
        QCOMPARE(pdf.size(), 1);
        const QStringList palavras = nome.split(u' ');
        QCOMPARE(textos(linha(pdf[0], palavras.first())).mid(0, palavras.size()), palavras);
        abrir(w, QStringLiteral("WHERE 1 = 2"));
        QVERIFY(!w.aEtiqueta->isEnabled());
    }
};

QTEST_MAIN(TstEtiqueta)
#include "tst_etiqueta.moc"
