// A backup and its verifying restore, through the program's path (the
// Services class: verbose backup with its lines read, restore with its lines
// read and the check that the restored database came online) side by side
// with the server's own tool doing the same (gbak -b, gbak -c, verbose, its
// output thrown away). Each side then opens the restored database, counts
// its editions and drops it. The database is copied first: the benchmark
// never works on the file it is given.
//
//   bench_backup --database DB.fdb [--runs N] [--password P] [--gbak PATH]
//
// DB is a file path (the engine of each process, as the other benchmarks).

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LocalLogin.h"
#include "db/Services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Opens the restored database, counts its editions, drops it.
qint64 conferirEDescartar(const db::ConnectionParams &p)
{
    db::Connection c;
    c.open(p);
    const qint64 n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO")).toLongLong();
    c.dropDatabase();
    return n;
}

void gbak(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(programa, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw db::DbError(QStringLiteral("gbak falhou: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", db::defaultPassword()));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption gbakPath(QStringLiteral("gbak"), QStringLiteral("PATH"), QStringLiteral("PATH"),
                                      QStringLiteral("/usr/bin/gbak"));
    parser.addOptions({database, password, runs, gbakPath});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("bench_backup.fdb"));
    const QString fbk = pasta.filePath(QStringLiteral("bench_backup.fbk"));
    const QString restaurado = pasta.filePath(QStringLiteral("bench_backup_restaurado.fdb"));
    if (!QFile::copy(parser.value(database), copia)) {
        out << "não foi possível copiar " << parser.value(database) << Qt::endl;
        return 1;
    }
    const db::ConnectionParams p{QString(), restaurado, QStringLiteral("SYSDBA"), parser.value(password), 0};
    try {
        db::Services servicos = db::Services::forConnection({QString(), copia, QStringLiteral("SYSDBA"),
                                                             parser.value(password), 0});
        std::vector<double> nosso;
        std::vector<double> deles;
        qint64 edicoes = 0;
        for (int i = 0; i < parser.value(runs).toInt(); ++i) {
            // The sides alternate which goes first.
            for (int lado = 0; lado < 2; ++lado) {
                const bool programa = (lado == 0) == (i % 2 == 0);
                QFile::remove(fbk);
                QElapsedTimer t;
                t.start();
                int linhas = 0;
                if (programa) {
                    servicos.backup(copia, fbk, [&](const QString &) { ++linhas; });
                    servicos.restore(fbk, restaurado, db::RestoreSettings{}, [&](const QString &) { ++linhas; });
                } else {
                    gbak(parser.value(gbakPath), {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-user"),
                                                  QStringLiteral("SYSDBA"), copia, fbk});
                    gbak(parser.value(gbakPath), {QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-user"),
                                                  QStringLiteral("SYSDBA"), fbk, restaurado});
                }
                edicoes = conferirEDescartar(p);
                const double s = t.elapsed() / 1000.0;
                (programa ? nosso : deles).push_back(s);
                out << QStringLiteral("run %1 %2: %3 s%4\n")
                           .arg(i + 1)
                           .arg(programa ? QStringLiteral("Services") : QStringLiteral("gbak    "))
                           .arg(s, 0, 'f', 2)
                           .arg(programa ? QStringLiteral(" (%1 lines)").arg(linhas) : QString());
                out.flush();
            }
        }
        const double a = mediana(nosso);
        const double b = mediana(deles);
        out << QStringLiteral("%1 editions; backup + verified restore, median: Services %2 s, gbak %3 s, ratio %4\n")
                   .arg(edicoes)
                   .arg(a, 0, 'f', 2)
                   .arg(b, 0, 'f', 2)
                   .arg(a / b, 0, 'f', 2);
    } catch (const db::DbError &e) {
        out << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
