#pragma once

#include "base/Currency.h"

#include <QString>

class RecordSet;
class TdmA;

// The record rules of the edition record set (cdsEdicao): formats and
// defaults of its fields, the stock and value fields it calculates, the dates
// of a new edition and the product look-ups typed into the product fields.
void RegrasEdicao(TdmA &dm, RecordSet &rs);

// Copies on hand: received minus returned minus the greater of sold and paid.
int EstoqueEdicao(int remessa, int encalhe, int venda, int pago);
// Copies paid to the distributor beyond those sold; never negative.
int PerdidoEdicao(int venda, int pago);
// The cover price less the discount percentage, rounded once to four decimals.
Currency PrecoLiquido(Currency preco, Currency desconto);

// The bar code an edition takes from its product when a code or name is
// typed: a periodical's code (beginning "977") gets the cover edition number
// as a 5-digit add-on; any other code is taken as it is.
QString CodigoBarrasDigitado(const QString &barrasProduto, const QString &edicaoCapa);
// The bar code an edition takes from the product chosen in the product
// window: the add-on is appended whatever the product's code.
QString CodigoBarrasEscolhido(const QString &barrasProduto, const QString &edicaoCapa);

// The current product of `produto` goes into the edition being edited:
// its ID, codes and name; with `completo` also its bar code (with the cover
// edition add-on), ISBN and price.
void ProdutoNaEdicao(RecordSet &edicao, const RecordSet &produto, bool completo);
