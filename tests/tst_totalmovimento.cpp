// The movement totals report on a small known set of movements (one seller
// of the test's own, among the demonstration newsstand's): the groups and
// sums of every dimension, the period and the seller as conditions, the
// cash total of the pages (with the copies sold on the account) and of the
// roll (without), the roll printout byte for byte, sums of the supplier's
// part near a billion, and the dialog's seller look-ups.

#include "Pdf.h"
#include "SaidaGuardada.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "data/DemoData.h"
#include "data/TotalMovimento.h"
#include "db/Connection.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "forms/CamposRelatorio.h"
#include "forms/Pessoas.h"
#include "forms/RelatorioTotalMovimento.h"
#include "reports/Arquivos.h"
#include "reports/ModuloRelatorio.h"
#include "reports/TotalMovimento.h"
#include "reports/Visualizacao.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

constexpr double Mm = 72 / 25.4;

} // namespace

class TstTotalMovimento : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    TdmA m_dm;
    testdb::Respostas m_respostas;
    testdb::SaidaGuardada m_saida;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // A movement of seller `vendedor` on the edition of the lowest key (or
    // none), of customer 900 (or none), on `data`.
    void movimento(int vendedor, int historico, bool edicao, bool cliente, int quantidade, const char *valor,
                   const char *data)
    {
        executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, EDICAO_ID, QUANTIDADE, "
                                "VALOR, DATA, HORA) SELECT V.ID, %1, %2, %3, %4, %5, '%6', '10:00' "
                                "FROM VENDEDOR V WHERE V.CODIGO = %7")
                     .arg(cliente ? QStringLiteral("(SELECT ID FROM CLIENTE WHERE CODIGO = 900)") : QStringLiteral("NULL"))
                     .arg(historico)
                     .arg(edicao ? QStringLiteral("(SELECT MIN(ID) FROM EDICAO)") : QStringLiteral("NULL"))
                     .arg(quantidade)
                     .arg(QString::fromLatin1(valor), QString::fromLatin1(data))
                     .arg(vendedor));
    }

    RecordSet &abrir(const totalmov::Filtro &f)
    {
        AbrirRelatorio(m_dm, totalmov::Sql(f), totalmov::Parametros(f), QStringLiteral("CODIGO"));
        return *m_dm.cdsRelatorio;
    }

    totalmov::Totais somar(RecordSet &rs)
    {
        const totalmov::Colunas c(rs);
        totalmov::Totais t;
        for (rs.first(); !rs.eof(); rs.next()) {
            totalmov::Somar(t, rs, c);
        }
        return t;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        rel::setSaida(&m_saida);
        const db::ConnectionParams banco = testdb::createDatabase(QStringLiteral("tst_totalmovimento"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, banco));
        fillDemoData(m_dm.Conexao(), 1);

        // Seller 900 and its four movements, the edition's product at 25 %:
        //   10/01 Dinheiro (C) 2 x 10,00 edition, customer  caixa +20  supplier 15  profit 5
        //   11/01 Fiado    (D) 1 x  8,00 edition, customer  caixa  -8  supplier  6  profit 2, on the account 8
        //   12/01 Cheque   (C) 1 x  5,00 customer only      caixa  +5
        //   13/01 Dinheiro (C) 1 x  4,00 edition only       caixa  +4  supplier  3  profit 1
        executar(QStringLiteral("INSERT INTO VENDEDOR (CODIGO, NOME) VALUES (900, 'Vendedor Teste')"));
        executar(QStringLiteral("INSERT INTO VENDEDOR (CODIGO, NOME) VALUES (901, 'Vendedor Atacado')"));
        executar(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME) VALUES (900, 'Conta Teste')"));
        executar(QStringLiteral("UPDATE PRODUTO SET DESCONTO = 25 WHERE ID = (SELECT PRODUTO_ID FROM EDICAO "
                                "WHERE ID = (SELECT MIN(ID) FROM EDICAO))"));
        movimento(900, 1, true, true, 2, "10.00", "2026-01-10");
        movimento(900, 8, true, true, 1, "8.00", "2026-01-11");
        movimento(900, 2, false, true, 1, "5.00", "2026-01-12");
        movimento(900, 1, true, false, 1, "4.00", "2026-01-13");
    }

    void cleanupTestCase() { rel::setSaida(nullptr); }

    void init()
    {
        m_respostas.vistas.clear();
        m_dm.preferencias.LinhaSeparadora = false;
        m_dm.preferencias.RetornarJanelaAnterior = false;
    }

    // Each dimension over seller 900: what it leaves out (movements without
    // an edition, without a customer) and its sums.
    void agrupamentos_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<int>("grupos");
        QTest::addColumn<int>("lancamentos");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<int>("caixa");
        QTest::addColumn<int>("fiado");
        QTest::addColumn<int>("fornecedor");
        QTest::addColumn<int>("lucro");
        // Through the edition: the movement of 12/01 is left out.
        for (const int i : {0, 1, 3, 4, 5, 6, 8}) {
            QTest::addRow("%s", qPrintable(totalmov::Agrupamentos().at(i).rotulo)) << i << 1 << 3 << 4 << 16 << 8 << 24 << 8;
        }
        // Through the customer: the movement of 13/01 is left out.
        QTest::newRow("Cliente") << 2 << 1 << 3 << 4 << 17 << 8 << 21 << 7;
        QTest::newRow("Histórico") << 7 << 3 << 4 << 5 << 21 << 8 << 24 << 8;
        QTest::newRow("Vendedor") << 9 << 1 << 4 << 5 << 21 << 8 << 24 << 8;
    }

    void agrupamentos()
    {
        QFETCH(int, agrupar);
        totalmov::Filtro f;
        f.agrupar = agrupar;
        f.vendedor = 900;
        const totalmov::Totais t = somar(abrir(f));
        m_dm.cdsRelatorio->close();
        QTEST(t.grupos, "grupos");
        QTEST(int(t.lancamento), "lancamentos");
        QTEST(int(t.quantidade), "quantidade");
        QFETCH(int, caixa);
        QFETCH(int, fiado);
        QFETCH(int, fornecedor);
        QFETCH(int, lucro);
        QCOMPARE(t.caixa, Currency::fromInt(caixa));
        QCOMPARE(t.fiado, Currency::fromInt(fiado));
        QCOMPARE(t.fornecedor, Currency::fromInt(fornecedor));
        QCOMPARE(t.lucro, Currency::fromInt(lucro));
    }

    // The period and the seller are conditions of their own; without any,
    // every movement of the newsstand is counted once.
    void condicoes()
    {
        totalmov::Filtro f;
        f.vendedor = 900;
        f.inicio = QDate(2026, 1, 11);
        f.fim = QDate(2026, 1, 12);
        RecordSet &rs = abrir(f);
        QCOMPARE(rs.recordCount(), 2); // Fiado and Cheque
        rs.first();
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2); // ordered by code
        QCOMPARE(somar(rs).lancamento, 2);
        rs.close();

        f.inicio.reset();
        f.vendedor.reset();
        f.fim = QDate(2026, 1, 10);
        const qint64 ate10 =
            m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE DATA <= '2026-01-10'")).toLongLong();
        QCOMPARE(somar(abrir(f)).lancamento, ate10);
        m_dm.cdsRelatorio->close();

        f = totalmov::Filtro();
        const qint64 todos = m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toLongLong();
        QVERIFY(todos > 100);
        QCOMPARE(somar(abrir(f)).lancamento, todos);
        m_dm.cdsRelatorio->close();

        // A value typed as the seller's code is a parameter, never text of the statement.
        QVERIFY(!totalmov::Sql(f).contains(u"900"));
        f.vendedor = 900;
        QVERIFY(totalmov::Sql(f).contains(u"V.CODIGO = :VENDEDOR_CODIGO"));
    }

    // Every dimension under every choice of seller and period gives the
    // groups and sums of a plain reading of the movements, summed here:
    // leaving out a join that a choice does not need (the seller's table,
    // above all) must change neither which movements count nor where.
    void igualAosMovimentos_data()
    {
        QTest::addColumn<int>("vendedor"); // 0: none, 1: the busiest seller, 2: seller 900
        QTest::addColumn<bool>("inicio");
        QTest::addColumn<bool>("fim");
        const char *vendedores[] = {"todos", "o que mais vende", "900"};
        for (int v = 0; v < 3; ++v) {
            for (const bool inicio : {false, true}) {
                for (const bool fim : {false, true}) {
                    QTest::addRow("%s, %s, %s", vendedores[v], inicio ? "com início" : "sem início",
                                  fim ? "com fim" : "sem fim")
                        << v << inicio << fim;
                }
            }
        }
    }

    void igualAosMovimentos()
    {
        QFETCH(int, vendedor);
        QFETCH(bool, inicio);
        QFETCH(bool, fim);
        db::Connection &c = m_dm.Conexao();
        // One row a movement with every dimension it can be grouped by (null
        // when it has none), in the order of Agrupamentos().
        const db::QueryResult movimentos = c.query(QStringLiteral(
            "SELECT M.DATA, V.CODIGO AS VENDEDOR, H.CREDITO_DEBITO, M.HISTORICO_ID, M.EDICAO_ID, M.QUANTIDADE, "
            "M.VALOR, P.DESCONTO, "
            "A.CODIGO, A.NOME, U.CODIGO, U.NOME, L.CODIGO, L.NOME, E.CODIGO, P.NOME, D.CODIGO, D.NOME, "
            "F.CODIGO, F.NOME, G.CODIGO, G.NOME, H.CODIGO, H.NOME, P.CODIGO, P.NOME, V.CODIGO, V.NOME "
            "FROM MOVIMENTO M LEFT JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
            "LEFT JOIN HISTORICO H ON H.ID = M.HISTORICO_ID LEFT JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
            "LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
            "LEFT JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID LEFT JOIN AUTOR U ON U.ID = P.AUTOR_ID "
            "LEFT JOIN EDITORA D ON D.ID = P.EDITORA_ID LEFT JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
            "LEFT JOIN GRUPO G ON G.ID = P.GRUPO_ID"));
        constexpr int PrimeiraDimensao = 8;
        QVERIFY(movimentos.rows.size() > 100);

        // The seller with most movements, and a period inside the days that have any.
        const QVariant maisVende = c.scalar(
            QStringLiteral("SELECT FIRST 1 V.CODIGO FROM MOVIMENTO M JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
                           "WHERE V.CODIGO <> 900 GROUP BY V.CODIGO ORDER BY COUNT(*) DESC"));
        const QDate primeiro = c.scalar(QStringLiteral("SELECT MIN(DATA) FROM MOVIMENTO")).toDate();
        const QDate ultimo = c.scalar(QStringLiteral("SELECT MAX(DATA) FROM MOVIMENTO")).toDate();
        QVERIFY(primeiro.daysTo(ultimo) > 2);
        totalmov::Filtro f;
        if (vendedor == 1) {
            f.vendedor = maisVende.toLongLong();
        } else if (vendedor == 2) {
            f.vendedor = 900;
        }
        if (inicio) {
            f.inicio = primeiro.addDays(primeiro.daysTo(ultimo) / 3);
        }
        if (fim) {
            f.fim = ultimo.addDays(-primeiro.daysTo(ultimo) / 3);
        }

        // The rounding of the supplier's part and the profit to four
        // decimals, half away from zero, from ten decimals.
        const auto arredondar = [](qint64 dezCasas) {
            const qint64 m = 1'000'000;
            const qint64 r = ((dezCasas < 0 ? -dezCasas : dezCasas) + m / 2) / m;
            return dezCasas < 0 ? -r : r;
        };
        int comparados = 0;
        for (int a = 0; a < totalmov::Agrupamentos().size(); ++a) {
            struct Soma {
                qint64 lancamento = 0, quantidade = 0, caixa = 0, fiado = 0, fornecedor = 0, lucro = 0;
            };
            QMap<QPair<QString, QString>, Soma> esperado;
            for (const QVector<QVariant> &m : movimentos.rows) {
                const QVariant codigo = m[PrimeiraDimensao + 2 * a];
                const QDate data = m[0].toDate();
                if (codigo.isNull() || (f.vendedor && m[1].toLongLong() != *f.vendedor)
                    || (f.inicio && (data.isNull() || data < *f.inicio)) || (f.fim && (data.isNull() || data > *f.fim))) {
                    continue;
                }
                Soma &s = esperado[{codigo.toString(), m[PrimeiraDimensao + 2 * a + 1].toString()}];
                const int historico = m[3].toInt();
                const qint64 quantidade = m[5].toLongLong();
                const bool temValor = !m[6].isNull();
                const qint64 valor = m[6].value<Currency>().raw();
                ++s.lancamento;
                s.quantidade += quantidade;
                if (temValor) {
                    s.caixa += quantidade * valor * (m[2].toString() == u"C" ? 1 : -1);
                    s.fiado += historico == 8 ? quantidade * valor : 0;
                    if (historico < 9 && m[4].toLongLong() > 0) {
                        const qint64 desconto = m[7].value<Currency>().raw(); // four decimals of a percentage
                        const qint64 base = quantidade * valor;
                        s.fornecedor += arredondar(base * (1'000'000 - desconto));
                        s.lucro += arredondar(base * desconto);
                    }
                }
            }
            QStringList linhasEsperadas;
            for (auto i = esperado.cbegin(); i != esperado.cend(); ++i) {
                const Soma &s = i.value();
                linhasEsperadas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                       .arg(i.key().first, i.key().second)
                                       .arg(s.lancamento)
                                       .arg(s.quantidade)
                                       .arg(s.caixa)
                                       .arg(s.fiado)
                                       .arg(s.fornecedor)
                                       .arg(s.lucro);
            }
            f.agrupar = a;
            QStringList linhas;
            for (const QVector<QVariant> &r : c.query(totalmov::Sql(f), totalmov::Parametros(f)).rows) {
                linhas << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                              .arg(r[0].toString(), r[1].toString())
                              .arg(r[2].toLongLong())
                              .arg(r[3].toLongLong())
                              .arg(r[4].value<Currency>().raw())
                              .arg(r[5].value<Currency>().raw())
                              .arg(r[6].value<Currency>().raw())
                              .arg(r[7].value<Currency>().raw());
            }
            linhasEsperadas.sort();
            linhas.sort();
            QCOMPARE(linhas, linhasEsperadas);
            comparados += int(linhas.size());
        }
        QVERIFY(comparados > 10);
    }

    // The pages: the seller under the header, the columns at their offsets,
    // the separator after the second row, and the cash total with the copies
    // sold on the account (21 + 8).
    void paginas()
    {
        totalmov::Filtro f;
        f.vendedor = 900;
        RecordSet &rs = abrir(f);
        int reguas[2] = {};
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("total.pdf"));
        for (const bool separar : {false, true}) {
            m_dm.preferencias.LinhaSeparadora = separar;
            TdmR dmR(m_dm);
            PrepararTotalMovimento(dmR, rs, QStringLiteral("Histórico"), QStringLiteral("900"),
                                   QStringLiteral("Vendedor Teste"));
            const rel::Documento d = dmR.Gerar();
            QCOMPARE(d.paginas.size(), std::size_t(1));
            for (const rel::Operacao &op : d.paginas[0].operacoes) {
                reguas[separar] += op.tipo == rel::Operacao::Tipo::Linha;
            }
            rel::GravarRelatorio(d, rel::Formato::Pdf, arquivo);
        }
        rs.close();
        QCOMPARE(reguas[1], reguas[0] + 1); // after row 2 of 3 only

        const QList<testpdf::PaginaPdf> pdf = testpdf::lerPdf(arquivo);
        QCOMPARE(pdf.size(), 1);
        const testpdf::PaginaPdf &p = pdf[0];
        const testpdf::PaginaPdf vendedor = testpdf::linhaDaPalavra(p, QStringLiteral("Teste"));
        QCOMPARE(testpdf::textos(vendedor), (QStringList{QStringLiteral("Vendedor"), QStringLiteral("900"),
                                                         QStringLiteral("Vendedor"), QStringLiteral("Teste")}));
        QVERIFY(std::abs(vendedor[0].x0 - 10 * Mm) < 0.6);
        QVERIFY(testpdf::terminaEm(vendedor, QStringLiteral("900"), 35));
        QVERIFY(std::abs(vendedor[2].x0 - 40 * Mm) < 0.6);

        const testpdf::PaginaPdf titulos = testpdf::linhaDaPalavra(p, QStringLiteral("Lançamento"));
        QCOMPARE(testpdf::textos(titulos),
                 (QStringList{QStringLiteral("Código"), QStringLiteral("Histórico"), QStringLiteral("Lançamento"),
                              QStringLiteral("Qtde"), QStringLiteral("Caixa"), QStringLiteral("Fornecedor"),
                              QStringLiteral("Lucro")}));
        QVERIFY(testpdf::terminaEm(titulos, QStringLiteral("Lucro"), 200));

        const testpdf::PaginaPdf fiado = testpdf::linhaDaPalavra(p, QStringLiteral("Fiado"));
        QCOMPARE(testpdf::textos(fiado),
                 (QStringList{QStringLiteral("8"), QStringLiteral("Fiado"), QStringLiteral("1"), QStringLiteral("1"),
                              QStringLiteral("-8,00"), QStringLiteral("6,00"), QStringLiteral("2,00")}));
        QVERIFY(testpdf::terminaEm(fiado, QStringLiteral("8"), 30));
        QVERIFY(testpdf::terminaEm(fiado, QStringLiteral("-8,00"), 154));
        QVERIFY(testpdf::terminaEm(fiado, QStringLiteral("6,00"), 181));
        QVERIFY(testpdf::terminaEm(fiado, QStringLiteral("2,00"), 200));

        // The printed cash values add up to 21,00; the total says 29,00.
        const testpdf::PaginaPdf total = testpdf::linhaDaPalavra(p, QStringLiteral("29,00"));
        QCOMPARE(testpdf::textos(total),
                 (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("29,00"),
                              QStringLiteral("24,00"), QStringLiteral("8,00")}));
        QVERIFY(testpdf::terminaEm(total, QStringLiteral("3"), 30));
        QVERIFY(testpdf::terminaEm(total, QStringLiteral("4"), 112));
        QVERIFY(testpdf::terminaEm(total, QStringLiteral("5"), 127));
        QVERIFY(testpdf::terminaEm(total, QStringLiteral("29,00"), 154));
        QVERIFY(testpdf::terminaEm(total, QStringLiteral("24,00"), 181));
        QVERIFY(testpdf::terminaEm(total, QStringLiteral("8,00"), 200));
    }

    // The supplier's part and the profit near a billion: at the ten decimals
    // of their product the server's sum overflows; rounded movement by
    // movement to four decimals they come out exact.
    void somasGrandes()
    {
        for (int i = 0; i < 13; ++i) {
            movimento(901, 1, true, false, 1000, "100000.00", "2026-02-01");
        }
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 m_dm.Conexao().scalar(QStringLiteral(
                                     "SELECT SUM(M.QUANTIDADE * M.VALOR * (1 - (P.DESCONTO / 100.00))) FROM MOVIMENTO M "
                                     "JOIN EDICAO E ON E.ID = M.EDICAO_ID JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                     "JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID WHERE V.CODIGO = 901")));
        totalmov::Filtro f;
        f.agrupar = 8; // Produto
        f.vendedor = 901;
        RecordSet &rs = abrir(f);
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.fieldByName(QStringLiteral("FORNECEDOR")).asCurrency(), Currency::fromInt(975'000'000));
        QCOMPARE(rs.fieldByName(QStringLiteral("LUCRO")).asCurrency(), Currency::fromInt(325'000'000));
        QCOMPARE(rs.fieldByName(QStringLiteral("CAIXA")).asCurrency(), Currency::fromInt(1'300'000'000));
        TdmR dmR(m_dm);
        PrepararTotalMovimento(dmR, rs, QStringLiteral("Produto"), QStringLiteral("901"), QStringLiteral("Vendedor Atacado"));
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("grande.pdf"));
        rel::GravarRelatorio(dmR.Gerar(), rel::Formato::Pdf, arquivo);
        rs.close();
        const testpdf::PaginaPdf total = testpdf::linhaDaPalavra(testpdf::lerPdf(arquivo).value(0), QStringLiteral("13.000"));
        QVERIFY(testpdf::achar(total, QStringLiteral("975.000.000,00")));
        QVERIFY(testpdf::achar(total, QStringLiteral("325.000.000,00")));
        QVERIFY(testpdf::achar(total, QStringLiteral("1.300.000.000,00")));
        executar(QStringLiteral("DELETE FROM MOVIMENTO WHERE VENDEDOR_ID = (SELECT ID FROM VENDEDOR WHERE CODIGO = 901)"));
    }

    // A group's name is cut to nine characters on the roll.
    void bobinaCortaNome()
    {
        totalmov::Filtro f;
        f.agrupar = 8;
        f.vendedor = 900;
        RecordSet &rs = abrir(f);
        const QString nome = rs.fieldByName(QStringLiteral("NOME")).asString();
        const QString codigo = rs.fieldByName(QStringLiteral("CODIGO")).asString();
        QVERIFY(nome.size() > 9);
        const QStringList l = totalmov::LinhasBobina(rs, {}, QStringLiteral("Produto"), QString(), QString());
        rs.close();
        QCOMPARE(l.value(2), QStringLiteral("Cod Produto   Lan Qde    Caixa   Fornec    Lucro"));
        QCOMPARE(l.value(4),
                 codigo.rightJustified(3) + u' ' + nome.left(9) + QStringLiteral("   3   4    16,00    24,00     8,00"));
    }

    // Wide numbers keep a blank between them on the roll: the group's name
    // gives way, the numbers are never cut, the totals stay apart.
    void bobinaColunasSeparadas()
    {
        RecordSet rs(QStringLiteral("totais"));
        rs.addField(QStringLiteral("CODIGO"), FieldType::Integer);
        rs.addField(QStringLiteral("NOME"), FieldType::String, 30);
        for (const char *n : {"LANCAMENTO", "QUANTIDADE"}) {
            rs.addField(QString::fromLatin1(n), FieldType::LargeInt);
        }
        for (const char *n : {"CAIXA", "FIADO", "FORNECEDOR", "LUCRO"}) {
            rs.addField(QString::fromLatin1(n), FieldType::Currency);
        }
        rs.createDataSet();
        const QStringList linhas[] = {
            {QStringLiteral("7"), QStringLiteral("Veja São Paulo"), QStringLiteral("1019"), QStringLiteral("1189"),
             QStringLiteral("12345.67"), QStringLiteral("0"), QStringLiteral("5432.1"), QStringLiteral("98765.43")},
            {QStringLiteral("123"), QStringLiteral("Quatro Rodas"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("1.5"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0.5")}};
        for (const QStringList &v : linhas) {
            rs.append();
            for (int i = 0; i < v.size(); ++i) {
                if (rs.field(i).type() == FieldType::Currency) {
                    rs.field(i).setValue(QVariant::fromValue(*Currency::parse(v[i])));
                } else {
                    rs.field(i).setValue(v[i]);
                }
            }
            rs.post();
        }
        const QStringList l = totalmov::LinhasBobina(rs, {}, QStringLiteral("Produto"), QString(), QString());
        QCOMPARE(l.mid(4, 4),
                 (QStringList{QStringLiteral("  7 Veja Sã 1019 1189 12345,67  5432,10 98765,43"),
                              QStringLiteral("123 Quatro Ro   1   1     1,50     1,00     0,50"), QString(48, u'-'),
                              QStringLiteral("  2         1020 1190 12347,17  5433,10 98765,93")}));
    }

    // The dialog: the seller found by code and by name, "Não encontrou"
    // keeping the focus, the F4 picker, no movement in the period, and the
    // roll printout byte for byte, its cash total without the account sales.
    void dialogo()
    {
        TfRelatorioTotalMovimento w(m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.dtpInicio->date(), m_dm.sessao.Data);
        QVERIFY(w.agrupar[totalmov::AgruparPadrao]->isChecked());
        QCOMPARE(w.agrupar[totalmov::AgruparPadrao]->text(), QStringLiteral("Histórico"));

        w.eVendedorCodigo->setText(QStringLiteral("900"));
        w.vendedor->sair(false);
        QCOMPARE(w.eVendedorNome->text(), QStringLiteral("Vendedor Teste"));
        w.eVendedorNome->setText(QStringLiteral("atacad"));
        w.vendedor->sair(true);
        QCOMPARE(w.eVendedorCodigo->text(), QStringLiteral("901"));
        w.eVendedorCodigo->setText(QStringLiteral("9999"));
        w.vendedor->sair(false);
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|Não encontrou")});
        QCOMPARE(QApplication::focusWidget(), w.eVendedorCodigo);
        m_respostas.vistas.clear();
        w.eVendedorCodigo->clear();
        w.vendedor->sair(false);
        QVERIFY(w.eVendedorNome->text().isEmpty());

        // F4: the seller window on the typed code; its current row is taken.
        w.vendedor->mostrarModal = [this](TfCadastro &janela) {
            RecordSet &v = *m_dm.cdsVendedor;
            v.close();
            v.commandText = QStringLiteral("SELECT * FROM VENDEDOR WHERE CODIGO = 900");
            v.open();
            Q_UNUSED(janela);
        };
        w.vendedor->acao->trigger();
        QCOMPARE(w.eVendedorCodigo->text(), QStringLiteral("900"));
        QCOMPARE(w.eVendedorNome->text(), QStringLiteral("Vendedor Teste"));

        // The working date's period has no movement of this seller.
        m_dm.preferencias.RetornarJanelaAnterior = true;
        w.aOK->trigger();
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|Não encontrou registro")});
        QVERIFY(w.isVisible());
        QVERIFY(!m_dm.cdsRelatorio->active());
        m_respostas.vistas.clear();

        // Every date: the pages go to the preview.
        w.periodo->cbInicio->setChecked(false);
        w.periodo->cbFim->setChecked(false);
        const int vistos = int(m_saida.mostrados.size());
        w.aOK->trigger();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(int(m_saida.mostrados.size()), vistos + 1);
        QCOMPARE(m_saida.mostrados.last().titulo, QStringLiteral("Total Movimento"));
        QVERIFY(!m_dm.cdsRelatorio->active());

        // The roll.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("bobina.txt"));
        SalvarImpressoraBobina(arquivo);
        w.cbBobina->setChecked(true);
        const QTime antes = QTime::currentTime();
        w.aOK->trigger();
        const QTime depois = QTime::currentTime();
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray impresso = f.readAll();
        const QString traco(48, u'-');
        const QStringList corpo = {QStringLiteral("Total Movimento"),
                                   traco,
                                   QStringLiteral("Vendedor 900 Vendedor Teste"),
                                   traco,
                                   QStringLiteral("Cod Histórico Lan Qde    Caixa   Fornec    Lucro"),
                                   traco,
                                   QStringLiteral("  1 Dinheiro    2   3    24,00    18,00     6,00"),
                                   QStringLiteral("  2 Cheque      1   1     5,00     0,00     0,00"),
                                   QStringLiteral("  8 Fiado       1   1    -8,00     6,00     2,00"),
                                   traco,
                                   QStringLiteral("  3             4   5    21,00    24,00     8,00"),
                                   traco};
        bool igual = false;
        for (QTime t = antes.addSecs(-1); t <= depois.addSecs(1) && !igual; t = t.addSecs(1)) {
            igual = impresso == ImpressaoBobina(CabecalhoBobina(m_dm, t) + corpo);
        }
        QVERIFY2(igual, impresso.constData());
        QVERIFY(w.isVisible());
        m_dm.preferencias.RetornarJanelaAnterior = false;
    }
};

QTEST_MAIN(TstTotalMovimento)
#include "tst_totalmovimento.moc"
