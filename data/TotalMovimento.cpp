/*
 * Builds the movement totals report from a Filtro, as a grouped statement with its parameters, and
 * lays the grouped rows out as 48-column roll lines. Agrupamentos holds the fixed pieces of each
 * dimension. Sql adds to them the shared measures, the seller join when needed and the conditions.
 * Parametros fills exactly the parameters those conditions name, because both test the same
 * optional fields of the Filtro. LinhasBobina finds the columns once through Colunas, walks the
 * record set row by row and sums every row into Totais through Somar.
 */
#include "data/TotalMovimento.h"

#include "base/Formatos.h"
#include "data/Bobina.h"
#include "data/Rotinas.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

namespace totalmov {

namespace {

// Every dimension starts from this join, because Medidas reads H.CREDITO_DEBITO to give the cash
// sum its sign.
const QString Historico = QStringLiteral("FROM MOVIMENTO M JOIN HISTORICO H ON H.ID = M.HISTORICO_ID ");
const QString EdicaoProduto = QStringLiteral("JOIN EDICAO E ON E.ID = M.EDICAO_ID JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");
// This is a left join for the dimensions whose movements may have no edition, so those movements
// still count. Medidas reads P.DESCONTO only when M.EDICAO_ID > 0, so a missing product adds 0 to
// the supplier and profit sums.
const QString EdicaoProdutoSeHouver = QStringLiteral(
    "LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");
const QString Vendedor = QStringLiteral("JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID ");

// The copies of a movement at their value: what the supplier's part and the
// profit are taken of.
const QString Medidas = QStringLiteral(
    "COUNT(M.ID) AS LANCAMENTO, SUM(M.QUANTIDADE) AS QUANTIDADE, "
    "SUM(M.QUANTIDADE * M.VALOR * IIF(H.CREDITO_DEBITO = 'C', 1, -1)) AS CAIXA, "
    "SUM(IIF(M.HISTORICO_ID = 8, M.QUANTIDADE * M.VALOR, 0)) AS FIADO, "
    "SUM(IIF(M.HISTORICO_ID < 9 AND M.EDICAO_ID > 0, "
    "CAST(M.QUANTIDADE * M.VALOR * (1 - (P.DESCONTO / 100.00)) AS NUMERIC(18,4)), 0)) AS FORNECEDOR, "
    "SUM(IIF(M.HISTORICO_ID < 9 AND M.EDICAO_ID > 0, "
    "CAST(M.QUANTIDADE * M.VALOR * (P.DESCONTO / 100.00) AS NUMERIC(18,4)), 0)) AS LUCRO ");

} // namespace

const QList<Agrupamento> &Agrupamentos()
{
    // The list is built once, on the first call. Its order is the index that Filtro::agrupar and
    // AgruparPadrao use: 7 is "Histórico". Only "Vendedor" already joins V, and so only it sets
    // juntaVendedor.
    static const QList<Agrupamento> lista = {
        {QStringLiteral("Assunto"), QStringLiteral("A.CODIGO, A.NOME"),
         Historico + EdicaoProduto + QStringLiteral("JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID ")},
        {QStringLiteral("Autor"), QStringLiteral("U.CODIGO, U.NOME"),
         Historico + EdicaoProduto + QStringLiteral("JOIN AUTOR U ON U.ID = P.AUTOR_ID ")},
        {QStringLiteral("Cliente"), QStringLiteral("L.CODIGO, L.NOME"),
         Historico + QStringLiteral("JOIN CLIENTE L ON L.ID = M.CLIENTE_ID ") + EdicaoProdutoSeHouver},
        {QStringLiteral("Edição"), QStringLiteral("E.CODIGO, P.NOME"), Historico + EdicaoProduto},
        {QStringLiteral("Editora"), QStringLiteral("D.CODIGO, D.NOME"),
         Historico + EdicaoProduto + QStringLiteral("JOIN EDITORA D ON D.ID = P.EDITORA_ID ")},
        {QStringLiteral("Fornecedor"), QStringLiteral("F.CODIGO, F.NOME"),
         Historico + EdicaoProduto + QStringLiteral("JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID ")},
        {QStringLiteral("Grupo"), QStringLiteral("G.CODIGO, G.NOME"),
         Historico + EdicaoProduto + QStringLiteral("JOIN GRUPO G ON G.ID = P.GRUPO_ID ")},
        {QStringLiteral("Histórico"), QStringLiteral("H.CODIGO, H.NOME"), Historico + EdicaoProdutoSeHouver},
        {QStringLiteral("Produto"), QStringLiteral("P.CODIGO, P.NOME"), Historico + EdicaoProduto},
        {QStringLiteral("Vendedor"), QStringLiteral("V.CODIGO, V.NOME"), Historico + Vendedor + EdicaoProdutoSeHouver, true},
    };
    return lista;
}

QString Sql(const Filtro &f)
{
    // at() requires agrupar to lie between 0 and 9.
    const Agrupamento &a = Agrupamentos().at(f.agrupar);
    // The seller's table only when the seller is chosen: joined to every
    // movement it would drive the plan from the seller table, each
    // movement then read through the seller's index instead of in a row
    // (every movement has a seller, so the join leaves none out).
    const QString de = f.vendedor && !a.juntaVendedor ? a.de + Vendedor : a.de;
    // The three conditions test the same has_value() values as Parametros, so every parameter
    // named in the statement is given a value.
    QString onde;
    AdicionarCondicao(f.vendedor.has_value(), onde, QStringLiteral("V.CODIGO = :VENDEDOR_CODIGO "));
    AdicionarCondicao(f.inicio.has_value(), onde, QStringLiteral("M.DATA >= :INICIO "));
    AdicionarCondicao(f.fim.has_value(), onde, QStringLiteral("M.DATA <= :FIM "));
    // "GROUP BY 1, 2" groups by the two columns of codigoNome. For "Histórico" the statement
    // begins "SELECT H.CODIGO, H.NOME, COUNT(M.ID) AS LANCAMENTO, …" and yields one row per
    // history.
    return QStringLiteral("SELECT ") + a.codigoNome + QStringLiteral(", ") + Medidas + de + onde
           + QStringLiteral("GROUP BY 1, 2");
}

QVariantMap Parametros(const Filtro &f)
{
    QVariantMap p;
    if (f.vendedor) {
        p.insert(QStringLiteral("VENDEDOR_CODIGO"), *f.vendedor);
    }
    if (f.inicio) {
        p.insert(QStringLiteral("INICIO"), *f.inicio);
    }
    if (f.fim) {
        p.insert(QStringLiteral("FIM"), *f.fim);
    }
    return p;
}

Colunas::Colunas(const RecordSet &rs)
{
    // The columns are looked up by name once, so the row loop reads them by index.
    const auto n = [&rs](const char *nome) { return rs.fieldByName(QString::fromLatin1(nome)).index(); };
    codigo = n("CODIGO");
    nome = n("NOME");
    lancamento = n("LANCAMENTO");
    quantidade = n("QUANTIDADE");
    caixa = n("CAIXA");
    fiado = n("FIADO");
    fornecedor = n("FORNECEDOR");
    lucro = n("LUCRO");
}

void Somar(Totais &t, const RecordSet &rs, const Colunas &c)
{
    // Each row of the statement is one group, so grupos counts rows.
    ++t.grupos;
    t.lancamento += rs.field(c.lancamento).asLargeInt();
    t.quantidade += rs.field(c.quantidade).asLargeInt();
    t.caixa += rs.field(c.caixa).asCurrency();
    t.fiado += rs.field(c.fiado).asCurrency();
    t.fornecedor += rs.field(c.fornecedor).asCurrency();
    t.lucro += rs.field(c.lucro).asCurrency();
}

QStringList LinhasBobina(RecordSet &rs, const QStringList &cabecalho, const QString &rotulo, const QString &vendedorCodigo,
                         const QString &vendedorNome)
{
    // The dash line is 48 wide, the width of the roll.
    const QString traco(48, u'-');
    QStringList l = cabecalho;
    l << QStringLiteral("Total Movimento") << traco;
    // An empty seller code leaves out the seller line.
    if (!vendedorCodigo.isEmpty()) {
        l << QStringLiteral("Vendedor ") + vendedorCodigo + u' ' + vendedorNome << traco;
    }
    using C = ColunaBobina;
    const auto moeda = [](Currency v) { return C::Numero(fmt::numero(u"0.00", v), 9); };
    const auto inteiro = [](qint64 v, int largura) { return C::Numero(QString::number(v), largura); };
    // The column widths are 3 + 1 + 9 + 4 + 4 + 9 + 9 + 9 = 48. FIADO is summed in Totais but has
    // no column on the roll.
    l << LinhaBobina({C::Numero(QStringLiteral("Cod"), 3), C::Texto(QString(), 1), C::Texto(rotulo.left(9), 9),
                      C::Numero(QStringLiteral("Lan"), 4), C::Numero(QStringLiteral("Qde"), 4),
                      C::Numero(QStringLiteral("Caixa"), 9), C::Numero(QStringLiteral("Fornec"), 9),
                      C::Numero(QStringLiteral("Lucro"), 9)})
      << traco;
    const Colunas c(rs);
    Totais t;
    // The loop starts at the first row whatever the current row is, and it leaves the cursor at
    // eof.
    for (rs.first(); !rs.eof(); rs.next()) {
        l << LinhaBobina({C::Numero(rs.field(c.codigo).asString(), 3), C::Texto(QString(), 1),
                          C::Texto(rs.field(c.nome).asString().left(9), 9), inteiro(rs.field(c.lancamento).asLargeInt(), 4),
                          inteiro(rs.field(c.quantidade).asLargeInt(), 4), moeda(rs.field(c.caixa).asCurrency()),
                          moeda(rs.field(c.fornecedor).asCurrency()), moeda(rs.field(c.lucro).asCurrency())});
        Somar(t, rs, c);
    }
    l << traco;
    // The width 14 covers the blank, the name and "Lan" (1 + 9 + 4), so the count of movements
    // lines up under "Lan". The whole line is 3 + 14 + 4 + 9 + 9 + 9 = 48 wide.
    l << LinhaBobina({inteiro(t.grupos, 3), inteiro(t.lancamento, 14), inteiro(t.quantidade, 4), moeda(t.caixa),
                      moeda(t.fornecedor), moeda(t.lucro)});
    l << traco;
    return l;
}

} // namespace totalmov
