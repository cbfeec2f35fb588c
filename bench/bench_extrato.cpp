// A customer statement of about a hundred pages written as PDF through the
// report frame (TdmR, PrepararExtratoCliente, Gerar and rel::GravarPdf into
// memory), timed side by side with a QPdfWriter and a QPainter drawing the
// same texts and lines at the same places directly. The direct side takes its
// texts, fonts and positions from the frame's own pages, so both write the
// same content; it sets a font only when it changes and places every text at
// the start the frame measured for it. Runs alternate (frame, direct, then
// direct, frame, ...) so that both meet the same machine. Reading the
// statement from the database is timed apart and left out of the ratio.
//
//   bench_extrato --database DB [--user U] [--password P] [--pages N] [--runs N]
//
// Adds account movements to one customer until the statement has N pages:
// run it on a copy of the database.

#include "Apoio.h"
#include "ApoioPdf.h"
#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/ExtratoCliente.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "reports/Desenho.h"
#include "reports/ExtratoCliente.h"
#include "reports/Pintura.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Saida.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using apoio::Mediana;
using apoio::Resolucao;
using apoio::SaidaGui;

// The pages drawn by hand: one QPdfWriter, one QPainter, a font set when it
// changes, each text drawn from the left end the frame measured for it.
// `porTexto` adds what the frame's painting does for every text besides
// drawing it (a new QFont, and the device's measure of a text aligned right
// or centred), to tell how much of the difference that work is.
qint64 PdfDireto(const rel::Documento &doc, QBuffer &destino, bool porTexto = false)
{
    QPdfWriter pdf(&destino);
    pdf.setResolution(Resolucao);
    pdf.setTitle(doc.titulo);
    pdf.setCreator(QStringLiteral("Velto"));
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(doc.largura, doc.altura), QPageSize::Millimeter), QPageLayout::Portrait,
                                  QMarginsF(), QPageLayout::Millimeter));
    const double k = Resolucao / rel::MmPorPolegada;
    QPainter p(&pdf);
    p.setBrush(Qt::NoBrush);
    QPen caneta(Qt::black);
    QPen canetaTexto(Qt::black);
    rel::Fonte atual;
    atual.tamanho = -1;
    bool primeira = true;
    for (const rel::Pagina &pagina : doc.paginas) {
        if (!primeira) {
            pdf.newPage();
        }
        primeira = false;
        for (const rel::Operacao &op : pagina.operacoes) {
            if (op.tipo == rel::Operacao::Tipo::Texto) {
                double x = op.esquerda() * k;
                if (porTexto) {
                    const QFont f = rel::FonteQt(op.fonte);
                    p.setFont(f);
                    if (op.alinhamento != rel::Alinhamento::Esquerda) {
                        const double w = QFontMetricsF(f, &pdf).horizontalAdvance(op.texto);
                        x = op.x * k - (op.alinhamento == rel::Alinhamento::Direita ? w : w / 2);
                    }
                } else if (!(op.fonte == atual)) {
                    atual = op.fonte;
                    p.setFont(rel::FonteQt(atual));
                }
                p.setPen(canetaTexto);
                p.drawText(QPointF(x, op.y * k), op.texto);
            } else {
                caneta.setWidthF(std::max(1.0, op.espessura * k));
                caneta.setCapStyle(Qt::FlatCap);
                p.setPen(caneta);
                const QPointF a(op.x * k, op.y * k);
                const QPointF b(op.x2 * k, op.y2 * k);
                if (op.tipo == rel::Operacao::Tipo::Linha) {
                    p.drawLine(a, b);
                } else {
                    p.drawRect(QRectF(a, b).normalized());
                }
            }
        }
    }
    p.end();
    return destino.size();
}

} // namespace

int main(int argc, char *argv[])
{
    // No window is shown: the offscreen platform serves where no display is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption pages(QStringLiteral("pages"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({database, user, password, pages, runs});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    SaidaGui saidaGui;
    rel::setSaida(&saidaGui);

    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        db::Connection &c = dm.Conexao();
        const int paginas = std::max(2, parser.value(pages).toInt());
        const int vezes = std::max(1, parser.value(runs).toInt());

        // The customer with the fewest movements (the demonstration's first
        // customers take the counter's sales by the hundred thousand), and
        // the options a clerk usually ticks.
        const auto cli = dm.Pesquisar(QStringLiteral("SELECT FIRST 1 L.CODIGO, L.ID FROM CLIENTE L ORDER BY "
                                                     "(SELECT COUNT(*) FROM MOVIMENTO M WHERE M.CLIENTE_ID = L.ID), "
                                                     "L.CODIGO"));
        if (cli->isEmpty()) {
            throw Erro(QStringLiteral("no customer in the database"));
        }
        const int codigo = cli->field(0).asInteger();
        const int clienteId = cli->field(1).asInteger();
        const OpcoesExtrato opcoes{true, true, true};
        const QStringList mensagens{QStringLiteral("Obrigado pela preferência!"), QString(),
                                    QStringLiteral("Pagamentos até o dia 10 de cada mês"), QString()};

        // Sales on the account of editions already in the database, spread
        // over the last two years, so that the rows look like real ones.
        int inseridas = 0;
        const auto acrescentar = [&](int n) {
            if (n <= 0) {
                return;
            }
            c.execute(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, EDICAO_ID, QUANTIDADE, "
                                     "VALOR, DATA, HORA) SELECT FIRST %1 SKIP %2 (SELECT MIN(ID) FROM VENDEDOR), %3, H.ID, "
                                     "E.ID, 1 + MOD(E.ID, 3), E.PRECO, DATEADD(-MOD(E.ID * 7, 730) DAY TO CURRENT_DATE), "
                                     "DATEADD(MOD(E.ID, 36000) SECOND TO TIME '08:00:00') "
                                     "FROM EDICAO E, HISTORICO H WHERE H.CODIGO = 8 ORDER BY E.ID")
                          .arg(n)
                          .arg(inseridas)
                          .arg(clienteId));
            inseridas += n;
        };
        const auto gerar = [&](const ExtratoCliente &e) {
            TdmR dmR(dm);
            PrepararExtratoCliente(dmR, e, opcoes, mensagens);
            return dmR.Gerar();
        };

        ExtratoCliente e = LerExtratoCliente(dm, codigo, std::nullopt, std::nullopt);
        acrescentar(500 - static_cast<int>(e.linhas.size()));
        // Rows a page from a first run; then enough rows for the pages asked
        // (the last page about half full), checked once more.
        for (int volta = 0; volta < 3; ++volta) {
            e = LerExtratoCliente(dm, codigo, std::nullopt, std::nullopt);
            const int feitas = static_cast<int>(gerar(e).paginas.size());
            if (feitas == paginas) {
                break;
            }
            const double porPagina = e.linhas.size() / std::max(0.5, feitas - 0.5);
            acrescentar(static_cast<int>(std::lround((paginas - 0.5) * porPagina)) - static_cast<int>(e.linhas.size()));
        }

        // Warm-up of both sides (fonts loaded, glyph caches filled).
        e = LerExtratoCliente(dm, codigo, std::nullopt, std::nullopt);
        const rel::Documento modelo = gerar(e);
        std::size_t textos = 0;
        for (const rel::Pagina &p : modelo.paginas) {
            textos += p.operacoes.size();
        }
        qint64 bytesQuadro = 0;
        qint64 bytesDireto = 0;
        {
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            rel::GravarPdf(modelo, b);
            bytesQuadro = b.size();
            QBuffer d;
            d.open(QIODevice::WriteOnly);
            bytesDireto = PdfDireto(modelo, d);
        }

        std::vector<double> leitura, quadro, montagem, pdfQuadro, direto;
        std::vector<double> montagemFixa, medidas, diretoPorTexto;
        const auto pelaMoldura = [&] {
            QElapsedTimer t;
            t.start();
            const ExtratoCliente lido = LerExtratoCliente(dm, codigo, std::nullopt, std::nullopt);
            leitura.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            rel::Documento doc;
            {
                TdmR dmR(dm);
                PrepararExtratoCliente(dmR, lido, opcoes, mensagens);
                doc = dmR.Gerar();
            }
            const double gerado = t.nsecsElapsed() / 1e6;
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            rel::GravarPdf(doc, b);
            const double total = t.nsecsElapsed() / 1e6;
            montagem.push_back(gerado);
            pdfQuadro.push_back(total - gerado);
            quadro.push_back(total);
            if (doc.paginas.size() != modelo.paginas.size()) {
                throw Erro(QStringLiteral("the statement changed between runs"));
            }
        };
        const auto aMao = [&] {
            QElapsedTimer t;
            t.start();
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            PdfDireto(modelo, b);
            direto.push_back(t.nsecsElapsed() / 1e6);
        };
        // Where the frame's time goes: the pages laid out with the fixed-pitch
        // measurer instead of the real fonts, the real measures of the texts
        // alone, and the direct drawing with the frame's work for every text.
        const auto fases = [&] {
            QElapsedTimer t;
            t.start();
            rel::setSaida(nullptr);
            gerar(e);
            rel::setSaida(&saidaGui);
            montagemFixa.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            double soma = 0;
            for (const rel::Pagina &p : modelo.paginas) {
                for (const rel::Operacao &op : p.operacoes) {
                    if (op.tipo == rel::Operacao::Tipo::Texto) {
                        soma += saidaGui.medidor().largura(op.fonte, op.texto);
                    }
                }
            }
            medidas.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            PdfDireto(modelo, b, true);
            diretoPorTexto.push_back(t.nsecsElapsed() / 1e6);
            return soma;
        };
        for (int i = 0; i < vezes; ++i) {
            fases();
            if (i % 2 == 0) {
                pelaMoldura();
                aMao();
            } else {
                aMao();
                pelaMoldura();
            }
        }

        const double q = Mediana(quadro);
        const double d = Mediana(direto);
        out << QStringLiteral("customer %1: %2 rows, %3 pages, %4 drawing operations (%5 rows added)\n")
                   .arg(codigo)
                   .arg(e.linhas.size())
                   .arg(modelo.paginas.size())
                   .arg(textos)
                   .arg(inseridas);
        out << QStringLiteral("PDF sizes: frame %1 bytes, direct %2 bytes\n").arg(bytesQuadro).arg(bytesDireto);
        out << QStringLiteral("median of %1 runs each, alternating:\n").arg(vezes);
        out << QStringLiteral("  reading the statement (not in the ratio): %1 ms\n").arg(Mediana(leitura), 0, 'f', 1);
        out << QStringLiteral("  through the frame: %1 ms (pages laid out %2 ms, PDF written %3 ms)\n")
                   .arg(q, 0, 'f', 1)
                   .arg(Mediana(montagem), 0, 'f', 1)
                   .arg(Mediana(pdfQuadro), 0, 'f', 1);
        out << QStringLiteral("  QPdfWriter drawing directly: %1 ms\n").arg(d, 0, 'f', 1);
        out << QStringLiteral("  per page: frame %1 ms, direct %2 ms\n")
                   .arg(q / modelo.paginas.size(), 0, 'f', 2)
                   .arg(d / modelo.paginas.size(), 0, 'f', 2);
        out << QStringLiteral("ratio: %1\n").arg(q / d, 0, 'f', 2);
        out << QStringLiteral("where the frame's time goes (medians):\n");
        out << QStringLiteral("  pages laid out with fixed-pitch measures: %1 ms\n").arg(Mediana(montagemFixa), 0, 'f', 1);
        out << QStringLiteral("  measuring every text once with the real fonts: %1 ms\n").arg(Mediana(medidas), 0, 'f', 1);
        out << QStringLiteral("  direct drawing plus a new font and the device's measure for every text: %1 ms\n")
                   .arg(Mediana(diretoPorTexto), 0, 'f', 1);
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
