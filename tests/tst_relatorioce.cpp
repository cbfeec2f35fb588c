// The return-call report: which lines, in which order, the sums at gross
// and net price to four decimals, the uniform discount, the roll version
// character for character, and the pages read back from the PDF.

#include "Pdf.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "data/RelatorioCE.h"
#include "db/Connection.h"
#include "forms/RelatorioCE.h"
#include "reports/Arquivos.h"
#include "reports/ModuloRelatorio.h"
#include "reports/RelatorioCE.h"
#include "reports/Visualizacao.h"

#include <QRegularExpression>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Exercises the return-call report against one fixture call built in initTestCase. QtTest runs the
// slots in declaration order, so descontoMisturado has to put the discount back before paginas and
// dialogo read the same rows.
class TstRelatorioCE : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Handed to LerRelatorioCE, to the report module and to the dialog alike; its Conexao() also
    // runs the fixture SQL through executar.
    TdmA m_dm;
    // The test database fills vistas with each message the program shows, as "kind|text" strings,
    // so dialogo can check what the user was told.
    testdb::Respostas m_respostas;

    // Runs one statement on the program's own connection, so the fixture rows are visible to
    // everything the tests call.
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

private slots:
    void initTestCase()
    {
        // Native user-scope settings go into the temporary directory for the whole run, so the
        // roll printer saved in dialogo lands there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        rel::SaidaQt::instalar();
        // testdb::iniciar ties m_dm and m_respostas to a freshly created database; every statement
        // below depends on it succeeding.
        QVERIFY(testdb::iniciar(m_dm, m_respostas, testdb::createDatabase(QStringLiteral("tst_relatorioce"))));
        // Inserted first because each product takes MAX(ID) of FORNECEDOR as its supplier; the
        // editor, author, subject and group with ID 1 are rows of the initial data.
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        // Three products at 25 % off; a call of four lines, one without copies.
        const char *const produtos[] = {"1, 'Revista Mensal'", "2, 'Album Figurinhas Copa'", "3, 'Gibi'"};
        for (const char *p : produtos) {
            // %1 supplies both CODIGO and NOME from one entry, so each entry must hold the code, a
            // comma and the quoted name.
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, DESCONTO, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                    "ASSUNTO_ID, GRUPO_ID) SELECT %1, 25, MAX(ID), 1, 1, 1, 1 FROM FORNECEDOR")
                         .arg(QString::fromLatin1(p)));
        }
        // The single note every edition points to through MAX(ID).
        executar(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (123456)"));
        // CODIGO, product, CODIGOF, cover, title, kind, price
        const char *const edicoes[] = {"11, 1, 5011, '0042', 'Moda verão', 'T', 4.50", "12, 2, 5012, '7', NULL, 'P', 3.99",
                                       "13, 3, 5013, '315', NULL, 'T', 10.00"};
        for (const char *e : edicoes) {
            // Splitting on ", " gives the seven fields in the order of the comment above, so no
            // value may contain ", " itself; fromUtf8 keeps the accented title intact.
            const QStringList v = QString::fromUtf8(e).split(QStringLiteral(", "));
            // The cover goes in as a quoted string, so '0042' keeps its leading zeros on the roll.
            // LANCAMENTO is fixed so the date printed on the second line can be checked, while
            // RECOLHIMENTO is today.
            executar(QStringLiteral("INSERT INTO EDICAO (CODIGO, PRODUTO_ID, CODIGOF, EDICAO_CAPA, TITULO_CAPA, "
                                    "TIPO_RECOLHIMENTO, PRECO, LANCAMENTO, RECOLHIMENTO, NOTA_ID) "
                                    "SELECT %1, P.ID, %3, %4, %5, %6, %7, DATE '2026-11-02', CURRENT_DATE, "
                                    "(SELECT MAX(ID) FROM NOTA) FROM PRODUTO P WHERE P.CODIGO = %2")
                         .arg(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        }
        // Code 70 with distributor number 8070 is what every later slot reads back.
        executar(QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF) VALUES (70, 8070)"));
        // Each entry is item number, edition code, remessa, encalhe and venda; the third, all
        // zeros, is the line without copies.
        const char *const itens[] = {"1, 11, 10, 4, 6", "2, 12, 5, 0, 2", "3, 13, 0, 0, 0"};
        for (const char *i : itens) {
            const QStringList v = QString::fromLatin1(i).split(QStringLiteral(", "));
            executar(QStringLiteral("INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ITEM, REMESSA, ENCALHE, VENDA) "
                                    "SELECT C.ID, E.ID, %1, %3, %4, %5 FROM CE C, EDICAO E "
                                    "WHERE C.CODIGO = 70 AND E.CODIGO = %2")
                         .arg(v[0], v[1], v[2], v[3], v[4]));
        }
    }

    void conteudo()
    {
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        // The distributor number comes back as text, from the 8070 inserted above.
        QCOMPARE(r.codigof, QStringLiteral("8070"));
        // Lines without copies are left out; partial recalls come first.
        QCOMPARE(r.linhas.size(), 2);
        // Album (kind 'P') comes before Revista (kind 'T') although its item number is higher, and
        // Gibi, with remessa 0, is gone.
        QCOMPARE(r.linhas[0].produtoNome, QStringLiteral("Album Figurinhas Copa"));
        QCOMPARE(r.linhas[1].produtoNome, QStringLiteral("Revista Mensal"));
        // Currency keeps four decimals in its raw value: 3,99 × 0,75 = 2,9925, raw 29925.
        QCOMPARE(r.linhas[0].precoLiquido, Currency::fromRaw(29925)); // 3,99 less 25 %
        // Remessa at gross price: 10 × 4,50 + 5 × 3,99 = 64,95, raw 649500.
        QCOMPARE(r.bruto.remessa, Currency::fromRaw(649500));         // 45,00 + 19,95
        QCOMPARE(r.liquido.remessa, Currency::fromRaw(487125));       // 33,75 + 14,9625
        QCOMPARE(r.liquido.venda, Currency::fromRaw(262350));         // 20,25 + 5,985
        QCOMPARE(r.desconto().venda, Currency::fromRaw(87450));       // 34,98 − 26,235
        QCOMPARE(r.descontoUniforme, std::optional<Currency>(Currency::fromInt(25)));
        // 10 + 5 copies sent; the dropped line adds nothing.
        QCOMPARE(r.somaRemessa, 15);
        // An unknown call code throws Erro rather than giving an empty report.
        QVERIFY_THROWS_EXCEPTION(Erro, LerRelatorioCE(m_dm, 9999));
    }

    void bobina_data()
    {
        // espaco asks for blanks to be filled by hand instead of the counted figures; liquido4
        // turns on net prices and net totals at four decimals together.
        QTest::addColumn<bool>("espaco");
        QTest::addColumn<bool>("liquido4");
        QTest::addColumn<QStringList>("esperado"); // after the title, up to the first rule after the totals
        // The roll is 48 characters wide: each rule is that many dashes, and bobina checks that no
        // line is longer.
        const QString t(48, u'-');
        // Worked figures: Venda 6 + 2 = 8; Bruto Venda 6 × 4,50 + 2 × 3,99 = 34,98; Liquido Venda
        // 26,235 shows as 26,24 and Desconto 8,745 as 8,75, so halves round up at two decimals;
        // Album's Total 7,98 is venda × price.
        QTest::newRow("contado, bruto") << false << false
                                        << QStringList{t,
                                                       QStringLiteral("Edicao Produto       Rem Enc Ven   Preco   Total"),
                                                       t,
                                                       QStringLiteral("7      Album Figurin   5 ***   2    3,99    7,98"),
                                                       QStringLiteral("0042   Revista Mensa  10   4   6    4,50   27,00"),
                                                       t,
                                                       QStringLiteral("Total          Remessa      Encalhe        Venda"),
                                                       QStringLiteral("Quantidade        2/15            4            8"),
                                                       QStringLiteral("Bruto            64,95        18,00        34,98"),
                                                       QStringLiteral("Desconto         16,24         4,50         8,75"),
                                                       QStringLiteral("Liquido          48,71        13,50        26,24"),
                                                       t};
        // With four decimals the same sums appear unrounded, 64,95 − 48,7125 = 16,2375, the net
        // prices are 2,9925 and 3,3750, and the counted columns and totals become underscores.
        QTest::newRow("espaço, líquido 9,9999")
            << true << true
            << QStringList{t,
                           QStringLiteral("Edicao Produto       Rem Enc Ven   Preco   Total"),
                           t,
                           QStringLiteral("7      Album Figurin   5 ___ ___  2,9925 _______"),
                           QStringLiteral("0042   Revista Mensa  10 *** ___  3,3750 _______"),
                           t,
                           QStringLiteral("Total          Remessa      Encalhe        Venda"),
                           QStringLiteral("Quantidade        2/15 ____________ ____________"),
                           QStringLiteral("Bruto          64,9500 ____________ ____________"),
                           QStringLiteral("Desconto       16,2375 ____________ ____________"),
                           QStringLiteral("Liquido        48,7125 ____________ ____________"),
                           t};
    }

    void bobina()
    {
        QFETCH(bool, espaco);
        QFETCH(bool, liquido4);
        QFETCH(QStringList, esperado);
        OpcoesRelatorioCE o;
        o.espaco = espaco;
        // One chained assignment, so the four net and four-decimal options are on or off together.
        o.precoLiquido = o.precoDecimal4 = o.totalLiquido = o.totalDecimal4 = liquido4;
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        // The second argument gives header lines printed first, the third the closing message
        // lines, empty here.
        const QStringList linhas = LinhasBobinaRelatorioCE(r, {QStringLiteral("CAB")}, {}, o);
        // value() gives an empty string past the end, so a short roll fails the comparison instead
        // of reading out of range.
        QCOMPARE(linhas.value(0), QStringLiteral("CAB"));
        // On the roll the title is plain ASCII, without the accents the PDF title has.
        QCOMPARE(linhas.value(1), QStringLiteral("Chamada Encalhe: Codigo 70 Codigof 8070"));
        QCOMPARE(linhas.mid(2, esperado.size()), esperado);
        // After the totals' rule come only the uniform discount line and a final rule.
        QCOMPARE(linhas.mid(2 + esperado.size()), (QStringList{QStringLiteral("Desconto         25,00"), QString(48, u'-')}));
        for (const QString &l : linhas) {
            QVERIFY2(l.size() <= 48, qPrintable(l));
        }
    }

    // Wide counts and a net price with four decimals stay apart on the
    // roll: the product's name gives them the room, no number is cut.
    void bobinaColunasSeparadas()
    {
        // A report built by hand, not read from the database, to reach widths the fixture never
        // reaches.
        RelatorioCE r;
        r.codigo = 71;
        r.codigof = QStringLiteral("8071");
        RelatorioCE::Linha x;
        x.edicaoCapa = QStringLiteral("123456");
        x.produtoNome = QStringLiteral("Almanaque Turma da Mônica");
        x.tipo = QStringLiteral("T");
        x.remessa = 1200;
        x.encalhe = 1100;
        x.venda = 100;
        // parse returns an optional-like value, dereferenced here since both literals are valid
        // numbers.
        x.preco = *Currency::parse(u"1234.5");
        x.precoLiquido = *Currency::parse(u"925.875");
        r.linhas << x;
        OpcoesRelatorioCE o;
        o.precoLiquido = o.precoDecimal4 = o.totalLiquido = o.totalDecimal4 = true;
        // Index 4 is the first item line when no header is given: title, rule, column heads, rule.
        // Total is venda × net price, 100 × 925,875 = 92.587,5, and the product name shrinks to
        // six letters so every number keeps a space before it.
        QCOMPARE(LinhasBobinaRelatorioCE(r, {}, {}, o).value(4),
                 QStringLiteral("123456 Almana 1200 1100 100 925,8750 92.587,5000"));
    }

    // One line at another discount: no uniform discount, no line for it;
    // the second line per item on request.
    void descontoMisturado()
    {
        // Product 2 is the Album line, so the two kept lines now differ, at 30 and 25 percent.
        executar(QStringLiteral("UPDATE PRODUTO SET DESCONTO = 30 WHERE CODIGO = 2"));
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        QVERIFY(!r.descontoUniforme);
        OpcoesRelatorioCE o;
        // Turns on the second line per item, with launch date and cover title, and the closing
        // message.
        o.lancamento = o.tituloCapa = o.mensagem = true;
        const QStringList linhas = LinhasBobinaRelatorioCE(r, {}, {QStringLiteral("Obrigado"), QString()}, o);
        // Only the totals' "Desconto" line: none for a uniform discount.
        QCOMPARE(linhas.filter(QRegularExpression(QStringLiteral("^Desconto"))).size(), 1);
        // The Revista line has a cover title, printed after the launch date in short form.
        QVERIFY(linhas.contains(QStringLiteral("02/11/26 Moda verão")));
        // The Album line has no cover title, so its second line is the date alone.
        QVERIFY(linhas.contains(QStringLiteral("02/11/26")));
        // The empty second message entry adds no line: "Obrigado" is directly followed by the
        // final rule.
        QCOMPARE(linhas.mid(linhas.size() - 2), (QStringList{QStringLiteral("Obrigado"), QString(48, u'-')}));
        // Restores the uniform 25 percent that paginas and dialogo expect.
        executar(QStringLiteral("UPDATE PRODUTO SET DESCONTO = 25 WHERE CODIGO = 2"));
    }

    // The pages: the title naming the call, the columns at their offsets
    // from the 7 mm margin, the stars of a partial recall with nothing
    // returned, the totals and the uniform discount where the Part's layout
    // puts them; the blank form with its lines to be filled by hand.
    void paginas_data()
    {
        QTest::addColumn<bool>("espaco");
        QTest::newRow("contado") << false;
        QTest::newRow("espaço") << true;
    }

    void paginas()
    {
        QFETCH(bool, espaco);
        // PDF points per millimetre at 72 points to the inch; m is the left margin and direita the
        // right margin of a page 210 mm wide.
        constexpr double mm = 72 / 25.4;
        const double m = 7 * mm;
        const double direita = (210 - 7) * mm;
        // Compares a word's right edge within 0.6 point, which suits right-aligned numbers; a word
        // not found comes back null and fails.
        const auto emX = [](const testpdf::Palavra *w, double x) { return w && std::abs(w->x1 - x) < 0.6; };
        OpcoesRelatorioCE o;
        o.espaco = espaco;
        const RelatorioCE r = LerRelatorioCE(m_dm, 70);
        TdmR dmR(m_dm);
        // PrepararRelatorioCE fills dmR from the report, and Gerar then lays out the pages written
        // as PDF below.
        PrepararRelatorioCE(dmR, r, o, {});
        const rel::Documento d = dmR.Gerar();
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("ce.pdf"));
        rel::GravarRelatorio(d, rel::Formato::Pdf, arquivo);
        const QList<testpdf::PaginaPdf> pdf = testpdf::lerPdf(arquivo);
        // The two kept lines and the totals fit on one page.
        QCOMPARE(pdf.size(), 1);
        const testpdf::PaginaPdf &p = pdf[0];
        // The PDF gives words one by one, so those on the line holding "Chamada" are joined with
        // spaces; here the title carries its accents.
        QVERIFY(testpdf::textos(testpdf::linha(p, QStringLiteral("Chamada")))
                    .join(u' ')
                    .contains(QStringLiteral("Chamada Encalhe: Código 70 Códigof 8070")));
        const testpdf::PaginaPdf album = testpdf::linha(p, QStringLiteral("02/11"));
        // The remessa 5 of that line ends 153 mm from the left margin.
        QVERIFY(emX(testpdf::achar(album, QStringLiteral("5")), m + 153 * mm));
        if (!espaco) {
            // In counted mode the partial recall with nothing returned shows four stars in the
            // encalhe column, 162 mm in.
            QVERIFY(emX(testpdf::achar(album, QStringLiteral("****")), m + 162 * mm));
            QVERIFY(emX(testpdf::achar(album, QStringLiteral("7,98")), direita));
            const testpdf::PaginaPdf liquido = testpdf::linha(p, QStringLiteral("Líquido"));
            // Net totals at two decimals end at 76 mm, at 131 mm and at the right margin.
            QVERIFY(emX(testpdf::achar(liquido, QStringLiteral("48,71")), m + 76 * mm));
            QVERIFY(emX(testpdf::achar(liquido, QStringLiteral("13,50")), m + 131 * mm));
            QVERIFY(emX(testpdf::achar(liquido, QStringLiteral("26,24")), direita));
            const testpdf::PaginaPdf desconto = testpdf::linha(p, QStringLiteral("Desconto"));
            // The uniform discount appears as a percentage ending 33 mm in, with the discount on
            // sales at the right margin.
            QVERIFY(emX(testpdf::achar(desconto, QStringLiteral("25,00%")), m + 33 * mm));
            QVERIFY(emX(testpdf::achar(desconto, QStringLiteral("8,75")), direita));
        } else {
            // In space mode the blank may end in either of two columns, 162 or 171 mm in, and
            // either passes.
            QVERIFY(emX(testpdf::achar(album, QStringLiteral("____")), m + 162 * mm)
                    || emX(testpdf::achar(album, QStringLiteral("____")), m + 171 * mm));
            const testpdf::PaginaPdf pagar = testpdf::linha(p, QStringLiteral("Líquido"));
            QVERIFY(emX(testpdf::achar(pagar, QStringLiteral("48,71")), m + 54 * mm));
            const testpdf::Palavra *total = testpdf::achar(pagar, QStringLiteral("Total"));
            // "Total" is a label, not a right-aligned number, so its left edge x0 is checked
            // instead.
            QVERIFY(total && std::abs(total->x0 - (m + 118 * mm)) < 0.6);
            QVERIFY(testpdf::textos(pagar).join(u' ').contains(QStringLiteral("Total a Pagar")));
        }
        // Looked at as a picture once by hand; here only that it renders.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), arquivo,
                                    pasta.filePath(QStringLiteral("ce"))}),
                 0);
    }

    // The dialog: the call found by either code, "Não encontrou" for an
    // unknown one, OK only with a code, and the roll version sent to the
    // user's roll printer (a file here) with its opening and cut.
    void dialogo()
    {
        TfRelatorioCE w(m_dm);
        w.show();
        // OK stays disabled until a code is in place.
        QVERIFY(!w.aOK->isEnabled());
        w.eCECodigof->setText(QStringLiteral("8070"));
        // Leaving the distributor-number field looks the call up by it and fills in the internal
        // code.
        w.sairCodigo(true);
        QCOMPARE(w.eCECodigo->text(), QStringLiteral("70"));
        QVERIFY(w.aOK->isEnabled());
        w.eCECodigo->setText(QStringLiteral("71"));
        // Leaving the code field with an unknown code shows one error and clears the distributor
        // number.
        w.sairCodigo(false);
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|Não encontrou")});
        QVERIFY(w.eCECodigof->text().isEmpty());
        // Cleared so the print below can be shown to raise no message at all.
        m_respostas.vistas.clear();

        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("bobina.txt"));
        // The roll printer becomes a file in the temporary directory, so the printed bytes can be
        // read back.
        SalvarImpressoraBobina(arquivo);
        w.eCECodigo->setText(QStringLiteral("70"));
        w.cbBobina->setChecked(true);
        // Ticking the roll option shows the group for the second line per item.
        QVERIFY(w.gbListarSegundaLinha->isVisibleTo(&w));
        // With this preference the dialog stays open after printing; it is switched back right
        // after, so later use of m_dm sees the default.
        m_dm.preferencias.RetornarJanelaAnterior = true;
        w.aOK->trigger();
        m_dm.preferencias.RetornarJanelaAnterior = false;
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray impresso = f.readAll();
        // The opening sequence is compared over an explicit six bytes because it holds a NUL,
        // where a plain C string would end.
        QVERIFY(impresso.startsWith(QByteArray("\x1D\xF9 \0\r\n", 6)));
        // In the printed file the title line ends in CR LF.
        QVERIFY(impresso.contains("Chamada Encalhe: Codigo 70 Codigof 8070\r\n"));
        // The cut sequence also comes on a line of its own.
        QVERIFY(impresso.contains("\x1Bm\r\n"));
        QVERIFY(w.isVisible()); // "Retornar Janela Anterior"

        // A call without copies: nothing printed, the dialog stays.
        executar(QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF) VALUES (72, 8072)"));
        w.eCECodigo->setText(QStringLiteral("72"));
        w.aOK->trigger();
        // Call 72 exists but has no items, so the report is refused with this message and nothing
        // more is printed.
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Erro|Não encontrou registro")});
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TstRelatorioCE)
#include "tst_relatorioce.moc"
