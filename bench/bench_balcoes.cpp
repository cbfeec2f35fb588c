// Several counters selling the same few editions at once, each sale the same
// editions scanned in an order of its own: how long writing a sale takes and
// how many sales fail. Three ways of writing the same sales, side by side in
// alternating blocks of one run:
//
//   scan order   the lines written in the order scanned, the sale tried again
//                whole as any save is (four tries in all, after about 100,
//                200 and 400 ms): what the counter did before
//   key order    the same retry, the lines written by edition key
//   the sale     data/Venda's own path, what the window runs: lines written by
//                edition key, tried again after short random pauses for as
//                long as its time bound allows
//
// Every sale is first scanned line by line into the counter's Venda (the
// look-ups are not timed), so the three ways keep the same pace. Each counter
// has its own connection and thread. Run against a server (the counters need
// one): DB is host[/port]:path. The benchmark adds its own editions to the
// database and sells from them.
//
//   bench_balcoes --database HOST:DB [--user U] [--password P]
//                 [--counters 4] [--editions 5] [--sales 200] [--pause MS]

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "data/Transacao.h"
#include "data/Venda.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

enum class Modo { OrdemLida, OrdemChave, Venda };

struct Balcao {
    TdmA dm;
    apoio::SemCaixas caixas;
    std::unique_ptr<::Venda> venda;
    std::unique_ptr<db::Statement> insere;
    QRandomGenerator aleatorio;
};

struct Resultado {
    std::vector<double> tempos; // ms, sales written
    int falhas = 0;
    qint64 parede = 0; // ns, the blocks' wall time
};

// The lines of the sale as scanned, written by hand in one transaction,
// retried whole as any save is.
void escreverAMao(Balcao &b, bool porChave)
{
    const RecordSet &rs = b.venda->linhas();
    const int edicao = rs.fieldByName("EDICAO_ID").index();
    const int preco = rs.fieldByName("PRECO").index();
    std::vector<int> ordem(static_cast<std::size_t>(rs.recordCount()));
    for (int i = 0; i < rs.recordCount(); ++i) {
        ordem[static_cast<std::size_t>(i)] = i;
    }
    if (porChave) {
        std::stable_sort(ordem.begin(), ordem.end(),
                         [&](int x, int y) { return rs.valueAt(x, edicao).toInt() < rs.valueAt(y, edicao).toInt(); });
    }
    EmUmaTransacao(b.dm.Conexao(), [&] {
        for (int i : ordem) {
            b.insere->setParam(0, b.dm.sessao.VendedorID);
            b.insere->setParam(1, rs.valueAt(i, edicao));
            b.insere->setParam(2, rs.valueAt(i, preco));
            b.insere->execute();
        }
    });
    b.venda->limpar();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption counters(QStringLiteral("counters"), QStringLiteral("N"), QStringLiteral("N"),
                                      QStringLiteral("4"));
    const QCommandLineOption editions(QStringLiteral("editions"), QStringLiteral("N"), QStringLiteral("N"),
                                      QStringLiteral("5"));
    const QCommandLineOption sales(QStringLiteral("sales"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption pause(QStringLiteral("pause"), QStringLiteral("MS"), QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({database, user, password, counters, editions, sales, pause});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    const int nBalcoes = std::max(2, parser.value(counters).toInt());
    const int nEdicoes = std::max(2, parser.value(editions).toInt());
    const int nVendas = std::max(1, parser.value(sales).toInt());
    // Between two sales of one counter: a random pause of up to twice this
    // (0: one sale right after the other, the hardest case).
    const int pausaMedia = std::max(0, parser.value(pause).toInt());
    constexpr int bloco = 25; // sales of each counter a block, before the next way takes its turn

    std::vector<std::unique_ptr<Balcao>> balcoes;
    try {
        for (int i = 0; i < nBalcoes; ++i) {
            auto b = std::make_unique<Balcao>();
            b->aleatorio.seed(static_cast<quint32>(1000 + i));
            apoio::iniciar(b->dm, b->caixas, parser.value(database), parser.value(user), parser.value(password));
            balcoes.push_back(std::move(b));
        }
        db::Connection &c = balcoes.front()->dm.Conexao();
        // The hot editions: new ones of an existing product, with stock enough.
        QList<int> codigos;
        for (int i = 0; i < nEdicoes; ++i) {
            c.execute(
                QStringLiteral("INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA) "
                               "SELECT FIRST 1 ID, 'B%1', 5, CURRENT_DATE, CURRENT_DATE, 1000000 FROM PRODUTO ORDER BY ID")
                    .arg(i));
            codigos << c.scalar(QStringLiteral("SELECT MAX(CODIGO) FROM EDICAO")).toInt();
        }
        for (auto &b : balcoes) {
            b->venda = std::make_unique<Venda>(b->dm);
            b->insere = std::make_unique<db::Statement>(
                b->dm.Conexao(), QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, "
                                                "QUANTIDADE, VALOR) VALUES (?, 1, ?, 1, 1, ?)"));
        }

        const Modo modos[] = {Modo::OrdemLida, Modo::OrdemChave, Modo::Venda};
        Resultado resultados[3];
        for (int feitas = 0; feitas < nVendas; feitas += bloco) {
            const int n = std::min(bloco, nVendas - feitas);
            for (int m = 0; m < 3; ++m) {
                std::vector<std::vector<double>> tempos(balcoes.size());
                std::vector<int> falhas(balcoes.size(), 0);
                std::vector<std::thread> threads;
                QElapsedTimer parede;
                parede.start();
                for (std::size_t k = 0; k < balcoes.size(); ++k) {
                    threads.emplace_back([&, k, m] {
                        Balcao &b = *balcoes[k];
                        for (int s = 0; s < n; ++s) {
                            if (pausaMedia > 0) {
                                std::this_thread::sleep_for(
                                    std::chrono::milliseconds(b.aleatorio.bounded(2 * pausaMedia + 1)));
                            }
                            QList<int> ordem = codigos;
                            std::shuffle(ordem.begin(), ordem.end(), b.aleatorio);
                            RecordSet &linhas = b.venda->linhas();
                            for (int codigo : std::as_const(ordem)) {
                                linhas.append();
                                linhas.fieldByName("EDICAO_CODIGO").setText(QString::number(codigo));
                                linhas.post();
                            }
                            QElapsedTimer t;
                            t.start();
                            try {
                                if (modos[m] == Modo::Venda) {
                                    b.venda->aplicar(&b.caixas);
                                } else {
                                    escreverAMao(b, modos[m] == Modo::OrdemChave);
                                }
                                tempos[k].push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
                            } catch (const Erro &) {
                                ++falhas[k];
                                b.venda->limpar();
                            }
                        }
                    });
                }
                for (auto &t : threads) {
                    t.join();
                }
                resultados[m].parede += parede.nsecsElapsed();
                for (std::size_t k = 0; k < balcoes.size(); ++k) {
                    resultados[m].tempos.insert(resultados[m].tempos.end(), tempos[k].begin(), tempos[k].end());
                    resultados[m].falhas += falhas[k];
                }
            }
        }

        out << QStringLiteral("%1 counters, %2 editions in every sale, %3 sales a counter each way, pause %4 ms\n")
                   .arg(nBalcoes)
                   .arg(nEdicoes)
                   .arg(nVendas)
                   .arg(pausaMedia);
        const char *nomes[] = {"scan order, 4 tries", "key order, 4 tries", "the sale (data/Venda)"};
        double medianas[3] = {};
        double p99s[3] = {};
        for (int m = 0; m < 3; ++m) {
            std::vector<double> &t = resultados[m].tempos;
            std::sort(t.begin(), t.end());
            const auto em = [&](double q) {
                return t.empty() ? 0.0 : t[std::min(t.size() - 1, static_cast<std::size_t>(q * t.size()))];
            };
            medianas[m] = em(0.5);
            p99s[m] = em(0.99);
            out << QStringLiteral(
                       "%1: %2 written, %3 failed; median %4 ms, 99th percentile %5 ms, slowest %6 ms; %7 sales/s\n")
                       .arg(QString::fromLatin1(nomes[m]))
                       .arg(t.size())
                       .arg(resultados[m].falhas)
                       .arg(medianas[m], 0, 'f', 1)
                       .arg(p99s[m], 0, 'f', 1)
                       .arg(t.empty() ? 0.0 : t.back(), 0, 'f', 1)
                       .arg(static_cast<double>(t.size()) / (static_cast<double>(resultados[m].parede) / 1e9), 0, 'f', 1);
        }
        out << QStringLiteral("scan order / the sale: median %1, 99th percentile %2\n")
                   .arg(medianas[0] / std::max(medianas[2], 1e-9), 0, 'f', 1)
                   .arg(p99s[0] / std::max(p99s[2], 1e-9), 0, 'f', 1);
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
