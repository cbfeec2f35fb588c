// A distributor's delivery file of each kind (Lumentra, SIC, Transbanca,
// Distrib) imported whole by the real command, `velto-db import-delivery`,
// run as a child process and timed from its start to its end: reading the
// file, the checks of every row, each row entered through the rules of
// cdsNotaItem (look-ups, keys and codes drawn, the save hook), the one
// transaction's commit and the re-read of the saved lines. Side by side
// with a prepared loop writing the same notes, products, editions and lines
// with INSERT statements in one transaction on a connection of its own
// (keys from the sequences, codes counted on from MAX(CODIGO) + 1), its
// attach and detach included. Each side runs on its own fresh copy of the
// database, and both copies are checked to hold the same rows afterwards;
// each kind is measured in rounds (the side that goes first alternating)
// and the medians are compared.
//
//   bench_importar --database DB [--user U] [--password P] [--lines N] [--runs N]
//                  [--kinds Lumentra,SIC,Transbanca,Distrib] [--velto-db PATH] [--work DIR] [--keep]
//
// DB is only copied, never written. The file's rows: most are new products,
// some a further edition of a product met earlier in the file, some a new
// edition of a product the supplier already has in the database.

#include "Apoio.h"
#include "data/ModuloDados.h"
#include "data/distribuidor/Arquivo.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <tuple>
#include <vector>

using distribuidor::ItemNota;
using distribuidor::Tipo;

namespace {

// One fixed working date for everything: the notes' issue date, the dates written into the files,
// the reader's parameters and the command's --date. Both sides therefore see the same dates.
const QDate Data(2026, 12, 13);

// id is the FORNECEDOR key, used to pick the supplier's products and as the loop's FORNECEDOR_ID.
// codigo is passed to --supplier and to the reader. codigof is written into the file, zero-padded
// to five digits, as its point field.
struct Fornecedor {
    int id = 0;
    int codigo = 0;
    int codigof = 0;
};

// What the database holds that the file refers to, read once from a copy.
struct Banco {
    QHash<QString, Fornecedor> fornecedorDoTipo;         // by kind name, the first active supplier
    // Only codes below 10000000 that occur once for the supplier, sorted by CODIGOF. gerar draws
    // its known products from this list, and the loop starts its product map from it.
    QHash<int, QVector<QPair<int, int>>> produtos;       // by supplier ID: (CODIGOF, ID), CODIGOF unique
    int editora = 0, autor = 0, grupo = 0, assunto1 = 0; // IDs of the catalogues of code 1
    // The loop uses this map to turn the file's subject code into an ID, and falls back to
    // assunto1 when the code is absent.
    QHash<int, int> assuntoPorCodigo;                    // subject code → ID
};

// One row of the file as written.
struct Linha {
    // 0 when the kind does not number its notes; otherwise 70131 for the first half of the rows
    // and 70132 for the rest.
    int nota = 0;
    int produto = 0; // distributor's product code
    QString nome;
    int edicao = 0; // distributor's edition code
    QString capa;   // the edition on the cover
    QString titulo;
    int remessa = 0;
    int precoCentavos = 0;
    // Price and cost are in cents; gerar makes the cost 60 to 79 percent of the price.
    int custoCentavos = 0;
    QString barras;
    int assunto = 0;
    QString assuntoNome;
    // True for about one row in ten. Only the Lumentra layout writes it, as P against T.
    bool parcial = false;
};

// One of ten first words and one of sixteen second words, then "nº n", cut to 30 characters. For
// example "Enciclopédia Caça-Palavras nº 123" has 33 characters and becomes "Enciclopédia
// Caça-Palavras nº ".
QString nomeProduto(QRandomGenerator &g, int n)
{
    static const char16_t *const primeiras[] = {u"Revista", u"Coleção", u"Almanaque",    u"Guia",  u"Caderno",
                                                u"Álbum",   u"Manual",  u"Enciclopédia", u"Atlas", u"Gibi"};
    static const char16_t *const segundas[] = {
        u"Ação",    u"Culinária", u"Saúde",   u"Pássaros", u"Crochê",     u"Decoração", u"Jardinagem", u"Férias",
        u"Ciência", u"Música",    u"Viagens", u"Educação", u"Ortografia", u"Mecânica",  u"Pôneis",     u"Caça-Palavras"};
    // The two-string arg fills %1 and %2 at once; the following arg(n) fills %3.
    const QString nome = QStringLiteral("%1 %2 nº %3")
                             .arg(QString::fromUtf16(primeiras[g.bounded(int(std::size(primeiras)))]),
                                  QString::fromUtf16(segundas[g.bounded(int(std::size(segundas)))]))
                             .arg(n);
    return nome.left(30);
}

// The rows of a file of `n` lines for the supplier `f`: seven in ten a new
// product, then mostly its further editions and new editions of products
// the supplier already has.
QVector<Linha> gerar(Tipo tipo, int n, const QVector<QPair<int, int>> &existentes)
{
    // The seed depends only on the kind, so the same kind, line count and known products give the
    // same rows on every run of the program.
    QRandomGenerator g(2026 + int(tipo));
    static const char16_t *const titulos[] = {u"Especial de Natal",    u"Edição de Colecionador", u"Promoção Férias",
                                              u"Lições de Matemática", u"Receitas da Vovó",       u"Pôster Grátis"};
    static const char16_t *const assuntos[] = {
        u"Revista",           u"Jornal",    u"Gibi",       u"Livro",    u"Colecionável", u"Figurinhas",
        u"Palavras Cruzadas", u"Culinária", u"Automóveis", u"Esportes", u"Tecnologia"};
    // Notes: two per file when the file numbers them, else the working date's.
    const bool numeradas = tipo == Tipo::Lumentra || tipo == Tipo::Transbanca;
    QVector<Linha> linhas;
    struct Novo {
        int produto;
        QString nome;
        QString barras;
        int edicao;
    };
    QVector<Novo> novos;
    QHash<int, int> edicaoExistente; // product code → last edition written
    int proximo = 500000;
    for (int i = 0; i < n; ++i) {
        Linha l;
        // With n = 5000, rows 0 to 2499 go to note 70131 and rows 2500 to 4999 to note 70132.
        l.nota = numeradas ? (i < n / 2 ? 70131 : 70132) : 0;
        // sorte runs from 0 to 99. Below 70 (about 70%) the row is a new product. From 70 to 84 it
        // is a further edition of a product made earlier in the file. From 85 up it is a new
        // edition of a product already in the database.
        const int sorte = g.bounded(100);
        // A new product is also made when no new product exists yet, and for sorte 85 and above
        // when the supplier has no known products.
        if (sorte < 70 || novos.isEmpty() || (sorte >= 85 && existentes.isEmpty())) {
            Novo p;
            // New product codes count up from 500001, one for each new product.
            p.produto = ++proximo;
            p.nome = nomeProduto(g, p.produto - 500000);
            // The first edition of a new product is a number from 1 to 900.
            p.edicao = 1 + g.bounded(900);
            // A third are periodicals: 977 and the edition after the 13 digits.
            p.barras = g.bounded(3) == 0 ? QStringLiteral("977%1").arg(p.produto, 10, 10, QLatin1Char('0'))
                                         : QStringLiteral("789%1").arg(p.produto, 10, 10, QLatin1Char('0'));
            novos.append(p);
            l.produto = p.produto;
            l.nome = p.nome;
            l.edicao = p.edicao;
            l.barras = p.barras;
        } else if (sorte < 85) {
            // A reference into novos, so raising p.edicao makes the next further edition of that
            // product one higher again.
            Novo &p = novos[g.bounded(int(novos.size()))];
            l.produto = p.produto;
            l.nome = p.nome;
            l.edicao = ++p.edicao;
            l.barras = p.barras;
        } else {
            // A known product's first edition here is drawn from 5000 to 8999, and each later one
            // is the previous plus one. Its bar code is always 789 followed by its CODIGOF, never
            // 977.
            const auto &[codigof, id] = existentes[g.bounded(int(existentes.size()))];
            Q_UNUSED(id);
            int &edicao = edicaoExistente[codigof];
            edicao = edicao == 0 ? 5000 + g.bounded(4000) : edicao + 1;
            l.produto = codigof;
            l.nome = QStringLiteral("Título Já Cadastrado");
            l.edicao = edicao;
            l.barras = QStringLiteral("789%1").arg(codigof, 10, 10, QLatin1Char('0'));
        }
        // A 977 code gets the edition's last five digits and becomes 18 characters long: edition
        // 42 adds 00042.
        if (l.barras.startsWith(QLatin1String("977"))) {
            l.barras += QStringLiteral("%1").arg(l.edicao % 100000, 5, 10, QLatin1Char('0'));
        }
        // The cover edition is the edition number as text.
        l.capa = QString::number(l.edicao);
        l.titulo = QString::fromUtf16(titulos[g.bounded(int(std::size(titulos)))]);
        l.remessa = 1 + g.bounded(50);
        // Prices run from 350 to 4940 cents in steps of 10, that is from 3,50 to 49,40.
        l.precoCentavos = 350 + 10 * g.bounded(460);
        // Integer division truncates: 1250 * 73 / 100 gives 912.
        l.custoCentavos = l.precoCentavos * (60 + g.bounded(20)) / 100;
        // Subject codes run from 1 to 11, and the name is looked up at index assunto - 1.
        l.assunto = 1 + g.bounded(int(std::size(assuntos)));
        l.assuntoNome = QString::fromUtf16(assuntos[l.assunto - 1]);
        l.parcial = g.bounded(10) == 0;
        linhas.append(l);
    }
    return linhas;
}

// Whole reais, a comma, then two digits of cents: 912 gives "9,12" and 5 gives "0,05".
QString reais(int centavos)
{
    return QStringLiteral("%1,%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// The file's bytes as the distributor writes them (Windows-1252; the names
// use only Latin-1 letters, where both agree).
QByteArray escrever(Tipo tipo, const QVector<Linha> &linhas, const Fornecedor &f)
{
    // Supplier codigof 42 gives the point "00042".
    const QString ponto = QStringLiteral("%1").arg(f.codigof, 5, 10, QLatin1Char('0'));
    QStringList saida;
    // Only Distrib files carry a header line "1;point;name" and, below, a trailer "9;row count".
    if (tipo == Tipo::Distrib) {
        saida << QStringLiteral("1;%1;Distribuidora São João").arg(ponto);
    }
    for (const Linha &l : linhas) {
        switch (tipo) {
        case Tipo::Lumentra: {
            // The discount in hundredths of a percent, written with two decimals. Price 1250 and
            // cost 912 give 338 * 10000 / 1250 = 2704, written "27,04".
            const QString desconto = reais((l.precoCentavos - l.custoCentavos) * 10000 / l.precoCentavos);
            // Twenty-seven semicolon-separated fields per row. They include the issue date and
            // that date plus 30 days, P or T, and a last text made of the first 15 characters of
            // the name and the edition.
            saida << QStringList{QStringLiteral("1"),
                                 ponto,
                                 QString::number(f.codigo),
                                 QString::number(l.nota),
                                 QStringLiteral("NF"),
                                 l.barras,
                                 QString::number(l.produto),
                                 QStringLiteral("X"),
                                 l.nome,
                                 QString::number(l.edicao),
                                 QStringLiteral("X"),
                                 l.titulo,
                                 l.capa,
                                 QString::number(l.remessa),
                                 QStringLiteral("0"),
                                 QStringLiteral("0"),
                                 reais(l.precoCentavos),
                                 desconto,
                                 Data.toString(QStringLiteral("dd/MM/yyyy")),
                                 Data.addDays(30).toString(QStringLiteral("dd/MM/yyyy")),
                                 l.parcial ? QStringLiteral("P") : QStringLiteral("T"),
                                 QStringLiteral("X"),
                                 QStringLiteral("X"),
                                 QString::number(l.assunto),
                                 l.assuntoNome,
                                 QStringLiteral("X"),
                                 QStringLiteral("%1 edição %2").arg(l.nome.left(15)).arg(l.edicao)}
                         .join(u';');
            break;
        }
        case Tipo::Sic:
            // Fourteen pipe-separated fields with no point, supplier or note number; cost and
            // price are written in reais.
            saida << QStringList{QString::number(l.edicao),
                                 QString::number(l.produto),
                                 l.nome,
                                 QStringLiteral("Edição"),
                                 l.titulo,
                                 l.capa,
                                 l.assuntoNome,
                                 l.assuntoNome + QStringLiteral(" Semanais"),
                                 QString::number(l.remessa),
                                 reais(l.custoCentavos),
                                 QStringLiteral("X"),
                                 reais(l.precoCentavos),
                                 QStringLiteral("X"),
                                 l.barras}
                         .join(u'|');
            break;
        case Tipo::Transbanca: {
            // A fixed-width row of 196 columns. por takes 1-based, inclusive positions and writes
            // the text left-justified and cut to the field's width. por(23, 27, "00042") replaces
            // the five characters from index 22. Columns never written, 104 to 138, stay blank.
            QString s(196, u' ');
            const auto por = [&s](int de, int ate, const QString &t) {
                s.replace(de - 1, ate - de + 1, t.leftJustified(ate - de + 1, u' ', true));
            };
            const auto num = [](int v, int casas) { return QStringLiteral("%1").arg(v, casas, 10, QLatin1Char('0')); };
            por(1, 22, QStringLiteral("NOTA DE REMESSA"));
            por(23, 27, ponto);
            por(28, 35, num(l.nota, 8));
            por(36, 43, num(l.produto, 8));
            por(44, 47, num(l.edicao, 4));
            // The bar code field is 18 columns wide. A 13-digit code gets five leading zeros to
            // fill it; an 18-digit 977 code fills it as it is.
            por(48, 65, l.barras.size() == 13 ? QStringLiteral("00000") + l.barras : l.barras);
            por(66, 95, l.nome);
            por(96, 103, num(l.remessa, 8));
            // Price and cost are split into whole reais (eight digits) and cents (two digits):
            // 1250 gives 00000012 and 50.
            por(139, 146, num(l.precoCentavos / 100, 8));
            por(147, 148, num(l.precoCentavos % 100, 2));
            por(149, 156, num(l.custoCentavos / 100, 8));
            por(157, 158, num(l.custoCentavos % 100, 2));
            por(159, 188, l.titulo);
            por(189, 196, Data.toString(QStringLiteral("yyyyMMdd")));
            saida << s;
            break;
        }
        case Tipo::Distrib: {
            const QString desconto = reais((l.precoCentavos - l.custoCentavos) * 10000 / l.precoCentavos);
            // Here the price is written as whole cents, not in reais, and the edition is
            // zero-padded to four digits.
            saida << QStringList{QStringLiteral("2"),
                                 ponto,
                                 QStringLiteral("X"),
                                 QString::number(l.produto),
                                 QStringLiteral("%1").arg(l.edicao, 4, 10, QLatin1Char('0')),
                                 l.nome,
                                 QString::number(l.precoCentavos),
                                 QStringLiteral("X"),
                                 desconto,
                                 QString::number(l.remessa)}
                         .join(u';');
            break;
        }
        }
    }
    if (tipo == Tipo::Distrib) {
        saida << QStringLiteral("9;%1").arg(linhas.size());
    }
    // Every line, the last one included, ends with CR LF.
    return (saida.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// Only database, user and password are set; every other connection parameter keeps its default.
db::ConnectionParams parametros(const QString &banco, const QString &usuario, const QString &senha)
{
    db::ConnectionParams p;
    p.database = banco;
    p.user = usuario;
    p.password = senha;
    return p;
}

// Opens and closes a connection of its own on the copy it is given, so nothing here touches the
// source file.
Banco lerBanco(const db::ConnectionParams &p)
{
    db::Connection c;
    c.open(p);
    Banco b;
    // Rows come ordered by CODIGO, and a kind already in the hash is skipped, so the active
    // supplier with the lowest code wins. TIPO_ARQUIVO is trimmed so the key can be matched
    // against the name NomeTipo gives in main.
    for (const auto &r : c.query(QStringLiteral("SELECT ID, CODIGO, CODIGOF, TRIM(TIPO_ARQUIVO) FROM FORNECEDOR "
                                                "WHERE ATIVO = 'S' ORDER BY CODIGO"))
                             .rows) {
        const QString tipo = r[3].toString();
        if (!b.fornecedorDoTipo.contains(tipo)) {
            b.fornecedorDoTipo.insert(tipo, {r[0].toInt(), r[1].toInt(), r[2].toInt()});
        }
    }
    // Grouped by supplier and CODIGOF, keeping only groups of one row, so MIN(ID) is simply that
    // row's ID.
    for (const auto &r : c.query(QStringLiteral("SELECT FORNECEDOR_ID, CODIGOF, MIN(ID) FROM PRODUTO "
                                                "WHERE CODIGOF < 10000000 GROUP BY FORNECEDOR_ID, CODIGOF "
                                                "HAVING COUNT(*) = 1 ORDER BY 1, 2"))
                             .rows) {
        b.produtos[r[0].toInt()].append({r[1].toInt(), r[2].toInt()});
    }
    // Returns the ID of the row with CODIGO 1 in the named table.
    const auto id = [&c](const char *tabela) {
        return c.scalar(QStringLiteral("SELECT ID FROM %1 WHERE CODIGO = 1").arg(QLatin1String(tabela))).toInt();
    };
    b.editora = id("EDITORA");
    b.autor = id("AUTOR");
    b.grupo = id("GRUPO");
    b.assunto1 = id("ASSUNTO");
    for (const auto &r : c.query(QStringLiteral("SELECT CODIGO, ID FROM ASSUNTO")).rows) {
        b.assuntoPorCodigo.insert(r[0].toInt(), r[1].toInt());
    }
    c.close();
    return b;
}

// The rows a check compares between the two copies.
QVector<QVariant> resumo(const db::ConnectionParams &p)
{
    db::Connection c;
    c.open(p);
    // Counts and exact sums, as text.
    const auto r = c.query(QStringLiteral(
        "SELECT CAST((SELECT COUNT(*) FROM NOTA) AS VARCHAR(40)), CAST((SELECT COUNT(*) FROM PRODUTO) AS VARCHAR(40)), "
        "CAST((SELECT COUNT(*) FROM EDICAO) AS VARCHAR(40)), CAST((SELECT COUNT(*) FROM NOTA_ITEM) AS VARCHAR(40)), "
        "CAST((SELECT SUM(REMESSA) FROM EDICAO) AS VARCHAR(40)), CAST((SELECT SUM(PRECO) FROM EDICAO) AS VARCHAR(40)), "
        "CAST((SELECT SUM(PRECO) FROM PRODUTO) AS VARCHAR(40)), CAST((SELECT SUM(DESCONTO) FROM PRODUTO) AS VARCHAR(40)), "
        "CAST((SELECT COUNT(DISTINCT CODIGO_BARRAS) FROM PRODUTO) AS VARCHAR(40)), "
        "CAST((SELECT SUM(ITEM) FROM NOTA_ITEM) AS VARCHAR(40)), "
        "CAST((SELECT COUNT(*) FROM PRODUTO P JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID WHERE A.CODIGO = 1) AS VARCHAR(40)) "
        "FROM RDB$DATABASE"));
    c.close();
    return r.rows.value(0);
}

// The same writes by hand: the file's rows as the reader gives them, one
// transaction, each statement prepared once.
void laco(const db::ConnectionParams &p, const QVector<ItemNota> &itens, const Banco &banco, const Fornecedor &f)
{
    db::Connection c;
    c.open(p);
    {
        // All writes go into one transaction, committed only after the last row.
        db::TransactionGuard t(c);
        // The five statements are prepared once, before the loop, and each row only sets new
        // parameters on them.
        db::Statement nota(c, QStringLiteral("INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) VALUES (?, ?, 'N') RETURNING ID"));
        db::Statement produto(
            c, QStringLiteral("INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                              "ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, PRECO, DESCONTO, MINIMO) "
                              "VALUES (NEXT VALUE FOR SEQ_PRODUTO, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) RETURNING ID"));
        db::Statement alterarProduto(
            c, QStringLiteral(
                   "UPDATE PRODUTO SET CODIGO_BARRAS = COALESCE(?, CODIGO_BARRAS), PRECO = ?, DESCONTO = ? WHERE ID = ?"));
        db::Statement edicao(
            c, QStringLiteral("INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, CODIGOF, TITULO_CAPA, EDICAO_CAPA, "
                              "CODIGO_BARRAS, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, CAPA) "
                              "VALUES (NEXT VALUE FOR SEQ_EDICAO, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ID"));
        db::Statement item(c,
                           QStringLiteral("INSERT INTO NOTA_ITEM (ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (?, ?, ?, ?)"));
        // Codes continue from the current maximum, one per new product or edition. COALESCE turns
        // an empty table into 0, so the first code is then 1.
        int codigoProduto = c.scalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM PRODUTO")).toInt();
        int codigoEdicao = c.scalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM EDICAO")).toInt();
        QHash<int, int> notas;
        QHash<int, int> produtos;
        // Seeded with the supplier's known products, so a row for one of them updates that product
        // instead of inserting it. New products are added as they are inserted, so their further
        // editions find them.
        for (const auto &[codigof, id] : banco.produtos.value(f.id)) {
            produtos.insert(codigof, id);
        }
        // An empty text is written as null.
        const auto texto = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        // Runs a RETURNING statement, reads its one value and closes the cursor, so the same
        // statement can run again for the next row.
        const auto umValor = [](db::Statement &st) {
            st.execute();
            st.next();
            const int v = st.value(0).toInt();
            st.close();
            return v;
        };
        int n = 0;
        for (const ItemNota &i : itens) {
            // One note per number, inserted the first time the number appears; a number below 1 is
            // taken as 1.
            const int numero = std::max(1, i.notaCodigof);
            if (!notas.contains(numero)) {
                nota.setParam(0, numero);
                nota.setParam(1, Data);
                notas.insert(numero, umValor(nota));
            }
            const int notaId = notas.value(numero);
            // The product keeps at most 13 characters of the bar code, so an 18-character 977 code
            // loses its edition digits there, while the edition below gets the whole code.
            const QVariant barrasProduto = i.codigoBarras.isEmpty() ? QVariant() : QVariant(i.codigoBarras.left(13));
            // value gives 0 for a code not in the map, which marks a new product.
            int produtoId = produtos.value(i.produtoCodigof);
            if (produtoId > 0) {
                // COALESCE keeps the stored bar code when the row has none (a null parameter).
                alterarProduto.setParam(0, barrasProduto);
                alterarProduto.setParam(1, QVariant::fromValue(i.preco));
                alterarProduto.setParam(2, QVariant::fromValue(i.desconto));
                alterarProduto.setParam(3, produtoId);
                alterarProduto.execute();
            } else {
                // Uses the row's subject when it has one the database knows; otherwise the subject
                // of code 1.
                const int assunto = i.assuntoCodigo && banco.assuntoPorCodigo.contains(*i.assuntoCodigo)
                                        ? banco.assuntoPorCodigo.value(*i.assuntoCodigo)
                                        : banco.assunto1;
                // Eleven values in the order of the INSERT's placeholders; the ID comes from the
                // sequence and MINIMO is fixed at 0.
                const QVariantList v = {++codigoProduto,
                                        i.produtoCodigof,
                                        i.produtoNome,
                                        f.id,
                                        banco.editora,
                                        banco.autor,
                                        assunto,
                                        banco.grupo,
                                        barrasProduto,
                                        QVariant::fromValue(i.preco),
                                        QVariant::fromValue(i.desconto)};
                for (int k = 0; k < v.size(); ++k) {
                    produto.setParam(k, v[k]);
                }
                produtoId = umValor(produto);
                produtos.insert(i.produtoCodigof, produtoId);
            }
            // Twelve values in the order of the edition INSERT's placeholders; the ID comes from
            // SEQ_EDICAO.
            const QVariantList e = {++codigoEdicao,
                                    produtoId,
                                    i.edicaoCodigof,
                                    texto(i.tituloCapa),
                                    i.edicaoCapa,
                                    texto(i.codigoBarras),
                                    QVariant::fromValue(i.preco),
                                    i.lancamento,
                                    i.recolhimento,
                                    i.tipoRecolhimento,
                                    notaId,
                                    texto(i.capa)};
            for (int k = 0; k < e.size(); ++k) {
                edicao.setParam(k, e[k]);
            }
            const int edicaoId = umValor(edicao);
            // Item numbers run from 1 in file order across all notes, so with two notes the second
            // note's lines carry on the count instead of starting again.
            item.setParam(0, ++n);
            item.setParam(1, i.remessa);
            item.setParam(2, notaId);
            item.setParam(3, edicaoId);
            item.execute();
        }
        t.commit();
    }
    c.close();
}

void copiar(const QString &de, const QString &para)
{
    // The target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(para);
    if (!QFile::copy(de, para)) {
        throw Erro(QStringLiteral("could not copy %1 to %2").arg(de, para));
    }
}

// Processor time (user and system) used so far by this process, or by its
// children that have ended, in ms.
double cpu(int quem)
{
    // quem is RUSAGE_SELF or RUSAGE_CHILDREN; the children's time covers only child processes that
    // have ended and been waited for.
    rusage u{};
    getrusage(quem, &u);
    // Seconds are turned into ms and microseconds into ms: 1 s of user time plus 250000 and 50000
    // µs give 1000 + 300 = 1300 ms.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The measures of one round for one kind: wall-clock and processor time of each side, and the
// command's output for the report of a difference.
struct Medida {
    double importar = 0; // ms, wall clock
    double laco = 0;
    double cpuImportar = 0; // ms of processor
    double cpuLaco = 0;
    QString saida; // what the command printed
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("DB"), QStringLiteral("DB"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("U"), QStringLiteral("SYSDBA"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("P"), QStringLiteral("P"),
                                      qEnvironmentVariable("ISC_PASSWORD", SenhaPadrao()));
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("5000"));
    const QCommandLineOption kinds(QStringLiteral("kinds"), QStringLiteral("K,..."), QStringLiteral("K,..."),
                                   QStringLiteral("Lumentra,SIC,Transbanca,Distrib"));
    const QCommandLineOption veltoDb(QStringLiteral("velto-db"), QStringLiteral("PATH"), QStringLiteral("PATH"),
                                     QStringLiteral(VELTO_DB_BIN));
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("DIR"), QStringLiteral("DIR"),
                                  QStringLiteral("/tmp"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption keep(QStringLiteral("keep"),
                                  QStringLiteral("Leave the last file and both copies in the work directory."));
    parser.addOptions({database, user, password, lines, kinds, runs, veltoDb, work, keep});
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    const QString origem = parser.value(database);
    const QString usuario = parser.value(user);
    const QString senha = parser.value(password);
    const QString dir = parser.value(work);
    // Four files in the work directory: one copy per side, a copy read once for the catalogues and
    // the start-up runs, and the delivery file.
    const QString copiaImportar = dir + QStringLiteral("/bench_importar_cmd.fdb");
    const QString copiaLaco = dir + QStringLiteral("/bench_importar_laco.fdb");
    const QString copiaLeitura = dir + QStringLiteral("/bench_importar_leitura.fdb");
    const QString arquivo = dir + QStringLiteral("/bench_importar_nota.txt");
    const int n = std::max(10, parser.value(lines).toInt());
    const int rodadas = std::max(1, parser.value(runs).toInt());
    // The destructor removes the listed files when main's scope ends, whether it returns 0 or
    // returns 1 from the catch. With --keep only the read copy is removed.
    struct Apagar {
        QStringList arquivos;
        ~Apagar()
        {
            for (const QString &a : arquivos) {
                QFile::remove(a);
            }
        }
    } apagar{parser.isSet(keep) ? QStringList{copiaLeitura} : QStringList{copiaImportar, copiaLaco, copiaLeitura, arquivo}};

    try {
        if (!QFile::exists(origem)) {
            throw Erro(QStringLiteral("no database file %1").arg(origem));
        }
        // Every connection opens a copy; the source file is only ever read by QFile::copy.
        copiar(origem, copiaLeitura);
        const Banco banco = lerBanco(parametros(copiaLeitura, usuario, senha));

        // The command's fixed cost (start, attach, set-up, detach) on an
        // empty file, which it refuses before writing anything.
        const auto comando = [&](const QString &banco, const QString &tipo, int fornecedor) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ISC_PASSWORD"), senha);
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            QElapsedTimer t;
            t.start();
            p.start(parser.value(veltoDb),
                    {QStringLiteral("import-delivery"), QStringLiteral("--database"), banco, QStringLiteral("--user"),
                     usuario, QStringLiteral("--kind"), tipo, QStringLiteral("--file"), arquivo, QStringLiteral("--yes"),
                     QStringLiteral("--supplier"), QString::number(fornecedor), QStringLiteral("--date"),
                     Data.toString(QStringLiteral("dd/MM/yyyy"))});
            if (!p.waitForStarted(-1)) {
                throw Erro(QStringLiteral("could not start %1").arg(parser.value(veltoDb)));
            }
            p.waitForFinished(-1);
            const double ms = t.nsecsElapsed() / 1e6;
            return std::make_tuple(ms, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                                   QString::fromUtf8(p.readAll()));
        };
        {
            // The scope closes the emptied file before any command reads it.
            QFile vazio(arquivo);
            vazio.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        std::vector<double> partida;
        // Three runs on the read copy, kind SIC and supplier 1; after sorting, partida[1] is the
        // median of the three.
        for (int i = 0; i < 3; ++i) {
            partida.push_back(std::get<0>(comando(copiaLeitura, QStringLiteral("SIC"), 1)));
        }
        std::sort(partida.begin(), partida.end());
        out << QStringLiteral("database: %1 (copied for each side)\n").arg(origem);
        out << QStringLiteral("command start-up (empty file refused): %1 ms\n").arg(partida[1], 0, 'f', 0);
        out << QStringLiteral("%1 lines a file\n\n").arg(n);
        out << QStringLiteral("medians of %1 rounds each way: wall clock (the ratio of the medians, and the "
                              "lowest and highest ratio of a round), processor time (user + system)\n")
                   .arg(rodadas);
        // A negative width left-aligns the field and a positive one right-aligns it, matching the
        // row format below.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
                   .arg(QStringLiteral("kind"), -11)
                   .arg(QStringLiteral("import"), 10)
                   .arg(QStringLiteral("loop"), 10)
                   .arg(QStringLiteral("ratio"), 6)
                   .arg(QStringLiteral("rounds"), 12)
                   .arg(QStringLiteral("cpu import"), 11)
                   .arg(QStringLiteral("cpu loop"), 10)
                   .arg(QStringLiteral("ratio"), 6)
                   .arg(QStringLiteral("rows: new products / further editions / editions of known ones"));
        out.flush();

        int ordem = 0;
        // Empty entries in the list are skipped; an unknown kind name stops the whole program.
        for (const QString &nomeTipo : parser.value(kinds).split(u',', Qt::SkipEmptyParts)) {
            const auto tipo = distribuidor::TipoPorNome(nomeTipo);
            if (!tipo) {
                throw Erro(QStringLiteral("unknown kind %1").arg(nomeTipo));
            }
            // The lookup uses the name NomeTipo returns, not the text as typed.
            const QString nome = distribuidor::NomeTipo(*tipo);
            if (!banco.fornecedorDoTipo.contains(nome)) {
                throw Erro(QStringLiteral("no active supplier of kind %1").arg(nome));
            }
            const Fornecedor f = banco.fornecedorDoTipo.value(nome);
            const QVector<QPair<int, int>> existentes = banco.produtos.value(f.id);
            // The rows are made and written once per kind, so every round of both sides uses the
            // same file and the same parsed items.
            const QVector<Linha> linhas = gerar(*tipo, n, existentes);
            const QByteArray dados = escrever(*tipo, linhas, f);
            {
                QFile a(arquivo);
                if (!a.open(QIODevice::WriteOnly | QIODevice::Truncate) || a.write(dados) != dados.size()) {
                    throw Erro(QStringLiteral("could not write %1").arg(arquivo));
                }
            }
            // The loop takes the rows as the kind's reader gives them.
            const distribuidor::LeituraNota leitura = distribuidor::LerNota(*tipo, dados, {Data, f.codigo});
            // Any error from the reader, or a row count other than n, stops the run before
            // anything is timed.
            if (!leitura.erros.isEmpty() || leitura.itens.size() != n) {
                throw Erro(QStringLiteral("%1: the reader refused %2 lines (first: %3)")
                               .arg(nome)
                               .arg(leitura.erros.size())
                               .arg(leitura.erros.isEmpty() ? QString() : leitura.erros.first().texto));
            }
            // Sorts the rows the way gerar made them: a code in the database is known, a code seen
            // earlier in the file is a further edition, and anything else is new.
            int novos = 0, seguintes = 0, conhecidos = 0;
            {
                QSet<int> vistos;
                QSet<int> doBanco;
                for (const auto &[codigof, id] : existentes) {
                    doBanco.insert(codigof);
                }
                for (const Linha &l : linhas) {
                    if (doBanco.contains(l.produto)) {
                        ++conhecidos;
                    } else if (vistos.contains(l.produto)) {
                        ++seguintes;
                    } else {
                        ++novos;
                        vistos.insert(l.produto);
                    }
                }
            }

            // Rounds on fresh copies, the side that goes first alternating.
            std::vector<Medida> medidas;
            QString diferenca;
            // ordem carries over from one kind to the next, so the alternation continues. With
            // three rounds, the first kind goes import first, loop first, import first, and the
            // second kind starts with the loop.
            for (int r = 0; r < rodadas; ++r) {
                Medida m;
                const auto importar = [&] {
                    // Each side copies the source afresh, so both start from the same state.
                    copiar(origem, copiaImportar);
                    // The change in the children's time covers only the command, the one child
                    // that ends between the two readings.
                    const double antes = cpu(RUSAGE_CHILDREN);
                    const auto [ms, codigo, saida] = comando(copiaImportar, nome, f.codigo);
                    m.cpuImportar = cpu(RUSAGE_CHILDREN) - antes;
                    // Output saying "não importada" counts as a failure even when the exit code is
                    // 0.
                    if (codigo != 0 || saida.contains(QStringLiteral("não importada"))) {
                        throw Erro(
                            QStringLiteral("%1: velto-db failed (%2):\n%3").arg(nome).arg(codigo).arg(saida.left(2000)));
                    }
                    m.importar = ms;
                    m.saida = saida;
                };
                const auto pelaMao = [&] {
                    copiar(origem, copiaLaco);
                    const double antes = cpu(RUSAGE_SELF);
                    QElapsedTimer t;
                    t.start();
                    laco(parametros(copiaLaco, usuario, senha), leitura.itens, banco, f);
                    m.laco = t.nsecsElapsed() / 1e6;
                    m.cpuLaco = cpu(RUSAGE_SELF) - antes;
                };
                if (ordem++ % 2 == 0) {
                    importar();
                    pelaMao();
                } else {
                    pelaMao();
                    importar();
                }
                // The summaries are compared after every round. Only the first difference is kept,
                // with the command's output appended, and it is printed after the kind's line
                // without stopping the run.
                const QVector<QVariant> a = resumo(parametros(copiaImportar, usuario, senha));
                const QVector<QVariant> b = resumo(parametros(copiaLaco, usuario, senha));
                if (a != b && diferenca.isEmpty()) {
                    QStringList x, y;
                    for (const QVariant &v : a) {
                        x << v.toString();
                    }
                    for (const QVariant &v : b) {
                        y << v.toString();
                    }
                    diferenca = QStringLiteral("  the two copies differ: import %1; loop %2\n")
                                    .arg(x.join(u' '), y.join(u' '))
                                + m.saida;
                }
                medidas.push_back(m);
            }
            // Middle value of the sorted rounds; for an even count, the mean of the two middle
            // ones, so four rounds give (v[1] + v[2]) / 2.
            const auto mediana = [&medidas](double Medida::*campo) {
                std::vector<double> v;
                for (const Medida &m : medidas) {
                    v.push_back(m.*campo);
                }
                std::sort(v.begin(), v.end());
                return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
            };
            // The lowest and highest import-to-loop ratio of any single round, printed as the
            // range beside the ratio of the medians.
            double menor = 1e9, maior = 0;
            for (const Medida &m : medidas) {
                menor = std::min(menor, m.importar / m.laco);
                maior = std::max(maior, m.importar / m.laco);
            }
            const double importar = mediana(&Medida::importar), laco = mediana(&Medida::laco);
            const double cpuImportar = mediana(&Medida::cpuImportar), cpuLaco = mediana(&Medida::cpuLaco);
            // The ratio column is the ratio of the two medians, not the median of the per-round
            // ratios.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
                       .arg(nome, -11)
                       .arg(QStringLiteral("%1 ms").arg(importar, 0, 'f', 0), 10)
                       .arg(QStringLiteral("%1 ms").arg(laco, 0, 'f', 0), 10)
                       .arg(importar / laco, 6, 'f', 2)
                       .arg(QStringLiteral("%1–%2").arg(menor, 0, 'f', 2).arg(maior, 0, 'f', 2), 12)
                       .arg(QStringLiteral("%1 ms").arg(cpuImportar, 0, 'f', 0), 11)
                       .arg(QStringLiteral("%1 ms").arg(cpuLaco, 0, 'f', 0), 10)
                       .arg(cpuImportar / cpuLaco, 6, 'f', 2)
                       .arg(QStringLiteral("%1 / %2 / %3").arg(novos).arg(seguintes).arg(conhecidos));
            out << diferenca;
            out.flush();
        }
    } catch (const Erro &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
