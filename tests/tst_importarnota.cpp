// Distributor delivery files entered on a real server: each kind through
// velto-db and through the delivery window, the file's questions, the
// checks before entering, malformed files, and the whole file or nothing
// when something fails part-way.

#include "TestDb.h"
#include "VeltoDb.h"

#include "data/ModuloDados.h"
#include "data/ImportarNota.h"
#include "base/Progresso.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "app/Programa.h"
#include "forms/NotaItem.h"
#include "forms/Pessoas.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

using testdb::cp1252;
using testdb::veltoDb;
using Run = testdb::ExecucaoVeltoDb;
// Builds a file's bytes from its text lines. Most files here go through it, while the empty,
// binary and large files are built by hand.
const auto arquivo = testdb::arquivoCrLf;

// A "Lumentra" line: the 27 columns of the layout, those not read left empty.
QString lumentra(const QStringList &valores)
{
    // type, point, supplier, note, bar code, product, name, edition, title,
    // cover edition, delivered, price, discount, launch, collection, kind,
    // subject, subject name, cover: columns 1 2 3 4 6 7 9 10 12 13 14 17 18
    // 19 20 21 24 25 27.
    static const int colunas[] = {1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 14, 17, 18, 19, 20, 21, 24, 25, 27};
    // Starts from 27 empty fields and puts value i in column colunas[i], which is one-based, hence
    // the minus one. More than 19 values would read past colunas. Example: lumentra({"1", "500"})
    // fills fields 0 and 1 and leaves the other 25 empty.
    QStringList campos(27);
    for (int i = 0; i < valores.size(); ++i) {
        campos[colunas[i] - 1] = valores[i];
    }
    // Joining 27 fields gives 26 separators, and the trailing one makes 27. So a line holding only
    // "1" comes out as "1" followed by 27 semicolons.
    return campos.join(u';') + u';';
}

// A "Transbanca" line with its fields at their positions.
QString transbanca(const QString &ponto, int nota, int produto, int edicao, const QString &barras, const QString &nome,
                   int remessa, const QString &preco, const QString &custo, const QString &titulo, const QString &lancamento)
{
    // A fixed-width line of 196 blanks. em writes text left-justified and cut to the width of the
    // inclusive, one-based span de..ate. num writes a number zero-padded to that width, so num(28,
    // 35, 8001) puts "00008001" in columns 28 to 35. Columns 1 to 22 and 104 to 138 stay blank.
    QString l(196, u' ');
    const auto em = [&l](int de, int ate, const QString &v) {
        l.replace(de - 1, ate - de + 1, v.leftJustified(ate - de + 1, u' ', true));
    };
    const auto num = [&l](int de, int ate, int v) {
        l.replace(de - 1, ate - de + 1, QStringLiteral("%1").arg(v, ate - de + 1, 10, QLatin1Char('0')));
    };
    em(23, 27, ponto);
    num(28, 35, nota);
    num(36, 43, produto);
    num(44, 47, edicao);
    em(48, 65, barras);
    em(66, 95, nome);
    num(96, 103, remessa);
    em(139, 148, preco); // 8 units and 2 cents
    em(149, 158, custo);
    em(159, 188, titulo);
    em(189, 196, lancamento);
    return l;
}

} // namespace

// The slots run in declaration order against the one database made in initTestCase, and later
// slots rely on rows earlier ones left. mesmaNotaNoDia finds note 111226 opened by cadaTipo,
// outraEstacao holds product 6302 entered by tudoOuNada, and janela meets product 3301 from
// cadaTipo's Transbanca row. m_dm, m_params, m_respostas and criarBanco are reached through
// testdb::Banco.
class TstImportarNota : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Every file the tests write lands here through gravar. The directory and its files go away
    // with the test object.
    QTemporaryDir m_pasta;

    // Returns the first column of the query's current row as an integer; the COUNT and SUM checks
    // use it.
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }

    // Waits (up to 10 s) until `n` imports elsewhere are held inserting a
    // note, on the code another workstation's uncommitted note took.
    bool esperarNoCodigoDaNota(int n)
    {
        // A separate connection, so CURRENT_CONNECTION in the query excludes only the watcher
        // itself and every statement counted belongs to another attachment.
        db::Connection vigia;
        vigia.open(m_params);
        // 400 rounds of about 25 ms give the 10 s limit. On timeout the caller gets false and
        // carries on.
        for (int i = 0; i < 400; ++i) {
            // MON$STATE = 1 keeps only active statements. Those of other attachments whose text
            // holds the note insert are imports held on the note code.
            const int esperando = vigia
                                      .scalar(
                                          QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                                         "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                         "AND MON$SQL_TEXT CONTAINING 'INSERT INTO NOTA (CODIGOF, EMISSAO'"))
                                      .toInt();
            // The commit is needed because Firebird's monitoring tables show a snapshot that stays
            // fixed for the rest of a transaction. Without it, every round would repeat the first
            // count.
            vigia.commit();
            if (esperando >= n) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // Writes the bytes under m_pasta and returns the path handed to --file.
    QString gravar(const QString &nome, const QByteArray &dados)
    {
        return testdb::gravarArquivo(m_pasta.filePath(nome), dados);
    }

    // Runs velto-db import-delivery as a separate process against the test database, dated
    // 11/12/2026. extra is appended after the fixed options; the concurrency tests pass a second
    // --date there and expect notes of that day.
    Run importar(const QString &tipo, const QString &caminho, const QStringList &extra = {})
    {
        return veltoDb(QStringList{QStringLiteral("import-delivery"), QStringLiteral("--database"), m_params.attachString(),
                                   QStringLiteral("--kind"), tipo, QStringLiteral("--file"), caminho,
                                   QStringLiteral("--date"), QStringLiteral("11/12/2026")}
                       + extra);
    }

    // Everything the stock cycle holds: equal before and after means nothing entered.
    QString contagem()
    {
        // Joins four counts as notes/products/editions/items, for example "3/5/5/6". Comparing
        // this one string before and after a failing import shows that nothing was entered in any
        // table.
        return QStringLiteral("%1/%2/%3/%4")
            .arg(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA")))
            .arg(escalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")))
            .arg(escalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO")))
            .arg(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA_ITEM")));
    }

    // A delivered edition as saved, by its product's distributor code and its own.
    QString edicao(int produtof, int edicaof)
    {
        // Joins the edition to its product, supplier, subject, note item and note, picked by the
        // distributor's product and edition codes. The columns follow the order of the expected
        // strings in cadaTipo_data.
        const auto q = m_dm.Pesquisar(
            QStringLiteral("SELECT P.NOME, P.PRECO, P.DESCONTO, F.CODIGO, A.CODIGO, E.EDICAO_CAPA, E.TITULO_CAPA, "
                           "E.CODIGO_BARRAS, E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, E.CAPA, E.REMESSA, "
                           "N.CODIGOF, N.EMISSAO "
                           "FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                           "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                           "JOIN NOTA_ITEM I ON I.EDICAO_ID = E.ID JOIN NOTA N ON N.ID = I.NOTA_ID "
                           "WHERE P.CODIGOF = :P AND E.CODIGOF = :E"),
            {produtof, edicaof});
        // When no edition has those codes the result is "-", which matches no expected row.
        if (q->isEmpty()) {
            return QStringLiteral("-");
        }
        QStringList v;
        for (int i = 0; i < q->fieldCount(); ++i) {
            const Field &f = q->field(i);
            // Dates come out as dd/MM/yyyy and currency as its own text, which the expected rows
            // show with four decimals (15.0000). Everything else is plain text, which the expected
            // rows show as empty for an unset title or bar code.
            v << (f.type() == FieldType::Date       ? f.asDate().toString(QStringLiteral("dd/MM/yyyy"))
                  : f.type() == FieldType::Currency ? f.asCurrency().toString()
                                                    : f.asString());
        }
        return v.join(u'|');
    }

private slots:
    void initTestCase()
    {
        // Redirects user settings to m_settings before anything reads them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Every later slot needs this database, so its creation is a hard check.
        QVERIFY(criarBanco(QStringLiteral("tst_importarnota")));
        // The session date matches the --date given to velto-db. This way the in-process imports
        // in tudoOuNada and janela date their notes like the command-line ones.
        m_dm.sessao.Data = QDate(2026, 12, 11);
        m_dm.ultimos.zerar(m_dm.sessao.Data);
        // Suppliers 11 to 14, one per file kind, carry the distributor codes 500, 600, 700 and
        // 800. The point columns of the accepted files hold 500, 700 and 800, and other points
        // raise the questions in perguntas. Supplier 15 is inactive, for the "fornecedor
        // desativado" row.
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF, TIPO_ARQUIVO) VALUES "
                                "(11, 'Lumentra Sul', 500, 'Lumentra')"));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF, TIPO_ARQUIVO) VALUES "
                                "(12, 'Publicações SIC', 600, 'SIC')"));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF, TIPO_ARQUIVO) VALUES "
                                "(13, 'Transbanca Norte', 700, 'Transbanca')"));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF, TIPO_ARQUIVO) VALUES "
                                "(14, 'Distrib Leste', 800, 'Distrib')"));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF, TIPO_ARQUIVO, ATIVO) VALUES "
                                "(15, 'Antiga Lumentra', 501, 'Nenhum', 'N')"));
        // Subjects 2 and 82 are the registered codes the expected rows resolve to. A file subject
        // that finds neither, such as Lumentra's 77, ends as subject code 1.
        executar(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (2, 'Quadrinhos')"));
        executar(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (82, 'Revistas R')"));
    }

    void cleanupTestCase() { m_dm.Conexao().close(); }

    // Each kind from the command line: the rows the layout gives, with the
    // discounts computed exactly, prices in cents, dates and the stock.
    void cadaTipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QStringList>("esperado"); // "produtof/edicaof=row"

        // The header line and the ";;" line give no rows; types 1 and 2 do. Price, discount and
        // both dates come straight from the file, so "1234,5" becomes 1234.5000 with discount 30.
        // Subject 77 falls to code 1, and the empty title and bar code stay empty.
        QTest::newRow("Lumentra") << QStringLiteral("Lumentra")
                                  << arquivo({QStringLiteral("Tipo;Ponto;Fornecedor;Nota"),
                                              lumentra({"1", "500", "11", "7001", "7891234567895", "1101", "Revista Ação",
                                                        "1", "Especial Verão", "12", "5", "15,00", "29,5", "01/12/2026",
                                                        "31/12/2026", "P", "2", "Quadrinhos", "cap1"}),
                                              QStringLiteral(";;"),
                                              lumentra({"2", "500", "11", "7001", "", "1102", "Coleção Cães", "3", "", "3",
                                                        "2", "1234,5", "30", "02/12/2026", "31/01/2027", "T", "77", "", ""})})
                                  << QStringList{
                                         QStringLiteral("1101/1=Revista Ação|15.0000|29.5000|11|2|12|Especial Verão|"
                                                        "7891234567895|01/12/2026|31/12/2026|P|cap1|5|7001|11/12/2026"),
                                         QStringLiteral("1102/3=Coleção Cães|1234.5000|30.0000|11|1|3|||02/12/2026|"
                                                        "31/01/2027|T||2|7001|11/12/2026")};
        // SIC lines carry no note number or launch date. The note code is the import date as
        // ddMMyy (11/12/2026 gives 111226), launch is that date and recall is 30 days on
        // (10/01/2027). Cost 10,65 on price 15,00 is 4,35 off, so 29 %; 7,50 on 10,00 gives 25 %.
        // The cover is the edition code in six digits, and the ';' in "Guia; Praia" ends as a
        // space.
        QTest::newRow("SIC")
            << QStringLiteral("SIC")
            << arquivo({QStringLiteral("123|2201|Guia; Praia|Edição|Especial|42|R|Revistas|10|10,65|x|15,00|x|7890000022015"),
                        QStringLiteral("124|2202|Almanaque|||7||Livros|3|7,50|x|10,00|x|")})
            << QStringList{QStringLiteral("2201/123=Guia  Praia|15.0000|29.0000|12|82|42|Edição Especial|"
                                          "7890000022015|11/12/2026|10/01/2027|T|000123|10|111226|11/12/2026"),
                           QStringLiteral("2202/124=Almanaque|10.0000|25.0000|12|1|7|||11/12/2026|10/01/2027|T|"
                                          "000124|3|111226|11/12/2026")};
        // Ten-digit prices carry two implied decimals, so 0000001500 is 15.0000, and a cost of
        // 0000001065 gives 29 %. The bar code loses its leading zeros. The cover is product and
        // edition in six digits each, so 3301 and 15 give 000033010015. Recall is launch plus 30
        // days: 05/12/2026 becomes 04/01/2027.
        QTest::newRow("Transbanca")
            << QStringLiteral("Transbanca")
            << arquivo({transbanca(QStringLiteral("00700"), 8001, 3301, 15, QStringLiteral("000007891234500019"),
                                   QStringLiteral("Jornal; Semanal"), 6, QStringLiteral("0000001500"),
                                   QStringLiteral("0000001065"), QStringLiteral("Capa; Natal"), QStringLiteral("20261205")),
                        transbanca(QStringLiteral("00700"), 8001, 3302, 2, QStringLiteral("000123456789"),
                                   QStringLiteral("Gibi Mensal"), 4, QStringLiteral("0000001000"),
                                   QStringLiteral("0000000755"), QString(), QStringLiteral("20261206"))})
            << QStringList{QStringLiteral("3301/15=Jornal  Semanal|15.0000|29.0000|13|1|0015|Capa  Natal|7891234500019|"
                                          "05/12/2026|04/01/2027|T|000033010015|6|8001|11/12/2026"),
                           QStringLiteral("3302/2=Gibi Mensal|10.0000|24.0000|13|1|0002||123456789|06/12/2026|05/01/2027|T|"
                                          "000033020002|4|8001|11/12/2026")};
        // A type 1 header carries the point, type 2 lines are the items, and a line of another
        // type closes the file. The price is in cents (350 gives 3.5000) and the discount 25,5 is
        // taken as given. Note code and dates follow the import date, as for SIC.
        QTest::newRow("Distrib") << QStringLiteral("Distrib")
                                 << arquivo({QStringLiteral("1;800;Distrib Leste"),
                                             QStringLiteral("2;x;x;4401;9;Palavras Cruzadas;350;x;25,5;8"),
                                             QStringLiteral("3;fim")})
                                 << QStringList{QStringLiteral("4401/9=Palavras Cruzadas|3.5000|25.5000|14|1|9|||"
                                                               "11/12/2026|10/01/2027|T|000044010009|8|111226|11/12/2026")};
    }

    void cadaTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QStringList, esperado);
        // Each file is named after its kind. The printed item count must equal the number of
        // expected editions, and then each "produtof/edicaof" key is looked up and compared as one
        // string.
        const Run r = importar(tipo, gravar(tipo + QStringLiteral(".txt"), dados));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("%1 itens").arg(esperado.size())), qPrintable(r.out));
        for (const QString &e : esperado) {
            const QStringList chave = e.section(u'=', 0, 0).split(u'/');
            QCOMPARE(edicao(chave[0].toInt(), chave[1].toInt()), e.section(u'=', 1));
        }
    }

    // Another workstation creating a note at the same moment takes the code
    // the server draws for the import's new note: the import waits for it,
    // tries again whole and goes in, without the server's English key error.
    void notaCriadaAoMesmoTempoPorOutraEstacao()
    {
        // A second attachment leaves a note uncommitted, so the import's insert of the same code
        // waits on it.
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        outra.execute(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (99123)"));
        // Commits once the import is waiting on the same code.
        std::thread depois([this, &outra] {
            // The commit runs even if the wait times out, so the held import is released either
            // way.
            esperarNoCodigoDaNota(1);
            outra.commit();
        });
        const QString arquivoSic = gravar(QStringLiteral("concorrente.rtx"),
                                          arquivo({QStringLiteral("601|6601|Concorrente|||1||x|2|1,00|x|2,00|x|")}));
        const Run r = importar(QStringLiteral("SIC"), arquivoSic, {QStringLiteral("--date"), QStringLiteral("15/12/2026")});
        // Joined before any check. A QVERIFY that returned early would destroy a joinable
        // std::thread, and that calls std::terminate.
        depois.join();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Both notes exist: the other workstation's 99123, and the import's 151226, which is
        // --date 15/12/2026 as ddMMyy.
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE CODIGOF IN (99123, 151226)")), 2);
    }

    // The same file imported at two workstations at the same moment goes in
    // once: both pass the check before writing, and the one that writes
    // second finds the other's lines on the note, reports them and enters
    // nothing. (Both are held on the note's code by a third workstation's
    // note until both are waiting, so that they write at the same time.)
    void mesmoArquivoEmDuasEstacoes()
    {
        const QString sic = gravar(QStringLiteral("duas.rtx"),
                                   arquivo({QStringLiteral("701|7701|Dupla Um|||1||x|2|1,00|x|2,00|x|"),
                                            QStringLiteral("702|7702|Dupla Dois|||1||x|3|1,00|x|2,00|x|")}));
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        // This third workstation's uncommitted note holds both imports once they reach the note
        // insert. It commits only after both are seen waiting.
        outra.execute(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (99124)"));
        Run r[2];
        std::thread estacoes[2];
        for (int i = 0; i < 2; ++i) {
            // i is copied, so each thread writes only its own r[i]. sic and r are shared by
            // reference and outlive the threads because they are joined below.
            estacoes[i] = std::thread([&, i] {
                r[i] = importar(QStringLiteral("SIC"), sic, {QStringLiteral("--date"), QStringLiteral("16/12/2026")});
            });
        }
        // outra commits whatever the wait returned, releasing both imports. juntas is checked only
        // after the joins, for the same std::thread reason as above.
        const bool juntas = esperarNoCodigoDaNota(2);
        outra.commit();
        for (std::thread &t : estacoes) {
            t.join();
        }
        QVERIFY(juntas);
        for (const Run &x : r) {
            QVERIFY2(x.exitCode == 0, qPrintable(x.out + x.err));
        }
        // Across the two runs there must be exactly two such messages, one for each line, reported
        // by whichever station wrote second.
        QVERIFY2((r[0].out + r[1].out).count(QStringLiteral("não importada: Edição já foi lançada nesta nota")) == 2,
                 qPrintable(r[0].out + r[1].out));
        // Two item rows and a delivered total of 2 + 3 = 5 show each line entered once. A single
        // note 161226 shows both stations aimed at the same note.
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                                        "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE P.CODIGOF IN (7701, 7702)")),
                 2);
        QCOMPARE(escalar(QStringLiteral("SELECT SUM(E.REMESSA) FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                        "WHERE P.CODIGOF IN (7701, 7702)")),
                 5);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE CODIGOF = 161226")), 1);
    }

    // A second file the same day goes on the same open note; an edition
    // already on that note is listed and not entered again; a closed note
    // is not reused, and its editions are named as on a closed note.
    void mesmaNotaNoDia()
    {
        const QString sic1 = gravar(QStringLiteral("a.rtx"),
                                    arquivo({QStringLiteral("501|5501|Primeira|||1||x|2|1,00|x|2,00|x|")}));
        // cadaTipo already opened note 111226 for the default date, so this line joins it.
        QVERIFY(importar(QStringLiteral("SIC"), sic1).exitCode == 0);
        const QString sic2 = gravar(QStringLiteral("b.rtx"),
                                    arquivo({QStringLiteral("501|5501|Primeira|||1||x|2|1,00|x|2,00|x|"),
                                             QStringLiteral("502|5502|Segunda|||1||x|2|1,00|x|2,00|x|")}));
        const Run r = importar(QStringLiteral("SIC"), sic2);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Linha 1 não importada: Edição já foi lançada nesta nota;")),
                 qPrintable(r.out));
        QCOMPARE(
            escalar(QStringLiteral("SELECT COUNT(DISTINCT I.NOTA_ID) FROM NOTA_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                                   "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE P.CODIGOF IN (5501, 5502)")),
            1);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                                        "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE P.CODIGOF = 5501")),
                 1);

        // Once note 111226 is closed, the next file starts a new note with the same code, counted
        // as two below. 5502 on the closed note is reported with both reasons, and only 5503 is
        // entered.
        executar(QStringLiteral("UPDATE NOTA SET FECHADA = 'S' WHERE CODIGOF = 111226"));
        const QString sic3 = gravar(QStringLiteral("c.rtx"),
                                    arquivo({QStringLiteral("502|5502|Segunda|||1||x|2|1,00|x|2,00|x|"),
                                             QStringLiteral("503|5503|Terceira|||1||x|2|1,00|x|2,00|x|")}));
        const Run fechada = importar(QStringLiteral("SIC"), sic3);
        QCOMPARE(fechada.exitCode, 0);
        QVERIFY2(fechada.out.contains(QStringLiteral("Edição já foi lançada nesta nota; Nota fechada.")),
                 qPrintable(fechada.out));
        QVERIFY2(fechada.out.contains(QStringLiteral(", nova): 1 itens")), qPrintable(fechada.out));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE CODIGOF = 111226")), 2);
    }

    // A new product takes the supplier the file is entered for, the
    // publisher, author and group of code 1 (whatever row has that code) and
    // the file's subject when it is registered, else the subject of code 1.
    void referenciasDoProdutoNovo()
    {
        // Swaps codes so that code 1 belongs to 'Editora Trocada' and the old code-1 publisher
        // moves to 951. The guard swaps back through 950 even if a check below returns early.
        executar(QStringLiteral("INSERT INTO EDITORA (CODIGO, NOME) VALUES (950, 'Editora Trocada')"));
        executar(QStringLiteral("UPDATE EDITORA SET CODIGO = 951 WHERE CODIGO = 1"));
        executar(QStringLiteral("UPDATE EDITORA SET CODIGO = 1 WHERE CODIGO = 950"));
        const auto restaurar = qScopeGuard([this] {
            executar(QStringLiteral("UPDATE EDITORA SET CODIGO = 950 WHERE CODIGO = 1"));
            executar(QStringLiteral("UPDATE EDITORA SET CODIGO = 1 WHERE CODIGO = 951"));
        });
        // Both lines become new products under supplier 12, the SIC supplier. The first line's
        // subject resolves to code 82; the second's finds none and falls to code 1.
        const QString sic = gravar(QStringLiteral("referencias.rtx"),
                                   arquivo({QStringLiteral("601|5601|Com Assunto|||1|Revistas|x|2|1,00|x|2,00|x|"),
                                            QStringLiteral("602|5602|Sem Assunto|||1|Jornais|x|2|1,00|x|2,00|x|")}));
        const Run r = importar(QStringLiteral("SIC"), sic);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const auto referencias = [this](int produtof) {
            return m_dm
                .Pesquisar(QStringLiteral("SELECT F.CODIGO || '|' || D.NOME || '|' || U.CODIGO || '|' || A.CODIGO || '|' "
                                          "|| G.CODIGO FROM PRODUTO P JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                          "JOIN EDITORA D ON D.ID = P.EDITORA_ID JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                                          "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID JOIN GRUPO G ON G.ID = P.GRUPO_ID "
                                          "WHERE P.CODIGOF = :P"),
                           {produtof})
                ->field(0)
                .asString();
        };
        // Expected: supplier 12, the swapped publisher found by its name, author 1, subject 82 or
        // 1, and group 1.
        QCOMPARE(referencias(5601), QStringLiteral("12|Editora Trocada|1|82|1"));
        QCOMPARE(referencias(5602), QStringLiteral("12|Editora Trocada|1|1|1"));
    }

    // The file's questions: answered No (no --yes) they stop the import with
    // nothing entered; --yes goes on.
    void perguntas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("pergunta");
        // A Lumentra line of type 3 is what asks about chamada encalhe. The other rows carry
        // points 999, 00701 and 801 instead of the suppliers' 500, 700 and 800.
        QTest::newRow("chamada encalhe") << QStringLiteral("Lumentra")
                                         << arquivo({lumentra({"3", "500", "11", "7101", "", "6101", "Devolvida", "1", "",
                                                               "1", "1", "1,00", "0", "01/12/2026", "31/12/2026", "T", "", "",
                                                               ""})})
                                         << QStringLiteral("Arquivo de chamada encalhe. Continuar?");
        QTest::newRow("outro ponto Lumentra")
            << QStringLiteral("Lumentra")
            << arquivo({lumentra({"1", "999", "11", "7102", "", "6102", "Outro Ponto", "1", "", "1", "1", "1,00", "0",
                                  "01/12/2026", "31/12/2026", "T", "", "", ""})})
            << QStringLiteral("Arquivo é do ponto 999 Continuar?");
        QTest::newRow("outro ponto Transbanca")
            << QStringLiteral("Transbanca")
            << arquivo({transbanca(QStringLiteral("00701"), 8101, 6103, 1, QString(), QStringLiteral("Outro Ponto T"), 1,
                                   QStringLiteral("0000000100"), QStringLiteral("0000000050"), QString(),
                                   QStringLiteral("20261201"))})
            << QStringLiteral("Nota é do ponto 00701 Continuar?");
        QTest::newRow("outro ponto Distrib")
            << QStringLiteral("Distrib")
            << arquivo({QStringLiteral("1;801"), QStringLiteral("2;x;x;6104;1;Outro Ponto D;100;x;0;1")})
            << QStringLiteral("Nota é do ponto 801 Continuar?");
    }

    void perguntas()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QString, pergunta);
        const QString caminho = gravar(QStringLiteral("pergunta.txt"), dados);
        // The counts taken before the refused run must match those after it, since answering No
        // leaves nothing behind.
        const QString antes = contagem();
        const Run nao = importar(tipo, caminho);
        QCOMPARE(nao.exitCode, 1);
        QVERIFY2(nao.err.contains(pergunta), qPrintable(nao.err));
        QCOMPARE(contagem(), antes);
        // With --yes the same file must go in as one item with one new product and one new
        // edition. For that, each row uses a product code not seen before.
        const Run sim = importar(tipo, caminho, {QStringLiteral("--yes")});
        QVERIFY2(sim.exitCode == 0, qPrintable(sim.err));
        QVERIFY2(sim.out.contains(QStringLiteral("1 itens, 1 produtos novos, 1 edições novas")), qPrintable(sim.out));
    }

    // Malformed files and wrong choices: a Portuguese message naming the
    // line, exit 1, and the database as it was.
    void malformados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("mensagem");
        // A valid line placed before or after the bad one shows that a good line in the same file
        // is not entered either.
        const QString boa = lumentra({"2", "500", "11", "7201", "", "6201", "Boa", "1", "", "1", "1", "1,00", "0",
                                      "01/12/2026", "31/12/2026", "T", "", "", ""});
        QTest::newRow("vazio") << QStringLiteral("Lumentra") << QByteArray() << QStringList()
                               << QStringLiteral("Arquivo vazio");
        QTest::newRow("milhar") << QStringLiteral("Lumentra")
                                << arquivo({boa, lumentra({"2", "500", "11", "7201", "", "6202", "Milhar", "1", "", "1", "1",
                                                           "1.000", "0", "01/12/2026", "31/12/2026", "T", "", "", ""})})
                                << QStringList() << QStringLiteral("Linha 2: Preço: valor inválido \"1.000\"");
        QTest::newRow("tipo de recolhimento")
            << QStringLiteral("Lumentra")
            << arquivo({lumentra({"2", "500", "11", "7201", "", "6203", "Tipo", "1", "", "1", "1", "1,00", "0", "01/12/2026",
                                  "31/12/2026", "X", "", "", ""}),
                        boa})
            << QStringList() << QStringLiteral("Linha 1: Tipo de recolhimento inválido");
        QTest::newRow("custo") << QStringLiteral("SIC") << arquivo({QStringLiteral("1|6204|Custo|||1||x|1|abc|x|2,00|x|")})
                               << QStringList() << QStringLiteral("Linha 1: Custo: valor inválido \"abc\"");
        // A SIC line read as Distrib has no ';', so it splits into a single field.
        QTest::newRow("outro tipo") << QStringLiteral("Distrib")
                                    << arquivo({QStringLiteral("1|6205|Sic|||1||x|1|1,00|x|2,00|x|")}) << QStringList()
                                    << QStringLiteral("Linha 1: a linha tem 1 campo separado");
        QTest::newRow("sem linhas do tipo") << QStringLiteral("Lumentra") << arquivo({QStringLiteral("9;rodapé")})
                                            << QStringList() << QStringLiteral("não tem linhas de nota do tipo Lumentra");
        // The size 15 must be given. Built from a plain C string, the array would stop at the
        // embedded \x00 after two bytes.
        QTest::newRow("lixo") << QStringLiteral("Transbanca") << QByteArray("\x01\xff\x00\x10garbage\r\n\x7f\x80", 15)
                              << QStringList() << QStringLiteral("Linha 1: a linha tem");
        QTest::newRow("fornecedor desativado")
            << QStringLiteral("Lumentra") << arquivo({boa}) << QStringList{QStringLiteral("--supplier"), QStringLiteral("15")}
            << QStringLiteral("Fornecedor desativado");
        QTest::newRow("fornecedor inexistente")
            << QStringLiteral("SIC") << arquivo({QStringLiteral("1|6206|X|||1||x|1|1,00|x|2,00|x|")})
            << QStringList{QStringLiteral("--supplier"), QStringLiteral("99")}
            << QStringLiteral("fornecedor 99 não cadastrado");
        QTest::newRow("tipo desconhecido") << QStringLiteral("Outro") << arquivo({boa}) << QStringList()
                                           << QStringLiteral("--kind deve ser Lumentra, SIC, Transbanca ou Distrib");
        QTest::newRow("arquivo ausente") << QStringLiteral("SIC") << QByteArray("-") << QStringList()
                                         << QStringLiteral("Não foi possível abrir o arquivo");
    }

    void malformados()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QStringList, extra);
        QFETCH(QString, mensagem);
        // A "-" in the data row selects a path never written. Any other bytes go to ruim.txt,
        // overwriting the previous row's file.
        const QString caminho = dados == "-" ? m_pasta.filePath(QStringLiteral("nao-existe.txt"))
                                             : gravar(QStringLiteral("ruim.txt"), dados);
        const QString antes = contagem();
        const Run r = importar(tipo, caminho, extra);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
        QCOMPARE(contagem(), antes);
    }

    // A large file costs memory in proportion to its rows, not several copies
    // of its text: velto-db reads and stages a Distrib file of 3.7 MB (71,000
    // rows, the names with accents, each product met several times)
    // addressed to another point, whose question then stops it. Its peak
    // resident size, taken by /usr/bin/time, may grow over that of a file of
    // one row by at most 9 times the file's size: the bytes read and about
    // 250 bytes for each staged row take under 6; reading the whole text
    // into a list of lines and a list of rows first took 17.
    void memoriaArquivoGrande()
    {
        // GNU time's -f %M reports the peak resident size in kilobytes. The test fails at once
        // where it is not installed.
        const QString time = QStringLiteral("/usr/bin/time");
        QVERIFY2(QFile::exists(time), "falta /usr/bin/time (pacote time, scripts/deps.sh)");
        // Builds a Distrib file of `linhas` item rows for point 801. Products cycle through 9973
        // codes, so 71000 rows meet each product 7 or 8 times, with editions 0001 to 0008. Each
        // name pairs two accented words with the product number. The text is encoded as cp1252,
        // with a footer holding the row count.
        const auto arquivoDe = [](int linhas) {
            static const char *const palavras[] = {"Revista", "Ação",  "Coleção",   "Cães", "Palavras", "Cruzadas",
                                                   "Guia",    "Praia", "Almanaque", "Gibi", "Música",   "Saúde"};
            QString texto = QStringLiteral("1;801;Distrib Leste\r\n");
            for (int n = 0; n < linhas; ++n) {
                const int produto = n % 9973;
                const QString nome = QStringLiteral("%1 %2 %3")
                                         .arg(QString::fromUtf8(palavras[produto % 12]),
                                              QString::fromUtf8(palavras[produto / 12 % 12]))
                                         .arg(produto);
                texto += QStringLiteral("2;801;X;%1;%2;%3;%4;X;25,5;%5\r\n")
                             .arg(100000 + produto)
                             .arg(n / 9973 + 1, 4, 10, QLatin1Char('0'))
                             .arg(nome)
                             .arg(150 + n % 4000)
                             .arg(1 + n % 19);
            }
            return cp1252(texto + QStringLiteral("9;%1\r\n").arg(linhas));
        };
        // KB, the peak resident size of the import of the file, which must
        // stop at the question.
        const auto pico = [&](const QString &nome, const QByteArray &dados) {
            // time writes its measure to this file with -o, apart from the import's own output.
            const QString medida = m_pasta.filePath(nome + QStringLiteral(".rss"));
            QProcess p;
            // The child gets the test password through ISC_PASSWORD, and ISC_USER is removed from
            // its environment.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("ISC_USER"));
            env.insert(QStringLiteral("ISC_PASSWORD"), testdb::password());
            p.setProcessEnvironment(env);
            p.start(time,
                    {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), medida, QStringLiteral(VELTO_DB_BIN),
                     QStringLiteral("import-delivery"), QStringLiteral("--database"), m_params.attachString(),
                     QStringLiteral("--kind"), QStringLiteral("Distrib"), QStringLiteral("--file"), gravar(nome, dados),
                     QStringLiteral("--date"), QStringLiteral("11/12/2026")});
            // Returns -1 for a run over 120 s or any exit other than 1, -2 when stderr lacks the
            // point question, and -3 when the measure file cannot be read. Each of these fails the
            // later check with both numbers shown.
            if (!p.waitForFinished(120000) || p.exitCode() != 1) {
                return -1LL;
            }
            if (!QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("Nota é do ponto 801"))) {
                return -2LL;
            }
            // The last line: time writes the exit status before it.
            QFile f(medida);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().split('\n').last().toLongLong() : -3LL;
        };
        const QByteArray grande = arquivoDe(71000);
        // The one-row file measures the fixed cost of starting, connecting and loading. Only the
        // growth above it is charged to the large file.
        const qint64 base = pico(QStringLiteral("pequeno.txt"), arquivoDe(1));
        const qint64 maior = pico(QStringLiteral("grande.txt"), grande);
        QVERIFY2(base > 0 && maior > 0, qPrintable(QStringLiteral("%1 / %2").arg(base).arg(maior)));
        // %M is in KB, hence the 1024. A 3.7 MB file allows growth of under about 33 MB.
        const qint64 crescimento = (maior - base) * 1024;
        QVERIFY2(crescimento < 9 * grande.size(), qPrintable(QStringLiteral("%1 MB a mais para um arquivo de %2 MB")
                                                                 .arg(crescimento / 1048576.0, 0, 'f', 1)
                                                                 .arg(grande.size() / 1048576.0, 0, 'f', 1)));
    }

    // A failure part-way (the server refuses the third line) and "Cancelar"
    // leave neither the database nor the delivery lines with any part of the
    // file; the message names the file's line. Fixed, the same file goes in.
    void tudoOuNada()
    {
        // The window's item dataset is reopened on a query that matches no rows, so every row it
        // holds afterwards came from the import.
        RecordSet &itens = *m_dm.cdsNotaItem;
        itens.close();
        itens.commandText = itens.baseSql + QStringLiteral("WHERE 1 = 2");
        itens.params.clear();
        itens.open();
        const QStringList linhas = {
            QStringLiteral("1|6301|Nova Um|||1||x|1|1,00|x|2,00|x|"),
            QStringLiteral("2|6302|Nova Dois|||1||x|1|1,00|x|2,00|x|"),
            QStringLiteral("3|6303|Recusada|||1||x|666|1,00|x|2,00|x|"),
            QStringLiteral("4|6304|Nova Quatro|||1||x|1|1,00|x|2,00|x|"),
        };
        const QByteArray dados = arquivo(linhas);
        // Takes the supplier of code 12, the SIC supplier. Each in-process import gets it and a
        // callback that is given the staged rows and always returns true.
        const auto fornecedor = FornecedorDoCodigo(m_dm, 12);
        QVERIFY(fornecedor);
        // A server trigger refuses any item with REMESSA 666, the third line's quantity, so the
        // server fails only that line.
        executar(QStringLiteral("CREATE EXCEPTION E_TESTE_REMESSA 'remessa recusada pelo servidor'"));
        executar(QStringLiteral("CREATE TRIGGER TR_TESTE_REMESSA FOR NOTA_ITEM BEFORE INSERT AS BEGIN "
                                "IF (NEW.REMESSA = 666) THEN EXCEPTION E_TESTE_REMESSA; END"));
        const QString antes = contagem();
        // The last item number must also come back unchanged after the failure.
        const int itemAntes = m_dm.ultimos.nota.Item;
        const auto sempre = [](RecordSet &) { return true; };
        try {
            ImportarArquivoNota(m_dm, distribuidor::Tipo::Sic, dados, fornecedor, sempre);
            QFAIL("the refused line did not stop the import");
        } catch (const Erro &e) {
            // The error names the file's line and product and carries the server's exception text.
            QVERIFY2(e.message().startsWith(QStringLiteral("Linha 3 do arquivo (Recusada): ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("remessa recusada pelo servidor")), qPrintable(e.message()));
        }
        QCOMPARE(contagem(), antes);
        QCOMPARE(itens.recordCount(), 0);
        QCOMPARE(itens.changeCount(), 0);
        QCOMPARE(m_dm.ultimos.nota.Item, itemAntes);
        // The staging dataset must be closed after the failure.
        QVERIFY(!m_dm.cdsImportar->active());

        // The trigger goes first because it depends on the exception, and the server will not drop
        // an exception still in use.
        executar(QStringLiteral("DROP TRIGGER TR_TESTE_REMESSA"));
        executar(QStringLiteral("DROP EXCEPTION E_TESTE_REMESSA"));

        // "Cancelar" after the second line: nothing of the first two stays.
        int passos = 0;
        // Installs a progress factory whose bar cancels itself once two lines are done and then
        // reports cancellation by returning false. passos counts the calls, and three are
        // expected.
        ui::setFabricaProgresso([&passos](const QString &, int) -> std::unique_ptr<ui::Progresso> {
            struct Cancela : ui::Progresso {
                int &passos;
                explicit Cancela(int &p) : passos(p) {}
                bool passo(int feito, const QString &) override
                {
                    ++passos;
                    if (feito >= 2) {
                        cancelar();
                    }
                    return !cancelado();
                }
            };
            return std::make_unique<Cancela>(passos);
        });
        {
            // The guard removes the factory when this block ends, so the successful import below
            // runs without the cancelling bar.
            const auto semFabrica = qScopeGuard([] { ui::setFabricaProgresso(nullptr); });
            // Cancelling raises ErroSilencioso rather than a plain Erro.
            QVERIFY_THROWS_EXCEPTION(ErroSilencioso,
                                     ImportarArquivoNota(m_dm, distribuidor::Tipo::Sic, dados, fornecedor, sempre));
        }
        QCOMPARE(passos, 3);
        QCOMPARE(contagem(), antes);
        QCOMPARE(itens.recordCount(), 0);

        // With the trigger gone, the same file enters all four lines. Four new products show that
        // nothing of the failed or cancelled runs stayed.
        const auto r = ImportarArquivoNota(m_dm, distribuidor::Tipo::Sic, dados, fornecedor, sempre);
        QVERIFY(r);
        QCOMPARE(r->notas.size(), 1);
        QCOMPARE(r->notas.first().itens, 4);
        QCOMPARE(r->notas.first().produtosNovos, 4);
        QCOMPARE(itens.recordCount(), 4);
        // A changeCount of 0 means nothing is pending in the dataset after the import.
        QCOMPARE(itens.changeCount(), 0);
        // The lines as the server keeps them, and the next typed line follows them.
        QCOMPARE(itens.fieldByName(QStringLiteral("PRODUTO_NOME")).asString(), QStringLiteral("Nova Quatro"));
        QVERIFY(itens.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() > 0);
        // The last item counter advanced by the four lines entered.
        QCOMPARE(m_dm.ultimos.nota.Item, itemAntes + 4);
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                        "WHERE P.CODIGOF = 6303")),
                 666);
    }

    // Another workstation holding a product the file updates: the import is
    // tried again whole, then gives up in Portuguese with nothing entered.
    void outraEstacao()
    {
        const auto fornecedor = FornecedorDoCodigo(m_dm, 12);
        db::Connection outra;
        outra.open(m_params);
        outra.startTransaction();
        // Product 6302, entered by tudoOuNada, is updated and left uncommitted, holding its row.
        // The guard rolls back at scope end.
        outra.execute(QStringLiteral("UPDATE PRODUTO SET NOME = 'Em uso' WHERE CODIGOF = 6302"));
        const auto liberar = qScopeGuard([&outra] { outra.rollback(); });
        // The first line is a new product, so a partly entered file would show in the counts.
        const QByteArray dados = arquivo({QStringLiteral("7|6401|Nova Antes|||1||x|1|1,00|x|2,00|x|"),
                                          QStringLiteral("8|6302|Nova Dois|||1||x|1|1,00|x|2,00|x|")});
        const QString antes = contagem();
        try {
            ImportarArquivoNota(m_dm, distribuidor::Tipo::Sic, dados, fornecedor, [](RecordSet &) { return true; });
            QFAIL("a held row did not stop the import");
        } catch (const Erro &e) {
            // The exact text expected once the retries give up.
            QCOMPARE(e.message(), QStringLiteral("Registro em uso por outra estação; tente novamente."));
        }
        QCOMPARE(contagem(), antes);
    }

    // A new product needs the catalogues of code 1: missing, nothing is entered.
    void catalogoCodigoUm()
    {
        // Moves group code 1 to 901 so that no group has code 1. The guard moves it back.
        executar(QStringLiteral("UPDATE GRUPO SET CODIGO = 901 WHERE CODIGO = 1"));
        const auto restaurar = qScopeGuard([this] {
            executar(QStringLiteral("UPDATE GRUPO SET CODIGO = 1 WHERE CODIGO = 901"));
        });
        const QString antes = contagem();
        const Run r = importar(QStringLiteral("SIC"),
                               gravar(QStringLiteral("grupo.rtx"),
                                      arquivo({QStringLiteral("1|6501|Sem Grupo|||1||x|1|1,00|x|2,00|x|")})));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("código 1 de Grupo")), qPrintable(r.err));
        QCOMPARE(contagem(), antes);
    }

    // The delivery window: the preview shows the staged rows with ERRO, OK
    // enters them into the lines shown; with Shift the supplier comes from
    // the suppliers' window, and without a choice nothing starts.
    void janela()
    {
        // Windows that the delivery window opens by name are created through the program's own
        // window list.
        TFabricaJanelasLocal fabrica([](const QString &nome, TdmA &dm, QWidget *pai) {
            return janelasDoPrograma().criar(nome, dm, pai);
        });
        TfNotaItem janela(m_dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QStringList vistas;
        // Stands in for the preview. It records the window title at that moment, then PRODUTO_NOME
        // and ERRO of each staged row, and accepts.
        janela.previaImportacao = [&vistas, &janela](RecordSet &importar) {
            vistas << janela.windowTitle();
            for (importar.first(); !importar.eof(); importar.next()) {
                vistas << importar.fieldByName(QStringLiteral("PRODUTO_NOME")).asString() + u'|'
                              + importar.fieldByName(QStringLiteral("ERRO")).asString();
            }
            return true;
        };
        const QString caminho = gravar(
            QStringLiteral("janela.lct"),
            arquivo({transbanca(QStringLiteral("00700"), 8301, 3301, 15, QString(), QStringLiteral("Jornal; Semanal"), 6,
                                QStringLiteral("0000001500"), QStringLiteral("0000001065"), QString(),
                                QStringLiteral("20261205")),
                     transbanca(QStringLiteral("00700"), 8301, 6601, 1, QString(), QStringLiteral("Da Janela"), 2,
                                QStringLiteral("0000000300"), QStringLiteral("0000000200"), QString(),
                                QStringLiteral("20261205"))}));
        // m_respostas.vistas collects the messages shown, as "title|text".
        m_respostas.vistas.clear();
        // Without Shift no supplier is asked for. Both rows preview with an empty ERRO and go into
        // the window's lines.
        janela.comShift = [] { return false; };
        janela.importarArquivo(distribuidor::Tipo::Transbanca, caminho);
        // The ';' in the name shows as a space, and the title is "Nota Item" both during the
        // preview and after.
        QCOMPARE(vistas, (QStringList{QStringLiteral("Nota Item"), QStringLiteral("Jornal  Semanal|"),
                                      QStringLiteral("Da Janela|")}));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Nota Item"));
        QCOMPARE(janela.registros().recordCount(), 2);
        QVERIFY2(m_respostas.vistas.last().startsWith(QStringLiteral("Importar|2 itens importados.")),
                 qPrintable(m_respostas.vistas.join(u'\n')));

        // Again with Shift: the suppliers' window picks 13; the rows are on the note already.
        vistas.clear();
        janela.comShift = [] { return true; };
        int abertas = 0;
        janela.mostrarModal = [this, &abertas](TfCadastro &) {
            ++abertas;
            RecordSet &f = *m_dm.cdsFornecedor;
            f.close();
            f.commandText = f.baseSql + QStringLiteral("WHERE CODIGO = 13");
            f.params.clear();
            f.open();
        };
        janela.importarArquivo(distribuidor::Tipo::Transbanca, caminho);
        QCOMPARE(abertas, 1);
        // Index 0 is the title. The first row now carries the error, because note 8301 already
        // holds it from the run above.
        QCOMPARE(vistas.value(1), QStringLiteral("Jornal  Semanal|Edição já foi lançada nesta nota;"));

        // No supplier chosen: stopped before reading.
        janela.mostrarModal = [this](TfCadastro &) { m_dm.cdsFornecedor->close(); };
        vistas.clear();
        m_respostas.vistas.clear();
        janela.importarArquivo(distribuidor::Tipo::Transbanca, caminho);
        QVERIFY(vistas.isEmpty());
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|Não selecionou fornecedor")});
        janela.close();
    }
};

// QTEST_MAIN supplies the application object that the window test needs.
QTEST_MAIN(TstImportarNota)
#include "tst_importarnota.moc"
