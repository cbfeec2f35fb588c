/*
 * Sets up the page receipt of a sale by filling the title and the header and body callbacks of
 * dmR's report run. Everything the body prints is read from the sale first and captured by value,
 * the items through a shared vector, so the callbacks keep no reference to venda; only dmR is held
 * by reference and must outlive the run. The header prints the common page header and the column
 * titles, and the body prints the items at the same millimetre offsets from the left margin. After
 * the items come the totals, the payment and change, the customer, the acknowledgement of a sale
 * on the account, and the non-empty messages.
 */
#include "reports/Recibo.h"

#include "base/Formatos.h"
#include "data/Venda.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/ModuloRelatorio.h"

#include <algorithm>
#include <memory>

namespace {

// One sold line as the receipt prints it.
struct Item {
    // Edition code and cover as text; produto joins the product name and the cover title with a
    // space.
    QString edicaoCodigo, edicaoCapa, produto;
    int quantidade;
    // Unit price; the line total is worked out at print time as price times quantity.
    Currency preco;
};

} // namespace

void PrepararRecibo(TdmR &dmR, const Venda &venda, const QStringList &mensagens)
{
    // The lines in grid order, read once: the run may go twice (the PDF copy).
    auto itens = std::make_shared<QVector<Item>>();
    const RecordSet &rs = venda.linhas();
    // Each column's index is looked up once by field name, so every row is then read by index.
    const auto coluna = [&rs](const char *n) { return rs.fieldByName(QString::fromLatin1(n)).index(); };
    const int cCodigo = coluna("EDICAO_CODIGO"), cCapa = coluna("EDICAO_CAPA"), cProduto = coluna("PRODUTO_NOME"),
              cTitulo = coluna("TITULO_CAPA"), cQuantidade = coluna("QUANTIDADE"), cPreco = coluna("PRECO");
    for (int i = 0; i < rs.recordCount(); ++i) {
        const QString titulo = rs.valueAt(i, cTitulo).toString();
        // An empty title still leaves a trailing space after the product name.
        itens->append({rs.valueAt(i, cCodigo).toString(), rs.valueAt(i, cCapa).toString(),
                       rs.valueAt(i, cProduto).toString() + QLatin1Char(' ') + titulo, rs.valueAt(i, cQuantidade).toInt(),
                       rs.valueAt(i, cPreco).value<Currency>()});
    }
    const bool fiado = venda.historico == Venda::Fiado;
    // historico counts from 1 while the list counts from 0; QStringList::value gives an empty
    // string out of range, so an unknown payment prints an empty label.
    const QString pagamento = Venda::Historicos().value(venda.historico - 1);
    const int quantidade = venda.quantidade();
    const Currency conta = venda.conta(), total = venda.total, troco = venda.troco();
    // The formatted document number is printed only when it is not empty.
    const QString cliente = venda.cliente.nome, documento = fmt::documento(venda.cliente.cnpj);

    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.Titulo = QStringLiteral("Recibo");
    imp.aoCabecalho = [&dmR](rel::Impressao &p) {
        dmR.Cabecalho(p);
        const double m = p.margens.esquerda;
        // Columns: code ends at m + 20, edition at m + 33, product starts at m + 35, quantity ends
        // at m + 155, price at m + 170 and the total at the right border; the body uses the same
        // offsets.
        p.PrintRight(QStringLiteral("Código"), m + 20);
        p.PrintRight(QStringLiteral("Edição"), m + 33);
        p.PrintLeft(QStringLiteral("Produto"), m + 35);
        p.PrintRight(QStringLiteral("Quantidade"), m + 155);
        p.PrintRight(QStringLiteral("Preço"), m + 170);
        p.PrintRight(QStringLiteral("Total"), p.BordaDireita());
        dmR.Regua(p);
        p.NewLine();
    };
    imp.aoCorpo = [&dmR, itens, fiado, pagamento, quantidade, conta, total, troco, cliente, documento,
                   mensagens](rel::Impressao &p) {
        const double m = p.margens.esquerda;
        const double direita = p.BordaDireita();
        // The amounts below are compared against a default-constructed Currency.
        const Currency zero;
        for (int i = 0; i < itens->size(); ++i) {
            const Item &x = (*itens)[i];
            p.PrintRight(x.edicaoCodigo, m + 20);
            p.PrintRight(x.edicaoCapa, m + 33);
            p.PrintLeft(x.produto, m + 35);
            p.PrintRight(QString::number(x.quantidade), m + 155);
            p.PrintRight(fmt::moeda(x.preco), m + 170);
            // Example: a price of 2.50 on 3 copies prints 7.50 in the total column.
            p.PrintRight(fmt::moeda(x.preco * x.quantidade), direita);
            // The last item ends with a rule instead of a plain line advance, which separates the
            // items from the totals.
            if (i == itens->size() - 1) {
                dmR.Regua(p);
            } else {
                dmR.ProximaLinha(p);
            }
        }
        // Each summary line appears only when its amount is positive; payment and change are left
        // out for a sale on the account, and change also needs at least one item.
        if (conta > zero) {
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Total"), m);
            p.PrintRight(fmt::numero(u",##0", quantidade), m + 155);
            p.PrintRight(fmt::moeda(conta), direita);
        }
        if (total > zero && !fiado) {
            dmR.ProximaLinha(p);
            p.PrintLeft(pagamento, m);
            p.PrintRight(fmt::moeda(total), direita);
        }
        if (troco > zero && !fiado && !itens->isEmpty()) {
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Troco"), m);
            p.PrintRight(fmt::moeda(troco), direita);
        }
        // A rule, then the customer's name at the left and the document number at the right
        // border.
        dmR.Regua(p);
        dmR.ProximaLinha(p);
        p.PrintLeft(cliente, m);
        if (!documento.isEmpty()) {
            p.PrintRight(documento, direita);
        }
        // A sale on the account adds an acknowledgement line and a signature line under another
        // rule.
        if (fiado) {
            dmR.Regua(p);
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Reconheço e pagarei a importância acima:"), m);
            dmR.ProximaLinha(p);
            p.PrintLeft(QStringLiteral("Assinatura:"), m);
        }
        // The message block and its rule appear only if some message is non-empty, and empty
        // messages are skipped so they leave no blank lines.
        const bool temMensagem = std::any_of(mensagens.begin(), mensagens.end(),
                                             [](const QString &s) { return !s.isEmpty(); });
        if (temMensagem) {
            dmR.Regua(p);
            for (const QString &msg : mensagens) {
                if (!msg.isEmpty()) {
                    dmR.ProximaLinha(p);
                    p.PrintLeft(msg, m);
                }
            }
        }
    };
}
