// The movement totals grouped by product over every movement of the
// database, written as PDF through the report path (the grouped statement
// opened in the data module's report record set, ordered by code, then
// TdmR, PrepararTotalMovimento, Gerar and rel::GravarPdf into memory), timed
// side by side with the same statement fetched by a plain loop and the rows
// drawn directly with a QPdfWriter and a QPainter (the same columns, fonts
// and right alignments, a page break when the page is full, and the same
// sums). Runs alternate (report, direct, then direct, report, ...) so that
// both meet the same machine.
//
//   bench_totalmovimento --database DB [--user U] [--password P] [--runs N] [--pdf FILE]
//
// Reads only; --pdf keeps the report path's PDF to look at.
//
//   bench_totalmovimento --database DB --periodos [--runs N]
//
// instead times the report as the dialog opens it (grouped by "Histórico",
// every seller) for the last whole month with movements and for the whole
// history: the report path into a PDF in memory, against the same statement
// read by a plain loop of the client (execute, then every row fetched and
// its values taken: what no report can go below), and against the earlier
// form of the statement that joined the seller's table to every movement.

#include "Apoio.h"
#include "ApoioPdf.h"
#include "data/ModuloDados.h"
#include "base/Formatos.h"
#include "data/TotalMovimento.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "reports/ModuloRelatorio.h"
#include "reports/TotalMovimento.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <vector>

namespace {

using apoio::Mediana;
using apoio::Resolucao;

struct Resultado {
    qint64 bytes = 0;
    int paginas = 0;
    int linhas = 0;
};

// The statement by a plain loop, the rows drawn as they come: margins of
// 10 mm, the column heads on each page, one line a group, the totals.
Resultado Direto(TdmA &dm, const QString &sql, QBuffer &destino)
{
    const db::QueryResult q = dm.Conexao().query(sql + QStringLiteral(" ORDER BY 1"));
    QPdfWriter pdf(&destino);
    pdf.setResolution(Resolucao);
    pdf.setTitle(QStringLiteral("Total Movimento"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    const double k = Resolucao / rel::MmPorPolegada;
    QPainter p(&pdf);
    const QFont fonte = rel::FonteQt({dm.preferencias.FonteNome, double(dm.preferencias.FonteTamanho)});
    p.setFont(fonte);
    const QFontMetricsF fm(fonte, &pdf);
    const double linha = fm.lineSpacing();
    const double m = 10 * k;
    const double borda = 200 * k;
    const double fundo = 287 * k;
    const auto esquerda = [&](const QString &t, double x, double y) { p.drawText(QPointF(x, y), t); };
    const auto direita = [&](const QString &t, double x, double y) {
        p.drawText(QPointF(x - fm.horizontalAdvance(t), y), t);
    };
    Resultado r;
    double y = 0;
    const auto cabecalho = [&] {
        ++r.paginas;
        y = 10 * k + fm.ascent();
        direita(QStringLiteral("Código"), m + 20 * k, y);
        esquerda(QStringLiteral("Produto"), m + 22 * k, y);
        direita(QStringLiteral("Lançamento"), m + 102 * k, y);
        direita(QStringLiteral("Qtde"), m + 117 * k, y);
        direita(QStringLiteral("Caixa"), m + 144 * k, y);
        direita(QStringLiteral("Fornecedor"), m + 171 * k, y);
        direita(QStringLiteral("Lucro"), borda, y);
        p.drawLine(QPointF(m, y + 0.7 * k), QPointF(borda, y + 0.7 * k));
        y += linha;
    };
    cabecalho();
    totalmov::Totais t;
    for (const QVector<QVariant> &row : q.rows) {
        if (y + linha > fundo) {
            pdf.newPage();
            cabecalho();
        }
        const Currency caixa = row[4].value<Currency>(), fiado = row[5].value<Currency>(),
                       fornecedor = row[6].value<Currency>(), lucro = row[7].value<Currency>();
        direita(row[0].toString(), m + 20 * k, y);
        esquerda(row[1].toString(), m + 22 * k, y);
        direita(fmt::numero(u",##0", row[2].toLongLong()), m + 102 * k, y);
        direita(fmt::numero(u",##0", row[3].toLongLong()), m + 117 * k, y);
        direita(fmt::moeda(caixa), m + 144 * k, y);
        direita(fmt::moeda(fornecedor), m + 171 * k, y);
        direita(fmt::moeda(lucro), borda, y);
        ++t.grupos;
        t.lancamento += row[2].toLongLong();
        t.quantidade += row[3].toLongLong();
        t.caixa += caixa;
        t.fiado += fiado;
        t.fornecedor += fornecedor;
        t.lucro += lucro;
        y += linha;
        ++r.linhas;
    }
    p.drawLine(QPointF(m, y - linha + 0.7 * k), QPointF(borda, y - linha + 0.7 * k));
    direita(fmt::numero(u",##0", t.grupos), m + 20 * k, y);
    direita(fmt::numero(u",##0", t.lancamento), m + 102 * k, y);
    direita(fmt::numero(u",##0", t.quantidade), m + 117 * k, y);
    direita(fmt::moeda(t.caixa + t.fiado), m + 144 * k, y);
    direita(fmt::moeda(t.fornecedor), m + 171 * k, y);
    direita(fmt::moeda(t.lucro), borda, y);
    p.end();
    r.bytes = destino.size();
    return r;
}

// The statement run and every row read, each value taken.
qint64 Laco(db::Connection &c, const QString &sql, const QVariantMap &parametros)
{
    db::Statement st(c, sql);
    st.setParams(parametros);
    st.execute();
    qint64 linhas = 0;
    while (st.next()) {
        for (int i = 0; i < st.columnCount(); ++i) {
            st.value(i);
        }
        ++linhas;
    }
    st.close();
    return linhas;
}

// One month and the whole history, grouped by "Histórico" over every seller.
int Periodos(TdmA &dm, int vezes, QTextStream &out)
{
    db::Connection &c = dm.Conexao();
    const QDate ultimo = c.scalar(QStringLiteral("SELECT MAX(DATA) FROM MOVIMENTO")).toDate();
    const QDate mes = QDate(ultimo.year(), ultimo.month(), 1).addMonths(-1);
    struct Caso {
        QString nome;
        totalmov::Filtro filtro;
        qint64 movimentos = 0;
        std::vector<double> relatorio, laco, antigo;
    };
    std::vector<Caso> casos(2);
    casos[0].nome = QStringLiteral("one month (%1)").arg(mes.toString(QStringLiteral("MM/yyyy")));
    casos[0].filtro.inicio = mes;
    casos[0].filtro.fim = mes.addMonths(1).addDays(-1);
    casos[1].nome = QStringLiteral("whole history");
    for (Caso &k : casos) {
        QString contar = QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO M");
        if (k.filtro.inicio) {
            contar += QStringLiteral(" WHERE M.DATA BETWEEN :INICIO AND :FIM");
        }
        k.movimentos = c.query(contar, totalmov::Parametros(k.filtro)).rows.value(0).value(0).toLongLong();
    }
    // The statement as it was: the seller's table joined after the history's.
    const auto antigo = [](const totalmov::Filtro &f) {
        QString sql = totalmov::Sql(f);
        const QString historico = QStringLiteral("JOIN HISTORICO H ON H.ID = M.HISTORICO_ID ");
        return sql.replace(historico, historico + QStringLiteral("JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "));
    };
    const auto peloRelatorio = [&](Caso &k) {
        QElapsedTimer t;
        t.start();
        AbrirRelatorio(dm, totalmov::Sql(k.filtro), totalmov::Parametros(k.filtro), QStringLiteral("CODIGO"));
        RecordSet &rs = *dm.cdsRelatorio;
        rel::Documento doc;
        {
            TdmR dmR(dm);
            PrepararTotalMovimento(dmR, rs, QStringLiteral("Histórico"), QString(), QString());
            doc = dmR.Gerar();
        }
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        rel::GravarPdf(doc, b);
        rs.close();
        k.relatorio.push_back(t.nsecsElapsed() / 1e6);
    };
    const auto peloLaco = [&](Caso &k) {
        QElapsedTimer t;
        t.start();
        Laco(c, totalmov::Sql(k.filtro), totalmov::Parametros(k.filtro));
        k.laco.push_back(t.nsecsElapsed() / 1e6);
    };
    const auto peloAntigo = [&](Caso &k) {
        QElapsedTimer t;
        t.start();
        Laco(c, antigo(k.filtro), totalmov::Parametros(k.filtro));
        k.antigo.push_back(t.nsecsElapsed() / 1e6);
    };
    for (Caso &k : casos) {
        // Warm-up: the server's cache and the fonts.
        peloRelatorio(k);
        peloLaco(k);
        k.relatorio.clear();
        k.laco.clear();
        for (int i = 0; i < vezes; ++i) {
            if (i % 2 == 0) {
                peloRelatorio(k);
                peloLaco(k);
                peloAntigo(k);
            } else {
                peloAntigo(k);
                peloLaco(k);
                peloRelatorio(k);
            }
        }
    }
    out << QStringLiteral("grouped by Histórico, every seller; median of %1 runs each, alternating\n").arg(vezes);
    out << QStringLiteral("case | movements | report path ms | plain loop ms | ratio | earlier statement, plain loop ms\n");
    for (const Caso &k : casos) {
        const double r = Mediana(k.relatorio), l = Mediana(k.laco), a = Mediana(k.antigo);
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6\n")
                   .arg(k.nome)
                   .arg(k.movimentos)
                   .arg(r, 0, 'f', 1)
                   .arg(l, 0, 'f', 1)
                   .arg(r / l, 0, 'f', 2)
                   .arg(a, 0, 'f', 1);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption guardar(QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("FILE"));
    const QCommandLineOption periodos(QStringLiteral("periodos"), QStringLiteral("One month and the whole history."));
    parser.addOptions({database, user, password, runs, guardar, periodos});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    apoio::SaidaGui saidaGui;
    rel::setSaida(&saidaGui);
    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        const int vezes = std::max(1, parser.value(runs).toInt());
        if (parser.isSet(periodos)) {
            return Periodos(dm, vezes, out);
        }
        totalmov::Filtro f;
        f.agrupar = 8; // Produto
        const QString sql = totalmov::Sql(f);
        const qint64 movimentos = dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toLongLong();

        std::vector<double> relatorio, abertura, direto, consulta;
        Resultado feito;
        int paginas = 0;
        qint64 bytes = 0;
        const auto peloRelatorio = [&] {
            QElapsedTimer t;
            t.start();
            AbrirRelatorio(dm, sql, {}, QStringLiteral("CODIGO"));
            abertura.push_back(t.nsecsElapsed() / 1e6);
            RecordSet &rs = *dm.cdsRelatorio;
            rel::Documento doc;
            {
                TdmR dmR(dm);
                PrepararTotalMovimento(dmR, rs, QStringLiteral("Produto"), QString(), QString());
                doc = dmR.Gerar();
            }
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            rel::GravarPdf(doc, b);
            rs.close();
            relatorio.push_back(t.nsecsElapsed() / 1e6);
            paginas = static_cast<int>(doc.paginas.size());
            bytes = b.size();
            if (parser.isSet(guardar)) {
                QFile arquivo(parser.value(guardar));
                if (arquivo.open(QIODevice::WriteOnly)) {
                    arquivo.write(b.data());
                }
            }
        };
        const auto aMao = [&] {
            QElapsedTimer t;
            t.start();
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            feito = Direto(dm, sql, b);
            direto.push_back(t.nsecsElapsed() / 1e6);
        };
        const auto soConsulta = [&] {
            QElapsedTimer t;
            t.start();
            dm.Conexao().query(sql + QStringLiteral(" ORDER BY 1"));
            consulta.push_back(t.nsecsElapsed() / 1e6);
        };
        // Warm-up: the server's cache and the fonts.
        peloRelatorio();
        aMao();
        relatorio.clear();
        abertura.clear();
        direto.clear();
        for (int i = 0; i < vezes; ++i) {
            soConsulta();
            if (i % 2 == 0) {
                peloRelatorio();
                aMao();
            } else {
                aMao();
                peloRelatorio();
            }
        }
        const double r = Mediana(relatorio);
        const double d = Mediana(direto);
        out << QStringLiteral(
                   "%1 movements, %2 products with movements; report %3 pages (%4 bytes), direct %5 pages (%6 bytes)\n")
                   .arg(movimentos)
                   .arg(feito.linhas)
                   .arg(paginas)
                   .arg(bytes)
                   .arg(feito.paginas)
                   .arg(feito.bytes);
        out << QStringLiteral("median of %1 runs each, alternating:\n").arg(vezes);
        out << QStringLiteral("  the grouped statement alone: %1 ms\n").arg(Mediana(consulta), 0, 'f', 1);
        out << QStringLiteral("  report path: %1 ms (statement into the report record set %2 ms)\n")
                   .arg(r, 0, 'f', 1)
                   .arg(Mediana(abertura), 0, 'f', 1);
        out << QStringLiteral("  plain loop + QPdfWriter: %1 ms\n").arg(d, 0, 'f', 1);
        out << QStringLiteral("ratio: %1\n").arg(r / d, 0, 'f', 2);
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
