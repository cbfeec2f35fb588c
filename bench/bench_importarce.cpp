// A distributor's return-call file of each kind entered the way an
// administrator's nightly job does it, `velto-db import-return` (start-up,
// reading, matching every row with its editions, a new call, every line
// through the return-call rules with its quantities proposed from the
// edition's counters, one transaction), timed against a prepared loop that
// writes the same call: the edition found by its codes with its counters,
// its recall kind updated and the line inserted, in one transaction.
//
//   bench_importarce --database DB [--user U] [--password P] [--lines N]
//
// Each kind's editions are first delivered by a delivery file (not timed).
// Writes to the database: run it on a copy.

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "data/ImportarNota.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Encodes the lines as one byte per character. Every line, the last included, ends in CRLF, and
// any character with a code point of 256 or more becomes '?'. So "Título" keeps í as the single
// byte 0xED.
QByteArray cp1252(const QStringList &linhas)
{
    QByteArray b;
    for (const QChar c : linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")) {
        b.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    }
    return b;
}

// One line of the files. produto is written as the file's product code and is matched against
// P.CODIGOF, edicao against E.CODIGOF, and remessa is the quantity column.
struct Linha {
    int produto;
    int edicao;
    QString nome;
    int remessa;
};

// Builds one 27-column record separated by semicolons, with a semicolon after the last column.
// Column numbers are 1-based and must lie in 1..27. Columns not given stay empty, so
// {{1,"3"},{2,"5"}} gives "3;5;" followed by 25 more semicolons.
QString lumentra(const QList<std::pair<int, QString>> &valores)
{
    QStringList campos(27);
    for (const auto &[coluna, valor] : valores) {
        campos[coluna - 1] = valor;
    }
    return campos.join(u';') + u';';
}

// The return-call file of the kind for the lines (point code `ponto`,
// supplier `fornecedor`), as the distributors lay it out.
QStringList chamada(const QString &tipo, const QVector<Linha> &linhas, int ponto, int fornecedor)
{
    QStringList out;
    // Only the Distrib kind has a header record, "1;<ponto>;Distribuidora", before its item lines.
    if (tipo == u"Distrib") {
        out << QStringLiteral("1;%1;Distribuidora").arg(ponto);
    }
    // Item numbers count from 1. Only the Lumentra kind writes them, in column 26.
    int item = 0;
    for (const Linha &l : linhas) {
        ++item;
        if (tipo == u"Lumentra") {
            out << lumentra({{1, QStringLiteral("3")},
                             {2, QString::number(ponto)},
                             {3, QString::number(fornecedor)},
                             {4, QStringLiteral("0")},
                             {5, QStringLiteral("7777")},
                             {7, QString::number(l.produto)},
                             {9, l.nome},
                             {10, QString::number(l.edicao)},
                             {13, QString::number(l.edicao)},
                             {14, QString::number(l.remessa)},
                             {17, QStringLiteral("9,90")},
                             {18, QStringLiteral("25")},
                             {19, QStringLiteral("01/12/2026")},
                             {20, QStringLiteral("31/12/2026")},
                             {21, QStringLiteral("T")},
                             {26, QString::number(item)}});
        } else if (tipo == u"SIC") {
            // SIC records are separated by pipes and carry the edition code in fields 2 and 6. The
            // last amount is remessa × 7.42 with a decimal comma, built from whole cents: remessa
            // 5 gives 3710, printed as "37,10"; remessa 3 gives "22,26".
            out << QStringLiteral("x|%1|%2|%3||%1|%4|%5|9,90||R|Revista|Capa")
                       .arg(l.edicao)
                       .arg(l.produto)
                       .arg(l.nome)
                       .arg(l.remessa)
                       .arg(QStringLiteral("%1,%2")
                                .arg(l.remessa * 742 / 100)
                                .arg(l.remessa * 742 % 100, 2, 10, QLatin1Char('0')));
        } else if (tipo == u"Transbanca") {
            // A Transbanca record is 196 fixed columns, and each field is given by its 1-based
            // first and last column, both included. num pads with zeros to the field width, so
            // edicao 3 in 44..47 becomes "0003". em pads with spaces and cuts longer text to fit.
            QString s(196, u' ');
            const auto num = [&s](int de, int ate, int v) {
                s.replace(de - 1, ate - de + 1, QStringLiteral("%1").arg(v, ate - de + 1, 10, QLatin1Char('0')));
            };
            const auto em = [&s](int de, int ate, const QString &v) {
                s.replace(de - 1, ate - de + 1, v.leftJustified(ate - de + 1, u' ', true));
            };
            num(23, 27, ponto);
            num(28, 35, 7777);
            num(36, 43, l.produto);
            num(44, 47, l.edicao);
            // Only the first 30 characters of the title fit in columns 66..95.
            em(66, 95, l.nome);
            num(96, 103, l.remessa);
            em(139, 148, QStringLiteral("0000000990"));
            em(149, 158, QStringLiteral("0000000742"));
            em(189, 196, QStringLiteral("20261231"));
            out << s;
        } else {
            // The title is padded or cut so that the prefix plus title fill 45 characters, which
            // puts the following ';' at column 46. For "2;x;x;91000000;1;" (17 characters) the
            // title gets a width of 28.
            const QString inicio = QStringLiteral("2;x;x;%1;%2;").arg(l.produto).arg(l.edicao);
            out << inicio + l.nome.leftJustified(46 - inicio.size() - 1, u' ', true) + QStringLiteral(";01122026;990;x;25;")
                       + QString::number(l.remessa) + QStringLiteral(";x;F");
        }
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // The user defaults to SYSDBA, and the password to ISC_PASSWORD or else SenhaPadrao(). Lines
    // default to 5000.
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("5000"));
    parser.addOptions({database, user, password, lines});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    TdmA dm;
    apoio::SemCaixas caixas;
    QTemporaryDir pasta;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        db::Connection &c = dm.Conexao();
        // At least 10 lines. A non-numeric --lines value turns into 0 and so also gives 10.
        const int n = std::max(10, parser.value(lines).toInt());
        const QDate hoje = dm.sessao.Data;
        out << QStringLiteral("%1 linhas por arquivo\n").arg(n);
        out << QStringLiteral("tipo        velto-db import-return   laço preparado   razão\n");
        // Product codes start at 91000000 and each kind moves 100000 higher, so no two kinds share
        // products as long as n is at most 200000.
        int base = 91000000;
        for (const QString &tipo :
             {QStringLiteral("Lumentra"), QStringLiteral("SIC"), QStringLiteral("Transbanca"), QStringLiteral("Distrib")}) {
            // Uses the first supplier of the kind; with none, the run stops with an error.
            const auto fornecedores = FornecedoresDoTipo(dm, *distribuidor::TipoPorNome(tipo));
            if (fornecedores.isEmpty()) {
                throw Erro(QStringLiteral("nenhum fornecedor do tipo %1").arg(tipo));
            }
            const FornecedorArquivo f = fornecedores.first();

            // The editions, delivered by a file (two editions a product).
            QVector<Linha> linhas;
            QStringList entrega;
            for (int i = 0; i < n; ++i) {
                // Each product gets two consecutive lines with consecutive editions: i=0,1 give
                // product base with editions 1 and 2, and i=2,3 give base+1 with editions 2 and 3.
                // Quantities cycle from 3 to 9.
                const Linha l{base + i / 2, 1 + i % 2 + (i / 2) % 4000,
                              QStringLiteral("Título de Banca %1").arg(base + i / 2), 3 + i % 7};
                linhas.append(l);
                // The delivery records carry the supplier's codes, and each call file is later
                // written with those same codes, so the call lines find the delivered editions.
                entrega << lumentra({{1, QStringLiteral("2")},
                                     {2, QString::number(f.codigof)},
                                     {3, QString::number(f.codigo)},
                                     {4, QString::number(base % 100000)},
                                     {7, QString::number(l.produto)},
                                     {9, l.nome},
                                     {10, QString::number(l.edicao)},
                                     {13, QString::number(l.edicao)},
                                     {14, QString::number(l.remessa)},
                                     {17, QStringLiteral("9,90")},
                                     {18, QStringLiteral("25")},
                                     {19, QStringLiteral("01/12/2026")},
                                     {20, QStringLiteral("31/12/2026")},
                                     {21, QStringLiteral("T")}});
            }
            // Moved only after the delivery is built, so the next kind's products start 100000
            // higher.
            base += 100000;
            // Every kind's editions are delivered through the Lumentra importer. This happens
            // before the timer starts.
            if (!ImportarArquivoNota(dm, distribuidor::Tipo::Lumentra, cp1252(entrega), std::nullopt, {})) {
                throw Erro(QStringLiteral("a entrega não entrou"));
            }

            // The command, as a nightly job runs it.
            const QString arquivo = pasta.filePath(tipo + QStringLiteral(".txt"));
            QFile file(arquivo);
            file.open(QIODevice::WriteOnly);
            file.write(cp1252(chamada(tipo, linhas, f.codigof, f.codigo)));
            file.close();
            c.close(); // the command opens the database file by itself
            // Timing starts after the file is written and closed. The measured time therefore
            // includes the process's start-up, its own connection, the reading and the commit.
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.start(QStringLiteral(VELTO_DB_BIN),
                    {QStringLiteral("import-return"), QStringLiteral("--database"), parser.value(database),
                     QStringLiteral("--user"), parser.value(user), QStringLiteral("--password"), parser.value(password),
                     QStringLiteral("--kind"), tipo, QStringLiteral("--file"), arquivo, QStringLiteral("--supplier"),
                     QString::number(f.codigo), QStringLiteral("--date"), hoje.toString(QStringLiteral("dd/MM/yyyy"))});
            // Waits with no time limit. A non-zero exit code ends the whole run, with the
            // command's error output as the message.
            p.waitForFinished(-1);
            const qint64 comando = t.elapsed();
            if (p.exitCode() != 0) {
                throw Erro(QString::fromUtf8(p.readAllStandardError()));
            }
            // Only the first line of the command's output is kept, trimmed, at the end of the
            // report row.
            const QString primeira = QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0);
            // Reconnects before the loop; the command has run and committed by this point.
            c.reconnect();

            // The prepared loop: the same call and lines.
            t.restart();
            {
                // The header, the edition updates and every line go into one transaction,
                // committed only after the last line.
                db::TransactionGuard transacao(c);
                // 7777 is the same call code that the Lumentra and Transbanca files carry.
                db::Statement ce(
                    c, QStringLiteral("INSERT INTO CE (CODIGOF, EMISSAO, FECHADA) VALUES (:C, :E, 'N') RETURNING ID"));
                ce.setParam(QStringLiteral("C"), 7777);
                ce.setParam(QStringLiteral("E"), hoje);
                // The new header's id comes from RETURNING and is attached to every inserted line.
                const int ceId = ce.fetchAll().rows.first().value(0).toInt();
                // Several editions can share the supplier, product and edition codes. Each
                // matching row gets its own line, and the rows are taken in CODIGO order.
                db::Statement edicoes(
                    c, QStringLiteral("SELECT E.ID, E.CODIGO, E.REMESSA, E.ENCALHE, E.VENDA, E.PAGO FROM EDICAO E "
                                      "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                      "WHERE F.CODIGO = :F AND P.CODIGOF = :P AND E.CODIGOF = :E ORDER BY E.CODIGO"));
                // The recall kind is set by the edition's CODIGO taken from the lookup row (e[1]),
                // not by its id.
                db::Statement tipoRec(c, QStringLiteral("UPDATE EDICAO SET TIPO_RECOLHIMENTO = 'T' WHERE CODIGO = :C"));
                db::Statement item(c,
                                   QStringLiteral("INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID, ITEM, REMESSA, ENCALHE, VENDA) "
                                                  "VALUES (NEXT VALUE FOR SEQ_CE_ITEM, :CE, :E, :I, :R, :EN, :V)"));
                int numero = 0;
                for (const Linha &l : std::as_const(linhas)) {
                    ++numero;
                    edicoes.setParam(QStringLiteral("F"), f.codigo);
                    edicoes.setParam(QStringLiteral("P"), l.produto);
                    edicoes.setParam(QStringLiteral("E"), l.edicao);
                    for (const QVector<QVariant> &e : edicoes.fetchAll().rows) {
                        tipoRec.setParam(QStringLiteral("C"), e[1]);
                        tipoRec.execute();
                        // Quantities are proposed from the edition's counters. With REMESSA 9,
                        // ENCALHE 0, VENDA 4 and PAGO 1, the line gets remessa 8, venda 3 and
                        // encalhe max(0, 8-3) = 5. A negative difference gives encalhe 0.
                        const int remessa = e[2].toInt() - e[3].toInt() - e[5].toInt();
                        const int venda = e[4].toInt() - e[5].toInt();
                        item.setParam(QStringLiteral("CE"), ceId);
                        item.setParam(QStringLiteral("E"), e[0]);
                        // numero counts file lines, not inserted rows, so editions that match the
                        // same line share its item number.
                        item.setParam(QStringLiteral("I"), numero);
                        item.setParam(QStringLiteral("R"), remessa);
                        item.setParam(QStringLiteral("EN"), std::max(0, remessa - venda));
                        item.setParam(QStringLiteral("V"), venda);
                        item.execute();
                    }
                }
                transacao.commit();
            }
            const qint64 laco = t.elapsed();
            // The ratio is command time over loop time, with the loop clamped to at least 1 ms so
            // it never divides by zero: 1200 ms against 300 ms prints 4.00.
            out << QStringLiteral("%1 %2 ms %3 ms %4x   (%5)\n")
                       .arg(tipo.leftJustified(11))
                       .arg(comando, 22)
                       .arg(laco, 13)
                       .arg(QString::number(double(comando) / double(std::max<qint64>(1, laco)), 'f', 2), 7)
                       .arg(primeira.trimmed());
            out.flush();
        }
    } catch (const Erro &e) {
        // Only Erro is caught here: its message goes to stderr and the exit code is 1. The
        // temporary folder lives outside the try block and is removed when main returns.
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
