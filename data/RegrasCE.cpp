/*
 * Hands the return calls to the shared document rules with their three date fields.
 */
#include "data/RegrasCE.h"

#include "data/RegrasNotaItem.h"

void RegrasCE(TdmA &dm, RecordSet &rs)
{
    RegrasDocumento(dm, rs, {"EMISSAO", "ALTERACAO", "VENCIMENTO"});
}
