#pragma once

class RecordSet;
class TdmA;

// The field rules of the product record set (cdsProduto), so that they hold
// whichever window edits it:
//
// - the publisher, author, subject and group are found by the code typed
//   into <X>_CODIGO or by a part of the name typed into <X>_NOME; a code or
//   name that finds nothing clears the reference (the required <X>_ID then
//   stops the post);
// - the supplier is found the same way by FORNECEDOR_CODIGO,
//   FORNECEDOR_CODIGOF or FORNECEDOR_NOME; an inactive one is refused with
//   "Fornecedor desativado" and the row stays as it was; a found one lends
//   its DESCONTO to the product;
// - PRECO and DESCONTO show ",##0.00" and edit "0.00"; CODIGO is read-only
//   and the keys are hidden.
//
// Attach once the fields are defined (the first open of the set).
void RegrasProduto(TdmA &dm, RecordSet &rs);
