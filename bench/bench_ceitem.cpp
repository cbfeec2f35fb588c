// Returned copies counted by scanner into a loaded return call, the way the
// lines window counts them: the bar-code search among the loaded lines, the
// quantity checks of cdsCEItem (a total recall moves the copy from sold to
// returned), the save on post (the line's UPDATE in its own transaction, the
// edition's counters by the server's trigger) and the re-read of the line.
// Timed side by side with a hand-written prepared UPDATE of the same line in
// its own transaction, the line found in a hash of the bar codes, in
// alternating blocks so that both meet the same machine.
//
//   bench_ceitem --database DB [--user U] [--password P] [--items N] [--scans N]
//
// Writes to the database (a new call of N lines): run it on a copy.

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "data/RegrasCEItem.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTextStream>

#include <algorithm>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption items(QStringLiteral("items"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption scans(QStringLiteral("scans"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("1000"));
    parser.addOptions({database, user, password, items, scans});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        db::Connection &c = dm.Conexao();
        const int n = std::max(10, parser.value(items).toInt());

        // A call of N lines: editions with bar codes of their own, recalled
        // in total, many copies still open on each.
        c.execute(QStringLiteral("INSERT INTO CE (CODIGOF, EMISSAO, ALTERACAO) VALUES (987654, CURRENT_DATE, CURRENT_DATE)"));
        const int ce = dm.Pesquisar(QStringLiteral("SELECT MAX(ID) FROM CE WHERE CODIGOF = 987654"))->field(0).asInteger();
        c.execute(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ITEM, REMESSA, ENCALHE, VENDA) "
                                 "SELECT FIRST %1 %2, E.ID, E.CODIGO, 100000, 0, 100000 FROM EDICAO E "
                                 "WHERE E.CODIGO_BARRAS STARTING WITH '977' AND E.TIPO_RECOLHIMENTO = 'T' "
                                 "AND NOT EXISTS (SELECT 1 FROM EDICAO O WHERE O.CODIGO_BARRAS = E.CODIGO_BARRAS "
                                 "AND O.ID <> E.ID) ORDER BY E.ID")
                      .arg(n)
                      .arg(ce));

        RecordSet &rs = *dm.cdsCEItem;
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE C.ID = :ID");
        rs.params = {{QStringLiteral("ID"), ce}};
        rs.open();
        QStringList barras;
        QHash<QString, int> idDoCodigo;
        for (rs.first(); !rs.eof(); rs.next()) {
            const QString b = rs.fieldByName(QStringLiteral("CODIGO_BARRAS")).asString();
            barras << b;
            idDoCodigo.insert(b, rs.fieldByName(QStringLiteral("ID")).asInteger());
        }
        if (barras.size() < 10) {
            QTextStream(stderr) << "too few editions with their own bar code\n";
            return 1;
        }

        int lido = 0;
        const auto pelaJanela = [&] {
            const QString b = barras[lido++ % barras.size()];
            if (LerEncalhe(dm, b, 1, false) != LeituraEncalhe::Contou) {
                throw Erro(QStringLiteral("not counted: ") + b);
            }
        };
        db::Statement updateSt(c, QStringLiteral("UPDATE CE_ITEM SET ENCALHE = ENCALHE + 1, VENDA = VENDA - 1 WHERE ID = ?"));
        const auto aMao = [&] {
            const QString b = barras[lido++ % barras.size()];
            db::TransactionGuard t(c);
            updateSt.setParam(0, idDoCodigo.value(b));
            updateSt.execute();
            t.commit();
        };

        for (int i = 0; i < 10; ++i) {
            pelaJanela();
            aMao();
        }
        const int total = std::max(50, parser.value(scans).toInt());
        const int bloco = 50;
        qint64 janela = 0;
        qint64 mao = 0;
        for (int feitas = 0; feitas < total; feitas += bloco) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < bloco; ++i) {
                pelaJanela();
            }
            janela += t.nsecsElapsed();
            t.restart();
            for (int i = 0; i < bloco; ++i) {
                aMao();
            }
            mao += t.nsecsElapsed();
        }
        const int m = (total + bloco - 1) / bloco * bloco;
        out << QStringLiteral("call of %1 lines; %2 copies scanned each way\n").arg(barras.size()).arg(m);
        out << QStringLiteral("scan through cdsCEItem: %1 ms a copy\n").arg(janela / 1e6 / m, 0, 'f', 3);
        out << QStringLiteral("prepared update in its transaction: %1 ms a copy\n").arg(mao / 1e6 / m, 0, 'f', 3);
        out << QStringLiteral("ratio: %1\n").arg(static_cast<double>(janela) / static_cast<double>(mao), 0, 'f', 2);
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
