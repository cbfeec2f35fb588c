/*
 * Sets up the return-call report on dmR's report run: 7 mm margins, a title with both codes, a
 * header callback with the column heads and a body callback that prints one line per entry of
 * r.linhas and then the totals. The options choose the layout: with espaco the count and total
 * columns are printed as blanks to be filled by hand, precoLiquido and totalLiquido switch the
 * price and total columns to net values, and mensagem and recibo add the shop's messages and a
 * receipt line at the end. The body holds r by reference, so r must stay alive until the run ends;
 * the options and messages are copied.
 */
#include "reports/RelatorioCE.h"

#include "base/Formatos.h"
#include "reports/ModuloRelatorio.h"

#include <memory>

namespace {

// A whole discount prints without decimals and any other with two: raw() is a scaled integer, so a
// zero remainder by Scale means no fractional part; 30 prints as 30, 27.5 with two decimals.
QString descontoDaLinha(Currency d)
{
    return fmt::numero(d.raw() % Currency::Scale == 0 ? u"##0" : u"##0.00", d);
}

} // namespace

void PrepararRelatorioCE(TdmR &dmR, const RelatorioCE &r, const OpcoesRelatorioCE &o, const QStringList &mensagens)
{
    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.margens.esquerda = 7;
    imp.margens.direita = 7;
    // Both codes are put into the title with arg().
    imp.Titulo = QStringLiteral("Chamada Encalhe: Código %1 Códigof %2").arg(r.codigo).arg(r.codigof);

    imp.aoCabecalho = [&dmR](rel::Impressao &p) {
        dmR.Cabecalho(p);
        const double m = p.margens.esquerda;
        p.PrintLeft(QStringLiteral("Lanç"), m);
        // Heads are placed at the same offsets from the left margin as the body's columns; names
        // left-aligned, numbers right-aligned.
        p.PrintRight(QStringLiteral("Item"), m + 17);
        p.PrintRight(QStringLiteral("Des"), m + 24);
        p.PrintRight(QStringLiteral("Nota"), m + 31);
        p.PrintRight(QStringLiteral("Código"), m + 51);
        p.PrintRight(QStringLiteral("Edição"), m + 64);
        p.PrintLeft(QStringLiteral("Produto"), m + 66);
        p.PrintRight(QStringLiteral("Rem"), m + 153);
        p.PrintRight(QStringLiteral("Enc"), m + 162);
        p.PrintRight(QStringLiteral("Ven"), m + 171);
        p.PrintRight(QStringLiteral("Preço"), m + 183);
        p.PrintRight(QStringLiteral("Total"), p.BordaDireita());
        dmR.Regua(p);
        p.NewLine();
    };

    imp.aoCorpo = [&dmR, &r, o, mensagens](rel::Impressao &p) {
        const double m = p.margens.esquerda;
        // The options' money format is used for every amount in the totals and for the net line
        // total.
        const QString total = o.formatoTotal();
        const auto moeda = [&total](Currency v) { return fmt::numero(total, v); };
        const auto inteiro = [](int n) { return fmt::numero(u",##0", n); };
        for (int i = 0; i < r.linhas.size(); ++i) {
            const RelatorioCE::Linha &x = r.linhas[i];
            // The launch date as day and month only.
            p.PrintLeft(x.lancamento.toString(QStringLiteral("dd/MM")), m);
            p.PrintRight(QString::number(x.item), m + 17);
            p.PrintRight(descontoDaLinha(x.desconto), m + 24);
            // Only the last three characters of the note code are printed.
            p.PrintRight(x.notaCodigof.right(3), m + 31);
            p.PrintRight(QString::number(x.edicaoCodigof), m + 51);
            p.PrintRight(x.edicaoCapa, m + 64);
            // With a cover title the product is the trimmed name, a comma and the title in lower
            // case, cut by TruncateText to 80; without one the name is printed as it is,
            // untrimmed.
            if (!x.tituloCapa.trimmed().isEmpty()) {
                p.PrintLeft(p.TruncateText(x.produtoNome.trimmed() + QLatin1Char(',') + x.tituloCapa.trimmed().toLower(), 80),
                            m + 66);
            } else {
                p.PrintLeft(x.produtoNome, m + 66);
            }
            p.PrintRight(QString::number(x.remessa), m + 153);
            // With espaco the return column prints asterisks for a type T line and a blank line
            // otherwise, and the sale column is always a blank line.
            if (o.espaco) {
                p.PrintRight(x.tipo == u"T" ? QStringLiteral("****") : QStringLiteral("____"), m + 162);
                p.PrintRight(QStringLiteral("____"), m + 171);
            } else {
                // Otherwise a type P line with no return prints asterisks instead of 0.
                p.PrintRight(x.tipo == u"P" && x.encalhe == 0 ? QStringLiteral("****") : QString::number(x.encalhe), m + 162);
                p.PrintRight(QString::number(x.venda), m + 171);
            }
            // The price column is the net price in the options' price format, or the gross price
            // as money.
            p.PrintRight(o.precoLiquido ? fmt::numero(o.formatoPreco(), x.precoLiquido) : fmt::moeda(x.preco), m + 183);
            // Total column: a blank line with espaco, the net price times the copies sold with
            // totalLiquido, else the gross price times the copies sold.
            if (o.espaco) {
                p.PrintRight(QStringLiteral("______"), p.BordaDireita());
            } else if (o.totalLiquido) {
                p.PrintRight(moeda(x.precoLiquido * x.venda), p.BordaDireita());
            } else {
                p.PrintRight(fmt::moeda(x.preco * x.venda), p.BordaDireita());
            }
            // Separar gets the count of lines printed so far, counting from 1; only the last line
            // gets a rule before the totals.
            const bool ultima = i == r.linhas.size() - 1;
            if (!ultima) {
                dmR.Separar(p, i + 1, false);
            } else {
                dmR.Regua(p);
            }
            dmR.ProximaLinha(p);
        }

        const RelatorioCE::Valores desconto = r.desconto();
        const QString tracos = QStringLiteral("________________");
        const double direita = p.BordaDireita();
        // The quantity reads lines over copies sent: 42 lines with 1250 copies sent gives 42 and
        // 1,250 joined by a slash, both with digit grouping.
        const QString quantidade = inteiro(int(r.linhas.size())) + QLatin1Char('/') + inteiro(r.somaRemessa);
        // Counted totals: a table of labels with remittance, return and sale columns, ending at m
        // + 76, m + 131 and the right border.
        if (!o.espaco) {
            const auto tres = [&](const QString &rotulo, const QString &a, const QString &b, const QString &c) {
                p.PrintLeft(rotulo, m);
                p.PrintRight(a, m + 76);
                p.PrintRight(b, m + 131);
                p.PrintRight(c, direita);
            };
            tres(QStringLiteral("Total"), QStringLiteral("Remessa"), QStringLiteral("Encalhe"), QStringLiteral("Venda"));
            dmR.ProximaLinha(p);
            tres(QStringLiteral("Quantidade"), quantidade, inteiro(r.somaEncalhe), inteiro(r.somaVenda));
            dmR.ProximaLinha(p);
            tres(QStringLiteral("Bruto"), moeda(r.bruto.remessa), moeda(r.bruto.encalhe), moeda(r.bruto.venda));
            dmR.ProximaLinha(p);
            tres(QStringLiteral("Desconto"), moeda(desconto.remessa), moeda(desconto.encalhe), moeda(desconto.venda));
            // A uniform discount rate is printed on the discount row at m + 33, between the label
            // and the first column.
            if (r.descontoUniforme) {
                p.PrintRight(fmt::numero(u"##0.00%", *r.descontoUniforme), m + 33);
            }
            dmR.ProximaLinha(p);
            tres(QStringLiteral("Líquido"), moeda(r.liquido.remessa), moeda(r.liquido.encalhe), moeda(r.liquido.venda));
        } else {
            p.PrintLeft(QStringLiteral("Total"), m);
            p.PrintRight(quantidade, m + 54);
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Bruto"), m);
            p.PrintRight(moeda(r.bruto.remessa), m + 54);
            p.PrintLeft(QStringLiteral("Total"), m + 118);
            p.PrintRight(tracos, direita);
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Desconto"), m);
            p.PrintRight(moeda(desconto.remessa), m + 54);
            if (!o.totalLiquido) {
                p.PrintLeft(QStringLiteral("Desconto"), m + 118);
                if (r.descontoUniforme) {
                    p.PrintRight(fmt::numero(u"##0.00%", *r.descontoUniforme), m + 151);
                }
                p.PrintRight(tracos, direita);
            }
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Líquido"), m);
            p.PrintRight(moeda(r.liquido.remessa), m + 54);
            p.PrintLeft(QStringLiteral("Total a Pagar"), m + 118);
            p.PrintRight(tracos, direita);
        }
        // The messages and the receipt line come after the totals and only when their options are
        // set.
        if (o.mensagem) {
            dmR.Mensagens(p, mensagens);
        }
        if (o.recibo) {
            dmR.Recibo(p);
        }
    };
}
