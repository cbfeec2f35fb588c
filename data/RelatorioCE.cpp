/*
 * Reads one return call and its lines inside a single read-only snapshot, building RelatorioCE and
 * summing copy counts and gross and net money per column as each row arrives.
 * LinhasBobinaRelatorioCE then lays that finished structure out as 48-column roll text.
 * OpcoesRelatorioCE decides which price and total each line shows, whether counts are left blank
 * for handwriting, and which second lines appear; its two format methods feed every money figure
 * printed.
 */
#include "data/RelatorioCE.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Rotinas.h"
#include "data/RegrasEdicao.h"
#include "db/Connection.h"
#include "db/Statement.h"

namespace {

// Right-aligns a heading or amount within `largura` columns; text already that wide or wider is
// not cut.
QString direita(const QString &texto, int largura)
{
    return CompletarEsquerda(texto, largura);
}

} // namespace

// Four decimals only when the net price is shown and its four-decimal flag is set; precoDecimal4
// on its own still gives two decimals.
QString OpcoesRelatorioCE::formatoPreco() const
{
    return precoLiquido && precoDecimal4 ? QStringLiteral(",##0.0000") : QStringLiteral(",##0.00");
}

// totalDecimal4 takes effect only together with totalLiquido, and this format serves every money
// total on the roll, gross ones included.
QString OpcoesRelatorioCE::formatoTotal() const
{
    return totalLiquido && totalDecimal4 ? QStringLiteral(",##0.0000") : QStringLiteral(",##0.00");
}

RelatorioCE LerRelatorioCE(TdmA &dm, int codigo)
{
    db::Connection &c = dm.Conexao();
    RelatorioCE r;
    // Both queries share one snapshot so the call and its lines come from the same state of the
    // database; the commit after the second query ends it.
    db::TransactionGuard snapshot(c, db::TransactionMode::ReadOnlySnapshot);
    const db::QueryResult ce = c.query(QStringLiteral("SELECT CODIGO, CODIGOF FROM CE WHERE CODIGO = :CODIGO"),
                                       {{QStringLiteral("CODIGO"), codigo}});
    // An unknown CODIGO raises here, before the item query runs.
    if (ce.rows.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou"));
    }
    r.codigo = ce.rows[0][0].toInt();
    r.codigof = ce.rows[0][1].toString();
    // Lines with no received, returned or sold copies are left out, a missing note gives
    // NOTA_CODIGOF 0, and rows come sorted by recall type, product name, edition code and item.
    const db::QueryResult q = c.query(
        QStringLiteral("SELECT E.CODIGOF EDICAO_CODIGOF, E.TITULO_CAPA, E.EDICAO_CAPA, P.NOME PRODUTO_NOME, P.DESCONTO, "
                       "COALESCE(N.CODIGOF, 0) AS NOTA_CODIGOF, E.PRECO, E.LANCAMENTO, I.ITEM, E.TIPO_RECOLHIMENTO, "
                       "I.REMESSA, I.ENCALHE, I.VENDA FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID "
                       "JOIN EDICAO E ON E.ID = I.EDICAO_ID JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                       "LEFT JOIN NOTA N ON N.ID = E.NOTA_ID "
                       "WHERE I.REMESSA + I.ENCALHE + I.VENDA > 0 AND C.CODIGO = :CE_CODIGO "
                       "ORDER BY E.TIPO_RECOLHIMENTO, P.NOME, E.CODIGOF, I.ITEM"),
        {{QStringLiteral("CE_CODIGO"), codigo}});
    snapshot.commit();
    // Columns are found by their aliases once, so the row reads below do not depend on the order
    // of the SELECT list.
    const auto col = [&q](const char *n) { return q.indexOf(QString::fromLatin1(n)); };
    const int cCodigof = col("EDICAO_CODIGOF"), cTitulo = col("TITULO_CAPA"), cCapa = col("EDICAO_CAPA"),
              cProduto = col("PRODUTO_NOME"), cDesconto = col("DESCONTO"), cNota = col("NOTA_CODIGOF"), cPreco = col("PRECO"),
              cLancamento = col("LANCAMENTO"), cItem = col("ITEM"), cTipo = col("TIPO_RECOLHIMENTO"),
              cRemessa = col("REMESSA"), cEncalhe = col("ENCALHE"), cVenda = col("VENDA");
    bool primeira = true;
    bool uniforme = true;
    for (const QVector<QVariant> &row : q.rows) {
        RelatorioCE::Linha l;
        l.lancamento = row[cLancamento].toDate();
        l.item = row[cItem].toInt();
        l.desconto = currencyOf(row[cDesconto]);
        l.notaCodigof = row[cNota].toString();
        l.edicaoCodigof = row[cCodigof].toLongLong();
        l.edicaoCapa = row[cCapa].toString();
        l.produtoNome = row[cProduto].toString();
        l.tituloCapa = row[cTitulo].toString();
        l.tipo = row[cTipo].toString();
        l.remessa = row[cRemessa].toInt();
        l.encalhe = row[cEncalhe].toInt();
        l.venda = row[cVenda].toInt();
        l.preco = currencyOf(row[cPreco]);
        l.precoLiquido = PrecoLiquido(l.preco, l.desconto);
        r.somaRemessa += l.remessa;
        r.somaEncalhe += l.encalhe;
        r.somaVenda += l.venda;
        // Gross sums use the cover price and net sums the net price per copy, so desconto() is
        // their difference per column: price 2.00, net 1.50 and 10 received copies add 20.00
        // gross, 15.00 net and 5.00 discount.
        r.bruto.remessa += l.preco * l.remessa;
        r.bruto.encalhe += l.preco * l.encalhe;
        r.bruto.venda += l.preco * l.venda;
        r.liquido.remessa += l.precoLiquido * l.remessa;
        r.liquido.encalhe += l.precoLiquido * l.encalhe;
        r.liquido.venda += l.precoLiquido * l.venda;
        // The first line's discount seeds descontoUniforme; the first differing line resets it and
        // clears `uniforme`, so it can never be set again. Discounts 25, 25, 30 end empty; with no
        // lines at all it also stays empty.
        if (primeira) {
            r.descontoUniforme = l.desconto;
            primeira = false;
        } else if (uniforme && r.descontoUniforme != l.desconto) {
            uniforme = false;
            r.descontoUniforme.reset();
        }
        r.linhas.append(l);
    }
    return r;
}

QStringList LinhasBobinaRelatorioCE(const RelatorioCE &r, const QStringList &cabecalho, const QStringList &mensagens,
                                    const OpcoesRelatorioCE &o)
{
    // Dashes span the full 48-column roll width.
    const QString traco(48, u'-');
    const QString total = o.formatoTotal();
    // Every money total below goes through this one format, whether the value is gross, discount
    // or net.
    const auto moeda = [&total](Currency v) { return fmt::numero(total, v); };
    QStringList l = cabecalho;
    l << QStringLiteral("Chamada Encalhe: Codigo %1 Codigof %2").arg(r.codigo).arg(r.codigof) << traco;
    // Heading widths 7 + 13 + 4 + 4 + 4 + 8 + 8 add up to the 48 roll columns; the line cells
    // below use the same widths.
    l << CompletarDireita(QStringLiteral("Edicao"), 7) + CompletarDireita(QStringLiteral("Produto"), 13)
             + direita(QStringLiteral("Rem"), 4) + direita(QStringLiteral("Enc"), 4) + direita(QStringLiteral("Ven"), 4)
             + direita(QStringLiteral("Preco"), 8) + direita(QStringLiteral("Total"), 8)
      << traco;
    using C = ColunaBobina;
    for (const RelatorioCE::Linha &x : r.linhas) {
        QVector<ColunaBobina> c{C::Texto(x.edicaoCapa, 7), C::Texto(x.produtoNome.left(13), 13),
                                C::Numero(QString::number(x.remessa), 4)};
        // On the blank form the returned column shows *** for "T" lines and ___ otherwise, and the
        // sold column is always left blank for writing.
        if (o.espaco) {
            c << C::Numero(x.tipo == u"T" ? QStringLiteral("***") : QStringLiteral("___"), 4)
              << C::Numero(QStringLiteral("___"), 4);
        } else {
            // A "P" line with no returned copies prints *** instead of 0.
            c << C::Numero(x.tipo == u"P" && x.encalhe == 0 ? QStringLiteral("***") : QString::number(x.encalhe), 4)
              << C::Numero(QString::number(x.venda), 4);
        }
        // The net price uses the chosen format; the cover price always prints with two decimals
        // and no thousands separator.
        c << C::Numero(o.precoLiquido ? fmt::numero(o.formatoPreco(), x.precoLiquido) : fmt::numero(u"0.00", x.preco), 8);
        // The line total counts sold copies only: blank on the form, net price times sold in the
        // total format, or cover price times sold with two decimals.
        c << C::Numero(o.espaco         ? QStringLiteral("_______")
                       : o.totalLiquido ? moeda(x.precoLiquido * x.venda)
                                        : fmt::numero(u"0.00", x.preco * x.venda),
                       8);
        l << LinhaBobina(c);
        // A second line appears only when a date or title is chosen; with the title alone it
        // starts with a blank, as in " Title".
        QString segunda;
        if (o.lancamento) {
            segunda = x.lancamento.toString(QStringLiteral("dd/MM/yy"));
        }
        if (o.tituloCapa && !x.tituloCapa.isEmpty()) {
            segunda += QLatin1Char(' ') + x.tituloCapa;
        }
        if (!segunda.isEmpty()) {
            l << segunda;
        }
    }
    // Twenty-six characters, standing in for the two 13-wide encalhe and venda totals on the blank
    // form.
    const QString brancos = QStringLiteral(" ____________ ____________");
    const RelatorioCE::Valores desconto = r.desconto();
    l << traco;
    l << QStringLiteral("Total") + direita(QStringLiteral("Remessa"), 17) + direita(QStringLiteral("Encalhe"), 13)
             + direita(QStringLiteral("Venda"), 13);
    // Shows the number of lines over the sum of received copies, such as "3/45".
    l << QStringLiteral("Quantidade") + direita(QStringLiteral("%1/%2").arg(r.linhas.size()).arg(r.somaRemessa), 12)
             + (o.espaco ? brancos : direita(QString::number(r.somaEncalhe), 13) + direita(QString::number(r.somaVenda), 13));
    // Label length plus `largura` is always 22 (5 + 17, 8 + 14, 7 + 15), so the remessa amounts
    // end under the Remessa heading, which is also 5 + 17.
    const auto valores = [&](const QString &rotulo, int largura, const RelatorioCE::Valores &v) {
        return rotulo + direita(moeda(v.remessa), largura)
               + (o.espaco ? brancos : direita(moeda(v.encalhe), 13) + direita(moeda(v.venda), 13));
    };
    l << valores(QStringLiteral("Bruto"), 17, r.bruto);
    l << valores(QStringLiteral("Desconto"), 14, desconto);
    l << valores(QStringLiteral("Liquido"), 15, r.liquido);
    l << traco;
    // Printed only when every line shares one discount, with two decimals.
    if (r.descontoUniforme) {
        l << QStringLiteral("Desconto") + direita(fmt::numero(u"0.00", *r.descontoUniforme), 14) << traco;
    }
    // Appends the footer, with the messages and receipt chosen by the mensagem and recibo options.
    RodapeBobina(l, mensagens, o.mensagem, o.recibo);
    return l;
}
