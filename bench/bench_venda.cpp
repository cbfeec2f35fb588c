// The counter sale through the path the window takes (data/Venda: the
// bar-code look-up of each line, the checks, the sale's one transaction),
// side by side with a prepared insert loop writing the same 50 movements in
// one transaction; and how long one scan takes to become a line, over many
// scans of the demonstration database's editions.
//
//   bench_venda --database DB [--user U] [--password P] [--sales N] [--scans N]

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "data/Venda.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <vector>

// Picks editions with stock, times 50-line sales on account through Venda against a prepared
// insert loop writing 50 movements, then times single scans; the database is written to
// throughout, since every sale is applied.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    // With no --password, the ISC_PASSWORD environment variable is used, and SenhaPadrao() when
    // that is unset too.
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    // Defaults of 10 sales and 1000 scans; below, sales is raised to at least 1 and scans to at
    // least 10.
    const QCommandLineOption sales(QStringLiteral("sales"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption scans(QStringLiteral("scans"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("1000"));
    parser.addOptions({database, user, password, sales, scans});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        db::Connection &c = dm.Conexao();
        // Editions that a sale of a few copies leaves in stock, each found by
        // its own bar code (the newest edition with it).
        const auto amostra = dm.Pesquisar(
            QStringLiteral("SELECT FIRST 2000 E.ID, E.CODIGO_BARRAS FROM EDICAO E "
                           "WHERE E.REMESSA - E.ENCALHE - E.VENDA >= 5 AND E.CODIGO_BARRAS IS NOT NULL "
                           "AND NOT EXISTS (SELECT 1 FROM EDICAO X WHERE X.CODIGO_BARRAS = E.CODIGO_BARRAS AND X.ID > E.ID) "
                           "ORDER BY E.ID DESC"));
        // Pairs of edition ID and bar code, newest first as the query orders them; each bar code
        // appears once, with its newest edition.
        std::vector<std::pair<int, QString>> edicoes;
        for (amostra->first(); !amostra->eof(); amostra->next()) {
            edicoes.emplace_back(amostra->field(0).asInteger(), amostra->field(1).asString());
        }
        // With fewer than 100 editions the run stops with Erro, which the catch below turns into
        // exit code 1.
        if (edicoes.size() < 100) {
            throw Erro(QStringLiteral("Poucas edições com estoque na base."));
        }

        Venda venda(dm);
        RecordSet &linhas = venda.linhas();
        // One cursor shared by escanear and aMao: it only grows and is taken modulo the sample
        // size, so both paths walk the sample in turn and wrap around without leaving its bounds.
        std::size_t proxima = 0;
        // One scan: a new line with only its bar code typed, then posted; the line keeps whatever
        // the sale's line record set fills in on post.
        const auto escanear = [&] {
            linhas.append();
            linhas.fieldByName(QStringLiteral("CODIGO_BARRAS")).setText(edicoes[proxima++ % edicoes.size()].second);
            linhas.post();
        };
        // The sale on a customer's account: its credit read again and checked
        // inside the transaction, as the busiest path does.
        venda.clientePorCodigo(
            QString::number(dm.Pesquisar(QStringLiteral("SELECT FIRST 1 CODIGO FROM CLIENTE WHERE ID > 1 ORDER BY ID"))
                                ->field(0)
                                .asInteger()));
        // Gives the customer a large limit, no balance and a payment dated today, so the credit
        // check of every sale below passes.
        c.execute(QStringLiteral("UPDATE CLIENTE SET LIMITE = 1000000, SALDO = 0, PAGAMENTO = CURRENT_DATE WHERE ID = %1")
                      .arg(venda.cliente.id));
        // Each sale chooses the customer again by this code before its lines are scanned.
        const int cliente = venda.cliente.codigo;
        qint64 tEscanear = 0;
        // Returns only the time of aplicar; the 50 scans before it go into tEscanear, so the two
        // are reported apart.
        const auto pelaVenda = [&] {
            QElapsedTimer t;
            t.start();
            venda.clientePorCodigo(QString::number(cliente));
            venda.historico = Venda::Fiado;
            for (int i = 0; i < 50; ++i) {
                escanear();
            }
            tEscanear += t.nsecsElapsed();
            t.restart();
            // A sale that is not applied stops the run instead of being timed as if it had been.
            if (venda.aplicar(&caixas) != Venda::Resultado::Aplicada) {
                throw Erro(QStringLiteral("A venda não foi aplicada."));
            }
            return t.nsecsElapsed();
        };
        // Prepared once and reused; history 8, quantity 1 and value 2.5 are fixed, and only
        // seller, customer and edition are bound per row.
        db::Statement insere(c, QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, "
                                               "QUANTIDADE, VALOR) VALUES (?, ?, ?, 8, 1, 2.5)"));
        const auto aMao = [&] {
            // All 50 inserts share one transaction, committed once after the loop.
            db::TransactionGuard t(c);
            for (int i = 0; i < 50; ++i) {
                insere.setParam(0, dm.sessao.VendedorID);
                insere.setParam(1, venda.cliente.id);
                insere.setParam(2, edicoes[proxima++ % edicoes.size()].first);
                insere.execute();
            }
            t.commit();
        };
        // Warm-up run of each path, left out of the totals; tEscanear, which it also fed, is reset
        // below.
        pelaVenda();
        aMao();
        qint64 tVenda = 0;
        qint64 tMao = 0;
        const int n = std::max(1, parser.value(sales).toInt());
        tEscanear = 0;
        // Each round always runs the sale first and the insert loop second; the totals are divided
        // by n for per-sale figures.
        for (int i = 0; i < n; ++i) {
            tVenda += pelaVenda();
            QElapsedTimer t;
            t.start();
            aMao();
            tMao += t.nsecsElapsed();
        }
        // The edition count is of the whole table, not of the sample.
        out << QStringLiteral("editions: %1; %2 sales of 50 lines each way\n")
                   .arg(dm.Pesquisar(QStringLiteral("SELECT COUNT(*) FROM EDICAO"))->field(0).asInteger())
                   .arg(n);
        out << QStringLiteral("50 lines scanned into the sale: %1 ms\n").arg(tEscanear / 1e6 / n, 0, 'f', 2);
        out << QStringLiteral("50-line sale on account applied (credit re-read and checked, one transaction): %1 ms\n")
                   .arg(tVenda / 1e6 / n, 0, 'f', 2);
        out << QStringLiteral("prepared insert loop, one transaction: %1 ms\n").arg(tMao / 1e6 / n, 0, 'f', 2);
        // Above 1 the sale path is slower than the insert loop by that factor.
        out << QStringLiteral("ratio: %1\n").arg(static_cast<double>(tVenda) / static_cast<double>(tMao), 0, 'f', 2);

        // One scan: the look-up of the code and the line kept.
        const int m = std::max(10, parser.value(scans).toInt());
        std::vector<double> tempos;
        tempos.reserve(static_cast<std::size_t>(m));
        // Starts the scans at a random place in the sample, from 0 to size minus 1.
        proxima = QRandomGenerator::global()->bounded(static_cast<int>(edicoes.size()));
        for (int i = 0; i < m; ++i) {
            QElapsedTimer t;
            t.start();
            escanear();
            // The time is taken before the clearing below, so limpar never counts towards a scan.
            tempos.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            // Every 100 lines the sale is emptied, so the line set stays small and later scans do
            // not meet a longer list.
            if (linhas.recordCount() >= 100) {
                venda.limpar();
            }
        }
        // Leaves the sale empty; none of these scanned lines is applied.
        venda.limpar();
        // Sorted for percentiles: with m = 1000 the median is tempos[500] and the 99th percentile
        // tempos[990]; with the least m of 10 that index is 9, still in range.
        std::sort(tempos.begin(), tempos.end());
        out << QStringLiteral("%1 scans: median %2 ms, 99th percentile %3 ms, slowest %4 ms\n")
                   .arg(m)
                   .arg(tempos[tempos.size() / 2], 0, 'f', 3)
                   .arg(tempos[tempos.size() * 99 / 100], 0, 'f', 3)
                   .arg(tempos.back(), 0, 'f', 3);
    } catch (const Erro &e) {
        // Only Erro is caught here; other exceptions leave main uncaught.
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
