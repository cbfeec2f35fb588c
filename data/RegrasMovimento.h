#pragma once

class RecordSet;
class TdmA;

// The key of the history kind "Fiado" (a sale on the customer's account),
// fixed by the initial data like the counter's other payment kinds.
inline constexpr int HistoricoFiado = 8;

// The record rules of the movements (cdsMovimento):
//
// - TOTAL is QUANTIDADE × VALOR, negative for a debit kind (CREDITO_DEBITO
//   "D"); QUANTIDADE starts at 1 and VALOR at 0; DATA, HORA and USUARIO are
//   the server's;
// - a new movement is the logged-in user's: the user name goes through the
//   seller's name look-up;
// - look-ups of the customer and the seller (see Referencias.h), of the
//   history kind by code or name (with its CREDITO_DEBITO), and of the
//   edition by its code (the edition's product and data, and its price as
//   VALOR); a code that finds nothing clears what the look-up fills;
// - before a post, besides the key and the required fields, a movement of
//   the kind "Fiado" needs a customer: the sale goes on someone's account.
//
// Attach once the fields are defined (the first open of the set).
void RegrasMovimento(TdmA &dm, RecordSet &rs);

// What the pickers copy into the movement being inserted from the current
// row of another record set; false, and nothing changed, when that row has
// no code.
//
// The history kind: ID, code, name and CREDITO_DEBITO.
bool HistoricoNoMovimento(RecordSet &movimento, const RecordSet &historico);
// The edition (a row of cdsEdicao): its product's ID, codes and name, its
// own ID, codes, cover title and number, and its price as VALOR.
bool EdicaoNoMovimento(RecordSet &movimento, const RecordSet &edicao);
