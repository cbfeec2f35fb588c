// Times the edition searches a seller runs all day, side by side with the same
// search made to ignore its index, on one database in one run.
//
//   bench_search --database DB [--user U] [--password P] [--runs N]
//
// Use a demonstration database: velto-db create + velto-db demo --scale 10.

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

// The trailing space lets each case append its WHERE clause directly.
const QString kSelect = QStringLiteral(
    "SELECT E.ID, E.CODIGO, E.CODIGOF, E.TITULO_CAPA, E.EDICAO_CAPA, E.CODIGO_BARRAS, E.PRECO, E.LANCAMENTO, "
    "E.RECOLHIMENTO, E.REMESSA, E.ENCALHE, E.VENDA, E.PAGO, P.CODIGO PRODUTO_CODIGO, P.NOME PRODUTO_NOME "
    "FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");

struct Timing {
    double medianMs;
    int rows;
};

// The statement is prepared once, outside the timed loop. Each run times binding the parameters
// plus fetching every row, and the reported row count is that of the last run.
Timing measure(db::Connection &c, const QString &sql, const QVariantMap &params, int runs)
{
    QVector<double> times;
    int rows = 0;
    db::Statement st(c, sql);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Parameters are set again in each run, so their binding is part of every timing.
        st.setParams(params);
        rows = static_cast<int>(st.fetchAll().rows.size());
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], rows};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("7"));
    parser.addOptions({database, user, password, runs});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    db::Connection c;
    try {
        c.open({QString(), parser.value(database), parser.value(user),
                parser.value(password).isEmpty() ? qEnvironmentVariable("ISC_PASSWORD") : parser.value(password), 0});
        const int n = qMax(1, parser.value(runs).toInt());
        const int editions = c.scalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO")).toInt();
        const auto sample = c.query(
            QStringLiteral("SELECT FIRST 1 SKIP 777 E.CODIGO_BARRAS, E.CODIGO FROM EDICAO E ORDER BY E.ID"));
        const QString barcode = sample.rows[0][0].toString();
        const int code = sample.rows[0][1].toInt();
        out << "editions: " << editions << ", runs: " << n << " (median ms)\n";

        struct Case {
            const char *name;
            QString indexed;
            QString scan;
            QVariantMap params;
        };
        // Each scan variant wraps the column in an expression that keeps its value, either || ''
        // or + 0, so Firebird cannot use the column's index but returns the same rows. For
        // example, code 5000 searches 5000 to 5099 both ways.
        const QVector<Case> cases = {
            {"bar code",
             kSelect + QStringLiteral("WHERE E.CODIGO_BARRAS = :B"),
             kSelect + QStringLiteral("WHERE E.CODIGO_BARRAS || '' = :B"),
             {{"B", barcode}}},
            {"code range (100)",
             kSelect + QStringLiteral("WHERE E.CODIGO BETWEEN :DE AND :ATE"),
             kSelect + QStringLiteral("WHERE E.CODIGO + 0 BETWEEN :DE AND :ATE"),
             {{"DE", code}, {"ATE", code + 99}}},
            {"product name prefix",
             kSelect + QStringLiteral("WHERE P.NOME STARTING WITH :N"),
             kSelect + QStringLiteral("WHERE P.NOME || '' STARTING WITH :N"),
             {{"N", QStringLiteral("Placar Ex")}}},
            {"next edition code",
             QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM EDICAO"),
             QStringLiteral("SELECT COALESCE(MAX(CODIGO + 0), 0) + 1 FROM EDICAO"),
             {}},
        };
        for (const Case &k : cases) {
            const Timing a = measure(c, k.indexed, k.params, n);
            const Timing b = measure(c, k.scan, k.params, n);
            out << QStringLiteral("%1  indexed %2 ms (%3 rows)  without index %4 ms  ratio %5x\n")
                       .arg(QString::fromLatin1(k.name), -22)
                       .arg(a.medianMs, 8, 'f', 2)
                       .arg(a.rows, 5)
                       .arg(b.medianMs, 8, 'f', 2)
                       .arg(b.medianMs / qMax(a.medianMs, 0.001), 0, 'f', 0);
        }
        // A pattern with a leading % cannot use an index, so this search is timed only one way.
        const Timing fragment = measure(c, kSelect + QStringLiteral("WHERE P.NOME LIKE :N"),
                                        {{"N", QStringLiteral("%Rodas%")}}, n);
        out << QStringLiteral("product name fragment (LIKE '%Rodas%')  %1 ms (%2 rows)\n")
                   .arg(fragment.medianMs, 0, 'f', 2)
                   .arg(fragment.rows);
        // Reading every edition is capped at 3 runs. The rate is rows divided by seconds: 50,000
        // rows in 250 ms gives 200,000 rows/s.
        const Timing all = measure(c, kSelect, {}, qMin(n, 3));
        out << QStringLiteral("every edition with its product  %1 ms (%2 rows, %3 rows/s)\n")
                   .arg(all.medianMs, 0, 'f', 1)
                   .arg(all.rows)
                   .arg(all.rows / (all.medianMs / 1000.0), 0, 'f', 0);
    } catch (const db::DbError &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
