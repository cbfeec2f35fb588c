#pragma once

#include "data/ExtratoCliente.h"

#include <QStringList>

class TdmR;

// The customer statement on pages ("Extrato Cliente"): the common page
// header, the customer and the column heads on every page, one line per
// movement with the running balance, "Saldo Atual", and the shop's messages
// and a receipt line as chosen.
void PrepararExtratoCliente(TdmR &dmR, const ExtratoCliente &e, const OpcoesExtrato &opcoes, const QStringList &mensagens);
