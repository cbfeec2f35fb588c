#pragma once

#include <QStringList>

class TdmR;
class Venda;

// The page receipt of a counter sale ("Recibo"): the common page header,
// the column titles, one line per copy sold, the total, the payment and the
// change, the customer and document number, the acknowledgement of a sale
// on the account, and the shop's messages.
void PrepararRecibo(TdmR &dmR, const Venda &venda, const QStringList &mensagens);
