// One delivery line saved the way a clerk saves it, through the whole path:
// the bar-code look-up and the other rules of cdsNotaItem, the keys and codes
// drawn before the post, the save hook writing note, product and edition,
// the line's own row, the transaction and the re-read of the saved line.
// Timed side by side with a hand-written prepared transaction doing the same
// four writes (note, product, new edition, line), in alternating blocks so
// that both meet the same machine.
//
//   bench_notaitem --database DB [--user U] [--password P] [--lines N]

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("400"));
    parser.addOptions({database, user, password, lines});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    TdmA dm;
    apoio::SemCaixas caixas;
    try {
        apoio::iniciar(dm, caixas, parser.value(database), parser.value(user), parser.value(password));
        db::Connection &c = dm.Conexao();
        // A periodical of the demonstration data and a note to receive it on.
        const auto amostra = dm.Pesquisar(QStringLiteral(
            "SELECT FIRST 1 SKIP 321 ID, CODIGO_BARRAS FROM PRODUTO WHERE CODIGO_BARRAS STARTING WITH '977' ORDER BY ID"));
        const int produto = amostra->field(0).asInteger();
        const QString barras = amostra->field(1).asString();
        c.execute(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (987654)"));
        const auto nota = dm.Pesquisar(QStringLiteral("SELECT ID, CODIGO FROM NOTA WHERE CODIGOF = 987654 ORDER BY ID DESC"));
        const int notaId = nota->field(0).asInteger();
        dm.ultimos.NotaID = notaId;
        dm.ultimos.NotaCodigo = nota->field(1).asInteger();
        dm.ultimos.NotaCodigof = 987654;

        RecordSet &rs = *dm.cdsNotaItem;
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        rs.open();
        int capa = 0;
        const auto pelaJanela = [&] {
            rs.append();
            rs.fieldByName(QStringLiteral("CODIGO_BARRAS"))
                .setText(barras + QStringLiteral("%1").arg(++capa % 100000, 5, 10, QLatin1Char('0')));
            rs.fieldByName(QStringLiteral("REMESSA")).setText(QStringLiteral("10"));
            rs.post();
        };

        // The same writes by hand, prepared once: the note's distributor code,
        // every product column, a new edition (key and code from its
        // trigger) and the line.
        db::Statement notaSt(c, QStringLiteral("UPDATE NOTA SET CODIGOF = ? WHERE ID = ?"));
        db::Statement produtoSt(
            c,
            QStringLiteral(
                "UPDATE PRODUTO SET CODIGOF = CODIGOF, NOME = NOME, FORNECEDOR_ID = FORNECEDOR_ID, EDITORA_ID = EDITORA_ID, "
                "AUTOR_ID = AUTOR_ID, ASSUNTO_ID = ASSUNTO_ID, GRUPO_ID = GRUPO_ID, CODIGO_BARRAS = ?, ISBN = ISBN, "
                "PRECO = PRECO, DESCONTO = DESCONTO, MINIMO = MINIMO, LOCALIZACAO = LOCALIZACAO WHERE ID = ?"));
        db::Statement edicaoSt(
            c, QStringLiteral(
                   "INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, RECOLHIMENTO, NOTA_ID) "
                   "VALUES (?, ?, ?, 0, CURRENT_DATE, CURRENT_DATE, ?) RETURNING ID"));
        db::Statement itemSt(
            c, QStringLiteral("INSERT INTO NOTA_ITEM (ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (?, 10, ?, ?)"));
        const auto aMao = [&] {
            ++capa;
            db::TransactionGuard t(c);
            notaSt.setParam(0, 987654);
            notaSt.setParam(1, notaId);
            notaSt.execute();
            produtoSt.setParam(0, barras);
            produtoSt.setParam(1, produto);
            produtoSt.execute();
            edicaoSt.setParam(0, produto);
            edicaoSt.setParam(1, QString::number(capa % 100000));
            edicaoSt.setParam(2, barras + QStringLiteral("%1").arg(capa % 100000, 5, 10, QLatin1Char('0')));
            edicaoSt.setParam(3, notaId);
            edicaoSt.execute();
            edicaoSt.next();
            const QVariant edicao = edicaoSt.value(0);
            edicaoSt.close();
            itemSt.setParam(0, capa);
            itemSt.setParam(1, notaId);
            itemSt.setParam(2, edicao);
            itemSt.execute();
            t.commit();
        };

        // Warm both paths, then alternate blocks.
        for (int i = 0; i < 5; ++i) {
            pelaJanela();
            aMao();
        }
        const int total = std::max(20, parser.value(lines).toInt());
        const int bloco = 20;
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
        const int n = (total + bloco - 1) / bloco * bloco;
        out << QStringLiteral("editions: %1; %2 lines each way\n")
                   .arg(dm.Pesquisar(QStringLiteral("SELECT COUNT(*) FROM EDICAO"))->field(0).asInteger())
                   .arg(n);
        out << QStringLiteral("delivery line through cdsNotaItem: %1 ms a line\n").arg(janela / 1e6 / n, 0, 'f', 3);
        out << QStringLiteral("hand-written prepared transaction: %1 ms a line\n").arg(mao / 1e6 / n, 0, 'f', 3);
        out << QStringLiteral("ratio: %1\n").arg(static_cast<double>(janela) / static_cast<double>(mao), 0, 'f', 2);
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
