#pragma once

#include <QString>

class RecordSet;
class TdmR;

// The movement totals report on pages, title "Total Movimento": the common
// page header, the seller when one was chosen, the column heads on every
// page, one line per group of `rs` from its first row, and the totals (the
// cash total adds the copies sold on the account to the cash column).
void PrepararTotalMovimento(TdmR &dmR, RecordSet &rs, const QString &rotulo, const QString &vendedorCodigo,
                            const QString &vendedorNome);
