// The searches of the editions window, timed through the whole path a seller
// waits for: the window's statement with its criteria, run by the provider and
// loaded into cdsEdicao (calculated values included when the grid shows them).
//
//   bench_edicao --database DB [--user U] [--password P] [--runs N]

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "base/Prompt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

} // namespace

// The four searches run one after another on the single cdsEdicao record set; every run of a case
// replaces its statement and parameters before opening it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", QStringLiteral("x")));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({database, user, password, runs});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        RecordSet &rs = *dm.cdsEdicao;
        // The window's base statement for cdsEdicao; each case's WHERE clause is appended straight
        // after it, and the cases' clauses all begin with WHERE.
        const QString base = consulta(QStringLiteral("cdsEdicao"))->base;
        // One fixed edition (the one after the first 4321 by ID) gives the bar code to look for
        // and the start of the code range, so both searches hit rows that exist.
        const auto amostra = dm.Pesquisar(
            QStringLiteral("SELECT FIRST 1 SKIP 4321 CODIGO_BARRAS, CODIGO FROM EDICAO ORDER BY ID"));
        const QString barras = amostra->field(0).asString();
        const int codigo = amostra->field(1).asInteger();
        struct Caso {
            const char *nome;
            QString where;
            QVariantMap params;
        };
        // The range case covers codes from codigo to codigo + 499, both ends included: for codigo
        // 10000 that is 10000 to 10499, at most 500 codes.
        const std::vector<Caso> casos = {
            {"product name fragment '%Rodas%'",
             QStringLiteral("WHERE P.NOME LIKE :NOME "),
             {{"NOME", QStringLiteral("%Rodas%")}}},
            {"scanned bar code", QStringLiteral("WHERE E.CODIGO_BARRAS = :B "), {{"B", barras}}},
            {"edition code range (500)",
             QStringLiteral("WHERE E.CODIGO >= :DE AND E.CODIGO <= :ATE "),
             {{"DE", codigo}, {"ATE", codigo + 499}}},
            {"cover title fragment '%Natal%'",
             QStringLiteral("WHERE E.TITULO_CAPA LIKE :T "),
             {{"T", QStringLiteral("%Natal%")}}},
        };
        out << "editions: " << dm.Pesquisar(QStringLiteral("SELECT COUNT(*) FROM EDICAO"))->field(0).asInteger()
            << ", median of " << parser.value(runs) << " runs\n";
        for (const Caso &c : casos) {
            std::vector<double> t;
            // The run count is read on each pass; a value below 1, or text that toInt turns into
            // 0, still gives one run.
            for (int i = 0; i < qMax(1, parser.value(runs).toInt()); ++i) {
                // The timer covers setting the statement, the provider's run and load on open, and
                // the reads of the calculated values below.
                QElapsedTimer timer;
                timer.start();
                rs.commandText = base + c.where;
                rs.params = c.params;
                rs.open();
                // The grid asks for every visible row's calculated values.
                for (int pos = 0; pos < std::min(rs.recordCount(), 40); ++pos) {
                    rs.valueAt(pos, rs.fieldByName(QStringLiteral("ESTOQUE")).index());
                }
                t.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            }
            // The median is taken after sorting as t[size / 2]; for an even count that is the
            // upper of the two middle values, for example t[2] of four runs.
            std::sort(t.begin(), t.end());
            // The row count printed is that of the last run, read while the record set is still
            // open.
            out << QStringLiteral("%1: %2 rows in %3 ms\n")
                       .arg(QString::fromLatin1(c.nome), -34)
                       .arg(rs.recordCount(), 6)
                       .arg(t[t.size() / 2], 7, 'f', 1);
            // Closed only after the count above has been read, before the next case sets a new
            // statement.
            rs.close();
        }
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
