/*
 * Defines the report steps for a products listing: a query joining each product to its supplier,
 * ordered by CODIGO, and a preparation step that sets the title and hooks a header callback and a
 * body callback onto the data module's report. The header prints the column heads between the
 * common page header and a rule. The body walks the record set once, counting rows and summing
 * prices, then closes with a totals line. Both callbacks capture the data module by reference, so
 * the module must outlive the run.
 */
#include "reports/Demonstracao.h"

#include "data/ModuloDados.h"
#include "base/Formatos.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

namespace {

// Column offsets from the left margin, in millimetres.
constexpr double Codigo = 15;  // right-aligned
constexpr double Produto = 18; // left-aligned
constexpr double Fornecedor = 100;
// 80 mm: the room a product name has before it would come within 2 mm of the supplier column.
constexpr double LarguraNome = Fornecedor - Produto - 2;

void cabecalho(TdmR &r, rel::Impressao &p)
{
    r.Cabecalho(p);
    const double x = p.margens.esquerda;
    p.PrintRight(QStringLiteral("Código"), x + Codigo);
    p.PrintLeft(QStringLiteral("Produto"), x + Produto);
    p.PrintLeft(QStringLiteral("Fornecedor"), x + Fornecedor);
    p.PrintRight(QStringLiteral("Preço"), p.BordaDireita());
    r.Regua(p);
    p.NewLine();
}

void corpo(TdmR &r, rel::Impressao &p)
{
    RecordSet &rs = *r.dm.cdsRelatorio;
    const double x = p.margens.esquerda;
    int impressas = 0;
    Currency total;
    // The record set is advanced inside the body rather than in the loop header, so that after
    // next() eof tells whether the row just printed was the last.
    for (rs.first(); !rs.eof();) {
        const Currency preco = rs.fieldByName(QStringLiteral("PRECO")).asCurrency();
        p.PrintRight(rs.fieldByName(QStringLiteral("CODIGO")).asString(), x + Codigo);
        p.PrintLeft(p.TruncateText(rs.fieldByName(QStringLiteral("NOME")).asString(), LarguraNome), x + Produto);
        p.PrintLeft(p.TruncateText(rs.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString(),
                                   p.BordaDireita() - x - Fornecedor - 25),
                    x + Fornecedor);
        p.PrintRight(fmt::moeda(preco), p.BordaDireita());
        ++impressas;
        total += preco;
        rs.next();
        const bool ultima = rs.eof();
        // Separar gets the count so far and whether this row was the last; the line advance is
        // skipped after the last row, so the closing rule comes straight under it.
        r.Separar(p, impressas, ultima);
        if (!ultima) {
            r.ProximaLinha(p);
        }
    }
    r.Regua(p);
    r.ProximaLinha(p);
    p.PrintLeft(QStringLiteral("Total"), x);
    // The row count ends 20 mm past the code column, 35 mm from the left margin.
    p.PrintRight(fmt::numero(u",##0", impressas), x + Codigo + 20);
    p.PrintRight(fmt::moeda(total), p.BordaDireita());
}

} // namespace

PassosRelatorio PassosDemonstracao()
{
    PassosRelatorio passos;
    passos.sql = QStringLiteral("SELECT P.CODIGO, P.NOME, F.NOME FORNECEDOR_NOME, P.PRECO FROM PRODUTO P "
                                "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID");
    passos.ordem = QStringLiteral("CODIGO");
    passos.preparar = [](TdmR &r) {
        r.rvsRelatorio.Titulo = QStringLiteral("Demonstração");
        r.rvsRelatorio.aoCabecalho = [&r](rel::Impressao &p) { cabecalho(r, p); };
        r.rvsRelatorio.aoCorpo = [&r](rel::Impressao &p) { corpo(r, p); };
    };
    return passos;
}
