// Distributor return-call files entered on a real server: editions delivered
// by a delivery file, then each kind's return-call file through velto-db and
// the return-call window, with the call, its lines, the editions' recall
// kinds and the differences checked.

#include "TestDb.h"
#include "VeltoDb.h"

#include "data/ModuloDados.h"
#include "data/ImportarCE.h"
#include "data/ImportarNota.h"
#include "base/Progresso.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "forms/CEItem.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testdb::cp1252;
using testdb::veltoDb;
using Run = testdb::ExecucaoVeltoDb;
// Every fixture file handed to the importers or to velto-db is assembled from its lines by this
// helper, so all test files are built the same way.
const auto arquivo = testdb::arquivoCrLf;

// A "Lumentra" line: the 27 columns, those given at their column numbers.
QString lumentra(const QList<std::pair<int, QString>> &valores)
{
    // Starts with 27 empty fields, so any column not named in `valores` stays empty in the line.
    QStringList campos(27);
    for (const auto &[coluna, valor] : valores) {
        // Column numbers are 1-based and must lie within 1..27; if a column is named twice, the
        // later value wins.
        campos[coluna - 1] = valor;
    }
    // The extra trailing ';' puts a separator after each of the 27 fields. For example,
    // {{1,"2"},{3,"11"}} gives "2;;11;" followed by 24 more ';', 27 in all.
    return campos.join(u';') + u';';
}

// A delivery line of supplier `fornecedor` for edition `edicao` of `produto`.
QString entrega(int fornecedor, int nota, int produto, const QString &nome, int edicao, int remessa, const QString &preco,
                const QString &desconto, const QString &tipo = QStringLiteral("T"))
{
    // Column 1 is "2" here. With the same layout, "1" is answered as a stock file, "2" as a note
    // file and "3" as a return-call line (see recusados_data). Column 2 carries 500, the Lumentra
    // supplier's CODIGOF. Column 3 carries the supplier's CODIGO. The edition number goes in both
    // column 10 and column 13.
    return lumentra({{1, QStringLiteral("2")},
                     {2, QStringLiteral("500")},
                     {3, QString::number(fornecedor)},
                     {4, QString::number(nota)},
                     {7, QString::number(produto)},
                     {9, nome},
                     {10, QString::number(edicao)},
                     {13, QString::number(edicao)},
                     {14, QString::number(remessa)},
                     {17, preco},
                     {18, desconto},
                     {19, QStringLiteral("01/12/2026")},
                     {20, QStringLiteral("31/12/2026")},
                     {21, tipo}});
}

// A "Transbanca" return-call line with its fields at their positions.
QString transbanca(const QString &ponto, int chamada, int produto, int edicao, const QString &nome, int remessa,
                   const QString &preco, const QString &custo, const QString &recolhimento)
{
    // A fixed-width line of 196 spaces. Each field is written over its 1-based, inclusive
    // character range [de, ate].
    QString l(196, u' ');
    const auto em = [&l](int de, int ate, const QString &v) {
        // Text is left-justified and cut to the field's width. For example, a 30-character name
        // fills characters 66-95, and a longer one is truncated.
        l.replace(de - 1, ate - de + 1, v.leftJustified(ate - de + 1, u' ', true));
    };
    const auto num = [&l](int de, int ate, int v) {
        // Numbers are zero-padded to the field's width; num(28, 35, 7301) writes "00007301". A
        // number with more digits than the width is not cut, so it makes the line longer and
        // shifts every later field.
        l.replace(de - 1, ate - de + 1, QStringLiteral("%1").arg(v, ate - de + 1, 10, QLatin1Char('0')));
    };
    // The point code. The rows use "00700", and "00701" makes the importer ask "Chamada encalhe é
    // do ponto 00701 Continuar?" (see recusados_data).
    em(23, 27, ponto);
    num(28, 35, chamada);
    num(36, 43, produto);
    num(44, 47, edicao);
    em(66, 95, nome);
    num(96, 103, remessa);
    // Price and cost are 10-digit strings with no separator. In the rows below, "0000000300"
    // matches the delivered price of 3,00, since no price difference is reported for that edition.
    em(139, 148, preco);
    em(149, 158, custo);
    em(189, 196, recolhimento);
    return l;
}

// A "Distrib" return-call line; the name is padded so that the launch date
// sits at characters 47-54 of the line, where the layout reads it.
QString distrib(int produto, int edicao, const QString &nome, const QString &lancamento, const QString &preco,
                const QString &desconto, int remessa, const QString &tipo)
{
    // For product 4501 and edition 9, `inicio` is "2;x;x;4501;9;", which is 13 characters long.
    const QString inicio = QStringLiteral("2;x;x;%1;%2;").arg(produto).arg(edicao);
    // The name is padded to 46 - 13 - 1 = 32 characters, so its ';' lands at index 45 and the
    // launch date at indexes 46-53. The fields that follow are price, filler, discount, remessa,
    // filler and, as field 13, the recall kind.
    const QString linha = inicio + nome.leftJustified(46 - inicio.size() - 1, u' ') + u';' + lancamento + u';' + preco
                          + QStringLiteral(";x;") + desconto + u';' + QString::number(remessa) + QStringLiteral(";x;") + tipo;
    // Checked only in debug builds. It fails when a name is longer than its padding, because
    // leftJustified does not truncate here and the date then moves right.
    Q_ASSERT(linha.mid(46, 8) == lancamento);
    return linha;
}

} // namespace

// All test functions share one database created in initTestCase and run in declaration order.
// Counts and "the last call" are therefore read relative to what earlier tests left behind.
class TstImportarCE : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Holds the files the tests write. importar reuses the name chamada.txt, so each import
    // overwrites the previous file.
    QTemporaryDir m_pasta;

    // Reads the first column of the first row as an integer. It is meant for COUNT queries.
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // Returns the written file's path, which importar passes as --file.
    QString gravar(const QString &nome, const QByteArray &dados)
    {
        return testdb::gravarArquivo(m_pasta.filePath(nome), dados);
    }

    // Runs velto-db as a separate process against the test database. The default date matches the
    // session date set in initTestCase, and any `extra` arguments go after --date.
    Run importar(const QString &tipo, const QByteArray &dados, const QStringList &extra = {},
                 const QString &data = QStringLiteral("11/12/2026"))
    {
        // The file is written before the argument list is passed on, so velto-db always reads the
        // bytes of this call.
        return veltoDb(QStringList{QStringLiteral("import-return"), QStringLiteral("--database"), m_params.attachString(),
                                   QStringLiteral("--kind"), tipo, QStringLiteral("--file"),
                                   gravar(QStringLiteral("chamada.txt"), dados), QStringLiteral("--date"), data}
                       + extra);
    }

    // The last call: "CODIGOF EMISSAO" and its lines in order as
    // "edition code: ITEM REMESSA/ENCALHE/VENDA kind", the kind being the edition's.
    QStringList ultimaChamada()
    {
        QStringList s;
        // Takes the call with the highest ID as the newest, so this relies on IDs growing with
        // each insert.
        const auto ce = m_dm.Pesquisar(QStringLiteral("SELECT FIRST 1 ID, CODIGOF, EMISSAO FROM CE ORDER BY ID DESC"));
        // The first entry looks like "9001 11/12/2026": the call number, then the issue date.
        s << QStringLiteral("%1 %2")
                 .arg(ce->field(1).asInteger())
                 .arg(ce->field(2).asDate().toString(QStringLiteral("dd/MM/yyyy")));
        // Lines are ordered by their own ID, which is insertion order. Each line is shown with the
        // recall kind of its edition, not a kind stored on the line.
        const auto itens = m_dm.Pesquisar(
            QStringLiteral("SELECT E.CODIGO, I.ITEM, I.REMESSA, I.ENCALHE, I.VENDA, E.TIPO_RECOLHIMENTO FROM CE_ITEM I "
                           "JOIN EDICAO E ON E.ID = I.EDICAO_ID WHERE I.CE_ID = :CE ORDER BY I.ID"),
            {ce->field(0).value()});
        for (itens->first(); !itens->eof(); itens->next()) {
            // For example, "1: 7 6/6/0 T" means edition code 1, item 7, remessa 6, encalhe 6,
            // venda 0, recall kind T.
            s << QStringLiteral("%1: %2 %3/%4/%5 %6")
                     .arg(itens->field(0).asInteger())
                     .arg(itens->field(1).asInteger())
                     .arg(itens->field(2).asInteger())
                     .arg(itens->field(3).asInteger())
                     .arg(itens->field(4).asInteger())
                     .arg(itens->field(5).asString());
        }
        return s;
    }

    int edicao(int produtof, int edicaof, int nota)
    {
        return m_dm
            .Pesquisar(QStringLiteral("SELECT E.CODIGO FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                      "JOIN NOTA_ITEM I ON I.EDICAO_ID = E.ID JOIN NOTA N ON N.ID = I.NOTA_ID "
                                      "WHERE P.CODIGOF = :P AND E.CODIGOF = :E AND N.CODIGOF = :N"),
                       {produtof, edicaof, nota})
            ->field(0)
            .asInteger();
    }

    // Gives "calls/lines", for example "3/5". Tests compare it before and after an import to show
    // how many CE and CE_ITEM rows were added, or that none were.
    QString contagem()
    {
        return QStringLiteral("%1/%2")
            .arg(escalar(QStringLiteral("SELECT COUNT(*) FROM CE")))
            .arg(escalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM")));
    }

private slots:
    void initTestCase()
    {
        // Points user-scope settings at a temporary directory, so the tests read and write no real
        // settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_importarce")));
        // A fixed working date. Imports without --date use the same day, and it also drives the
        // call numbers derived from the date.
        m_dm.sessao.Data = QDate(2026, 12, 11);
        m_dm.ultimos.zerar(m_dm.sessao.Data);
        // Each entry lists CODIGO, NOME, CODIGOF and TIPO_ARQUIVO. The CODIGOF values 500, 700 and
        // 800 reappear in the files' point and header fields.
        const char *const fornecedores[] = {"11, 'Lumentra Sul', 500, 'Lumentra'", "12, 'Publicações SIC', 600, 'SIC'",
                                            "13, 'Transbanca Norte', 700, 'Transbanca'",
                                            "14, 'Distrib Leste', 800, 'Distrib'"};
        for (const char *f : fornecedores) {
            executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF, TIPO_ARQUIVO) VALUES (%1)")
                         .arg(QLatin1String(f)));
        }
        // The editions come with a delivery file (a "Lumentra" line names its supplier).
        const auto entregar = [this](const QStringList &linhas) {
            // No supplier is passed, because the supplier comes from column 3 of each line. The
            // preview callback returns true, which accepts every line.
            return ImportarArquivoNota(m_dm, distribuidor::Tipo::Lumentra, arquivo(linhas), std::nullopt,
                                       [](RecordSet &) { return true; });
        };
        // This first delivery creates edition code 1: product 1501, edition 5, six copies.
        QVERIFY(entregar({entrega(11, 1, 1501, QStringLiteral("Revista Ação"), 5, 6, QStringLiteral("10,00"),
                                  QStringLiteral("20"))}));
        // Product 1501 edition 5 on a second note as a database keyed before a
        // new delivery added to the edition it found has it: two editions
        // with the same codes.
        executar(QStringLiteral("INSERT INTO NOTA (CODIGOF, EMISSAO) VALUES (2, '2026-12-11')"));
        // Copies edition 1 onto note 2, giving edition code 2 with the same product and edition
        // codes. The Lumentra row therefore expects two call lines for one file line.
        executar(QStringLiteral("INSERT INTO EDICAO (CODIGOF, TITULO_CAPA, PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, "
                                "LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID) "
                                "SELECT E.CODIGOF, E.TITULO_CAPA, E.PRODUTO_ID, E.EDICAO_CAPA, E.CODIGO_BARRAS, E.PRECO, "
                                "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, N.ID FROM EDICAO E, NOTA N "
                                "WHERE E.CODIGO = 1 AND N.CODIGOF = 2"));
        // Puts 4 copies of edition 2 on note 2. This is the remessa that the Lumentra row expects
        // for it ("4/4/0").
        executar(QStringLiteral("INSERT INTO NOTA_ITEM (ITEM, REMESSA, NOTA_ID, EDICAO_ID) SELECT 1, 4, N.ID, E.ID "
                                "FROM NOTA N, EDICAO E WHERE N.CODIGOF = 2 AND E.CODIGO = 2"));
        // Commits so that the velto-db process, which uses its own connection, can see these rows.
        m_dm.Conexao().commit();
        // Four more editions are created in this order and get codes 3 to 6: 2501, 2502, 3501 and
        // 4501. The expected rows below refer to them by these codes.
        const QByteArray entregas = arquivo({
            entrega(12, 1, 2501, QStringLiteral("Guia Praia"), 7, 8, QStringLiteral("15,00"), QStringLiteral("29")),
            entrega(12, 1, 2502, QStringLiteral("Almanaque"), 1, 3, QStringLiteral("4,00"), QStringLiteral("25")),
            entrega(13, 1, 3501, QStringLiteral("Jornal Semanal"), 12, 5, QStringLiteral("3,00"), QStringLiteral("30")),
            entrega(14, 1, 4501, QStringLiteral("Palavras Cruzadas"), 9, 7, QStringLiteral("3,50"), QStringLiteral("25,5")),
        });
        QVERIFY(ImportarArquivoNota(m_dm, distribuidor::Tipo::Lumentra, entregas, std::nullopt,
                                    [](RecordSet &) { return true; }));
    }

    void cleanupTestCase() { m_dm.Conexao().close(); }

    // Each kind from the command line: a new call with one line per edition
    // found, quantities proposed from the editions' counters, the recall kind
    // written to the edition, and the differences with the file printed.
    void cadaTipo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("dados");
        // Quantities are given as remessa/encalhe/venda. "saida" is the expected command output:
        // its first entry is matched against the end of the first output line, and the rest are
        // matched exactly.
        QTest::addColumn<QStringList>("chamada"); // first: "CODIGOF EMISSAO"; then "edition: item R/E/V kind"
        QTest::addColumn<QStringList>("saida");
        // Editions 1 and 2 are the two copies of product 1501, edition 5.
        const int e1 = 1; // the editions' codes, in delivery order
        // Column 1 "3" marks a return-call line, column 5 is the call number (9001) and column 26
        // is the item number (7). The second line names product 1999, which has no edition, so it
        // is reported as not imported.
        QTest::newRow("Lumentra") << QStringLiteral("Lumentra")
                                  << arquivo({lumentra({{1, QStringLiteral("3")},
                                                        {2, QStringLiteral("500")},
                                                        {3, QStringLiteral("11")},
                                                        {4, QStringLiteral("1")},
                                                        {5, QStringLiteral("9001")},
                                                        {7, QStringLiteral("1501")},
                                                        {9, QStringLiteral("Revista Ação")},
                                                        {10, QStringLiteral("5")},
                                                        {13, QStringLiteral("5")},
                                                        {14, QStringLiteral("9")},
                                                        {17, QStringLiteral("11,00")},
                                                        {18, QStringLiteral("20")},
                                                        {19, QStringLiteral("01/12/2026")},
                                                        {20, QStringLiteral("31/12/2026")},
                                                        {21, QStringLiteral("T")},
                                                        {26, QStringLiteral("7")}}),
                                              lumentra({{1, QStringLiteral("3")},
                                                        {2, QStringLiteral("500")},
                                                        {3, QStringLiteral("11")},
                                                        {4, QStringLiteral("1")},
                                                        {5, QStringLiteral("9001")},
                                                        {7, QStringLiteral("1999")},
                                                        {9, QStringLiteral("Desconhecida")},
                                                        {10, QStringLiteral("1")},
                                                        {13, QStringLiteral("1")},
                                                        {14, QStringLiteral("1")},
                                                        {17, QStringLiteral("1,00")},
                                                        {18, QStringLiteral("0")},
                                                        {19, QStringLiteral("01/12/2026")},
                                                        {20, QStringLiteral("31/12/2026")},
                                                        {21, QStringLiteral("T")},
                                                        {26, QStringLiteral("8")}})})
                                  << QStringList{QStringLiteral("9001 11/12/2026"), QStringLiteral("%1: 7 6/6/0 T").arg(e1),
                                                 QStringLiteral("%1: 7 4/4/0 T").arg(e1 + 1)}
                                  << QStringList{QStringLiteral("(número 9001): 2 itens"),
                                                 QStringLiteral("Linha 1 (Revista Ação, edição 1): Preço: 11,00"),
                                                 QStringLiteral("Linha 1 (Revista Ação, edição 2): Remessa: 9 Preço: 11,00"),
                                                 QStringLiteral("Linha 2 não importada: Edição não encontrada")};
        // SIC: the cost is the line's total (a discount of 29 on 15,00 is 10,65 a
        // copy, 85,20 for 8); a line of no copies has no discount to compare.
        QTest::newRow("SIC") << QStringLiteral("SIC")
                             << arquivo({QStringLiteral("x|7|2501|Guia Praia||7|8|85,20|15,00|789|R|Revista|Capa"),
                                         QStringLiteral("x|1|2502|Almanaque||1|0|0|4,00||R|Revista|")})
                             << QStringList{QStringLiteral("111226 11/12/2026"), QStringLiteral("3: 1 8/8/0 T"),
                                            QStringLiteral("4: 2 3/3/0 T")}
                             << QStringList{QStringLiteral("(número 111226): 2 itens"),
                                            QStringLiteral("Linha 2 (Almanaque): Remessa 0: desconto não calculado"),
                                            QStringLiteral("Linha 2 (Almanaque, edição 4): Remessa: 0")};
        // Call number 7301 and point 00700. Remessa 5 and price 3,00 match the delivery, so only
        // the count line is printed.
        QTest::newRow("Transbanca") << QStringLiteral("Transbanca")
                                    << arquivo({transbanca(QStringLiteral("00700"), 7301, 3501, 12,
                                                           QStringLiteral("Jornal Semanal"), 5, QStringLiteral("0000000300"),
                                                           QStringLiteral("0000000210"), QStringLiteral("20261231"))})
                                    << QStringList{QStringLiteral("7301 11/12/2026"), QStringLiteral("5: 1 5/5/0 T")}
                                    << QStringList{QStringLiteral("(número 7301): 1 itens")};
        // Distrib: field 13 other than "F" is a partial recall: the edition
        // becomes partial and the line returns nothing yet.
        QTest::newRow("Distrib") << QStringLiteral("Distrib")
                                 << arquivo({QStringLiteral("1;800;cabecalho"),
                                             distrib(4501, 9, QStringLiteral("Palavras Cruzadas"), QStringLiteral("01122026"),
                                                     QStringLiteral("350"), QStringLiteral("25,5"), 7, QStringLiteral("P"))})
                                 << QStringList{QStringLiteral("111226 11/12/2026"), QStringLiteral("6: 1 7/0/0 P")}
                                 << QStringList{QStringLiteral("(número 111226): 1 itens")};
    }

    void cadaTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QStringList, chamada);
        QFETCH(QStringList, saida);
        // Each row adds one call, so ultimaChamada reads the call this row made.
        const Run r = importar(tipo, dados);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList linhas = r.out.trimmed().split(u'\n');
        // Only the end of the first output line is checked; the text before the call number is
        // left free.
        QVERIFY2(linhas.first().endsWith(saida.first()), qPrintable(r.out));
        QCOMPARE(linhas.mid(1), saida.mid(1));
        QCOMPARE(ultimaChamada(), chamada);
    }

    // Every import makes its own call, dated the working date given, also
    // when that is not the server's date; its key comes from its insert.
    void duasVezesEOutraData()
    {
        // One copy at a cost of 10,65, which is 15,00 less 29%.
        const QByteArray dados = arquivo({QStringLiteral("x|7|2501|Guia Praia||7|1|10,65|15,00||R|Revista|")});
        const QString antes = contagem();
        // Uses the machine's own date first, then a different date. The call's EMISSAO must follow
        // --date in both cases.
        const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(importar(QStringLiteral("SIC"), dados, {}, hoje).exitCode, 0);
        QCOMPARE(ultimaChamada().first().section(u' ', 1), hoje);
        QCOMPARE(importar(QStringLiteral("SIC"), dados, {}, QStringLiteral("01/02/2027")).exitCode, 0);
        // The second call takes both its number (10227) and its issue date from 01/02/2027, not
        // from the first import.
        QCOMPARE(ultimaChamada(), (QStringList{QStringLiteral("10227 01/02/2027"), QStringLiteral("3: 1 0/0/0 T")}));
        // Two imports of one line each must add exactly 2 calls and 2 lines. For example, "5/7"
        // before must become "7/9".
        QCOMPARE(
            contagem(),
            QStringLiteral("%1/%2").arg(antes.section(u'/', 0, 0).toInt() + 2).arg(antes.section(u'/', 1, 1).toInt() + 2));
    }

    // The file's questions answered No, and malformed files: a message, exit
    // 1 and no call.
    void recusados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("mensagem");
        // Builds a Lumentra line from a record type and a point code, leaving everything else
        // fixed, so each row changes only what it tests.
        const auto linha = [](const char *registro, const char *ponto) {
            return lumentra({{1, QString::fromLatin1(registro)},
                             {2, QString::fromLatin1(ponto)},
                             {3, QStringLiteral("11")},
                             {4, QStringLiteral("1")},
                             {5, QStringLiteral("9001")},
                             {7, QStringLiteral("1501")},
                             {9, QStringLiteral("Revista Ação")},
                             {10, QStringLiteral("5")},
                             {13, QStringLiteral("5")},
                             {14, QStringLiteral("9")},
                             {17, QStringLiteral("10,00")},
                             {18, QStringLiteral("20")},
                             {19, QStringLiteral("01/12/2026")},
                             {20, QStringLiteral("31/12/2026")},
                             {21, QStringLiteral("T")},
                             {26, QStringLiteral("1")}});
        };
        // Record type "2" is read as a note file, and the question it raises is refused.
        QTest::newRow("arquivo de nota") << QStringLiteral("Lumentra") << arquivo({linha("2", "500")})
                                         << QStringLiteral("Arquivo de nota. Continuar?");
        // Record type "1" is read as a stock file.
        QTest::newRow("arquivo de estoque")
            << QStringLiteral("Lumentra") << arquivo({linha("1", "500")}) << QStringLiteral("Arquivo de estoque. Continuar?");
        QTest::newRow("outro ponto") << QStringLiteral("Transbanca")
                                     << arquivo({transbanca(QStringLiteral("00701"), 7302, 3501, 12, QStringLiteral("J"), 5,
                                                            QStringLiteral("0000000300"), QStringLiteral("0000000210"),
                                                            QStringLiteral("20261231"))})
                                     << QStringLiteral("Chamada encalhe é do ponto 00701 Continuar?");
        // "1.000" is rejected as a cost, because the other rows write amounts with a decimal
        // comma, such as "85,20".
        QTest::newRow("custo") << QStringLiteral("SIC")
                               << arquivo({QStringLiteral("x|7|2501|Guia Praia||7|8|1.000|15,00||R|Revista|")})
                               << QStringLiteral("Linha 1: Custo: valor inválido \"1.000\"");
        // The launch date 31132026 has month 13.
        QTest::newRow("data do Distrib") << QStringLiteral("Distrib")
                                         << arquivo({QStringLiteral("1;800"),
                                                     distrib(4501, 9, QStringLiteral("Palavras"), QStringLiteral("31132026"),
                                                             QStringLiteral("350"), QStringLiteral("25,5"), 7,
                                                             QStringLiteral("F"))})
                                         << QStringLiteral("Linha 2: Lançamento: valor inválido");
        QTest::newRow("vazio") << QStringLiteral("SIC") << QByteArray() << QStringLiteral("Arquivo vazio");
        // The length is given explicitly because of the embedded \x00. Without it, the literal
        // would be cut at its first byte.
        QTest::newRow("lixo") << QStringLiteral("Lumentra") << QByteArray("\x00\x01\x02\xff\xfe garbage\n\x80", 15)
                              << QStringLiteral("não tem linhas de chamada encalhe do tipo Lumentra");
    }

    void recusados()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QString, mensagem);
        const QString antes = contagem();
        const Run r = importar(tipo, dados);
        // Every refusal must end with exit code 1, print its message on stderr and add no call or
        // line.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
        QCOMPARE(contagem(), antes);
    }

    // A file none of whose lines is an edition of the shop makes no call:
    // the command says why and ends with an error.
    void nadaCorresponde()
    {
        const QString antes = contagem();
        // Product 9999 has no edition in the shop, so no line matches.
        const Run r = importar(QStringLiteral("SIC"),
                               arquivo({QStringLiteral("x|77|9999|Desconhecida||77|1|1,00|2,00||R|Revista|")}));
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(QStringLiteral("Nenhuma linha do arquivo corresponde a uma edição cadastrada")),
                 qPrintable(r.err));
        // The error must also name the file line that failed to match.
        QVERIFY2(r.err.contains(QStringLiteral("Linha 1")), qPrintable(r.err));
        QCOMPARE(contagem(), antes);
    }

    // A line the server refuses is listed and the rest of the call goes in;
    // "Cancelar" leaves no call, no line and no recall kind changed.
    void recusaECancelamento()
    {
        // Supplier 12 is the SIC supplier. This test calls the importer in-process instead of
        // through velto-db.
        const auto fornecedor = FornecedorDoCodigo(m_dm, 12);
        const QByteArray dados = arquivo({QStringLiteral("x|7|2501|Guia Praia||7|8|85,20|15,00||R|Revista|"),
                                          QStringLiteral("x|1|2502|Almanaque||1|3|9,00|4,00||R|Revista|")});
        const auto sempre = [](RecordSet &) { return true; };
        // Makes the server raise an exception on insert of any line for edition code 3 (Guia
        // Praia, product 2501), while leaving edition 4 alone.
        executar(QStringLiteral("CREATE EXCEPTION E_TESTE_CE 'linha recusada pelo servidor'"));
        executar(
            QStringLiteral("CREATE TRIGGER TR_TESTE_CE FOR CE_ITEM BEFORE INSERT AS BEGIN "
                           "IF (NEW.EDICAO_ID = (SELECT ID FROM EDICAO WHERE CODIGO = 3)) THEN EXCEPTION E_TESTE_CE; END"));
        const auto r = ImportarArquivoCE(m_dm, distribuidor::Tipo::Sic, dados, fornecedor, sempre);
        // Drops the trigger and exception before any check, so a failing check cannot leave them
        // behind for later tests.
        executar(QStringLiteral("DROP TRIGGER TR_TESTE_CE"));
        executar(QStringLiteral("DROP EXCEPTION E_TESTE_CE"));
        QVERIFY(r);
        QCOMPARE(r->itens, 1);
        QCOMPARE(r->naoEntradas.size(), 1);
        // The refused line is reported by its file line number, 1, with the server's message after
        // "Edição 3: ".
        QCOMPARE(r->naoEntradas.first().linha, 1);
        QVERIFY2(r->naoEntradas.first().texto.startsWith(QStringLiteral("Edição 3: ")),
                 qPrintable(r->naoEntradas.first().texto));
        QVERIFY(r->naoEntradas.first().texto.contains(QStringLiteral("linha recusada pelo servidor")));
        // Only the Almanaque line went in, with zero quantities, as edition 4 is shown with 0/0/0.
        QCOMPARE(ultimaChamada().mid(1), QStringList{QStringLiteral("4: 2 0/0/0 T")});
        // The window's item dataset holds that single line and has no pending changes.
        QCOMPARE(m_dm.cdsCEItem->recordCount(), 1);
        QCOMPARE(m_dm.cdsCEItem->changeCount(), 0);

        const QString antes = contagem();
        // Every progress bar the importer opens in this test is one that cancels itself once one
        // step is done.
        ui::setFabricaProgresso([](const QString &, int) -> std::unique_ptr<ui::Progresso> {
            struct Cancela : ui::Progresso {
                bool passo(int feito, const QString &) override
                {
                    if (feito >= 1) {
                        // Cancels from the first step that reports at least one item done, so the
                        // second line is never reached.
                        cancelar();
                    }
                    return !cancelado();
                }
            };
            return std::make_unique<Cancela>();
        });
        // Restores the default progress factory when the test function ends, even if a check
        // fails.
        const auto semFabrica = qScopeGuard([] { ui::setFabricaProgresso(nullptr); });
        const QByteArray parcial = arquivo({QStringLiteral("x|1|2502|Almanaque||1|3|9,00|4,00||R|Revista|"),
                                            QStringLiteral("x|7|2501|Guia Praia||7|8|85,20|15,00||R|Revista|")});
        // A cancelled import throws ErroSilencioso and must undo the line already entered.
        QVERIFY_THROWS_EXCEPTION(ErroSilencioso,
                                 ImportarArquivoCE(m_dm, distribuidor::Tipo::Sic, parcial, fornecedor, sempre));
        QCOMPARE(contagem(), antes);
        // The dataset still shows only the line from the first import.
        QCOMPARE(m_dm.cdsCEItem->recordCount(), 1);
    }

    // The return-call window: the preview shows EDICAO_CODIGO and ERRO, OK
    // enters the call's lines into the list with their differences.
    void janela()
    {
        TfCEItem janela(m_dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QStringList vistas;
        // Replaces the preview dialog. It records each line's EDICAO_CODIGO and ERRO, then returns
        // true to accept the import.
        janela.previaImportacao = [&vistas](RecordSet &importar) {
            for (importar.first(); !importar.eof(); importar.next()) {
                vistas << QStringLiteral("%1|%2")
                              .arg(importar.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger())
                              .arg(importar.fieldByName(QStringLiteral("ERRO")).asString());
            }
            return true;
        };
        // Reports the Shift key as not held for this import.
        janela.comShift = [] { return false; };
        // The first line is edition code 5, with remessa 2 where 5 were delivered. The second
        // names product 3599, which has no edition.
        const QString caminho = gravar(
            QStringLiteral("janela.rcl"),
            arquivo({transbanca(QStringLiteral("00700"), 7401, 3501, 12, QStringLiteral("Jornal"), 2,
                                QStringLiteral("0000000300"), QStringLiteral("0000000210"), QStringLiteral("20261231")),
                     transbanca(QStringLiteral("00700"), 7401, 3599, 1, QStringLiteral("Outra"), 1,
                                QStringLiteral("0000000300"), QStringLiteral("0000000210"), QStringLiteral("20261231"))}));
        // Clears the recorded messages, so the last entry is the message from this import.
        m_respostas.vistas.clear();
        janela.importarArquivo(distribuidor::Tipo::Transbanca, caminho);
        // A line without an edition shows code 0 and the error "Edição não encontrada" in the
        // preview.
        QCOMPARE(vistas, (QStringList{QStringLiteral("5|"), QStringLiteral("0|Edição não encontrada")}));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Chamada Encalhe Item"));
        RecordSet &itens = janela.registros();
        QCOMPARE(itens.recordCount(), 1);
        // The difference from the delivery is kept in the line's ERRO field: the file's remessa of
        // 2.
        QCOMPARE(itens.fieldByName(QStringLiteral("ERRO")).asString(), QStringLiteral("Remessa: 2"));
        QVERIFY2(m_respostas.vistas.last().contains(QStringLiteral("1 itens importados.")),
                 qPrintable(m_respostas.vistas.join(u'\n')));
        QVERIFY(m_respostas.vistas.last().contains(QStringLiteral("Linha 2: Edição não encontrada")));
        janela.close();
    }
};

// Builds a main function that runs every private slot of TstImportarCE in declaration order.
QTEST_MAIN(TstImportarCE)
#include "tst_importarce.moc"
