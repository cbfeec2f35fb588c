// The log-in's work (DataModuleCreate: connection, seller, configuration,
// every record set's fields) on a small and on a large database, side by
// side; and the step that defines the fields, done both ways: from the
// prepared statements' descriptions (what the log-in does) and by running
// the record sets' empty statements ("... WHERE 1 = 2", the earlier way,
// which the server answers by reading the whole table).
//
//   bench_inicio --small DB --large DB [--user U] [--password P] [--runs N]

#include "Apoio.h"
#include "data/Consultas.h"
#include "data/ModuloDados.h"
#include "dataset/RecordSet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Medidas {
    double login = 0;     // DataModuleCreate
    double descricao = 0; // every record set's fields from the prepared statement
    double execucao = 0;  // the same by running the empty statement
    double movimento = 0; // cdsMovimento's empty statement run
};

// Defines every record set's fields anew, one way or the other. Each pass
// gives the statements a text of their own (trailing blanks), so that both
// prepare them as the log-in does rather than reuse a prepared one.
double definirCampos(TdmA &dm, bool executar, int passo, double *movimento = nullptr)
{
    QElapsedTimer t;
    double total = 0;
    for (const Consulta &c : consultas()) {
        RecordSet &rs = dm.registro(QString::fromLatin1(c.nome));
        rs.close();
        rs.clearFields();
        rs.commandText = c.vazia() + QString(passo, u' ');
        t.start();
        if (executar) {
            rs.open();
        } else {
            rs.openEmpty();
        }
        rs.close();
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        if (movimento && QLatin1String(c.nome) == QLatin1String("cdsMovimento")) {
            *movimento = ms;
        }
    }
    return total;
}

Medidas medir(const QString &banco, const QString &usuario, const QString &senha, int runs)
{
    std::vector<double> login, descricao, execucao, movimento;
    for (int r = 0; r < runs; ++r) {
        TdmA dm;
        apoio::SemCaixas caixas;
        QElapsedTimer t;
        t.start();
        apoio::iniciar(dm, caixas, banco, usuario, senha);
        login.push_back(t.nsecsElapsed() / 1e6);
        double mov = 0;
        // Alternated, so that neither always runs on the warmer cache.
        if (r % 2 == 0) {
            descricao.push_back(definirCampos(dm, false, 2 * r + 1));
            execucao.push_back(definirCampos(dm, true, 2 * r + 2, &mov));
        } else {
            execucao.push_back(definirCampos(dm, true, 2 * r + 1, &mov));
            descricao.push_back(definirCampos(dm, false, 2 * r + 2));
        }
        movimento.push_back(mov);
    }
    return {mediana(login), mediana(descricao), mediana(execucao), mediana(movimento)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption small(QStringLiteral("small"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption large(QStringLiteral("large"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("7"));
    parser.addOptions({small, large, user, password, runs});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    try {
        const int n = qMax(1, parser.value(runs).toInt());
        const Medidas p = medir(parser.value(small), parser.value(user), parser.value(password), n);
        const Medidas g = medir(parser.value(large), parser.value(user), parser.value(password), n);
        // The log-in as it was: the same work, with the fields defined by
        // running the empty statements instead.
        const double antesP = p.login - p.descricao + p.execucao;
        const double antesG = g.login - g.descricao + g.execucao;
        out << QStringLiteral("medians of %1 runs, ms        small     large   large/small\n").arg(n);
        const auto linha = [&](const char *nome, double a, double b) {
            out << QStringLiteral("%1 %2 %3 %4\n")
                       .arg(QLatin1String(nome), -30)
                       .arg(a, 9, 'f', 1)
                       .arg(b, 9, 'f', 1)
                       .arg(a > 0 ? b / a : 0, 12, 'f', 2);
        };
        linha("log-in (DataModuleCreate)", p.login, g.login);
        linha("  fields from descriptions", p.descricao, g.descricao);
        linha("  fields by running (earlier)", p.execucao, g.execucao);
        linha("  of which cdsMovimento", p.movimento, g.movimento);
        linha("log-in the earlier way", antesP, antesG);
    } catch (const Erro &e) {
        out << e.message() << '\n';
        return 1;
    }
    return 0;
}
