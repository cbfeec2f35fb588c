// The readers of distributors' delivery files, fed with bytes built here:
// each kind's fields, the lines they refuse and why, the encodings and line
// breaks, and files that are not of the kind at all.

#include "data/distribuidor/Arquivo.h"

#include <QRandomGenerator>
#include <QTest>

#include <initializer_list>
#include <utility>

using namespace distribuidor;

// Registers the reader kind with Qt's meta-type system; QTest::addColumn<Tipo> and QFETCH(Tipo,
// ...) in the data-driven tests below need this.
Q_DECLARE_METATYPE(distribuidor::Tipo)

namespace {

// Fixed working date passed in the contexts below, so every value a reader derives from the date
// is the same on every run. For example, SIC and Distrib then number the note 111226 and set the
// recall to 2027-01-10.
const QDate Hoje(2026, 12, 11);

QString dinheiro(const char *texto)
{
    // Parses a dot-decimal amount and formats it back, so an expected price or discount is
    // compared in the same text form as the reader's value, e.g. "12.50" against the file's
    // "12,50". The parse result is dereferenced without a check, so the text given must be a valid
    // amount.
    return Currency::parse(QString::fromLatin1(texto))->toString();
}

// ---- Encodings -----------------------------------------------------------------------

enum class Codigo { Cp1252, Utf8Marca, Utf16LeMarca, Utf16BeMarca, Utf16LeSemMarca, Utf16BeSemMarca };

// Turns text into the bytes of one encoding, including its byte-order mark when the kind has one.
// Each QChar is written as a single 16-bit unit, so the text here keeps to characters that fit in
// one unit.
QByteArray codificar(const QString &texto, Codigo codigo)
{
    QByteArray b;
    // Appends each character as one UTF-16 unit in the byte order asked for: little-endian writes
    // the low byte first, big-endian the high byte first. 'b' already holds the mark when one is
    // wanted, so this runs after it is set.
    const auto utf16 = [&](bool le) {
        for (QChar c : texto) {
            const char alto = char(c.unicode() >> 8), baixo = char(c.unicode() & 0xFF);
            b.append(le ? baixo : alto).append(le ? alto : baixo);
        }
    };
    switch (codigo) {
    case Codigo::Cp1252:
        for (QChar c : texto) {
            b.append(c == u'€' ? '\x80' : char(c.unicode())); // the fixtures use Latin-1 letters and the euro
        }
        break;
    case Codigo::Utf8Marca:
        // The UTF-8 mark goes before the text, so the readers must drop it before reading the
        // first line's fields.
        b = "\xEF\xBB\xBF" + texto.toUtf8();
        break;
    case Codigo::Utf16LeMarca:
        b = "\xFF\xFE";
        utf16(true);
        break;
    case Codigo::Utf16BeMarca:
        b = "\xFE\xFF";
        utf16(false);
        break;
    case Codigo::Utf16LeSemMarca:
        utf16(true);
        break;
    case Codigo::Utf16BeSemMarca:
        utf16(false);
        break;
    }
    return b;
}

// Builds a whole file with CR LF after every line, the last one included. A file of n lines
// therefore holds exactly n '\n' bytes, which outroTipo uses to count the refusals it expects.
QByteArray arquivo(const QStringList &linhas, Codigo codigo = Codigo::Cp1252)
{
    return codificar(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), codigo);
}

// ---- One line of each kind, valid unless told otherwise --------------------------------

using Trocas = std::initializer_list<std::pair<int, QString>>;

// Fields that are not read hold letters, so reading a neighbour by mistake shows.
QString lumentra(Trocas trocas = {}, int campos = 27)
{
    // The 27 fields in file order. A swap {n, text} replaces field n counted from 1, e.g. {17,
    // "12.50"} puts a point in the price. lumentra_campos shows which fields are read: 1 type, 2
    // point, 3 supplier, 4 note, 6 barcode, 7 product, 9 name, 10 edition, 12 cover title, 13
    // cover edition, 14 delivered, 17 price, 18 discount, 19 launch, 20 recall, 21 recall kind,
    // 24–25 subject, 27 cover.
    QStringList f = {
        "1",          "00123",      "45",
        "98765",      "A",          "7891234567890",
        "3210",       "B",          "Revista Ação",
        "57",         "C",          "Especial Coleção Cães",
        "057",        "12",         "D",
        "E",          "12,50",      "25,5",
        "05/01/2027", "04/02/2027", "P",
        "F",          "G",          "82",
        "Revistas",   "H",          "Capa Ação",
    };
    // Swaps are applied to the full list before it is cut, so a swap number must lie within 1..27
    // even when fewer fields are kept.
    for (const auto &[n, t] : trocas) {
        f[n - 1] = t;
    }
    // Keeps only the first 'campos' fields, so lumentra({}, 26) is a line one field short.
    return f.mid(0, campos).join(u';');
}

QString sic(Trocas trocas = {}, int campos = 14)
{
    // SIC's 14 fields, in order: edition, product, name, call, title, cover edition, subject,
    // subject name, delivered, cost, an unread field, price, an unread field, barcode. The name
    // holds a ';' so a reader that split on it would show the mistake; only '|' separates fields
    // here.
    QStringList f = {
        "123",  "4567", "Coleção;Cães", "Edição", "Especial de Natal", "123A", "Revistas", "Revistas Semanais", "15",
        "7,50", "X",    "10,00",        "Y",      "7891234567890",
    };
    // Surplus fields are filled with "Z" before the swaps, so a swap may target them and sic({},
    // 16) is a valid line with two extra fields.
    while (f.size() < campos) {
        f.append(QStringLiteral("Z"));
    }
    for (const auto &[n, t] : trocas) {
        f[n - 1] = t;
    }
    return f.mid(0, campos).join(u'|');
}

// Fixed width; the positions nothing reads hold "#", so a field read one
// character too wide or too far shows.
struct Transbanca {
    // Each member is the text placed in one fixed range, set in linha(). Money is split into units
    // and two-digit cents: price 00000010 + 00 is 10.00 and cost 00000007 + 55 is 7.55. The launch
    // date is written yyyyMMdd.
    QString ponto = "00123", nota = "00098765", produto = "00003210", edicao = "0057", barras = "000007891234567890",
            nome = "Coleção;Cães", remessa = "00000012", precoUnidades = "00000010", precoCentavos = "00",
            custoUnidades = "00000007", custoCentavos = "55", titulo = "Especial Coleção Cães", lancamento = "20261211";

    QString linha() const
    {
        // Starts from 196 '#' characters, the full width a line must have. Positions 1–22 and
        // 104–138 are never overwritten.
        QString l(196, u'#');
        // Writes text into the 1-based inclusive range de..ate, padded on the right with spaces or
        // cut to the width. An empty member therefore becomes all blanks, e.g. nome "" gives 30
        // spaces at 66–95.
        const auto por = [&l](int de, int ate, const QString &t) {
            l.replace(de - 1, ate - de + 1, t.leftJustified(ate - de + 1, u' ', true));
        };
        por(23, 27, ponto);
        por(28, 35, nota);
        por(36, 43, produto);
        por(44, 47, edicao);
        por(48, 65, barras);
        por(66, 95, nome);
        por(96, 103, remessa);
        por(139, 146, precoUnidades);
        por(147, 148, precoCentavos);
        por(149, 156, custoUnidades);
        por(157, 158, custoCentavos);
        por(159, 188, titulo);
        por(189, 196, lancamento);
        return l;
    }
};

QString transbanca()
{
    // A valid line built from the defaults.
    return Transbanca().linha();
}

QString distrib(Trocas trocas = {}, int campos = 10)
{
    // Distrib's ten fields: record type, point, an unread field, product, edition, name, price in
    // cents ("350" is 3.50), an unread field, discount with a decimal comma, delivered.
    QStringList f = {"2", "00123", "A", "4567", "0042", "Revista Ação", "350", "B", "12,5", "20"};
    for (const auto &[n, t] : trocas) {
        f[n - 1] = t;
    }
    return f.mid(0, campos).join(u';');
}

// A valid line of the kind whose product name is `nome`.
QString linhaCom(Tipo tipo, const QString &nome)
{
    // Puts the name in each kind's name field: field 9 for Lumentra, 3 for SIC, positions 66–95
    // for Transbanca, 6 for Distrib. The empty string after the switch is returned only for a
    // value outside the four kinds.
    switch (tipo) {
    case Tipo::Lumentra:
        return lumentra({{9, nome}});
    case Tipo::Sic:
        return sic({{3, nome}});
    case Tipo::Transbanca: {
        Transbanca t;
        t.nome = nome;
        return t.linha();
    }
    case Tipo::Distrib:
        return distrib({{6, nome}});
    }
    return QString();
}

QString listarErros(const LeituraNota &l)
{
    // Joins the errors as "linha N: text" lines. This is the failure message for QVERIFY2, so a
    // failed check shows what the reader refused.
    QStringList s;
    for (const ErroLinha &e : l.erros) {
        s << QStringLiteral("linha %1: %2").arg(e.linha).arg(e.texto);
    }
    return s.join(u'\n');
}

// What every reading keeps whatever the bytes: line numbers inside the file,
// one error per refused line in file order, a text for each.
void conferirLinhas(const LeituraNota &l, qsizetype maximo)
{
    // Error line numbers must rise strictly and stay within 1..maximo, which rules out duplicates
    // and numbers past the file's end. Item lines must also fall inside the file.
    int anterior = 0;
    for (const ErroLinha &e : l.erros) {
        QVERIFY2(e.linha > anterior && e.linha <= maximo, qPrintable(QString::number(e.linha)));
        QVERIFY(!e.texto.trimmed().isEmpty());
        anterior = e.linha;
    }
    for (const ItemNota &i : l.itens) {
        QVERIFY(i.linha >= 1 && i.linha <= maximo);
    }
}

// Upper bound on the lines of a file: one more than its line breaks.
qsizetype linhasNoMaximo(const QByteArray &dados)
{
    // Counts '\r' and '\n' separately, so a CR LF counts twice and the result stays an upper bound
    // under any break style; "a\r\nb" gives 3 for 2 lines.
    return dados.count('\n') + dados.count('\r') + 1;
}

// The refused line sits between two good ones: only it is refused, with its
// number and a text naming the field; the good lines around it still read.
void conferirRecusa(Tipo tipo, const QString &boa, const QString &ruim, const QString &trecho, const Contexto &c)
{
    const LeituraNota l = LerNota(tipo, arquivo({boa, ruim, boa}), c);
    QVERIFY2(l.erros.size() == 1, qPrintable(listarErros(l)));
    QCOMPARE(l.erros.at(0).linha, 2);
    // The match ignores case, so a row may give its fragment in lower case, as the recall-kind
    // rows do.
    QVERIFY2(l.erros.at(0).texto.contains(trecho, Qt::CaseInsensitive), qPrintable(l.erros.at(0).texto));
    QCOMPARE(l.itens.size(), 2);
    QCOMPARE(l.itens.at(0).linha, 1);
    QCOMPARE(l.itens.at(1).linha, 3);
}

} // namespace

// Each private slot is one test. A slot named x_data adds the rows that QTest runs slot x with,
// each row fetched by QFETCH under its column name.
class TstDistribuidor : public QObject
{
    Q_OBJECT

private slots:
    // ---- Lumentra ------------------------------------------------------------------------

    void lumentra_campos()
    {
        const QString cabecalho = QStringLiteral("TIPO;PONTO;FORNECEDOR;NOTA");
        const QString rodape = QStringLiteral("9;00123;45;1");
        // Zero as the context's second value: the item's supplier then comes from the line's field
        // 3, which is 45.
        const LeituraNota l = LerNotaLumentra(arquivo({cabecalho, lumentra(), rodape}), {Hoje, 0});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QVERIFY(!l.vazio);
        QCOMPARE(l.ponto, QStringLiteral("00123"));
        QCOMPARE(l.chamadaEncalhe, false);
        QCOMPARE(l.fornecedorPrimeiraLinha, 45);
        QCOMPARE(l.itens.size(), 1);
        const ItemNota &i = l.itens.at(0);
        QCOMPARE(i.linha, 2);
        QCOMPARE(i.item, 1);
        QCOMPARE(i.fornecedor, 45);
        QCOMPARE(i.notaCodigof, 98765);
        QCOMPARE(i.codigoBarras, QStringLiteral("7891234567890"));
        QCOMPARE(i.produtoCodigof, 3210);
        QCOMPARE(i.produtoNome, QStringLiteral("Revista Ação"));
        QCOMPARE(i.edicaoCodigof, 57);
        QCOMPARE(i.tituloCapa, QStringLiteral("Especial Coleção Cães"));
        // The cover edition keeps its leading zero as text, while field 10 "57" is read as the
        // number 57.
        QCOMPARE(i.edicaoCapa, QStringLiteral("057"));
        QCOMPARE(i.remessa, 12);
        // The file writes "12,50" with a decimal comma; the same amount in dot form is the
        // expected value.
        QCOMPARE(i.preco.toString(), dinheiro("12.50"));
        QCOMPARE(i.desconto.toString(), dinheiro("25.5"));
        QCOMPARE(i.lancamento, QDate(2027, 1, 5));
        QCOMPARE(i.recolhimento, QDate(2027, 2, 4));
        QCOMPARE(i.tipoRecolhimento, QStringLiteral("P"));
        QCOMPARE(i.assuntoCodigo, std::optional<int>(82));
        QCOMPARE(i.assuntoNome, QStringLiteral("Revistas"));
        QCOMPARE(i.capa, QStringLiteral("Capa Ação"));
    }

    void lumentra_optional()
    {
        // "T" is the other recall kind; an empty subject proposes none.
        const LeituraNota l = LerNotaLumentra(arquivo({lumentra({{21, "T"}, {24, ""}})}), {Hoje, 0});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).tipoRecolhimento, QStringLiteral("T"));
        QVERIFY(!l.itens.at(0).assuntoCodigo.has_value());
    }

    void lumentra_registro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("lida");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("3") << "3" << true;
        // An empty first field, "9", "12", "1x", "01" and the header word are all skipped. "01"
        // being skipped shows the type is compared as text, not as a number.
        QTest::newRow("begins with ;") << "" << false;
        QTest::newRow("9") << "9" << false;
        QTest::newRow("12") << "12" << false;
        QTest::newRow("1x") << "1x" << false;
        QTest::newRow("01") << "01" << false;
        QTest::newRow("header") << "TIPO" << false;
    }

    // Only record types 1, 2 and 3 are taken; the others are skipped without
    // an error, even when their fields would read.
    void lumentra_registro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, lida);
        const LeituraNota l = LerNotaLumentra(arquivo({lumentra({{1, tipo}})}), {Hoje, 0});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), lida ? 1 : 0);
        QCOMPARE(l.ponto, lida ? QStringLiteral("00123") : QString());
        // Only record type 3 marks the reading as a return call.
        QCOMPARE(l.chamadaEncalhe, tipo == u"3");
        // The file holds a line, so the reading is not empty even when nothing was taken.
        QVERIFY(!l.vazio);
    }

    void lumentra_primeiraLinha_data()
    {
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<int>("escolhido");
        QTest::addColumn<bool>("chamada");
        QTest::addColumn<QList<int>>("fornecedores");
        // With zero in the context each item keeps its own line's supplier (45, 46, 45). With 7
        // and a delivery line first, all three items get 7.
        QTest::newRow("call first, no supplier chosen") << "3" << 0 << true << QList<int>{45, 46, 45};
        QTest::newRow("delivery first, supplier chosen") << "1" << 7 << false << QList<int>{7, 7, 7};
        QTest::newRow("type 2 first") << "2" << 0 << false << QList<int>{45, 46, 45};
    }

    // The point, the supplier and whether it is a return call come from the
    // first line taken, not from the file's first line nor a later one; the
    // rows are counted without the skipped lines.
    void lumentra_primeiraLinha()
    {
        QFETCH(QString, primeiro);
        QFETCH(int, escolhido);
        QFETCH(bool, chamada);
        QFETCH(QList<int>, fornecedores);
        const QByteArray dados = arquivo({
            QStringLiteral("TIPO;PONTO;FORNECEDOR"),
            lumentra({{1, primeiro}, {2, "00777"}, {3, "45"}}),
            lumentra({{1, "9"}, {2, "00555"}, {3, "99"}}),
            lumentra({{1, "3"}, {2, "00999"}, {3, "46"}}),
            lumentra({{1, "1x"}}),
            lumentra({{1, "2"}, {2, "00999"}, {3, "45"}}),
        });
        const LeituraNota l = LerNotaLumentra(dados, {Hoje, escolhido});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.chamadaEncalhe, chamada);
        QCOMPARE(l.ponto, QStringLiteral("00777"));
        QCOMPARE(l.fornecedorPrimeiraLinha, 45);
        QCOMPARE(l.itens.size(), 3);
        const int linhas[] = {2, 4, 6};
        for (int k = 0; k < 3; ++k) {
            // 'item' counts the rows taken (1, 2, 3), while 'linha' keeps the line in the file (2,
            // 4, 6).
            QCOMPARE(l.itens.at(k).item, k + 1);
            QCOMPARE(l.itens.at(k).linha, linhas[k]);
            QCOMPARE(l.itens.at(k).fornecedor, fornecedores.at(k));
        }
    }

    void lumentra_recusa_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("trecho");
        // Amounts take only a decimal comma. A point is refused even as a thousands separator, and
        // "1.000,50" is refused too.
        QTest::newRow("price with a point") << lumentra({{17, "12.50"}}) << "Preço";
        QTest::newRow("price with a thousands point") << lumentra({{17, "1.000"}}) << "Preço";
        QTest::newRow("price with both") << lumentra({{17, "1.000,50"}}) << "Preço";
        QTest::newRow("price empty") << lumentra({{17, ""}}) << "Preço";
        QTest::newRow("discount with a point") << lumentra({{18, "25.5"}}) << "Desconto";
        QTest::newRow("delivered with a thousands point") << lumentra({{14, "1.000"}}) << "Remessa";
        QTest::newRow("delivered negative") << lumentra({{14, "-3"}}) << "Remessa";
        // A negative price is refused as an invalid value rather than as unreadable text.
        QTest::newRow("price negative") << lumentra({{17, "-1,00"}}) << "Preço: valor inválido";
        // The message shows the value with two decimals and a comma, plus the allowed range of 0
        // to 100.
        QTest::newRow("discount 250") << lumentra({{18, "250"}}) << "Desconto: valor inválido \"250,00\" (de 0 a 100)";
        QTest::newRow("discount -40") << lumentra({{18, "-40"}}) << "Desconto: valor inválido";
        QTest::newRow("note with a letter") << lumentra({{4, "98A"}}) << "Nota";
        QTest::newRow("product empty") << lumentra({{7, ""}}) << "Produto";
        QTest::newRow("edition empty") << lumentra({{10, ""}}) << "Edição";
        QTest::newRow("name blank") << lumentra({{9, "  "}}) << "Nome do produto";
        QTest::newRow("cover edition empty") << lumentra({{13, ""}}) << "Edição capa";
        // Dates are read as dd/MM/yyyy only. A date that does not exist, an ISO date and a
        // two-digit year are all refused.
        QTest::newRow("launch 31 February") << lumentra({{19, "31/02/2027"}}) << "Lançamento";
        QTest::newRow("launch ISO") << lumentra({{19, "2027-01-05"}}) << "Lançamento";
        QTest::newRow("collection two-digit year") << lumentra({{20, "04/02/27"}}) << "Recolhimento";
        // The recall kind must be "P" or "T" exactly (lumentra_optional takes "T"); "X", empty and
        // "PT" are refused.
        QTest::newRow("recall kind X") << lumentra({{21, "X"}}) << "recolhimento";
        QTest::newRow("recall kind empty") << lumentra({{21, ""}}) << "recolhimento";
        QTest::newRow("recall kind PT") << lumentra({{21, "PT"}}) << "recolhimento";
        QTest::newRow("subject a letter") << lumentra({{24, "R"}}) << "Assunto";
        QTest::newRow("line's supplier not a number") << lumentra({{3, "abc"}}) << "Fornecedor";
        // A line with fewer than 27 fields is refused. A line with no separator at all is reported
        // as having one field.
        QTest::newRow("26 fields") << lumentra({}, 26) << "campos";
        QTest::newRow("type alone") << "2"
                                    << "tem 1 campo separado por";
    }

    void lumentra_recusa()
    {
        QFETCH(QString, linha);
        QFETCH(QString, trecho);
        // The good line is the unchanged default, so only the row's line can be refused.
        conferirRecusa(Tipo::Lumentra, lumentra(), linha, trecho, {Hoje, 0});
    }

    // ---- SIC ----------------------------------------------------------------------------

    void sic_campos()
    {
        // The first line has exactly 14 fields. The second has 16 fields and product 4568, so the
        // reader must accept surplus fields.
        const LeituraNota l = LerNotaSic(arquivo({sic(), sic({{2, "4568"}}, 16)}), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        // SIC lines carry no point, so the reading's point stays empty.
        QCOMPARE(l.ponto, QString());
        QCOMPARE(l.itens.size(), 2);
        const ItemNota &i = l.itens.at(0);
        QCOMPARE(i.linha, 1);
        QCOMPARE(i.item, 1);
        // The supplier comes from the context's 7, since SIC lines have none.
        QCOMPARE(i.fornecedor, 7);
        // The note number is the working date's ddMMyy digits read as a number: 11/12/2026 gives
        // "111226".
        QCOMPARE(i.notaCodigof, 111226);
        QCOMPARE(i.edicaoCodigof, 123);
        QCOMPARE(i.produtoCodigof, 4567);
        // The ';' inside the name field comes out as a space.
        QCOMPARE(i.produtoNome, QStringLiteral("Coleção Cães"));
        // The cover title is the call field and the title field joined by one space.
        QCOMPARE(i.tituloCapa, QStringLiteral("Edição Especial de Natal"));
        QCOMPARE(i.edicaoCapa, QStringLiteral("123A"));
        // The subject code is the code of the subject's first character: 'R' of "Revistas" gives
        // 82.
        QCOMPARE(i.assuntoCodigo, std::optional<int>(82));
        QCOMPARE(i.assuntoNome, QStringLiteral("Revistas Semanais"));
        QCOMPARE(i.remessa, 15);
        // Price "10,00" and cost "7,50" give the discount (10 − 7.50) / 10 × 100 = 25.
        QCOMPARE(i.preco.toString(), dinheiro("10"));
        QCOMPARE(i.desconto.toString(), dinheiro("25"));
        QCOMPARE(i.codigoBarras, QStringLiteral("7891234567890"));
        // Launch is the working date and recall is 30 days later, 2027-01-10. The recall kind is
        // "T" because the line has no such field.
        QCOMPARE(i.lancamento, Hoje);
        QCOMPARE(i.recolhimento, QDate(2027, 1, 10));
        QCOMPARE(i.tipoRecolhimento, QStringLiteral("T"));
        // The cover is the edition field "123" zero-padded to six digits.
        QCOMPARE(i.capa, QStringLiteral("000123"));
        // More than 14 fields is still a line.
        QCOMPARE(l.itens.at(1).produtoCodigof, 4568);
        QCOMPARE(l.itens.at(1).item, 2);
    }

    void sic_tituloAssunto_data()
    {
        QTest::addColumn<QString>("chamada");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("assunto");
        QTest::addColumn<QString>("tituloCapa");
        QTest::addColumn<int>("codigo"); // -1: none
        // The cover title is call + space + title, with a blank or empty call leaving the title
        // alone. Rows with a one-letter subject give 82 from the 'R'. 'É' gives 0xC9, and an empty
        // subject gives no code.
        QTest::newRow("call and title") << "Edição"
                                        << "Especial"
                                        << "Revistas"
                                        << "Edição Especial" << 82;
        QTest::newRow("no call") << ""
                                 << "Especial"
                                 << "R"
                                 << "Especial" << 82;
        QTest::newRow("blank call") << "  "
                                    << "Especial"
                                    << "R"
                                    << "Especial" << 82;
        // "Coleção Cães e Gatos" is 20 characters; with the space and "Edição de Colecionador" the
        // title is cut after its 30th character, ending at "Edição de".
        QTest::newRow("cut to 30") << "Coleção Cães e Gatos"
                                   << "Edição de Colecionador"
                                   << "R"
                                   << "Coleção Cães e Gatos Edição de" << 82;
        QTest::newRow("no subject") << ""
                                    << "Especial"
                                    << ""
                                    << "Especial" << -1;
        QTest::newRow("accented subject") << ""
                                          << "Especial"
                                          << "Ética"
                                          << "Especial" << 0xC9;
    }

    void sic_tituloAssunto()
    {
        QFETCH(QString, chamada);
        QFETCH(QString, titulo);
        QFETCH(QString, assunto);
        QFETCH(QString, tituloCapa);
        QFETCH(int, codigo);
        // Replaces fields 4, 5 and 7: call, title and subject.
        const LeituraNota l = LerNotaSic(arquivo({sic({{4, chamada}, {5, titulo}, {7, assunto}})}), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).tituloCapa, tituloCapa);
        QCOMPARE(l.itens.at(0).assuntoCodigo, codigo < 0 ? std::nullopt : std::optional<int>(codigo));
    }

    void sic_desconto_data()
    {
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("desconto");
        // The discount is (price − cost) / price × 100 kept to four decimals. 3 and 2 give
        // 33.3333; 3 and 1 give 66.6667, rounded up from 66.66666…; 7 and 6 give 14.2857. A zero
        // price gives 0 whatever the cost.
        QTest::newRow("a quarter") << "10,00"
                                   << "7,50"
                                   << "25";
        QTest::newRow("a third") << "3,00"
                                 << "2,00"
                                 << "33.3333";
        QTest::newRow("two thirds round up") << "3,00"
                                             << "1,00"
                                             << "66.6667";
        QTest::newRow("a seventh") << "7,00"
                                   << "6,00"
                                   << "14.2857";
        QTest::newRow("price zero") << "0"
                                    << "5,00"
                                    << "0";
        QTest::newRow("price and cost zero") << "0,00"
                                             << "0,00"
                                             << "0";
        QTest::newRow("cost above price") << "10"
                                          << "12"
                                          << "-20";
        // Whole amounts without decimals read too: 20 and 15 give 25.
        QTest::newRow("no decimals") << "20"
                                     << "15"
                                     << "25";
    }

    void sic_desconto()
    {
        QFETCH(QString, preco);
        QFETCH(QString, custo);
        QFETCH(QString, desconto);
        // Field 12 is the price and field 10 the cost.
        const LeituraNota l = LerNotaSic(arquivo({sic({{12, preco}, {10, custo}})}), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).desconto.toString(), dinheiro(qPrintable(desconto)));
    }

    void sic_recusa_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("trecho");
        // Fewer than 14 fields is refused. A line with no '|' is reported as having one field.
        QTest::newRow("13 fields") << sic({}, 13) << "campos";
        QTest::newRow("one field") << "123"
                                   << "tem 1 campo separado por";
        // A bad cost is refused even when a zero price would make the discount 0 without it.
        QTest::newRow("cost not a number") << sic({{10, "abc"}}) << "Custo";
        QTest::newRow("cost empty") << sic({{10, ""}}) << "Custo";
        QTest::newRow("cost with a point") << sic({{10, "7.50"}}) << "Custo";
        QTest::newRow("cost bad, price zero") << sic({{10, "x"}, {12, "0"}}) << "Custo";
        // Like Lumentra, SIC amounts take only a decimal comma; a point is refused in any place.
        QTest::newRow("price with a point") << sic({{12, "10.00"}}) << "Preço";
        QTest::newRow("price with a thousands point") << sic({{12, "1.000"}}) << "Preço";
        QTest::newRow("delivered with a thousands point") << sic({{9, "1.000"}}) << "Remessa";
        QTest::newRow("product with a letter") << sic({{2, "45X"}}) << "Produto";
        QTest::newRow("edition empty") << sic({{1, ""}}) << "Edição";
        QTest::newRow("name empty") << sic({{3, ""}}) << "Nome do produto";
        QTest::newRow("cover edition empty") << sic({{6, ""}}) << "Edição capa";
        QTest::newRow("price negative") << sic({{12, "-10,00"}}) << "Preço: valor inválido";
        QTest::newRow("cost above price") << sic({{12, "10"}, {10, "12"}}) << "Desconto: valor inválido";
    }

    void sic_recusa()
    {
        QFETCH(QString, linha);
        QFETCH(QString, trecho);
        // The context gives supplier 7, since SIC lines carry none.
        conferirRecusa(Tipo::Sic, sic(), linha, trecho, {Hoje, 7});
    }

    // ---- Transbanca ---------------------------------------------------------------------

    void transbanca_campos()
    {
        // A second line with another point and product. It checks that the point is read once and
        // that each line yields its own item.
        Transbanca outra;
        outra.ponto = "99999";
        outra.produto = "00003211";
        const LeituraNota l = LerNotaTransbanca(arquivo({transbanca(), outra.linha()}), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        // The point comes from the first line; the second line's 99999 does not replace it.
        QCOMPARE(l.ponto, QStringLiteral("00123"));
        QCOMPARE(l.itens.size(), 2);
        const ItemNota &i = l.itens.at(0);
        QCOMPARE(i.linha, 1);
        QCOMPARE(i.item, 1);
        QCOMPARE(i.fornecedor, 7);
        // Note, product and edition are read as numbers from their zero-padded ranges. The cover
        // edition keeps the edition's text "0057".
        QCOMPARE(i.notaCodigof, 98765);
        QCOMPARE(i.produtoCodigof, 3210);
        QCOMPARE(i.edicaoCodigof, 57);
        QCOMPARE(i.edicaoCapa, QStringLiteral("0057"));
        QCOMPARE(i.codigoBarras, QStringLiteral("7891234567890"));
        // As in SIC, the ';' in the name field comes out as a space.
        QCOMPARE(i.produtoNome, QStringLiteral("Coleção Cães"));
        QCOMPARE(i.remessa, 12);
        QCOMPARE(i.preco.toString(), dinheiro("10"));
        // 10.00 against 7.55 is 24.5 %, kept as the whole number 24; transbanca_valores shows the
        // truncation.
        QCOMPARE(i.desconto.toString(), dinheiro("24"));
        QCOMPARE(i.tituloCapa, QStringLiteral("Especial Coleção Cães"));
        // Launch is read from the line's yyyyMMdd range and recall is 30 days later with kind "T".
        // The line holds no subject, so the subject is 1 "Revista".
        QCOMPARE(i.lancamento, QDate(2026, 12, 11));
        QCOMPARE(i.recolhimento, QDate(2027, 1, 10));
        QCOMPARE(i.tipoRecolhimento, QStringLiteral("T"));
        QCOMPARE(i.assuntoCodigo, std::optional<int>(1));
        QCOMPARE(i.assuntoNome, QStringLiteral("Revista"));
        // The cover joins the product range "00003210" and the edition range "0057" as written.
        QCOMPARE(i.capa, QStringLiteral("000032100057"));
        QCOMPARE(l.itens.at(1).produtoCodigof, 3211);
        QCOMPARE(l.itens.at(1).item, 2);
    }

    void transbanca_barras_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("barras");
        // The rows show the barcode rule for the 18-character range. Five leading zeros are
        // dropped. After that, or from the start, three leading zeros are dropped:
        // "000000001234567890" loses five and then three, giving "1234567890"; four zeros lose
        // three. Other values, blank-padded short codes and blanks are only trimmed.
        QTest::newRow("five zeros pad 13 digits") << "000007891234567890"
                                                  << "7891234567890";
        QTest::newRow("five zeros, then three") << "000000001234567890"
                                                << "1234567890";
        QTest::newRow("three zeros") << "000123456789012345"
                                     << "123456789012345";
        QTest::newRow("four zeros drop three") << "000012345678901234"
                                               << "012345678901234";
        QTest::newRow("no zeros kept whole") << "789123456789012345"
                                             << "789123456789012345";
        QTest::newRow("short, blank padded") << "7891234567890"
                                             << "7891234567890";
        QTest::newRow("blank") << ""
                               << "";
    }

    void transbanca_barras()
    {
        QFETCH(QString, campo);
        QFETCH(QString, barras);
        Transbanca t;
        t.barras = campo;
        const LeituraNota l = LerNotaTransbanca(arquivo({t.linha()}), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).codigoBarras, barras);
    }

    void transbanca_valores_data()
    {
        QTest::addColumn<QString>("precoUnidades");
        QTest::addColumn<QString>("precoCentavos");
        QTest::addColumn<QString>("custoUnidades");
        QTest::addColumn<QString>("custoCentavos");
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        // Price is units + cents / 100. The discount is (price − cost) / price × 100 cut to a
        // whole number: 2.45 / 10 gives 24.5 and then 24; 4.35 / 15 is exactly 29; 5.97 / 19.90 is
        // exactly 30; 3 and 1 give 66.67 and then 66.
        QTest::newRow("24.5 truncated") << "00000010"
                                        << "00"
                                        << "00000007"
                                        << "55"
                                        << "10"
                                        << "24";
        QTest::newRow("exactly 29") << "00000015"
                                    << "00"
                                    << "00000010"
                                    << "65"
                                    << "15"
                                    << "29";
        QTest::newRow("exactly 30") << "00000019"
                                    << "90"
                                    << "00000013"
                                    << "93"
                                    << "19.90"
                                    << "30";
        QTest::newRow("two thirds truncated") << "00000003"
                                              << "00"
                                              << "00000001"
                                              << "00"
                                              << "3"
                                              << "66";
        // Cents alone read: 0.50 and 0.25 give 50. A zero price gives 0 even though the cost is
        // higher.
        QTest::newRow("cents only") << "00000000"
                                    << "50"
                                    << "00000000"
                                    << "25"
                                    << "0.50"
                                    << "50";
        QTest::newRow("price zero") << "00000000"
                                    << "00"
                                    << "00000001"
                                    << "00"
                                    << "0"
                                    << "0";
        QTest::newRow("cost equals price") << "00000010"
                                           << "00"
                                           << "00000010"
                                           << "00"
                                           << "10"
                                           << "0";
        // Blank-padded units and cents read as numbers: "      10" + "05" is 10.05. With cost
        // 5.00, 5.05 / 10.05 ≈ 50.2 % gives 50. Cents " 5" read as 05.
        QTest::newRow("units blank padded") << "      10"
                                            << "05"
                                            << "       5"
                                            << "00"
                                            << "10.05"
                                            << "50";
        QTest::newRow("cents blank padded") << "00000010"
                                            << " 5"
                                            << "00000005"
                                            << "00"
                                            << "10.05"
                                            << "50";
    }

    void transbanca_valores()
    {
        QFETCH(QString, precoUnidades);
        QFETCH(QString, precoCentavos);
        QFETCH(QString, custoUnidades);
        QFETCH(QString, custoCentavos);
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        Transbanca t;
        t.precoUnidades = precoUnidades;
        t.precoCentavos = precoCentavos;
        t.custoUnidades = custoUnidades;
        t.custoCentavos = custoCentavos;
        // Only the four money members change, so every other range keeps its valid default.
        const LeituraNota l = LerNotaTransbanca(arquivo({t.linha()}), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).preco.toString(), dinheiro(qPrintable(preco)));
        QCOMPARE(l.itens.at(0).desconto.toString(), dinheiro(qPrintable(desconto)));
    }

    void transbanca_recusa_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("trecho");
        // Builds a default line with one change applied, so each row differs from a valid line in
        // a single range.
        const auto com = [](auto mudar) {
            Transbanca t;
            mudar(t);
            return t.linha();
        };
        // A line shorter than 196 characters is refused, whether it lacks only the last character
        // or is cut at 140, inside the price units.
        QTest::newRow("195 characters") << transbanca().left(195) << "caracteres";
        QTest::newRow("ends before the price") << transbanca().left(140) << "caracteres";
        // The launch must be a real date written yyyyMMdd. A blank range (eight spaces) and the
        // ddMMyyyy order are refused.
        QTest::newRow("launch 31 February") << com([](Transbanca &t) { t.lancamento = "20270231"; }) << "Lançamento";
        QTest::newRow("launch blank") << com([](Transbanca &t) { t.lancamento = ""; }) << "Lançamento";
        QTest::newRow("launch ddmmyyyy") << com([](Transbanca &t) { t.lancamento = "11122026"; }) << "Lançamento";
        QTest::newRow("price units with a point") << com([](Transbanca &t) { t.precoUnidades = "0001.000"; }) << "Preço";
        QTest::newRow("price cents a letter") << com([](Transbanca &t) { t.precoCentavos = "5A"; }) << "Preço";
        // An empty cents member becomes two blanks, which is refused, while " 5" is read, as
        // transbanca_valores shows.
        QTest::newRow("price cents blank") << com([](Transbanca &t) { t.precoCentavos = ""; }) << "Preço";
        QTest::newRow("price negative") << com([](Transbanca &t) { t.precoUnidades = "-0000010"; }) << "Preço";
        // Cost units of eight blanks are refused, unlike blank-padded digits.
        QTest::newRow("cost units blank") << com([](Transbanca &t) { t.custoUnidades = ""; }) << "Custo";
        QTest::newRow("delivered with a point") << com([](Transbanca &t) { t.remessa = "00001.00"; }) << "Remessa";
        QTest::newRow("note with a letter") << com([](Transbanca &t) { t.nota = "0009876A"; }) << "Nota";
        QTest::newRow("product blank") << com([](Transbanca &t) { t.produto = ""; }) << "Produto";
        QTest::newRow("edition with a letter") << com([](Transbanca &t) { t.edicao = "12A"; }) << "Edição";
        QTest::newRow("name blank") << com([](Transbanca &t) { t.nome = ""; }) << "Nome do produto";
    }

    void transbanca_recusa()
    {
        QFETCH(QString, linha);
        QFETCH(QString, trecho);
        conferirRecusa(Tipo::Transbanca, transbanca(), linha, trecho, {Hoje, 7});
    }

    // The point is on the first line; a first line too short for it is refused
    // and the lines after it still read.
    void transbanca_primeiraCurta()
    {
        const LeituraNota l = LerNotaTransbanca(arquivo({QStringLiteral("CABECALHO"), transbanca()}), {Hoje, 7});
        QCOMPARE(l.erros.size(), 1);
        QCOMPARE(l.erros.at(0).linha, 1);
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).linha, 2);
    }

    // ---- Distrib ------------------------------------------------------------------------

    void distrib_campos()
    {
        const QByteArray dados = arquivo({
            QStringLiteral("1;00123;Distribuidora Ação"),
            distrib(),
            distrib({{1, "12"}}),
            distrib({{1, "1"}}),
            distrib({{4, "4568"}, {5, "7"}}),
            QStringLiteral("9;2"),
        });
        const LeituraNota l = LerNotaDistrib(dados, {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.ponto, QStringLiteral("00123"));
        QCOMPARE(l.itens.size(), 2);
        const ItemNota &i = l.itens.at(0);
        QCOMPARE(i.linha, 2);
        QCOMPARE(i.item, 1);
        QCOMPARE(i.fornecedor, 7);
        // As in SIC, the note number and the launch and recall dates come from the working date.
        QCOMPARE(i.notaCodigof, 111226);
        QCOMPARE(i.produtoCodigof, 4567);
        QCOMPARE(i.edicaoCodigof, 42);
        // The edition is read as the number 42, while the cover edition keeps the text "0042".
        QCOMPARE(i.edicaoCapa, QStringLiteral("0042"));
        QCOMPARE(i.produtoNome, QStringLiteral("Revista Ação"));
        // Price "350" is in cents, so 3.50. The discount "12,5" uses a decimal comma.
        QCOMPARE(i.preco.toString(), dinheiro("3.50"));
        QCOMPARE(i.desconto.toString(), dinheiro("12.5"));
        QCOMPARE(i.remessa, 20);
        // This kind carries no cover title and no barcode, so both stay empty.
        QCOMPARE(i.tituloCapa, QString());
        QCOMPARE(i.codigoBarras, QString());
        QCOMPARE(i.lancamento, Hoje);
        QCOMPARE(i.recolhimento, QDate(2027, 1, 10));
        QCOMPARE(i.tipoRecolhimento, QStringLiteral("T"));
        // With no subject on the line, the subject is 1 "Revista", as in Transbanca.
        QCOMPARE(i.assuntoCodigo, std::optional<int>(1));
        QCOMPARE(i.assuntoNome, QStringLiteral("Revista"));
        // The cover is the product padded to eight digits followed by the edition padded to four:
        // "4567" and "0042" give "000045670042".
        QCOMPARE(i.capa, QStringLiteral("000045670042"));
        const ItemNota &j = l.itens.at(1);
        QCOMPARE(j.linha, 5);
        QCOMPARE(j.item, 2);
        QCOMPARE(j.capa, QStringLiteral("000045680007"));
    }

    void distrib_recusa_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("trecho");
        // The price must be whole cents with no separator: a comma, a point or a minus sign is
        // refused.
        QTest::newRow("price with a comma") << distrib({{7, "3,50"}}) << "Preço";
        QTest::newRow("price with a point") << distrib({{7, "3.50"}}) << "Preço";
        QTest::newRow("price negative") << distrib({{7, "-350"}}) << "Preço";
        QTest::newRow("discount with a point") << distrib({{9, "12.5"}}) << "Desconto";
        // A discount above 100 is refused as an invalid value.
        QTest::newRow("discount 175") << distrib({{9, "175"}}) << "Desconto: valor inválido";
        QTest::newRow("delivered empty") << distrib({{10, ""}}) << "Remessa";
        QTest::newRow("delivered with a thousands point") << distrib({{10, "1.000"}}) << "Remessa";
        QTest::newRow("product with a letter") << distrib({{4, "A12"}}) << "Produto";
        QTest::newRow("edition empty") << distrib({{5, ""}}) << "Edição";
        QTest::newRow("name empty") << distrib({{6, ""}}) << "Nome do produto";
        // A line cut to four fields is refused for its field count.
        QTest::newRow("four fields") << distrib({}, 4) << "campos";
    }

    void distrib_recusa()
    {
        QFETCH(QString, linha);
        QFETCH(QString, trecho);
        conferirRecusa(Tipo::Distrib, distrib(), linha, trecho, {Hoje, 7});
    }

    // ---- What the kinds share -----------------------------------------------------------

    // Control characters in a name (NUL, escape) are dropped before it is
    // stored or printed; the line is taken.
    void nomesSemControles()
    {
        // The name holds U+0001 between "Revista" and " A", and U+001B before "ção".
        const QString nome = QStringLiteral("Revista") + QChar(0x01) + QStringLiteral(" A") + QChar(0x1B)
                             + QStringLiteral("ção");
        const LeituraNota l = LerNota(Tipo::Lumentra, arquivo({lumentra({{9, nome}})}), {Hoje, 0});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        // Both control characters are removed and every other character, the space included, is
        // kept.
        QCOMPARE(l.itens.at(0).produtoNome, QStringLiteral("Revista Ação"));
    }

    void notaPelaData_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<int>("nota");
        QTest::addColumn<QDate>("recolhimento");
        // For SIC and Distrib the note number is the ddMMyy digits read as a number, and the
        // recall is 30 days after the date. 05/01/2027 gives "050127", read as 50127 without its
        // leading zero. 01/02/2028 gives 10228 and a recall of 02/03/2028, since that February has
        // 29 days.
        for (Tipo tipo : {Tipo::Sic, Tipo::Distrib}) {
            const QByteArray nome = NomeTipo(tipo).toLatin1();
            QTest::newRow(nome + " two-digit day") << tipo << QDate(2026, 12, 11) << 111226 << QDate(2027, 1, 10);
            QTest::newRow(nome + " leading zero lost") << tipo << QDate(2027, 1, 5) << 50127 << QDate(2027, 2, 4);
            QTest::newRow(nome + " into March") << tipo << QDate(2028, 2, 1) << 10228 << QDate(2028, 3, 2);
        }
    }

    // The kinds without a note number or dates take them from the working date.
    void notaPelaData()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QDate, data);
        QFETCH(int, nota);
        QFETCH(QDate, recolhimento);
        // The row's date is the working date here, so note and dates follow it.
        const LeituraNota l = LerNota(tipo, arquivo({linhaCom(tipo, QStringLiteral("Revista Ação"))}), {data, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 1);
        QCOMPARE(l.itens.at(0).notaCodigof, nota);
        QCOMPARE(l.itens.at(0).lancamento, data);
        QCOMPARE(l.itens.at(0).recolhimento, recolhimento);
    }

    void codificacao_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("ponto");
        const QString acao = QStringLiteral("Revista Ação");
        // Every kind but SIC has a point on its lines; SIC's expected point is empty.
        const struct {
            Tipo tipo;
            QString ponto;
        } tipos[] = {{Tipo::Lumentra, "00123"}, {Tipo::Sic, ""}, {Tipo::Transbanca, "00123"}, {Tipo::Distrib, "00123"}};
        const struct {
            Codigo codigo;
            const char *nome;
        } codigos[] = {
            {Codigo::Cp1252, "no mark"},
            {Codigo::Utf8Marca, "UTF-8 mark"},
            {Codigo::Utf16LeMarca, "UTF-16LE mark"},
            {Codigo::Utf16BeMarca, "UTF-16BE mark"},
        };
        // Each of the four kinds in each of four encodings, with two identical lines per file.
        for (const auto &t : tipos) {
            for (const auto &c : codigos) {
                const QStringList linhas = {linhaCom(t.tipo, acao), linhaCom(t.tipo, acao)};
                QTest::addRow("%s, %s", qPrintable(NomeTipo(t.tipo)), c.nome)
                    << t.tipo << arquivo(linhas, c.codigo) << acao << t.ponto;
            }
        }
        // Windows-1252, not Latin-1: the byte 0x80 is the euro.
        const QString euro = QStringLiteral("Cães € Ação");
        // These files use arquivo's default Cp1252, so the euro is the single byte 0x80 inside the
        // name.
        for (Tipo tipo : {Tipo::Lumentra, Tipo::Sic, Tipo::Transbanca}) {
            QTest::addRow("%s, euro", qPrintable(NomeTipo(tipo)))
                << tipo << arquivo({linhaCom(tipo, euro), linhaCom(tipo, euro)}) << euro
                << (tipo == Tipo::Sic ? QString() : QStringLiteral("00123"));
        }
        // "Distrib" written two bytes a letter without a mark still reads.
        const QStringList distribs = {linhaCom(Tipo::Distrib, acao), linhaCom(Tipo::Distrib, acao)};
        // Without a mark, the reader must recognise the two-byte-per-letter layout itself.
        QTest::newRow("Distrib, UTF-16LE without mark")
            << Tipo::Distrib << arquivo(distribs, Codigo::Utf16LeSemMarca) << acao << "00123";
        QTest::newRow("Distrib, UTF-16BE without mark")
            << Tipo::Distrib << arquivo(distribs, Codigo::Utf16BeSemMarca) << acao << "00123";
    }

    // Every line of the file is a row, the first one too: a mark read as text
    // would spoil the first line's type, field or positions.
    void codificacao()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QString, nome);
        QFETCH(QString, ponto);
        const LeituraNota l = LerNota(tipo, dados, {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        // Checking the point also checks that the first line's fields were read correctly after
        // any mark.
        QCOMPARE(l.ponto, ponto);
        QCOMPARE(l.itens.size(), 2);
        QCOMPARE(l.itens.at(0).linha, 1);
        QCOMPARE(l.itens.at(0).produtoNome, nome);
        QCOMPARE(l.itens.at(1).linha, 2);
        QCOMPARE(l.itens.at(1).produtoNome, nome);
    }

    void quebras_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("quebras"); // between the two lines, then at the end
        QTest::addColumn<QString>("fim");
        QTest::addColumn<int>("segunda"); // line number of the second row
        for (Tipo tipo : {Tipo::Lumentra, Tipo::Sic, Tipo::Transbanca, Tipo::Distrib}) {
            const QByteArray nome = NomeTipo(tipo).toLatin1();
            // Each row gives the break placed between two lines, the break after the last line,
            // and the file line expected for the second item.
            QTest::newRow(nome + " LF") << tipo << "\n"
                                        << "" << 2;
            QTest::newRow(nome + " CR") << tipo << "\r"
                                        << "\r" << 2;
            QTest::newRow(nome + " CR LF") << tipo << "\r\n"
                                           << "\r\n"
                                           << 2;
            QTest::newRow(nome + " blank line counted") << tipo << "\n\n"
                                                        << "\n"
                                                        << 3;
            // LF followed by CR counts as two breaks, not as one reversed CR LF.
            QTest::newRow(nome + " LF CR is two breaks") << tipo << "\n\r"
                                                         << "\r\n"
                                                         << 3;
            // CR followed by CR LF is two breaks: a lone CR and then a CR LF.
            QTest::newRow(nome + " CR CR LF") << tipo << "\r\r\n"
                                              << "" << 3;
        }
    }

    void quebras()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QString, quebras);
        QFETCH(QString, fim);
        QFETCH(int, segunda);
        const QString linha = linhaCom(tipo, QStringLiteral("Revista Ação"));
        // Built with codificar rather than arquivo so the file holds exactly the row's breaks,
        // without arquivo's own CR LF.
        const LeituraNota l = LerNota(tipo, codificar(linha + quebras + linha + fim, Codigo::Cp1252), {Hoje, 7});
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
        QCOMPARE(l.itens.size(), 2);
        QCOMPARE(l.itens.at(0).linha, 1);
        QCOMPARE(l.itens.at(1).linha, segunda);
        QCOMPARE(l.itens.at(1).item, 2);
    }

    void vazio_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<bool>("vazio");
        for (Tipo tipo : {Tipo::Lumentra, Tipo::Sic, Tipo::Transbanca, Tipo::Distrib}) {
            const QByteArray nome = NomeTipo(tipo).toLatin1();
            // No bytes, or a mark alone, make the reading empty.
            QTest::newRow(nome + " no bytes") << tipo << QByteArray() << true;
            QTest::newRow(nome + " UTF-8 mark alone") << tipo << QByteArray("\xEF\xBB\xBF") << true;
            QTest::newRow(nome + " UTF-16LE mark alone") << tipo << QByteArray("\xFF\xFE") << true;
            QTest::newRow(nome + " UTF-16BE mark alone") << tipo << QByteArray("\xFE\xFF") << true;
            // One line break, or lines holding only spaces, make a file that is not empty yet
            // gives no items and no errors.
            QTest::newRow(nome + " one line break") << tipo << QByteArray("\n") << false;
            QTest::newRow(nome + " blank lines") << tipo << QByteArray("  \r\n\r\n") << false;
        }
    }

    // Only a file without lines is empty; blank lines are no rows and no errors.
    void vazio()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(bool, vazio);
        const LeituraNota l = LerNota(tipo, dados, {Hoje, 7});
        QCOMPARE(l.vazio, vazio);
        QVERIFY(l.itens.isEmpty());
        QVERIFY2(l.erros.isEmpty(), qPrintable(listarErros(l)));
    }

    void outroTipo_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<bool>("todasRecusadas");
        const Tipo todos[] = {Tipo::Lumentra, Tipo::Sic, Tipo::Transbanca, Tipo::Distrib};
        for (Tipo de : todos) {
            // Two valid lines of the kind 'de'. Distrib also gets a header first, so its file has
            // three lines.
            QStringList linhas = {linhaCom(de, QStringLiteral("Revista Ação")), linhaCom(de, QStringLiteral("Coleção Cães"))};
            if (de == Tipo::Distrib) {
                linhas.prepend(QStringLiteral("1;00123;Distribuidora"));
            }
            for (Tipo para : todos) {
                if (de != para) {
                    // Every line of another kind is too short for "Transbanca"
                    // and has no "|" for "SIC"; the others skip what is not theirs.
                    QTest::addRow("%s file as %s", qPrintable(NomeTipo(de)), qPrintable(NomeTipo(para)))
                        << para << arquivo(linhas) << (para == Tipo::Sic || para == Tipo::Transbanca);
                }
            }
        }
    }

    void outroTipo()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(bool, todasRecusadas);
        // Lines of another kind never become items, whichever pair is read.
        const LeituraNota l = LerNota(tipo, dados, {Hoje, 7});
        QVERIFY(l.itens.isEmpty());
        conferirLinhas(l, linhasNoMaximo(dados));
        if (todasRecusadas) {
            // arquivo ends every line with CR LF, so the '\n' count equals the line count. Each
            // line, a Distrib header included, must be refused under its own number, in order.
            const int linhas = int(dados.count('\n'));
            QCOMPARE(l.erros.size(), linhas);
            for (int n = 0; n < linhas; ++n) {
                QCOMPARE(l.erros.at(n).linha, n + 1);
            }
        }
    }

    void lixo_data()
    {
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QByteArray>("dados");

        // Byte values 0 to 255 repeated four times, 1024 bytes in all, so NUL, CR, LF, ';' and '|'
        // all occur.
        QByteArray bytes; // every byte value, zero first so no mark begins it
        for (int r = 0; r < 4; ++r) {
            for (int b = 0; b < 256; ++b) {
                bytes.append(char(b));
            }
        }
        // Generated once and shared by the rows.
        static const QByteArray aleatorio = [] {
            // A fixed seed makes the 10 MiB the same on every run, so a failure can be repeated.
            QRandomGenerator gerador(20261211);
            QByteArray b(10 * 1024 * 1024, Qt::Uninitialized);
            // Fills the buffer in 32-bit words; 10 MiB divides by 4, so every byte is written.
            gerador.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
            // A plain first byte keeps the data from starting with a byte-order mark, so it is
            // read as text and the reading is not empty.
            b[0] = 'x';
            return b;
        }();
        // One line of a million fields, empty or not numbers.
        static const QByteArray umaLinha = "1;" + QByteArray(1024 * 1024, ';');
        // Type "2" followed by 524288 fields of "x", none of them a number, all on one line.
        static const QByteArray camposDemais = "2;" + QByteArray("x;").repeated(512 * 1024);

        for (Tipo tipo : {Tipo::Lumentra, Tipo::Sic, Tipo::Transbanca, Tipo::Distrib}) {
            const QByteArray nome = NomeTipo(tipo).toLatin1();
            QTest::newRow(nome + " every byte") << tipo << bytes;
            QTest::newRow(nome + " UTF-16 mark, then every byte") << tipo << QByteArray("\xFF\xFE") + bytes;
            // A UTF-8 mark followed by invalid UTF-8 sequences, both separators and one line
            // break.
            QTest::newRow(nome + " UTF-8 mark, bad sequences") << tipo << QByteArray("\xEF\xBB\xBF\xC3\x28\xFF;|\n\x80\x80");
            QTest::newRow(nome + " 10 MB random") << tipo << aleatorio;
            QTest::newRow(nome + " 1 MB of separators on one line") << tipo << umaLinha;
            QTest::newRow(nome + " 1 MB of fields on one line") << tipo << camposDemais;
        }
    }

    // Bytes of no kind read to no rows, any refusal naming a line of the file.
    void lixo()
    {
        QFETCH(Tipo, tipo);
        QFETCH(QByteArray, dados);
        const LeituraNota l = LerNota(tipo, dados, {Hoje, 7});
        // Each data set holds non-blank bytes, so none of them reads as an empty file.
        QVERIFY(!l.vazio);
        QVERIFY(l.itens.isEmpty());
        // Whatever was refused must name a line inside the file, in rising order.
        conferirLinhas(l, linhasNoMaximo(dados));
        if (tipo == Tipo::Sic || tipo == Tipo::Transbanca) {
            QVERIFY(!l.erros.isEmpty()); // every non-blank line of these is a row or an error
        }
    }

    // ---- Helpers the import dialog uses -------------------------------------------------

    void nomes()
    {
        for (Tipo tipo : {Tipo::Lumentra, Tipo::Sic, Tipo::Transbanca, Tipo::Distrib}) {
            // NomeTipo and TipoPorNome go round trip. The lookup also ignores surrounding blanks
            // and letter case.
            QCOMPARE(TipoPorNome(NomeTipo(tipo)), std::optional<Tipo>(tipo));
            QCOMPARE(TipoPorNome(QStringLiteral(" %1 ").arg(NomeTipo(tipo).toLower())), std::optional<Tipo>(tipo));
        }
        QCOMPARE(NomeTipo(Tipo::Sic), QStringLiteral("SIC"));
        // An unknown name and an empty string both give no kind.
        QVERIFY(!TipoPorNome(QStringLiteral("Outro")).has_value());
        QVERIFY(!TipoPorNome(QString()).has_value());
    }

    void pontoDiferente_data()
    {
        QTest::addColumn<QString>("ponto");
        QTest::addColumn<int>("codigof");
        QTest::addColumn<bool>("diferente");
        // The rows show the point text compared as a number after trimming: "00123" and " 123 "
        // match 123, "00124" does not. Text such as "ABC" counts as different even from 0.
        QTest::newRow("leading zeros") << "00123" << 123 << false;
        QTest::newRow("blank padded") << " 123 " << 123 << false;
        QTest::newRow("other number") << "00124" << 123 << true;
        QTest::newRow("text") << "ABC" << 0 << true;
    }

    void pontoDiferente()
    {
        QFETCH(QString, ponto);
        QFETCH(int, codigof);
        QFETCH(bool, diferente);
        QCOMPARE(PontoDiferente(ponto, codigof), diferente);
    }
};

// Runs the tests without a GUI application. The .moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDistribuidor)
#include "tst_distribuidor.moc"
