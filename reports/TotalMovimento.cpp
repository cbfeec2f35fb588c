/*
 * Sets up the movement totals report on dmR's report run. The header prints the common page
 * header, the chosen seller and the column heads. The body walks rs from its first row to its end,
 * printing each group and adding it into a totalmov::Totais through totalmov::Somar, then prints
 * one totals row. rs is held by reference and moved by the body, so it must stay alive for the run
 * and is left at its end afterwards.
 */
#include "reports/TotalMovimento.h"

#include "base/Formatos.h"
#include "data/TotalMovimento.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/ModuloRelatorio.h"

void PrepararTotalMovimento(TdmR &dmR, RecordSet &rs, const QString &rotulo, const QString &vendedorCodigo,
                            const QString &vendedorNome)
{
    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.Titulo = QStringLiteral("Total Movimento");

    imp.aoCabecalho = [&dmR, rotulo, vendedorCodigo, vendedorNome](rel::Impressao &p) {
        dmR.Cabecalho(p);
        const double m = p.margens.esquerda;
        // The seller line, with its own rule, is printed only when a seller code was given.
        if (!vendedorCodigo.isEmpty()) {
            p.PrintLeft(QStringLiteral("Vendedor"), m);
            p.PrintRight(vendedorCodigo, m + 25);
            p.PrintLeft(vendedorNome, m + 30);
            dmR.Regua(p);
            p.NewLine();
        }
        p.PrintRight(QStringLiteral("Código"), m + 20);
        // rotulo is the heading of the name column.
        p.PrintLeft(rotulo, m + 22);
        p.PrintRight(QStringLiteral("Lançamento"), m + 102);
        p.PrintRight(QStringLiteral("Qtde"), m + 117);
        p.PrintRight(QStringLiteral("Caixa"), m + 144);
        p.PrintRight(QStringLiteral("Fornecedor"), m + 171);
        p.PrintRight(QStringLiteral("Lucro"), p.BordaDireita());
        dmR.Regua(p);
        p.NewLine();
    };

    imp.aoCorpo = [&dmR, &rs](rel::Impressao &p) {
        const double m = p.margens.esquerda;
        const double direita = p.BordaDireita();
        // A long name stops short of the movement count's heading, the
        // widest text of that column, instead of running into it.
        const double larguraNome = 102 - 22 - p.TextWidth(QStringLiteral("Lançamento")) - 1;
        const auto inteiro = [](qint64 n) { return fmt::numero(u",##0", n); };
        const totalmov::Colunas c(rs);
        totalmov::Totais t;
        // Going back to the first row lets a second run print the same rows again.
        rs.first();
        while (!rs.eof()) {
            p.PrintRight(rs.field(c.codigo).asString(), m + 20);
            p.PrintLeft(p.TruncateText(rs.field(c.nome).asString(), larguraNome), m + 22);
            p.PrintRight(inteiro(rs.field(c.lancamento).asLargeInt()), m + 102);
            p.PrintRight(inteiro(rs.field(c.quantidade).asLargeInt()), m + 117);
            p.PrintRight(fmt::moeda(rs.field(c.caixa).asCurrency()), m + 144);
            p.PrintRight(fmt::moeda(rs.field(c.fornecedor).asCurrency()), m + 171);
            p.PrintRight(fmt::moeda(rs.field(c.lucro).asCurrency()), direita);
            // The totals are added before moving on; t.grupos then counts the rows printed so far,
            // which Separar uses.
            totalmov::Somar(t, rs, c);
            rs.next();
            // Separator and line advance come only between rows, so the last row is followed
            // straight by the rule.
            if (!rs.eof()) {
                dmR.Separar(p, t.grupos, false);
                dmR.ProximaLinha(p);
            }
        }
        dmR.Regua(p);
        dmR.ProximaLinha(p);
        // The code column of the totals row shows how many groups were printed.
        p.PrintRight(inteiro(t.grupos), m + 20);
        p.PrintRight(inteiro(t.lancamento), m + 102);
        p.PrintRight(inteiro(t.quantidade), m + 117);
        p.PrintRight(fmt::moeda(t.caixa + t.fiado), m + 144);
        p.PrintRight(fmt::moeda(t.fornecedor), m + 171);
        p.PrintRight(fmt::moeda(t.lucro), direita);
    };
}
