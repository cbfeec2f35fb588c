#pragma once

#include "data/RelatorioCE.h"

#include <QStringList>

class TdmR;

// The return-call report on pages: margins of 7 mm, the title naming the
// call, the common page header and the column heads on every page, one line
// per edition, and the totals (counted, or blanks for the counts to be
// written by hand), the shop's messages and a receipt line as chosen.
void PrepararRelatorioCE(TdmR &dmR, const RelatorioCE &r, const OpcoesRelatorioCE &opcoes, const QStringList &mensagens);
